#include "platform/metafile/EmfReader.h"
#include "EmfWriter.h"
#include "platform/report/FontMetrics.h"
#include "platform/report/Recording.h"
#include "platform/report/ReportOutput.h"

#include <QImage>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

using namespace metafile;
using report::Recorded;
using namespace emftest;

namespace {

std::vector<Recorded> items(const EmfPicture &pic)
{
    report::Page page;
    page.commands = pic.drawing.commands;
    return report::recordPage(page);
}

}  // namespace

TEST(EmfReader, LinesShapesAndPensInDevicePixels)
{
    EmfWriter w(100);
    w.record(38, {1, 0, 5, 0, 0x0000FF});   // pen slot 1: solid, 5 wide, red
    w.record(37, {1});
    w.record(37, {0x80000005});             // stock null brush
    w.record(27, {10, 20});                 // move
    w.record(54, {110, 20});                // line
    w.record(43, {0, 0, 50, 40});           // rectangle
    w.record(45, {0, 0, 100, 100, 100, 50, 50, 0});   // arc
    w.record(87, {0, 0, 0, 0, 3, 0x00000000, 0x0000000A, 0x000A000A});   // polyline16 (0,0) (10,0) (10,10)
    const EmfPicture pic = readEmf(w.finish());
    EXPECT_NEAR(pic.unitsPerInchX, 100, 0.5);
    // The frame (one inch in hundredths of a millimetre) in device pixels.
    EXPECT_NEAR(pic.drawing.frame.width(), 100, 0.5);
    EXPECT_NEAR(pic.drawing.frame.height(), 100, 0.5);
    const auto got = items(pic);
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0].describe(), "line 10.000 20.000 110.000 20.000 pen=#ff0000/5.000");
    EXPECT_EQ(got[1].describe(), "rect 0.000 0.000 50.000 40.000 pen=#ff0000/5.000 brush=clear:#ffffff");
    EXPECT_EQ(got[2].kind, Recorded::Kind::Arc);
    EXPECT_EQ(got[2].points, (std::vector<report::PointIn>{{100, 50}, {50, 0}}));
    EXPECT_EQ(got[3].points, (std::vector<report::PointIn>{{0, 0}, {10, 0}, {10, 10}}));
}

TEST(EmfReader, MapModesAndWorldTransformPlaceThePoints)
{
    struct Case {
        const char *why;
        std::vector<std::vector<std::uint32_t>> setup;   // type then words
        report::PointIn want;
    } cases[] = {
        {"text mode: logical is device", {}, {40, 30}},
        {"anisotropic: window 100 wide onto a 200 px viewport", {{17, 8}, {9, 100, 100}, {11, 200, 50}}, {80, 15}},
        {"isotropic: the smaller scale both ways", {{17, 7}, {9, 100, 100}, {11, 200, 50}}, {20, 15}},
        {"window origin moves the drawing back", {{10, 10, 10}}, {30, 20}},
        {"high English: thousandths of an inch, y up", {{17, 5}}, {4, -3}},
        {"world transform doubles and shifts", {{35, EmfWriter::f(2), 0, 0, EmfWriter::f(2), EmfWriter::f(5), EmfWriter::f(0)}}, {85, 60}},
    };
    for (const Case &c : cases) {
        EmfWriter w(100);
        for (const auto &r : c.setup)
            w.record(r[0], std::vector<std::uint32_t>(r.begin() + 1, r.end()));
        w.record(27, {40, 30});
        w.record(54, {40, 30});
        const auto got = items(readEmf(w.finish()));
        ASSERT_EQ(got.size(), 1u) << c.why;
        EXPECT_NEAR(got[0].x, c.want.x, 1e-9) << c.why;
        EXPECT_NEAR(got[0].y, c.want.y, 1e-9) << c.why;
    }
}

TEST(EmfReader, TextWithFontAlignmentAndColours)
{
    EmfWriter w(100);
    w.record(82, wideFontRecord(1, -20, 0, 700, "Arial"));
    w.record(37, {1});
    w.record(24, {0x00FF0000});   // text colour blue
    w.record(18, {1});            // transparent
    w.record(22, {24});           // baseline
    w.record(84, textRecord(10, 50, u"Hi\u20ac\u4e2d"));
    w.record(22, {0});            // top
    w.record(18, {2});
    w.record(84, textRecord(10, 50, u"Top"));
    const auto got = items(readEmf(w.finish()));
    ASSERT_EQ(got.size(), 2u);
    // The euro sign has a cp1252 byte; a character outside it does not.
    EXPECT_EQ(got[0].text, "Hi\x80?");
    EXPECT_NEAR(got[0].y, 50, 1e-9);
    EXPECT_TRUE(got[0].font.bold);
    EXPECT_EQ(got[0].font.color, 0x0000FFu);
    EXPECT_NEAR(got[0].font.sizePt, 20, 1e-9);   // em height in pixels
    EXPECT_FALSE(got[0].opaqueText);
    report::FontSpec inch = got[1].font;
    inch.sizePt = 72;
    EXPECT_NEAR(got[1].y, 50 + report::FontMetrics::ascentIn(inch) * 20, 1e-9);
    EXPECT_TRUE(got[1].opaqueText);
}

TEST(EmfReader, SavedStateComesBackAndDeletedObjectsAreGone)
{
    EmfWriter w(100);
    w.record(39, {2, 0, 0x0000FF00, 0});   // brush slot 2: solid green
    w.record(33, {});                      // save
    w.record(37, {2});
    w.record(17, {8});
    w.record(9, {10, 10});
    w.record(11, {20, 20});
    w.record(43, {0, 0, 10, 10});
    w.record(34, {EmfWriter::i(-1)});      // restore: mapping and brush back
    w.record(40, {2});                     // delete; selecting it again does nothing
    w.record(37, {2});
    w.record(43, {0, 0, 10, 10});
    const auto got = items(readEmf(w.finish()));
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].x2, 20);
    EXPECT_EQ(got[0].brush.color, 0x00FF00u);
    EXPECT_EQ(got[1].x2, 10);
    EXPECT_EQ(got[1].brush.color, 0xFFFFFFu);
}

TEST(EmfReader, BitmapsAreDecodedAndCapped)
{
    // A 2 x 1 24-bit DIB stretched into 0,0 .. 40,20.
    QByteArray bmi(40, '\0');
    auto put = [](QByteArray &b, int at, std::uint32_t v) {
        for (int k = 0; k < 4; ++k)
            b[at + k] = char((v >> (8 * k)) & 0xFF);
    };
    put(bmi, 0, 40);
    put(bmi, 4, 2);
    put(bmi, 8, 1);
    bmi[12] = 1;
    bmi[14] = 24;
    const QByteArray bits("\x00\x00\xFF\xFF\x00\x00\x00\x00", 8);   // red, blue, padding
    std::vector<std::uint32_t> r = {0, 0, 40, 20, 0, 0, 0, 0, 2, 1, 80, 40, 120, 8, 0, 0x00CC0020, 40, 20};
    QByteArray payload;
    for (std::uint32_t v : r)
        for (int k = 0; k < 4; ++k)
            payload.append(char((v >> (8 * k)) & 0xFF));
    payload += bmi + bits;
    EmfWriter w(100);
    w.raw(81, payload);
    const auto got = items(readEmf(w.finish()));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].kind, Recorded::Kind::Image);
    EXPECT_EQ(got[0].x2, 40);
    EXPECT_EQ(got[0].y2, 20);

    // Rows the bits do not hold: the bitmap is left out, not made up to its size; the last row's
    // padding may be missing.
    for (const auto &[rows, drawn] : {std::pair{1, true}, std::pair{2, false}, std::pair{4000000, false}}) {
        QByteArray shortBits = payload;
        put(shortBits, 80 - 8 + 8, std::uint32_t(rows));
        if (rows == 1)
            put(shortBits, 13 * 4, 6);   // the bits' size, without the row's padding
        EmfWriter s(100);
        s.raw(81, shortBits);
        s.record(43, {0, 0, 10, 10});   // and what follows is drawn
        const auto shortGot = items(readEmf(s.finish()));
        ASSERT_EQ(shortGot.size(), drawn ? 2u : 1u) << rows;
        EXPECT_EQ(shortGot.back().kind, Recorded::Kind::Rectangle) << rows;
    }

    // A header claiming 100000 x 100000 pixels is refused before decoding.
    put(payload, 80 - 8 + 4, 100000);
    put(payload, 80 - 8 + 8, 100000);
    EmfWriter big(100);
    big.raw(81, payload);
    EXPECT_THROW(readEmf(big.finish()), MetafileError);
}

TEST(EmfReader, DamageIsReportedNeverReadPast)
{
    EXPECT_FALSE(looksLikeEmf(QByteArray("not a picture")));
    EXPECT_THROW(readEmf(QByteArray(100, 'x')), MetafileError);

    struct Case {
        const char *why;
        std::uint32_t type;
        std::vector<std::uint32_t> words;
    } cases[] = {
        {"polyline counting more points than it holds", 87, {0, 0, 0, 0, 1000, 0}},
        {"line record without its point", 54, {}},
        {"text pointing past its record", 84, {0, 0, 0, 0, 1, 0, 0, 0, 0, 50, 76, 0, 0, 0, 0, 0, 0}},
        {"poly-polygon counting past its record", 91, {0, 0, 0, 0, 0x40000000, 1, 1}},
    };
    for (const Case &c : cases) {
        EmfWriter w;
        w.record(c.type, c.words);
        EXPECT_THROW(readEmf(w.finish()), MetafileError) << c.why;
    }
    // A record size past the end of the data: the last record (EOF, 20 bytes) claims 64.
    EmfWriter w;
    QByteArray bytes = w.finish();
    bytes[bytes.size() - 16] = char(0x40);
    EXPECT_THROW(readEmf(bytes), MetafileError);
}

namespace {

// The picture drawn on paper at its own resolution: one image pixel per device pixel.
QImage rendered(const EmfPicture &pic, int sizePx = 100)
{
    report::Page page;
    page.widthIn = page.heightIn = sizePx / 100.0;
    page.commands = placedCommands(pic.drawing, Placement::atResolution(100, 100, 0, 0));
    return report::renderPageImage(page, 100);
}

// EMRBITBLT without a source bitmap over (x, y, w, h).
std::vector<std::uint32_t> blitRecord(int x, int y, int w, int h, std::uint32_t rop)
{
    const std::uint32_t one = EmfWriter::f(1);
    return {0, 0, 0, 0, EmfWriter::i(x), EmfWriter::i(y), EmfWriter::i(w), EmfWriter::i(h), rop, 0, 0, one, 0, 0, one,
            0, 0, 0, 0, 0, 0, 0, 0};
}

// A POLYGON16 or POLYPOLYGON16 payload of squares given as (left, top, right, bottom), each
// drawn clockwise.
std::vector<std::uint32_t> squarePoints(const std::vector<std::array<int, 4>> &squares)
{
    std::vector<std::uint32_t> w;
    for (const auto &s : squares)
        for (const auto &[x, y] : {std::pair{s[0], s[1]}, {s[2], s[1]}, {s[2], s[3]}, {s[0], s[3]}})
            w.push_back(std::uint32_t(std::uint16_t(x)) | std::uint32_t(std::uint16_t(y)) << 16);
    return w;
}

}  // namespace

TEST(EmfReader, BitmapOperationsWithoutASourceActOnPaperAsGdiDoes)
{
    // A blue rectangle, then with a red brush selected a source-less blit over its left half as
    // the last record: what the blit leaves at the left half, and the right half untouched.
    struct Case {
        const char *why;
        std::uint32_t type, rop;
        QColor left;
    } cases[] = {
        {"keeps the destination (Office closes drawings so)", 76, 0x00AA0029, Qt::blue},
        {"the same from a stretching blit", 77, 0x00AA0029, Qt::blue},
        {"pattern copy fills with the brush", 76, 0x00F00021, Qt::red},
        {"blackness", 76, 0x00000042, Qt::black},
        {"whiteness", 76, 0x00FF0062, Qt::white},
        {"destination invert: white paper turns black", 76, 0x00550009, Qt::black},
        {"pattern invert on paper: the brush's inverse", 76, 0x005A0049, Qt::cyan},
        {"source copy without a source draws nothing", 76, 0x00CC0020, Qt::blue},
    };
    for (const Case &c : cases) {
        EmfWriter w(100);
        w.record(39, {1, 0, 0x00FF0000, 0});   // brush slot 1: blue
        w.record(39, {2, 0, 0x000000FF, 0});   // brush slot 2: red
        w.record(37, {0x80000008});            // null pen
        w.record(37, {1});
        w.record(43, {0, 0, 100, 100});
        w.record(37, {2});
        std::vector<std::uint32_t> blit = blitRecord(0, 0, 50, 100, c.rop);
        if (c.type == 77)
            blit.insert(blit.end(), {0, 0});   // a stretching blit adds the source size
        w.record(c.type, blit);
        const QImage image = rendered(readEmf(w.finish()));
        EXPECT_EQ(image.pixelColor(25, 50), c.left) << c.why;
        EXPECT_EQ(image.pixelColor(75, 50), QColor(Qt::blue)) << c.why;
    }
}

TEST(EmfReader, OutlinesOfOneShapeAreFilledTogetherByThePolyFillMode)
{
    // A square with a square inside, both clockwise: the alternate rule leaves the inner one
    // open, the winding rule fills it. As a path, and as one poly-polygon record of each width.
    const std::vector<std::array<int, 4>> ring = {{10, 10, 90, 90}, {30, 30, 70, 70}};
    enum Form { Path, PolyPolygon16, PolyPolygon32 };
    for (const Form form : {Path, PolyPolygon16, PolyPolygon32}) {
        for (const std::uint32_t mode : {1u, 2u}) {
            SCOPED_TRACE("form " + std::to_string(int(form)) + ", fill mode " + std::to_string(mode));
            EmfWriter w(100);
            w.record(39, {1, 0, 0x000000FF, 0});   // red brush
            w.record(37, {1});
            w.record(37, {0x80000008});            // null pen
            w.record(19, {mode});
            const std::vector<std::uint32_t> pts = squarePoints(ring);
            if (form == Path) {
                w.record(59, {});
                for (std::size_t k = 0; k < 2; ++k) {
                    std::vector<std::uint32_t> poly = {0, 0, 0, 0, 4};
                    poly.insert(poly.end(), pts.begin() + 4 * std::ptrdiff_t(k), pts.begin() + 4 * std::ptrdiff_t(k + 1));
                    w.record(86, poly);
                }
                w.record(60, {});
                w.record(62, {0, 0, 0, 0});
            } else {
                std::vector<std::uint32_t> poly = {0, 0, 0, 0, 2, 8, 4, 4};
                if (form == PolyPolygon16) {
                    poly.insert(poly.end(), pts.begin(), pts.end());
                } else {
                    for (std::uint32_t p : pts)
                        poly.insert(poly.end(), {std::uint32_t(std::int16_t(p & 0xFFFF)), std::uint32_t(std::int16_t(p >> 16))});
                }
                w.record(form == PolyPolygon16 ? 91 : 8, poly);
            }
            const EmfPicture pic = readEmf(w.finish());
            const auto got = items(pic);
            ASSERT_EQ(got.size(), 1u);
            EXPECT_EQ(got[0].kind, Recorded::Kind::Polygon);
            EXPECT_EQ(got[0].outlineSizes, (std::vector<std::size_t>{4, 4}));
            const QImage image = rendered(pic);
            EXPECT_EQ(image.pixelColor(20, 50), QColor(Qt::red));
            EXPECT_EQ(image.pixelColor(50, 50), mode == 2 ? QColor(Qt::red) : QColor(Qt::white));
        }
    }
}

TEST(EmfReader, ClipPathKeepsWhatIsDrawnInsideIt)
{
    // The left half of a square as a path clips a full ellipse to a half ellipse, as Office
    // draws a partial arc; a further rectangle clip keeps only what lies within both.
    EmfWriter w(100);
    w.record(37, {0x80000004});   // black brush
    w.record(59, {});
    w.record(43, {0, 0, 50, 100});
    w.record(60, {});
    w.record(67, {5});            // copy
    w.record(42, {0, 0, 100, 100});
    w.record(30, {0, 0, 100, 40});
    w.record(42, {0, 0, 100, 100});
    const EmfPicture pic = readEmf(w.finish());
    const QImage image = rendered(pic);
    EXPECT_EQ(image.pixelColor(25, 50), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(75, 50), QColor(Qt::white));
    const auto got = items(pic);
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0].kind, Recorded::Kind::Clip);
    EXPECT_NEAR(got[0].x2, 50, 1e-9);
    EXPECT_EQ(got[2].kind, Recorded::Kind::Clip);
    EXPECT_NEAR(got[2].x2, 50, 1e-9);
    EXPECT_NEAR(got[2].y2, 40, 1e-9);
}

TEST(EmfReader, AlphaBlendKeepsTheSourceTransparency)
{
    // A 2 x 1 source stretched over the picture's width: pixel alpha (premultiplied, 32-bit)
    // and the constant alpha of the blend function.
    struct Case {
        const char *why;
        std::uint32_t blend;   // op, flags, constant alpha, format (1: the source has alpha)
        QByteArray bits;       // left pixel then right, blue green red alpha
        QColor left, right;
    } cases[] = {
        {"per-pixel alpha: opaque red beside a transparent pixel", 0x01FF0000,
         QByteArray("\x00\x00\xFF\xFF\x00\x00\x00\x00", 8), Qt::red, Qt::white},
        {"half-transparent premultiplied red over paper", 0x01FF0000,
         QByteArray("\x00\x00\x80\x80\x00\x00\x00\x00", 8), QColor(255, 127, 127), Qt::white},
        {"constant alpha alone: the alpha bytes are not read", 0x00800000,
         QByteArray("\x00\x00\xFF\x00\xFF\x00\x00\x00", 8), QColor(255, 127, 127), QColor(127, 127, 255)},
    };
    for (const Case &c : cases) {
        const QByteArray bmi = dibHeader(2, 1, 32);
        // dest 0,0 100x100, blend, src 0,0, xform, bk, usage, offBmi 108, cbBmi 40, offBits 148, cbBits 8, src 2x1
        const std::uint32_t one = EmfWriter::f(1);
        const std::vector<std::uint32_t> r = {0, 0, 0, 0, 0, 0, 100, 100, c.blend, 0, 0, one, 0, 0, one, 0, 0, 0, 0,
                                              108, 40, 148, 8, 2, 1};
        QByteArray payload;
        for (std::uint32_t v : r)
            for (int k = 0; k < 4; ++k)
                payload.append(char((v >> (8 * k)) & 0xFF));
        payload += bmi + c.bits;
        EmfWriter w(100);
        w.raw(114, payload);
        const QImage image = rendered(readEmf(w.finish()));
        auto near = [](QColor a, QColor b) {
            return std::abs(a.red() - b.red()) <= 2 && std::abs(a.green() - b.green()) <= 2
                && std::abs(a.blue() - b.blue()) <= 2;
        };
        EXPECT_TRUE(near(image.pixelColor(20, 50), c.left)) << c.why << " " << image.pixelColor(20, 50).name().toStdString();
        EXPECT_TRUE(near(image.pixelColor(80, 50), c.right)) << c.why << " " << image.pixelColor(80, 50).name().toStdString();
    }
}
