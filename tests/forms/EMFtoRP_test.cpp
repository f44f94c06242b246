#include "forms/EMFtoRP.h"
#include "platform/metafile/MetafileCanvas.h"
#include "platform/report/Recording.h"
#include "platform/report/TBaseReport.h"
#include "platform/ui/RecordingDialogs.h"

#include "../platform/metafile/EmfWriter.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace forms;
using emftest::EmfWriter;
using report::Recorded;

namespace {

constexpr std::uint32_t MOVETOEX = 27, LINETO = 54, SETMAPMODE = 17, SELECTOBJECT = 37, DELETEOBJECT = 40,
                        CREATEPEN = 38, CREATEBRUSHINDIRECT = 39, EXTCREATEFONTINDIRECTW = 82, EXTTEXTOUTW = 84,
                        BITBLT = 76, STRETCHBLT = 77, SETBKCOLOR = 25, SETBKMODE = 18, SETTEXTCOLOR = 24,
                        FILLRGN = 71;

std::vector<std::uint32_t> blt(int x, int y, int cx, int cy, std::uint32_t rop, bool stretch)
{
    std::vector<std::uint32_t> w = {0, 0, 0, 0, EmfWriter::i(x), EmfWriter::i(y), EmfWriter::i(cx), EmfWriter::i(cy),
                                    rop, 0, 0, EmfWriter::f(1), 0, 0, EmfWriter::f(1), 0, 0, 0, 0, 0, 0, 0, 0};
    if (stretch) {
        w.push_back(0);
        w.push_back(0);
    }
    return w;
}

// The page after replaying a picture built by `build` on a fresh report.
std::vector<Recorded> replayed(const std::function<void(EmfWriter &)> &build)
{
    EmfWriter w(600);
    build(w);
    report::TBaseReport r;
    PlayEmfOnReport(r, w.finish(), TEmfRect{0, 0, 5100, 6600}, 600, 600, 600, 600);
    return report::recordPage(r.document().pages.back());
}

std::vector<Recorded> ofKind(const std::vector<Recorded> &all, Recorded::Kind kind)
{
    std::vector<Recorded> out;
    for (const Recorded &r : all)
        if (r.kind == kind)
            out.push_back(r);
    return out;
}

}  // namespace

TEST(EMFtoRP, PageImageRules)
{
    ui::RecordingDialogs dialogs;

    // A 600-dpi page image: a line from (600, 1200) to (1800, 1200) lies 1 to 3 inches across,
    // 2 inches down.
    {
        const auto lines = ofKind(replayed([](EmfWriter &w) {
                                      w.record(MOVETOEX, {600, 1200});
                                      w.record(LINETO, {1800, 1200});
                                  }),
                                  Recorded::Kind::Line);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].describe(), "line 1.000 2.000 3.000 2.000 pen=#000000/0.000");
    }

    // Font heights: twentieths of a point before a map mode is set, screen pixels in the text
    // mode; only weight 700 is bold. Wide text keeps the low byte of every character.
    struct FontCase {
        const char *why;
        bool textMode;
        int height, weight;
        double points;
        bool bold;
    };
    for (const FontCase &c : {FontCase{"-200 twentieths", false, -200, 600, 10, false},
                              FontCase{"weight 700", false, -240, 700, 12, true},
                              FontCase{"text mode: pixels", true, -16, 400, 12, false}}) {
        const auto texts = ofKind(replayed([&](EmfWriter &w) {
                                      if (c.textMode)
                                          w.record(SETMAPMODE, {1});
                                      w.record(EXTCREATEFONTINDIRECTW, emftest::wideFontRecord(1, c.height, 0, c.weight, "Arial"));
                                      w.record(SELECTOBJECT, {1});
                                      w.record(EXTTEXTOUTW, emftest::textRecord(600, 600, u"A\u0142\u20AC"));
                                  }),
                                  Recorded::Kind::Text);
        ASSERT_EQ(texts.size(), 1u) << c.why;
        EXPECT_DOUBLE_EQ(texts[0].font.sizePt, c.points) << c.why;
        EXPECT_EQ(texts[0].font.bold, c.bold) << c.why;
        EXPECT_EQ(texts[0].text, "A\x42\xAC") << c.why;
    }

    // Deleting the selected pen leaves black, solid, thinnest for what follows.
    {
        const auto lines = ofKind(replayed([](EmfWriter &w) {
                                      w.record(CREATEPEN, {1, 1, 60, 0, 0x0000FF});
                                      w.record(SELECTOBJECT, {1});
                                      w.record(MOVETOEX, {0, 0});
                                      w.record(LINETO, {600, 0});
                                      w.record(DELETEOBJECT, {1});
                                      w.record(LINETO, {600, 600});
                                  }),
                                  Recorded::Kind::Line);
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0].pen.color, 0xFF0000u);
        EXPECT_EQ(lines[0].pen.style, report::PenStyle::Dash);
        EXPECT_DOUBLE_EQ(lines[0].pen.widthIn, 0.1);
        EXPECT_EQ(lines[1].pen, report::PenSpec{});
    }

    // A record of a kind outside the table changes nothing.
    {
        auto picture = [](bool unknown) {
            return replayed([&](EmfWriter &w) {
                w.record(MOVETOEX, {0, 0});
                if (unknown)
                    w.record(0x7777, {1, 2, 3, 4});
                w.record(LINETO, {600, 600});
            });
        };
        std::string with, without;
        for (const Recorded &r : picture(true))
            with += r.describe() + "\n";
        for (const Recorded &r : picture(false))
            without += r.describe() + "\n";
        EXPECT_EQ(with, without);
    }

    // Bitmap records without a source: a BITBLT of a standard raster operation draws its
    // rectangle with pen and brush, one of another operation nothing; a STRETCHBLT fills with
    // the brush, or draws a line in its colour when it has no area.
    {
        const auto page = replayed([](EmfWriter &w) {
            w.record(CREATEBRUSHINDIRECT, {2, 0, 0x00FF00, 0});
            w.record(SELECTOBJECT, {2});
            w.record(BITBLT, blt(0, 0, 600, 300, 0x00F00021, false));   // pattern copy
            w.record(BITBLT, blt(0, 600, 600, 300, 0x00AA0029, false)); // leaves the destination
            w.record(STRETCHBLT, blt(0, 1200, 600, 300, 0x00F00021, true));
            w.record(STRETCHBLT, blt(0, 1800, 600, 0, 0x00F00021, true));
        });
        std::vector<std::string> got;
        for (const Recorded &r : page)
            got.push_back(r.describe());
        ASSERT_EQ(got.size(), 3u);
        EXPECT_EQ(ofKind(page, Recorded::Kind::Rectangle).size(), 1u);
        const auto fills = ofKind(page, Recorded::Kind::FillRect);
        ASSERT_EQ(fills.size(), 1u);
        EXPECT_DOUBLE_EQ(fills[0].y, 2);
        EXPECT_EQ(fills[0].brush.color, 0x00FF00u);
        const auto lines = ofKind(page, Recorded::Kind::Line);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_DOUBLE_EQ(lines[0].y, 3);
        EXPECT_EQ(lines[0].pen.color, 0x00FF00u);
    }
    // Text: the opaque rectangle is filled in opaque mode only and is a line in the brush colour
    // without area; a colour with its high byte set counts as black. A region fills its bounds
    // with its brush.
    {
        auto opaqueText = [](std::uint32_t mode, int bottom) {
            auto words = emftest::textRecord(600, 600, u"Hi", 2);
            words[12] = 600;   // rectangle (600, 600)-(1200, bottom)
            words[13] = 600;
            words[14] = 1200;
            words[15] = EmfWriter::i(bottom);
            return replayed([&](EmfWriter &w) {
                w.record(CREATEBRUSHINDIRECT, {2, 0, 0xFF0000, 0});
                w.record(SELECTOBJECT, {2});
                w.record(SETBKMODE, {mode});
                w.record(SETBKCOLOR, {0x00FFFF});
                w.record(SETTEXTCOLOR, {0x010000FF});
                w.record(EXTTEXTOUTW, words);
                w.record(FILLRGN, {0, 0, 0, 0, 48, 2, 32, 1, 1, 16, 0, 0, 600, 300});
            });
        };
        const auto transparent = opaqueText(1, 900);
        ASSERT_EQ(ofKind(transparent, Recorded::Kind::FillRect).size(), 1u);   // the region only
        const auto region = ofKind(transparent, Recorded::Kind::FillRect)[0];
        EXPECT_EQ(region.describe(), "fill 0.000 0.000 1.000 0.500 brush=solid:#0000ff");
        const auto texts = ofKind(transparent, Recorded::Kind::Text);
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0].font.color, report::kBlack);
        const auto opaque = ofKind(opaqueText(2, 900), Recorded::Kind::FillRect);
        ASSERT_EQ(opaque.size(), 2u);
        EXPECT_EQ(opaque[0].brush.color, 0xFFFF00u);
        EXPECT_DOUBLE_EQ(opaque[0].y2, 1.5);
        const auto flat = ofKind(opaqueText(2, 600), Recorded::Kind::Line);
        ASSERT_EQ(flat.size(), 1u);
        EXPECT_EQ(flat[0].pen.color, 0x0000FFu);
    }
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST(EMFtoRP, ReportStateComesBackAndDamageIsShown)
{
    ui::RecordingDialogs dialogs;
    report::TBaseReport r;
    report::FontSpec font;
    font.name = "Times New Roman";
    font.sizePt = 14;
    font.bold = true;
    font.color = 0xAA0000;
    r.SetFontSpec(font);
    r.SetPenColor(0x0000FF);
    r.SetPenStyle(report::PenStyle::Dash);
    r.SetPenWidthInches(0.05);
    r.SetBrushColor(0x808080);
    r.SetBrushStyle(report::BrushStyle::Cross);
    r.SetBackgroundColor(0x00FFFF);
    r.SetTextBKMode(report::TextBKMode::Opaque);
    const report::PenSpec pen = r.Pen();
    const report::BrushSpec brush = r.Brush();

    EmfWriter w(600);
    w.record(EXTCREATEFONTINDIRECTW, emftest::wideFontRecord(1, -300, 0, 700, "Courier New"));
    w.record(SELECTOBJECT, {1});
    w.record(CREATEPEN, {2, 0, 10, 0, 0x00FF00});
    w.record(SELECTOBJECT, {2});
    w.record(SETBKCOLOR, {0x000000});
    w.record(EXTTEXTOUTW, emftest::textRecord(600, 600, u"Header"));
    w.record(MOVETOEX, {0, 0});
    w.record(LINETO, {600, 0});
    QByteArray bytes = w.finish();
    // A last record that claims more bytes than there are: the walk ends there.
    QByteArray damaged = bytes.left(bytes.size() - 20);
    damaged.append(QByteArray::fromHex("36000000ff000000"));
    damaged.append(bytes.right(20));

    PlayEmfOnReport(r, damaged, TEmfRect{}, 600, 600, 600, 600);
    EXPECT_EQ(r.Font(), font);
    EXPECT_EQ(r.Pen(), pen);
    EXPECT_EQ(r.Brush(), brush);
    EXPECT_EQ(r.BackgroundColor(), 0x00FFFFu);
    EXPECT_EQ(r.GetTextBKMode(), report::TextBKMode::Opaque);

    ASSERT_EQ(dialogs.messages.size(), 1u);
    const std::string suffix = " EMFtoRP EnumEnhMetaFile Error";
    const std::string &shown = dialogs.messages[0].text;
    ASSERT_GE(shown.size(), suffix.size());
    EXPECT_EQ(shown.substr(shown.size() - suffix.size()), suffix);
    EXPECT_EQ(dialogs.messages[0].icon, ui::Icon::Information);
    // What came before the damage is on the page; printing goes on.
    const auto page = report::recordPage(r.document().pages.back());
    EXPECT_EQ(ofKind(page, Recorded::Kind::Text).size(), 1u);
    EXPECT_EQ(ofKind(page, Recorded::Kind::Line).size(), 1u);

    // Bytes that are no metafile at all: the same box, nothing drawn, no exception.
    PrintEmfPage(r, QByteArray("not a picture"), 100, 100);
    ASSERT_EQ(dialogs.messages.size(), 2u);
    EXPECT_NE(dialogs.messages[1].text.find(suffix), std::string::npos);
}

TEST(EMFtoRP, ScreenVariantPlacesTheDrawing)
{
    EmfWriter w(600);
    w.record(MOVETOEX, {0, 0});
    w.record(LINETO, {600, 300});
    report::TBaseReport r;
    // Placement in ten-thousandths of an inch: the drawing's origin at (1, 2.5).
    PlayEmfOnReportScreen(r, w.finish(), TEmfRect{85000, 110000, 10000, 25000}, 600, 600, 600, 600);
    const auto lines = ofKind(report::recordPage(r.document().pages.back()), Recorded::Kind::Line);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].describe(), "line 1.000 2.500 2.000 3.000 pen=#000000/0.000");
}

TEST(EMFtoRP, RecordedDrawingsTakeTheSameRoad)
{
    metafile::Metafile shape;
    metafile::MetafileCanvas canvas(shape, 600);
    canvas.MoveTo(0, 0);
    canvas.LineTo(600, 300);
    report::TBaseReport r;
    r.SetPenColor(0x123456);
    PlayEmfOnReportScreen(r, shape, TEmfRect{0, 0, 10000, 25000}, 600, 600, 600, 600);
    const auto lines = ofKind(report::recordPage(r.document().pages.back()), Recorded::Kind::Line);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_DOUBLE_EQ(lines[0].x, 1);
    EXPECT_DOUBLE_EQ(lines[0].y2, 3);
    EXPECT_EQ(r.Pen().color, 0x123456u);
}
