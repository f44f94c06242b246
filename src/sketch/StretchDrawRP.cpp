#include "sketch/StretchDrawRP.h"

#include "platform/report/TBaseReport.h"
#include "sketch/QKDraw.h"
#include "sketch/QKDrawSurface.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace sketch {

namespace {

constexpr double kMargin = 25;         // sketch inches around the drawn objects when fitting
constexpr double kDimensionGap = 10;   // sketch inches between a line and its label
constexpr double kPointsPerInch = 72;
constexpr int kThickPenDots = 10;

// A stored sketch may hold any finite number. Beyond these bounds a coordinate is clamped rather
// than drawn, so that lengths stay integral and renderers are never handed runaway geometry.
constexpr double kMaxSketchInches = 1e6;
constexpr double kMaxReportInches = 1000;
constexpr double kMaxFontPoints = 2000;

report::Rgb toRgb(TColor color)
{
    const auto c = std::uint32_t(color);
    return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

report::PenStyle toReportPen(TPenStyle style)
{
    switch (style) {
    case TPenStyle::psSolid: return report::PenStyle::Solid;
    case TPenStyle::psDash: return report::PenStyle::Dash;
    case TPenStyle::psDot: return report::PenStyle::Dot;
    case TPenStyle::psDashDot: return report::PenStyle::DashDot;
    case TPenStyle::psDashDotDot: return report::PenStyle::DashDotDot;
    case TPenStyle::psClear: return report::PenStyle::Clear;
    case TPenStyle::psInsideFrame: return report::PenStyle::Solid;
    }
    return report::PenStyle::Solid;
}

report::BrushStyle toReportBrush(TBrushStyle style)
{
    switch (style) {
    case TBrushStyle::bsSolid: return report::BrushStyle::Solid;
    case TBrushStyle::bsClear: return report::BrushStyle::Clear;
    case TBrushStyle::bsHorizontal: return report::BrushStyle::Horizontal;
    case TBrushStyle::bsVertical: return report::BrushStyle::Vertical;
    case TBrushStyle::bsFDiagonal: return report::BrushStyle::FDiagonal;
    case TBrushStyle::bsBDiagonal: return report::BrushStyle::BDiagonal;
    case TBrushStyle::bsCross: return report::BrushStyle::Cross;
    case TBrushStyle::bsDiagCross: return report::BrushStyle::DiagCross;
    }
    return report::BrushStyle::Solid;
}

// The rotation as the report keeps it: the remainder of the division by 360, sign kept.
void setRotation(report::TBaseReport& Report, double degrees)
{
    Report.SetFontRotation(std::fmod(degrees, 360.0));
}

// The object's font size in points at its own resolution.
double fontPoints(const TQKFont& font)
{
    const double pt = double(-font.Height()) * kPointsPerInch / font.PixelsPerInch;
    return std::isfinite(pt) ? pt : 0;
}

// A stored canvas size of 0 gives an unbounded scale; what it maps to is drawn at the origin.
double clampReport(double v)
{
    return std::isnan(v) ? 0 : std::clamp(v, -kMaxReportInches, kMaxReportInches);
}

// The object's four points with every coordinate past the drawable range pulled back to it.
std::array<RealPoint, 4> clampedPoints(const TQKDrawObject& o)
{
    std::array<RealPoint, 4> p = o.RealPts;
    for (RealPoint& q : p) {
        q.X = std::min(q.X, kMaxSketchInches);
        q.Y = std::min(q.Y, kMaxSketchInches);
    }
    return p;
}

bool drawable(const std::array<RealPoint, 4>& p)
{
    return std::all_of(p.begin(), p.end(), [](const RealPoint& q) { return q.X >= 0 && q.Y >= 0; });
}

// Whole feet, an apostrophe and a blank, the remaining inches and the inch mark: 12' 6".
std::string lengthLabel(double dx, double dy)
{
    const auto n = std::int64_t(std::trunc(std::sqrt(dx * dx + dy * dy) + 0.5));
    return std::to_string(n / 12) + "' " + std::to_string(n % 12) + "\"";
}

struct Mapping {
    double Left, Top, MinX, MinY, Scale;
};

class Renderer {
public:
    Renderer(report::TBaseReport& report, const Mapping& m)
        : R(report), M(m)
    {
    }

    void draw(const TQKDrawObject& o, const std::array<RealPoint, 4>& p);

private:
    // Page position of a sketch point.
    double px(double x) const { return (x - M.MinX) * M.Scale; }
    double py(double y) const { return (y - M.MinY) * M.Scale; }
    // Lines in report inches relative to the square's origin.
    void line(double x1, double y1, double x2, double y2)
    {
        R.MoveTo(clampReport(M.Left + x1), clampReport(M.Top + y1));
        R.LineTo(clampReport(M.Left + x2), clampReport(M.Top + y2));
    }
    void textAt(double x, double y, const std::string& text)
    {
        R.GotoXY(clampReport(M.Left + x), clampReport(M.Top + y));
        R.Print(text);
    }
    void dimensionLabel(const TQKDrawObject& o, const std::array<RealPoint, 4>& p);

    report::TBaseReport& R;
    Mapping M;
};

void Renderer::draw(const TQKDrawObject& o, const std::array<RealPoint, 4>& p)
{
    R.SetPenColor(toRgb(o.PenColor));
    R.SetPenStyle(toReportPen(o.PenStyle));
    R.SetPenWidth(1);
    R.SetPenMode(report::PenMode::Copy);
    if (o.Thick)
        R.SetPenWidth(kThickPenDots);
    R.SetBrushColor(toRgb(o.BrushColor));
    R.SetBrushStyle(toReportBrush(o.BrushStyle));

    const TQKFont& font = o.GetFont();
    R.SetFontColor(toRgb(font.Color));
    R.SetFontName(font.Name);
    const double size = std::trunc(double(-font.Height()) * kPointsPerInch * M.Scale + 0.5);
    R.SetFontSize(std::isfinite(size) ? std::clamp(size, -kMaxFontPoints, kMaxFontPoints) : 0);

    const double x1 = px(p[0].X), y1 = py(p[0].Y), x2 = px(p[1].X), y2 = py(p[1].Y);
    switch (o.ObjType) {
    case otRect:
    case otEllipse:
        R.SetTextBKMode(report::TextBKMode::Transparent);
        R.SetBackgroundColor(report::kWhite);
        if (o.ObjType == otRect)
            R.Rectangle(clampReport(M.Left + x1), clampReport(M.Top + y1), clampReport(M.Left + x2),
                        clampReport(M.Top + y2));
        else
            R.Ellipse(clampReport(M.Left + x1), clampReport(M.Top + y1), clampReport(M.Left + x2),
                      clampReport(M.Top + y2));
        break;
    case otText: {
        R.SetTextBKMode(o.BrushStyle == TBrushStyle::bsClear ? report::TextBKMode::Transparent
                                                             : report::TextBKMode::Opaque);
        setRotation(R, o.Angle);
        const double r = R.FontRotation();
        // Turned past half a turn the text's start corner is point 2, else point 4.
        const RealPoint& start = r > 180 && r <= 270 ? p[1] : p[3];
        textAt(px(start.X), py(start.Y), o.Text);
        break;
    }
    case otDimLine:
        line(x1, y1, x2, y2);
        if (o.LineMode >= 1)
            dimensionLabel(o, p);
        break;
    default:
        break;
    }
}

void Renderer::dimensionLabel(const TQKDrawObject& o, const std::array<RealPoint, 4>& p)
{
    const double dy = std::abs(p[0].Y - p[1].Y);
    const double dx = std::abs(p[0].X - p[1].X);
    std::string label;
    if (o.LineMode == 3 || o.LineMode == 4 || !o.Text.empty())
        label = o.Text;
    else
        label = lengthLabel(dx, dy);

    const double S = M.Scale;
    const double t = o.TextLocation * S;
    const double g = kDimensionGap * S;
    const double h = fontPoints(o.GetFont()) * S;
    const double x1 = px(p[0].X), y1 = py(p[0].Y), x2 = px(p[1].X), y2 = py(p[1].Y);
    const double w = R.TextWidth(label);

    enum class Dir { Point, Right, Up, Left, Down, UpRight, UpLeft, DownLeft, DownRight };
    Dir dir;
    if (x1 == x2 && y1 == y2)
        dir = Dir::Point;
    else if (y1 == y2 && x2 > x1)
        dir = Dir::Right;
    else if (x1 == x2 && y1 > y2)
        dir = Dir::Up;
    else if (y1 == y2 && x2 < x1)
        dir = Dir::Left;
    else if (x1 == x2 && y1 < y2)
        dir = Dir::Down;
    else if (y1 > y2 && x2 > x1)
        dir = Dir::UpRight;
    else if (y1 > y2 && x2 < x1)
        dir = Dir::UpLeft;
    else if (y1 < y2 && x2 < x1)
        dir = Dir::DownLeft;
    else
        dir = Dir::DownRight;

    const double atanDeg = dx > 0 ? std::atan(dy / dx) / kDegToRad : 90;
    double cx = x1, cy = y1;
    double rotation = 0;
    bool side = false;
    switch (dir) {
    case Dir::Point: break;
    case Dir::Right: cx = x1 + S * dx / 2; side = t > 0; break;
    case Dir::Up: cy = y1 - S * dy / 2; rotation = 90; side = t > 0; break;
    case Dir::Left: cx = x1 - S * dx / 2; side = t >= 0; break;
    case Dir::Down: cy = y1 + S * dy / 2; rotation = 90; side = t >= 0; break;
    case Dir::UpRight:
        cx = x1 + S * dx / 2, cy = y1 - S * dy / 2;
        rotation = std::trunc(atanDeg), side = t > 0;
        break;
    case Dir::UpLeft:
        cx = x1 - S * dx / 2, cy = y1 - S * dy / 2;
        rotation = std::trunc(180 - atanDeg), side = t > 0;
        break;
    case Dir::DownLeft:
        cx = x1 - S * dx / 2, cy = y1 + S * dy / 2;
        rotation = std::trunc(atanDeg), side = t >= 0;
        break;
    case Dir::DownRight:
        cx = x1 + S * dx / 2, cy = y1 + S * dy / 2;
        rotation = std::trunc(180 - atanDeg), side = t >= 0;
        break;
    }
    setRotation(R, rotation);

    // Offset direction: across the line, towards the label's side.
    double ux = 0, uy = 0;
    switch (dir) {
    case Dir::Point: break;
    case Dir::Right:
    case Dir::Left: uy = 1; break;
    case Dir::Up:
    case Dir::Down: ux = 1; break;
    default: {
        const double phi = (90 - R.FontRotation()) * kDegToRad;
        ux = std::cos(phi), uy = std::sin(phi);
        break;
    }
    }
    const double sigma = side ? 1 : -1;
    const double d0 = side ? t + g : t - g;
    const double d1 = d0 + sigma * h;
    const double dm = d0 + sigma * h / 2;

    if (o.LineMode == 2 || o.LineMode == 4)
        setRotation(R, R.FontRotation() + 180);
    const double r = R.FontRotation() * kDegToRad;
    const double cosr = std::cos(r), sinr = std::sin(r);

    // A line of no length has no direction to set its marks off by: it shows only its label.
    if (dir != Dir::Point) {
        R.SetPenColor(report::kBlack);
        R.SetPenStyle(report::PenStyle::Dot);
        R.SetPenWidth(1);
        R.SetPenMode(report::PenMode::Copy);
        line(x1 + d0 * ux, y1 + d0 * uy, x1 + d1 * ux, y1 + d1 * uy);
        line(x2 + d0 * ux, y2 + d0 * uy, x2 + d1 * ux, y2 + d1 * uy);

        const double ox = dm * ux, oy = dm * uy;
        const double halfW = w / 2;
        switch (dir) {
        case Dir::Right:
            line(x1 + ox, y1 + oy, cx - cosr * halfW + ox, y1 + oy);
            line(x2 + ox, y2 + oy, cx + cosr * halfW + ox, y2 + oy);
            break;
        case Dir::Left:
            line(x1 + ox, y1 + oy, cx + cosr * halfW + ox, y1 + oy);
            line(x2 + ox, y2 + oy, cx - cosr * halfW + ox, y2 + oy);
            break;
        case Dir::Up:
            line(x1 + ox, y1 + oy, x1 + ox, cy + sinr * halfW + oy);
            line(x2 + ox, y2 + oy, x2 + ox, cy - sinr * halfW + oy);
            break;
        case Dir::Down:
            line(x1 + ox, y1 + oy, x1 + ox, cy - sinr * halfW + oy);
            line(x2 + ox, y2 + oy, x2 + ox, cy + sinr * halfW + oy);
            break;
        default:
            line(x1 + ox, y1 + oy, x2 + ox, y2 + oy);
            break;
        }
        cx += ox, cy += oy;
    }

    const double x = cx - cosr * w / 2 + sinr * h / 2;
    const double y = cy + sinr * w / 2 + cosr * h / 2;
    R.SetTextBKMode(report::TextBKMode::Opaque);
    R.SetBackgroundColor(report::kWhite);
    textAt(x, y, label);
}

}  // namespace

void StretchDrawSketch(const TQKDrawSurface& Sketch, report::TBaseReport& Report, double Left,
                       double Top, double Width, double Height)
{
    const report::PenSpec savedPen = Report.Pen();
    const report::BrushSpec savedBrush = Report.Brush();
    const double savedRotation = Report.FontRotation();
    const double savedSize = Report.FontSize();
    const report::Rgb savedColor = Report.FontColor();
    const report::TextBKMode savedBkMode = Report.GetTextBKMode();
    const std::string savedName = Report.FontName();

    const double side = Width >= Height ? Height : Width;
    Report.SetTextBKMode(report::TextBKMode::Transparent);
    Report.SetBackgroundColor(report::kWhite);

    double extent = Sketch.VirtualSize();
    double minX = 0, minY = 0;
    if (Sketch.StretchPrinting) {
        minX = minY = Sketch.VirtualSize();
        double maxX = 0, maxY = 0;
        for (const auto& object : Sketch.GetObjects()) {
            const auto p = clampedPoints(*object);
            if (!drawable(p))
                continue;
            if (object->ObjType == otDimLine && object->LineMode >= 1) {
                const double m = std::abs(double(object->TextLocation)) + kDimensionGap + fontPoints(object->GetFont());
                maxX = std::max({maxX, p[0].X + m, p[1].X + m});
                maxY = std::max({maxY, p[0].Y + m, p[1].Y + m});
                minX = std::min({minX, p[0].X - m, p[1].X - m});
                minY = std::min({minY, p[0].Y - m, p[1].Y - m});
            } else {
                maxX = std::max({maxX, p[0].X, p[1].X, p[2].X, p[3].X});
                maxY = std::max({maxY, p[0].Y, p[1].Y, p[2].Y, p[3].Y});
                minX = std::min({minX, p[0].X, p[1].X});
                minY = std::min({minY, p[0].Y, p[1].Y});
            }
            // Derived points of exactly 0 are points never set: they do not lower a minimum.
            for (int i = 2; i < 4; ++i) {
                if (p[i].X > 0)
                    minX = std::min(minX, p[i].X);
                if (p[i].Y > 0)
                    minY = std::min(minY, p[i].Y);
            }
        }
        minX -= kMargin;
        minY -= kMargin;
        extent = std::max(maxX - minX, maxY - minY) + kMargin;
    }

    Renderer renderer(Report, Mapping{Left, Top, minX, minY, side / extent});
    for (const auto& object : Sketch.GetObjects()) {
        const auto p = clampedPoints(*object);
        if (drawable(p))
            renderer.draw(*object, p);
    }

    Report.SetFontName(savedName);
    Report.SetFontColor(savedColor);
    Report.SetFontSize(savedSize);
    Report.SetFontRotation(savedRotation);
    Report.SetTextBKMode(savedBkMode);
    Report.SetPenSpec(savedPen);
    Report.SetBrushSpec(savedBrush);
}

void StretchDrawSketch(const TQKDraw& Sketch, report::TBaseReport& Report, double Left, double Top,
                       double Width, double Height)
{
    StretchDrawSketch(Sketch.Surface(), Report, Left, Top, Width, Height);
}

}  // namespace sketch
