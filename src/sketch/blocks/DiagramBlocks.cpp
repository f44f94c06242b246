#include "sketch/blocks/DiagramBlocks.h"

#include "platform/text/Cp1252.h"
#include "platform/text/NumberText.h"

#include <QFont>
#include <QPainter>
#include <QPen>
#include <QPolygonF>

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <limits>
#include <sstream>

namespace sketch::blocks {

namespace {

const QColor kGray(128, 128, 128);
const QColor kLightGray(192, 192, 192);
const QColor kGreen(0, 128, 0);
const QColor kPurple(128, 0, 128);
constexpr double kSameTolerance = 1e-6;

QString qs(const std::string &cp1252)
{
    return text::toQString(cp1252);
}

}  // namespace

TBlockPen PenOfLineType(TLineType type)
{
    switch (type) {
    case TLineType::ltNone: return {Qt::black, 0, Qt::NoPen};
    case TLineType::ltDefault:
    case TLineType::ltInterior: return {kGray, 3};
    case TLineType::ltExterior: return {QColor(0, 51, 102), 8};
    }
    return {};
}

// --- canvas over a painter ---

void TPainterCanvas::SetPen(const TBlockPen &pen)
{
    QPen p(pen.Color, pen.Width, pen.Style);
    p.setCapStyle(Qt::FlatCap);
    m_p.setPen(p);
}
void TPainterCanvas::SetNoPen() { m_p.setPen(Qt::NoPen); }
void TPainterCanvas::SetBrush(const QColor &colour) { m_p.setBrush(colour); }
void TPainterCanvas::SetNoBrush() { m_p.setBrush(Qt::NoBrush); }
void TPainterCanvas::Line(QPointF a, QPointF b) { m_p.drawLine(a, b); }
void TPainterCanvas::Polyline(const std::vector<QPointF> &points)
{
    m_p.drawPolyline(points.data(), int(points.size()));
}
void TPainterCanvas::Polygon(const std::vector<QPointF> &points)
{
    m_p.drawPolygon(points.data(), int(points.size()));
}
void TPainterCanvas::Rectangle(const QRectF &r) { m_p.drawRect(r); }
void TPainterCanvas::Ellipse(const QRectF &r) { m_p.drawEllipse(r); }
void TPainterCanvas::Text(const QRectF &cell, const std::string &text, double angle, int alignment,
                          const TBlockFont &font)
{
    m_p.save();
    QFont f(qs(font.Name));
    f.setPointSizeF(font.Size);
    m_p.setFont(f);
    m_p.translate(cell.center());
    m_p.rotate(-angle);
    m_p.drawText(QRectF(-cell.width() / 2, -cell.height() / 2, cell.width(), cell.height()), alignment, qs(text));
    m_p.restore();
}

// --- texts ---

std::string FormatFeetInches(double feet)
{
    const bool negative = feet < 0;
    double whole = std::floor(std::fabs(feet));
    const int rounding = std::fegetround();
    std::fesetround(FE_TONEAREST);
    double inches = std::nearbyint((std::fabs(feet) - whole) * 12);
    std::fesetround(rounding);
    if (inches >= 12) {
        whole += 1;
        inches = 0;
    }
    return (negative ? "-" : "") + text::formatFloat(whole, text::FloatStyle::Fixed, 0) + "'"
           + text::formatFloat(inches, text::FloatStyle::Fixed, 0) + "\"";
}

std::string FormatDimensionCaption(double width, double height)
{
    return FormatFeetInches(width) + " x " + FormatFeetInches(height);
}

double ReadableAngle(double angle)
{
    if (angle > 90 && angle < 180)
        return angle + 180;
    if (angle > 180 && angle < 270)
        return angle - 180;
    return angle;
}

// --- controls ---

void TDiagramControl::Properties(TPropertyVisitor &v)
{
    v.Text("Font.Name", Font.Name);
    v.Int("Font.Size", Font.Size);
    v.Text("Text", Text);
    v.Bool("ShowHint", ShowHint);
    v.Text("Hint", Hint);
}

void TDiagramControl::Draw(QPainter &painter, double scaleFactor)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    TPainterCanvas canvas(painter);
    Paint(canvas, scaleFactor);
    painter.restore();
}

void TDiagramLine::Properties(TPropertyVisitor &v)
{
    TDiagramControl::Properties(v);
    v.Float("X1", X1);
    v.Float("Y1", Y1);
    v.Float("X2", X2);
    v.Float("Y2", Y2);
}

void TDiagramLine::Paint(TBlockCanvas &canvas, double)
{
    const TBlockPen pen = LinePen();
    if (pen.Style == Qt::NoPen)
        canvas.SetPen({Qt::black, 1, Qt::DashLine});
    else
        canvas.SetPen(pen);
    canvas.Line({X1, Y1}, {X2, Y2});
}

TBlockPen TQueldaDLQSToolTmp::LinePen() const
{
    return PenOfLineType(ToolLineType());
}

void TDiagramBlock::Properties(TPropertyVisitor &v)
{
    TDiagramControl::Properties(v);
    v.Float("Left", Left);
    v.Float("Top", Top);
    v.Float("Width", Width);
    v.Float("Height", Height);
    v.Float("Angle", Angle);
    int rgb = int(Color.rgb() & 0xffffff);
    v.Int("Color", rgb);
    Color = QColor(QRgb(rgb) & 0xffffffu);
}

QPointF TDiagramBlock::Map(QPointF p) const
{
    return {Left + p.x() * Width / 100.0, Top + p.y() * Height / 100.0};
}

std::vector<QPointF> TDiagramBlock::LinkPointsAt() const
{
    std::vector<QPointF> out;
    for (const QPointF &p : m_linkPoints)
        out.push_back(Map(p));
    return out;
}

void TDiagramBlock::SetBounds(double left, double top, double width, double height)
{
    Left = left;
    Top = top;
    Width = std::max(width, MinWidth);
    Height = std::max(height, MinHeight);
    if (MaxHeight > 0)
        Height = std::min(Height, MaxHeight);
}

TQueldaCustomDiagramBlock::TQueldaCustomDiagramBlock()
{
    ShowHint = false;
}

void TQueldaCustomDiagramBlock::Properties(TPropertyVisitor &v)
{
    TDiagramBlock::Properties(v);
    TLineType type = m_lineType;
    v.LineType("LineType", type);
    if (type != m_lineType)
        SetLineType(type);
}

void TQueldaCustomDiagramBlock::SetLineType(TLineType value)
{
    m_lineType = value;
    UpdateLinkPoints();
}

void TQueldaDiagramBlock::Paint(TBlockCanvas &canvas, double)
{
    canvas.SetPen(OutlinePen());
    canvas.SetBrush(Color);
    canvas.Rectangle(BoundsRect());
}

// --- wall and dimension line ---

TQueldaDLQSTool::TQueldaDLQSTool()
{
    MinWidth = 10;
    m_lineType = DefaultLineType;
    SetBounds(0, 0, 100, FixHeight);
    UpdateLinkPoints();
}

void TQueldaDLQSTool::Properties(TPropertyVisitor &v)
{
    TQueldaCustomDiagramBlock::Properties(v);
    v.Bool("IsCurrent", IsCurrent);
    v.Bool("IsFirstLine", IsFirstLine);
    v.Bool("ShowCustomText", ShowCustomText);
    v.Float("FixDimHeight", FixDimHeight);
    v.Float("FixHeight", FixHeight);
    const bool up = UpOrientation;
    v.Bool("UpOrientation", UpOrientation);
    v.Bool("ShowLine", ShowLine);
    v.Bool("ShowWallLine", ShowLine);   // the same flag under its second name
    v.Bool("ShowHintLine", ShowHintLine);
    v.Bool("ShortHintLine", ShortHintLine);
    v.Float("MaxHeight", MaxHeight);
    v.LineType("DefaultLineType", DefaultLineType);
    SetBounds(Left, Top, Width, Height);
    if (up != UpOrientation)
        UpdateLinkPoints();
}

void TQueldaDLQSTool::SetLineType(TLineType value)
{
    TQueldaCustomDiagramBlock::SetLineType(value == TLineType::ltDefault ? DefaultLineType : value);
}

void TQueldaDLQSTool::UpdateLinkPoints()
{
    const double y = UpOrientation ? 0 : 100;
    m_linkPoints = {{0, y}, {100, y}};
}

void TQueldaDLQSTool::SetBounds(double left, double top, double width, double)
{
    Left = left;
    Top = top;
    Width = std::max(width, MinWidth);
    Height = FixHeight;
}

void TQueldaDLQSTool::Paint(TBlockCanvas &canvas, double scaleFactor)
{
    const QRectF r = BoundsRect();
    const double lineY = UpOrientation ? r.top() : r.bottom();
    if (ShowHintLine) {
        const double length = ShortHintLine ? std::min(FixDimHeight, r.height()) : r.height();
        const double far = UpOrientation ? lineY + length : lineY - length;
        canvas.SetPen({Qt::black, 2, Qt::DashLine});
        for (double x : {r.left(), r.center().x(), r.right()})
            canvas.Line({x, lineY}, {x, far});
    }
    if (ShowLine) {
        canvas.SetPen(PenOfLineType(m_lineType));
        canvas.Line({r.left(), lineY}, {r.right(), lineY});
    }
    const std::string shown = ShowCustomText ? Text : FormatFeetInches(Width / scaleFactor);
    const QRectF cell = UpOrientation ? QRectF(r.left(), r.top() - r.height(), r.width(), r.height())
                                      : QRectF(r.left(), r.bottom(), r.width(), r.height());
    canvas.Text(cell, shown, ReadableAngle(Angle), Qt::AlignCenter, Font);
}

// --- shapes ---

TQueldaCustomShapeBlock::TQueldaCustomShapeBlock()
{
    MinWidth = MinHeight = 10;
    Width = Height = 50;
}

TBlockPen TQueldaCustomShapeBlock::OutlinePen() const
{
    return m_lineType == TLineType::ltDefault ? TBlockPen{Qt::black, 1} : PenOfLineType(m_lineType);
}

void TQueldaCustomShapeBlock::Paint(TBlockCanvas &canvas, double)
{
    canvas.SetPen(OutlinePen());
    canvas.SetBrush(Color);
    PaintShape(canvas);
    if (!Text.empty())
        canvas.Text(BoundsRect(), Text, Angle, Qt::AlignCenter, Font);
}

void TQueldaShapeSquare::PaintShape(TBlockCanvas &canvas)
{
    canvas.Rectangle(BoundsRect());
}

void TQueldaShapeCircle::PaintShape(TBlockCanvas &canvas)
{
    canvas.Ellipse(BoundsRect());
}

void TQueldaShapePlusBlock::PaintShape(TBlockCanvas &canvas)
{
    std::vector<QPointF> frame;
    AddShapePoints(frame);
    std::vector<QPointF> points;
    for (const QPointF &p : frame)
        points.push_back(Map(p));
    canvas.Polygon(points);
}

TQueldaShapeTriangle3A::TQueldaShapeTriangle3A()
{
    Width = 50;
    Height = 43.30127018922193;
}

void TQueldaShapeTriangle3A::AddShapePoints(std::vector<QPointF> &points) const
{
    points.insert(points.end(), {{0, 50}, {86.60254037844386, 100}, {86.60254037844386, 0}});
}

void TQueldaShapeTriangle90AA::AddShapePoints(std::vector<QPointF> &points) const
{
    points.insert(points.end(), {{0, 0}, {100, 100}, {100, 0}});
}

// --- symbols ---

TQueldaCustomSymbolBlock::TQueldaCustomSymbolBlock()
{
    MinWidth = MinHeight = 10;
    ShowHint = true;
    UpdateLinkPoints();
}

void TQueldaCustomSymbolBlock::UpdateLinkPoints()
{
    m_linkPoints = {{0, 0}, {100, 0}, {0, 100}, {100, 100}};
}

void TQueldaCustomSymbolBlock::SetBounds(double left, double top, double width, double height)
{
    if (InGroup) {
        Left = left;
        Top = top;
        return;
    }
    TQueldaDiagramBlock::SetBounds(left, top, width, height);
}

double TQueldaAreaSymbolBlock::EraseInset() const
{
    const double units = m_lineType == TLineType::ltExterior ? 400 : 150;
    return Width > 0 ? units / Width : 0;
}

void TQueldaOffsetSymbolBlock::Paint(TBlockCanvas &canvas, double)
{
    canvas.SetPen(OutlinePen());
    canvas.SetNoBrush();
    canvas.Polyline({Map({0, 0}), Map({0, 100}), Map({100, 100}), Map({100, 0})});
    const double inset = EraseInset();
    canvas.SetPen({Color, 9});
    canvas.Line(Map({inset, 0}), Map({100 - inset, 0}));
}

void TQueldaClosetSymbolBlock::Paint(TBlockCanvas &canvas, double)
{
    canvas.SetPen(OutlinePen());
    canvas.SetNoBrush();
    canvas.Polyline({Map({0, 0}), Map({0, 100}), Map({100, 100}), Map({100, 0})});
    const double inset = EraseInset();
    canvas.SetPen({Color, 11});
    canvas.Line(Map({inset, 0}), Map({100 - inset, 0}));
}

void TQueldaWingSymbolBlock::Paint(TBlockCanvas &canvas, double)
{
    canvas.SetPen(OutlinePen());
    canvas.SetBrush(kLightGray);
    canvas.Rectangle(BoundsRect());
}

void TQueldaFixSymbolBlock::Properties(TPropertyVisitor &v)
{
    TQueldaCustomSymbolBlock::Properties(v);
    double fix = m_fixHeight;
    v.Float("FixHeight", fix);
    SetFixHeight(fix);
}

void TQueldaFixSymbolBlock::UpdateLinkPoints()
{
    m_linkPoints = {{50, 0}, {50, 100}};
}

void TQueldaFixSymbolBlock::SetFixHeight(double value)
{
    m_fixHeight = value;
    MinHeight = MaxHeight = Height = value;
    UpdateLinkPoints();
}

void TQueldaWindowSymbolBlock::Paint(TBlockCanvas &canvas, double)
{
    const QRectF r = BoundsRect();
    canvas.SetPen({kGray, 3});
    canvas.SetBrush(Qt::white);
    canvas.Rectangle(r);
    canvas.SetPen({kGreen, 1});
    canvas.Line({r.left(), r.center().y()}, {r.right(), r.center().y()});
    canvas.Line({r.center().x(), r.top()}, {r.center().x(), r.bottom()});
}

void TQueldaDoorSymbolBlock::Paint(TBlockCanvas &canvas, double)
{
    const QRectF r = BoundsRect();
    canvas.SetPen({Qt::white, 9});
    canvas.Line({r.left(), r.center().y()}, {r.right(), r.center().y()});
    canvas.SetPen({kPurple, 2});
    canvas.Line({r.left(), r.center().y()}, {r.left(), r.center().y() - r.width()});
    canvas.Polyline({{r.left(), r.center().y() - r.width()}, {r.right(), r.center().y()}});
}

void TQueldaOpeningSymbolBlock::Paint(TBlockCanvas &canvas, double)
{
    const QRectF r = BoundsRect();
    canvas.SetPen({Color, 9});
    canvas.Line({r.left(), r.center().y()}, {r.right(), r.center().y()});
}

// --- areas ---

TQueldaCustomAreaBlock::TQueldaCustomAreaBlock() = default;

void TQueldaCustomAreaBlock::Properties(TPropertyVisitor &v)
{
    TQueldaDiagramBlock::Properties(v);
    v.Text("Description", Description);
    v.Text("Caption", Caption);
    v.Text("DimensionCaption", DimensionCaption);
    v.Float("DataWidth", DataWidth);
    v.Float("DataHeight", DataHeight);
    v.Bool("ShowDescription", ShowDescription);
    v.Bool("ShowDimensionCaption", ShowDimensionCaption);
}

std::string TQueldaCustomAreaBlock::AreaCaption() const
{
    if (ShowDescription && ShowDimensionCaption)
        return Description.empty() ? DimensionCaption : Description + "\r\n" + DimensionCaption;
    if (ShowDescription)
        return Description;
    if (ShowDimensionCaption)
        return DimensionCaption;
    return {};
}

void TQueldaCustomAreaBlock::PaintCaption(TBlockCanvas &canvas)
{
    Text = AreaCaption();
    Hint = text::fromQString(qs(Description).toUpper());
    if (!Text.empty())
        canvas.Text(BoundsRect(), Text, Angle, Qt::AlignCenter, Font);
}

void TQueldaUserAreaBlock::Paint(TBlockCanvas &canvas, double scaleFactor)
{
    canvas.SetPen(OutlinePen());
    canvas.SetBrush(Color);
    canvas.Rectangle(BoundsRect());
    PaintCaption(canvas);
    DimensionCaption = FormatDimensionCaption(Width / scaleFactor, Height / scaleFactor);
}

void TQueldaHybDiagramBlock::Properties(TPropertyVisitor &v)
{
    TQueldaCustomAreaBlock::Properties(v);
    v.Int("ID", ID);
    v.Int("AreaID", AreaID);
    v.Float("M1", M1);
    v.Float("M2", M2);
    v.Points("Points", Points);
    v.Segments("WindowPoints", WindowPoints);
    v.Segments("DoorPoints", DoorPoints);
    v.Segments("OpeningPoints", OpeningPoints);
    v.Wings("Wings", Wings);
    v.Float("PointXFactor", PointXFactor);
    v.Float("PointYFactor", PointYFactor);
    v.Bool("PointsRecalculated", PointsRecalculated);
    v.Int("SavedVersion", SavedVersion);
    UpdateLinkPoints();
}

void TQueldaHybDiagramBlock::UpdateLinkPoints()
{
    m_linkPoints = Points;
    for (const auto *segments : {&WindowPoints, &DoorPoints, &OpeningPoints})
        for (const QLineF &s : *segments) {
            m_linkPoints.push_back(s.p1());
            m_linkPoints.push_back(s.p2());
        }
    for (const TWing &w : Wings)
        m_linkPoints.insert(m_linkPoints.end(), w.begin(), w.end());
}

void TQueldaHybDiagramBlock::RecalculatePoints()
{
    if (PointsRecalculated)
        return;
    PointsRecalculated = true;
    std::vector<QPointF> kept;
    for (const QPointF &p : Points)
        if (kept.empty() || std::fabs(kept.back().x() - p.x()) > kSameTolerance
            || std::fabs(kept.back().y() - p.y()) > kSameTolerance)
            kept.push_back(p);
    Points = std::move(kept);

    // Every point of the outline, its segments and its wings, moved and scaled as one.
    std::vector<QPointF *> all;
    for (QPointF &p : Points)
        all.push_back(&p);
    std::vector<QPointF> ends;
    for (auto *segments : {&WindowPoints, &DoorPoints, &OpeningPoints})
        for (QLineF &s : *segments) {
            ends.push_back(s.p1());
            ends.push_back(s.p2());
        }
    for (QPointF &p : ends)
        all.push_back(&p);
    for (TWing &w : Wings)
        for (QPointF &p : w)
            all.push_back(&p);
    if (all.empty())
        return;
    double minX = std::numeric_limits<double>::max(), minY = minX;
    for (const QPointF *p : all) {
        minX = std::min(minX, p->x());
        minY = std::min(minY, p->y());
    }
    double maxX = 0, maxY = 0;
    for (QPointF *p : all) {
        *p -= QPointF(minX, minY);
        maxX = std::max(maxX, p->x());
        maxY = std::max(maxY, p->y());
    }
    PointXFactor = maxX > 0 ? 100 / maxX : 1;
    PointYFactor = maxY > 0 ? 100 / maxY : 1;
    for (QPointF *p : all)
        *p = QPointF(p->x() * PointXFactor, p->y() * PointYFactor);
    std::size_t i = 0;
    for (auto *segments : {&WindowPoints, &DoorPoints, &OpeningPoints})
        for (QLineF &s : *segments) {
            s = QLineF(ends[i], ends[i + 1]);
            i += 2;
        }
    UpdateLinkPoints();
}

void TQueldaHybDiagramBlock::Paint(TBlockCanvas &canvas, double)
{
    RecalculatePoints();
    std::vector<QPointF> outline;
    for (const QPointF &p : Points)
        outline.push_back(Map(p));
    if (!outline.empty()) {
        canvas.SetNoPen();
        canvas.SetBrush(Color);
        canvas.Polygon(outline);
        canvas.SetPen(PenOfLineType(m_lineType));
        canvas.SetNoBrush();
        outline.push_back(outline.front());
        canvas.Polyline(outline);
    }
    for (const QLineF &s : WindowPoints) {
        canvas.SetPen({kGray, 3});
        canvas.Line(Map(s.p1()), Map(s.p2()));
        canvas.SetPen({Qt::white, 1});
        canvas.Line(Map(s.p1()), Map(s.p2()));
        canvas.SetPen({kGreen, 1});
        canvas.Line(Map(s.p1()), Map(s.center()));
    }
    for (const QLineF &s : OpeningPoints) {
        canvas.SetPen({Qt::white, 4});
        canvas.Line(Map(s.p1()), Map(s.p2()));
    }
    for (const QLineF &s : DoorPoints) {
        canvas.SetPen({Qt::white, 9});
        canvas.Line(Map(s.p1()), Map(s.p2()));
        canvas.SetPen({kPurple, 2});
        const QLineF swing = QLineF(Map(s.p1()), Map(s.p2())).normalVector();
        canvas.Polyline({swing.p2(), swing.p1(), Map(s.p2())});
    }
    for (const TWing &w : Wings) {
        canvas.SetPen({kGray, 3});
        canvas.SetBrush(kLightGray);
        canvas.Polygon({Map(w[0]), Map(w[1]), Map(w[2]), Map(w[3])});
    }
    PaintCaption(canvas);
}

// --- palette ---

namespace {

std::vector<TBlockRegistration> &palette()
{
    static std::vector<TBlockRegistration> p;
    return p;
}

template <class T>
void registerBlock(const char *caption, const char *category)
{
    palette().push_back({T().ClassName(), caption, category, [] { return std::make_unique<T>(); }});
}

}  // namespace

void RegisterFloorPlanBlocks()
{
    if (!palette().empty())
        return;
    registerBlock<TQueldaHybDiagramBlock>("", "UML Use Case");
    registerBlock<TQueldaDLQSTool>("", "UML Use Case");
    registerBlock<TQueldaDLQSStretchLine>("", "UML Use Case");
    registerBlock<TQueldaLineLineTMP>("Line", "Lines");
    registerBlock<TQueldaShapeSquare>("Square", "Shapes");
    registerBlock<TQueldaShapeCircle>("Circle", "Shapes");
    registerBlock<TQueldaShapeTriangle3A>("Equilateral Triangle", "Shapes");
    registerBlock<TQueldaShapeTriangle90AA>("Right Triangle", "Shapes");
    registerBlock<TQueldaInteriorWallTmp>("Interior Wall", "Walls");
    registerBlock<TQueldaExteriorWallTmp>("Exterior Wall", "Walls");
    registerBlock<TQueldaInteriorWallWithDimTmp>("Interior Wall", "Walls");
    registerBlock<TQueldaExteriorWallWithDimTmp>("Exterior Wall", "Walls");
    registerBlock<TQueldaDimensionLineToolTmp>("Dimension Line", "Tools");
    registerBlock<TQueldaLabelLineToolTmp>("Label Line", "Tools");
    registerBlock<TQueldaUserAreaBlock>("Free Area", "Area Components");
    registerBlock<TQueldaOffsetSymbolBlock>("Offset", "Area Components");
    registerBlock<TQueldaClosetSymbolBlock>("Closet", "UML Use Case");
    registerBlock<TQueldaWingSymbolBlock>("Wing", "Area Components");
    registerBlock<TQueldaOpeningSymbolBlock>("Opening", "UML Use Case");
    registerBlock<TQueldaDoorSymbolBlock>("Door", "UML Use Case");
    registerBlock<TQueldaWindowSymbolBlock>("Window", "UML Use Case");
    registerBlock<TQueldaOpeningSymbolBlockTmp>("Opening", "Area Components");
    registerBlock<TQueldaDoorSymbolBlockTmp>("Door", "Area Components");
    registerBlock<TQueldaWindowSymbolBlockTmp>("Window", "Area Components");
}

const std::vector<TBlockRegistration> &BlockPalette()
{
    RegisterFloorPlanBlocks();
    return palette();
}

std::unique_ptr<TDiagramControl> CreateBlock(std::string_view className)
{
    for (const TBlockRegistration &r : BlockPalette())
        if (r.ClassName == className)
            return r.Make();
    return nullptr;
}

bool SkipsUndoStep(std::string_view className)
{
    static const char *const tools[] = {
        "TQueldaDimensionLineToolTmp", "TQueldaLabelLineToolTmp",       "TQueldaInteriorWallTmp",
        "TQueldaExteriorWallTmp",      "TQueldaInteriorWallWithDimTmp", "TQueldaExteriorWallWithDimTmp",
        "TQueldaDLQSStretchLine",      "TQueldaOpeningSymbolBlockTmp",  "TQueldaWindowSymbolBlockTmp",
        "TQueldaDoorSymbolBlockTmp"};
    for (const char *t : tools)
        if (className == t)
            return true;
    return false;
}

// --- streaming ---

namespace {

const char *lineTypeName(TLineType t)
{
    switch (t) {
    case TLineType::ltNone: return "ltNone";
    case TLineType::ltDefault: return "ltDefault";
    case TLineType::ltInterior: return "ltInterior";
    case TLineType::ltExterior: return "ltExterior";
    }
    return "ltDefault";
}

std::string number(double d)
{
    return text::formatFloat(d, text::FloatStyle::General, 17);
}

// Numbers separated by commas and semicolons.
std::vector<double> numbers(const std::string &text)
{
    std::vector<double> out;
    std::string item;
    for (char c : text + ";") {
        if (c == ',' || c == ';') {
            if (!item.empty())
                out.push_back(text::readFloat(item));
            item.clear();
        } else {
            item += c;
        }
    }
    return out;
}

// Backslash, CR and LF escaped so that every value stays on its line.
std::string escaped(const std::string &s)
{
    std::string out;
    for (char c : s) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\r')
            out += "\\r";
        else if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    return out;
}

std::string unescaped(const std::string &s)
{
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 1 < s.size()) {
            const char c = s[++i];
            out += c == 'r' ? '\r' : c == 'n' ? '\n' : c;
        } else {
            out += s[i];
        }
    }
    return out;
}

class Writer : public TPropertyVisitor {
public:
    std::string out;
    void put(const char *name, const std::string &value) { out += std::string(name) + "=" + value + "\r\n"; }
    void Int(const char *name, int &v) override { put(name, std::to_string(v)); }
    void Float(const char *name, double &v) override { put(name, number(v)); }
    void Bool(const char *name, bool &v) override { put(name, v ? "True" : "False"); }
    void Text(const char *name, std::string &v) override { put(name, escaped(v)); }
    void LineType(const char *name, TLineType &v) override { put(name, lineTypeName(v)); }
    void Points(const char *name, std::vector<QPointF> &v) override
    {
        std::string s;
        for (const QPointF &p : v)
            s += number(p.x()) + "," + number(p.y()) + ";";
        put(name, s);
    }
    void Segments(const char *name, std::vector<QLineF> &v) override
    {
        std::string s;
        for (const QLineF &l : v)
            s += number(l.x1()) + "," + number(l.y1()) + "," + number(l.x2()) + "," + number(l.y2()) + ";";
        put(name, s);
    }
    void Wings(const char *name, std::vector<TWing> &v) override
    {
        std::string s;
        for (const TWing &w : v) {
            for (const QPointF &p : w)
                s += number(p.x()) + "," + number(p.y()) + ",";
            s.back() = ';';
        }
        put(name, s);
    }
};

class Reader : public TPropertyVisitor {
public:
    std::vector<std::pair<std::string, std::string>> values;
    const std::string *find(const char *name) const
    {
        for (const auto &[n, v] : values)
            if (n == name)
                return &v;
        return nullptr;
    }
    void Int(const char *name, int &v) override
    {
        if (auto *s = find(name))
            v = std::atoi(s->c_str());
    }
    void Float(const char *name, double &v) override
    {
        if (auto *s = find(name))
            v = text::readFloat(*s);
    }
    void Bool(const char *name, bool &v) override
    {
        if (auto *s = find(name))
            v = *s == "True";
    }
    void Text(const char *name, std::string &v) override
    {
        if (auto *s = find(name))
            v = unescaped(*s);
    }
    void LineType(const char *name, TLineType &v) override
    {
        if (auto *s = find(name))
            for (TLineType t : {TLineType::ltNone, TLineType::ltDefault, TLineType::ltInterior, TLineType::ltExterior})
                if (*s == lineTypeName(t))
                    v = t;
    }
    void Points(const char *name, std::vector<QPointF> &v) override
    {
        if (auto *s = find(name)) {
            const std::vector<double> n = numbers(*s);
            v.clear();
            for (std::size_t i = 0; i + 1 < n.size(); i += 2)
                v.emplace_back(n[i], n[i + 1]);
        }
    }
    void Segments(const char *name, std::vector<QLineF> &v) override
    {
        if (auto *s = find(name)) {
            const std::vector<double> n = numbers(*s);
            v.clear();
            for (std::size_t i = 0; i + 3 < n.size(); i += 4)
                v.emplace_back(n[i], n[i + 1], n[i + 2], n[i + 3]);
        }
    }
    void Wings(const char *name, std::vector<TWing> &v) override
    {
        if (auto *s = find(name)) {
            const std::vector<double> n = numbers(*s);
            v.clear();
            for (std::size_t i = 0; i + 7 < n.size(); i += 8)
                v.push_back({QPointF(n[i], n[i + 1]), QPointF(n[i + 2], n[i + 3]), QPointF(n[i + 4], n[i + 5]),
                             QPointF(n[i + 6], n[i + 7])});
        }
    }
};

}  // namespace

std::string SaveBlockToText(TDiagramControl &control)
{
    Writer w;
    w.put("ClassName", control.ClassName());
    control.Properties(w);
    return w.out;
}

std::unique_ptr<TDiagramControl> LoadBlockFromText(std::string_view text)
{
    Reader r;
    std::string line;
    std::istringstream in{std::string(text)};
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const std::size_t eq = line.find('=');
        if (eq != std::string::npos)
            r.values.emplace_back(line.substr(0, eq), line.substr(eq + 1));
    }
    const std::string *className = r.find("ClassName");
    if (!className)
        return nullptr;
    std::unique_ptr<TDiagramControl> control = CreateBlock(*className);
    if (control)
        control->Properties(r);
    return control;
}

}  // namespace sketch::blocks
