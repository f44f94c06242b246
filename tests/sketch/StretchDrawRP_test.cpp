#include "sketch/StretchDrawRP.h"

#include "sketch/QKDrawSurface.h"

#include "platform/report/Recording.h"
#include "platform/report/TBaseReport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace sketch;
using report::Recorded;

namespace {

using Kind = Recorded::Kind;

struct Sheet {
    explicit Sheet(int virtualSize, bool stretch)
    {
        surface.SetVirtualSize(virtualSize);
        surface.StretchPrinting = stretch;
    }

    template <class T>
    T& add(RealPoint p1, RealPoint p2, RealPoint p3 = {}, RealPoint p4 = {})
    {
        auto object = std::make_unique<T>();
        object->RealPts = {p1, p2, p3, p4};
        object->PenStyle = TPenStyle::psSolid;
        object->BrushStyle = TBrushStyle::bsClear;
        return static_cast<T&>(surface.AddObject(std::move(object)));
    }

    std::vector<Recorded> draw(double left, double top, double width, double height)
    {
        StretchDrawSketch(surface, report, left, top, width, height);
        return report::recordPage(report.document().pages.back());
    }

    TQKDrawSurface surface;
    report::TBaseReport report;
};

std::vector<Recorded> ofKind(const std::vector<Recorded>& items, Kind kind)
{
    std::vector<Recorded> out;
    for (const Recorded& r : items)
        if (r.kind == kind)
            out.push_back(r);
    return out;
}

// The centre of a label's box: its baseline run of width x2 - x, turned by the font's rotation,
// and half the nominal height `h` above the baseline.
std::pair<double, double> labelCentre(const Recorded& text, double h)
{
    const double r = text.font.rotationDeg * kDegToRad;
    const double w = text.x2 - text.x;
    return {text.x + std::cos(r) * w / 2 - std::sin(r) * h / 2,
            text.y - std::sin(r) * w / 2 - std::cos(r) * h / 2};
}

void expectBox(const Recorded& r, double x1, double y1, double x2, double y2)
{
    EXPECT_NEAR(r.x, x1, 1e-9);
    EXPECT_NEAR(r.y, y1, 1e-9);
    EXPECT_NEAR(r.x2, x2, 1e-9);
    EXPECT_NEAR(r.y2, y2, 1e-9);
}

}  // namespace

TEST(StretchDrawSketch, UsesOnlyTheSquareOfTheSmallerSide)
{
    for (auto [w, h] : {std::pair{6.0, 4.0}, std::pair{4.0, 6.0}}) {
        Sheet sheet(960, false);
        sheet.add<TQKDrawRectObject>({0, 0}, {960, 960});
        const auto rects = ofKind(sheet.draw(1, 2, w, h), Kind::Rectangle);
        ASSERT_EQ(rects.size(), 1u);
        expectBox(rects[0], 1, 2, 5, 6);
    }
}

TEST(StretchDrawSketch, StretchFitsTheDrawnObjectsWithAMargin)
{
    Sheet sheet(960, true);
    sheet.add<TQKDrawRectObject>({100, 100}, {200, 150}, {100, 150}, {200, 100});
    // Scale 3 / 150: the minima 100 less the margin land half an inch in.
    const auto rects = ofKind(sheet.draw(1, 2, 3, 3), Kind::Rectangle);
    ASSERT_EQ(rects.size(), 1u);
    expectBox(rects[0], 1.5, 2.5, 3.5, 3.5);
}

TEST(StretchDrawSketch, WithoutStretchTheWholeCanvasFillsTheSquareAndNothingIsClipped)
{
    Sheet sheet(960, false);
    sheet.add<TQKDrawEllipseObject>({480, 480}, {960, 960});
    sheet.add<TQKDrawRectObject>({960, 960}, {1200, 1200});
    const auto items = sheet.draw(0, 0, 4, 4);
    const auto ellipses = ofKind(items, Kind::Ellipse);
    const auto rects = ofKind(items, Kind::Rectangle);
    ASSERT_EQ(ellipses.size(), 1u);
    ASSERT_EQ(rects.size(), 1u);
    expectBox(ellipses[0], 2, 2, 4, 4);
    expectBox(rects[0], 4, 4, 5, 5);
}

TEST(StretchDrawSketch, AnObjectWithANegativeCoordinateIsNeitherMeasuredNorDrawn)
{
    Sheet sheet(960, true);
    sheet.add<TQKDrawRectObject>({100, 100}, {200, 150}, {100, 150}, {200, 100});
    sheet.add<TQKDrawEllipseObject>({500, 500}, {900, 900}, {500, 900}, {-0.001, 500});
    const auto items = sheet.draw(0, 0, 3, 3);
    EXPECT_TRUE(ofKind(items, Kind::Ellipse).empty());
    const auto rects = ofKind(items, Kind::Rectangle);
    ASSERT_EQ(rects.size(), 1u);
    expectBox(rects[0], 0.5, 0.5, 2.5, 1.5);

    Sheet zero(960, false);
    zero.add<TQKDrawRectObject>({0, 0}, {96, 96});
    const auto atZero = ofKind(zero.draw(0, 0, 10, 10), Kind::Rectangle);
    ASSERT_EQ(atZero.size(), 1u);
    expectBox(atZero[0], 0, 0, 1, 1);
}

TEST(StretchDrawSketch, AnEmptySketchDrawsNothingAndLeavesTheReportAsItWas)
{
    Sheet sheet(960, true);
    sheet.add<TQKDrawRectObject>({-1, 0}, {10, 10});
    sheet.report.SetFont("Courier New", 11);
    const auto before = sheet.report.Font();
    EXPECT_TRUE(sheet.draw(0, 0, 3, 3).empty());
    EXPECT_EQ(sheet.report.Font(), before);
    EXPECT_EQ(sheet.report.GetTextBKMode(), report::TextBKMode::Transparent);
}

TEST(StretchDrawSketch, RestoresFontPenBrushAndTextBackground)
{
    Sheet sheet(100, false);
    sheet.add<TQKDrawRectObject>({10, 10}, {20, 20}).Thick = true;
    sheet.add<TQKDrawEllipseObject>({30, 30}, {40, 40});
    auto& text = sheet.add<TQKDrawTextObject>({50, 50}, {60, 50}, {60, 55}, {50, 55});
    text.Text = "Kitchen";
    text.Angle = 45;
    text.BrushStyle = TBrushStyle::bsSolid;
    auto& dim = sheet.add<TQKDrawDimLineObject>({10, 80}, {90, 60});
    dim.LineMode = 4;
    dim.Text = "Wall";

    report::TBaseReport& r = sheet.report;
    r.SetFont("Courier New", 11);
    r.SetBold(true);
    r.SetFontColor(0x123456);
    r.SetFontRotation(30);
    r.SetTextBKMode(report::TextBKMode::Opaque);
    r.SetPenColor(0xFF0000);
    r.SetPenStyle(report::PenStyle::Dash);
    r.SetPenWidth(3);
    r.SetPenMode(report::PenMode::Xor);
    r.SetBrushColor(0x0000FF);
    r.SetBrushStyle(report::BrushStyle::Cross);
    const report::FontSpec font = r.Font();
    const report::PenSpec pen = r.Pen();
    const report::BrushSpec brush = r.Brush();

    const auto items = sheet.draw(0, 0, 8, 8);
    EXPECT_EQ(ofKind(items, Kind::Text).size(), 2u);
    EXPECT_EQ(r.Font(), font);
    EXPECT_EQ(r.Pen(), pen);
    EXPECT_EQ(r.Brush(), brush);
    EXPECT_EQ(r.GetTextBKMode(), report::TextBKMode::Opaque);
}

TEST(StretchDrawSketch, DrawsWithTheObjectsPenBrushAndFont)
{
    Sheet sheet(100, false);
    auto& rect = sheet.add<TQKDrawRectObject>({10, 10}, {20, 20});
    rect.PenColor = clRed;
    rect.PenStyle = TPenStyle::psDashDot;
    rect.Thick = true;
    rect.BrushColor = 0x00FF8040;  // Windows order: blue FF, green 80, red 40
    rect.BrushStyle = TBrushStyle::bsDiagCross;
    auto& text = sheet.add<TQKDrawTextObject>({50, 50}, {60, 50}, {60, 55}, {50, 55});
    text.Text = "Bath";
    text.SetFont({"Times New Roman", clBlue, 30, fsBold});
    text.GetFont().PixelsPerInch = 96;
    text.PenStyle = TPenStyle::psInsideFrame;

    sheet.report.SetBold(false);
    const auto items = sheet.draw(0, 0, 10, 10);
    const auto rects = ofKind(items, Kind::Rectangle);
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_EQ(rects[0].pen.color, 0xFF0000u);
    EXPECT_EQ(rects[0].pen.style, report::PenStyle::DashDot);
    EXPECT_DOUBLE_EQ(rects[0].pen.widthIn, 10 / report::kDotsPerInch);
    EXPECT_EQ(rects[0].brush.color, 0x4080FFu);
    EXPECT_EQ(rects[0].brush.style, report::BrushStyle::DiagCross);

    const auto texts = ofKind(items, Kind::Text);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, "Bath");
    EXPECT_EQ(texts[0].font.name, "Times New Roman");
    EXPECT_EQ(texts[0].font.color, 0x0000FFu);
    // 40 pixels high, counted as sketch inches at 0.1 report inch each: 4 inches, 288 points.
    EXPECT_DOUBLE_EQ(texts[0].font.sizePt, 288);
    EXPECT_FALSE(texts[0].font.bold);  // the object's style is not printed
}

TEST(StretchDrawSketch, AVerySmallScaleSetsAFontOfZeroPoints)
{
    Sheet sheet(100000, false);
    sheet.add<TQKDrawTextObject>({50, 50}, {60, 50}, {60, 55}, {50, 55}).Text = "x";
    const auto texts = ofKind(sheet.draw(0, 0, 1, 1), Kind::Text);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].font.sizePt, 0);
}

TEST(StretchDrawSketch, TextStartsAtPointTwoWhenTurnedPastHalfAndUpToThreeQuarters)
{
    struct Case {
        int angle;
        double rotation;
        bool atPointTwo;
    };
    for (const Case c : {Case{0, 0, false}, Case{180, 180, false}, Case{181, 181, true},
                         Case{200, 200, true}, Case{270, 270, true}, Case{271, 271, false},
                         Case{560, 200, true}, Case{-100, -100, false}}) {
        SCOPED_TRACE(c.angle);
        Sheet sheet(100, false);
        auto& text = sheet.add<TQKDrawTextObject>({10, 10}, {20, 30}, {40, 50}, {60, 70});
        text.Text = "Hall";
        text.Angle = c.angle;
        const auto texts = ofKind(sheet.draw(0, 0, 10, 10), Kind::Text);
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0].font.rotationDeg, c.rotation);
        EXPECT_NEAR(texts[0].x, c.atPointTwo ? 2 : 6, 1e-9);
        EXPECT_NEAR(texts[0].y, c.atPointTwo ? 3 : 7, 1e-9);
        EXPECT_FALSE(texts[0].opaqueText);
    }
}

TEST(StretchDrawSketch, TextBackgroundIsOpaqueUnlessTheBrushIsClear)
{
    Sheet sheet(100, false);
    auto& text = sheet.add<TQKDrawTextObject>({10, 10}, {20, 10}, {20, 15}, {10, 15});
    text.Text = "Den";
    text.BrushStyle = TBrushStyle::bsSolid;
    const auto texts = ofKind(sheet.draw(0, 0, 10, 10), Kind::Text);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_TRUE(texts[0].opaqueText);
}

TEST(StretchDrawSketch, DimensionLabels)
{
    struct Case {
        int lineMode;
        std::string text;
        const char* printed;  // null: no label text on the page
    };
    for (const Case& c : {Case{1, "", "12' 6\""}, Case{1, "Porch", "Porch"}, Case{5, "", "12' 6\""},
                          Case{3, "", nullptr}, Case{4, "Deck", "Deck"}, Case{3, "Deck", "Deck"}}) {
        SCOPED_TRACE(c.lineMode);
        Sheet sheet(960, false);
        auto& dim = sheet.add<TQKDrawDimLineObject>({100, 100}, {250.4, 100});
        dim.LineMode = c.lineMode;
        dim.Text = c.text;
        const auto items = sheet.draw(0, 0, 9.6, 9.6);
        const auto texts = ofKind(items, Kind::Text);
        if (c.printed) {
            ASSERT_EQ(texts.size(), 1u);
            EXPECT_EQ(texts[0].text, c.printed);
            EXPECT_TRUE(texts[0].opaqueText);
        } else {
            EXPECT_TRUE(texts.empty());
        }
        // The line, two extension lines and the two pieces of the dimension line.
        EXPECT_EQ(ofKind(items, Kind::Line).size(), 5u);
    }
}

TEST(StretchDrawSketch, APlainLineHasNoLabel)
{
    Sheet sheet(100, false);
    sheet.add<TQKDrawDimLineObject>({10, 10}, {90, 10}).LineMode = 0;
    const auto items = sheet.draw(0, 0, 10, 10);
    ASSERT_EQ(items.size(), 1u);
    expectBox(items[0], 1, 1, 9, 1);
    EXPECT_EQ(items[0].pen.style, report::PenStyle::Solid);
}

// Scale 0.1; the object font is 30 points at 96 pixels per inch, so the nominal label height is
// 3 inches, the gap 1 inch. With TextLocation 0 the label lies on the negative side for lines
// drawn rightward or upward, on the positive side for the others: the extension lines run from
// -1 to -4 or from 1 to 4 along the offset direction, and the label's centre sits at 2.5.
TEST(StretchDrawSketch, DimensionLinesInEachDirection)
{
    const double c54 = std::cos(54 * kDegToRad), s54 = std::sin(54 * kDegToRad);
    const double c53 = std::cos(-53 * kDegToRad), s53 = std::sin(-53 * kDegToRad);
    struct Case {
        const char* name;
        RealPoint p1, p2;
        int textLocation;
        double rotation;
        double ux, uy;   // offset direction
        double side;     // +1 or -1
    };
    const Case cases[] = {
        {"right", {20, 50}, {80, 50}, 0, 0, 0, 1, -1},
        {"right, positive location", {20, 50}, {80, 50}, 5, 0, 0, 1, 1},
        {"up", {50, 80}, {50, 20}, 0, 90, 1, 0, -1},
        {"left", {80, 50}, {20, 50}, 0, 0, 0, 1, 1},
        {"down", {50, 20}, {50, 80}, 0, 90, 1, 0, 1},
        {"down, negative location", {50, 20}, {50, 80}, -5, 90, 1, 0, -1},
        // 30 by 40: arctan 36.87 degrees.
        {"up and right", {30, 70}, {70, 40}, 0, 36, c54, s54, -1},
        {"up and left", {70, 70}, {30, 40}, 0, 143, c53, s53, -1},
        {"down and left", {70, 40}, {30, 70}, 0, 36, c54, s54, 1},
        {"down and right", {30, 40}, {70, 70}, 0, 143, c53, s53, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sheet sheet(100, false);
        auto& dim = sheet.add<TQKDrawDimLineObject>(c.p1, c.p2);
        dim.LineMode = 1;
        dim.TextLocation = c.textLocation;
        dim.SetFont({"Arial", clBlack, 30, 0});
        const auto items = sheet.draw(0, 0, 10, 10);

        const double t = c.textLocation * 0.1;
        const double d0 = t + c.side * 1, d1 = d0 + c.side * 3, dm = d0 + c.side * 1.5;
        const double x1 = c.p1.X / 10, y1 = c.p1.Y / 10, x2 = c.p2.X / 10, y2 = c.p2.Y / 10;

        // Slanted lines get one dimension line without a gap, the others two pieces.
        const bool slanted = x1 != x2 && y1 != y2;
        const auto lines = ofKind(items, Kind::Line);
        ASSERT_EQ(lines.size(), slanted ? 4u : 5u);
        expectBox(lines[0], x1, y1, x2, y2);
        EXPECT_EQ(lines[0].pen.style, report::PenStyle::Solid);
        for (std::size_t i = 1; i < lines.size(); ++i) {
            EXPECT_EQ(lines[i].pen.style, report::PenStyle::Dot);
            EXPECT_EQ(lines[i].pen.color, report::kBlack);
        }
        expectBox(lines[1], x1 + d0 * c.ux, y1 + d0 * c.uy, x1 + d1 * c.ux, y1 + d1 * c.uy);
        expectBox(lines[2], x2 + d0 * c.ux, y2 + d0 * c.uy, x2 + d1 * c.ux, y2 + d1 * c.uy);
        // Every dimension line starts at an end, moved to the label's distance.
        EXPECT_NEAR(lines[3].x, x1 + dm * c.ux, 1e-9);
        EXPECT_NEAR(lines[3].y, y1 + dm * c.uy, 1e-9);

        const auto texts = ofKind(items, Kind::Text);
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0].font.rotationDeg, c.rotation);
        const auto [cx, cy] = labelCentre(texts[0], 3);
        EXPECT_NEAR(cx, (x1 + x2) / 2 + dm * c.ux, 1e-9);
        EXPECT_NEAR(cy, (y1 + y2) / 2 + dm * c.uy, 1e-9);
        if (slanted)
            expectBox(lines[3], x1 + dm * c.ux, y1 + dm * c.uy, x2 + dm * c.ux, y2 + dm * c.uy);
    }
}

TEST(StretchDrawSketch, HorizontalDimensionLineLeavesAGapForItsLabel)
{
    for (int lineMode : {1, 2}) {
        SCOPED_TRACE(lineMode);
        Sheet sheet(100, false);
        auto& dim = sheet.add<TQKDrawDimLineObject>({20, 50}, {80, 50});
        dim.LineMode = lineMode;
        dim.SetFont({"Arial", clBlack, 30, 0});
        const auto items = sheet.draw(0, 0, 10, 10);
        const auto texts = ofKind(items, Kind::Text);
        const auto lines = ofKind(items, Kind::Line);
        ASSERT_EQ(texts.size(), 1u);
        ASSERT_EQ(lines.size(), 5u);
        const double w = texts[0].x2 - texts[0].x;
        ASSERT_GT(w, 0);
        // Turned a half turn, the pieces reach past the label's centre instead of stopping short.
        const double reach = lineMode == 2 ? w / 2 : -w / 2;
        EXPECT_EQ(texts[0].font.rotationDeg, lineMode == 2 ? 180 : 0);
        expectBox(lines[3], 2, 2.5, 5 + reach, 2.5);
        expectBox(lines[4], 8, 2.5, 5 - reach, 2.5);
        const auto [cx, cy] = labelCentre(texts[0], 3);
        EXPECT_NEAR(cx, 5, 1e-9);
        EXPECT_NEAR(cy, 2.5, 1e-9);
    }
}

TEST(StretchDrawSketch, AVerticalDimensionLineLeavesAGapForItsLabel)
{
    Sheet sheet(100, false);
    auto& dim = sheet.add<TQKDrawDimLineObject>({50, 80}, {50, 20});
    dim.LineMode = 1;
    dim.SetFont({"Arial", clBlack, 30, 0});
    const auto items = sheet.draw(0, 0, 10, 10);
    const auto texts = ofKind(items, Kind::Text);
    const auto lines = ofKind(items, Kind::Line);
    ASSERT_EQ(texts.size(), 1u);
    ASSERT_EQ(lines.size(), 5u);
    const double w = texts[0].x2 - texts[0].x;
    expectBox(lines[3], 2.5, 8, 2.5, 5 + w / 2);
    expectBox(lines[4], 2.5, 2, 2.5, 5 - w / 2);
}

TEST(StretchDrawSketch, APointDimensionLineShowsOnlyItsLabelCentredOnThePoint)
{
    Sheet sheet(100, false);
    auto& dim = sheet.add<TQKDrawDimLineObject>({50, 50}, {50, 50});
    dim.LineMode = 2;
    dim.Text = "X";
    dim.SetFont({"Arial", clBlack, 30, 0});
    const auto items = sheet.draw(0, 0, 10, 10);
    EXPECT_EQ(ofKind(items, Kind::Line).size(), 1u);
    const auto texts = ofKind(items, Kind::Text);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].font.rotationDeg, 180);
    const auto [cx, cy] = labelCentre(texts[0], 3);
    EXPECT_NEAR(cx, 5, 1e-9);
    EXPECT_NEAR(cy, 5, 1e-9);
}

TEST(StretchDrawSketch, LabelledLinesWidenTheStretchedFit)
{
    // One line from (100, 100) to (200, 100): margin 0 + 10 + 8.25 points of the default font
    // around both ends, then 25 more: the minima are 56.75 and the extent 186.5 + 25.
    Sheet sheet(960, true);
    sheet.add<TQKDrawDimLineObject>({100, 100}, {200, 100}).LineMode = 1;
    const double m = 10 + 8.25;
    const double minX = 100 - m - 25, extent = (200 + m - minX) + 25;
    const auto lines = ofKind(sheet.draw(0, 0, 2, 2), Kind::Line);
    ASSERT_FALSE(lines.empty());
    const double scale = 2 / extent;
    expectBox(lines[0], (100 - minX) * scale, (100 - minX) * scale, (200 - minX) * scale,
              (100 - minX) * scale);
}

TEST(StretchDrawSketch, CoordinatesTooLargeToDrawAreClampedAndThePrintGoesOn)
{
    for (bool stretch : {false, true}) {
        SCOPED_TRACE(stretch);
        Sheet sheet(960, stretch);
        sheet.add<TQKDrawRectObject>({100, 100}, {200, 150});
        auto& dim = sheet.add<TQKDrawDimLineObject>({0, 0}, {1e300, 1e300});
        dim.LineMode = 1;
        dim.TextLocation = std::numeric_limits<int>::min();
        auto& huge = sheet.add<TQKDrawTextObject>({0, 0}, {1e308, 0}, {1e308, 1e308}, {0, 1e308});
        huge.Text = "far";
        huge.GetFont().Size = 2000000000;
        std::vector<Recorded> items;
        ASSERT_NO_THROW(items = sheet.draw(0, 0, 8, 8));
        EXPECT_EQ(ofKind(items, Kind::Rectangle).size(), 1u);
        EXPECT_EQ(ofKind(items, Kind::Text).size(), 2u);
        for (const Recorded& r : items) {
            // A text's end lies its width past its clamped start.
            const double x2 = r.kind == Kind::Text ? r.x : r.x2, y2 = r.kind == Kind::Text ? r.y : r.y2;
            for (double v : {r.x, r.y, x2, y2}) {
                EXPECT_TRUE(std::isfinite(v));
                EXPECT_LE(std::abs(v), 1000);
            }
            EXPECT_LE(std::abs(r.font.sizePt), 2000);
        }
    }
}

TEST(StretchDrawSketch, AStoredObjectWithMorePointsThanFourStillPrints)
{
    TQKDrawSurface surface;
    surface.LoadFromText(
        "[Canvas]\r\nVirtualSize=100\r\n\r\n"
        "[0]\r\nObjType=2\r\nPenStyle=psSolid\r\nNumberOfRealPts=9\r\n"
        "RealPtsX1=10\r\nRealPtsY1=10\r\nRealPtsX2=20\r\nRealPtsY2=30\r\n"
        "RealPtsX5=-5\r\nRealPtsY5=1E300\r\nRealPtsX9=7\r\n\r\n"
        "[1]\r\nObjType=-1\r\n\r\n");
    surface.StretchPrinting = false;
    report::TBaseReport report;
    StretchDrawSketch(surface, report, 0, 0, 10, 10);
    const auto rects = ofKind(report::recordPage(report.document().pages.back()), Kind::Rectangle);
    ASSERT_EQ(rects.size(), 1u);
    expectBox(rects[0], 1, 1, 2, 3);
}

TEST(StretchDrawSketch, AStoredCanvasOfNoSizeStillPrints)
{
    TQKDrawSurface surface;
    surface.LoadFromText(
        "[Canvas]\r\nVirtualSize=0\r\n\r\n"
        "[0]\r\nObjType=4\r\nPenStyle=psSolid\r\nRealPtsX2=20\r\nRealPtsY2=30\r\n\r\n"
        "[1]\r\nObjType=-1\r\n\r\n");
    surface.StretchPrinting = false;
    report::TBaseReport report;
    ASSERT_NO_THROW(StretchDrawSketch(surface, report, 0, 0, 10, 10));
    for (const Recorded& r : report::recordPage(report.document().pages.back())) {
        for (double v : {r.x, r.y})
            EXPECT_TRUE(std::isfinite(v) && std::abs(v) <= 1000) << r.describe();
        EXPECT_TRUE(std::isfinite(r.font.sizePt));
    }
}
