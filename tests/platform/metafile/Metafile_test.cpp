#include "platform/metafile/Metafile.h"
#include "platform/metafile/MetafileCanvas.h"
#include "platform/report/FontMetrics.h"
#include "platform/report/Recording.h"
#include "platform/report/TBaseReport.h"

#include <gtest/gtest.h>

using namespace metafile;
using report::Recorded;

namespace {

// Everything drawn on a fresh report page, state commands left out.
std::vector<Recorded> drawnItems(const report::TBaseReport &r)
{
    return report::recordPage(r.document().pages.back());
}

}  // namespace

TEST(MetafileCanvas, RecordsInDeviceUnitsWithWindowsColours)
{
    Metafile m;
    MetafileCanvas c(m, 600, QSize(1200, 600));
    EXPECT_EQ(m.frame, QRectF(0, 0, 1200, 600));
    c.Pen.Color = 0x0000FF;   // red as Windows writes it
    c.Pen.Width = 3;
    c.MoveTo(10, 20);
    c.LineTo(110, 20);
    c.LineTo(110, 70);
    EXPECT_EQ(c.PenPos(), QPoint(110, 70));
    c.Brush.Style = report::BrushStyle::Clear;
    c.Arc(0, 0, 100, 100, 100, 50, 50, 0);

    report::Page page;
    page.commands = m.commands;
    const auto items = report::recordPage(page);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].describe(), "line 10.000 20.000 110.000 20.000 pen=#ff0000/3.000");
    EXPECT_EQ(items[1].describe(), "line 110.000 20.000 110.000 70.000 pen=#ff0000/3.000");
    EXPECT_EQ(items[2].kind, Recorded::Kind::Arc);
    EXPECT_EQ(items[2].points, (std::vector<report::PointIn>{{100, 50}, {50, 0}}));
    EXPECT_EQ(items[2].brush.style, report::BrushStyle::Clear);
    // One pen command for both lines: state is written only when it changes.
    int pens = 0;
    for (const auto &cmd : m.commands)
        pens += std::holds_alternative<report::cmd::SetPen>(cmd);
    EXPECT_EQ(pens, 1);
}

TEST(Metafile, ReplayAtResolutionPlacesEveryKindAtItsOrigin)
{
    // A drawing at 600 units per inch placed at (1, 2) in: unit (600, 1200) lands 1 in right and
    // 2 in down of the origin, whatever the kind of shape.
    Metafile m;
    {
        MetafileCanvas c(m, 600);
        c.MoveTo(600, 1200);
        c.LineTo(1800, 1200);
        c.Rectangle(0, 0, 600, 300);
        c.Ellipse(0, 0, 300, 300);
        c.FillRect(0, 0, 60, 60);
        c.Polygon({{0, 0}, {600, 0}, {600, 600}});
        c.RoundRect(0, 0, 600, 600, 60, 120);
    }
    report::TBaseReport r;
    replay(m, Placement::atResolution(600, 600, 1, 2), r);
    const auto items = drawnItems(r);
    ASSERT_EQ(items.size(), 6u);
    EXPECT_EQ(items[0].describe().substr(0, 30), "line 2.000 4.000 4.000 4.000 p");
    EXPECT_EQ(items[1].kind, Recorded::Kind::Rectangle);
    EXPECT_DOUBLE_EQ(items[1].x, 1);
    EXPECT_DOUBLE_EQ(items[1].y, 2);
    EXPECT_DOUBLE_EQ(items[1].x2, 2);
    EXPECT_DOUBLE_EQ(items[1].y2, 2.5);
    EXPECT_DOUBLE_EQ(items[2].x2, 1.5);
    EXPECT_EQ(items[3].kind, Recorded::Kind::FillRect);
    EXPECT_DOUBLE_EQ(items[3].x2, 1.1);
    EXPECT_EQ(items[4].points.back(), (report::PointIn{2, 3}));
    // A round corner is a size, not a point: scaled, never moved.
    EXPECT_DOUBLE_EQ(items[5].points[0].x, 0.1);
    EXPECT_DOUBLE_EQ(items[5].points[0].y, 0.2);
    // A one-pixel pen is the thinnest line.
    EXPECT_EQ(items[0].pen.widthIn, 0);
}

TEST(Metafile, ReplayIntoARectangleScalesPensAndFonts)
{
    Metafile m;
    {
        MetafileCanvas c(m, 100, QSize(200, 100));
        c.Pen.Width = 4;
        c.MoveTo(0, 0);
        c.LineTo(200, 100);
        c.Font.Size = 12;
        c.Brush.Style = report::BrushStyle::Clear;
        c.TextOut(0, 0, "AB");
    }
    // 200 x 100 units into a 4 x 1 in box: stretched 2x across, 1x down; keeping the aspect
    // both scales are the smaller one.
    report::TBaseReport r;
    replay(m, Placement::into(m.frame, QRectF(1, 1, 4, 1), false), r);
    auto items = drawnItems(r);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_DOUBLE_EQ(items[0].x2, 5);
    EXPECT_DOUBLE_EQ(items[0].y2, 2);
    EXPECT_DOUBLE_EQ(items[0].pen.widthIn, 4 * 0.02);
    // 12 pt at 100 units per inch, replayed at 1/100 in per unit down: still 12 pt, its top at 1 in.
    EXPECT_NEAR(items[1].font.sizePt, 12, 1e-9);
    EXPECT_NEAR(items[1].y, 1 + report::FontMetrics::ascentIn(items[1].font), 1e-9);
    EXPECT_FALSE(items[1].opaqueText);

    report::TBaseReport r2;
    replay(m, Placement::into(m.frame, QRectF(1, 1, 4, 1), true), r2);
    items = drawnItems(r2);
    EXPECT_DOUBLE_EQ(items[0].x2, 3);
    EXPECT_DOUBLE_EQ(items[0].y2, 2);
}

TEST(Metafile, ReplayLeavesTheReportAsItWas)
{
    Metafile m;
    {
        MetafileCanvas c(m, 72);
        c.Pen.Color = 0xFF0000;
        c.Pen.Style = report::PenStyle::Dot;
        c.Brush.Color = 0x00FF00;
        c.Font.Name = "Times New Roman";
        c.Font.Bold = true;
        c.TextOut(10, 10, "A\tB");
        c.Rectangle(0, 0, 10, 10);
    }
    report::TBaseReport r;
    r.SetFont("Courier New", 9);
    r.SetPenColor(0x123456);
    r.SetPenWidth(6);
    r.SetBrushStyle(report::BrushStyle::Cross);
    r.GotoXY(2.5, 3.5);
    const report::FontSpec font = r.Font();
    const report::PenSpec pen = r.Pen();
    const report::BrushSpec brush = r.Brush();

    replay(m, Placement::atResolution(72, 72, 0, 0), r);

    EXPECT_EQ(r.Font(), font);
    EXPECT_EQ(r.Pen(), pen);
    EXPECT_EQ(r.Brush(), brush);
    EXPECT_EQ(r.GetTextBKMode(), report::TextBKMode::Transparent);
    EXPECT_NEAR(r.XPos(), 2.5, 1e-9);
    EXPECT_NEAR(r.YPos(), 3.5, 1e-9);
    const auto texts = report::recordedTexts(r.document().pages.back());
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, "A B");   // a tab never reaches the report's tab cells
    EXPECT_TRUE(texts[0].opaqueText);
    EXPECT_TRUE(texts[0].font.bold);
    EXPECT_EQ(texts[0].font.color, 0x000000u);
    const auto items = drawnItems(r);
    EXPECT_EQ(items.back().pen.color, 0x0000FFu);
    EXPECT_EQ(items.back().pen.style, report::PenStyle::Dot);
    EXPECT_EQ(items.back().brush.color, 0x00FF00u);
}

TEST(MetafileCanvas, TurnedTextHangsFromItsTopLeftCorner)
{
    Metafile m;
    MetafileCanvas c(m, 600);
    c.Font.Size = 12;
    c.Font.Orientation = 900;   // reading upwards
    c.TextOut(100, 500, "Up");
    report::Page page;
    page.commands = m.commands;
    const auto t = report::recordedTexts(page).at(0);
    report::FontSpec pts = t.font;
    pts.sizePt = 12;
    const double ascent = report::FontMetrics::ascentIn(pts) * 600;
    EXPECT_NEAR(t.x, 100 + ascent, 1e-6);
    EXPECT_NEAR(t.y, 500, 1e-6);
    EXPECT_NEAR(t.font.sizePt, 100, 1e-9);   // 12 pt is 100 pixels at 600 dpi
    EXPECT_EQ(c.TextWidth("Up"), int(std::lround(report::FontMetrics::textWidthIn(pts, "Up") * 600)));
}
