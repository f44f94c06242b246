#include "sketch/QKDrawObjects.h"

#include "platform/text/NumberText.h"

#include <QPolygon>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace sketch {

int RoundToInt(double x)
{
    const double t = std::trunc(x + 0.5);
    // NaN fails both comparisons and is refused with the out-of-range values.
    if (!(t >= double(std::numeric_limits<int>::min()) && t <= double(std::numeric_limits<int>::max())))
        throw std::range_error("Range check error");
    return int(t);
}

std::string FeetInchText(double inches)
{
    const double feet = std::trunc(inches / 12);
    const double rest = std::round(inches - feet * 12);
    std::string inchText = text::formatFloat(rest == 0 ? 0.0 : rest, text::FloatStyle::Fixed, 0);
    if (inchText.size() < 2)
        inchText.insert(0, 1, ' ');
    return text::formatFloat(feet == 0 ? 0.0 : feet, text::FloatStyle::Fixed, 0) + "' " + inchText + "\"";
}

// --- TQKDrawObject ---

void TQKDrawObject::Draw(SketchCanvas&, double) {}

bool TQKDrawObject::Hit(double Zoom, double X, double Y) const
{
    QPolygon outline;
    for (const ScreenPoint& p : RegPts)
        outline << QPoint(p.X, p.Y);
    // A polygon region, like the platform's, takes in the top and left edges and leaves out the
    // bottom and right ones; QPolygon::containsPoint would count all edges.
    return QRegion(outline, Qt::WindingFill).contains(QPoint(RoundToInt(X * Zoom), RoundToInt(Y * Zoom)));
}

void TQKDrawObject::SetPoints(double X1, double Y1, double X2, double Y2)
{
    RealPts[0] = {X1, Y1};
    RealPts[1] = {X2, Y2};
}

bool TQKDrawObject::HandleHit(double Zoom, double X, double Y)
{
    if (ObjType == otText)
        return false;
    const double x1 = RealPts[0].X, y1 = RealPts[0].Y, x2 = RealPts[1].X, y2 = RealPts[1].Y;
    const struct { double cx, cy, ax, ay; } corners[] = {
        {x1, y1, x2, y2},
        {x2, y2, x1, y1},
        {x1, y2, x2, y1},
        {x2, y1, x1, y2},
    };
    bool hit = false;
    for (const auto& c : corners) {
        if (std::abs(c.cx - X) * Zoom < 5 && std::abs(c.cy - Y) * Zoom < 5) {
            AnchorX = c.ax;
            AnchorY = c.ay;
            hit = true;
        }
    }
    return hit;
}

void TQKDrawObject::Paint(SketchCanvas& Canvas, double Zoom)
{
    OffsetX = 0;
    OffsetY = 0;
    Draw(Canvas, Zoom);
}

void TQKDrawObject::OffPaint(SketchCanvas& Canvas, int offsetX, int offsetY, double Zoom)
{
    Selected = false;
    OffsetX = offsetX;
    OffsetY = offsetY;
    struct Reset {
        TQKDrawObject* o;
        ~Reset() { o->OffsetX = o->OffsetY = 0; }
    } reset{this};
    Draw(Canvas, Zoom);
}

bool TQKDrawObject::BndsHit(double, double X1, double Y1, double X2, double Y2) const
{
    const double left = std::min(X1, X2), right = std::max(X1, X2);
    const double top = std::min(Y1, Y2), bottom = std::max(Y1, Y2);
    auto inside = [&](const RealPoint& p) { return p.X > left && p.X < right && p.Y > top && p.Y < bottom; };
    return inside(RealPts[0]) && inside(RealPts[1]);
}

void TQKDrawObject::DrawHandleAtPoint(SketchCanvas& Canvas, int X, int Y, double)
{
    Canvas.Brush = {clRed, TBrushStyle::bsSolid};
    Canvas.Pen = {clRed, TPenStyle::psSolid, 1};
    Canvas.Rectangle(X - 2, Y - 2, X + 2, Y + 2);
}

void TQKDrawObject::ApplyStyle(SketchCanvas& Canvas) const
{
    Canvas.Brush.Style = BrushStyle;
    if (BrushStyle != TBrushStyle::bsClear)
        Canvas.Brush.Color = BrushColor;
    Canvas.Pen.Style = PenStyle;
    if (Thick) {
        Canvas.Pen.Width = 3;
        Canvas.Pen.Style = TPenStyle::psSolid;
    } else {
        Canvas.Pen.Width = 1;
    }
    if (Canvas.Pen.Style != TPenStyle::psClear)
        Canvas.Pen.Color = PenColor;
}

ScreenPoint TQKDrawObject::screenImage(const RealPoint& p, double Zoom) const
{
    return {RoundToInt(p.X * Zoom), RoundToInt(p.Y * Zoom)};
}

void TQKDrawObject::applyZoomedFont(SketchCanvas& Canvas, double Zoom) const
{
    Canvas.Font = m_font;
    const int size = RoundToInt(m_font.Size * Zoom);
    Canvas.Font.Size = size == 0 ? 1 : size;
}

void TQKDrawObject::drawHandles(SketchCanvas& Canvas, double Zoom)
{
    for (const ScreenPoint& p : RegPts)
        DrawHandleAtPoint(Canvas, p.X, p.Y, Zoom);
}

void TQKDrawObject::drawBox(SketchCanvas& Canvas, double Zoom, bool elliptic)
{
    RealPts[2] = {RealPts[0].X, RealPts[1].Y};
    RealPts[3] = {RealPts[1].X, RealPts[0].Y};
    // Along the box's edges: real points 1, 3, 2, 4.
    RegPts[0] = screenImage(RealPts[0], Zoom);
    RegPts[1] = screenImage(RealPts[2], Zoom);
    RegPts[2] = screenImage(RealPts[1], Zoom);
    RegPts[3] = screenImage(RealPts[3], Zoom);
    ApplyStyle(Canvas);

    const int left = std::min(RegPts[0].X, RegPts[2].X), right = std::max(RegPts[0].X, RegPts[2].X);
    const int top = std::min(RegPts[0].Y, RegPts[2].Y), bottom = std::max(RegPts[0].Y, RegPts[2].Y);
    // The far edges are exclusive, so a box of no width still owns one column of pixels.
    const QRect area(left + OffsetX, top + OffsetY, right - left + 1, bottom - top + 1);
    Region = QRegion(area, elliptic ? QRegion::Ellipse : QRegion::Rectangle);

    if (Visible) {
        const int x1 = RegPts[0].X + OffsetX, y1 = RegPts[0].Y + OffsetY;
        const int x2 = RegPts[2].X + OffsetX, y2 = RegPts[2].Y + OffsetY;
        if (elliptic)
            Canvas.Ellipse(x1, y1, x2, y2);
        else
            Canvas.Rectangle(x1, y1, x2, y2);
    }
    if (Selected)
        drawHandles(Canvas, Zoom);
}

// --- kinds ---

void TQKDrawRectObject::Draw(SketchCanvas& Canvas, double Zoom)
{
    drawBox(Canvas, Zoom, false);
}

void TQKDrawEllipseObject::Draw(SketchCanvas& Canvas, double Zoom)
{
    drawBox(Canvas, Zoom, true);
}

void TQKDrawTextObject::Draw(SketchCanvas& Canvas, double Zoom)
{
    if (!Visible)
        return;
    const ScreenPoint origin = screenImage(RealPts[0], Zoom);
    ApplyStyle(Canvas);
    applyZoomedFont(Canvas, Zoom);
    Canvas.FontEscapement = Angle * 10;
    Canvas.TextOut(origin.X + OffsetX, origin.Y + OffsetY, Text);
    const double w = Canvas.TextWidth(Text) / Zoom;
    const double h = Canvas.TextHeight(Text) / Zoom;
    Canvas.FontEscapement = 0;

    PlaceTextBox(w, h);
    for (int i = 0; i < 4; ++i)
        RegPts[i] = screenImage(RealPts[i], Zoom);
    if (Selected)
        drawHandles(Canvas, Zoom);
}

void TQKDrawTextObject::PlaceTextBox(double w, double h)
{
    const double x1 = RealPts[0].X, y1 = RealPts[0].Y;
    RealPoint& p2 = RealPts[1];
    RealPoint& p3 = RealPts[2];
    RealPoint& p4 = RealPts[3];
    const int angle = Angle;
    // Between 180 and 270 degrees points 2 and 4 change roles (point 2 becomes the rotated
    // bottom-left corner); page printing starts such texts at point 2 to match.
    if (angle == 0 || angle == 360) {
        p2 = {x1 + w, y1};
        p3 = {x1 + w, y1 + h};
        p4 = {x1, y1 + h};
    } else if (angle >= 1 && angle <= 89) {
        const double a = angle * kDegToRad, c = std::cos(a), s = std::sin(a);
        p2 = {x1 + w * c, y1 - w * s};
        p3 = {x1 + w * c + h * s, y1 + h * c - w * s};
        p4 = {x1 + h * s, y1 + h * c};
    } else if (angle == 90) {
        p2 = {x1, y1 - w};
        p3 = {x1 + h, y1 - w};
        p4 = {x1 + h, y1};
    } else if (angle >= 91 && angle <= 179) {
        const double a = (angle - 90) * kDegToRad, c = std::cos(a), s = std::sin(a);
        p2 = {x1 - w * s, y1 - w * c};
        p3 = {x1 + h * c - w * s, y1 - w * c - h * s};
        p4 = {x1 + h * c, y1 - h * s};
    } else if (angle == 180) {
        p2 = {x1 - w, y1};
        p3 = {x1 - w, y1 - h};
        p4 = {x1, y1 - h};
    } else if (angle >= 181 && angle <= 269) {
        const double a = (angle - 180) * kDegToRad, c = std::cos(a), s = std::sin(a);
        p2 = {x1 - h * s, y1 - h * c};
        p3 = {x1 - w * c - h * s, y1 - h * c + w * s};
        p4 = {x1 - w * c, y1 + w * s};
    } else if (angle == 270) {
        p2 = {x1 - h, y1};
        p3 = {x1 - h, y1 + w};
        p4 = {x1, y1 + w};
    } else if (angle >= 271 && angle <= 359) {
        const double a = (angle - 270) * kDegToRad, c = std::cos(a), s = std::sin(a);
        p2 = {x1 + w * s, y1 + w * c};
        p3 = {x1 + w * s - h * c, y1 + w * c + h * s};
        p4 = {x1 - h * c, y1 + h * s};
    }
}

}  // namespace sketch
