#include "platform/report/PagePainter.h"

#include "platform/report/FontMetrics.h"
#include "platform/text/Cp1252.h"

#include <QGlyphRun>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <array>
#include <cmath>
#include <map>
#include <tuple>

namespace report {
namespace {

QColor qcolor(Rgb c) { return QColor(int(c >> 16 & 0xFF), int(c >> 8 & 0xFF), int(c & 0xFF)); }

// A font at one resolution with the glyph of each code page character (0: none, or a control
// character) and its advance in device pixels, our own cached widths: plain text is then drawn
// as a run of glyphs without shaping each string again.
struct GlyphTable {
    QRawFont raw;
    std::array<quint32, 256> glyph{};
    std::array<double, 256> advance{};
};

const GlyphTable &glyphTable(const FontSpec &font, double dpi)
{
    // Per thread: a raw font belongs to the thread that made it.
    thread_local std::map<std::tuple<std::string, bool, bool, double, double>, GlyphTable> cache;
    const auto key = std::make_tuple(font.name, font.bold, font.italic, font.sizePt, dpi);
    if (auto it = cache.find(key); it != cache.end())
        return it->second;
    GlyphTable t;
    FontSpec plain = font;
    plain.underline = plain.strikeout = false;
    t.raw = QRawFont::fromFont(FontMetrics::qfont(plain));
    if (t.raw.isValid()) {
        t.raw.setPixelSize((font.sizePt > 0 ? font.sizePt : 1) * dpi / 72.0);
        const std::array<double, 256> inches = FontMetrics::advancesIn(font);
        for (int b = 0; b < 256; ++b) {
            const char32_t cp = text::cp1252ToUnicode(static_cast<unsigned char>(b));
            if (cp < 0x20 || (cp >= 0x7F && cp < 0xA0))
                continue;
            const QList<quint32> g = t.raw.glyphIndexesForString(QString(QChar(char16_t(cp))));
            t.glyph[std::size_t(b)] = g.size() == 1 ? g[0] : 0;
            t.advance[std::size_t(b)] = inches[std::size_t(b)] * dpi;
        }
    }
    return cache.emplace(key, std::move(t)).first->second;
}

class PageRenderer {
public:
    PageRenderer(QPainter &p) : m_p(p)
    {
        m_dx = p.device()->logicalDpiX();
        m_dy = p.device()->logicalDpiY();
        applyPen();
        applyBrush();
        m_p.setFont(FontMetrics::qfont(m_font));
    }

    void run(const Page &page)
    {
        for (const Command &c : page.commands)
            std::visit([this](const auto &command) { draw(command); }, c);
    }

private:
    QPointF pt(const PointIn &p) const { return {p.x * m_dx, p.y * m_dy}; }
    QRectF box(const PointIn &a, const PointIn &b) const { return QRectF(pt(a), pt(b)).normalized(); }

    void applyPen()
    {
        if (m_pen.style == PenStyle::Clear || m_pen.mode == PenMode::Nop) {
            m_p.setPen(Qt::NoPen);
        } else {
            // On white paper xor with the pen gives the pen's inverse and not-xor the pen itself;
            // drawing it so keeps vector outputs, which have no raster operations, the same.
            Rgb color = m_pen.mode == PenMode::Xor ? (m_pen.color ^ 0xFFFFFF) : m_pen.color;
            QPen pen(qcolor(color));
            const double widthPx = m_pen.widthIn * m_dx;
            pen.setWidthF(widthPx);   // 0 is the device's thinnest line
            static const Qt::PenStyle styles[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine,
                                                  Qt::DashDotLine, Qt::DashDotDotLine, Qt::NoPen};
            pen.setStyle(styles[int(m_pen.style)]);
            // Dashes come in pen widths, and a thin pen is one device pixel: on a 1200 dpi page
            // its dots would run together into a solid line. A dash unit is at least a point.
            const double unitPx = std::max(widthPx, 1.0);
            if (m_pen.style != PenStyle::Solid && m_pen.style != PenStyle::Clear && unitPx < m_dx / 72) {
                QList<qreal> pattern = pen.dashPattern();
                for (qreal &d : pattern)
                    d *= m_dx / 72 / unitPx;
                pen.setDashPattern(pattern);
            }
            pen.setCapStyle(Qt::FlatCap);
            pen.setJoinStyle(Qt::MiterJoin);
            m_p.setPen(pen);
        }
        m_shapePen = true;
        m_textPen = false;
    }

    // Text is filled with the pen's colour alone: a shape pen of the font's colour draws it as
    // well, and boxed cells then need no change of pen between their rules and their texts.
    void useTextPen()
    {
        if (m_textPen)
            return;
        const QColor color = qcolor(m_font.color);
        if (!(m_shapePen && m_p.pen().style() != Qt::NoPen && m_p.pen().color() == color)) {
            m_p.setPen(color);
            m_shapePen = false;
        }
        m_textPen = true;
    }

    void applyBrush()
    {
        static const Qt::BrushStyle styles[] = {Qt::SolidPattern, Qt::NoBrush,      Qt::HorPattern,
                                                Qt::VerPattern,   Qt::FDiagPattern, Qt::BDiagPattern,
                                                Qt::CrossPattern, Qt::DiagCrossPattern};
        QBrush brush(qcolor(m_brush.color), styles[int(m_brush.style)]);
        // Hatch lines are spaced in device pixels; keep them at screen spacing on every device.
        brush.setTransform(QTransform::fromScale(m_dx / 96.0, m_dy / 96.0));
        m_p.setBrush(brush);
    }

    void draw(const cmd::SetFont &c)
    {
        m_font = c.font;
        m_p.setFont(FontMetrics::qfont(m_font));
        m_textPen = false;
    }
    void draw(const cmd::SetPen &c) { m_pen = c.pen; applyPen(); }
    void draw(const cmd::SetBrush &c) { m_brush = c.brush; applyBrush(); }
    void draw(const cmd::SetTextBackground &c) { m_textBk = c; }

    void draw(const cmd::Text &c)
    {
        useTextPen();
        const QString s = c.utf8 ? QString::fromStdString(c.text) : text::toQString(c.text);
        const QPointF at = pt({c.x, c.y});
        const bool rotated = m_font.rotationDeg != 0;
        if (rotated) {
            m_p.save();
            m_p.translate(at);
            m_p.rotate(-m_font.rotationDeg);
        }
        const QPointF origin = rotated ? QPointF(0, 0) : at;
        if (m_textBk.opaque) {
            // Our metrics are per cp1252 byte: a letter cp1252 lacks is measured as one character.
            const double w = FontMetrics::textWidthIn(m_font, c.utf8 ? text::utf8ToCp1252(c.text) : c.text) * m_dx;
            const double a = FontMetrics::ascentIn(m_font) * m_dy;
            const double d = FontMetrics::descentIn(m_font) * m_dy;
            m_p.fillRect(QRectF(origin.x(), origin.y() - a, w, a + d), qcolor(m_textBk.color));
        }
        if (rotated || c.utf8 || !drawGlyphs(c.text, origin))
            m_p.drawText(origin, s);
        if (rotated) {
            m_p.restore();
            applyPen();
            useTextPen();
        }
    }

    // Plain text whose every character has a glyph of the font, on a device of print
    // resolution (PDF, printer), where whole-pixel advances no longer show; false: nothing
    // drawn, shape it (a character the font lacks comes from another font then). Screens keep
    // the shaped text they have always shown.
    bool drawGlyphs(const std::string &cp1252, const QPointF &origin)
    {
        if (m_dx < 300 || m_dx != m_dy)
            return false;
        const GlyphTable &t = glyphTable(m_font, m_dx);
        if (!t.raw.isValid())
            return false;
        m_glyphs.clear();
        m_positions.clear();
        double x = 0;
        for (unsigned char b : cp1252) {
            const quint32 g = t.glyph[b];
            if (g == 0)
                return false;
            m_glyphs.append(g);
            m_positions.append(QPointF(x, 0));
            x += t.advance[b];
        }
        if (m_glyphs.isEmpty())
            return true;
        QGlyphRun run;
        run.setRawFont(t.raw);
        run.setGlyphIndexes(m_glyphs);
        run.setPositions(m_positions);
        run.setUnderline(m_font.underline);
        run.setStrikeOut(m_font.strikeout);
        m_p.drawGlyphRun(origin, run);
        return true;
    }

    void ensureShapePen()
    {
        if (!m_shapePen)
            applyPen();
    }

    // GDI gives an arc by two points on rays from the centre, counter-clockwise from the first.
    void arcAngles(const cmd::Shape &s, int &start16, int &span16) const
    {
        const QRectF r = box(s.p1, s.p2);
        const QPointF c = r.center();
        const QPointF a = pt(s.p3), b = pt(s.p4);
        const double a0 = std::atan2(c.y() - a.y(), a.x() - c.x()) * 180 / M_PI;
        const double a1 = std::atan2(c.y() - b.y(), b.x() - c.x()) * 180 / M_PI;
        double span = a1 - a0;
        while (span <= 0)
            span += 360;
        start16 = int(std::lround(a0 * 16));
        span16 = int(std::lround(span * 16));
    }

    void draw(const cmd::Shape &s)
    {
        ensureShapePen();
        int start = 0, span = 0;
        switch (s.kind) {
        case cmd::ShapeKind::Line:
            m_p.drawLine(pt(s.p1), pt(s.p2));
            break;
        case cmd::ShapeKind::Rectangle:
            m_p.drawRect(box(s.p1, s.p2));
            break;
        case cmd::ShapeKind::RoundRect:
            m_p.drawRoundedRect(box(s.p1, s.p2), s.p3.x * m_dx / 2, s.p3.y * m_dy / 2);
            break;
        case cmd::ShapeKind::Ellipse:
            m_p.drawEllipse(box(s.p1, s.p2));
            break;
        case cmd::ShapeKind::Arc:
            arcAngles(s, start, span);
            m_p.drawArc(box(s.p1, s.p2), start, span);
            break;
        case cmd::ShapeKind::Chord:
            arcAngles(s, start, span);
            m_p.drawChord(box(s.p1, s.p2), start, span);
            break;
        case cmd::ShapeKind::Pie:
            arcAngles(s, start, span);
            m_p.drawPie(box(s.p1, s.p2), start, span);
            break;
        case cmd::ShapeKind::FillRect:
            if (m_brush.style != BrushStyle::Clear)
                m_p.fillRect(box(s.p1, s.p2), m_p.brush());
            break;
        }
    }

    QPolygonF polygon(const std::vector<PointIn> &points) const
    {
        QPolygonF poly;
        poly.reserve(qsizetype(points.size()));
        for (const auto &p : points)
            poly << pt(p);
        return poly;
    }

    void draw(const cmd::Poly &c)
    {
        ensureShapePen();
        const Qt::FillRule rule = c.fill == cmd::FillRule::Winding ? Qt::WindingFill : Qt::OddEvenFill;
        if (c.kind == cmd::PolyKind::Polyline) {
            for (const auto &outline : c.outlines)
                m_p.drawPolyline(polygon(outline));
        } else if (c.outlines.size() == 1) {
            m_p.drawPolygon(polygon(c.outlines.front()), rule);
        } else {
            // One path, so the rule decides which parts of nested or crossing outlines are inside.
            QPainterPath path;
            path.setFillRule(rule);
            for (const auto &outline : c.outlines) {
                path.addPolygon(polygon(outline));
                path.closeSubpath();
            }
            m_p.drawPath(path);
        }
    }

    void draw(const cmd::Image &c)
    {
        if (c.data && !c.data->image.isNull())
            m_p.drawImage(box(c.topLeft, c.bottomRight), c.data->image);
    }

    void draw(const cmd::Clip &c)
    {
        switch (c.kind) {
        case cmd::ClipKind::None:
            m_p.setClipping(false);
            break;
        case cmd::ClipKind::Rectangle:
            m_p.setClipRect(box(c.points[0], c.points[1]), Qt::ReplaceClip);
            break;
        case cmd::ClipKind::Ellipse: {
            QPainterPath path;
            path.addEllipse(box(c.points[0], c.points[1]));
            m_p.setClipPath(path, Qt::ReplaceClip);
            break;
        }
        case cmd::ClipKind::Polygon: {
            QPainterPath path;
            path.addPolygon(polygon(c.points));
            path.closeSubpath();
            m_p.setClipPath(path, Qt::ReplaceClip);
            break;
        }
        }
    }

    QPainter &m_p;
    double m_dx = 96, m_dy = 96;
    FontSpec m_font;
    PenSpec m_pen;
    BrushSpec m_brush;
    cmd::SetTextBackground m_textBk;
    bool m_textPen = false;    // the painter's pen draws text of the current font
    bool m_shapePen = false;   // the painter's pen is the shape pen
    QList<quint32> m_glyphs;
    QList<QPointF> m_positions;
};

}  // namespace

void paintPage(const Page &page, QPainter &painter)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    PageRenderer renderer(painter);
    renderer.run(page);
    painter.restore();
}

}  // namespace report
