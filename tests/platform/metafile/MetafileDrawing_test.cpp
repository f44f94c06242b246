// Drawings as the prints draw them: small WMF and EMF files read by the metafile readers, replayed
// onto a report page, and the page rendered; the texts drawn and the colours at known points are
// what is checked.
#include "platform/metafile/EmfReader.h"
#include "platform/metafile/Metafile.h"
#include "platform/metafile/WmfReader.h"
#include "EmfWriter.h"
#include "WmfWriter.h"
#include "platform/report/FontMetrics.h"
#include "platform/report/Recording.h"
#include "platform/report/ReportOutput.h"
#include "platform/report/TBaseReport.h"

#include <QColor>
#include <QImage>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

using namespace metafile;
using emftest::EmfWriter;
using wmftest::WmfWriter;

namespace {

// Drawn at 96 units per inch and rendered at 96 dpi: one unit of the drawing is one pixel.
struct Drawn {
    std::vector<report::Recorded> texts;
    QImage page;
    QRgb at(int x, int y) const { return page.pixel(x, y) & 0xFFFFFF; }
};

// The colour within a little of the one wanted: pictures are drawn smoothly scaled.
::testing::AssertionResult near(QRgb got, QRgb want)
{
    const int d = std::max({std::abs(qRed(got) - qRed(want)), std::abs(qGreen(got) - qGreen(want)),
                            std::abs(qBlue(got) - qBlue(want))});
    if (d <= 24)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got #" << QString::number(got, 16).toStdString() << ", want #"
                                         << QString::number(want, 16).toStdString();
}

// At the picture's own resolution unless placed otherwise.
Drawn draw(const EmfPicture &pic, std::optional<Placement> placement = std::nullopt)
{
    report::TBaseReport r;
    replay(pic.drawing, placement.value_or(Placement::atResolution(pic.unitsPerInchX, pic.unitsPerInchY, 0, 0)), r);
    const report::Page &page = r.document().pages.back();
    Drawn d{report::recordedTexts(page), report::renderPageImage(page, 96)};
    // DRAWING_KEEP_DIR=folder keeps each drawing as a picture to look at.
    if (const char *keep = std::getenv("DRAWING_KEEP_DIR")) {
        static int n = 0;
        const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
        d.page.copy(0, 0, 420, 220).save(QString("%1/%2_%3.png").arg(keep, test ? test->name() : "drawing").arg(++n));
    }
    return d;
}

Drawn drawEmf(const QByteArray &bytes) { return draw(readEmf(bytes)); }
Drawn drawWmf(const QByteArray &bytes) { return draw(readWmf(bytes)); }

QByteArray le32(std::initializer_list<std::uint32_t> words)
{
    QByteArray out;
    for (std::uint32_t v : words)
        for (int k = 0; k < 4; ++k)
            out.append(char((v >> (8 * k)) & 0xFF));
    return out;
}

QByteArray le16(std::initializer_list<int> words)
{
    QByteArray out;
    for (int v : words)
        out.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF));
    return out;
}

// A packed 24-bit DIB of the pixels, given top row first; stored bottom row first unless topDown.
QByteArray dib24(int w, int h, const std::vector<QRgb> &pixels, bool topDown = false)
{
    QByteArray out = emftest::dibHeader(w, topDown ? -h : h, 24);
    for (int k = 0; k < h; ++k) {
        const int y = topDown ? k : h - 1 - k;
        QByteArray row;
        for (int x = 0; x < w; ++x) {
            const QRgb c = pixels[std::size_t(y * w + x)];
            row.append(char(qBlue(c))).append(char(qGreen(c))).append(char(qRed(c)));
        }
        row.append((4 - row.size() % 4) % 4, '\0');
        out.append(row);
    }
    return out;
}

// A packed 1-bit DIB (0 black, 1 white) of 32 pixel wide rows, given top row first as one word
// each, most significant bit leftmost; stored bottom row first unless topDown.
QByteArray dib1(const std::vector<std::uint32_t> &rows, bool topDown)
{
    const int h = int(rows.size());
    QByteArray out = emftest::dibHeader(32, topDown ? -h : h, 1);
    out.append(QByteArray("\0\0\0\0\xFF\xFF\xFF\0", 8));
    for (int k = 0; k < h; ++k) {
        const std::uint32_t bits = rows[std::size_t(topDown ? k : h - 1 - k)];
        for (int b = 3; b >= 0; --b)
            out.append(char((bits >> (8 * b)) & 0xFF));
    }
    return out;
}

// A packed 8-bit DIB of palette indexes, top row first, with `table` after the header (none,
// colours or palette indexes) and clrUsed set to `used`.
QByteArray dib8(int w, int h, const std::vector<int> &indexes, const QByteArray &table, int used)
{
    QByteArray out = emftest::dibHeader(w, h, 8);
    out[32] = char(used);
    out.append(table);
    for (int y = h - 1; y >= 0; --y) {
        QByteArray row;
        for (int x = 0; x < w; ++x)
            row.append(char(indexes[std::size_t(y * w + x)]));
        row.append((4 - row.size() % 4) % 4, '\0');
        out.append(row);
    }
    return out;
}

// An EMR_STRETCHDIBITS of a packed DIB whose header and colours take `info` bytes.
void stretchDib(EmfWriter &w, int x, int y, int cx, int cy, std::uint32_t rop, const QByteArray &dib, int info,
                std::uint32_t usage = 0)
{
    const int sw = dib[4], sh = dib[8];
    w.raw(81, le32({0, 0, 0, 0, std::uint32_t(x), std::uint32_t(y), 0, 0, std::uint32_t(sw), std::uint32_t(sh), 80,
                    std::uint32_t(info), std::uint32_t(80 + info), std::uint32_t(dib.size() - info), usage, rop,
                    std::uint32_t(cx), std::uint32_t(cy)})
                  + dib);
}

// META_DIBSTRETCHBLT of a packed DIB over the whole bitmap.
void wmfStretchDib(WmfWriter &w, int x, int y, int cx, int cy, std::uint32_t rop, const QByteArray &dib)
{
    w.raw(0x0B41, le16({int(rop & 0xFFFF), int(rop >> 16), dib[8], dib[4], 0, 0, cy, cx, y, x}) + dib);
}

void solidBrush(EmfWriter &w, std::uint32_t slot, std::uint32_t colorRef)
{
    w.record(39, {slot, 0, colorRef, 0});
    w.record(37, {slot});
}

constexpr QRgb kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kWhite = 0xFFFFFF, kBlack = 0x000000,
               kYellow = 0xFFFF00, kMagenta = 0xFF00FF;
constexpr std::uint32_t SRCCOPY = 0x00CC0020, SRCPAINT = 0x00EE0086, SRCAND = 0x008800C6, SRCINVERT = 0x00660046,
                        NOTSRCCOPY = 0x00330008, MERGECOPY = 0x00C000CA;

std::vector<std::uint32_t> textWithSpacing(int x, int y, const std::u16string &s, const std::vector<int> &dx)
{
    const std::size_t textWords = (s.size() + 1) / 2;
    std::vector<std::uint32_t> w = {0, 0, 0, 0, 1, 0, 0, EmfWriter::i(x), EmfWriter::i(y), std::uint32_t(s.size()), 76, 0,
                                    0, 0, 10, 10, std::uint32_t(76 + 4 * textWords)};
    for (std::size_t k = 0; k < s.size(); k += 2)
        w.push_back(s[k] | (k + 1 < s.size() ? std::uint32_t(s[k + 1]) << 16 : 0));
    for (int d : dx)
        w.push_back(EmfWriter::i(d));
    return w;
}

}  // namespace

TEST(MetafileDrawing, IconMaskAndPictureShowOnWhiteAndLeaveTheRestAsItWas)
{
    // A green square under a two-pixel icon: the left pixel is the icon (mask black, picture
    // red), the right one lets what is under it show (mask white, picture black).
    const QByteArray mask = dib24(2, 1, {kBlack, kWhite}), picture = dib24(2, 1, {kRed, kBlack});
    EmfWriter emf(96);
    solidBrush(emf, 1, 0x00FF00);
    emf.record(37, {0x80000008});   // null pen
    emf.record(43, {0, 0, 40, 40});
    stretchDib(emf, 0, 0, 40, 40, SRCAND, mask, 40);
    stretchDib(emf, 0, 0, 40, 40, SRCINVERT, picture, 40);

    WmfWriter wmf;
    wmf.record(0x020C, {100, 100});
    wmf.record(0x02FC, {0, 0x00FF00 & 0xFFFF, 0x00FF00 >> 16, 0});   // green brush
    wmf.record(0x012D, {0});
    wmf.record(0x02FA, {5, 0, 0, 0, 0});                                // null pen
    wmf.record(0x012D, {1});
    wmf.record(0x041B, {40, 40, 0, 0});
    wmfStretchDib(wmf, 0, 0, 40, 40, SRCAND, mask);
    wmfStretchDib(wmf, 0, 0, 40, 40, SRCINVERT, picture);

    // The same with the mask a monochrome device bitmap (0 black, 1 white).
    WmfWriter mono;
    mono.record(0x020C, {100, 100});
    mono.record(0x02FC, {0, 0xFF00, 0, 0});
    mono.record(0x012D, {0});
    mono.record(0x02FA, {5, 0, 0, 0, 0});
    mono.record(0x012D, {1});
    mono.record(0x041B, {40, 40, 0, 0});
    mono.raw(0x0B23, le16({int(SRCAND & 0xFFFF), int(SRCAND >> 16), 1, 2, 0, 0, 40, 40, 0, 0, 0, 2, 1, 2, 1 | 1 << 8})
                         + QByteArray("\x40\x00", 2));
    wmfStretchDib(mono, 0, 0, 40, 40, SRCINVERT, picture);

    for (const Drawn &d : {drawEmf(emf.finish()), drawWmf(wmf.finish()), drawWmf(mono.finish())}) {
        EXPECT_TRUE(near(d.at(10, 20), kRed));
        EXPECT_TRUE(near(d.at(30, 20), kGreen));
        EXPECT_TRUE(near(d.at(60, 20), kWhite));
    }
}

TEST(MetafileDrawing, IconMasksTakeTheRowsTheSourceRectangleNames)
{
    // An icon of 32 x 32: its picture a red square from (8, 8) to (24, 24) on black, its AND mask
    // black over the square and white around it, 32 rows of a taller mask whose other rows are
    // black, as an icon's mask with its second half (or a stray band) is.
    // The WMF records first.
    enum Record { WmfDibStretchBlt, WmfDibBitBlt, WmfStretchDib, EmfBitBlt, EmfStretchBlt, EmfStretchDiBits };
    struct Case {
        const char *why;
        Record record;
        int maskRows;
        int andMaskTop;   // its first row as seen
        bool topDown;     // stored top row first
        int ySrc;         // as the record gives it
    } cases[] = {
        {"WMF stretching blit, mask twice the icon's height", WmfDibStretchBlt, 64, 0, false, 0},
        {"WMF stretching blit, the mask stored top row first", WmfDibStretchBlt, 64, 0, true, 0},
        {"WMF blit from the mask's lower half", WmfDibBitBlt, 64, 32, false, 32},
        {"WMF blit from the lower half stored top row first", WmfDibBitBlt, 64, 32, true, 32},
        {"WMF DIB stretch counts rows from the bottom", WmfStretchDib, 64, 0, false, 32},
        {"EMF blit, mask two rows taller than the icon", EmfBitBlt, 34, 0, false, 0},
        {"EMF stretching blit, mask stored top row first", EmfStretchBlt, 64, 0, true, 0},
        {"EMF stretching blit from the mask's lower half", EmfStretchBlt, 64, 32, false, 32},
        {"EMF DIB stretch counts rows from the bottom", EmfStretchDiBits, 34, 0, false, 2},
        {"EMF DIB stretch of a top-down mask counts from the top", EmfStretchDiBits, 64, 32, true, 32},
    };
    std::vector<QRgb> picture(32 * 32, kBlack);
    for (int y = 8; y < 24; ++y)
        for (int x = 8; x < 24; ++x)
            picture[std::size_t(y * 32 + x)] = kRed;

    for (const Case &c : cases) {
        std::vector<std::uint32_t> maskRows(std::size_t(c.maskRows), 0);
        for (int y = 0; y < 32; ++y)
            maskRows[std::size_t(c.andMaskTop + y)] = y >= 8 && y < 24 ? 0xFF0000FFu : 0xFFFFFFFFu;
        const QByteArray mask = dib1(maskRows, c.topDown), image = dib24(32, 32, picture, c.topDown);

        // Each record draws its source rectangle (0, ySrc) .. (32, ySrc + 32) at (0, 0), 32 wide.
        WmfWriter wmf;
        wmf.record(0x020C, {100, 100});
        EmfWriter emf(96);
        auto blit = [&](std::uint32_t rop, const QByteArray &dib, int info, int ySrc) {
            const int lo = int(rop & 0xFFFF), hi = int(rop >> 16);
            const auto bits = std::uint32_t(dib.size() - info);
            switch (c.record) {
            case WmfDibStretchBlt: wmf.raw(0x0B41, le16({lo, hi, 32, 32, ySrc, 0, 32, 32, 0, 0}) + dib); break;
            case WmfDibBitBlt: wmf.raw(0x0940, le16({lo, hi, ySrc, 0, 32, 32, 0, 0}) + dib); break;
            case WmfStretchDib: wmf.raw(0x0F43, le16({lo, hi, 0, 32, 32, ySrc, 0, 32, 32, 0, 0}) + dib); break;
            case EmfBitBlt:
            case EmfStretchBlt: {
                const bool stretch = c.record == EmfStretchBlt;
                const std::uint32_t off = stretch ? 108 : 100;
                QByteArray r = le32({0, 0, 31, 31, 0, 0, 32, 32, rop, 0, std::uint32_t(ySrc), EmfWriter::f(1), 0, 0,
                                     EmfWriter::f(1), 0, 0, 0, 0, off, std::uint32_t(info), off + info, bits});
                if (stretch)
                    r += le32({32, 32});
                emf.raw(stretch ? 77 : 76, r + dib);
                break;
            }
            case EmfStretchDiBits:
                emf.raw(81, le32({0, 0, 31, 31, 0, 0, 0, std::uint32_t(ySrc), 32, 32, 80, std::uint32_t(info),
                                  std::uint32_t(80 + info), bits, 0, rop, 32, 32})
                                + dib);
                break;
            }
        };
        blit(SRCAND, mask, 48, c.ySrc);
        blit(SRCINVERT, image, 40, 0);
        const Drawn d = c.record <= WmfStretchDib ? drawWmf(wmf.finish()) : drawEmf(emf.finish());
        EXPECT_TRUE(near(d.at(16, 16), kRed)) << c.why;
        EXPECT_TRUE(near(d.at(3, 3), kWhite)) << c.why;
        EXPECT_TRUE(near(d.at(28, 20), kWhite)) << c.why;
        EXPECT_TRUE(near(d.at(16, 31), kWhite)) << c.why << ": the bottom row";
    }
}

TEST(MetafileDrawing, RasterOperationsWithASourceActAsOnWhitePaper)
{
    struct Blit {
        std::uint32_t rop;
        QRgb colour;
    };
    struct Case {
        const char *why;
        std::uint32_t brush;   // Windows colour
        std::vector<Blit> blits;
        QRgb want;
    } cases[] = {
        {"a copy is the picture", 0xFFFFFF, {{SRCCOPY, kBlue}}, kBlue},
        {"not-source-copy inverts the picture", 0xFFFFFF, {{NOTSRCCOPY, kBlue}}, kYellow},
        {"merge-copy ands the picture with the brush", 0x0000FF, {{MERGECOPY, kMagenta}}, kRed},
        {"source-paint ors onto the bitmap under it", 0xFFFFFF, {{SRCCOPY, kBlue}, {SRCPAINT, kRed}}, kMagenta},
        {"source-and over paper keeps the picture's dark", 0xFFFFFF, {{SRCAND, kBlue}}, kBlue},
        {"source-invert twice gives the paper back", 0xFFFFFF, {{SRCINVERT, kRed}, {SRCINVERT, kRed}}, kWhite},
    };
    for (const Case &c : cases) {
        EmfWriter w(96);
        solidBrush(w, 1, c.brush);
        for (const Blit &b : c.blits)
            stretchDib(w, 0, 0, 20, 20, b.rop, dib24(1, 1, {b.colour}), 40);
        EXPECT_TRUE(near(drawEmf(w.finish()).at(10, 10), c.want)) << c.why;
    }
}

TEST(MetafileDrawing, SymbolFacesAndWideTextDrawTheCharactersMeant)
{
    constexpr int kSymbolCharset = 2;
    struct Case {
        bool wmf;   // the 8-bit codes in a WMF font and text, else wide text of an EMF
        const char *face;
        int charset;
        std::u16string codes;
        const char *want;   // UTF-8
        const char *drawnFace;
    } cases[] = {
        {false, "Symbol", 0, u"a\xF062 p", "\u03b1\u03b2 \u03c0", "Symbola"},
        {false, "MT Extra", 0, u"$", "\u02c6", "Symbola"},
        {false, "MT Extra", 0, u"KLMNO", "\u2026\u22ef\u22ee\u22f0\u22f1", "Symbola"},
        {false, "Wingdings", 0, u"(\xF0FC", "\u260e\u2713", "Symbola"},
        {true, "Wingdings", kSymbolCharset, u"Q*", "\u2708\u2709", "Symbola"},
        // An equation editor's face: read as Symbol in the symbol character set only.
        {false, "MT Symbol", kSymbolCharset, u"t\xF070", "\u03c4\u03c0", "Symbola"},
        {true, "MT Symbol", kSymbolCharset, u"ta", "\u03c4\u03b1", "Symbola"},
        {true, "MT Symbol", 0, u"ta", "ta", "MT Symbol"},
        {false, "Euclid Math", kSymbolCharset, u"t", "t", "Euclid Math"},
        {false, "Arial", 0, u"Za\u017c\u00f3\u0142\u0107", "Za\u017c\u00f3\u0142\u0107", "Arial"},
        {false, "Arial", 0, u"\u041f\u0440\u0438\u0432\u0435\u0442 \u0391\u03b8", "\u041f\u0440\u0438\u0432\u0435\u0442 \u0391\u03b8", "Arial"},
        {false, "Arial", 0, u"\u65e5\u672c", "\u65e5\u672c", "Arial"},
    };
    for (const Case &c : cases) {
        QByteArray bytes;
        if (c.wmf) {
            WmfWriter w;
            w.record(0x020C, {200, 200});
            std::vector<int> font = {-20, 0, 0, 0, 400, 0, c.charset << 8, 0, 0};
            QByteArray name(c.face);
            name.resize(32, '\0');
            for (int k = 0; k < 32; k += 2)
                font.push_back(std::uint8_t(name[k]) | std::uint8_t(name[k + 1]) << 8);
            w.record(0x02FB, font);
            w.record(0x012D, {0});
            std::vector<int> text = {int(c.codes.size())};
            for (std::size_t k = 0; k < c.codes.size(); k += 2)
                text.push_back(int(c.codes[k]) | (k + 1 < c.codes.size() ? int(c.codes[k + 1]) << 8 : 0));
            text.insert(text.end(), {50, 10});
            w.record(0x0521, text);
            bytes = w.finish();
        } else {
            EmfWriter w(96);
            w.record(82, emftest::wideFontRecord(1, -20, 0, 400, c.face, c.charset));
            w.record(37, {1});
            w.record(84, emftest::textRecord(10, 50, c.codes));
            bytes = w.finish();
        }
        const Drawn d = c.wmf ? drawWmf(bytes) : drawEmf(bytes);
        ASSERT_EQ(d.texts.size(), 1u) << c.face;
        EXPECT_EQ(d.texts[0].utf8Text, c.want) << c.face << " in character set " << c.charset;
        EXPECT_EQ(d.texts[0].font.name, c.drawnFace) << c.face << " in character set " << c.charset;
    }

    // Plain cp1252 text stays cp1252.
    EmfWriter plain(96);
    plain.record(84, emftest::textRecord(10, 50, u"Caf\u00e9"));
    EXPECT_EQ(readEmf(plain.finish()).drawing.commands.back(),
              report::Command(report::cmd::Text{10, 50 + report::FontMetrics::ascentIn({"Arial", 72}) * 16, "Caf\xe9"}));
}

TEST(MetafileDrawing, CharacterSpacingPlacesEachCharacter)
{
    report::FontSpec arial{"Arial", 72};
    const double advanceA = report::FontMetrics::textWidthIn(arial, "A") * 20;   // pixels at em 20
    const int natural = int(std::lround(advanceA));
    struct Case {
        const char *why;
        std::vector<int> dx;
        std::vector<double> wantX;   // where each text starts, pixels
    } cases[] = {
        {"spacing wider than the font's: each character at its place", {100, 100, 100}, {10, 110, 210}},
        {"spacing as the font's: one text", {natural, natural, natural}, {10}},
        {"one character moved: the run breaks there", {natural, 60, natural}, {10, 10 + natural + 60.0}},
    };
    for (const Case &c : cases) {
        EmfWriter w(96);
        w.record(82, emftest::wideFontRecord(1, -20, 0, 400, "Arial"));
        w.record(37, {1});
        w.record(22, {24});   // baseline
        w.record(84, textWithSpacing(10, 50, u"AAA", c.dx));
        const Drawn d = drawEmf(w.finish());
        ASSERT_EQ(d.texts.size(), c.wantX.size()) << c.why;
        // The header's frame in hundredths of a millimetre rounds the scale a little.
        for (std::size_t k = 0; k < c.wantX.size(); ++k)
            EXPECT_NEAR(d.texts[k].x * 96, c.wantX[k], 0.5) << c.why;
    }

    // WMF text with the current position updated: the next text starts where the spacing ended.
    WmfWriter w;
    w.record(0x020C, {400, 400});
    w.record(0x012E, {1 | 24});   // update the position, baseline
    w.record(0x0214, {50, 10});   // move to (10, 50)
    w.record(0x0A32, {50, 10, 2, 0, 'A' | 'B' << 8, 40, 40});
    w.record(0x0A32, {50, 10, 1, 0, 'C', 40});
    const Drawn d = drawWmf(w.finish());
    ASSERT_EQ(d.texts.size(), 3u);
    EXPECT_NEAR(d.texts[0].x * 96, 10, 1e-6);
    EXPECT_NEAR(d.texts[1].x * 96, 50, 1e-6);
    EXPECT_NEAR(d.texts[2].x * 96, 90, 1e-6);
}

TEST(MetafileDrawing, TextUnderAWindowStretchedOneWayKeepsTheFontsShape)
{
    // "embedded document" in 353-unit Arial under a window of 10160 x 474 units, shown 9.6 times larger per
    // unit down than across: by the picture's own box (a placeable box of 1 by 0.448 inches, a
    // viewport of 96 by 43 pixels), or by a box of another shape it is placed in, as rich text
    // places a picture; or at one scale both ways.
    enum Shown { OneScale, StretchedWindow, StretchedBox };
    enum Kind {
        Whole,            // one text at (100, 200), its top there
        LetterByLetter,   // one text a letter from (100, 200), the position updated
        Spaced,           // one text at (100, 200), 3000 units a letter
        Centred,          // one text centred on (20000, 200)
    };
    struct Case {
        const char *why;
        bool wmf;
        Shown shown;
        Kind kind;
    } cases[] = {
        {"WMF in a stretched placeable box", true, StretchedWindow, Whole},
        {"EMF under a stretched viewport", false, StretchedWindow, Whole},
        {"WMF letter by letter in a stretched placeable box", true, StretchedWindow, LetterByLetter},
        {"WMF placed in a stretched box", true, StretchedBox, Whole},
        {"WMF letter by letter placed in a stretched box", true, StretchedBox, LetterByLetter},
        {"EMF letter by letter placed in a stretched box", false, StretchedBox, LetterByLetter},
        {"WMF centred, placed in a stretched box", true, StretchedBox, Centred},
        {"WMF spacing in a stretched placeable box", true, StretchedWindow, Spaced},
        {"EMF spacing placed in a stretched box", false, StretchedBox, Spaced},
        {"WMF at one scale", true, OneScale, Whole},
        {"WMF letter by letter at one scale", true, OneScale, LetterByLetter},
        {"EMF at one scale", false, OneScale, Whole},
    };
    const std::string text = "embedded document";
    for (const Case &c : cases) {
        const int refX = c.kind == Centred ? 20000 : 100;
        QByteArray bytes;
        double unitX = 1, unitY = 1;   // drawing units a unit of the window takes
        if (c.wmf) {
            std::optional<WmfWriter::Placeable> box;
            if (c.shown == StretchedWindow)
                box = WmfWriter::Placeable{0, 0, 2540, 1138, 2540};
            else if (c.shown == OneScale)
                box = WmfWriter::Placeable{0, 0, 10160, 474, 2540};
            if (box) {
                unitX = (box->right - box->left) / 10160.0;
                unitY = (box->bottom - box->top) / 474.0;
            }
            WmfWriter w(box);
            w.record(0x020C, {474, 10160});
            std::vector<int> font = {-353, 0, 0, 0, 400, 0, 0, 0, 0, 'A' | 'r' << 8, 'i' | 'a' << 8, 'l'};
            font.resize(9 + 16, 0);
            w.record(0x02FB, font);
            w.record(0x012D, {0});
            if (c.kind == LetterByLetter) {
                w.record(0x012E, {1});
                w.record(0x0214, {200, refX});
                for (char letter : text)
                    w.record(0x0521, {1, letter, 0, 0});
            } else {
                w.record(0x012E, {c.kind == Centred ? 6 : 0});
                std::vector<int> words = {200, refX, int(text.size()), 0};
                for (std::size_t k = 0; k < text.size(); k += 2)
                    words.push_back(text[k] | text[k + 1] << 8);
                if (c.kind == Spaced)
                    words.insert(words.end(), text.size(), 3000);
                w.record(0x0A32, words);
            }
            bytes = w.finish();
        } else {
            // Stretched by its viewport, or at one scale into 384 pixels across.
            EmfWriter w(96);
            const bool stretched = c.shown == StretchedWindow;
            w.record(17, {stretched ? 8u : 7u});
            w.record(9, {10160, 474});
            w.record(11, stretched ? std::vector<std::uint32_t>{96, 43} : std::vector<std::uint32_t>{384, 384});
            unitX = (stretched ? 96 : 384) / 10160.0;
            unitY = stretched ? 43.0 / 474 : unitX;
            w.record(82, emftest::wideFontRecord(1, -353, 0, 400, "Arial"));
            w.record(37, {1});
            const std::u16string wide(text.begin(), text.end());
            if (c.kind == LetterByLetter) {
                w.record(22, {1});
                w.record(27, {EmfWriter::i(refX), 200});
                for (char16_t letter : wide)
                    w.record(84, emftest::textRecord(0, 0, std::u16string(1, letter)));
            } else {
                w.record(84, c.kind == Spaced ? textWithSpacing(refX, 200, wide, std::vector<int>(text.size(), 3000))
                                              : emftest::textRecord(refX, 200, wide));
            }
            bytes = w.finish();
        }
        auto read = [&](const EmfReadOptions &options) {
            return c.wmf ? readWmf(bytes, options) : readEmf(bytes, options);
        };
        EmfPicture pic = read({});
        std::optional<Placement> placement;
        if (c.shown == StretchedBox) {
            // The window one inch wide and 9.6 times taller for its width than it is; the picture
            // read again for that box, as rich text does.
            const QRectF frame = pic.drawing.frame;
            const double boxWidth = frame.width() / (10160 * unitX);
            placement = Placement::into(
                frame, QRectF(0, 0, boxWidth, boxWidth * 9.6 * unitX / unitY * frame.height() / frame.width()), false);
            EmfReadOptions options;
            options.acrossPerDown = placement->inchesPerUnitY / placement->inchesPerUnitX;
            pic = read(options);
        }
        const Placement pl = placement.value_or(Placement::atResolution(pic.unitsPerInchX, pic.unitsPerInchY, 0, 0));
        const Drawn d = draw(pic, placement);
        ASSERT_FALSE(d.texts.empty()) << c.why;

        // Page pixels a unit of the window takes each way; the font's height follows the scale down.
        const double across = unitX * pl.inchesPerUnitX * 96, down = unitY * pl.inchesPerUnitY * 96;
        EXPECT_NEAR(down / across, c.shown == OneScale ? 1 : 9.6, 0.01) << c.why;
        const double em = 353 * down, points = em * 72 / 96;
        const double width = c.kind == Spaced ? 3000.0 * double(text.size() - 1) * across
                                              : report::FontMetrics::textWidthIn({"Arial", points}, text) * 96;
        const double left = refX * across - (c.kind == Centred ? width / 2 : 0);

        // Texts one after another, none over the one before: where the spacing puts a run, else
        // each where the font's own advances end the text before.
        std::string drawn;
        for (std::size_t k = 0; k < d.texts.size(); ++k) {
            const report::Recorded &t = d.texts[k];
            const double start = k == 0 ? left : c.kind == Spaced ? (100 + 3000.0 * double(drawn.size())) * across
                                                                  : d.texts[k - 1].x2 * 96;
            EXPECT_NEAR(t.x * 96, start, 0.5) << c.why << ", text " << k;
            if (k > 0) {
                EXPECT_GE(t.x, d.texts[k - 1].x2 - 1e-6) << c.why << ": text " << k << " overlaps the one before";
            }
            EXPECT_NEAR(t.font.sizePt, points, 0.05) << c.why;
            drawn += t.text;
        }
        EXPECT_EQ(drawn, text) << c.why;
        if (c.kind == Whole || c.kind == Centred) {
            EXPECT_EQ(d.texts.size(), 1u) << c.why;
        }

        // On the page: one line as high as the font, as wide as the font or the spacing sets it.
        QRect ink;
        for (int y = 0; y < d.page.height(); ++y)
            for (int x = 0; x < d.page.width(); ++x)
                if (qGray(d.at(x, y)) < 128)
                    ink |= QRect(x, y, 1, 1);
        EXPECT_GT(ink.width(), 0.9 * width) << c.why;
        EXPECT_LT(ink.width(), 1.1 * width + em) << c.why;
        EXPECT_LE(ink.height(), em) << c.why;
        EXPECT_GT(ink.height(), 0.5 * em) << c.why;
        EXPECT_NEAR(ink.left(), left, 0.1 * em) << c.why;
    }
}

TEST(MetafileDrawing, PatternBrushesTileTheirBitmap)
{
    // An 8 x 8 pattern: red top-left quarter, the rest blue; tiles from the device's origin.
    std::vector<QRgb> tile(64, kBlue);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            tile[std::size_t(y * 8 + x)] = kRed;
    const QByteArray dib = dib24(8, 8, tile);

    EmfWriter emf(96);
    emf.raw(94, le32({1, 0, 32, 40, 72, std::uint32_t(dib.size() - 40)}) + dib);
    emf.record(37, {1});
    emf.record(37, {0x80000008});   // null pen
    emf.record(43, {0, 0, 40, 40});

    WmfWriter wmf;
    wmf.record(0x020C, {100, 100});
    wmf.raw(0x0142, le16({5, 0}) + dib);   // a DIB pattern brush
    wmf.record(0x012D, {0});
    wmf.record(0x02FA, {5, 0, 0, 0, 0});
    wmf.record(0x012D, {1});
    wmf.record(0x041B, {40, 40, 0, 0});

    for (const Drawn &d : {drawEmf(emf.finish()), drawWmf(wmf.finish())}) {
        EXPECT_TRUE(near(d.at(2, 2), kRed));
        EXPECT_TRUE(near(d.at(6, 2), kBlue));
        EXPECT_TRUE(near(d.at(10, 10), kRed));
        EXPECT_TRUE(near(d.at(13, 29), kBlue));
        EXPECT_TRUE(near(d.at(50, 10), kWhite));   // outside the rectangle
    }
}

TEST(MetafileDrawing, PaletteBitmapsTakeTheSelectedPalettesColours)
{
    // Palette: 0 white, 1 red, 2 green (red, green, blue, flags).
    const QByteArray entries = le32({0x00FFFFFF, 0x000000FF, 0x0000FF00});
    struct Case {
        const char *why;
        QByteArray dib;
        int info;
        std::uint32_t usage;
    } cases[] = {
        {"no colour table", dib8(2, 1, {1, 2}, {}, 0), 40, 0},
        {"a table of palette indexes", dib8(2, 1, {0, 1}, le16({1, 2}), 2), 44, 1},
    };
    for (const Case &c : cases) {
        EmfWriter w(96);
        w.raw(49, le32({2, 0x0300 | 3 << 16}) + entries);
        w.record(48, {2});
        stretchDib(w, 0, 0, 40, 20, SRCCOPY, c.dib, c.info, c.usage);
        const Drawn d = drawEmf(w.finish());
        EXPECT_TRUE(near(d.at(10, 10), kRed)) << c.why;
        EXPECT_TRUE(near(d.at(30, 10), kGreen)) << c.why;
    }

    WmfWriter wmf;
    wmf.record(0x020C, {100, 100});
    wmf.raw(0x00F7, le16({0x0300, 3}) + entries);
    wmf.record(0x0234, {0});
    const QByteArray dib = dib8(2, 1, {2, 1}, {}, 0);
    wmf.raw(0x0F43, le16({int(SRCCOPY & 0xFFFF), int(SRCCOPY >> 16), 0, 1, 2, 0, 0, 20, 40, 0, 0}) + dib);
    const Drawn d = drawWmf(wmf.finish());
    EXPECT_TRUE(near(d.at(10, 10), kGreen));
    EXPECT_TRUE(near(d.at(30, 10), kRed));
}
