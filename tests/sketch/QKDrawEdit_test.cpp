#include "sketch/QKDrawEdit.h"

#include "SketchEditSupport.h"

#include "platform/ui/RecordingDialogs.h"

#include <QApplication>
#include <QLineEdit>
#include <QScrollBar>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace sketch;
using sketchtest::EditedSketch;

namespace {

struct Created {
    const char* name;
    int mode;
    int x1, y1, x2, y2;  // pixels at 0.5 pixel per inch
    unsigned mods;
    int objType;
    int lineMode;
    bool thick;
    TPenStyle pen;
    RealPoint p1, p2;
    std::string text;
};

}  // namespace

TEST(SketchTools, EachToolCreatesItsObjectOnTheGridAndPostsIt)
{
    const Created cases[] = {
        // 6 and 30 inches snap down to 0 and 24.
        {"line", 1, 3, 12, 15, 12, 0, otDimLine, 0, false, TPenStyle::psSolid, {0, 24}, {24, 24}, "Hall"},
        {"thick line", 7, 12, 12, 72, 12, 0, otDimLine, 0, true, TPenStyle::psSolid, {24, 24}, {144, 24}, "Hall"},
        {"dot line", 9, 12, 12, 12, 72, 0, otDimLine, 0, false, TPenStyle::psDot, {24, 24}, {24, 144}, "Hall"},
        // The auto-dimension line shows its length, never the current text.
        {"dimension", 4, 12, 12, 87, 12, 0, otDimLine, 1, false, TPenStyle::psSolid, {24, 24}, {168, 24}, ""},
        {"rectangle", 2, 12, 12, 72, 48, 0, otRect, 0, false, TPenStyle::psSolid, {24, 24}, {144, 96}, "Hall"},
        {"ellipse", 6, 72, 48, 12, 12, 0, otEllipse, 0, false, TPenStyle::psSolid, {144, 96}, {24, 24}, "Hall"},
        // Ctrl: 100 right and 90 down is drawn at 45 degrees; a box becomes a square.
        {"line at 45", 1, 60, 60, 160, 150, ssCtrl, otDimLine, 0, false, TPenStyle::psSolid, {120, 120}, {312, 312}, "Hall"},
        {"flat line", 1, 60, 60, 160, 70, ssCtrl, otDimLine, 0, false, TPenStyle::psSolid, {120, 120}, {312, 120}, "Hall"},
        {"square", 2, 12, 12, 72, 40, ssCtrl, otRect, 0, false, TPenStyle::psSolid, {24, 24}, {144, 144}, "Hall"},
    };
    for (const Created& c : cases) {
        SCOPED_TRACE(c.name);
        EditedSketch s;
        s.draw.SetDrawSurfaceMode(c.mode);
        s.drag(c.x1, c.y1, c.x2, c.y2, c.mods);
        ASSERT_EQ(s.draw.DrawSurfaceObjCount(), 1);
        const TQKDrawObject& o = s.object(0);
        EXPECT_EQ(o.ObjType, c.objType);
        EXPECT_EQ(o.RealPts[0], c.p1);
        EXPECT_EQ(o.RealPts[1], c.p2);
        EXPECT_EQ(o.Thick, c.thick);
        EXPECT_EQ(o.PenStyle, c.pen);
        EXPECT_EQ(o.Text, c.text);
        EXPECT_TRUE(o.Visible);
        if (o.ObjType == otDimLine) {
            EXPECT_EQ(o.LineMode, c.lineMode);
        }
        // Stored in the row at once.
        EXPECT_GE(s.record.writes, 1);
        auto stored = s.stored();
        ASSERT_EQ(stored->ObjCount(), 1);
        EXPECT_EQ(stored->GetObjects()[0]->ObjType, c.objType);
        EXPECT_EQ(stored->GetObjects()[0]->RealPts[1], c.p2);
        // The feedback of the drag is gone.
        EXPECT_TRUE(s.ed().Feedback().empty());
    }
}

TEST(SketchTools, ADragWithinOneGridCellCreatesNothing)
{
    EditedSketch s;
    s.draw.SetDrawSurfaceMode(1);
    s.drag(1, 1, 4, 4);
    EXPECT_EQ(s.draw.DrawSurfaceObjCount(), 0);
    EXPECT_EQ(s.record.writes, 0);
}

TEST(SketchTools, TextAndLabelToolsAskForTheText)
{
    EditedSketch s;
    s.answerText = "Den";
    s.answerAngle = 45;
    s.draw.SetDrawSurfaceMode(3);
    s.click(30, 30);  // a click is enough for a text
    ASSERT_EQ(s.draw.DrawSurfaceObjCount(), 1);
    EXPECT_EQ(s.object(0).ObjType, otText);
    EXPECT_EQ(s.object(0).Text, "Den");
    EXPECT_EQ(s.object(0).Angle, 45);
    EXPECT_EQ(s.shownText, "Hall");  // offered the current text
    EXPECT_TRUE(s.rotateShown);

    s.draw.SetDrawSurfaceMode(8);
    s.answerText = "Kitchen";
    s.click(60, 60);  // a label line needs two points
    EXPECT_EQ(s.draw.DrawSurfaceObjCount(), 1);
    s.drag(60, 60, 120, 60);
    ASSERT_EQ(s.draw.DrawSurfaceObjCount(), 2);
    EXPECT_EQ(s.object(1).LineMode, 3);
    EXPECT_EQ(s.object(1).Text, "Kitchen");
    EXPECT_FALSE(s.rotateShown);

    // Cancelled or empty: nothing.
    s.answerText.reset();
    s.drag(60, 90, 120, 90);
    s.answerText = "";
    s.drag(60, 90, 120, 90);
    EXPECT_EQ(s.draw.DrawSurfaceObjCount(), 2);
}

namespace {

// Two rooms and a line: rectangles (24,24)-(144,96) and (240,24)-(360,96), a line (24,200)-(144,200).
const char* const kTwoRooms =
    "[Canvas]\r\nVirtualSize=1200\r\nUnitsPerDOT=12\r\nCanvas_Zoom=100\r\nShowGrid=0\r\n\r\n"
    "[0]\r\nObjType=2\r\nVisible=1\r\nPenStyle=psSolid\r\nBrushStyle=bsClear\r\nRealPtsX1=24\r\nRealPtsY1=24\r\n"
    "RealPtsX2=144\r\nRealPtsY2=96\r\n\r\n"
    "[1]\r\nObjType=2\r\nVisible=1\r\nPenStyle=psSolid\r\nBrushStyle=bsClear\r\nRealPtsX1=240\r\nRealPtsY1=24\r\n"
    "RealPtsX2=360\r\nRealPtsY2=96\r\n\r\n"
    "[2]\r\nObjType=4\r\nVisible=1\r\nLineMode=0\r\nPenStyle=psSolid\r\nRealPtsX1=24\r\nRealPtsY1=200\r\n"
    "RealPtsX2=144\r\nRealPtsY2=200\r\n\r\n"
    "[3]\r\nObjType=-1\r\n\r\n";

std::vector<bool> selection(EditedSketch& s)
{
    std::vector<bool> out;
    for (const auto& o : s.draw.GetObjects())
        out.push_back(o->Selected);
    return out;
}

}  // namespace

TEST(SketchTools, ClickShiftClickAndBandSelect)
{
    EditedSketch s(kTwoRooms);
    s.click(40, 30);  // inside the first room
    EXPECT_EQ(selection(s), (std::vector<bool>{true, false, false}));
    EXPECT_EQ(s.draw.GetHintText().rfind("Height= ", 0), 0u);
    s.click(150, 30, ssShift);
    EXPECT_EQ(selection(s), (std::vector<bool>{true, true, false}));
    s.click(40, 30, ssShift);  // shift-click on a selected room deselects only it
    EXPECT_EQ(selection(s), (std::vector<bool>{false, true, false}));
    s.click(40, 30);  // a plain click replaces the selection
    EXPECT_EQ(selection(s), (std::vector<bool>{true, false, false}));

    // A band from (4,4) to (100,110) pixels encloses the first room and the line, not the
    // second room, which it only crosses.
    s.drag(4, 4, 130, 110);
    EXPECT_EQ(selection(s), (std::vector<bool>{true, false, true}));
    EXPECT_EQ(s.draw.GetHintText(), "Length= " + FeetInchText(120));
    // With Shift the band adds.
    s.click(400, 300);
    s.drag(110, 4, 190, 60, ssShift);
    EXPECT_EQ(selection(s), (std::vector<bool>{false, true, false}));
    s.drag(4, 4, 80, 60, ssShift);
    EXPECT_EQ(selection(s), (std::vector<bool>{true, true, false}));
}

TEST(SketchTools, MovingSnapsEachPointAndAnUnselectedObjectAboveBlocksIt)
{
    const char* const line =
        "[Canvas]\r\nVirtualSize=1200\r\nUnitsPerDOT=12\r\nCanvas_Zoom=100\r\nShowGrid=0\r\n\r\n"
        "[0]\r\nObjType=4\r\nVisible=1\r\nLineMode=0\r\nPenStyle=psSolid\r\nRealPtsX1=5\r\nRealPtsY1=24\r\n"
        "RealPtsX2=60\r\nRealPtsY2=24\r\n\r\n[1]\r\nObjType=-1\r\n\r\n";
    EditedSketch s(line);
    s.click(16, 12);
    ASSERT_TRUE(s.object(0).Selected);
    const int before = s.record.writes;
    s.drag(16, 12, 22, 12);  // one grid step: 12 inches
    EXPECT_EQ(s.object(0).RealPts[0], (RealPoint{12, 24}));  // 17 snapped down
    EXPECT_EQ(s.object(0).RealPts[1], (RealPoint{72, 24}));
    EXPECT_GT(s.record.writes, before);
    EXPECT_EQ(s.stored()->GetObjects()[0]->RealPts[0], (RealPoint{12, 24}));

    // A room drawn over the selected line: pressing there draws a band instead.
    s.draw.Editor().AddRect(0, 0, 120, 60);
    s.object(0).Selected = true;
    s.drag(16, 12, 28, 40);
    EXPECT_EQ(s.ed().DragKind(), 1);
    EXPECT_EQ(s.object(0).RealPts[0], (RealPoint{12, 24}));
}

TEST(SketchTools, ResizeByEachHandleKeepsTheOppositeCorner)
{
    struct Case {
        int px, py;      // the handle pressed
        RealPoint anchor;
    } cases[] = {
        {12, 12, {144, 96}},  // point 1
        {72, 48, {24, 24}},   // point 2
        {12, 48, {144, 24}},  // (X1, Y2)
        {72, 12, {24, 96}},   // (X2, Y1)
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.px << "," << c.py);
        EditedSketch s(kTwoRooms);
        s.click(40, 30);
        s.drag(c.px, c.py, 96, 120);
        EXPECT_EQ(s.ed().DragKind(), 4);
        EXPECT_EQ(s.object(0).RealPts[0], c.anchor);  // the anchor becomes point 1
        EXPECT_EQ(s.object(0).RealPts[1], (RealPoint{192, 240}));
        EXPECT_EQ(s.stored()->GetObjects()[0]->RealPts[1], (RealPoint{192, 240}));
    }
}

TEST(SketchTools, ResizeFeedbackShowsTheSizeAndDisappears)
{
    EditedSketch s(kTwoRooms);
    s.click(40, 30);
    s.ed().MouseDown(TMouseButton::mbLeft, 0, 72, 48);
    s.ed().MouseMove(ssLeft, 96, 120);
    ASSERT_EQ(s.ed().Feedback().Shapes.size(), 1u);
    EXPECT_EQ(s.ed().Feedback().Shapes[0].kind, TFeedbackShape::Rect);
    EXPECT_EQ(s.draw.GetHintText(), "Height= " + FeetInchText(216) + " and Width = " + FeetInchText(168));
    s.ed().MouseUp(TMouseButton::mbLeft, 0, 96, 120);
    EXPECT_TRUE(s.ed().Feedback().empty());
}

TEST(SketchTools, ZoomToolStepsAndNeverReachesZero)
{
    struct Case {
        double from;
        TMouseButton button;
        double to;
    } cases[] = {{40, TMouseButton::mbLeft, 30}, {40, TMouseButton::mbRight, 50}, {12, TMouseButton::mbLeft, 7},
                 {2, TMouseButton::mbLeft, 1},   {1, TMouseButton::mbLeft, 1}};
    for (const Case& c : cases) {
        EditedSketch s;
        s.draw.SetDrawSurfaceZoom(c.from);
        s.draw.SetDrawSurfaceMode(5);
        s.ed().MouseDown(c.button, 0, 20, 20);
        s.ed().MouseUp(c.button, 0, 20, 20);
        EXPECT_EQ(s.draw.DrawSurfaceZoom(), c.to) << c.from;
        EXPECT_NE(s.record.blob().find("Canvas_Zoom=" + std::to_string(int(c.to)) + "\r\n"), std::string::npos);
    }
}

TEST(SketchTools, DoubleClickEditsTheSelectedText)
{
    EditedSketch s;
    s.draw.Editor().AddText("Den", 0, 120, 120, 120, 120);
    s.draw.Editor().RefreshOutlines();
    s.click(61, 61);
    ASSERT_TRUE(s.object(0).Selected);
    s.answerText = "Study";
    s.answerAngle = 90;
    s.ed().DoubleClick();
    EXPECT_EQ(s.object(0).Text, "Study");
    EXPECT_EQ(s.object(0).Angle, 90);
    EXPECT_EQ(s.stored()->GetObjects()[0]->Text, "Study");
}

TEST(SketchTools, PointsPastTheCanvasAreKeptOnIt)
{
    EditedSketch s;
    s.draw.SetDrawSurfaceMode(1);
    s.drag(100, 100, 5000, -40);
    ASSERT_EQ(s.draw.DrawSurfaceObjCount(), 1);
    EXPECT_EQ(s.object(0).RealPts[1], (RealPoint{1200, 0}));
    // Directly too.
    s.draw.Editor().AddRect(-1e12, 5, 1e300, std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(s.object(1).RealPts[0], (RealPoint{0, 5}));
    EXPECT_EQ(s.object(1).RealPts[1], (RealPoint{1200, 0}));
}

TEST(SketchTools, ASurfaceWithoutScaleIgnoresTheMouse)
{
    TQKDraw draw;  // nothing loaded: no canvas, no zoom
    draw.SetDrawSurfaceMode(2);
    draw.Editor().MouseDown(TMouseButton::mbLeft, 0, 10, 10);
    draw.Editor().MouseMove(ssLeft, 50, 50);
    draw.Editor().MouseUp(TMouseButton::mbLeft, 0, 50, 50);
    EXPECT_EQ(draw.DrawSurfaceObjCount(), 0);

    EditedSketch s;
    s.draw.SetDrawSurfaceZoom(0);  // stored as 1
    s.draw.SetDrawSurfaceMode(2);
    s.drag(0, 0, 600, 600);  // 50 pixels per inch
    EXPECT_EQ(s.draw.DrawSurfaceObjCount(), 1);
}

TEST(SketchTools, ViewOnlyIgnoresPresses)
{
    EditedSketch s;
    s.draw.SetViewOnly(true);
    s.draw.SetDrawSurfaceMode(2);
    s.drag(12, 12, 72, 48);
    EXPECT_EQ(s.draw.DrawSurfaceObjCount(), 0);
}

TEST(SketchTools, AChangeThatCannotBeStoredIsShownAndTheRowKeepsItsSketch)
{
    ui::RecordingDialogs dialogs;
    EditedSketch s(kTwoRooms);
    const std::string before = s.record.blob();
    s.record.editing = false;
    s.record.locked = true;
    s.draw.SetDrawSurfaceMode(2);
    s.drag(12, 120, 72, 160);
    EXPECT_EQ(s.draw.DrawSurfaceObjCount(), 4);  // the drawing keeps it
    EXPECT_EQ(s.record.blob(), before);
    ASSERT_FALSE(dialogs.messages.empty());
    EXPECT_NE(dialogs.messages.back().text.find("locked"), std::string::npos);
    // Once the row can be edited again the next change stores everything.
    s.record.locked = false;
    s.draw.SetDrawSurfaceMode(0);
    s.click(40, 30);
    s.draw.DeleteSelection();
    EXPECT_EQ(s.stored()->ObjCount(), 3);
}

TEST(SketchTools, TheFeedbackOverlayIsRemovedExactly)
{
    EditedSketch s(kTwoRooms);
    s.draw.resize(700, 700);
    s.draw.show();
    QWidget* view = s.draw.SurfaceWidget();
    const QImage before = view->grab().toImage();
    // A band over empty canvas selects nothing and leaves nothing behind.
    s.ed().MouseDown(TMouseButton::mbLeft, 0, 200, 200);
    s.ed().MouseMove(ssLeft, 260, 250);
    const QImage during = view->grab().toImage();
    EXPECT_NE(during, before);
    s.ed().MouseMove(ssLeft, 280, 230);  // the old shape is replaced, not added to
    s.ed().MouseUp(TMouseButton::mbLeft, 0, 280, 230);
    EXPECT_EQ(view->grab().toImage(), before);
}

TEST(SketchTools, AutoScrollKeepsThePointerInsideAndScrollsTowardsIt)
{
    EditedSketch s;
    s.draw.resize(200, 200);  // the 600-pixel surface needs both bars
    s.draw.show();
    QPoint p(250, 100);
    EXPECT_TRUE(s.draw.AutoScroll(p));
    EXPECT_EQ(p, QPoint(180, 100));
    EXPECT_EQ(s.draw.horizontalScrollBar()->value(), 15);
    p = QPoint(-5, -5);
    EXPECT_TRUE(s.draw.AutoScroll(p));
    EXPECT_EQ(p, QPoint(0, 0));
    EXPECT_EQ(s.draw.horizontalScrollBar()->value(), 0);
    p = QPoint(50, 50);
    EXPECT_FALSE(s.draw.AutoScroll(p));
}

TEST(SketchTools, LeavingTheSketchStoresItAndAFailedStoreKeepsTheFocus)
{
    ui::RecordingDialogs dialogs;
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    EditedSketch s(kTwoRooms);
    s.draw.setParent(&window);
    auto* other = new QLineEdit(&window);
    layout->addWidget(&s.draw);
    layout->addWidget(other);
    window.show();
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    s.draw.SurfaceWidget()->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(s.draw.SurfaceWidget()->hasFocus());

    s.record.editing = false;
    s.record.locked = true;
    other->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(s.draw.SurfaceWidget()->hasFocus());
    EXPECT_EQ(dialogs.messages.size(), 1u);

    s.record.locked = false;
    const int writes = s.record.writes;
    other->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(other->hasFocus());
    EXPECT_GT(s.record.writes, writes);
    s.draw.setParent(nullptr);
}
