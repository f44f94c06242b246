#include "SketchEditSupport.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace sketch;
using sketchtest::EditedSketch;

namespace {

// Types a script: digits, ' ' (space), '\'' (the quote key), '"' (Shift with the quote key),
// '<' '^' '>' 'v' (arrows), 'A' (close), 'E' (Esc), 'B' (backspace), '.'.
bool type(TQKDraw& draw, const std::string& keys)
{
    bool lastCanHandle = true;
    for (char k : keys) {
        int key = 0;
        unsigned shift = 0;
        switch (k) {
        case ' ': key = VK_SPACE; break;
        case '\'': key = VK_OEM_QUOTE; break;
        case '"': key = VK_OEM_QUOTE; shift = ssShift; break;
        case '<': key = VK_LEFT; break;
        case '^': key = VK_UP; break;
        case '>': key = VK_RIGHT; break;
        case 'v': key = VK_DOWN; break;
        case 'A': key = VK_A; break;
        case 'E': key = VK_ESCAPE; break;
        case 'B': key = VK_BACK; break;
        case '.': key = VK_OEM_PERIOD; break;
        default: key = k; break;
        }
        lastCanHandle = draw.KeyDown(key, shift);
    }
    return lastCanHandle;
}

// QuickSketch started by a click at (24, 24) sketch inches.
struct QuickRun : EditedSketch {
    QuickRun()
    {
        draw.SetDrawSurfaceMode(10);
        ed().MouseMove(0, 12, 12);
        click(12, 12);
    }
    std::vector<std::pair<RealPoint, RealPoint>> lines()
    {
        std::vector<std::pair<RealPoint, RealPoint>> out;
        for (const auto& o : draw.GetObjects())
            out.push_back({o->RealPts[0], o->RealPts[1]});
        return out;
    }
};

using Lines = std::vector<std::pair<RealPoint, RealPoint>>;

}  // namespace

TEST(QuickSketch, TypedLengthsDrawARoomThatTheCloseKeyShuts)
{
    QuickRun r;
    EXPECT_EQ(r.draw.QuickSketchState(), 1);
    EXPECT_EQ(r.draw.GetStatusText(), "STARTING POINT: 24,24 ->");
    EXPECT_EQ(r.draw.ScreenCursor(), crQuickSketchRun);

    EXPECT_FALSE(type(r.draw, "12 6"));
    EXPECT_EQ(r.draw.GetStatusText(), "STARTING POINT: 24,24 ->12'6");
    type(r.draw, ">");
    EXPECT_EQ(r.draw.GetStatusText(), "Drawn Right, CURRENT POINT: 174,24 ->");
    ASSERT_EQ(r.draw.DrawSurfaceObjCount(), 1);
    EXPECT_EQ(r.object(0).LineMode, 1);
    EXPECT_TRUE(r.object(0).Selected);
    EXPECT_EQ(r.object(0).Text, "");  // labelled with its length
    EXPECT_EQ(static_cast<TQKDrawDimLineObject&>(r.object(0)).LabelText(), FeetInchText(150));

    type(r.draw, "8v12 6<");
    EXPECT_EQ(r.draw.GetStatusText(), "Drawn Left CURRENT POINT: 24,120 ->");
    type(r.draw, "A");
    EXPECT_EQ(r.draw.GetStatusText(), "Closing QuickSketch Area...");
    EXPECT_EQ(r.draw.QuickSketchState(), 0);
    EXPECT_EQ(r.draw.ScreenCursor(), crQuickSketch);
    EXPECT_EQ(r.lines(), (Lines{{{24, 24}, {174, 24}},
                                {{174, 24}, {174, 120}},
                                {{174, 120}, {24, 120}},
                                {{24, 120}, {24, 24}}}));
    // Every line is in the row.
    auto stored = r.stored();
    ASSERT_EQ(stored->ObjCount(), 4);
    EXPECT_EQ(stored->GetObjects()[3]->RealPts[1], (RealPoint{24, 24}));
    // Idle again: keys go on to normal processing.
    EXPECT_TRUE(type(r.draw, "5"));
}

TEST(QuickSketch, EscTakesBackLinesOneByOne)
{
    QuickRun r;
    type(r.draw, "10>5v10<");
    ASSERT_EQ(r.draw.DrawSurfaceObjCount(), 3);
    type(r.draw, "E");
    EXPECT_EQ(r.draw.GetStatusText(), "Last Drawn Item Removed...");
    EXPECT_EQ(r.draw.DrawSurfaceObjCount(), 2);
    EXPECT_TRUE(r.object(1).Selected);
    type(r.draw, "E");
    EXPECT_EQ(r.draw.DrawSurfaceObjCount(), 1);
    EXPECT_EQ(r.draw.QuickSketchPoint(), (RealPoint{144, 24}));  // the start of the second line
    EXPECT_EQ(r.stored()->ObjCount(), 1);
    type(r.draw, "EE");  // nothing left to take back
    EXPECT_EQ(r.draw.DrawSurfaceObjCount(), 0);
    EXPECT_EQ(r.draw.QuickSketchState(), 1);
}

TEST(QuickSketch, InchMarksBackspaceNudgesAndClosingAtTheStart)
{
    QuickRun r;
    type(r.draw, "6\"v");  // 6 followed by the inch mark counts as inches
    EXPECT_EQ(r.lines(), (Lines{{{24, 24}, {24, 30}}}));
    type(r.draw, "1'3\">");  // 1 foot 3 inches
    EXPECT_EQ(r.lines().back(), (std::pair<RealPoint, RealPoint>{{24, 30}, {39, 30}}));
    type(r.draw, "29B4\">");  // backspace takes the 9 back: 24 inches
    EXPECT_EQ(r.lines().back().second, (RealPoint{63, 30}));
    type(r.draw, "v");  // nothing typed: the last line's end moves an inch
    EXPECT_EQ(r.lines().back().second, (RealPoint{63, 31}));
    EXPECT_EQ(r.draw.QuickSketchPoint(), (RealPoint{63, 31}));
    type(r.draw, "1.5\"^");
    EXPECT_EQ(r.lines().back().second, (RealPoint{63, 29.5}));

    QuickRun s;
    type(s.draw, "A");  // at the start: nothing to close, the run goes on
    EXPECT_EQ(s.draw.DrawSurfaceObjCount(), 0);
    EXPECT_EQ(s.draw.QuickSketchState(), 1);
    type(s.draw, "99999>");  // past the canvas: ends at its edge
    EXPECT_EQ(s.lines().back().second, (RealPoint{1200, 24}));
    type(s.draw, "1.2.3>");  // no number: nothing drawn
    EXPECT_EQ(s.draw.DrawSurfaceObjCount(), 1);
}

TEST(QuickSketch, KeysReachTheHostOnlyWhenIdleOrAllowed)
{
    QuickRun r;
    int strokes = 0;
    r.draw.OnKeyStroke = [&](TQKDraw&, int key, unsigned, bool& canHandle) {
        ++strokes;
        if (key == VK_UP)
            canHandle = true;
    };
    EXPECT_FALSE(type(r.draw, "5"));
    EXPECT_TRUE(type(r.draw, "^"));
    EXPECT_EQ(strokes, 2);
    // A click ends the run; another mode ends it too.
    r.click(40, 40);
    EXPECT_EQ(r.draw.QuickSketchState(), 0);
    r.click(40, 40);
    EXPECT_EQ(r.draw.QuickSketchState(), 1);
    r.draw.SetDrawSurfaceMode(0);
    EXPECT_EQ(r.draw.QuickSketchState(), 0);
    EXPECT_EQ(r.draw.ScreenCursor(), crArrow);
}

TEST(QuickSketch, QtKeysMapToTheirKeyCodes)
{
    struct Case {
        int qt;
        bool keypad;
        int vk;
    } cases[] = {{Qt::Key_5, false, '5'},           {Qt::Key_5, true, VK_NUMPAD0 + 5}, {Qt::Key_Period, false, 190},
                 {Qt::Key_Period, true, 110},        {Qt::Key_Apostrophe, false, 222}, {Qt::Key_QuoteDbl, false, 222},
                 {Qt::Key_Space, false, 32},         {Qt::Key_Left, false, 37},        {Qt::Key_Down, false, 40},
                 {Qt::Key_A, false, 65},             {Qt::Key_Escape, false, 27},      {Qt::Key_Backspace, false, 8},
                 {Qt::Key_F1, false, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(VirtualKeyFromQt(c.qt, c.keypad), c.vk) << c.qt;

    // Through the widget: keypad digits and the double quote typed with Shift.
    QuickRun r;
    QTest::keyClick(&r.draw, Qt::Key_1, Qt::KeypadModifier);
    QTest::keyClick(&r.draw, Qt::Key_0, Qt::KeypadModifier);
    QTest::keyClick(&r.draw, Qt::Key_QuoteDbl, Qt::ShiftModifier);
    QTest::keyClick(&r.draw, Qt::Key_Right);
    EXPECT_EQ(r.lines(), (Lines{{{24, 24}, {34, 24}}}));
}

TEST(QuickSketch, MouseEntryAndExitShowTheCursors)
{
    EditedSketch s;
    int entered = 0, left = 0;
    s.draw.OnMouseEnter = [&] { ++entered; };
    s.draw.OnMouseExit = [&] { ++left; };
    s.draw.SetDrawSurfaceMode(10);
    s.draw.MouseEnter();
    EXPECT_EQ(s.draw.ScreenCursor(), crQuickSketch);
    s.click(12, 12);
    s.draw.MouseEnter();
    EXPECT_EQ(s.draw.ScreenCursor(), crQuickSketchRun);
    s.draw.MouseLeave();
    EXPECT_EQ(s.draw.ScreenCursor(), crArrow);
    EXPECT_EQ(entered, 2);
    EXPECT_EQ(left, 1);
}
