#include "sketch/QKDrawSurface.h"

#include "SketchTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace sketch;
using sketchtest::ImageCanvas;

namespace {

// A surface as a loaded sketch leaves it: 1200-inch canvas, 600-pixel start size.
void setUp(TQKDrawSurface& s, int virtualSize = 1200, int startSize = 600)
{
    s.SetStartSize(startSize);
    s.SetVirtualSize(virtualSize);
    s.SetUnitsPerDOT(12);
}

TQKDrawObject& addRect(TQKDrawSurface& s, const std::string& name, double x1, double y1, double x2, double y2)
{
    auto o = std::make_unique<TQKDrawRectObject>();
    o->Text = name;
    o->SetPoints(x1, y1, x2, y2);
    o->Visible = true;
    o->BrushStyle = TBrushStyle::bsClear;
    return s.AddObject(std::move(o));
}

std::string order(const TQKDrawSurface& s)
{
    std::string names;
    for (const auto& o : s.GetObjects())
        names += o->Text;
    return names;
}

void selectNames(TQKDrawSurface& s, const std::string& names)
{
    for (auto& o : s.GetObjects())
        o->Selected = names.find(o->Text) != std::string::npos;
}

}  // namespace

TEST(DrawSurface, ZoomAndPixelSizeFollowStartSizeVirtualSizeAndCanvasZoom)
{
    TQKDrawSurface s;
    int rescales = 0;
    s.rescaled = [&] { ++rescales; };
    setUp(s);
    EXPECT_DOUBLE_EQ(s.Zoom(), 0.5);
    EXPECT_EQ(s.Width(), 600);
    EXPECT_EQ(s.Height(), 600);
    s.SetCanvas_Zoom(40);
    EXPECT_EQ(s.Width(), 1500);
    EXPECT_EQ(s.Height(), 1500);
    EXPECT_GT(rescales, 0);

    EXPECT_EQ(s.InchesToPixel(100), 125);
    EXPECT_DOUBLE_EQ(s.PixelToInches(125), 100);
}

TEST(DrawSurface, SettersClampAndIgnoreAsTheControlExpects)
{
    TQKDrawSurface s;
    setUp(s);
    s.SetVirtualSize(0);
    EXPECT_EQ(s.VirtualSize(), 1);
    EXPECT_DOUBLE_EQ(s.CanvasScale(), 1);  // regardless of the start size
    s.SetVirtualSize(-5);
    EXPECT_EQ(s.VirtualSize(), 1);
    s.SetStartSize(-3);
    EXPECT_EQ(s.StartSize(), 1);
    s.SetUnitsPerDOT(0.5);
    EXPECT_DOUBLE_EQ(s.UnitsPerDOT(), 12);
}

TEST(DrawSurface, SnapInchesToTheGrid)
{
    TQKDrawSurface s;
    setUp(s);
    const struct { double in, want; } cases[] = {
        {17, 12}, {20.9, 12}, {21, 24}, {24, 24}, {0, 0}, {-17, -12}, {-23, -12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_DOUBLE_EQ(s.SnapInches(c.in), c.want);
    }
    int x = 11, y = 5;  // 22 and 10 inches at zoom 0.5
    s.SnapPointToGrid(x, y);
    EXPECT_EQ(x, 12);
    EXPECT_EQ(y, 6);
    EXPECT_DOUBLE_EQ(s.PixelToSnappedInches(11), 24);
}

TEST(DrawSurface, BringToFrontAndSendToBackReverseTheSelection)
{
    TQKDrawSurface s;
    for (const char* n : {"A", "B", "C", "D"})
        addRect(s, n, 0, 0, 1, 1);
    int repaints = 0;
    s.repaintRequested = [&] { ++repaints; };

    selectNames(s, "BD");
    s.BringToFront();
    EXPECT_EQ(order(s), "ACDB");

    // Back to A, B, C, D, then A and C to the back: A at index 0 never moves.
    s.GetObjects().clear();
    for (const char* n : {"A", "B", "C", "D"})
        addRect(s, n, 0, 0, 1, 1);
    selectNames(s, "AC");
    s.SendToBack();
    EXPECT_EQ(order(s), "CABD");

    selectNames(s, "BCD");
    s.SendToBack();
    EXPECT_EQ(order(s), "DBCA");
    EXPECT_EQ(repaints, 3);
}

TEST(DrawSurface, SelectionOperations)
{
    TQKDrawSurface s;
    for (const char* n : {"A", "B", "C"})
        addRect(s, n, 0, 0, 1, 1);
    EXPECT_EQ(s.GetSelected(), nullptr);
    EXPECT_FALSE(s.HasSelection());

    selectNames(s, "AB");
    EXPECT_EQ(s.GetSelected()->Text, "B");
    EXPECT_EQ(s.SelectedIndex(), 1);

    s.SetSelectedPoints(5, 6, 7, 8);  // topmost only
    EXPECT_EQ(s.GetObjects()[1]->RealPts[1], (RealPoint{7, 8}));
    EXPECT_EQ(s.GetObjects()[0]->RealPts[1], (RealPoint{1, 1}));

    s.GetObjects()[0]->LineMode = 5;
    s.GetObjects()[1]->LineMode = 2;
    s.CycleLineMode();
    EXPECT_EQ(s.GetObjects()[0]->LineMode, 0);
    EXPECT_EQ(s.GetObjects()[1]->LineMode, 3);

    s.NudgeTextLocation(true);
    EXPECT_EQ(s.GetObjects()[0]->TextLocation, -5);
    s.NudgeTextLocation(false);
    s.NudgeTextLocation(false);
    EXPECT_EQ(s.GetObjects()[1]->TextLocation, 5);
    EXPECT_EQ(s.GetObjects()[2]->TextLocation, 0);

    s.SetSelectedText("Deck", 90);
    EXPECT_EQ(s.GetObjects()[0]->Text, "Deck");
    EXPECT_EQ(s.GetObjects()[1]->Angle, 90);
    EXPECT_EQ(s.GetObjects()[2]->Text, "C");

    s.DeleteSelection();
    EXPECT_EQ(order(s), "C");

    int repaints = 0;
    s.repaintRequested = [&] { ++repaints; };
    s.DeselectAll();
    EXPECT_EQ(repaints, 0);  // nothing was selected
}

TEST(DrawSurface, MeasurementHints)
{
    TQKDrawSurface s;
    s.ShowSizeHint(0, 0, 131, 150);
    EXPECT_EQ(s.HintText, "Height= 12'  6\" and Width = 10' 11\"");
    EXPECT_DOUBLE_EQ(s.MeasureLength, std::hypot(131, 150));

    s.ShowSelectedHint();  // nothing selected: unchanged
    EXPECT_EQ(s.HintText, "Height= 12'  6\" and Width = 10' 11\"");

    auto line = std::make_unique<TQKDrawDimLineObject>();
    line->SetPoints(0, 0, 90, 120);
    line->Selected = true;
    s.AddObject(std::move(line));
    s.ShowSelectedHint();
    EXPECT_EQ(s.HintText, "Length= 12'  6\"");

    auto text = std::make_unique<TQKDrawTextObject>();
    text->Selected = true;
    s.AddObject(std::move(text));
    s.ShowSelectedHint();  // topmost is a text: no hint
    EXPECT_EQ(s.HintText, "Length= 12'  6\"");
}

TEST(DrawSurface, FitGridDotsLowersTheZoomSettingInTens)
{
    TQKDrawSurface s;
    setUp(s, 1200, 100);  // zoom 1/12 pixel per inch: a 12-inch grid is 1 pixel apart
    s.SetCanvas_Zoom(100);
    int posts = 0;
    s.postRequested = [&] { ++posts; };
    EXPECT_TRUE(s.FitGridDots());
    EXPECT_DOUBLE_EQ(s.Canvas_Zoom(), 20);  // 100/20 × 1/12 × 12 = 5 pixels
    EXPECT_EQ(posts, 8);
    EXPECT_FALSE(s.FitGridDots());

    s.SetCanvas_Zoom(10);
    s.SetStartSize(10);
    EXPECT_FALSE(s.FitGridDots());  // never below 10
}

namespace {

std::vector<QPoint> grayPixels(const QImage& image)
{
    std::vector<QPoint> found;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == QColor(0x80, 0x80, 0x80))
                found.emplace_back(x, y);
    return found;
}

}  // namespace

TEST(DrawSurface, GridIsNeverFinerThanSixInchesNorCloserThanFourPixels)
{
    {
        TQKDrawSurface s;
        setUp(s, 60, 60);  // 1 pixel per inch
        s.SetUnitsPerDOT(3);
        s.SetShowGrid(true);
        ImageCanvas c(60, 60);
        s.DrawSketch(c.canvas);
        c.painter.end();
        const auto dots = grayPixels(c.image);
        ASSERT_EQ(dots.size(), 81u);  // 6, 12 ... 54 on each axis, none on the edges
        EXPECT_EQ(dots.front(), QPoint(6, 6));
        EXPECT_EQ(dots.back(), QPoint(54, 54));
    }
    {
        TQKDrawSurface s;
        setUp(s, 1000, 100);  // 0.1 pixel per inch: 24 inches are 2.4 pixels
        s.SetUnitsPerDOT(24);
        s.SetShowGrid(true);
        ImageCanvas c(100, 100);
        s.DrawSketch(c.canvas);
        c.painter.end();
        EXPECT_TRUE(grayPixels(c.image).empty());
    }
}

TEST(DrawSurface, JoinedBoxesShareOneOutline)
{
    TQKDrawSurface s;
    setUp(s, 200, 200);  // 1 pixel per inch
    addRect(s, "A", 20, 20, 100, 100);
    addRect(s, "B", 60, 60, 150, 150);
    s.SetJoinObjects(true);
    ImageCanvas c(200, 200);
    s.DrawSketch(c.canvas);
    c.painter.end();

    const QColor green(0, 0x80, 0);
    EXPECT_EQ(c.image.pixelColor(20, 50), green);
    EXPECT_EQ(c.image.pixelColor(150, 120), green);
    EXPECT_NE(c.image.pixelColor(100, 80), green);  // A's right edge lies inside B
    EXPECT_NE(c.image.pixelColor(60, 80), green);   // B's left edge lies inside A
    EXPECT_TRUE(s.GetObjects()[0]->Visible);        // restored after drawing
}

TEST(DrawSurface, AnObjectOffTheRangeDoesNotStopTheOthers)
{
    TQKDrawSurface s;
    setUp(s, 200, 200);
    addRect(s, "far", 1e12, 1e12, 2e12, 2e12);
    addRect(s, "near", 10, 10, 50, 50);
    ImageCanvas c(200, 200);
    EXPECT_NO_THROW(s.DrawSketch(c.canvas));
    EXPECT_FALSE(s.GetObjects()[0]->Region);
    ASSERT_TRUE(s.GetObjects()[1]->Region);
    EXPECT_EQ(s.GetObjects()[1]->RegPts[2], (ScreenPoint{50, 50}));
    EXPECT_EQ(s.GetObjectsBounds(), (SketchBox{0, 0, 50, 50}));
}

TEST(DrawSurface, ObjectsBoundsOfNothingIsZero)
{
    TQKDrawSurface s;
    EXPECT_EQ(s.GetObjectsBounds(), SketchBox{});
}
