// Drawing of a dimension line: the line, and for labelled modes the label with its two
// extension ticks and the dotted line that carries it, plus the hit band the editor tests.
#include "sketch/QKDrawObjects.h"

#include <cmath>
#include <cstdlib>

namespace sketch {

std::string TQKDrawDimLineObject::LabelText() const
{
    if (LineMode == 3 || LineMode == 4 || !Text.empty())
        return Text;
    return FeetInchText(std::hypot(RealPts[1].X - RealPts[0].X, RealPts[1].Y - RealPts[0].Y));
}

namespace {

// s × n × distance with each component truncated towards zero on its own.
ScreenPoint offsetAlong(double nx, double ny, int side, double distance)
{
    return {int(std::trunc(side * nx * distance)), int(std::trunc(side * ny * distance))};
}

ScreenPoint plus(ScreenPoint a, ScreenPoint b) { return {a.X + b.X, a.Y + b.Y}; }
ScreenPoint minus(ScreenPoint a, ScreenPoint b) { return {a.X - b.X, a.Y - b.Y}; }

}  // namespace

void TQKDrawDimLineObject::Draw(SketchCanvas& Canvas, double Zoom)
{
    if (!Visible)
        return;
    const int gap = int(std::trunc(Zoom * 10));
    int loc = RoundToInt(Zoom * TextLocation);
    const std::string label = LabelText();

    const ScreenPoint p1 = screenImage(RealPts[0], Zoom);
    const ScreenPoint p2 = screenImage(RealPts[1], Zoom);
    const int dx = std::abs(p2.X - p1.X);
    const int dy = std::abs(p1.Y - p2.Y);

    ApplyStyle(Canvas);
    applyZoomedFont(Canvas, Zoom);
    Canvas.Brush.Style = TBrushStyle::bsClear;
    int tw = Canvas.TextWidth(label);
    int th = Canvas.TextHeight(label);
    if (LineMode == 0) {
        tw = th = 0;
        loc = 2;
    }

    // Line angle (undirected, 0 <= theta < 180), label centre at the middle, and the side rule:
    // a threshold of 1 for lines drawn rightward or upward, 0 for leftward or downward, so a
    // TextLocation of 0 puts the label on the left of the drawing direction.
    int theta = 0;
    int cx = p1.X, cy = p1.Y;
    int threshold = 1;
    const bool point = p1 == p2;
    if (point) {
        // angle 0, centred on the point
    } else if (p1.Y == p2.Y) {
        cx = p1.X < p2.X ? p1.X + dx / 2 : p1.X - dx / 2;
        threshold = p1.X < p2.X ? 1 : 0;
    } else if (p1.X == p2.X) {
        theta = 90;
        cy = p1.Y < p2.Y ? p1.Y + dy / 2 : p1.Y - dy / 2;
        threshold = p2.Y < p1.Y ? 1 : 0;
    } else {
        const int a = int(std::trunc(std::atan(double(dy) / dx) / kDegToRad));
        const bool right = p2.X > p1.X, up = p2.Y < p1.Y;
        theta = (right == up) ? a : 180 - a;
        cx = right ? p1.X + dx / 2 : p1.X - dx / 2;
        cy = up ? p1.Y - dy / 2 : p1.Y + dy / 2;
        threshold = up ? 1 : 0;
    }

    ScreenPoint t0, t1, mid;
    if (!point) {
        const double nx = std::sin(theta * kDegToRad), ny = std::cos(theta * kDegToRad);
        const int side = loc < threshold ? -1 : 1;
        const int d = side > 0 ? loc + gap : loc - gap;
        const int D = std::abs(d);
        t0 = offsetAlong(nx, ny, side, D);
        t1 = offsetAlong(nx, ny, side, D + th);
        mid = offsetAlong(nx, ny, side, D + th / 2);
        cx += mid.X;
        cy += mid.Y;
    }

    int labelAngle = theta;
    if (LineMode == 2 || LineMode == 4)
        labelAngle += 180;

    const ScreenPoint off{OffsetX, OffsetY};
    if (LineMode != 0) {
        Canvas.Pen = {clGray, TPenStyle::psDot, 1};
        auto line = [&](ScreenPoint a, ScreenPoint b) {
            a = plus(a, off);
            b = plus(b, off);
            Canvas.Line(a.X, a.Y, b.X, b.Y);
        };
        line(plus(p1, t0), plus(p1, t1));
        line(plus(p2, t0), plus(p2, t1));
        line(plus(p1, mid), plus(p2, mid));
    }

    if (LineMode == 0)
        RegPts = {minus(p1, t1), plus(p1, t1), plus(p2, t1), minus(p2, t1)};
    else
        RegPts = {p1, plus(p1, t1), plus(p2, t1), p2};

    ApplyStyle(Canvas);
    Canvas.Line(p1.X + OffsetX, p1.Y + OffsetY, p2.X + OffsetX, p2.Y + OffsetY);

    if (LineMode != 0) {
        ApplyStyle(Canvas);
        applyZoomedFont(Canvas, Zoom);
        const double r = labelAngle * kDegToRad;
        // The rotated text's top-left corner that centres it on (cx, cy).
        const int ox = cx - int(std::trunc(std::cos(r) * tw / 2.0)) - int(std::trunc(std::sin(r) * th / 2.0));
        const int oy = cy + int(std::trunc(std::sin(r) * tw / 2.0)) - int(std::trunc(std::cos(r) * th / 2.0));
        Canvas.Brush = {clWhite, TBrushStyle::bsSolid};
        Canvas.FontEscapement = labelAngle * 10;
        Canvas.TextOut(ox + OffsetX, oy + OffsetY, label);
        Canvas.FontEscapement = 0;
    }

    if (Selected) {
        if (LineMode == 0) {
            DrawHandleAtPoint(Canvas, p1.X, p1.Y, Zoom);
            DrawHandleAtPoint(Canvas, p2.X, p2.Y, Zoom);
        } else {
            drawHandles(Canvas, Zoom);
        }
    }
}

}  // namespace sketch
