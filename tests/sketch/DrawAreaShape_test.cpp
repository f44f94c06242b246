#include "sketch/DrawAreaShape.h"

#include "Fixture.h"
#include "SketchFixture.h"
#include "TestSupport.h"

#include "platform/db/DbError.h"
#include "platform/db/Table.h"
#include "platform/ui/RecordingDialogs.h"
#include "platform/metafile/Metafile.h"
#include "platform/paradox/TableWriter.h"
#include "platform/report/Recording.h"
#include "platform/report/TBaseReport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

using namespace sketch;
using report::Recorded;

namespace {

AreaSection mainBody(double width, double depth)
{
    AreaSection s;
    s.SectionType = kMainBody;
    s.level = 1;
    s.M2 = width;
    s.M1 = depth;
    s.sequence = 1;
    return s;
}

AreaSection section(int kind, int quadrant, double offset, double m1, double m2, int level = 2)
{
    AreaSection s;
    s.SectionType = kind;
    s.quadrant = quadrant;
    s.offset = offset;
    s.M1 = m1;
    s.M2 = m2;
    s.level = level;
    return s;
}

struct Options {
    int left = 0, top = 0;
    int xdpi = 300, ydpi = 300;
    int highlight = -1;
    bool colorBySection = false;
    bool fill = false;
};

std::string xy(double x, double y)
{
    return std::to_string(std::lround(x)) + "," + std::to_string(std::lround(y));
}

// What the drawing holds, in device pixels, one item a line: `line 0,30 200,30`, then the pen
// when it is not a one-pixel solid black pen (`#ffffff`, `w2`, `dot`).
std::vector<std::string> describe(const metafile::Metafile &m)
{
    report::Page page;
    page.commands = m.commands;
    std::vector<std::string> out;
    for (const Recorded &r : report::recordPage(page)) {
        std::string s;
        switch (r.kind) {
        case Recorded::Kind::Line: s = "line " + xy(r.x, r.y) + " " + xy(r.x2, r.y2); break;
        case Recorded::Kind::Arc:
            s = "arc " + xy(r.x, r.y) + " " + xy(r.x2, r.y2) + " from " + xy(r.points[0].x, r.points[0].y) + " to "
                + xy(r.points[1].x, r.points[1].y);
            break;
        case Recorded::Kind::FillRect: s = "fill " + xy(r.x, r.y) + " " + xy(r.x2, r.y2); break;
        default: s = "other"; break;
        }
        if (r.kind != Recorded::Kind::FillRect) {
            char colour[16];
            std::snprintf(colour, sizeof colour, "#%06x", r.pen.color);
            if (r.pen.color != report::kBlack)
                s += std::string(" ") + colour;
            if (r.pen.widthIn != 1)
                s += " w" + std::to_string(std::lround(r.pen.widthIn));
            if (r.pen.style == report::PenStyle::Dot)
                s += " dot";
        }
        out.push_back(s);
    }
    return out;
}

std::vector<std::string> draw(const std::vector<AreaSection> &sections, int width, int height, Options o = {})
{
    metafile::Metafile m;
    metafile::MetafileCanvas canvas(m, o.xdpi);
    DrawAreaShape(sections, o.highlight, canvas, o.left, o.top, width, height, o.xdpi, o.ydpi, 1, o.fill,
                  o.colorBySection);
    return describe(m);
}

// The main body's four walls from (x, y), w by h pixels.
std::vector<std::string> body(int x, int y, int w, int h)
{
    return {"line " + xy(x, y) + " " + xy(x + w, y), "line " + xy(x + w, y) + " " + xy(x + w, y + h),
            "line " + xy(x + w, y + h) + " " + xy(x, y + h), "line " + xy(x, y + h) + " " + xy(x, y)};
}

std::vector<std::string> box(int l, int t, int r, int b, const std::string &pen = "")
{
    return {"line " + xy(l, t) + " " + xy(r, t) + pen, "line " + xy(r, t) + " " + xy(r, b) + pen,
            "line " + xy(r, b) + " " + xy(l, b) + pen, "line " + xy(l, b) + " " + xy(l, t) + pen};
}

std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string> &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

}  // namespace

// --- Layout and scale ----------------------------------------------------------------------

TEST(DrawAreaShape, MainBodyFitsAnchoredTopLeft)
{
    // 20 by 10 ft in 241 by 121 px at 300 dpi: s = 241/240 px per inch, 12 px per foot both ways,
    // the body 240 by 120 px from the rectangle's corner.
    Options o;
    o.left = 10;
    o.top = 20;
    EXPECT_EQ(draw({mainBody(20, 10)}, 241, 121, o), body(10, 20, 240, 120));
}

TEST(DrawAreaShape, ABumpOutOnTheLeftWidensTheFitAndMovesTheBodyRight)
{
    // Total width 24 ft: 10 px per foot, the body 4 ft (40 px) from the left edge.
    AreaSection bump = section(kOpenBumpOut, 1, 3, 4, 2);
    const auto items = draw({mainBody(20, 10), bump}, 241, 121);
    ASSERT_GE(items.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(items.begin(), items.begin() + 4), body(40, 0, 200, 100));
}

TEST(DrawAreaShape, TheFinerAxisGetsTheReducedFactor)
{
    // 600 by 300 dpi with s = 10: 60 px per foot across, 120 down.
    Options o;
    o.xdpi = 600;
    o.ydpi = 300;
    EXPECT_EQ(draw({mainBody(1, 1)}, 120, 120, o), body(0, 0, 60, 120));
    o.xdpi = 300;
    o.ydpi = 600;
    EXPECT_EQ(draw({mainBody(1, 1)}, 120, 120, o), body(0, 0, 120, 60));
}

TEST(DrawAreaShape, ALevelThreeSectionLiesAgainstItsParentAndCountsTowardTheMargin)
{
    AreaSection parent = section(kOpenBumpOut, 0, 2, 3, 5);
    AreaSection child = section(kDoorBumpOut, 0, 1, 2, 2, 3);
    child.M4 = 2;
    child.DoorType = 3;   // outline only
    AreaSection orphan = section(kWindow, 0, 1, 0, 4, 3);
    // Margin 2 ft on every side, the top quadrant 3 ft: total 24 by 17 ft, 10 px per foot, the
    // body at (2, 5) ft. The child sits on the bump-out's top (y = 5 - 3 ft), 3 ft right of X0.
    // The window of level 3 before any level-2 row has nothing to lie against: left out.
    const auto items = draw({mainBody(20, 10), orphan, parent, child}, 241, 171);
    const auto want = body(20, 50, 200, 100)
        + std::vector<std::string>{"line 40,50 40,20", "line 40,20 90,20", "line 90,20 90,50", "line 90,50 40,50 #ffffff",
                                   "line 40,50 90,50 dot"}
        + box(50, 0, 70, 20);
    EXPECT_EQ(items, want);
}

TEST(DrawAreaShape, NothingToFitDrawsOnlyTheFill)
{
    Options o;
    o.fill = true;
    o.left = 5;
    o.top = 7;
    EXPECT_EQ(draw({}, 100, 50, o), std::vector<std::string>{"fill 5,7 104,57"});
    // Sections but no main body and nothing with depth: total height 0.
    EXPECT_EQ(draw({section(kWallOpening, 0, 1, 3, 0), section(kBlock, 0, 1, 1, 1)}, 100, 50),
              std::vector<std::string>{});
}

TEST(DrawAreaShape, PenColoursBySectionAndHighlight)
{
    AreaSection window = section(kWindow, 0, 2, 0, 4);
    window.sequence = 7;
    const std::vector<AreaSection> sections{mainBody(20, 10), window};
    struct Case {
        const char *why;
        bool colorBySection;
        int highlight;
        std::uint32_t bodyPen, windowPen;   // as the page holds them, 0xRRGGBB
    } cases[] = {
        {"black without colouring", false, -1, 0x000000, 0x000000},
        {"teal window", true, -1, 0x000000, 0x008080},
        {"highlighted window is red", true, 7, 0x000000, 0xff0000},
        {"highlight needs colouring", false, 7, 0x000000, 0x000000},
        {"the main body is never red", true, 1, 0x000000, 0x008080},
    };
    for (const Case &c : cases) {
        metafile::Metafile m;
        metafile::MetafileCanvas canvas(m, 300);
        DrawAreaShape(sections, c.highlight, canvas, 0, 0, 201, 106, 300, 300, 1, false, c.colorBySection);
        report::Page page;
        page.commands = m.commands;
        const auto items = report::recordPage(page);
        ASSERT_EQ(items.size(), 8u) << c.why;
        EXPECT_EQ(items.front().pen.color, c.bodyPen) << c.why;
        EXPECT_EQ(items.back().pen.color, c.windowPen) << c.why;
    }
}

TEST(DrawAreaShape, SectionColours)
{
    // Windows colour values: red in the low byte.
    EXPECT_EQ(SectionColor(100), 0x000000u);
    EXPECT_EQ(SectionColor(101), 0xFF0000u);
    EXPECT_EQ(SectionColor(102), 0xFFFF00u);
    EXPECT_EQ(SectionColor(103), 0x808000u);
    EXPECT_EQ(SectionColor(104), 0x00FFFFu);
    EXPECT_EQ(SectionColor(105), 0xFFFFFFu);
    EXPECT_EQ(SectionColor(106), 0x000080u);
    EXPECT_EQ(SectionColor(107), 0xFF0000u);
    EXPECT_EQ(SectionColor(99), 0x000000u);
}

TEST(DrawAreaShape, KindOneHundredSevenDrawsNothing)
{
    EXPECT_EQ(draw({mainBody(20, 10), section(107, 0, 1, 2, 3)}, 201, 101), body(0, 0, 200, 100));
}

// --- Section symbols ------------------------------------------------------------------------

TEST(DrawAreaShape, OpenBumpOutLeavesTheSharedWallDotted)
{
    // 20 x 13 ft total, 10 px per foot, the body 3 ft down.
    const auto items = draw({mainBody(20, 10), section(kOpenBumpOut, 0, 4, 3, 6)}, 201, 131);
    const auto want = body(0, 30, 200, 100)
        + std::vector<std::string>{"line 40,30 40,0", "line 40,0 100,0", "line 100,0 100,30",
                                   "line 100,30 40,30 #ffffff", "line 40,30 100,30 dot"};
    EXPECT_EQ(items, want);
}

TEST(DrawAreaShape, OpenBumpOutInEachQuadrant)
{
    // 2 ft deep, 4 ft wide at offset 3; each quadrant's walls in drawing order.
    struct Case {
        int quadrant;
        int width, height;
        std::vector<std::string> bump;
    } cases[] = {
        {1, 221, 101, {"line 20,30 0,30", "line 0,30 0,70", "line 0,70 20,70", "line 20,70 20,30 #ffffff", "line 20,30 20,70 dot"}},
        {2, 221, 101, {"line 200,30 220,30", "line 220,30 220,70", "line 220,70 200,70", "line 200,70 200,30 #ffffff", "line 200,30 200,70 dot"}},
        {3, 201, 121, {"line 30,100 30,120", "line 30,120 70,120", "line 70,120 70,100", "line 70,100 30,100 #ffffff", "line 30,100 70,100 dot"}},
    };
    for (const Case &c : cases) {
        const auto items = draw({mainBody(20, 10), section(kOpenBumpOut, c.quadrant, 3, 2, 4)}, c.width, c.height);
        ASSERT_EQ(items.size(), 9u) << c.quadrant;
        EXPECT_EQ(std::vector<std::string>(items.begin() + 4, items.end()), c.bump) << c.quadrant;
    }
}

TEST(DrawAreaShape, SwingDoorBumpOutWithTheDoorAsWideAsTheSection)
{
    // M4 = M2: the door starts at the bump-out's start (C = 0). Box 40..80 x 0..30 px; the door
    // box is the 40 px half-side square around the hinge at (40, 30); swings 0 turns the leaf
    // into the bump-out (up), hinged 0 opens the wall to the right.
    AreaSection bump = section(kDoorBumpOut, 0, 4, 3, 4);
    bump.M4 = 4;
    const auto items = draw({mainBody(20, 10), bump}, 201, 131);
    const auto want = body(0, 30, 200, 100) + box(40, 0, 80, 30)
        + std::vector<std::string>{"line 40,30 80,30 #ffffff", "line 40,30 40,-10 w2",
                                   "arc 0,-10 80,70 from 80,30 to 40,-10"};
    EXPECT_EQ(items, want);
}

TEST(DrawAreaShape, SwingDoorBumpOutHingedAtTheFarEnd)
{
    // Hinged 1 moves the door box one door width on: hinge at (80, 30), the wall opened back to
    // the left, the arc from the opening's far end round to the leaf.
    AreaSection bump = section(kDoorBumpOut, 0, 4, 3, 6);
    bump.M4 = 4;
    bump.hinged = 1;
    const auto items = draw({mainBody(20, 10), bump}, 201, 131);
    // C = 1 ft: box from L + DX(-3) = 10 to L + DX(5) = 90, then moved 40 px: 50..130.
    const auto want = body(0, 30, 200, 100) + box(40, 0, 100, 30)
        + std::vector<std::string>{"line 90,30 50,30 #ffffff", "line 90,30 90,-10 w2",
                                   "arc 50,-10 130,70 from 90,-10 to 50,30"};
    EXPECT_EQ(items, want);
}

TEST(DrawAreaShape, SlidingDoorBumpOut)
{
    // 6 ft bump-out with a 4 ft door centred (C = 1 ft): one panel inside over 0.6 W, one
    // outside over the last 0.6 W, each half a foot thick.
    AreaSection bump = section(kDoorBumpOut, 0, 4, 3, 6);
    bump.M4 = 4;
    bump.DoorType = 1;
    const auto items = draw({mainBody(20, 10), bump}, 201, 131);
    const auto want = body(0, 30, 200, 100) + box(40, 0, 100, 30) + box(50, 25, 74, 30) + box(66, 30, 90, 35);
    EXPECT_EQ(items, want);
}

TEST(DrawAreaShape, BiFoldDoorBumpOutOnTheLeft)
{
    // Left quadrant: the bump-out 0..30 x 20..80 px, the door from 30 to 70 px along its wall
    // side x = 30, two V shapes reaching 1 ft (10 px) into the room, then the wall across the
    // opening removed.
    AreaSection bump = section(kDoorBumpOut, 1, 2, 3, 6);
    bump.M4 = 4;
    bump.DoorType = 2;
    const auto items = draw({mainBody(20, 10), bump}, 231, 101);
    const auto want = body(30, 0, 200, 100) + box(0, 20, 30, 80)
        + std::vector<std::string>{"line 30,30 40,35", "line 40,35 30,40", "line 30,60 40,65", "line 40,65 30,70",
                                   "line 30,70 30,30 #ffffff"};
    EXPECT_EQ(items, want);
}

TEST(DrawAreaShape, UnknownDoorTypeDrawsOnlyTheOutline)
{
    AreaSection bump = section(kDoorBumpOut, 0, 4, 3, 6);
    bump.M4 = 4;
    bump.DoorType = 3;
    EXPECT_EQ(draw({mainBody(20, 10), bump}, 201, 131), body(0, 30, 200, 100) + box(40, 0, 100, 30));
}

TEST(DrawAreaShape, WindowIsAFootThickAcrossTheWall)
{
    // Bottom quadrant: half a foot of depth for fitting; the box from 9.5 to 10.5 ft down.
    EXPECT_EQ(draw({mainBody(20, 10), section(kWindow, 3, 5, 0, 4)}, 201, 106),
              body(0, 0, 200, 100) + box(50, 95, 90, 105));
}

TEST(DrawAreaShape, DoorSwingsIntoTheRoom)
{
    // Right wall, hinge at (20, 3) ft, 3 ft door: box 170..230 x 0..60 px. Swings 0 puts the
    // leaf inside the main body (to the left of the wall); the opening runs down from the hinge.
    AreaSection door = section(kDoor, 2, 3, 0, 3);
    const auto items = draw({mainBody(20, 10), door}, 231, 101);
    const auto want = body(0, 0, 200, 100)
        + std::vector<std::string>{"line 200,30 200,60 #ffffff", "line 200,30 170,30 w2",
                                   "arc 170,0 230,60 from 170,30 to 200,60"};
    EXPECT_EQ(items, want);
}

TEST(DrawAreaShape, DoorOnTheTopWallInEachSwing)
{
    struct Case {
        int hinged, swings;
        std::vector<std::string> door;
    } cases[] = {
        // Top wall keeps the swing: swings 0 turns the leaf down, into the room.
        {0, 0, {"line 50,30 80,30 #ffffff", "line 50,30 50,60 w2", "arc 20,0 80,60 from 50,60 to 80,30"}},
        {0, 1, {"line 50,30 80,30 #ffffff", "line 50,30 50,0 w2", "arc 20,0 80,60 from 80,30 to 50,0"}},
        {1, 0, {"line 80,30 50,30 #ffffff", "line 80,30 80,60 w2", "arc 50,0 110,60 from 50,30 to 80,60"}},
        {1, 1, {"line 80,30 50,30 #ffffff", "line 80,30 80,0 w2", "arc 50,0 110,60 from 80,0 to 50,30"}},
        // Hinged 2 draws nothing: the wall stays whole.
        {2, 0, {}},
    };
    for (const Case &c : cases) {
        AreaSection door = section(kDoor, 0, 5, 0, 3);
        door.hinged = c.hinged;
        door.swings = c.swings;
        // The door's 3 ft of depth go to the top quadrant: the body 3 ft (30 px) down.
        const auto items = draw({mainBody(20, 10), door}, 201, 131);
        EXPECT_EQ(items, body(0, 30, 200, 100) + c.door) << c.hinged << "," << c.swings;
    }
}

TEST(DrawAreaShape, WallOpeningRemovesTheWallBetweenTwoMarks)
{
    // 3 ft at offset 2 on the top wall: box 20..50 x -5..5 px erased, ends marked across it.
    // Coloured by section, the marks are white like the erasing.
    struct Case {
        bool colorBySection;
        std::string marks;
    } cases[] = {{false, ""}, {true, " #ffffff"}};
    for (const Case &c : cases) {
        Options o;
        o.colorBySection = c.colorBySection;
        const auto items = draw({mainBody(20, 10), section(kWallOpening, 0, 2, 3, 0)}, 201, 101, o);
        const auto want = body(0, 0, 200, 100) + box(20, -5, 50, 5, " #ffffff")
            + std::vector<std::string>{"line 20,-5 20,5" + c.marks, "line 50,-5 50,5" + c.marks};
        EXPECT_EQ(items, want) << c.colorBySection;
    }
}

TEST(DrawAreaShape, BlockStandsOffTheWallAndIsNeverZeroLong)
{
    AreaSection block = section(kBlock, 0, 2, 2, 0);
    block.M3 = 0.05;   // maps to 0 px along the wall
    block.M4 = 1;
    EXPECT_EQ(draw({mainBody(20, 10), block}, 201, 101), body(0, 0, 200, 100) + box(20, 10, 21, 30));

    // Right wall: the block reaches left from the anchor 1 ft inside the wall.
    AreaSection right = section(kBlock, 2, 2, 3, 0);
    right.M3 = 4;
    right.M4 = 1;
    EXPECT_EQ(draw({mainBody(20, 10), right}, 201, 101), body(0, 0, 200, 100) + box(160, 20, 190, 60));
}

// --- Reading roofs.db and placing on a page --------------------------------------------------
//
// The fixture area (SketchFixture.h) holds one section of every kind: a main body 24 by 16 ft; an
// open bump-out on top (6 deep) with a swing-door bump-out against it (level 3, 3 deep); door
// bump-outs 4 deep on the left and the right; a window and a 3-ft door in the bottom wall; a
// wall opening, a block and a kind-107 row. Fitted: 3 + 4 + 24 + 4 + 3 = 38 ft across and
// 3 + 6 + 16 + 3 + 3 = 31 ft down, the main body at (7, 9) ft.

namespace {

class FixtureArea : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        folder = new testsupport::ScratchDir;
        fixture::writeClaimFolder(folder->path(), fixture::sketchClaim());
    }
    static void TearDownTestSuite()
    {
        delete folder;
        folder = nullptr;
    }
    static std::string claim() { return folder->path().string(); }
    static testsupport::ScratchDir *folder;
    ui::RecordingDialogs dialogs;
};
testsupport::ScratchDir *FixtureArea::folder = nullptr;

// Device pixels of a recorded item, rounded.
std::string px(const Recorded &r)
{
    return xy(r.x, r.y) + " " + xy(r.x2, r.y2);
}

}  // namespace

TEST_F(FixtureArea, ReadsTheAreasRowsInOrder)
{
    db::TTable roofs;
    roofs.SetDatabaseName(claim());
    roofs.SetTableName("roofs.db");
    roofs.Open();   // keyed on Area and sequence: in drawing order
    roofs.SetFilter("Area = 1");
    roofs.SetFiltered(true);
    const auto sections = ReadAreaSections(roofs);
    ASSERT_EQ(sections.size(), 10u);
    std::vector<int> kinds;
    for (const AreaSection &s : sections)
        kinds.push_back(s.SectionType);
    EXPECT_EQ(kinds, (std::vector<int>{100, 101, 102, 102, 102, 103, 104, 105, 106, 107}));
    const AreaSection &porch = sections[2];
    EXPECT_EQ(porch.level, 3);
    EXPECT_EQ(porch.quadrant, 0);
    EXPECT_EQ(porch.offset, 2);
    EXPECT_EQ(porch.M4, 3);
    EXPECT_EQ(porch.sequence, 3);
    EXPECT_EQ(sections[4].DoorType, 2);
    EXPECT_EQ(sections[8].M3, 4);
    EXPECT_EQ(sections[5].hinged, 0);   // null reads as 0
    roofs.SetFilter("Area = 2");
    EXPECT_TRUE(ReadAreaSections(roofs).empty());
}

TEST_F(FixtureArea, EverySectionKindIsDrawnInItsPlaceAndColour)
{
    metafile::Metafile m;
    metafile::MetafileCanvas canvas(m, 300);
    // 38 by 31 ft in 381 by 311 px: 10 px per foot.
    DrawAreaShape(claim(), 1, -1, canvas, 0, 0, 381, 311, 300, 300, 1, false, true);
    report::Page page;
    page.commands = m.commands;
    const auto items = report::recordPage(page);

    auto colourOf = [](int kind) { return metafile::toRgb(SectionColor(kind)); };
    auto drawn = [&](const std::string &where, int kind) {
        for (const Recorded &r : items)
            if (px(r) == where && r.pen.color == colourOf(kind))
                return true;
        return false;
    };
    // Main body from (70, 90), 240 by 160 px.
    EXPECT_TRUE(drawn("70,90 310,90", 100));
    EXPECT_TRUE(drawn("310,250 70,250", 100));
    // Open bump-out 4 ft along the top, 8 wide, 6 deep: its walls, and the shared wall dotted.
    EXPECT_TRUE(drawn("110,90 110,30", 101));
    bool dotted = false;
    for (const Recorded &r : items)
        dotted = dotted || (px(r) == "110,90 190,90" && r.pen.style == report::PenStyle::Dot);
    EXPECT_TRUE(dotted);
    // The level-3 porch lies against the bump-out's top, 2 ft along it: x 130..170, y 0..30.
    EXPECT_TRUE(drawn("130,0 170,0", 102));
    EXPECT_TRUE(drawn("130,30 130,0", 102));
    // Closet on the left (x 30..70, 2 ft down) and pantry on the right (x 310..350, 8 ft down).
    EXPECT_TRUE(drawn("30,110 70,110", 102));
    EXPECT_TRUE(drawn("310,170 350,170", 102));
    // Window in the bottom wall, 3 ft along, 4 long, a foot thick.
    EXPECT_TRUE(drawn("100,245 140,245", 103));
    // The wall opening's end marks are white; the block and the door have their colours.
    EXPECT_TRUE(drawn("230,85 230,95", 105));
    bool block = false, door = false;
    for (const Recorded &r : items) {
        block = block || r.pen.color == colourOf(106);
        door = door || (r.kind == Recorded::Kind::Arc && r.pen.color == colourOf(104));
    }
    EXPECT_TRUE(block);
    EXPECT_TRUE(door);
}

TEST_F(FixtureArea, AnAreaWithoutRowsOrAMissingTableDrawsNothing)
{
    metafile::Metafile m;
    metafile::MetafileCanvas canvas(m, 300);
    DrawAreaShape(claim(), 2, -1, canvas, 0, 0, 381, 311, 300, 300, 1, false, false);
    EXPECT_TRUE(m.empty());
    EXPECT_TRUE(dialogs.messages.empty());

    testsupport::ScratchDir empty;
    EXPECT_THROW(DrawAreaShape(empty.path().string(), 1, -1, canvas, 0, 0, 381, 311, 300, 300, 1, true, false),
                 db::EDatabaseError);
    EXPECT_TRUE(m.empty());
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].icon, ui::Icon::Error);
}

TEST_F(FixtureArea, RecordedShapeReplaysOnThePageAtTheReportResolution)
{
    // As the estimate print does it: drawn at 600 dpi into a box from (0, 0), replayed with its
    // origin at (1.5, 2) in. 38 by 31 ft in 1901 by 1551 px: 50 px per foot.
    metafile::Metafile m;
    metafile::MetafileCanvas canvas(m, 600);
    DrawAreaShape(claim(), 1, -1, canvas, 0, 0, 1901, 1551, 600, 600, 1, false, false);
    report::TBaseReport r;
    metafile::replay(m, metafile::Placement::atResolution(600, 600, 1.5, 2), r);
    const auto items = report::recordPage(r.document().pages.back());
    ASSERT_GE(items.size(), 4u);
    // The main body: 350 px = 0.583 in right, 450 px = 0.75 in down, 1200 px = 2 in wide.
    EXPECT_EQ(items[0].describe(), "line 2.083 2.750 4.083 2.750 pen=#000000/0.000");
    EXPECT_EQ(items[2].describe(), "line 4.083 4.083 2.083 4.083 pen=#000000/0.000");
    // The porch door's leaf is drawn two pixels wide: 2/600 in.
    bool wideLeaf = false;
    for (const auto &item : items)
        wideLeaf = wideLeaf || (item.kind == Recorded::Kind::Line && std::abs(item.pen.widthIn - 2.0 / 600) < 1e-12);
    EXPECT_TRUE(wideLeaf);
}

TEST(DrawAreaShape, ReadsInTheOrderOfTheByOrderIndex)
{
    // Keyed on its own number, the rows stand child first; in "ByOrder" (Area, sequence) the
    // level-3 bump-out comes after its parent and lies against it.
    testsupport::ScratchDir dir;
    using PF = paradox::FieldType;
    using V = paradox::Value;
    paradox::TableSpec desc = paradox::TableSpec()
                                  .field("UniqueTransaction", PF::Long)
                                  .field("Area", PF::Long)
                                  .field("sequence", PF::Long)
                                  .field("SectionType", PF::Long)
                                  .field("level", PF::Long)
                                  .field("Quadrant", PF::Long)
                                  .field("Offset", PF::Number)
                                  .field("M1", PF::Number)
                                  .field("M2", PF::Number)
                                  .key(1);
    desc.secondaryIndexes.push_back({"ByOrder", {"Area", "sequence"}, false, false});
    paradox::TableWriter::create((dir.path() / "roofs.db").string(), desc,
                                 {{V::integer(1), V::integer(5), V::integer(3), V::integer(102), V::integer(3),
                                   V::integer(0), V::number(1), V::number(2), V::number(2)},
                                  {V::integer(2), V::integer(5), V::integer(2), V::integer(101), V::integer(2),
                                   V::integer(0), V::number(2), V::number(4), V::number(6)},
                                  {V::integer(3), V::integer(5), V::integer(1), V::integer(100), V::integer(1),
                                   V::integer(0), V::number(0), V::number(10), V::number(20)}});
    metafile::Metafile m;
    metafile::MetafileCanvas canvas(m, 300);
    // (2 + 20 + 2) by (2 + 4 + 10 + 2) ft in 241 by 181 px: 10 px per foot; the body at (2, 6) ft.
    DrawAreaShape(dir.path().string(), 5, -1, canvas, 0, 0, 241, 181, 300, 300, 1, false, false);
    const std::vector<std::string> lines = describe(m);
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], "line 20,60 220,60");
    // The child: 1 ft along the bump-out's top (y = 2 ft), 2 deep, 2 wide: x 50..70, y 0..20.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "line 50,0 70,0"), lines.end());
}
