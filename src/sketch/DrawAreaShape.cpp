/*
 * Draws the outline of one area from the roofs.db rows with that Area value, fitted into a pixel
 * rectangle on a metafile canvas. The table overload opens the table, orders it by Area and
 * sequence (by its key or the ByOrder index), reads the rows into AreaSection values and closes it
 * before drawing. The vector overload first measures the extent: the main body plus the deepest
 * section on each side, and a margin for level-3 rows. From that it derives whole-pixel-per-foot
 * factors and hands each row in turn to ShapeDrawer, whose X0..Y1 hold the main body in feet. Row
 * order matters: a level-3 row stands against the latest level-2 row before it.
 */
#include "sketch/DrawAreaShape.h"

#include "datastore/TableGuards.h"
#include "platform/db/Table.h"
#include "platform/db/TableSource.h"
#include "platform/paradox/Error.h"
#include "platform/paradox/Table.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

namespace sketch {

using metafile::ColorRef;
using metafile::MetafileCanvas;

namespace {

constexpr ColorRef kBlackPen = 0x000000;
constexpr ColorRef kRedPen = 0x0000FF;

// Truncation towards zero into an int; damaged measures (huge, not a number) must not reach the
// conversion's undefined cases.
int truncToInt(double v)
{
    if (!(v == v))
        return 0;
    return int(std::trunc(std::clamp(v, -1e9, 1e9)));
}

// A pixel rectangle: left, top, right, bottom.
struct Box {
    int L = 0, T = 0, R = 0, B = 0;
};

// A rectangle in feet.
struct FeetBox {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// The latest level-2 row, kept for placing level-3 rows: its side, its offset along that side, M1
// out from the main body and M2 along it.
struct Parent {
    int quadrant = 0;
    double offset = 0, M1 = 0, M2 = 0;
};

// One call's drawing: the scale, the main body and the canvas.
class ShapeDrawer {
public:
    ShapeDrawer(MetafileCanvas &canvas, int left, int top, int kx, int ky)
        : c(canvas), m_left(left), m_top(top), m_kx(kx), m_ky(ky)
    {
    }

    // The main body in feet, set by the caller before the first section call.
    double X0 = 0, X1 = 0, Y0 = 0, Y1 = 0;

    void section(const AreaSection &s, const std::optional<Parent> &parent);

private:
    // Feet to pixels by the whole factors. For example, with kx = 20 and m_left = 100, x = 2.5
    // gives DX 50 and mapX 150.
    int DX(double d) const { return truncToInt(m_kx * d); }
    int DY(double d) const { return truncToInt(m_ky * d); }
    int mapX(double x) const { return m_left + DX(x); }
    int mapY(double y) const { return m_top + DY(y); }

    void moveTo(int x, int y) { c.MoveTo(x, y); }
    void moveToFeet(double x, double y) { c.MoveTo(mapX(x), mapY(y)); }
    void lineTo(int x, int y) { c.LineTo(x, y); }
    // A line from the pen position by (dx, dy) pixels.
    void rel(int dx, int dy) { c.LineTo(c.PenPos().x() + dx, c.PenPos().y() + dy); }
    // Draws in the brush colour, which takes the wall away.
    template <typename F>
    void erase(F draw)
    {
        const ColorRef pen = c.Pen.Color;
        c.Pen.Color = c.Brush.Color;
        draw();
        c.Pen.Color = pen;
    }
    // The pen ends back on the top-left corner.
    void outlineBox(const Box &b)
    {
        moveTo(b.L, b.T);
        lineTo(b.R, b.T);
        lineTo(b.R, b.B);
        lineTo(b.L, b.B);
        lineTo(b.L, b.T);
    }
    // A box in feet with every corner mapped.
    Box mapped(double x0, double y0, double x1, double y1) const
    {
        return {mapX(std::min(x0, x1)), mapY(std::min(y0, y1)), mapX(std::max(x0, x1)), mapY(std::max(y0, y1))};
    }
    // The box across face q of `base` from `across` outside to `across` inside, `length` along
    // it from `offset`.
    Box acrossFace(const FeetBox &base, int q, double offset, double length, double across) const;

    void mainBody(const AreaSection &s);
    void openBumpOut(const AreaSection &s);
    void doorBumpOut(const AreaSection &s, const FeetBox &base);
    void door(const AreaSection &s, const FeetBox &base);
    void wallOpening(const AreaSection &s, const FeetBox &base);
    void block(const AreaSection &s, const FeetBox &base);
    void swingDoor(bool alongX, Box b, int hinged, int swings, bool keepSwing, double W);

    MetafileCanvas &c;
    int m_left, m_top, m_kx, m_ky;
};

bool validQuadrant(int q) { return q >= 0 && q <= 3; }

// The start point A of a section on face q of `base`.
void faceStart(const FeetBox &base, int q, double offset, double &x, double &y)
{
    switch (q) {
    case 0: x = base.x0 + offset; y = base.y0; break;
    case 1: x = base.x0; y = base.y0 + offset; break;
    case 2: x = base.x1; y = base.y0 + offset; break;
    default: x = base.x0 + offset; y = base.y1; break;
    }
}

Box ShapeDrawer::acrossFace(const FeetBox &base, int q, double offset, double length, double across) const
{
    double ax = 0, ay = 0;
    faceStart(base, q, offset, ax, ay);
    if (q == 0 || q == 3)
        return mapped(ax, ay - across, ax + length, ay + across);
    return mapped(ax - across, ay, ax + across, ay + length);
}

// The main body is drawn whatever its quadrant or level. Other types outside kOpenBumpOut..kBlock,
// or with a side outside 0 to 3, draw nothing. An open bump-out always stands on the main body,
// since it returns before the level is checked.
void ShapeDrawer::section(const AreaSection &s, const std::optional<Parent> &parent)
{
    if (s.SectionType == kMainBody) {
        mainBody(s);
        return;
    }
    if (s.SectionType < kOpenBumpOut || s.SectionType > kBlock || !validQuadrant(s.quadrant))
        return;
    if (s.SectionType == kOpenBumpOut) {
        openBumpOut(s);
        return;
    }
    FeetBox base{X0, Y0, X1, Y1};
    if (s.level == 3) {
        // Against the latest level-2 section; without one lying on a side there is nothing to
        // stand against, and the row is left out.
        if (!parent || !validQuadrant(parent->quadrant))
            return;
        // The parent's own footprint becomes the base. For example, parent side 0, offset 4, M1 3
        // and M2 6, with X0 = 5 and Y0 = 3, gives x 9 to 15 and y 0 to 3.
        switch (parent->quadrant) {
        case 0: base = {X0 + parent->offset, Y0 - parent->M1, X0 + parent->offset + parent->M2, Y0}; break;
        case 1: base = {X0 - parent->M1, Y0 + parent->offset, X0, Y0 + parent->offset + parent->M2}; break;
        case 2: base = {X1, Y0 + parent->offset, X1 + parent->M1, Y0 + parent->offset + parent->M2}; break;
        default: base = {X0 + parent->offset, Y1, X0 + parent->offset + parent->M2, Y1 + parent->M1}; break;
        }
    }
    switch (s.SectionType) {
    case kDoorBumpOut: doorBumpOut(s, base); break;
    case kWindow: {
        // A window is a box half a foot either side of the face and M2 long.
        const Box b = acrossFace(base, s.quadrant, s.offset, s.M2, 0.5);
        outlineBox(b);
        break;
    }
    case kDoor: door(s, base); break;
    case kWallOpening: wallOpening(s, base); break;
    case kBlock: block(s, base); break;
    default: break;
    }
}

void ShapeDrawer::mainBody(const AreaSection &s)
{
    // M2 is the width and M1 the depth, drawn as four relative pixel moves, so the rectangle
    // closes exactly.
    moveToFeet(X0, Y0);
    rel(DX(s.M2), 0);
    rel(0, DY(s.M1));
    rel(-DX(s.M2), 0);
    rel(0, -DY(s.M1));
}

void ShapeDrawer::openBumpOut(const AreaSection &s)
{
    // w runs along the face and d outward, each scaled on the matching axis.
    const int w = s.quadrant == 0 || s.quadrant == 3 ? DX(s.M2) : DY(s.M2);
    const int d = s.quadrant == 0 || s.quadrant == 3 ? DY(s.M1) : DX(s.M1);
    switch (s.quadrant) {
    case 0:
        moveToFeet(X0 + s.offset, Y0);
        rel(0, -d);
        rel(w, 0);
        rel(0, d);
        // The bump-out's three outer walls are drawn first. The main body's wall under it is then
        // erased by going back over it in the brush colour, and redrawn dotted going forward
        // again.
        erase([&] { rel(-w, 0); });
        c.Pen.Style = report::PenStyle::Dot;
        rel(w, 0);
        break;
    case 1:
        moveToFeet(X0, Y0 + s.offset);
        rel(-d, 0);
        rel(0, w);
        rel(d, 0);
        erase([&] { rel(0, -w); });
        c.Pen.Style = report::PenStyle::Dot;
        rel(0, w);
        break;
    case 2:
        moveToFeet(X1, Y0 + s.offset);
        rel(d, 0);
        rel(0, w);
        rel(-d, 0);
        erase([&] { rel(0, -w); });
        c.Pen.Style = report::PenStyle::Dot;
        rel(0, w);
        break;
    default:
        moveToFeet(X0 + s.offset, Y1);
        rel(0, d);
        rel(w, 0);
        rel(0, -d);
        erase([&] { rel(-w, 0); });
        c.Pen.Style = report::PenStyle::Dot;
        rel(w, 0);
        break;
    }
    // The solid style is restored for the sections that follow.
    c.Pen.Style = report::PenStyle::Solid;
}

void ShapeDrawer::doorBumpOut(const AreaSection &s, const FeetBox &base)
{
    double ax = 0, ay = 0;
    faceStart(base, s.quadrant, s.offset, ax, ay);
    Box box;
    switch (s.quadrant) {
    // The box reaches M1 out from the face and M2 along it. Its side on the face is B for side 0,
    // R for side 1, L for side 2 and T for side 3, and every door below sits on that shared wall.
    case 0: box = mapped(ax, ay - s.M1, ax + s.M2, ay); break;
    case 1: box = mapped(ax - s.M1, ay, ax, ay + s.M2); break;
    case 2: box = mapped(ax, ay, ax + s.M1, ay + s.M2); break;
    default: box = mapped(ax, ay, ax + s.M2, ay + s.M1); break;
    }
    outlineBox(box);
    const int q = s.quadrant;
    const int L = box.L, T = box.T, R = box.R, B = box.B;
    const double W = s.M4;
    // C starts an opening of width M4 centred along the bump-out. For example, M2 = 10 and M4 = 3
    // give C = 3.5, so the opening spans 3.5 to 6.5 feet.
    const double C = (s.M2 - s.M4) / 2;

    // Type 0 is a swing door whose square, two widths on a side, is centred on the point C along
    // the shared wall. Types other than 0, 1 and 2 draw only the box.
    if (s.DoorType == 0) {
        switch (q) {
        case 0: swingDoor(true, {L + DX(C - W), B - DY(W), L + DX(C + W), B + DY(W)}, s.hinged, s.swings, false, W); break;
        case 1: swingDoor(false, {R - DX(W), T + DY(C - W), R + DX(W), T + DY(C + W)}, s.hinged, s.swings, false, W); break;
        case 2: swingDoor(false, {L - DX(W), T + DY(C - W), L + DX(W), T + DY(C + W)}, s.hinged, s.swings, true, W); break;
        default: swingDoor(true, {L + DX(C - W), T - DY(W), L + DX(C + W), T + DY(W)}, s.hinged, s.swings, true, W); break;
        }
    } else if (s.DoorType == 1) {
        // Two panels half a foot thick, one each side of the wall, overlapping in the middle.
        switch (q) {
        case 0:
            // The first panel runs from C to C + 0.6W and the second from C + 0.4W to C + W, so
            // they overlap by 0.2W.
            outlineBox({L + DX(C), B - DY(0.5), L + DX(C) + DX(0.6 * W), B});
            outlineBox({L + DX(C) + DX(0.4 * W), B, L + DX(C) + DX(W), B + DY(0.5)});
            break;
        case 1:
            outlineBox({R - DX(0.5), T + DY(C), R, T + DY(0.6 * W + C)});
            outlineBox({R, T + DY(C) + DY(W) - DY(0.6 * W), R + DX(0.5), T + DY(C) + DY(W)});
            break;
        case 2:
            outlineBox({L, T + DY(C), L + DX(0.5), T + DY(0.6 * W + C)});
            outlineBox({L - DX(0.5), T + DY(C) + DY(W) - DY(0.6 * W), L, T + DY(C) + DY(W)});
            break;
        default:
            outlineBox({L + DX(C), T, L + DX(C) + DX(0.6 * W), T + DY(0.5)});
            outlineBox({L + DX(C) + DX(0.4 * W), T - DY(0.5), L + DX(C) + DX(W), T});
            break;
        }
    } else if (s.DoorType == 2) {
        // Two folded leaves: V shapes pointing away from the bump-out, over a removed wall.
        Box d;
        switch (q) {
        case 0: d = {L + DX(C), B, L + DX(C) + DX(W), B + DY(1)}; break;
        case 1: d = {R, T + DY(C), R + DX(1), T + DY(C) + DY(W)}; break;
        case 2: d = {L - DX(1), T + DY(C), L, T + DY(C) + DY(W)}; break;
        default: d = {L + DX(C), T - DY(1), L + DX(C) + DX(W), T}; break;
        }
        const bool alongX = q == 0 || q == 3;
        const int start = alongX ? d.L : d.T;
        const int end = alongX ? d.R : d.B;
        int wall = 0, far = 0;
        switch (q) {
        case 0: wall = d.T; far = d.B; break;
        case 1: wall = d.L; far = d.R; break;
        case 2: wall = d.R; far = d.L; break;
        default: wall = d.B; far = d.T; break;
        }
        // The opening is split into quarters, and each leaf peaks an eighth of the opening in from
        // its outer end. For example, start 100 and end 180 give m 140, a 120, b 160 and dd 10, so
        // the leaves run 100 to 110 to 120 and 160 to 170 to 180.
        const int m = start + (end - start) / 2;
        const int a = start + (m - start) / 2;
        const int b = m + (m - start) / 2;
        const int dd = (m - a) / 2;
        auto at = [&](int along, int across, bool move) {
            const int x = alongX ? along : across;
            const int y = alongX ? across : along;
            move ? moveTo(x, y) : lineTo(x, y);
        };
        at(start, wall, true);
        at(a - dd, far, false);
        at(a, wall, false);
        at(b, wall, true);
        at(b + dd, far, false);
        at(end, wall, false);
        // The wall across the whole opening is then erased, from end back to start.
        erase([&] { at(start, wall, false); });
    }
}

// M2 is the door width, and the swing square is centred on the face point. The stored swing flag
// is kept on faces 0 and 1 and inverted on the others.
void ShapeDrawer::door(const AreaSection &s, const FeetBox &base)
{
    double px = 0, py = 0;
    faceStart(base, s.quadrant, s.offset, px, py);
    const double W = s.M2;
    const Box b{mapX(px - W), mapY(py - W), mapX(px + W), mapY(py + W)};
    switch (s.quadrant) {
    case 0: swingDoor(true, b, s.hinged, s.swings, true, W); break;
    case 1: swingDoor(false, b, s.hinged, s.swings, true, W); break;
    case 2: swingDoor(false, b, s.hinged, s.swings, false, W); break;
    default: swingDoor(true, b, s.hinged, s.swings, false, W); break;
    }
}

void ShapeDrawer::wallOpening(const AreaSection &s, const FeetBox &base)
{
    // The wall is erased over a box half a foot either side of the face and M1 long. The two ends
    // are then redrawn as jambs across the wall.
    const Box b = acrossFace(base, s.quadrant, s.offset, s.M1, 0.5);
    erase([&] { outlineBox(b); });
    if (s.quadrant == 0 || s.quadrant == 3) {
        moveTo(b.L, b.T);
        lineTo(b.L, b.B);
        moveTo(b.R, b.T);
        lineTo(b.R, b.B);
    } else {
        moveTo(b.L, b.T);
        lineTo(b.R, b.T);
        moveTo(b.L, b.B);
        lineTo(b.R, b.B);
    }
}

void ShapeDrawer::block(const AreaSection &s, const FeetBox &base)
{
    double ax = 0, ay = 0;
    faceStart(base, s.quadrant, s.offset, ax, ay);
    // Into the base box, away from the face.
    switch (s.quadrant) {
    case 0: ay += s.M4; break;
    case 1: ax += s.M4; break;
    case 2: ax -= s.M4; break;
    default: ay -= s.M4; break;
    }
    // The move here only serves to read the mapped start point back from the pen.
    moveToFeet(ax, ay);
    const int px = c.PenPos().x(), py = c.PenPos().y();
    Box b;
    // The block reaches M3 along the face and M1 into the base, starting M4 in from the face.
    switch (s.quadrant) {
    case 0: b = {px, py, px + DX(s.M3), py + DY(s.M1)}; break;
    case 1: b = {px, py, px + DX(s.M1), py + DY(s.M3)}; break;
    case 2: b = {px - DX(s.M1), py, px, py + DY(s.M3)}; break;
    default: b = {px, py - DY(s.M1), px + DX(s.M3), py}; break;
    }
    // A block too short to show along the face is still drawn, one pixel long.
    if ((s.quadrant == 0 || s.quadrant == 3) && b.L == b.R)
        b.R += 1;
    if ((s.quadrant == 1 || s.quadrant == 2) && b.T == b.B)
        b.B += 1;
    outlineBox(b);
}

// b is a square two widths on a side whose centre (hx, hy) is the hinge. Without keepSwing, the
// swing flag 0 becomes 1 and any other value becomes 0.
void ShapeDrawer::swingDoor(bool alongX, Box b, int hinged, int swings, bool keepSwing, double W)
{
    if (!keepSwing)
        swings = swings == 0 ? 1 : 0;
    if (hinged == 1) {
        // The hinge goes to the far end of the opening.
        if (alongX) {
            b.L += DX(W);
            b.R += DX(W);
        } else {
            b.T += DY(W);
            b.B += DY(W);
        }
    }
    const int hx = b.L + DX(W), hy = b.T + DY(W);
    // Nothing is drawn when hinged is outside 0 to 1, or when swings still is after the flip.
    if (hinged < 0 || hinged > 1 || swings < 0 || swings > 1)
        return;

    moveTo(hx, hy);
    // W of wall from the hinge into the opening is erased. The leaf is then drawn one pixel wider,
    // perpendicular to the wall and W long.
    erase([&] {
        if (alongX)
            rel(hinged == 0 ? DX(W) : -DX(W), 0);
        else
            rel(0, hinged == 0 ? DY(W) : -DY(W));
    });
    moveTo(hx, hy);
    c.Pen.Width += 1;
    if (alongX)
        rel(0, swings == 0 ? DY(W) : -DY(W));
    else
        rel(swings == 0 ? DX(W) : -DX(W), 0);
    c.Pen.Width -= 1;

    const QPoint bottom(b.L + DX(W), b.B), top(b.L + DX(W), b.T);
    const QPoint left(b.L, b.T + DY(W)), right(b.R, b.T + DY(W));
    QPoint from, to;
    // Counter-clockwise from the leaf's free end to the far end of the opening.
    if (hinged == 0 && swings == 0) {
        from = bottom;
        to = right;
    } else if (hinged == 1 && swings == 1) {
        from = top;
        to = left;
    } else if ((hinged == 0) == alongX) {   // along x 0,1; along y 1,0
        from = right;
        to = top;
    } else {                                 // along x 1,0; along y 0,1
        from = left;
        to = bottom;
    }
    c.Arc(b.L, b.T, b.R, b.B, from.x(), from.y(), to.x(), to.y());
}

// A missing field or a null or text value gives 0. Integers are clamped to 32 bits. Floats are
// rounded half away from zero and then truncated, so 2.5 gives 3 and -2.5 gives -3.
int intField(const db::TField *field)
{
    if (!field)
        return 0;
    const db::Variant &v = field->Value();
    switch (v.kind()) {
    case db::Variant::Kind::Int: return int(std::clamp<std::int64_t>(v.intValue(), INT32_MIN, INT32_MAX));
    case db::Variant::Kind::Float: return truncToInt(std::round(v.floatValue()));
    case db::Variant::Kind::Bool: return v.boolValue() ? 1 : 0;
    default: return 0;
    }
}

// Integers are widened; booleans, nulls and other kinds give 0.
double floatField(const db::TField *field)
{
    if (!field)
        return 0;
    const db::Variant &v = field->Value();
    switch (v.kind()) {
    case db::Variant::Kind::Int: return double(v.intValue());
    case db::Variant::Kind::Float: return v.floatValue();
    default: return 0;
    }
}

}  // namespace

// Section types 101 to 107 get their own pen colours, with 101 and 107 sharing one; any other type
// draws in black.
ColorRef SectionColor(int SectionType)
{
    switch (SectionType) {
    case 101: return 0xFF0000;   // blue
    case 102: return 0xFFFF00;   // aqua
    case 103: return 0x808000;   // teal
    case 104: return 0x00FFFF;   // yellow
    case 105: return 0xFFFFFF;   // white
    case 106: return 0x000080;   // maroon
    case 107: return 0xFF0000;   // blue
    default: return kBlackPen;
    }
}

// Each field is looked up once by name, and a missing one reads as 0 for every row. The rows come
// in the table's current index and filter order, and the cursor is left at the end.
std::vector<AreaSection> ReadAreaSections(db::TTable &roofs)
{
    db::TField *const fSectionType = roofs.FindField("SectionType");
    db::TField *const fQuadrant = roofs.FindField("quadrant");
    db::TField *const fLevel = roofs.FindField("level");
    db::TField *const fOffset = roofs.FindField("offset");
    db::TField *const fM[5] = {roofs.FindField("M1"), roofs.FindField("M2"), roofs.FindField("M3"),
                               roofs.FindField("M4"), roofs.FindField("M5")};
    db::TField *const fSequence = roofs.FindField("sequence");
    db::TField *const fHinged = roofs.FindField("hinged");
    db::TField *const fSwings = roofs.FindField("swings");
    db::TField *const fDoorType = roofs.FindField("DoorType");

    std::vector<AreaSection> out;
    for (roofs.First(); !roofs.Eof(); roofs.Next()) {
        AreaSection s;
        s.SectionType = intField(fSectionType);
        s.quadrant = intField(fQuadrant);
        s.level = intField(fLevel);
        s.offset = floatField(fOffset);
        s.M1 = floatField(fM[0]);
        s.M2 = floatField(fM[1]);
        s.M3 = floatField(fM[2]);
        s.M4 = floatField(fM[3]);
        s.M5 = floatField(fM[4]);
        s.sequence = intField(fSequence);
        s.hinged = intField(fHinged);
        s.swings = intField(fSwings);
        s.DoorType = intField(fDoorType);
        out.push_back(s);
    }
    return out;
}

void DrawAreaShape(const std::vector<AreaSection> &sections, int HighlightSeq, MetafileCanvas &Canvas, int Left,
                   int Top, int Width, int Height, int XDpi, int YDpi, int PenWidth, bool Fill, bool ColorBySection)
{
    // The fill is painted before anything is measured, so it happens even when the rows give no
    // extent.
    if (Fill)
        Canvas.FillRect(Left, Top, Left + Width - 1, Top + Height);

    // Pass 1: the extent the outline needs, so that it fits the rectangle.
    double MainW = 0, MainD = 0, Margin = 0;
    std::array<double, 4> QuadDepth{0, 0, 0, 0};
    // Each side keeps the deepest section of level 2 or less, while deeper-level rows raise one
    // margin that counts on both sides of each axis. A door bump-out's depth is M1, a window's is
    // 0.5, and other types in the range kDoorBumpOut..kDoor use M2; the remaining types add no
    // extent. The last main body row sets the size.
    for (const AreaSection &s : sections) {
        if (s.SectionType == kMainBody) {
            MainW = s.M2;
            MainD = s.M1;
            continue;
        }
        if (!validQuadrant(s.quadrant))
            continue;
        if (s.SectionType == kOpenBumpOut) {
            QuadDepth[s.quadrant] = std::max(QuadDepth[s.quadrant], s.M1);
        } else if (s.SectionType >= kDoorBumpOut && s.SectionType <= kDoor) {
            const double depth = s.SectionType == kDoorBumpOut ? s.M1 : s.SectionType == kWindow ? 0.5 : s.M2;
            double &raised = s.level > 2 ? Margin : QuadDepth[s.quadrant];
            raised = std::max(raised, depth);
        }
    }
    // For example, a 30 by 20 main body, a 6-foot open bump-out on side 1 and a door bump-out with
    // M1 = 3 on side 0 give TotalW 36 and TotalH 23.
    const double TotalW = 2 * Margin + MainW + QuadDepth[1] + QuadDepth[2];
    const double TotalH = 2 * Margin + MainD + QuadDepth[0] + QuadDepth[3];
    // Without a main body row, or with a NaN extent, nothing is drawn.
    if (!(TotalW > 0) || !(TotalH > 0))
        return;

    // Whole pixels per foot; the axis with the finer resolution gets the reduced factor.
    const double s = std::min(Width / (TotalW * 12), Height / (TotalH * 12));
    int kx = 0, ky = 0;
    if (XDpi < YDpi) {
        kx = truncToInt(12 * s);
        ky = truncToInt(12 * s * XDpi / YDpi);
    } else {
        kx = truncToInt(YDpi > 0 && XDpi > 0 ? 12 * s * YDpi / XDpi : 12 * s);
        ky = truncToInt(12 * s);
    }

    ShapeDrawer drawer(Canvas, Left, Top, kx, ky);
    // The main body starts after the margin and the deepest section on side 1, and Y0 after the
    // margin and side 0.
    drawer.X0 = Margin + QuadDepth[1];
    drawer.X1 = drawer.X0 + MainW;
    drawer.Y0 = Margin + QuadDepth[0];
    drawer.Y1 = drawer.Y0 + MainD;

    // Pass 2: each section in its colour; a level-2 row is the parent of the level-3 rows after it.
    std::optional<Parent> parent;
    for (const AreaSection &sec : sections) {
        ColorRef pen = kBlackPen;
        // Highlighting applies only with ColorBySection; the main body is never turned red.
        if (ColorBySection) {
            pen = SectionColor(sec.SectionType);
            if (sec.sequence == HighlightSeq && sec.SectionType != kMainBody)
                pen = kRedPen;
        }
        // Colour and width are set for each row, so nothing from one section's drawing reaches the
        // next.
        Canvas.Pen.Color = pen;
        Canvas.Pen.Width = PenWidth;
        drawer.section(sec, parent);
        if (sec.level == 2)
            parent = Parent{sec.quadrant, sec.offset, sec.M1, sec.M2};
    }
}

namespace {

// The open table has no "ByOrder" index and its primary key begins with Area and sequence, the
// fields of that index.
bool keyedInDrawingOrder(db::TTable &roofs)
{
    // Any index named ByOrder, in any case, means that index is used.
    const std::vector<std::string> indexes = roofs.IndexNames();
    if (std::any_of(indexes.begin(), indexes.end(), [](const std::string &n) { return db::sameNameNoCase(n, "ByOrder"); }))
        return false;
    // The key field count comes from the Paradox file itself. A read error counts as not keyed,
    // and the index step that follows then reports the table.
    try {
        const paradox::TableInfo info = paradox::Table(roofs.FilePath()).info();
        return info.keyFieldCount >= 2 && roofs.FieldCount() >= 2 && db::sameNameNoCase(roofs.Fields(0).FieldName(), "Area")
            && db::sameNameNoCase(roofs.Fields(1).FieldName(), "sequence");
    } catch (const paradox::Error &) {
        return false;   // the guarded index step reports the table
    }
}

}  // namespace

// A failed open, index change or close shows its box through the guarded step and then throws the
// silent database error.
void DrawAreaShape(const std::string &DatabaseName, int AreaID, int HighlightSeq, MetafileCanvas &Canvas, int Left,
                   int Top, int Width, int Height, int XDpi, int YDpi, int PenWidth, bool Fill, bool ColorBySection)
{
    db::TTable roofs;
    roofs.SetDatabaseName(DatabaseName);
    roofs.SetTableName("roofs.db");
    // The index is chosen on the open table: the dataset layer refuses an index set before
    // opening. A table keyed on Area and sequence is in that order already and cannot carry
    // the index as well (an index may not start with the first key field).
    if (OpenTableGuarded(&roofs, kMsgGeneralDatabaseException))
        RaiseSilentDatabaseError();
    // The index is set only when the key does not already give the Area and sequence order.
    if (!keyedInDrawingOrder(roofs) && SetIndexGuarded(&roofs, "ByOrder", kMsgGeneralDatabaseException))
        RaiseSilentDatabaseError();
    // Only the rows of this AreaID are read; filtering is turned off before the new expression is
    // set and on again after it.
    roofs.SetFiltered(false);
    roofs.SetFilter("Area = " + std::to_string(AreaID));
    roofs.SetFiltered(true);
    const std::vector<AreaSection> sections = ReadAreaSections(roofs);
    if (CloseTableGuarded(&roofs, kMsgGeneralDatabaseException))
        RaiseSilentDatabaseError();
    DrawAreaShape(sections, HighlightSeq, Canvas, Left, Top, Width, Height, XDpi, YDpi, PenWidth, Fill,
                  ColorBySection);
}

}  // namespace sketch
