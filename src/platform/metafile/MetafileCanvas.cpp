#include "platform/metafile/MetafileCanvas.h"

#include "platform/report/FontMetrics.h"

#include <cmath>
#include <numbers>

namespace metafile {

report::Rgb toRgb(ColorRef color)
{
    return ((color & 0xFF) << 16) | (color & 0xFF00) | ((color >> 16) & 0xFF);
}

MetafileCanvas::MetafileCanvas(Metafile &target, int pixelsPerInch, QSize size)
    : m_target(&target), m_ppi(pixelsPerInch > 0 ? pixelsPerInch : 96)
{
    if (!size.isEmpty())
        m_target->frame = QRectF(0, 0, size.width(), size.height());
}

void MetafileCanvas::add(report::Command command) { m_target->commands.push_back(std::move(command)); }

void MetafileCanvas::syncPenBrush()
{
    const report::PenSpec pen{toRgb(Pen.Color), double(Pen.Width < 0 ? 0 : Pen.Width), Pen.Style, Pen.Mode};
    if (!m_havePen || !(pen == m_lastPen)) {
        m_havePen = true;
        m_lastPen = pen;
        add(report::cmd::SetPen{pen});
    }
    const report::BrushSpec brush{toRgb(Brush.Color), Brush.Style};
    if (!m_haveBrush || !(brush == m_lastBrush)) {
        m_haveBrush = true;
        m_lastBrush = brush;
        add(report::cmd::SetBrush{brush});
    }
}

void MetafileCanvas::LineTo(int x, int y)
{
    syncPenBrush();
    add(report::cmd::Shape{report::cmd::ShapeKind::Line, pt(m_penPos.x(), m_penPos.y()), pt(x, y), {}, {}});
    m_penPos = {x, y};
}

void MetafileCanvas::Rectangle(int x1, int y1, int x2, int y2)
{
    syncPenBrush();
    add(report::cmd::Shape{report::cmd::ShapeKind::Rectangle, pt(x1, y1), pt(x2, y2), {}, {}});
}

void MetafileCanvas::RoundRect(int x1, int y1, int x2, int y2, int cornerW, int cornerH)
{
    syncPenBrush();
    add(report::cmd::Shape{report::cmd::ShapeKind::RoundRect, pt(x1, y1), pt(x2, y2), pt(cornerW, cornerH), {}});
}

void MetafileCanvas::Ellipse(int x1, int y1, int x2, int y2)
{
    syncPenBrush();
    add(report::cmd::Shape{report::cmd::ShapeKind::Ellipse, pt(x1, y1), pt(x2, y2), {}, {}});
}

void MetafileCanvas::Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4)
{
    syncPenBrush();
    add(report::cmd::Shape{report::cmd::ShapeKind::Arc, pt(x1, y1), pt(x2, y2), pt(x3, y3), pt(x4, y4)});
}

void MetafileCanvas::Chord(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4)
{
    syncPenBrush();
    add(report::cmd::Shape{report::cmd::ShapeKind::Chord, pt(x1, y1), pt(x2, y2), pt(x3, y3), pt(x4, y4)});
}

void MetafileCanvas::Pie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4)
{
    syncPenBrush();
    add(report::cmd::Shape{report::cmd::ShapeKind::Pie, pt(x1, y1), pt(x2, y2), pt(x3, y3), pt(x4, y4)});
}

void MetafileCanvas::Polygon(const std::vector<QPoint> &points)
{
    if (points.size() < 2)
        return;
    syncPenBrush();
    report::cmd::Poly poly{report::cmd::PolyKind::Polygon, {}};
    auto &outline = poly.outlines.emplace_back();
    for (const QPoint &p : points)
        outline.push_back(pt(p.x(), p.y()));
    add(std::move(poly));
}

void MetafileCanvas::Polyline(const std::vector<QPoint> &points)
{
    if (points.size() < 2)
        return;
    syncPenBrush();
    report::cmd::Poly poly{report::cmd::PolyKind::Polyline, {}};
    auto &outline = poly.outlines.emplace_back();
    for (const QPoint &p : points)
        outline.push_back(pt(p.x(), p.y()));
    add(std::move(poly));
}

void MetafileCanvas::FillRect(int left, int top, int right, int bottom)
{
    syncPenBrush();
    add(report::cmd::Shape{report::cmd::ShapeKind::FillRect, pt(left, top), pt(right, bottom), {}, {}});
}

report::FontSpec MetafileCanvas::fontInPoints() const
{
    report::FontSpec f;
    f.name = Font.Name;
    f.sizePt = Font.Size;
    f.bold = Font.Bold;
    f.italic = Font.Italic;
    f.underline = Font.Underline;
    f.strikeout = Font.StrikeOut;
    f.color = toRgb(Font.Color);
    f.rotationDeg = Font.Orientation / 10.0;
    return f;
}

void MetafileCanvas::TextOut(int x, int y, const std::string &text)
{
    if (text.empty())
        return;
    const report::FontSpec points = fontInPoints();
    // Recorded in units: the em height in pixels of this device.
    report::FontSpec recorded = points;
    recorded.sizePt = points.sizePt * m_ppi / 72.0;
    if (!m_haveFont || !(recorded == m_lastFont)) {
        m_haveFont = true;
        m_lastFont = recorded;
        add(report::cmd::SetFont{recorded});
    }
    const report::cmd::SetTextBackground bk{Brush.Style != report::BrushStyle::Clear, toRgb(Brush.Color)};
    if (!m_haveBk || !(bk == m_lastBk)) {
        m_haveBk = true;
        m_lastBk = bk;
        add(bk);
    }
    // The page model places text by its baseline start: one ascent below the top-left corner,
    // measured across the turned text.
    const double ascent = report::FontMetrics::ascentIn(points) * m_ppi;
    const double angle = points.rotationDeg * std::numbers::pi / 180.0;
    add(report::cmd::Text{x + ascent * std::sin(angle), y + ascent * std::cos(angle), text});
}

int MetafileCanvas::TextWidth(const std::string &text) const
{
    return int(std::lround(report::FontMetrics::textWidthIn(fontInPoints(), text) * m_ppi));
}

int MetafileCanvas::TextHeight(const std::string &) const
{
    const report::FontSpec f = fontInPoints();
    return int(std::lround((report::FontMetrics::ascentIn(f) + report::FontMetrics::descentIn(f)) * m_ppi));
}

}  // namespace metafile
