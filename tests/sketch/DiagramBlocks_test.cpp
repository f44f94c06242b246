/*
 * Tests for the diagram block library: the palette that makes blocks by class name, saving
 * properties to text and loading them back, sizes and link points, the drawing calls each block
 * makes, the length, caption and angle texts, the room outline being moved into its frame, and
 * drawing onto a real QPainter. RecordingCanvas turns each canvas call into one string, so a
 * block's painting can be compared as a list. Perturb changes every property it visits, so a save
 * and load has values other than the defaults to carry. paint() runs a block's Paint at a scale
 * and returns the recorded calls.
 */
#include "sketch/blocks/DiagramBlocks.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <sstream>

using namespace sketch::blocks;

namespace {

// Uses ostringstream's default precision of six significant digits, so 250/3 prints as 83.3333;
// the expected strings below depend on that.
std::string pt(QPointF p)
{
    std::ostringstream s;
    s << "(" << p.x() << "," << p.y() << ")";
    return s.str();
}

// Points are joined with no separator; an empty list gives "", which is what a block without link
// points is expected to yield.
std::string pts(const std::vector<QPointF> &points)
{
    std::string out;
    for (const QPointF &p : points)
        out += pt(p);
    return out;
}

// The colour comes from QColor::name as lowercase #rrggbb. "d" is added only for Qt::DashLine, so
// any other pen style prints only colour and width.
std::string penText(const TBlockPen &pen)
{
    std::ostringstream s;
    s << pen.Color.name().toStdString() << "/" << pen.Width << (pen.Style == Qt::DashLine ? "d" : "");
    return s.str();
}

// Every call as one line, pens and brushes by colour and width.
class RecordingCanvas : public TBlockCanvas {
public:
    // Tests compare the whole sequence, so the order of pen and brush changes against shape calls
    // matters as much as the shapes themselves.
    std::vector<std::string> calls;
    void SetPen(const TBlockPen &pen) override { calls.push_back("pen " + penText(pen)); }
    void SetNoPen() override { calls.push_back("nopen"); }
    void SetBrush(const QColor &c) override { calls.push_back("brush " + c.name().toStdString()); }
    void SetNoBrush() override { calls.push_back("nobrush"); }
    void Line(QPointF a, QPointF b) override { calls.push_back("line " + pt(a) + pt(b)); }
    void Polyline(const std::vector<QPointF> &p) override { calls.push_back("polyline " + pts(p)); }
    void Polygon(const std::vector<QPointF> &p) override { calls.push_back("polygon " + pts(p)); }
    void Rectangle(const QRectF &r) override { calls.push_back("rect " + pt(r.topLeft()) + pt(r.bottomRight())); }
    void Ellipse(const QRectF &r) override { calls.push_back("ellipse " + pt(r.topLeft()) + pt(r.bottomRight())); }
    // Records only the text and its angle, not the rectangle or the font, so tests can check a
    // label's rotation but not its position.
    void Text(const QRectF &, const std::string &text, double angle, int, const TBlockFont &) override
    {
        std::ostringstream s;
        s << "text " << text << " @" << angle;
        calls.push_back(s.str());
    }
};

// Changes every property it visits, so that a round trip has something to carry.
class Perturb : public TPropertyVisitor {
public:
    // Float adds 12.25, which is exactly representable in binary. Text appends a CR LF pair, a
    // backslash, a space and a non-ASCII byte, none of which fit unchanged in a line of the
    // Name=value text used below.
    void Int(const char *, int &v) override { v += 3; }
    void Float(const char *, double &v) override { v += 12.25; }
    void Bool(const char *, bool &v) override { v = !v; }
    void Text(const char *, std::string &v) override { v += "x\r\n\\ \xe9"; }
    void LineType(const char *, TLineType &v) override
    {
        // Every value changes: ltInterior becomes ltExterior, and any other value, ltDefault
        // included, becomes ltInterior.
        v = v == TLineType::ltInterior ? TLineType::ltExterior : TLineType::ltInterior;
    }
    // Appends rather than replaces, so an empty list also ends up different.
    void Points(const char *, std::vector<QPointF> &v) override { v.insert(v.end(), {{1.5, 2}, {30, 40.125}, {0, 9}}); }
    void Segments(const char *, std::vector<QLineF> &v) override { v.emplace_back(1, 2, 3.5, 4); }
    void Wings(const char *, std::vector<TWing> &v) override
    {
        v.push_back({QPointF(0, 0), QPointF(10, 0), QPointF(10, 5), QPointF(0, 5.5)});
    }
};

// Takes the block by non-const reference because painting can change it: the room recalculates its
// points, and the free area updates its caption.
template <class T>
std::vector<std::string> paint(T &block, double scale = 10)
{
    RecordingCanvas c;
    block.Paint(c, scale);
    return c.calls;
}

}  // namespace

// The palette has 24 entries, and each entry's name makes a block that reports that same class
// name.
TEST(DiagramBlocks, ThePaletteMakesEveryRegisteredClassByName)
{
    const auto &palette = BlockPalette();
    ASSERT_EQ(palette.size(), 24u);
    EXPECT_EQ(palette.front().ClassName, "TQueldaHybDiagramBlock");
    EXPECT_EQ(palette[6].Caption, "Equilateral Triangle");
    EXPECT_EQ(palette[6].Category, "Shapes");
    EXPECT_EQ(palette.back().ClassName, "TQueldaWindowSymbolBlockTmp");
    for (const TBlockRegistration &r : palette) {
        SCOPED_TRACE(r.ClassName);
        const auto made = CreateBlock(r.ClassName);
        ASSERT_TRUE(made);
        EXPECT_EQ(made->ClassName(), r.ClassName);
    }
    // A name that is not on the palette makes nothing.
    EXPECT_FALSE(CreateBlock("TQueldaLineTMP"));   // a base, not on the palette
    // Registering a second time adds no duplicates; the size stays 24.
    RegisterFloorPlanBlocks();                     // once only
    EXPECT_EQ(BlockPalette().size(), 24u);

    const struct {
        const char *name;
        bool skips;
    } undo[] = {{"TQueldaInteriorWallTmp", true}, {"TQueldaDLQSStretchLine", true},
                {"TQueldaDoorSymbolBlockTmp", true}, {"TQueldaLineLineTMP", false},
                {"TQueldaDoorSymbolBlock", false},   {"TQueldaShapeSquare", false}};
    for (const auto &u : undo)
        EXPECT_EQ(SkipsUndoStep(u.name), u.skips) << u.name;
}

// For each class, the perturbed text must differ from the defaults, so every class visits at least
// one property. Loading it must give the same class, and saving again must give byte-identical
// text.
TEST(DiagramBlocks, EveryClassStreamsItsPropertiesToTextAndBack)
{
    for (const TBlockRegistration &r : BlockPalette()) {
        SCOPED_TRACE(r.ClassName);
        auto block = r.Make();
        const std::string defaults = SaveBlockToText(*block);
        Perturb perturb;
        block->Properties(perturb);
        const std::string changed = SaveBlockToText(*block);
        EXPECT_NE(changed, defaults);
        auto loaded = LoadBlockFromText(changed);
        ASSERT_TRUE(loaded);
        EXPECT_EQ(loaded->ClassName(), r.ClassName);
        EXPECT_EQ(SaveBlockToText(*loaded), changed);
        EXPECT_EQ(loaded->Text, block->Text);
    }
    // Loading fails both for an unknown class name and for text with no ClassName line.
    EXPECT_FALSE(LoadBlockFromText("ClassName=TNothing\r\n"));
    EXPECT_FALSE(LoadBlockFromText("Left=1\r\n"));
    // Properties not named keep their defaults; unknown names are passed over.
    auto square = LoadBlockFromText("ClassName=TQueldaShapeSquare\r\nLeft=7\r\nBogus=1\r\n");
    ASSERT_TRUE(square);
    // A reference dynamic_cast throws std::bad_cast on a wrong type, which fails the test instead
    // of continuing with a bad pointer.
    auto &sq = dynamic_cast<TQueldaShapeSquare &>(*square);
    EXPECT_EQ(sq.Left, 7);
    EXPECT_EQ(sq.Width, 50);
    EXPECT_EQ(sq.Font.Name, "Verdana");
    EXPECT_EQ(sq.Font.Size, 7);
    EXPECT_EQ(sq.LineType(), TLineType::ltDefault);
}

// 43.30127 is 50 × √3/2, the height of an equilateral triangle with 50-unit sides.
TEST(DiagramBlocks, SizesHeightsAndLinkPoints)
{
    const struct {
        const char *name;
        double width, height, minWidth, minHeight;
        std::string links;
        bool hint;
    } cases[] = {
        {"TQueldaShapeSquare", 50, 50, 10, 10, "", false},
        {"TQueldaShapeTriangle3A", 50, 43.30127018922193, 10, 10, "", false},
        {"TQueldaOffsetSymbolBlock", 50, 50, 10, 10, "(0,0)(100,0)(0,100)(100,100)", true},
        {"TQueldaWingSymbolBlock", 50, 50, 10, 10, "(0,0)(100,0)(0,100)(100,100)", true},
        {"TQueldaWindowSymbolBlock", 50, 10, 10, 10, "(50,0)(50,100)", true},
        {"TQueldaDoorSymbolBlock", 50, 12, 10, 12, "(50,0)(50,100)", true},
        {"TQueldaOpeningSymbolBlock", 50, 16, 10, 16, "(50,0)(50,100)", true},
        {"TQueldaDLQSTool", 100, 16, 10, 0, "(0,0)(100,0)", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto made = CreateBlock(c.name);
        auto &block = dynamic_cast<TDiagramBlock &>(*made);
        EXPECT_DOUBLE_EQ(block.Width, c.width);
        EXPECT_DOUBLE_EQ(block.Height, c.height);
        EXPECT_EQ(block.MinWidth, c.minWidth);
        EXPECT_EQ(block.MinHeight, c.minHeight);
        EXPECT_EQ(pts(block.LinkPoints()), c.links);
        EXPECT_EQ(block.ShowHint, c.hint);
        // A resize stays within the minimum, and fixed heights stay fixed.
        block.SetBounds(5, 6, 2, 200);
        EXPECT_EQ(block.Width, std::max(2.0, c.minWidth));
        if (c.minHeight == 12 || c.minHeight == 16 || std::string(c.name) == "TQueldaDLQSTool"
            || std::string(c.name) == "TQueldaWindowSymbolBlock")
            EXPECT_DOUBLE_EQ(block.Height, c.height);
        else
            EXPECT_EQ(block.Height, 200);
    }

    // A grouped door ignores the requested width of 300 and stays 50, while its Left still moves
    // to 10.
    TQueldaDoorSymbolBlock grouped;
    grouped.InGroup = true;
    grouped.SetBounds(10, 20, 300, 30);
    EXPECT_EQ(grouped.Width, 50);
    EXPECT_EQ(grouped.Left, 10);

    // With UpOrientation false, the link points sit at y 36, the top of 20 plus the height of 16
    // listed above. The requested height of 99 is ignored, and x 10 and 90 are the ends of the
    // 80-wide bounds.
    TQueldaDLQSTool wall;
    wall.UpOrientation = false;
    wall.UpdateLinkPoints();
    wall.SetBounds(10, 20, 80, 99);
    EXPECT_EQ(pts(wall.LinkPointsAt()), "(10,36)(90,36)");
    // On the wall tool, ltDefault is stored as ltExterior, while ltInterior is kept as given.
    wall.SetLineType(TLineType::ltDefault);
    EXPECT_EQ(wall.LineType(), TLineType::ltExterior);
    wall.SetLineType(TLineType::ltInterior);
    EXPECT_EQ(wall.LineType(), TLineType::ltInterior);
}

// The square's rectangle ends at (50,50), which is left + width and top + height of
// SetBounds(10,20,40,30). An exterior line type draws with a #003366 pen of width 8 instead of the
// black 1-pixel default. The triangle's x of 86.6025 is 100 × √3/2.
TEST(DiagramBlocks, ShapesAndSymbolsDrawTheirOutlines)
{
    TQueldaShapeSquare square;
    square.SetBounds(10, 20, 40, 30);
    square.Text = "Tub";
    TQueldaShapeCircle circle;
    circle.SetLineType(TLineType::ltExterior);
    TQueldaShapeTriangle3A equilateral;
    equilateral.SetBounds(0, 0, 100, 100);
    TQueldaShapeTriangle90AA right;
    right.SetBounds(10, 10, 20, 40);
    TQueldaWingSymbolBlock wing;
    TQueldaClosetSymbolBlock closet;
    closet.SetBounds(0, 0, 100, 40);
    TQueldaOffsetSymbolBlock offset;
    offset.SetBounds(0, 0, 100, 40);
    offset.SetLineType(TLineType::ltExterior);
    TQueldaOpeningSymbolBlock opening;
    opening.SetBounds(0, 0, 30, 16);

    const struct {
        const char *name;
        std::vector<std::string> calls;
    } cases[] = {
        {"square", paint(square)},
        {"circle", paint(circle)},
        {"equilateral", paint(equilateral)},
        {"right", paint(right)},
        {"wing", paint(wing)},
        {"closet", paint(closet)},
        {"offset", paint(offset)},
        {"opening", paint(opening)},
    };
    const std::vector<std::string> expected[] = {
        {"pen #000000/1", "brush #ffffff", "rect (10,20)(50,50)", "text Tub @0"},
        {"pen #003366/8", "brush #ffffff", "ellipse (0,0)(50,50)"},
        {"pen #000000/1", "brush #ffffff", "polygon (0,50)(86.6025,100)(86.6025,0)"},
        {"pen #000000/1", "brush #ffffff", "polygon (10,10)(30,50)(30,10)"},
        {"pen #808080/3", "brush #c0c0c0", "rect (0,0)(50,50)"},
        {"pen #808080/3", "nobrush", "polyline (0,0)(0,40)(100,40)(100,0)", "pen #ffffff/11", "line (1.5,0)(98.5,0)"},
        {"pen #003366/8", "nobrush", "polyline (0,0)(0,40)(100,40)(100,0)", "pen #ffffff/9", "line (4,0)(96,0)"},
        {"pen #ffffff/9", "line (0,8)(30,8)"},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(cases[i].calls, expected[i]) << cases[i].name;

    // AddShapePoints appends, so both blocks' corners end up in one list in call order.
    std::vector<QPointF> corners;
    right.AddShapePoints(corners);
    equilateral.AddShapePoints(corners);
    EXPECT_EQ(pts(corners), "(0,0)(100,100)(100,0)(0,50)(86.6025,100)(86.6025,0)");
}

// At scale 10 the 125-wide wall reads 12'6" (125 / 10 = 12.5 ft). Dashed ticks stand at both ends
// and at the middle, 62.5.
TEST(DiagramBlocks, WallLineShowsItsLengthReadablyOnTheChosenSide)
{
    TQueldaDLQSTool wall;
    wall.SetBounds(0, 100, 125, 0);
    EXPECT_EQ(paint(wall), (std::vector<std::string>{
                               "pen #000000/2d", "line (0,100)(0,112.8)", "line (62.5,100)(62.5,112.8)",
                               "line (125,100)(125,112.8)", "pen #003366/8", "line (0,100)(125,100)",
                               "text 12'6\" @0"}));

    // Turning the orientation flips the ticks to run from 116 up to 100. With ShowLine off the
    // thick line is dropped, the custom text replaces the length, and 135° is written as 315.
    wall.UpOrientation = false;
    wall.ShortHintLine = false;
    wall.ShowLine = false;
    wall.ShowCustomText = true;
    wall.Text = "Patio";
    wall.Angle = 135;
    EXPECT_EQ(paint(wall, 12.5), (std::vector<std::string>{"pen #000000/2d", "line (0,116)(0,100)",
                                                           "line (62.5,116)(62.5,100)", "line (125,116)(125,100)",
                                                           "text Patio @315"}));
}

// Lengths round to whole inches, with halves going to the even inch: 3.125 ft = 37.5 in → 38 =
// 3'2", and 3.375 ft = 40.5 in → 40 = 3'4". 7.99 ft = 95.88 in → 96 = 8'0".
TEST(DiagramBlocks, LengthAreaCaptionAndAngleTexts)
{
    const struct {
        double feet;
        const char *text;
    } lengths[] = {{7.99, "8'0\""}, {10.5, "10'6\""}, {0, "0'0\""}, {3.125, "3'2\""}, {3.375, "3'4\""}, {12, "12'0\""}};
    for (const auto &l : lengths)
        EXPECT_EQ(FormatFeetInches(l.feet), l.text) << l.feet;
    EXPECT_EQ(FormatDimensionCaption(12, 10.5), "12'0\" x 10'6\"");

    const struct {
        const char *description;
        bool showDescription, showDimension;
        const char *caption;
    } captions[] = {{"Kitchen", true, true, "Kitchen\r\n12'0\" x 10'0\""},
                    {"", true, true, "12'0\" x 10'0\""},
                    {"Kitchen", true, false, "Kitchen"},
                    {"Kitchen", false, true, "12'0\" x 10'0\""},
                    {"Kitchen", false, false, ""}};
    // The description comes first and the dimension follows after CR LF. An empty or hidden
    // description leaves only the dimension, and with both hidden the caption is "".
    for (const auto &c : captions) {
        TQueldaUserAreaBlock area;
        area.Description = c.description;
        area.DimensionCaption = "12'0\" x 10'0\"";
        area.ShowDescription = c.showDescription;
        area.ShowDimensionCaption = c.showDimension;
        EXPECT_EQ(area.AreaCaption(), c.caption);
    }

    // The free area keeps its dimension caption with its size and hints its description.
    TQueldaUserAreaBlock area;
    area.Description = "Den";
    // The caption 12'0" x 10'6" is 120 / 10 by 105 / 10 at paint's default scale, and it is only
    // updated by painting, hence the paint call before the checks.
    area.SetBounds(0, 0, 120, 105);
    paint(area);
    EXPECT_EQ(area.DimensionCaption, "12'0\" x 10'6\"");
    EXPECT_EQ(area.Hint, "DEN");
    EXPECT_EQ(paint(area).back(), "text Den\r\n12'0\" x 10'6\" @0");

    // Angles strictly between 90 and 270 are turned by 180 (135 → 315, 225 → 45), while 90, 180
    // and 270 stay as they are.
    const struct {
        double in, out;
    } angles[] = {{0, 0}, {90, 90}, {135, 315}, {180, 180}, {225, 45}, {270, 270}, {300, 300}};
    for (const auto &a : angles)
        EXPECT_EQ(ReadableAngle(a.in), a.out) << a.in;
}

TEST(DiagramBlocks, RoomOutlineIsBroughtIntoItsFrameOnceAndLinksEveryPoint)
{
    TQueldaHybDiagramBlock room;
    // The near-duplicate second point is dropped. The rest are moved to the origin (x 10..30 →
    // 0..20, y 20..60 → 0..40), then multiplied by 100/24 across (20 → 83.3333) and by 2.5 down
    // (40 → 100).
    room.Points = {{10, 20}, {10, 20.0000001}, {30, 20}, {30, 60}, {10, 60}};
    room.WindowPoints = {QLineF(15, 20, 25, 20)};
    room.DoorPoints = {QLineF(10, 30, 10, 40)};
    room.Wings = {{QPointF(30, 30), QPointF(34, 30), QPointF(34, 40), QPointF(30, 40)}};
    room.SetBounds(0, 0, 200, 400);
    room.Color = QColor(255, 255, 224);

    const std::vector<std::string> calls = paint(room);
    EXPECT_TRUE(room.PointsRecalculated);
    EXPECT_EQ(pts(room.Points), "(0,0)(83.3333,0)(83.3333,100)(0,100)");
    EXPECT_DOUBLE_EQ(room.PointXFactor, 100.0 / 24);
    EXPECT_DOUBLE_EQ(room.PointYFactor, 2.5);
    // Window, door and wing ends are mapped the same way: window x 5 and 15 → 20.8333 and 62.5,
    // door y 10 and 20 → 25 and 50, wing x 20 and 24 → 83.3333 and 100.
    EXPECT_EQ(pts(room.LinkPoints()), "(0,0)(83.3333,0)(83.3333,100)(0,100)(20.8333,0)(62.5,0)(0,25)(0,50)"
                                      "(83.3333,25)(100,25)(100,50)(83.3333,50)");
    ASSERT_GE(calls.size(), 5u);
    EXPECT_EQ(calls[0], "nopen");
    EXPECT_EQ(calls[1], "brush #ffffe0");
    // Painted coordinates are the points times Width/100 and Height/100: 83.3333 × 2 = 166.667,
    // and 100 × 4 = 400.
    EXPECT_EQ(calls[2], "polygon (0,0)(166.667,0)(166.667,400)(0,400)");
    EXPECT_EQ(calls[3], "pen #808080/3");
    // The outline polyline repeats its first point so that the border closes.
    EXPECT_EQ(calls[5], "polyline (0,0)(166.667,0)(166.667,400)(0,400)(0,0)");

    // A second drawing leaves the points as they are.
    paint(room);
    EXPECT_EQ(pts(room.Points), "(0,0)(83.3333,0)(83.3333,100)(0,100)");
}

// Each block is placed at (20,40) and made 120 wide, keeping its own height; a room is also given
// a 10 by 8 outline. Drawing must change more than 20 pixels from the background colour.
TEST(DiagramBlocks, EveryClassDrawsOntoAPainter)
{
    for (const TBlockRegistration &r : BlockPalette()) {
        SCOPED_TRACE(r.ClassName);
        auto block = r.Make();
        if (auto *b = dynamic_cast<TDiagramBlock *>(block.get()))
            b->SetBounds(20, 40, 120, b->Height);
        if (auto *room = dynamic_cast<TQueldaHybDiagramBlock *>(block.get()))
            room->Points = {{0, 0}, {10, 0}, {10, 8}, {0, 8}};
        QImage image(200, 200, QImage::Format_RGB32);
        const QColor background(200, 220, 240);
        image.fill(background);
        QPainter painter(&image);
        block->Draw(painter);
        painter.end();
        int changed = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                changed += image.pixelColor(x, y) != background;
        EXPECT_GT(changed, 20);
    }
}
