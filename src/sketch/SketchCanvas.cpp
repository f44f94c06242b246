#include "sketch/SketchCanvas.h"

#include "platform/text/Cp1252.h"

#include <QFontMetrics>
#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace sketch {

QColor toQColor(TColor color)
{
    return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

int TQKFont::Height() const
{
    // Windows rounds the points-to-pixels product to the nearest pixel.
    return -int(std::lround(double(Size) * PixelsPerInch / 72.0));
}

namespace {

Qt::PenStyle qtPenStyle(TPenStyle style)
{
    switch (style) {
    case TPenStyle::psDash: return Qt::DashLine;
    case TPenStyle::psDot: return Qt::DotLine;
    case TPenStyle::psDashDot: return Qt::DashDotLine;
    case TPenStyle::psDashDotDot: return Qt::DashDotDotLine;
    case TPenStyle::psClear: return Qt::NoPen;
    case TPenStyle::psSolid:
    case TPenStyle::psInsideFrame: break;
    }
    return Qt::SolidLine;
}

Qt::BrushStyle qtBrushStyle(TBrushStyle style)
{
    switch (style) {
    case TBrushStyle::bsClear: return Qt::NoBrush;
    case TBrushStyle::bsHorizontal: return Qt::HorPattern;
    case TBrushStyle::bsVertical: return Qt::VerPattern;
    case TBrushStyle::bsFDiagonal: return Qt::FDiagPattern;
    case TBrushStyle::bsBDiagonal: return Qt::BDiagPattern;
    case TBrushStyle::bsCross: return Qt::CrossPattern;
    case TBrushStyle::bsDiagCross: return Qt::DiagCrossPattern;
    case TBrushStyle::bsSolid: break;
    }
    return Qt::SolidPattern;
}

QRect normalisedBox(int x1, int y1, int x2, int y2)
{
    return QRect(QPoint(std::min(x1, x2), std::min(y1, y2)), QPoint(std::max(x1, x2), std::max(y1, y2)));
}

}  // namespace

SketchCanvas::SketchCanvas(QPainter& painter)
    : m_painter(painter)
{
    m_painter.setRenderHint(QPainter::Antialiasing, false);
    m_painter.setBackgroundMode(Qt::TransparentMode);
}

void SketchCanvas::applyPen()
{
    QPen pen(toQColor(Pen.Color));
    pen.setStyle(qtPenStyle(Pen.Style));
    pen.setWidth(std::max(1, Pen.Width));
    if (Pen.Width > 1) {
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
    } else {
        pen.setCapStyle(Qt::FlatCap);
    }
    m_painter.setPen(pen);
}

void SketchCanvas::applyBrush()
{
    m_painter.setBrush(QBrush(toQColor(Brush.Color), qtBrushStyle(Brush.Style)));
}

QFont SketchCanvas::qfont() const
{
    QFont f(text::toQString(Font.Name));
    TQKFont sized = Font;
    sized.PixelsPerInch = 96;
    f.setPixelSize(std::max(1, std::abs(sized.Height())));
    f.setBold(Font.Style & fsBold);
    f.setItalic(Font.Style & fsItalic);
    f.setUnderline(Font.Style & fsUnderline);
    f.setStrikeOut(Font.Style & fsStrikeOut);
    return f;
}

void SketchCanvas::Rectangle(int x1, int y1, int x2, int y2)
{
    const QRect box = normalisedBox(x1, y1, x2, y2);
    const int w = box.width() - 1;  // QRect counts the far edge in; these boxes leave it out
    const int h = box.height() - 1;
    if (w <= 0 || h <= 0)
        return;
    applyPen();
    applyBrush();
    // A stroked QRect covers size + 1 pixels, so the outline ends just inside the far edge.
    m_painter.drawRect(QRect(box.left(), box.top(), w - 1, h - 1));
}

void SketchCanvas::Ellipse(int x1, int y1, int x2, int y2)
{
    const QRect box = normalisedBox(x1, y1, x2, y2);
    const int w = box.width() - 1;
    const int h = box.height() - 1;
    if (w <= 0 || h <= 0)
        return;
    applyPen();
    applyBrush();
    m_painter.drawEllipse(QRect(box.left(), box.top(), w - 1, h - 1));
}

void SketchCanvas::Line(int x1, int y1, int x2, int y2)
{
    applyPen();
    m_painter.drawLine(x1, y1, x2, y2);
}

void SketchCanvas::SetPixel(int x, int y, TColor color)
{
    m_painter.fillRect(QRect(x, y, 1, 1), toQColor(color));
}

void SketchCanvas::TextOut(int x, int y, const std::string& text)
{
    const QFont f = qfont();
    const QFontMetrics fm(f);
    const QString s = text::toQString(text);
    m_painter.save();
    m_painter.translate(x, y);
    m_painter.rotate(-FontEscapement / 10.0);
    if (Brush.Style != TBrushStyle::bsClear)
        m_painter.fillRect(QRect(0, 0, fm.horizontalAdvance(s), fm.height()), toQColor(Brush.Color));
    m_painter.setPen(toQColor(Font.Color));
    m_painter.setFont(f);
    m_painter.drawText(0, fm.ascent(), s);
    m_painter.restore();
}

int SketchCanvas::TextWidth(const std::string& text) const
{
    return QFontMetrics(qfont()).horizontalAdvance(text::toQString(text));
}

int SketchCanvas::TextHeight(const std::string&) const
{
    return QFontMetrics(qfont()).height();
}

void SketchCanvas::FillRegion(const QRegion& region, TColor color, TBrushStyle style)
{
    if (style == TBrushStyle::bsClear)
        return;
    const QBrush brush(toQColor(color), qtBrushStyle(style));
    for (const QRect& r : region)
        m_painter.fillRect(r, brush);
}

void SketchCanvas::FrameRegion(const QRegion& region, TColor color)
{
    // The frame is every pixel of the region with a four-way neighbour outside it.
    const QRegion inner = region.intersected(region.translated(1, 0))
                              .intersected(region.translated(-1, 0))
                              .intersected(region.translated(0, 1))
                              .intersected(region.translated(0, -1));
    const QColor c = toQColor(color);
    for (const QRect& r : region.subtracted(inner))
        m_painter.fillRect(r, c);
}

}  // namespace sketch
