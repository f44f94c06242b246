#include "platform/metafile/EmfReader.h"

#include "platform/metafile/MetafileCanvas.h"
#include "platform/metafile/SymbolFonts.h"
#include "platform/report/FontMetrics.h"
#include "platform/text/Cp1252.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QPointF>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>
#include <optional>
#include <string>
#include <variant>

namespace metafile {

namespace {

// Record kinds read here (the EMR_ values of the format).
enum Emr : std::uint32_t {
    HEADER = 1, POLYBEZIER = 2, POLYGON = 3, POLYLINE = 4, POLYBEZIERTO = 5, POLYLINETO = 6,
    POLYPOLYLINE = 7, POLYPOLYGON = 8, SETWINDOWEXTEX = 9, SETWINDOWORGEX = 10, SETVIEWPORTEXTEX = 11,
    SETVIEWPORTORGEX = 12, EOF_ = 14, SETMAPMODE = 17, SETBKMODE = 18, SETPOLYFILLMODE = 19, SETROP2 = 20,
    SETTEXTALIGN = 22,
    SETTEXTCOLOR = 24, SETBKCOLOR = 25, MOVETOEX = 27, INTERSECTCLIPRECT = 30, SCALEVIEWPORTEXTEX = 31,
    SCALEWINDOWEXTEX = 32, SAVEDC = 33, RESTOREDC = 34, SETWORLDTRANSFORM = 35, MODIFYWORLDTRANSFORM = 36,
    SELECTOBJECT = 37, CREATEPEN = 38, CREATEBRUSHINDIRECT = 39, DELETEOBJECT = 40, ELLIPSE = 42,
    RECTANGLE = 43, ROUNDRECT = 44, ARC = 45, CHORD = 46, PIE = 47, LINETO = 54, BEGINPATH = 59,
    ENDPATH = 60, CLOSEFIGURE = 61, FILLPATH = 62, STROKEANDFILLPATH = 63, STROKEPATH = 64, SELECTCLIPPATH = 67,
    ABORTPATH = 68,
    FILLRGN = 71, EXTSELECTCLIPRGN = 75, BITBLT = 76, STRETCHBLT = 77, STRETCHDIBITS = 81, EXTCREATEFONTINDIRECTW = 82,
    EXTTEXTOUTA = 83, EXTTEXTOUTW = 84, POLYBEZIER16 = 85, POLYGON16 = 86, POLYLINE16 = 87,
    POLYBEZIERTO16 = 88, POLYLINETO16 = 89, POLYPOLYLINE16 = 90, POLYPOLYGON16 = 91, EXTCREATEPEN = 95,
    SELECTPALETTE = 48, CREATEPALETTE = 49, SETPALETTEENTRIES = 50, CREATEMONOBRUSH = 93,
    CREATEDIBPATTERNBRUSHPT = 94, ALPHABLEND = 114,
};

constexpr std::uint32_t kSignature = 0x464D4520;   // " EMF"
constexpr std::uint32_t kMaxObjects = 65536;
constexpr qint64 kMaxBitmapPixels = 40'000'000;

struct PenObject {
    std::uint32_t style = 0;
    double width = 0;   // logical units
    bool cosmetic = false;
    ColorRef color = 0;
};
// A pattern brush keeps its bitmap; its brush colour is the bitmap's mean, for what cannot tile.
struct BrushObject {
    report::BrushSpec brush;
    std::shared_ptr<const QImage> pattern;
};
struct FontObject {
    int height = 0;
    int escapement = 0;
    int weight = 400;
    bool italic = false, underline = false, strikeout = false;
    int charset = 0;
    std::string face;
};
// A logical palette: the colours bitmaps that index it take.
struct PaletteObject {
    std::shared_ptr<const std::vector<QRgb>> colours;
};
using GdiObject = std::variant<std::monostate, PenObject, BrushObject, FontObject, PaletteObject>;

struct DcState {
    int mapMode = 1;
    QPointF winOrg{0, 0}, vpOrg{0, 0};
    QPointF winExt{1, 1}, vpExt{1, 1};
    std::array<double, 6> xf{1, 0, 0, 1, 0, 0};   // eM11 eM12 eM21 eM22 eDx eDy
    PenObject pen{0, 0, true, 0};
    report::BrushSpec brush;
    std::shared_ptr<const QImage> pattern;
    std::shared_ptr<const std::vector<QRgb>> palette;   // none: the default palette
    FontObject font{-16, 0, 400, false, false, false, 0, "Arial"};
    ColorRef textColor = 0, bkColor = 0xFFFFFF;
    int bkMode = 2;
    std::uint32_t textAlign = 0;
    int rop2 = 13;
    report::cmd::FillRule fill = report::cmd::FillRule::Alternate;
    QPointF pos;   // logical
    std::optional<report::cmd::Clip> clip;
};

// What a ternary raster operation does to a rectangle of paper. Its index byte (bits 16 to 23)
// holds the result for each combination of pattern, source and destination bit, at bit
// 4 * pattern + 2 * source + destination.
enum class RopEffect { UsesSource, Nothing, Pattern, InversePattern, Black, White, InvertPaper };

RopEffect ropEffect(std::uint32_t rop)
{
    const unsigned t = (rop >> 16) & 0xFF;
    if (((t >> 2) & 0x33) != (t & 0x33))
        return RopEffect::UsesSource;
    // Without the source: bit 0 pattern 0 over destination 0, 1 pattern 0 over 1, 4 and 5 with
    // pattern 1.
    const bool usesDestination = ((t >> 1) & 0x11) != (t & 0x11);
    const bool usesPattern = ((t >> 4) & 0x03) != (t & 0x03);
    if (usesDestination && !usesPattern)
        return (t & 0x01) ? RopEffect::InvertPaper : RopEffect::Nothing;   // not D, or D kept
    // The result on paper: destination bits all 1 where the operation reads them.
    const unsigned shift = usesDestination ? 1 : 0;
    const bool overPatternOff = (t >> shift) & 1, overPatternOn = (t >> (4 + shift)) & 1;
    if (overPatternOff && overPatternOn)
        return usesDestination ? RopEffect::Nothing : RopEffect::White;   // paper stays white
    if (!overPatternOff && !overPatternOn)
        return RopEffect::Black;
    return overPatternOn ? RopEffect::Pattern : RopEffect::InversePattern;
}

class Reader {
public:
    Reader(const QByteArray &bytes, const EmfReadOptions &options) : m_data(bytes), m_options(options)
    {
        if (options.pageImageRules)
            m_dc.mapMode = 0;   // none set yet: fonts count in twentieths of a point
        else if (std::isfinite(options.acrossPerDown) && options.acrossPerDown > 0)
            m_acrossPerDown = options.acrossPerDown;
    }

    EmfPicture read();

private:
    // Bounds-checked little-endian reads inside the current record.
    std::uint32_t u32(std::size_t at) const
    {
        need(at, 4);
        const auto *p = reinterpret_cast<const unsigned char *>(m_data.constData()) + m_rec + at;
        return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
    }
    std::int32_t i32(std::size_t at) const { return std::int32_t(u32(at)); }
    std::int16_t i16(std::size_t at) const
    {
        need(at, 2);
        const auto *p = reinterpret_cast<const unsigned char *>(m_data.constData()) + m_rec + at;
        return std::int16_t(std::uint16_t(p[0] | p[1] << 8));
    }
    float f32(std::size_t at) const
    {
        const std::uint32_t v = u32(at);
        float f;
        std::memcpy(&f, &v, 4);
        return std::isfinite(f) ? f : 0.0f;
    }
    void need(std::size_t at, std::size_t n) const
    {
        if (at > m_recSize || n > m_recSize - at)
            fail("is too short for its contents");
    }
    [[noreturn]] void fail(const std::string &what) const
    {
        throw MetafileError("damaged EMF: record " + std::to_string(m_type) + " at byte " + std::to_string(m_rec) + " "
                            + what);
    }

    // Transforms
    QPointF world(QPointF p) const
    {
        const auto &m = m_dc.xf;
        return {p.x() * m[0] + p.y() * m[2] + m[4], p.x() * m[1] + p.y() * m[3] + m[5]};
    }
    QPointF pageScale() const;
    report::PointIn device(QPointF logical) const
    {
        const QPointF w = world(logical);
        const QPointF s = pageScale();
        return {(w.x() - m_dc.winOrg.x()) * s.x() + m_dc.vpOrg.x(), (w.y() - m_dc.winOrg.y()) * s.y() + m_dc.vpOrg.y()};
    }
    double lengthX(double v) const { return std::abs(v * pageScale().x() * std::hypot(m_dc.xf[0], m_dc.xf[1])); }
    double lengthY(double v) const { return std::abs(v * pageScale().y() * std::hypot(m_dc.xf[2], m_dc.xf[3])); }
    QPointF pointL(std::size_t at) const { return {double(i32(at)), double(i32(at + 4))}; }

    // Output
    void put(report::Command c) { m_out.commands.push_back(std::move(c)); }
    report::PenSpec penSpec() const;
    void usePen(const report::PenSpec &pen);
    void useBrush(const report::BrushSpec &brush);
    void syncPenBrush() { usePen(penSpec()); useBrush(m_dc.brush); }
    report::cmd::FillRule fillRule() const;
    void shape(report::cmd::ShapeKind kind, std::size_t rectAt, std::optional<std::size_t> pointsAt);
    void poly(report::cmd::PolyKind kind, std::vector<std::vector<report::PointIn>> outlines);
    std::vector<QPointF> points(std::size_t countAt, bool sixteen) const;
    std::vector<QPointF> bezier(const std::vector<QPointF> &pts, QPointF start) const;
    void text(bool wide);
    // Offsets of a record's bitmap fields: destination point and size, raster operation, and
    // the offsets and sizes of the source's header and bits.
    struct BlitFields {
        std::size_t dest, size, rop, bmi, cbBmi, bits, cbBits, usage;
    };
    void image(const BlitFields &at);
    QImage sourcePart(const BlitFields &at, const QImage &bitmap) const;
    void rasterBlit(report::PointIn a, report::PointIn b, const QImage &source, std::uint32_t rop);
    void fillByRop(RopEffect effect, report::PointIn a, report::PointIn b);
    QImage dib(const BlitFields &at, bool alpha) const;
    QRgb paletteColour(std::uint32_t index) const;
    QPainterPath shapeOutline(report::cmd::ShapeKind kind, const report::cmd::Shape &s) const;
    bool patterned() const { return m_dc.pattern && !m_options.pageImageRules; }
    void patternFill(const QPainterPath &area);
    QPainterPath outlinePath(const std::vector<std::vector<report::PointIn>> &outlines) const;
    void alphaBlend();
    void selectObject(std::uint32_t index);
    void pathPoints(const std::vector<QPointF> &logical, bool startsFigure);
    void pathShape(report::cmd::ShapeKind kind, const report::cmd::Shape &s);
    void drawPath(bool fill, bool stroke);
    QPainterPath region(const report::cmd::Clip &clip) const;
    void selectClipPath(std::uint32_t mode);
    void setClip(const QPainterPath &region);
    void record();
    void walk(EmfPicture &pic);

    const QByteArray &m_data;
    const EmfReadOptions m_options;
    std::optional<std::uint32_t> m_selectedPen, m_selectedBrush;
    std::size_t m_rec = 0, m_recSize = 0;
    std::uint32_t m_type = 0;
    DcState m_dc;
    std::vector<DcState> m_saved;
    std::vector<GdiObject> m_objects;
    Metafile m_out;
    std::optional<report::PenSpec> m_lastPen;
    std::optional<report::BrushSpec> m_lastBrush;
    std::optional<report::FontSpec> m_lastFont;
    std::optional<report::cmd::SetTextBackground> m_lastBk;
    double m_pxPerMmX = 96 / 25.4, m_pxPerMmY = 96 / 25.4;
    // Units across that a length of one unit down spans on the page the drawing is placed on.
    double m_acrossPerDown = 1;
    bool m_inPath = false;
    std::vector<std::vector<report::PointIn>> m_path;   // figures in device pixels
    // The last bitmap drawn, as it came out over white paper and over black: a bitmap whose
    // operation combines with what is under it is composed with this one when it covers the
    // same rectangle, as the page cannot combine rasters.
    struct Raster {
        std::size_t command;
        report::PointIn a, b;
        QImage overWhite, overBlack;
    };
    std::optional<Raster> m_raster;
    double m_patternPixel = 1;   // device units per pixel of a pattern brush
};

QPointF Reader::pageScale() const
{
    // Units of the fixed map modes in millimetres; y grows upwards in all of them.
    double mm = 0;
    switch (m_dc.mapMode) {
    case 2: mm = 0.1; break;           // low metric
    case 3: mm = 0.01; break;          // high metric
    case 4: mm = 0.254; break;         // low English
    case 5: mm = 0.0254; break;        // high English
    case 6: mm = 25.4 / 1440; break;   // twips
    case 7:
    case 8: {
        double sx = m_dc.winExt.x() != 0 ? m_dc.vpExt.x() / m_dc.winExt.x() : 1;
        double sy = m_dc.winExt.y() != 0 ? m_dc.vpExt.y() / m_dc.winExt.y() : 1;
        if (m_dc.mapMode == 7) {
            // One scale both ways, the smaller, with each axis's direction kept.
            const double s = std::min(std::abs(sx), std::abs(sy));
            sx = std::copysign(s, sx);
            sy = std::copysign(s, sy);
        }
        return {sx, sy};
    }
    default: return {1, 1};
    }
    return {mm * m_pxPerMmX, -mm * m_pxPerMmY};
}

report::PenSpec Reader::penSpec() const
{
    report::PenSpec p;
    p.color = toRgb(m_dc.pen.color);
    const std::uint32_t style = m_dc.pen.style & 0xFF;
    static const report::PenStyle styles[] = {report::PenStyle::Solid, report::PenStyle::Dash, report::PenStyle::Dot,
                                              report::PenStyle::DashDot, report::PenStyle::DashDotDot,
                                              report::PenStyle::Clear};
    p.style = style < 6 ? styles[style] : report::PenStyle::Solid;
    p.widthIn = m_dc.pen.cosmetic ? 1 : std::max(1.0, lengthX(m_dc.pen.width));
    switch (m_dc.rop2) {
    case 7: p.mode = report::PenMode::Xor; break;
    case 10: p.mode = report::PenMode::NotXor; break;
    case 11: p.mode = report::PenMode::Nop; break;
    default: break;
    }
    return p;
}

void Reader::usePen(const report::PenSpec &pen)
{
    if (!m_lastPen || !(*m_lastPen == pen)) {
        m_lastPen = pen;
        put(report::cmd::SetPen{pen});
    }
}

void Reader::useBrush(const report::BrushSpec &brush)
{
    if (!m_lastBrush || !(*m_lastBrush == brush)) {
        m_lastBrush = brush;
        put(report::cmd::SetBrush{brush});
    }
}

report::cmd::FillRule Reader::fillRule() const
{
    // Page images keep the report's own rule, as their replay never passed the mode on.
    return m_options.pageImageRules ? report::cmd::FillRule::Alternate : m_dc.fill;
}

void Reader::shape(report::cmd::ShapeKind kind, std::size_t rectAt, std::optional<std::size_t> pointsAt)
{
    report::cmd::Shape s;
    s.kind = kind;
    s.p1 = device(pointL(rectAt));
    s.p2 = device(pointL(rectAt + 8));
    if (kind == report::cmd::ShapeKind::RoundRect)
        s.p3 = {lengthX(i32(rectAt + 16)), lengthY(i32(rectAt + 20))};
    if (pointsAt) {
        s.p3 = device(pointL(*pointsAt));
        s.p4 = device(pointL(*pointsAt + 8));
    }
    if (m_inPath) {
        if (!m_options.pageImageRules)
            pathShape(kind, s);
        return;
    }
    if (patterned() && kind != report::cmd::ShapeKind::Arc) {
        patternFill(shapeOutline(kind, s));
        usePen(penSpec());
        useBrush({m_dc.brush.color, report::BrushStyle::Clear});
        put(s);
        return;
    }
    syncPenBrush();
    put(s);
}

void Reader::poly(report::cmd::PolyKind kind, std::vector<std::vector<report::PointIn>> outlines)
{
    if (m_inPath)
        return;
    std::erase_if(outlines, [](const auto &outline) { return outline.size() < 2; });
    if (outlines.empty())
        return;
    if (kind == report::cmd::PolyKind::Polygon && patterned()) {
        patternFill(outlinePath(outlines));
        usePen(penSpec());
        useBrush({m_dc.brush.color, report::BrushStyle::Clear});
    } else {
        syncPenBrush();
    }
    put(report::cmd::Poly{kind, std::move(outlines), fillRule()});
}

QPainterPath Reader::outlinePath(const std::vector<std::vector<report::PointIn>> &outlines) const
{
    QPainterPath path;
    path.setFillRule(fillRule() == report::cmd::FillRule::Winding ? Qt::WindingFill : Qt::OddEvenFill);
    for (const auto &outline : outlines) {
        QPolygonF poly;
        for (const auto &p : outline)
            poly << QPointF(p.x, p.y);
        path.addPolygon(poly);
        path.closeSubpath();
    }
    return path;
}

std::vector<QPointF> Reader::points(std::size_t countAt, bool sixteen) const
{
    const std::uint32_t n = u32(countAt);
    const std::size_t each = sixteen ? 4 : 8;
    if (n > (m_recSize - countAt - 4) / each)
        fail("holds fewer points than it counts");
    std::vector<QPointF> out;
    out.reserve(n);
    for (std::uint32_t i = 0; i < n; ++i) {
        const std::size_t at = countAt + 4 + i * each;
        out.emplace_back(sixteen ? QPointF(i16(at), i16(at + 2)) : pointL(at));
    }
    return out;
}

std::vector<QPointF> Reader::bezier(const std::vector<QPointF> &pts, QPointF start) const
{
    // Each curve is three points after the start; flattened into short lines.
    std::vector<QPointF> out{start};
    for (std::size_t i = 0; i + 2 < pts.size(); i += 3) {
        const QPointF p0 = out.back(), p1 = pts[i], p2 = pts[i + 1], p3 = pts[i + 2];
        for (int k = 1; k <= 16; ++k) {
            const double t = k / 16.0, u = 1 - t;
            out.push_back(u * u * u * p0 + 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t * p3);
        }
    }
    return out;
}

void Reader::pathPoints(const std::vector<QPointF> &logical, bool startsFigure)
{
    if (startsFigure || m_path.empty())
        m_path.emplace_back();
    for (const QPointF &p : logical)
        m_path.back().push_back(device(p));
}

void Reader::pathShape(report::cmd::ShapeKind kind, const report::cmd::Shape &s)
{
    // The shape's outline as figures of the path, flattened as the painter would draw it.
    for (const QPolygonF &figure : shapeOutline(kind, s).toSubpathPolygons()) {
        m_path.emplace_back();
        for (const QPointF &p : figure)
            m_path.back().push_back({p.x(), p.y()});
    }
}

QPainterPath Reader::shapeOutline(report::cmd::ShapeKind kind, const report::cmd::Shape &s) const
{
    using report::cmd::ShapeKind;
    const QRectF box = QRectF(QPointF(s.p1.x, s.p1.y), QPointF(s.p2.x, s.p2.y)).normalized();
    QPainterPath path;
    auto angle = [&](const report::PointIn &p) {
        return std::atan2(box.center().y() - p.y, p.x - box.center().x()) * 180 / std::numbers::pi;
    };
    double start = 0, span = 0;
    if (kind == ShapeKind::Arc || kind == ShapeKind::Chord || kind == ShapeKind::Pie) {
        start = angle(s.p3);
        span = angle(s.p4) - start;
        while (span <= 0)
            span += 360;
    }
    switch (kind) {
    case ShapeKind::Rectangle: path.addRect(box); break;
    case ShapeKind::RoundRect: path.addRoundedRect(box, s.p3.x / 2, s.p3.y / 2); break;
    case ShapeKind::Ellipse: path.addEllipse(box); break;
    case ShapeKind::Arc:
        path.arcMoveTo(box, start);
        path.arcTo(box, start, span);
        break;
    case ShapeKind::Chord:
        path.arcMoveTo(box, start);
        path.arcTo(box, start, span);
        path.closeSubpath();
        break;
    case ShapeKind::Pie:
        path.moveTo(box.center());
        path.arcTo(box, start, span);
        path.closeSubpath();
        break;
    case ShapeKind::FillRect: path.addRect(box); break;
    case ShapeKind::Line: break;
    }
    return path;
}

void Reader::patternFill(const QPainterPath &area)
{
    // The tiled bitmap drawn where the area is, as a picture with the rest left transparent; the
    // tiles line up with the device's origin, one bitmap pixel to one pixel of the device.
    const QRectF box = area.boundingRect();
    if (box.isEmpty() || !std::isfinite(box.width() * box.height()) || !m_dc.pattern || m_dc.pattern->isNull())
        return;
    constexpr double kMaxPixels = 4'000'000;
    double scale = 1 / m_patternPixel;   // picture pixels per device unit
    scale = std::min(scale, std::sqrt(kMaxPixels / (box.width() * box.height())));
    const QSize size(std::max(1, int(std::ceil(box.width() * scale))), std::max(1, int(std::ceil(box.height() * scale))));
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    {
        QPainter painter(&img);
        painter.scale(scale, scale);
        painter.translate(-box.topLeft());
        QBrush brush(*m_dc.pattern);
        brush.setTransform(QTransform::fromScale(m_patternPixel, m_patternPixel));
        painter.fillPath(area, brush);
    }
    put(report::cmd::Image{{box.left(), box.top()},
                           {box.left() + size.width() / scale, box.top() + size.height() / scale},
                           report::ImageData::fromImage(img)});
}

void Reader::drawPath(bool fill, bool stroke)
{
    std::vector<std::vector<report::PointIn>> figures;
    for (auto &figure : m_path)
        if (figure.size() >= 2)
            figures.push_back(std::move(figure));
    m_path.clear();
    if (figures.empty())
        return;
    // Every figure together: one shape, so the fill rule decides what inner outlines leave open.
    if (fill) {
        report::PenSpec pen = penSpec();
        if (!stroke)
            pen.style = report::PenStyle::Clear;
        usePen(pen);
        if (patterned()) {
            patternFill(outlinePath(figures));
            useBrush({m_dc.brush.color, report::BrushStyle::Clear});
        } else {
            useBrush(m_dc.brush);
        }
        put(report::cmd::Poly{report::cmd::PolyKind::Polygon, std::move(figures), fillRule()});
    } else {
        syncPenBrush();
        put(report::cmd::Poly{report::cmd::PolyKind::Polyline, std::move(figures), fillRule()});
    }
}

QPainterPath Reader::region(const report::cmd::Clip &clip) const
{
    QPainterPath path;
    if (clip.kind == report::cmd::ClipKind::Rectangle && clip.points.size() >= 2) {
        path.addRect(QRectF(QPointF(clip.points[0].x, clip.points[0].y), QPointF(clip.points[1].x, clip.points[1].y))
                         .normalized());
    } else if (clip.kind == report::cmd::ClipKind::Polygon) {
        QPolygonF poly;
        for (const auto &p : clip.points)
            poly << QPointF(p.x, p.y);
        path.addPolygon(poly);
        path.closeSubpath();
    }
    return path;
}

void Reader::selectClipPath(std::uint32_t mode)
{
    QPainterPath path;
    path.setFillRule(m_dc.fill == report::cmd::FillRule::Winding ? Qt::WindingFill : Qt::OddEvenFill);
    for (const auto &figure : m_path) {
        if (figure.size() < 2)
            continue;
        QPolygonF poly;
        for (const auto &p : figure)
            poly << QPointF(p.x, p.y);
        path.addPolygon(poly);
        path.closeSubpath();
    }
    m_path.clear();
    // No clip is the whole drawing: the frame, with room around it for what strays outside.
    const QRectF frame = m_out.frame.normalized();
    QPainterPath all;
    all.addRect(frame.isEmpty() ? QRectF(-100000, -100000, 200000, 200000)
                                : frame.adjusted(-frame.width(), -frame.height(), frame.width(), frame.height()));
    const QPainterPath current = m_dc.clip ? region(*m_dc.clip) : all;
    QPainterPath result;
    switch (mode) {
    case 1: result = current.intersected(path); break;                                  // and
    case 2: result = current.united(path); break;                                       // or
    case 3: result = current.united(path).subtracted(current.intersected(path)); break;  // xor
    case 4: result = current.subtracted(path); break;                                   // difference
    case 5: result = path; break;                                                       // copy
    default: return;
    }
    setClip(result);
}

void Reader::setClip(const QPainterPath &region)
{
    // One outline whose edges cancel where it doubles back: the clip fills it alternately.
    const QPolygonF outline = region.simplified().toFillPolygon();
    report::cmd::Clip clip{report::cmd::ClipKind::Polygon, {}};
    for (const QPointF &p : outline)
        clip.points.push_back({p.x(), p.y()});
    if (clip.points.size() < 3)
        clip.points.assign(3, report::PointIn{});   // an empty region: nothing stays visible
    m_dc.clip = clip;
    put(std::move(clip));
}

void Reader::text(bool wide)
{
    // EMREXTTEXTOUT: bounds, graphics mode, scales, then the EMRTEXT at byte 36.
    const QPointF ref = pointL(36);
    const std::uint32_t n = u32(44);
    const std::uint32_t off = u32(48);
    const std::uint32_t options = u32(52);
    const std::size_t bytes = std::size_t(n) * (wide ? 2 : 1);
    if (off > m_recSize || bytes > m_recSize - off)
        fail("holds less text than it counts");
    const char *p = m_data.constData() + m_rec + off;
    // Character codes as written, with the spacing the writer gave each (logical units).
    std::u32string codes;
    std::vector<double> spacing;
    codes.reserve(n);
    for (std::uint32_t i = 0; i < n; ++i)
        codes.push_back(wide ? char32_t(std::uint8_t(p[2 * i]) | std::uint8_t(p[2 * i + 1]) << 8)
                             : char32_t(std::uint8_t(p[i])));
    if (!m_options.pageImageRules) {
        const std::uint32_t offDx = u32(72);
        const std::size_t step = (options & 0x2000) ? 8 : 4;   // with y spacing: pairs
        if (offDx != 0 && offDx <= m_recSize && std::size_t(n) <= (m_recSize - offDx) / step)
            for (std::uint32_t i = 0; i < n; ++i)
                spacing.push_back(i32(offDx + i * step));
    }
    if (m_inPath)
        return;

    if ((options & 0x2) != 0 && m_options.pageImageRules) {
        // The rectangle as given: a line in the brush colour when it has no area, else filled
        // with the background colour in opaque mode only.
        const QPointF a = pointL(56), b = pointL(64);
        if (!(a == QPointF(0, 0) && b == QPointF(-1, -1))) {
            const report::PointIn pa{a.x(), a.y()}, pb{b.x(), b.y()};
            if (a.x() == b.x() || a.y() == b.y()) {
                report::PenSpec pen;
                pen.color = m_dc.brush.color;
                m_lastPen = pen;
                put(report::cmd::SetPen{pen});
                put(report::cmd::Shape{report::cmd::ShapeKind::Line, pa, pb, {}, {}});
            } else if (m_dc.bkMode == 2) {
                const report::BrushSpec fillBrush{toRgb(m_dc.bkColor), report::BrushStyle::Solid};
                if (!m_lastBrush || !(*m_lastBrush == fillBrush)) {
                    m_lastBrush = fillBrush;
                    put(report::cmd::SetBrush{fillBrush});
                }
                put(report::cmd::Shape{report::cmd::ShapeKind::FillRect, pa, pb, {}, {}});
            }
        }
    } else if ((options & 0x2) != 0) {   // opaque: the rectangle is filled with the background colour
        const report::PointIn a = device(pointL(56)), b = device(pointL(64));
        const report::BrushSpec fillBrush{toRgb(m_dc.bkColor), report::BrushStyle::Solid};
        if (!m_lastBrush || !(*m_lastBrush == fillBrush)) {
            m_lastBrush = fillBrush;
            put(report::cmd::SetBrush{fillBrush});
        }
        put(report::cmd::Shape{report::cmd::ShapeKind::FillRect, a, b, {}, {}});
    }

    const FontObject &f = m_dc.font;
    report::FontSpec font;
    font.name = f.face.empty() ? "Arial" : f.face;
    font.bold = m_options.pageImageRules ? f.weight == 700 : f.weight >= 600;
    font.italic = f.italic;
    font.underline = f.underline;
    font.strikeout = f.strikeout;
    font.color = toRgb(m_dc.textColor);
    font.rotationDeg = f.escapement / 10.0;

    // The characters drawn: page images keep the low byte of wide text; otherwise a symbol face's
    // codes become the characters they show, and wide text outside cp1252 goes as UTF-8.
    std::u32string chars;
    bool utf8 = false;
    const SymbolFace symbols = m_options.pageImageRules ? SymbolFace::None : symbolFace(font.name, f.charset);
    for (std::size_t i = 0; i < codes.size(); ++i) {
        char32_t c = codes[i];
        if (c == 0)
            continue;
        if (m_options.pageImageRules && wide)
            c = text::cp1252ToUnicode(std::uint8_t(c & 0xFF));
        else if (symbols != SymbolFace::None)
            c = symbolCharacter(symbols, c);
        else if (!wide)
            c = text::cp1252ToUnicode(std::uint8_t(c));
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < codes.size() && codes[i + 1] >= 0xDC00 && codes[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (codes[i + 1] - 0xDC00);
            ++i;
            if (i < spacing.size())
                spacing[i - 1] += spacing[i], spacing[i] = 0;   // the pair's spacing goes to its first half
        }
        chars.push_back(c);
        if (text::unicodeToCp1252(c) == '?' && c != U'?')
            utf8 = true;
    }
    if (symbols != SymbolFace::None) {
        font.name = kSymbolDrawingFace;
        utf8 = true;
    }
    // Spacing per drawn character, with that of dropped codes (nulls, second halves) kept.
    std::vector<double> dx;
    if (!spacing.empty()) {
        for (std::size_t i = 0, k = 0; i < codes.size() && k <= chars.size(); ++i) {
            if (codes[i] == 0 || (codes[i] >= 0xDC00 && codes[i] <= 0xDFFF && i > 0 && codes[i - 1] >= 0xD800
                                  && codes[i - 1] <= 0xDBFF)) {
                if (!dx.empty())
                    dx.back() += spacing[i];
                continue;
            }
            dx.push_back(spacing[i]);
            ++k;
        }
        dx.resize(chars.size(), 0);
        for (double &d : dx)
            d = lengthX(d) / m_acrossPerDown;
    }
    if (chars.empty())
        return;

    // Metrics of the face at one inch of em, scaled to the em height in pixels. Lengths along the
    // text are in units down, the font's own measure, until they are placed: where the page
    // scales the two ways differently the font keeps its shape and its own advances there.
    report::FontSpec inch = font;
    inch.sizePt = 72;
    const double asc = report::FontMetrics::ascentIn(inch), desc = report::FontMetrics::descentIn(inch);
    double em = lengthY(std::abs(double(f.height)));
    if (f.height > 0 && asc + desc > 0)
        em = em / (asc + desc);   // a positive height is the cell height
    if (m_options.pageImageRules) {
        const int mode = m_dc.mapMode;
        const double perPoint = mode == 0 || mode == 7 || mode == 8 ? 20 : 96.0 / 72;
        const double points = std::round(std::abs(double(f.height)) / perPoint);
        em = points * m_options.unitsPerInch / 72;
    }
    if (em <= 0)
        em = lengthY(16);
    font.sizePt = em;
    // The characters as the page takes them; the font's own advances in pixels, and the
    // writer's spacing, where given, which places the characters.
    std::string drawn;
    if (utf8) {
        drawn = QString::fromUcs4(chars.data(), qsizetype(chars.size())).toStdString();
    } else {
        for (char32_t c : chars)
            drawn.push_back(text::unicodeToCp1252(c));
    }
    std::vector<double> natural;
    double width = 0;
    if (!dx.empty() || utf8) {
        for (char32_t c : chars)
            natural.push_back(report::FontMetrics::charAdvanceIn(inch, c) * em);
        for (double w : dx.empty() ? natural : dx)
            width += w;
    } else {
        width = report::FontMetrics::textWidthIn(inch, drawn) * em;
    }

    const bool updateCp = (m_dc.textAlign & 1) != 0;
    report::PointIn at = device(updateCp ? m_dc.pos : ref);
    double along = 0, across = 0;
    if ((m_dc.textAlign & 6) == 6)
        along = -width / 2;
    else if ((m_dc.textAlign & 2) != 0)
        along = -width;
    if ((m_dc.textAlign & 24) == 24)
        across = 0;
    else if ((m_dc.textAlign & 8) != 0)
        across = -desc * em;
    else
        across = asc * em;
    const double angle = font.rotationDeg * std::numbers::pi / 180;
    at.x += (along * std::cos(angle) + across * std::sin(angle)) * m_acrossPerDown;
    at.y += -along * std::sin(angle) + across * std::cos(angle);
    if (updateCp) {
        const double sx = pageScale().x();
        if (sx != 0)
            m_dc.pos.rx() += ((m_dc.textAlign & 6) == 2 ? -width : width) * m_acrossPerDown / sx;
    }

    if (!m_lastFont || !(*m_lastFont == font)) {
        m_lastFont = font;
        put(report::cmd::SetFont{font});
    }
    const report::cmd::SetTextBackground bk{m_dc.bkMode == 2, toRgb(m_dc.bkColor)};
    if (!m_lastBk || !(*m_lastBk == bk)) {
        m_lastBk = bk;
        put(bk);
    }
    // One text per run of characters that the font's own advances keep where the writer put
    // them; a character the spacing moves starts a new run.
    auto drawRun = [&](std::size_t from, std::size_t to, double offset) {
        std::string s;
        if (utf8) {
            s = QString::fromUcs4(chars.data() + from, qsizetype(to - from)).toStdString();
        } else {
            for (std::size_t k = from; k < to; ++k)
                s.push_back(text::unicodeToCp1252(chars[k]));
        }
        put(report::cmd::Text{at.x + offset * std::cos(angle) * m_acrossPerDown, at.y - offset * std::sin(angle),
                              std::move(s), utf8});
    };
    if (dx.empty()) {
        put(report::cmd::Text{at.x, at.y, std::move(drawn), utf8});
        return;
    }
    // Writers round each spacing to a whole unit: a run goes on while that drift stays small.
    const double tolerance = std::max(1.0, em * 0.08);
    std::size_t runStart = 0;
    double runAt = 0, bySpacing = 0, byFont = 0;   // from the run's start: by the spacing, by the font
    for (std::size_t k = 0; k < chars.size(); ++k) {
        if (k > runStart && std::abs(bySpacing - byFont) > tolerance) {
            drawRun(runStart, k, runAt);
            runStart = k;
            runAt += bySpacing;
            bySpacing = byFont = 0;
        }
        bySpacing += dx[k];
        byFont += natural[k];
    }
    drawRun(runStart, chars.size(), runAt);
}

void Reader::image(const BlitFields &at)
{
    const QPointF dest = pointL(at.dest);
    const report::PointIn a = device(dest);
    const report::PointIn b = device(dest + pointL(at.size));
    const std::uint32_t rop = u32(at.rop), cbBmi = u32(at.cbBmi);
    if (m_inPath)
        return;
    if (cbBmi == 0 && m_options.pageImageRules) {
        if (m_type == BITBLT) {
            // The standard raster operations draw the rectangle with pen and brush; others nothing.
            static constexpr std::uint32_t kStandardRops[] = {
                0x00CC0020, 0x00EE0086, 0x008800C6, 0x00660046, 0x00440328, 0x00330008, 0x001100A6, 0x00C000CA,
                0x00BB0226, 0x00F00021, 0x00FB0A09, 0x005A0049, 0x00550009, 0x00000042, 0x00FF0062};
            if (std::find(std::begin(kStandardRops), std::end(kStandardRops), rop) == std::end(kStandardRops))
                return;
            syncPenBrush();
            put(report::cmd::Shape{report::cmd::ShapeKind::Rectangle, a, b, {}, {}});
            return;
        }
        syncPenBrush();
        if (a.x == b.x || a.y == b.y) {
            // No area: a line in the brush colour.
            report::PenSpec pen = penSpec();
            pen.color = m_dc.brush.color;
            pen.style = report::PenStyle::Solid;
            m_lastPen = pen;
            put(report::cmd::SetPen{pen});
            put(report::cmd::Shape{report::cmd::ShapeKind::Line, a, b, {}, {}});
            return;
        }
        put(report::cmd::Shape{report::cmd::ShapeKind::FillRect, a, b, {}, {}});
        return;
    }
    if (!m_options.pageImageRules) {
        // An operation that does not read the source works on the rectangle alone, source or
        // not; one that reads a source the record lacks draws nothing.
        const RopEffect effect = ropEffect(rop);
        if (effect != RopEffect::UsesSource) {
            fillByRop(effect, a, b);
            return;
        }
        if (cbBmi == 0)
            return;
    }
    const QImage img = sourcePart(at, dib(at, false));
    if (img.isNull())
        return;   // a bitmap Qt cannot decode is left out, the rest of the picture stays
    if (!m_options.pageImageRules) {
        rasterBlit(a, b, img, rop);
        return;
    }
    put(report::cmd::Image{a, b, report::ImageData::fromImage(img)});
}

QImage Reader::sourcePart(const BlitFields &at, const QImage &bitmap) const
{
    // The source rectangle in the bitmap's pixels, rows counted from the top as seen. The blits
    // give it in the source's logical units (their transform makes them pixels); STRETCHDIBITS
    // counts rows from the bottom of a bitmap stored bottom row first.
    if (bitmap.isNull())
        return bitmap;
    QPointF from, to;
    if (m_type == STRETCHDIBITS) {
        const std::uint32_t offBmi = u32(at.bmi);
        const bool bottomUp = u32(offBmi) == 12 || i32(offBmi + 8) > 0;
        const double x = i32(32), y = i32(36), w = i32(40), h = i32(44);
        const double top = bottomUp ? bitmap.height() - y - h : y;
        from = {x, top};
        to = {x + w, top + h};
    } else {
        const bool stretch = m_type == STRETCHBLT;
        const QPointF origin = pointL(44);
        const QPointF size = stretch ? pointL(100) : pointL(at.size);
        std::array<double, 6> m{};
        for (std::size_t k = 0; k < 6; ++k)
            m[k] = f32(52 + 4 * k);
        if (m[0] * m[3] - m[1] * m[2] == 0)
            m = {1, 0, 0, 1, 0, 0};   // no usable transform: logical units are pixels
        auto pixel = [&](QPointF p) {
            return QPointF(p.x() * m[0] + p.y() * m[2] + m[4], p.x() * m[1] + p.y() * m[3] + m[5]);
        };
        from = pixel(origin);
        to = pixel(origin + size);
    }
    auto whole = [](double v) { return int(std::lround(std::clamp(v, -1e9, 1e9))); };
    const QRectF r = QRectF(from, to).normalized();
    const QPoint topLeft(whole(r.left()), whole(r.top()));
    const QRect wanted(topLeft, QSize(whole(r.right()) - topLeft.x(), whole(r.bottom()) - topLeft.y()));
    // What lies inside the bitmap; an empty rectangle or one beside the bitmap takes all of it,
    // the only thing its writer can have meant.
    const QRect part = wanted.intersected(bitmap.rect());
    if (part.isEmpty() || part == bitmap.rect())
        return bitmap;
    return bitmap.copy(part);
}

void Reader::rasterBlit(report::PointIn a, report::PointIn b, const QImage &source, std::uint32_t rop)
{
    // Each result bit of the operation for pattern, source and destination bits p, s, d is bit
    // 4p + 2s + d of its index byte.
    const unsigned t = (rop >> 16) & 0xFF;
    const bool readsDestination = ((t >> 1) & 0x55) != (t & 0x55);
    auto near = [](report::PointIn p, report::PointIn q) {
        return std::abs(p.x - q.x) <= 0.5 && std::abs(p.y - q.y) <= 0.5;
    };
    bool onLast = m_raster && m_raster->command < m_out.commands.size() && near(m_raster->a, a) && near(m_raster->b, b)
               && std::holds_alternative<report::cmd::Image>(m_out.commands[m_raster->command]);
    for (std::size_t k = onLast ? m_raster->command + 1 : m_out.commands.size(); k < m_out.commands.size(); ++k) {
        const auto &c = m_out.commands[k];
        if (!std::holds_alternative<report::cmd::SetPen>(c) && !std::holds_alternative<report::cmd::SetBrush>(c)
            && !std::holds_alternative<report::cmd::SetFont>(c)
            && !std::holds_alternative<report::cmd::SetTextBackground>(c))
            onLast = false;   // something was drawn over the last bitmap since
    }
    if (t == 0xCC) {   // a plain copy, as most pictures are: no work per pixel
        m_raster = Raster{m_out.commands.size(), a, b, source, source};
        put(report::cmd::Image{a, b, report::ImageData::fromImage(source)});
        return;
    }
    if (!readsDestination || !onLast) {
        m_raster = Raster{m_out.commands.size(), a, b, QImage(source.size(), QImage::Format_RGB32),
                          QImage(source.size(), QImage::Format_RGB32)};
        m_raster->overWhite.fill(Qt::white);
        m_raster->overBlack.fill(Qt::black);
        put(report::cmd::Image{a, b, nullptr});
    }
    Raster &r = *m_raster;
    r.overWhite = r.overWhite.convertToFormat(QImage::Format_RGB32);
    r.overBlack = r.overBlack.convertToFormat(QImage::Format_RGB32);
    QImage src = source.convertToFormat(QImage::Format_RGB32);
    if (src.size() != r.overWhite.size())
        src = src.scaled(r.overWhite.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
    const std::uint32_t pattern = m_dc.brush.color & 0xFFFFFF;
    auto apply = [&](std::uint32_t s, std::uint32_t d) {
        std::uint32_t out = 0;
        for (unsigned k = 0; k < 8; ++k)
            if ((t >> k) & 1)
                out |= ((k & 4) ? pattern : ~pattern) & ((k & 2) ? s : ~s) & ((k & 1) ? d : ~d);
        return 0xFF000000u | (out & 0xFFFFFF);
    };
    bool covers = true;   // the result is the same over any paper
    for (int y = 0; y < src.height(); ++y) {
        const auto *in = reinterpret_cast<const QRgb *>(src.constScanLine(y));
        auto *white = reinterpret_cast<QRgb *>(r.overWhite.scanLine(y));
        auto *black = reinterpret_cast<QRgb *>(r.overBlack.scanLine(y));
        for (int x = 0; x < src.width(); ++x) {
            white[x] = apply(in[x], white[x]);
            black[x] = apply(in[x], black[x]);
            covers = covers && white[x] == black[x];
        }
    }
    // What leaves the paper as it was stays transparent; the rest shows as it does on white.
    QImage shown = r.overWhite;
    if (!covers) {
        shown = QImage(r.overWhite.size(), QImage::Format_ARGB32);
        for (int y = 0; y < shown.height(); ++y) {
            const auto *white = reinterpret_cast<const QRgb *>(r.overWhite.constScanLine(y));
            const auto *black = reinterpret_cast<const QRgb *>(r.overBlack.constScanLine(y));
            auto *out = reinterpret_cast<QRgb *>(shown.scanLine(y));
            for (int x = 0; x < shown.width(); ++x)
                out[x] = white[x] == 0xFFFFFFFFu && black[x] == 0xFF000000u ? 0u : white[x];
        }
    }
    m_out.commands[r.command] = report::cmd::Image{r.a, r.b, report::ImageData::fromImage(shown)};
}

void Reader::fillByRop(RopEffect effect, report::PointIn a, report::PointIn b)
{
    report::BrushSpec brush{report::kBlack, report::BrushStyle::Solid};
    switch (effect) {
    case RopEffect::UsesSource:
    case RopEffect::Nothing: return;
    case RopEffect::Pattern:
        if (patterned()) {
            QPainterPath area;
            area.addRect(QRectF(QPointF(a.x, a.y), QPointF(b.x, b.y)).normalized());
            patternFill(area);
            return;
        }
        brush = m_dc.brush;
        break;
    case RopEffect::InversePattern: brush = {m_dc.brush.color ^ 0xFFFFFF, m_dc.brush.style}; break;
    case RopEffect::White: brush.color = report::kWhite; break;
    case RopEffect::Black:
    case RopEffect::InvertPaper: break;   // white paper inverted is black, as a xor pen is
    }
    if (brush.style == report::BrushStyle::Clear)
        return;
    useBrush(brush);
    put(report::cmd::Shape{report::cmd::ShapeKind::FillRect, a, b, {}, {}});
}

QImage Reader::dib(const BlitFields &at, bool alpha) const
{
    const std::uint32_t offBmi = u32(at.bmi), cbBmi = u32(at.cbBmi), offBits = u32(at.bits), cbBits = u32(at.cbBits);
    if (cbBmi < 16 || offBmi > m_recSize || cbBmi > m_recSize - offBmi || offBits > m_recSize || cbBits > m_recSize - offBits)
        fail("points outside itself for its bitmap");
    const qint64 w = std::abs(qint64(i32(offBmi + 4))), h = std::abs(qint64(i32(offBmi + 8)));
    if (w * h > kMaxBitmapPixels)
        fail("holds a bitmap over the size limit");
    // Uncompressed rows that the record holds fewer of than the header counts: a damaged bitmap,
    // left out rather than made up to its full size.
    const std::uint32_t compression = cbBmi >= 20 ? u32(offBmi + 16) : 0;
    const int bitCount = i16(offBmi + 14);
    if (u32(offBmi) >= 40 && (compression == 0 || compression == 3) && bitCount > 0 && bitCount <= 32
        && (w * bitCount + 31) / 32 * 4 * h > qint64(cbBits) + 3)   // the last row's padding may be left off
        return {};
    if (alpha && cbBmi >= 20 && i16(offBmi + 14) == 32 && (u32(offBmi + 16) == 0 || u32(offBmi + 16) == 3)) {
        // Premultiplied blue, green, red and alpha bytes, bottom row first unless the height is
        // negative: a picture that Qt's reader would read without its alpha.
        if (w == 0 || h == 0 || w * h * 4 > qint64(cbBits))
            return {};
        const bool bottomUp = i32(offBmi + 8) > 0;
        QImage img(int(w), int(h), QImage::Format_ARGB32_Premultiplied);
        const auto *bits = reinterpret_cast<const unsigned char *>(m_data.constData()) + m_rec + offBits;
        for (qint64 y = 0; y < h; ++y) {
            const unsigned char *row = bits + (bottomUp ? h - 1 - y : y) * w * 4;
            auto *out = reinterpret_cast<QRgb *>(img.scanLine(int(y)));
            for (qint64 x = 0; x < w; ++x, row += 4) {
                const int alphaByte = row[3];
                out[x] = qRgba(std::min<int>(row[2], alphaByte), std::min<int>(row[1], alphaByte),
                               std::min<int>(row[0], alphaByte), alphaByte);
            }
        }
        return img;
    }
    QByteArray info(m_data.constData() + m_rec + offBmi, qsizetype(cbBmi));
    // A bitmap of palette indexes whose colour table is missing, or holds indexes into the
    // selected palette, takes its colours from that palette.
    const std::uint32_t headerSize = u32(offBmi);
    if (headerSize >= 40 && headerSize <= cbBmi) {
        const std::uint32_t used = u32(offBmi + 32);
        const bool paletteIndexes = at.usage != 0 && u32(at.usage) == 1;
        if (bitCount >= 1 && bitCount <= 8) {
            const std::uint32_t count = used != 0 ? std::min<std::uint32_t>(used, 1u << bitCount) : 1u << bitCount;
            if (paletteIndexes || cbBmi - headerSize < count * 4) {
                QByteArray table;
                for (std::uint32_t k = 0; k < count; ++k) {
                    std::uint32_t index = k;
                    if (paletteIndexes && headerSize + 2 * (k + 1) <= cbBmi)
                        index = std::uint16_t(std::uint8_t(info[headerSize + 2 * k])
                                              | std::uint8_t(info[headerSize + 2 * k + 1]) << 8);
                    const QRgb c = paletteColour(index);
                    table.append(char(qBlue(c))).append(char(qGreen(c))).append(char(qRed(c))).append('\0');
                }
                info.truncate(qsizetype(headerSize));
                for (int k = 0; k < 4; ++k)
                    info[32 + k] = char((count >> (8 * k)) & 0xFF);
                info.append(table);
            }
        }
    }
    QByteArray bmp;
    const auto infoSize = std::uint32_t(info.size());
    bmp.append("BM", 2);
    auto put32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bmp.append(char((v >> (8 * i)) & 0xFF));
    };
    put32(14 + infoSize + cbBits);
    put32(0);
    put32(14 + infoSize);
    bmp.append(info);
    bmp.append(m_data.constData() + m_rec + offBits, cbBits);
    return QImage::fromData(bmp, "BMP");
}

QRgb Reader::paletteColour(std::uint32_t index) const
{
    if (m_dc.palette)
        return index < m_dc.palette->size() ? (*m_dc.palette)[index] : qRgb(0, 0, 0);
    // The default palette: the twenty colours every display keeps.
    static constexpr QRgb kDefault[20] = {
        0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0, 0xC0DCC0, 0xA6CAF0,
        0xFFFBF0, 0xA0A0A4, 0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
    return 0xFF000000u | (index < 20 ? kDefault[index] : 0);
}

void Reader::alphaBlend()
{
    // EMRALPHABLEND: as BITBLT, the blend function in place of the raster operation, then the
    // source rectangle's size at 100.
    const BlitFields at{24, 32, 40, 84, 88, 92, 96, 80};
    if (m_inPath || u32(at.cbBmi) == 0)
        return;
    const std::uint32_t blend = u32(40);
    const int constantAlpha = int((blend >> 16) & 0xFF);
    const bool perPixel = ((blend >> 24) & 0x01) != 0;
    QImage img = dib(at, perPixel);
    if (img.isNull())
        return;
    const QRect source(int(i32(44)), int(i32(48)), int(i32(100)), int(i32(104)));
    if (source.isValid() && img.rect().contains(source) && source != img.rect())
        img = img.copy(source);
    img = img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (constantAlpha < 255) {
        for (int y = 0; y < img.height(); ++y) {
            auto *row = reinterpret_cast<QRgb *>(img.scanLine(y));
            for (int x = 0; x < img.width(); ++x) {
                const QRgb p = row[x];
                auto scale = [&](int v) { return v * constantAlpha / 255; };
                row[x] = qRgba(scale(qRed(p)), scale(qGreen(p)), scale(qBlue(p)), scale(qAlpha(p)));
            }
        }
    }
    const QPointF dest = pointL(at.dest);
    put(report::cmd::Image{device(dest), device(dest + pointL(at.size)), report::ImageData::fromImage(img)});
}

void Reader::selectObject(std::uint32_t index)
{
    if (index & 0x80000000u) {
        const std::uint32_t stock = index & 0x7FFFFFFFu;
        if (stock <= 5 || stock == 18) {
            m_selectedBrush.reset();
            m_dc.pattern.reset();
        }
        if ((stock >= 6 && stock <= 8) || stock == 19)
            m_selectedPen.reset();
        switch (stock) {
        case 0: m_dc.brush = {0xFFFFFF, report::BrushStyle::Solid}; break;
        case 1: m_dc.brush = {0xC0C0C0, report::BrushStyle::Solid}; break;
        case 2: m_dc.brush = {0x808080, report::BrushStyle::Solid}; break;
        case 3: m_dc.brush = {0x404040, report::BrushStyle::Solid}; break;
        case 4: m_dc.brush = {0x000000, report::BrushStyle::Solid}; break;
        case 5: m_dc.brush = {0xFFFFFF, report::BrushStyle::Clear}; break;
        case 18: m_dc.brush = {}; break;
        case 6: m_dc.pen = {0, 0, true, 0xFFFFFF}; break;
        case 7:
        case 19: m_dc.pen = {0, 0, true, 0}; break;
        case 8: m_dc.pen = {5, 0, true, 0}; break;
        case 10: case 11: case 12: case 13: case 14: case 16: case 17:
            m_dc.font = DcState{}.font;
            break;
        default: break;
        }
        return;
    }
    if (index >= m_objects.size())
        return;
    const GdiObject &o = m_objects[index];
    if (auto *p = std::get_if<PenObject>(&o)) {
        m_dc.pen = *p;
        m_selectedPen = index;
    } else if (auto *b = std::get_if<BrushObject>(&o)) {
        m_dc.brush = b->brush;
        m_dc.pattern = b->pattern;
        m_selectedBrush = index;
    }
    else if (auto *f = std::get_if<FontObject>(&o))
        m_dc.font = *f;
}

void Reader::record()
{
    using report::cmd::PolyKind;
    using report::cmd::ShapeKind;
    auto toDevice = [&](const std::vector<QPointF> &pts) {
        std::vector<report::PointIn> out;
        out.reserve(pts.size());
        for (const QPointF &p : pts)
            out.push_back(device(p));
        return out;
    };
    auto objectSlot = [&](std::uint32_t index) -> GdiObject * {
        if (index >= kMaxObjects)
            return nullptr;
        if (index >= m_objects.size())
            m_objects.resize(index + 1);
        return &m_objects[index];
    };

    switch (m_type) {
    case SETMAPMODE:
        m_dc.mapMode = int(u32(8));
        if (m_options.pageImageRules && m_dc.mapMode == 1) {
            m_dc.winOrg = m_dc.vpOrg = {0, 0};
            m_dc.winExt = m_dc.vpExt = {1, 1};
        }
        break;
    case SETWINDOWEXTEX: m_dc.winExt = pointL(8); break;
    case SETWINDOWORGEX: m_dc.winOrg = pointL(8); break;
    case SETVIEWPORTEXTEX: m_dc.vpExt = pointL(8); break;
    case SETVIEWPORTORGEX: m_dc.vpOrg = pointL(8); break;
    case SCALEVIEWPORTEXTEX:
    case SCALEWINDOWEXTEX: {
        QPointF &ext = m_type == SCALEVIEWPORTEXTEX ? m_dc.vpExt : m_dc.winExt;
        const double xd = i32(12), yd = i32(20);
        if (xd != 0 && yd != 0)
            ext = {ext.x() * i32(8) / xd, ext.y() * i32(16) / yd};
        break;
    }
    case SETWORLDTRANSFORM:
        for (int i = 0; i < 6; ++i)
            m_dc.xf[std::size_t(i)] = f32(8 + 4 * std::size_t(i));
        break;
    case MODIFYWORLDTRANSFORM: {
        std::array<double, 6> x{};
        for (int i = 0; i < 6; ++i)
            x[std::size_t(i)] = f32(8 + 4 * std::size_t(i));
        const auto &m = m_dc.xf;
        auto mul = [](const std::array<double, 6> &a, const std::array<double, 6> &b) {
            return std::array<double, 6>{a[0] * b[0] + a[1] * b[2], a[0] * b[1] + a[1] * b[3],
                                         a[2] * b[0] + a[3] * b[2], a[2] * b[1] + a[3] * b[3],
                                         a[4] * b[0] + a[5] * b[2] + b[4], a[4] * b[1] + a[5] * b[3] + b[5]};
        };
        switch (u32(32)) {
        case 1: m_dc.xf = {1, 0, 0, 1, 0, 0}; break;
        case 2: m_dc.xf = mul(x, m); break;
        case 3: m_dc.xf = mul(m, x); break;
        case 4: m_dc.xf = x; break;
        default: break;
        }
        break;
    }
    case SAVEDC: m_saved.push_back(m_dc); break;
    case RESTOREDC: {
        const std::int32_t n = i32(8);
        const std::size_t depth = m_saved.size();
        std::size_t keep = depth;
        if (n < 0 && std::size_t(-std::int64_t(n)) <= depth)
            keep = depth - std::size_t(-std::int64_t(n));
        else if (n > 0 && std::size_t(n) <= depth)
            keep = std::size_t(n) - 1;
        if (keep < depth) {
            const bool clipChanged = m_dc.clip != m_saved[keep].clip;
            m_dc = m_saved[keep];
            m_saved.resize(keep);
            if (clipChanged)
                put(m_dc.clip ? *m_dc.clip : report::cmd::Clip{});
        }
        break;
    }
    case SETBKMODE: m_dc.bkMode = int(u32(8)); break;
    case SETROP2: m_dc.rop2 = int(u32(8)); break;
    case SETPOLYFILLMODE:
        m_dc.fill = u32(8) == 2 ? report::cmd::FillRule::Winding : report::cmd::FillRule::Alternate;
        break;
    case SETTEXTALIGN: m_dc.textAlign = u32(8); break;
    case SETTEXTCOLOR:
    case SETBKCOLOR: {
        // Page images: a value with the high byte set (a palette or system colour) counts as 0.
        const std::uint32_t v = u32(8);
        const ColorRef colour = m_options.pageImageRules && v >= 0x1000000u ? 0 : v & 0xFFFFFF;
        (m_type == SETTEXTCOLOR ? m_dc.textColor : m_dc.bkColor) = colour;
        break;
    }
    case FILLRGN:
        if (m_options.pageImageRules && !m_inPath) {
            // The region's bounds, filled with the record's brush.
            const std::uint32_t brushIndex = u32(28);
            report::BrushSpec fill = m_dc.brush;
            if (brushIndex & 0x80000000u) {
                const DcState saved = m_dc;
                const auto selected = m_selectedBrush;
                selectObject(brushIndex);
                fill = m_dc.brush;
                m_dc = saved;
                m_selectedBrush = selected;
            } else if (brushIndex < m_objects.size()) {
                if (const auto *b = std::get_if<BrushObject>(&m_objects[brushIndex]))
                    fill = b->brush;
            }
            const report::PointIn a = device(pointL(48)), b = device(pointL(56));
            if (!m_lastBrush || !(*m_lastBrush == fill)) {
                m_lastBrush = fill;
                put(report::cmd::SetBrush{fill});
            }
            put(report::cmd::Shape{report::cmd::ShapeKind::FillRect, a, b, {}, {}});
        }
        break;
    case INTERSECTCLIPRECT: {
        report::cmd::Clip c{report::cmd::ClipKind::Rectangle, {device(pointL(8)), device(pointL(16))}};
        if (!m_options.pageImageRules && m_dc.clip) {
            // Within the clip there is already, as the record's name says.
            setClip(region(*m_dc.clip).intersected(region(c)));
            break;
        }
        m_dc.clip = c;
        put(c);
        break;
    }
    case EXTSELECTCLIPRGN:
        // Only the reset (no region) is followed; other regions leave the clip as it is.
        if (u32(8) == 0 && m_dc.clip) {
            m_dc.clip.reset();
            put(report::cmd::Clip{});
        }
        break;
    case CREATEPEN:
        if (GdiObject *slot = objectSlot(u32(8)))
            *slot = PenObject{u32(12), double(i32(16)), false, u32(24) & 0xFFFFFF};
        break;
    case EXTCREATEPEN:
        if (GdiObject *slot = objectSlot(u32(8))) {
            const std::uint32_t style = u32(28);
            const bool geometric = (style & 0x00010000u) != 0;
            *slot = PenObject{style, double(u32(32)), !geometric, u32(40) & 0xFFFFFF};
        }
        break;
    case CREATEBRUSHINDIRECT:
        if (GdiObject *slot = objectSlot(u32(8))) {
            const std::uint32_t style = u32(12), hatch = u32(20);
            report::BrushSpec b{toRgb(u32(16) & 0xFFFFFF), report::BrushStyle::Solid};
            if (style == 1)
                b.style = report::BrushStyle::Clear;
            else if (style == 2 && hatch <= 5)
                b.style = report::BrushStyle(int(report::BrushStyle::Horizontal) + int(hatch));
            *slot = BrushObject{b, {}};
        }
        break;
    case EXTCREATEFONTINDIRECTW:
        if (GdiObject *slot = objectSlot(u32(8))) {
            FontObject f;
            f.height = i32(12);
            f.escapement = i32(20);
            f.weight = i32(28);
            need(32, 8 + 64);
            const char *p = m_data.constData() + m_rec + 32;
            f.italic = p[0] != 0;
            f.underline = p[1] != 0;
            f.strikeout = p[2] != 0;
            f.charset = std::uint8_t(p[3]);
            QString face;
            for (int i = 0; i < 32; ++i) {
                const char16_t c = char16_t(std::uint8_t(p[8 + 2 * i]) | std::uint8_t(p[9 + 2 * i]) << 8);
                if (!c)
                    break;
                face.append(QChar(c));
            }
            f.face = text::fromQString(face);
            *slot = f;
        }
        break;
    case CREATEMONOBRUSH:
    case CREATEDIBPATTERNBRUSHPT:
        // Page images keep the replay's brush, which never took a pattern.
        if (m_options.pageImageRules)
            break;
        if (GdiObject *slot = objectSlot(u32(8))) {
            QImage tile = dib({0, 0, 0, 16, 20, 24, 28, 12}, false);
            if (tile.isNull()) {
                *slot = BrushObject{};
                break;
            }
            tile = tile.convertToFormat(QImage::Format_RGB32);
            // The mean colour stands for the pattern where a pattern cannot be drawn.
            const QImage one = tile.scaled(1, 1, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            const QRgb mean = one.pixel(0, 0);
            const report::BrushSpec brush{report::Rgb(qRed(mean)) << 16 | report::Rgb(qGreen(mean)) << 8 | qBlue(mean),
                                          report::BrushStyle::Solid};
            *slot = BrushObject{brush, std::make_shared<const QImage>(std::move(tile))};
        }
        break;
    case CREATEPALETTE:
        if (GdiObject *slot = objectSlot(u32(8))) {
            const std::uint32_t count = u32(12) >> 16;
            need(16, std::size_t(count) * 4);
            auto colours = std::make_shared<std::vector<QRgb>>();
            for (std::uint32_t k = 0; k < count; ++k) {
                const std::uint32_t e = u32(16 + 4 * std::size_t(k));   // red, green, blue, flags
                colours->push_back(qRgb(int(e & 0xFF), int((e >> 8) & 0xFF), int((e >> 16) & 0xFF)));
            }
            *slot = PaletteObject{std::move(colours)};
        }
        break;
    case SETPALETTEENTRIES: {
        const std::uint32_t index = u32(8), start = u32(12), count = u32(16);
        if (count > (m_recSize - std::min<std::size_t>(m_recSize, 20)) / 4)
            fail("holds fewer colours than it counts");
        if (index < m_objects.size())
            if (auto *palette = std::get_if<PaletteObject>(&m_objects[index])) {
                auto colours = std::make_shared<std::vector<QRgb>>(*palette->colours);
                for (std::uint32_t k = 0; k < count && std::uint64_t(start) + k < colours->size(); ++k) {
                    const std::uint32_t e = u32(20 + 4 * std::size_t(k));
                    (*colours)[start + k] = qRgb(int(e & 0xFF), int((e >> 8) & 0xFF), int((e >> 16) & 0xFF));
                }
                palette->colours = colours;
            }
        break;
    }
    case SELECTPALETTE: {
        const std::uint32_t index = u32(8);
        if (index == 0x8000000Fu)
            m_dc.palette.reset();   // the default palette
        else if (index < m_objects.size())
            if (const auto *palette = std::get_if<PaletteObject>(&m_objects[index]))
                m_dc.palette = palette->colours;
        break;
    }
    case SELECTOBJECT: selectObject(u32(8)); break;
    case DELETEOBJECT: {
        const std::uint32_t index = u32(8);
        if (index < m_objects.size())
            m_objects[index] = std::monostate{};
        if (m_options.pageImageRules && m_selectedPen == index) {
            m_dc.pen = {0, 0, true, 0};
            m_selectedPen.reset();
        }
        if (m_options.pageImageRules && m_selectedBrush == index) {
            m_dc.brush = {};
            m_selectedBrush.reset();
        }
        break;
    }
    case MOVETOEX:
        m_dc.pos = pointL(8);
        if (m_inPath)
            pathPoints({m_dc.pos}, true);
        break;
    case LINETO: {
        const QPointF to = pointL(8);
        if (m_inPath) {
            pathPoints({to}, false);
        } else {
            syncPenBrush();
            put(report::cmd::Shape{ShapeKind::Line, device(m_dc.pos), device(to), {}, {}});
        }
        m_dc.pos = to;
        break;
    }
    case RECTANGLE: shape(ShapeKind::Rectangle, 8, std::nullopt); break;
    case ELLIPSE: shape(ShapeKind::Ellipse, 8, std::nullopt); break;
    case ROUNDRECT: shape(ShapeKind::RoundRect, 8, std::nullopt); break;
    case ARC: shape(ShapeKind::Arc, 8, std::size_t(24)); break;
    case CHORD: shape(ShapeKind::Chord, 8, std::size_t(24)); break;
    case PIE: shape(ShapeKind::Pie, 8, std::size_t(24)); break;
    case POLYGON:
    case POLYGON16: {
        const auto pts = points(24, m_type == POLYGON16);
        if (m_inPath)
            pathPoints(pts, true);
        poly(PolyKind::Polygon, {toDevice(pts)});
        break;
    }
    case POLYLINE:
    case POLYLINE16: {
        const auto pts = points(24, m_type == POLYLINE16);
        if (m_inPath)
            pathPoints(pts, true);
        poly(PolyKind::Polyline, {toDevice(pts)});
        break;
    }
    case POLYLINETO:
    case POLYLINETO16: {
        const auto pts = points(24, m_type == POLYLINETO16);
        if (pts.empty())
            break;
        if (m_inPath) {
            pathPoints(pts, false);
        } else {
            std::vector<QPointF> all{m_dc.pos};
            all.insert(all.end(), pts.begin(), pts.end());
            poly(PolyKind::Polyline, {toDevice(all)});
        }
        m_dc.pos = pts.back();
        break;
    }
    case POLYBEZIER:
    case POLYBEZIER16: {
        const auto pts = points(24, m_type == POLYBEZIER16);
        if (pts.empty())
            break;
        const auto flat = bezier({pts.begin() + 1, pts.end()}, pts.front());
        if (m_inPath)
            pathPoints(flat, true);
        poly(PolyKind::Polyline, {toDevice(flat)});
        break;
    }
    case POLYBEZIERTO:
    case POLYBEZIERTO16: {
        const auto pts = points(24, m_type == POLYBEZIERTO16);
        if (pts.size() < 3)
            break;
        const auto flat = bezier(pts, m_dc.pos);
        if (m_inPath)
            pathPoints({flat.begin() + 1, flat.end()}, false);
        else
            poly(PolyKind::Polyline, {toDevice(flat)});
        m_dc.pos = flat.back();
        break;
    }
    case POLYPOLYLINE:
    case POLYPOLYGON:
    case POLYPOLYLINE16:
    case POLYPOLYGON16: {
        const bool sixteen = m_type == POLYPOLYLINE16 || m_type == POLYPOLYGON16;
        const bool polygon = m_type == POLYPOLYGON || m_type == POLYPOLYGON16;
        const std::uint32_t nPolys = u32(24), total = u32(28);
        const std::size_t each = sixteen ? 4 : 8;
        if (nPolys > (m_recSize - 32) / 4 || total > (m_recSize - 32 - std::size_t(nPolys) * 4) / each)
            fail("holds fewer points than it counts");
        std::size_t at = 32 + std::size_t(nPolys) * 4;
        std::uint64_t used = 0;
        std::vector<std::vector<report::PointIn>> outlines;
        for (std::uint32_t k = 0; k < nPolys; ++k) {
            const std::uint32_t n = u32(32 + 4 * std::size_t(k));
            used += n;
            if (used > total)
                fail("counts more points than it holds");
            std::vector<QPointF> pts;
            for (std::uint32_t i = 0; i < n; ++i, at += each)
                pts.emplace_back(sixteen ? QPointF(i16(at), i16(at + 2)) : pointL(at));
            if (m_inPath)
                pathPoints(pts, true);
            outlines.push_back(toDevice(pts));
        }
        // All outlines are one shape: an inner one is a hole or not by the fill rule.
        poly(polygon ? PolyKind::Polygon : PolyKind::Polyline, std::move(outlines));
        break;
    }
    case BEGINPATH:
        m_inPath = true;
        m_path.clear();
        break;
    case ENDPATH: m_inPath = false; break;
    case ABORTPATH:
        m_inPath = false;
        m_path.clear();
        break;
    case CLOSEFIGURE:
        if (!m_path.empty() && !m_path.back().empty())
            m_path.back().push_back(m_path.back().front());
        break;
    case FILLPATH: drawPath(true, false); break;
    case STROKEANDFILLPATH: drawPath(true, true); break;
    case STROKEPATH: drawPath(false, true); break;
    case SELECTCLIPPATH:
        // Page images keep the report's replay, which never passed a clip path on.
        if (m_options.pageImageRules)
            m_path.clear();
        else
            selectClipPath(u32(8));
        break;
    case EXTTEXTOUTA: text(false); break;
    case EXTTEXTOUTW: text(true); break;
    case BITBLT:
    case STRETCHBLT:
        // dest x, y, cx, cy at 24, raster operation at 40; source bitmap description at 84.
        image({24, 32, 40, 84, 88, 92, 96, 80});
        break;
    case STRETCHDIBITS: image({24, 72, 68, 48, 52, 56, 60, 64}); break;
    case ALPHABLEND:
        if (!m_options.pageImageRules)
            alphaBlend();
        break;
    default: break;
    }
}

EmfPicture Reader::read()
{
    if (!looksLikeEmf(m_data))
        throw MetafileError("not an EMF picture: the header is missing");
    EmfPicture pic;
    try {
        walk(pic);
    } catch (const MetafileError &e) {
        if (!m_options.stopAtDamage)
            throw;
        pic.damage = e.what();
    }
    pic.drawing = std::move(m_out);
    return pic;
}

void Reader::walk(EmfPicture &pic)
{
    const std::size_t total = std::size_t(m_data.size());
    std::size_t at = 0;
    while (at + 8 <= total) {
        m_rec = at;
        m_recSize = total - at;   // for reading the record's own size
        m_type = u32(0);
        const std::uint32_t size = u32(4);
        if (size < 8 || size % 4 != 0 || size > total - at)
            fail("has a size that does not fit the data");
        m_recSize = size;
        if (m_type == HEADER && at == 0) {
            const QPointF devPx = pointL(72), devMm = pointL(80);
            if (devPx.x() > 0 && devMm.x() > 0)
                m_pxPerMmX = devPx.x() / devMm.x();
            if (devPx.y() > 0 && devMm.y() > 0)
                m_pxPerMmY = devPx.y() / devMm.y();
            pic.unitsPerInchX = m_pxPerMmX * 25.4;
            pic.unitsPerInchY = m_pxPerMmY * 25.4;
            m_patternPixel = std::max(1.0, pic.unitsPerInchX / 96);
            // The picture frame, in hundredths of a millimetre, inclusive.
            const QPointF a = pointL(24), b = pointL(32);
            m_out.frame = QRectF(QPointF(a.x() * m_pxPerMmX / 100, a.y() * m_pxPerMmY / 100),
                                 QPointF(b.x() * m_pxPerMmX / 100, b.y() * m_pxPerMmY / 100));
        } else if (m_type == EOF_) {
            break;
        } else {
            record();
        }
        at += size;
    }
}

}  // namespace

bool looksLikeEmf(const QByteArray &bytes)
{
    if (bytes.size() < 88)
        return false;
    auto u32At = [&](int at) {
        const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData()) + at;
        return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
    };
    return u32At(0) == HEADER && u32At(40) == kSignature;
}

EmfPicture readEmf(const QByteArray &bytes)
{
    return Reader(bytes, {}).read();
}

EmfPicture readEmf(const QByteArray &bytes, const EmfReadOptions &options)
{
    return Reader(bytes, options).read();
}

}  // namespace metafile
