#include "platform/richtext/PagePainter.h"

#include "platform/richtext/RichText.h"
#include "platform/text/Cp1252.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextFrame>
#include <QTextItem>
#include <QTextLayout>

#include <cmath>

namespace richtext {

namespace {

report::Rgb rgbOf(const QColor &c) { return report::Rgb(c.rgb() & 0xFFFFFF); }

}  // namespace

class RecordingEngine : public QPaintEngine {
public:
    explicit RecordingEngine(double dpi) : QPaintEngine(QPaintEngine::AllFeatures), m_dpi(dpi) {}

    metafile::Metafile *out = nullptr;

    bool begin(QPaintDevice *) override
    {
        m_lastFont.reset();
        m_lastPen.reset();
        m_lastBrush.reset();
        return true;
    }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::User; }

    void updateState(const QPaintEngineState &state) override
    {
        const DirtyFlags f = state.state();
        if (f & DirtyTransform) m_transform = state.transform();
        if (f & DirtyPen) m_pen = state.pen();
        if (f & DirtyBrush) m_brush = state.brush();
    }

    void drawTextItem(const QPointF &p, const QTextItem &ti) override
    {
        if (!out) return;
        QString s = ti.text();
        s.replace(QChar::LineSeparator, u' ').replace(u'\t', u' ').replace(QChar::Nbsp, u' ');
        if (s.trimmed().isEmpty()) return;
        const QFont font = ti.font();
        const double scale = std::abs(m_transform.m22()) > 0 ? std::abs(m_transform.m22()) : 1.0;
        const double em = (font.pointSizeF() > 0 ? font.pointSizeF() * m_dpi / 72.0 : font.pixelSize()) * scale;
        report::FontSpec spec;
        spec.name = text::fromQString(font.families().isEmpty() ? font.family() : font.families().first());
        spec.sizePt = em;
        spec.bold = font.weight() >= QFont::DemiBold;
        spec.italic = font.italic();
        spec.color = rgbOf(m_pen.color());
        setFont(spec);
        const QPointF at = m_transform.map(p);
        // Each word at the place Qt gave it: the report measures texts with its own font
        // metrics, so a long run drawn in one piece would drift from the layout; a line stretched
        // wider than its natural width (justified) has the extra room in its blanks.
        QFont measured(font);
        measured.setHintingPreference(QFont::PreferNoHinting);
        QFontMetricsF fm(measured, paintDevice());
        const double itemWidth = ti.width() * scale;
        const double natural = fm.horizontalAdvance(s) * scale;
        const qsizetype blanks = s.count(u' ');
        if (blanks > 0) {
            const double extra = itemWidth - natural > m_dpi / 100.0 ? (itemWidth - natural) / double(blanks) : 0.0;
            double x = at.x();
            qsizetype start = 0;
            while (start <= s.size()) {
                qsizetype end = s.indexOf(u' ', start);
                if (end < 0) end = s.size();
                const QString word = s.mid(start, end - start);
                if (!word.isEmpty()) addText(x, at.y(), word);
                x += fm.horizontalAdvance(s.mid(start, end - start + (end < s.size() ? 1 : 0))) * scale;
                if (end < s.size()) x += extra;
                start = end + 1;
            }
            return;
        }
        addText(at.x(), at.y(), s);
    }

    void drawRects(const QRectF *rects, int count) override
    {
        for (int i = 0; i < count; ++i) {
            const QPolygonF poly = m_transform.map(QPolygonF(rects[i]));
            const QRectF r = poly.boundingRect();
            const bool fill = m_brush.style() != Qt::NoBrush;
            const bool stroke = m_pen.style() != Qt::NoPen;
            if (!fill && !stroke) continue;
            if (fill && !stroke) {
                setBrush(m_brush);
                add(report::cmd::Shape{report::cmd::ShapeKind::FillRect, {r.left(), r.top()}, {r.right(), r.bottom()}, {}, {}});
                continue;
            }
            setPen(m_pen);
            setBrush(m_brush);
            add(report::cmd::Shape{report::cmd::ShapeKind::Rectangle, {r.left(), r.top()}, {r.right(), r.bottom()}, {}, {}});
        }
    }
    void drawRects(const QRect *rects, int count) override
    {
        for (int i = 0; i < count; ++i) {
            const QRectF r(rects[i]);
            drawRects(&r, 1);
        }
    }

    void drawLines(const QLineF *lines, int count) override
    {
        if (m_pen.style() == Qt::NoPen) return;
        setPen(m_pen);
        for (int i = 0; i < count; ++i) {
            const QPointF a = m_transform.map(lines[i].p1()), b = m_transform.map(lines[i].p2());
            add(report::cmd::Shape{report::cmd::ShapeKind::Line, {a.x(), a.y()}, {b.x(), b.y()}, {}, {}});
        }
    }
    void drawLines(const QLine *lines, int count) override
    {
        for (int i = 0; i < count; ++i) {
            const QLineF l(lines[i]);
            drawLines(&l, 1);
        }
    }

    void drawPolygon(const QPointF *points, int count, PolygonDrawMode mode) override
    {
        report::cmd::Poly poly;
        poly.kind = mode == PolylineMode ? report::cmd::PolyKind::Polyline : report::cmd::PolyKind::Polygon;
        poly.fill = mode == WindingMode ? report::cmd::FillRule::Winding : report::cmd::FillRule::Alternate;
        auto &outline = poly.outlines.emplace_back();
        for (int i = 0; i < count; ++i) {
            const QPointF p = m_transform.map(points[i]);
            outline.push_back({p.x(), p.y()});
        }
        setPen(m_pen);
        setBrush(mode == PolylineMode ? QBrush() : m_brush);
        add(std::move(poly));
    }
    void drawPolygon(const QPoint *points, int count, PolygonDrawMode mode) override
    {
        QPolygonF poly;
        for (int i = 0; i < count; ++i) poly << QPointF(points[i]);
        drawPolygon(poly.constData(), int(poly.size()), mode);
    }

    void drawPath(const QPainterPath &path) override
    {
        if (m_brush.style() != Qt::NoBrush) {
            const QPen saved = m_pen;
            m_pen = Qt::NoPen;
            for (const QPolygonF &poly : path.toFillPolygons()) drawPolygon(poly.constData(), int(poly.size()), OddEvenMode);
            m_pen = saved;
        }
        if (m_pen.style() != Qt::NoPen) {
            for (const QPolygonF &poly : path.toSubpathPolygons()) drawPolygon(poly.constData(), int(poly.size()), PolylineMode);
        }
    }

    void drawPixmap(const QRectF &r, const QPixmap &pm, const QRectF &sr) override
    {
        drawImage(r, pm.toImage(), sr, Qt::AutoColor);
    }
    void drawImage(const QRectF &r, const QImage &image, const QRectF &sr, Qt::ImageConversionFlags) override
    {
        if (!out || image.isNull()) return;
        const QRectF t = m_transform.mapRect(r);
        const QImage part = sr.toAlignedRect() == image.rect() ? image : image.copy(sr.toAlignedRect());
        add(report::cmd::Image{{t.left(), t.top()}, {t.right(), t.bottom()}, report::ImageData::fromImage(part)});
    }
    void drawTiledPixmap(const QRectF &r, const QPixmap &pm, const QPointF &) override
    {
        drawPixmap(r, pm, QRectF(pm.rect()));
    }

private:
    double m_dpi;
    QTransform m_transform;
    QPen m_pen;
    QBrush m_brush;
    std::optional<report::FontSpec> m_lastFont;
    std::optional<report::PenSpec> m_lastPen;
    std::optional<report::BrushSpec> m_lastBrush;

    void add(report::Command c)
    {
        if (out) out->commands.push_back(std::move(c));
    }
    void addText(double x, double y, const QString &s)
    {
        std::string cp = text::fromQString(s);
        if (text::toQString(cp) == s)
            add(report::cmd::Text{x, y, std::move(cp)});
        else
            add(report::cmd::Text{x, y, s.toStdString(), true});
    }
    void setFont(const report::FontSpec &f)
    {
        if (m_lastFont && *m_lastFont == f) return;
        m_lastFont = f;
        add(report::cmd::SetFont{f});
    }
    void setPen(const QPen &pen)
    {
        report::PenSpec p;
        p.color = rgbOf(pen.color());
        const double scale = std::abs(m_transform.m11()) > 0 ? std::abs(m_transform.m11()) : 1.0;
        p.widthIn = pen.isCosmetic() ? 0 : pen.widthF() * scale;
        p.style = pen.style() == Qt::NoPen ? report::PenStyle::Clear
            : pen.style() == Qt::DashLine  ? report::PenStyle::Dash
            : pen.style() == Qt::DotLine   ? report::PenStyle::Dot
                                           : report::PenStyle::Solid;
        if (m_lastPen && *m_lastPen == p) return;
        m_lastPen = p;
        add(report::cmd::SetPen{p});
    }
    void setBrush(const QBrush &brush)
    {
        report::BrushSpec b;
        b.color = rgbOf(brush.color());
        b.style = brush.style() == Qt::NoBrush ? report::BrushStyle::Clear : report::BrushStyle::Solid;
        if (m_lastBrush && *m_lastBrush == b) return;
        m_lastBrush = b;
        add(report::cmd::SetBrush{b});
    }
};

RecordingDevice::RecordingDevice(double dpi) : m_dpi(dpi), m_engine(std::make_unique<RecordingEngine>(dpi)) {}
RecordingDevice::~RecordingDevice() = default;

void RecordingDevice::setTarget(metafile::Metafile *out) { m_engine->out = out; }

QPaintEngine *RecordingDevice::paintEngine() const { return m_engine.get(); }

int RecordingDevice::metric(PaintDeviceMetric metric) const
{
    switch (metric) {
    case PdmWidth:
    case PdmHeight:
        return int(m_dpi * 40);
    case PdmWidthMM:
    case PdmHeightMM:
        return int(40 * 25.4);
    case PdmNumColors:
        return INT_MAX;
    case PdmDepth:
        return 32;
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY:
        return int(m_dpi);
    case PdmDevicePixelRatio:
        return 1;
    case PdmDevicePixelRatioScaled:
        return int(devicePixelRatioFScale());
    }
    return 0;
}

RecordingDevice &layoutDevice()
{
    static RecordingDevice device(kLayoutDpi);
    return device;
}

}  // namespace richtext
