#include "sketch/QKDrawObjects.h"

#include "SketchTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

using namespace sketch;
using sketchtest::ImageCanvas;

namespace {

template <class T>
std::unique_ptr<T> makeObject(double x1, double y1, double x2, double y2)
{
    auto o = std::make_unique<T>();
    o->SetPoints(x1, y1, x2, y2);
    o->Visible = true;
    o->PenStyle = TPenStyle::psSolid;
    o->BrushStyle = TBrushStyle::bsClear;
    TQKFont f;
    f.Size = 10;
    o->SetFont(f);
    return o;
}

bool isRed(const QImage& image, int x, int y)
{
    return image.pixelColor(x, y) == QColor(Qt::red);
}

}  // namespace

TEST(RoundToInt, RoundsHalfUpByTruncation)
{
    const struct { double in; int want; } cases[] = {
        {2.5, 3}, {-0.4, 0}, {-1.5, -1}, {-2.6, -2}, {2147483646.9, 2147483647}, {-2147483648.4, -2147483647},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(RoundToInt(c.in), c.want);
    }
}

TEST(RoundToInt, RefusesWhatDoesNotFitAnInteger)
{
    EXPECT_THROW(RoundToInt(2147483647.5), std::range_error);
    EXPECT_THROW(RoundToInt(-2147483650.0), std::range_error);
    EXPECT_THROW(RoundToInt(1e300), std::range_error);
    EXPECT_THROW(RoundToInt(std::numeric_limits<double>::quiet_NaN()), std::range_error);
    EXPECT_THROW(RoundToInt(std::numeric_limits<double>::infinity()), std::range_error);
}

TEST(FeetInchText, FeetThenInchesRightAlignedInTwo)
{
    const struct { double in; const char* want; } cases[] = {
        {150, "12'  6\""},
        {131, "10' 11\""},
        {11.7, "0' 12\""},  // a remainder that rounds to 12 stays 12 inches
        {0, "0'  0\""},
        {12, "1'  0\""},
        {150.4, "12'  6\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(FeetInchText(c.in), c.want);
    }
}

TEST(RectObject, PointsAndRegionDoNotDependOnCornerOrder)
{
    ImageCanvas a, b;
    auto forward = makeObject<TQKDrawRectObject>(10, 20, 60, 40);
    auto backward = makeObject<TQKDrawRectObject>(60, 40, 10, 20);
    forward->Draw(a.canvas, 2);
    backward->Draw(b.canvas, 2);

    ASSERT_TRUE(forward->Region && backward->Region);
    EXPECT_EQ(*forward->Region, *backward->Region);
    EXPECT_EQ(forward->Region->boundingRect(), QRect(QPoint(20, 40), QPoint(120, 80)));

    // The outline runs along the box from point 1: real points 1, 3, 2, 4.
    EXPECT_EQ(backward->RealPts[2], (RealPoint{60, 20}));
    EXPECT_EQ(backward->RealPts[3], (RealPoint{10, 40}));
    const std::array<ScreenPoint, 4> want{{{120, 80}, {120, 40}, {20, 40}, {20, 80}}};
    EXPECT_EQ(backward->RegPts, want);
}

TEST(RectObject, ZeroWidthStillOwnsOneColumnOfPixels)
{
    ImageCanvas c;
    auto o = makeObject<TQKDrawRectObject>(10, 10, 10, 30);
    o->Draw(c.canvas, 1);
    ASSERT_TRUE(o->Region);
    EXPECT_EQ(o->Region->boundingRect(), QRect(10, 10, 1, 21));
}

TEST(RectObject, InvisibleIsRefreshedButOnlyItsHandlesAreDrawn)
{
    ImageCanvas c;
    auto o = makeObject<TQKDrawRectObject>(50, 50, 100, 80);
    o->Visible = false;
    o->BrushStyle = TBrushStyle::bsSolid;
    o->BrushColor = clBlue;
    o->Selected = true;
    o->Draw(c.canvas, 1);
    c.painter.end();

    ASSERT_TRUE(o->Region);
    EXPECT_EQ(o->RegPts[2], (ScreenPoint{100, 80}));
    EXPECT_TRUE(o->Hit(1, 75, 65));
    EXPECT_TRUE(isRed(c.image, 50, 50));                              // handle
    EXPECT_EQ(c.image.pixelColor(75, 65), QColor(Qt::white));         // no fill
}

TEST(EllipseObject, RegionIsEllipticButHitPolygonIsTheBox)
{
    ImageCanvas c;
    auto o = makeObject<TQKDrawEllipseObject>(0, 0, 100, 60);
    o->Draw(c.canvas, 1);
    ASSERT_TRUE(o->Region);
    EXPECT_TRUE(o->Region->contains(QPoint(50, 30)));
    EXPECT_FALSE(o->Region->contains(QPoint(2, 2)));
    EXPECT_TRUE(o->Hit(1, 2, 2));
}

TEST(DrawObject, HitTakesTopAndLeftEdgesButNotBottomAndRight)
{
    ImageCanvas c;
    auto o = makeObject<TQKDrawRectObject>(10, 10, 20, 20);
    o->Draw(c.canvas, 2);  // screen box 20..40
    const struct { double x, y; bool want; } cases[] = {
        {10, 10, true},
        {19.7, 15, true},   // 39.4 rounds to 39
        {19.8, 15, false},  // 39.6 rounds to 40, the excluded right edge
        {15, 19.8, false},
        {9.7, 15, false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << k.x << "," << k.y);
        EXPECT_EQ(o->Hit(2, k.x, k.y), k.want);
    }
}

TEST(DrawObject, HandleHitLastMatchingCornerSetsTheAnchor)
{
    TQKDrawRectObject r;
    r.SetPoints(10, 20, 11, 21);  // all four corners within 5 pixels at zoom 1
    EXPECT_TRUE(r.HandleHit(1, 10.5, 20.5));
    EXPECT_EQ(r.AnchorX, 10);
    EXPECT_EQ(r.AnchorY, 21);

    r.SetPoints(0, 0, 100, 50);
    EXPECT_TRUE(r.HandleHit(1, 98, 2));  // corner (X2, Y1): anchor (X1, Y2)
    EXPECT_EQ(r.AnchorX, 0);
    EXPECT_EQ(r.AnchorY, 50);
    EXPECT_TRUE(r.HandleHit(2, 1, 1));
    EXPECT_EQ(r.AnchorX, 100);
    EXPECT_FALSE(r.HandleHit(2, 2.5, 0));  // 5 pixels off is not within 5
    EXPECT_FALSE(r.HandleHit(1, 50, 25));

    TQKDrawTextObject t;
    t.SetPoints(0, 0, 100, 50);
    EXPECT_FALSE(t.HandleHit(1, 0, 0));
}

TEST(DrawObject, BndsHitNeedsBothPointsStrictlyInside)
{
    TQKDrawRectObject r;
    r.SetPoints(10, 10, 20, 20);
    EXPECT_TRUE(r.BndsHit(1, 25, 25, 5, 5));  // box given corner-swapped
    EXPECT_FALSE(r.BndsHit(1, 10, 5, 25, 25));  // an edge through point 1
    EXPECT_FALSE(r.BndsHit(1, 5, 5, 15, 25));
}

TEST(DrawObject, HandleIsFourByFourRedPixels)
{
    ImageCanvas c;
    TQKDrawRectObject r;
    r.DrawHandleAtPoint(c.canvas, 10, 10, 1);
    c.painter.end();
    EXPECT_TRUE(isRed(c.image, 8, 8));
    EXPECT_TRUE(isRed(c.image, 11, 11));
    EXPECT_FALSE(isRed(c.image, 12, 10));
    EXPECT_FALSE(isRed(c.image, 10, 12));
    EXPECT_FALSE(isRed(c.image, 7, 10));
}

TEST(DrawObject, ApplyStyleThickForcesSolidPenAndClearKeepsColours)
{
    ImageCanvas c;
    TQKDrawRectObject r;
    r.Thick = true;
    r.PenStyle = TPenStyle::psDot;
    r.PenColor = clBlue;
    r.BrushStyle = TBrushStyle::bsClear;
    r.BrushColor = clRed;
    c.canvas.Brush.Color = clGreen;
    r.ApplyStyle(c.canvas);
    EXPECT_EQ(c.canvas.Pen.Style, TPenStyle::psSolid);
    EXPECT_EQ(c.canvas.Pen.Width, 3);
    EXPECT_EQ(c.canvas.Pen.Color, clBlue);
    EXPECT_EQ(c.canvas.Brush.Color, clGreen);

    r.Thick = false;
    r.PenStyle = TPenStyle::psClear;
    r.PenColor = clRed;
    r.ApplyStyle(c.canvas);
    EXPECT_EQ(c.canvas.Pen.Width, 1);
    EXPECT_EQ(c.canvas.Pen.Color, clBlue);
}

TEST(DrawObject, OffPaintShiftsTheRegionAndDropsTheSelection)
{
    ImageCanvas c;
    auto o = makeObject<TQKDrawRectObject>(10, 10, 20, 20);
    o->Selected = true;
    o->OffPaint(c.canvas, -5, 7, 1);
    EXPECT_FALSE(o->Selected);
    EXPECT_EQ(o->OffsetX, 0);
    EXPECT_EQ(o->OffsetY, 0);
    EXPECT_EQ(o->Region->boundingRect(), QRect(5, 17, 11, 11));
    EXPECT_EQ(o->RegPts[0], (ScreenPoint{10, 10}));  // the outline stays in surface pixels
}

TEST(TextObject, BoxCornersFollowTheAngleTable)
{
    TQKDrawTextObject t;
    t.SetPoints(100, 100, 0, 0);
    t.Angle = 45;
    t.PlaceTextBox(10, 2);
    EXPECT_NEAR(t.RealPts[1].X, 107.07, 0.01);
    EXPECT_NEAR(t.RealPts[1].Y, 92.93, 0.01);

    // Every angle gives a w by h box at point 1 whose far baseline end lies along the text
    // direction; from above 180 to 270 degrees that corner is point 4 and point 2 the other.
    const double w = 10, h = 3;
    for (int angle = 0; angle <= 360; ++angle) {
        SCOPED_TRACE(angle);
        t.Angle = angle;
        t.PlaceTextBox(w, h);
        const RealPoint p1 = t.RealPts[0];
        const double a = angle * kDegToRad;
        const RealPoint along{p1.X + w * std::cos(a), p1.Y - w * std::sin(a)};
        const RealPoint down{p1.X + h * std::sin(a), p1.Y + h * std::cos(a)};
        const bool swapped = angle > 180 && angle <= 270;
        const RealPoint& far = swapped ? t.RealPts[3] : t.RealPts[1];
        const RealPoint& below = swapped ? t.RealPts[1] : t.RealPts[3];
        EXPECT_NEAR(far.X, along.X, 1e-9);
        EXPECT_NEAR(far.Y, along.Y, 1e-9);
        EXPECT_NEAR(below.X, down.X, 1e-9);
        EXPECT_NEAR(below.Y, down.Y, 1e-9);
        EXPECT_NEAR(t.RealPts[2].X, along.X + down.X - p1.X, 1e-9);
        EXPECT_NEAR(t.RealPts[2].Y, along.Y + down.Y - p1.Y, 1e-9);
    }
}

TEST(TextObject, AngleOutsideTheCircleKeepsThePreviousPoints)
{
    TQKDrawTextObject t;
    t.SetPoints(0, 0, 1, 2);
    t.RealPts[2] = {3, 4};
    t.RealPts[3] = {5, 6};
    for (int angle : {400, -5}) {
        t.Angle = angle;
        t.PlaceTextBox(10, 2);
        EXPECT_EQ(t.RealPts[1], (RealPoint{1, 2}));
        EXPECT_EQ(t.RealPts[2], (RealPoint{3, 4}));
        EXPECT_EQ(t.RealPts[3], (RealPoint{5, 6}));
    }
}

TEST(TextObject, DrawMeasuresTheTextAndHitsInsideIt)
{
    ImageCanvas c;
    auto t = makeObject<TQKDrawTextObject>(20, 20, 0, 0);
    t->Text = "Kitchen";
    t->Draw(c.canvas, 2);

    TQKFont zoomed = t->GetFont();
    zoomed.Size = 20;
    c.canvas.Font = zoomed;
    const double w = c.canvas.TextWidth("Kitchen") / 2.0, h = c.canvas.TextHeight("Kitchen") / 2.0;
    EXPECT_GT(w, 10);
    EXPECT_EQ(t->RealPts[1], (RealPoint{20 + w, 20}));
    EXPECT_EQ(t->RealPts[3], (RealPoint{20, 20 + h}));
    EXPECT_EQ(t->RegPts[2], (ScreenPoint{RoundToInt((20 + w) * 2), RoundToInt((20 + h) * 2)}));
    EXPECT_TRUE(t->Hit(2, 20 + w / 2, 20 + h / 2));
    EXPECT_FALSE(t->Hit(2, 20 + w / 2, 20 - 1));
    EXPECT_FALSE(t->Region.has_value());
}

TEST(TextObject, FontTooSmallForTheZoomIsDrawnAtOnePoint)
{
    ImageCanvas c;
    auto t = makeObject<TQKDrawTextObject>(100, 100, 0, 0);
    t->Text = "x";
    t->Draw(c.canvas, 0.01);  // 10 points × 0.01 rounds to 0
    c.canvas.Font = t->GetFont();
    c.canvas.Font.Size = 1;
    EXPECT_DOUBLE_EQ(t->RealPts[3].Y - 100, c.canvas.TextHeight("x") / 0.01);
}

TEST(TextObject, InvisibleIsNotRefreshed)
{
    ImageCanvas c;
    auto t = makeObject<TQKDrawTextObject>(10, 10, 0, 0);
    t->Text = "hidden";
    t->Visible = false;
    t->Selected = true;
    t->Draw(c.canvas, 1);
    c.painter.end();
    EXPECT_EQ(t->RealPts[1], (RealPoint{0, 0}));
    EXPECT_EQ(t->RegPts[0], (ScreenPoint{0, 0}));
    EXPECT_FALSE(isRed(c.image, 10, 10));
}

// --- dimension lines ---

namespace {

// The outline of a labelled line is p1, p1 + T1, p2 + T1, p2: T1 is the offset to the label's
// far edge, so its sign tells the label's side.
ScreenPoint farOffset(const TQKDrawObject& o)
{
    return {o.RegPts[1].X - o.RegPts[0].X, o.RegPts[1].Y - o.RegPts[0].Y};
}

}  // namespace

TEST(DimLineObject, LabelSideFollowsTheDrawingDirection)
{
    ImageCanvas c;
    auto right = makeObject<TQKDrawDimLineObject>(20, 100, 170, 100);
    right->LineMode = 1;
    right->Draw(c.canvas, 1);
    const int th = c.canvas.TextHeight("x");
    EXPECT_EQ(right->LabelText(), "12'  6\"");
    EXPECT_EQ(farOffset(*right), (ScreenPoint{0, -(10 + th)}));  // above a left-to-right line
    EXPECT_EQ(right->RegPts[3], (ScreenPoint{170, 100}));

    auto left = makeObject<TQKDrawDimLineObject>(170, 100, 20, 100);
    left->LineMode = 1;
    left->Draw(c.canvas, 1);
    EXPECT_EQ(farOffset(*left), (ScreenPoint{0, 10 + th}));  // below when drawn leftwards

    auto up = makeObject<TQKDrawDimLineObject>(100, 200, 100, 50);
    up->LineMode = 1;
    up->Draw(c.canvas, 1);
    EXPECT_LT(farOffset(*up).X, 0);  // left of an upward line
    EXPECT_EQ(farOffset(*up).Y, 0);

    auto down = makeObject<TQKDrawDimLineObject>(100, 50, 100, 200);
    down->LineMode = 1;
    down->Draw(c.canvas, 1);
    EXPECT_GT(farOffset(*down).X, 0);  // left of a downward line, as seen walking it
}

TEST(DimLineObject, TextLocationSignPicksTheSide)
{
    ImageCanvas c;
    auto plus = makeObject<TQKDrawDimLineObject>(20, 100, 170, 100);
    plus->LineMode = 1;
    plus->TextLocation = 5;
    plus->Draw(c.canvas, 1);
    auto minus = makeObject<TQKDrawDimLineObject>(20, 100, 170, 100);
    minus->LineMode = 1;
    minus->TextLocation = -5;
    minus->Draw(c.canvas, 1);
    const int th = c.canvas.TextHeight("x");
    EXPECT_EQ(farOffset(*plus).Y, 5 + 10 + th);
    // -5 pixels round (by truncation of -4.5) to -4.
    EXPECT_EQ(farOffset(*minus).Y, -(4 + 10 + th));
}

TEST(DimLineObject, PlainLineIsHitInABandOnBothSides)
{
    ImageCanvas c;
    auto line = makeObject<TQKDrawDimLineObject>(20, 100, 170, 100);
    line->LineMode = 0;
    line->Text = "ignored";
    line->Draw(c.canvas, 1);  // gap 10: half-width 12 pixels
    EXPECT_TRUE(line->Hit(1, 100, 111));
    EXPECT_TRUE(line->Hit(1, 100, 88));
    EXPECT_FALSE(line->Hit(1, 100, 113));
    EXPECT_FALSE(line->Hit(1, 100, 87));
    EXPECT_FALSE(line->Hit(1, 10, 100));
}

TEST(DimLineObject, SlantedLineLabelIsPerpendicular)
{
    ImageCanvas c;
    // Up and to the left at 30 degrees: the label's angle is 150 and it sits to the left of
    // the drawing direction, i.e. down and to the left on the screen.
    const double len = 150, a = 30 * kDegToRad;
    auto line = makeObject<TQKDrawDimLineObject>(300, 300, 300 - len * std::cos(a), 300 - len * std::sin(a));
    line->LineMode = 1;
    line->Draw(c.canvas, 1);
    const ScreenPoint off = farOffset(*line);
    const double dx = line->RegPts[3].X - line->RegPts[0].X, dy = line->RegPts[3].Y - line->RegPts[0].Y;
    EXPECT_NEAR((off.X * dx + off.Y * dy) / std::hypot(off.X, off.Y) / std::hypot(dx, dy), 0, 0.02);
    EXPECT_LT(off.X, 0);
    EXPECT_GT(off.Y, 0);
    EXPECT_TRUE(line->Hit(1, 300 - len / 2 * std::cos(a) + off.X / 2.0, 300 - len / 2 * std::sin(a) + off.Y / 2.0));
}

TEST(DimLineObject, LabelText)
{
    TQKDrawDimLineObject line;
    line.SetPoints(0, 0, 11.7, 0);
    line.LineMode = 1;
    EXPECT_EQ(line.LabelText(), "0' 12\"");
    line.Text = "Porch";
    EXPECT_EQ(line.LabelText(), "Porch");
    line.Text.clear();
    line.LineMode = 3;
    EXPECT_EQ(line.LabelText(), "");
    line.LineMode = 5;
    EXPECT_EQ(line.LabelText(), "0' 12\"");
}

TEST(DimLineObject, PointLineKeepsItsOutlineOnThePoint)
{
    ImageCanvas c;
    auto dot = makeObject<TQKDrawDimLineObject>(50, 50, 50.1, 50);
    dot->LineMode = 1;
    dot->Draw(c.canvas, 1);
    for (const ScreenPoint& p : dot->RegPts)
        EXPECT_EQ(p, (ScreenPoint{50, 50}));
}

TEST(DimLineObject, HandlesAtEndsWhenPlainAtOutlineWhenLabelled)
{
    ImageCanvas c;
    auto plain = makeObject<TQKDrawDimLineObject>(20, 100, 170, 100);
    plain->Selected = true;
    plain->Draw(c.canvas, 1);
    auto labelled = makeObject<TQKDrawDimLineObject>(20, 300, 170, 300);
    labelled->LineMode = 1;
    labelled->Selected = true;
    labelled->Draw(c.canvas, 1);
    c.painter.end();
    EXPECT_TRUE(isRed(c.image, 20, 100));
    EXPECT_FALSE(isRed(c.image, plain->RegPts[0].X, plain->RegPts[0].Y));
    EXPECT_TRUE(isRed(c.image, labelled->RegPts[1].X, labelled->RegPts[1].Y));
}
