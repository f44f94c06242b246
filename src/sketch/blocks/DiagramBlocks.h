// A small block layer for floor-plan diagrams: controls with a place and size, link points, a
// font and a text cell, properties streamed to and from text, a palette registry filled once at
// start-up, and drawing through a canvas that a QPainter or a test recorder stands behind.
//
// Block geometry: Left, Top, Width and Height in diagram units; shapes, link points and marks
// are given in the block's own 0 ... 100 frame and mapped onto its rectangle when drawn. Lines
// (the insertion tools) run from (X1, Y1) to (X2, Y2) in diagram units. A diagram unit is a
// tenth of a foot at the default scale factor of 10.
#pragma once

#include <QColor>
#include <QLineF>
#include <QPointF>
#include <QRectF>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QPainter;

namespace sketch::blocks {

enum class TLineType { ltNone, ltDefault, ltInterior, ltExterior };

struct TBlockPen {
    QColor Color = Qt::black;
    double Width = 1;
    Qt::PenStyle Style = Qt::SolidLine;
    bool operator==(const TBlockPen &) const = default;
};

// The pen of walls and outlines: interior and default gray width 3, exterior dark blue width 8,
// none a null pen.
TBlockPen PenOfLineType(TLineType type);

struct TBlockFont {
    std::string Name = "Verdana";
    int Size = 7;
};

using TWing = std::array<QPointF, 4>;

// What a block draws with; coordinates are diagram units.
class TBlockCanvas {
public:
    virtual ~TBlockCanvas() = default;
    virtual void SetPen(const TBlockPen &pen) = 0;
    virtual void SetNoPen() = 0;
    virtual void SetBrush(const QColor &colour) = 0;
    virtual void SetNoBrush() = 0;
    virtual void Line(QPointF a, QPointF b) = 0;
    virtual void Polyline(const std::vector<QPointF> &points) = 0;
    virtual void Polygon(const std::vector<QPointF> &points) = 0;
    virtual void Rectangle(const QRectF &r) = 0;
    virtual void Ellipse(const QRectF &r) = 0;
    // Text in `cell`, turned by `angle` degrees counter-clockwise about the cell's centre.
    virtual void Text(const QRectF &cell, const std::string &text, double angle, int alignment,
                      const TBlockFont &font) = 0;
};

// A canvas over a QPainter (cp1252 texts).
class TPainterCanvas : public TBlockCanvas {
public:
    explicit TPainterCanvas(QPainter &painter) : m_p(painter) {}
    void SetPen(const TBlockPen &pen) override;
    void SetNoPen() override;
    void SetBrush(const QColor &colour) override;
    void SetNoBrush() override;
    void Line(QPointF a, QPointF b) override;
    void Polyline(const std::vector<QPointF> &points) override;
    void Polygon(const std::vector<QPointF> &points) override;
    void Rectangle(const QRectF &r) override;
    void Ellipse(const QRectF &r) override;
    void Text(const QRectF &cell, const std::string &text, double angle, int alignment,
              const TBlockFont &font) override;

private:
    QPainter &m_p;
};

// Visits every streamed property by name; reading and writing share one list per class.
class TPropertyVisitor {
public:
    virtual ~TPropertyVisitor() = default;
    virtual void Int(const char *name, int &value) = 0;
    virtual void Float(const char *name, double &value) = 0;
    virtual void Bool(const char *name, bool &value) = 0;
    virtual void Text(const char *name, std::string &value) = 0;
    virtual void LineType(const char *name, TLineType &value) = 0;
    virtual void Points(const char *name, std::vector<QPointF> &value) = 0;
    virtual void Segments(const char *name, std::vector<QLineF> &value) = 0;
    virtual void Wings(const char *name, std::vector<TWing> &value) = 0;
};

// Lengths as the blocks show them: 7.99 gives 8'0", 10.5 gives 10'6".
std::string FormatFeetInches(double feet);
std::string FormatDimensionCaption(double width, double height);
// A text angle turned to stay readable: above 90 and below 180 adds 180, above 180 and below
// 270 takes 180 off.
double ReadableAngle(double angle);

class TDiagramControl {
public:
    virtual ~TDiagramControl() = default;
    virtual std::string ClassName() const = 0;
    virtual void Properties(TPropertyVisitor &v);
    // Draws the control; `scaleFactor` is the diagram's units per foot.
    void Draw(QPainter &painter, double scaleFactor = 10);
    virtual void Paint(TBlockCanvas &canvas, double scaleFactor) = 0;
    // Link points in diagram units.
    virtual std::vector<QPointF> LinkPointsAt() const = 0;

    TBlockFont Font;
    std::string Text;
    bool ShowHint = false;
    std::string Hint;
};

// --- Lines: the insertion tools ---

class TDiagramLine : public TDiagramControl {
public:
    void Properties(TPropertyVisitor &v) override;
    void Paint(TBlockCanvas &canvas, double scaleFactor) override;
    std::vector<QPointF> LinkPointsAt() const override { return {{X1, Y1}, {X2, Y2}}; }
    double X1 = 0, Y1 = 0, X2 = 100, Y2 = 0;

protected:
    virtual TBlockPen LinePen() const { return {}; }
};

class TQueldaLineTMP : public TDiagramLine {
public:
    std::string ClassName() const override { return "TQueldaLineTMP"; }
};
class TQueldaLineLineTMP : public TQueldaLineTMP {
public:
    std::string ClassName() const override { return "TQueldaLineLineTMP"; }
};
class TQueldaDLQSStretchLine : public TQueldaLineLineTMP {
public:
    std::string ClassName() const override { return "TQueldaDLQSStretchLine"; }
};

// Tools that make a wall, dimension or label line; they draw in their line type's pen.
class TQueldaDLQSToolTmp : public TQueldaLineTMP {
public:
    std::string ClassName() const override { return "TQueldaDLQSToolTmp"; }
    virtual TLineType ToolLineType() const { return TLineType::ltDefault; }

protected:
    TBlockPen LinePen() const override;
};

#define CP_BLOCK_TOOL(Name, Type)                                                       \
    class Name : public TQueldaDLQSToolTmp {                                            \
    public:                                                                             \
        std::string ClassName() const override { return #Name; }                        \
        TLineType ToolLineType() const override { return TLineType::Type; }             \
    };
CP_BLOCK_TOOL(TQueldaDimensionLineToolTmp, ltNone)
CP_BLOCK_TOOL(TQueldaLabelLineToolTmp, ltNone)
CP_BLOCK_TOOL(TQueldaInteriorWallTmp, ltInterior)
CP_BLOCK_TOOL(TQueldaExteriorWallTmp, ltExterior)
CP_BLOCK_TOOL(TQueldaInteriorWallWithDimTmp, ltInterior)
CP_BLOCK_TOOL(TQueldaExteriorWallWithDimTmp, ltExterior)
#undef CP_BLOCK_TOOL

// Tools that place a door, window or opening; they draw the symbol's line.
class TQueldaFixSymbolBlockTmp : public TQueldaLineTMP {
public:
    std::string ClassName() const override { return "TQueldaFixSymbolBlockTmp"; }
};
class TQueldaDoorSymbolBlockTmp : public TQueldaFixSymbolBlockTmp {
public:
    std::string ClassName() const override { return "TQueldaDoorSymbolBlockTmp"; }

protected:
    TBlockPen LinePen() const override { return {QColor(128, 0, 128), 2}; }
};
class TQueldaWindowSymbolBlockTmp : public TQueldaFixSymbolBlockTmp {
public:
    std::string ClassName() const override { return "TQueldaWindowSymbolBlockTmp"; }

protected:
    TBlockPen LinePen() const override { return {QColor(128, 128, 128), 3}; }
};
class TQueldaOpeningSymbolBlockTmp : public TQueldaFixSymbolBlockTmp {
public:
    std::string ClassName() const override { return "TQueldaOpeningSymbolBlockTmp"; }

protected:
    TBlockPen LinePen() const override { return {Qt::white, 4}; }
};

// --- Blocks ---

class TDiagramBlock : public TDiagramControl {
public:
    void Properties(TPropertyVisitor &v) override;
    std::vector<QPointF> LinkPointsAt() const override;
    const std::vector<QPointF> &LinkPoints() const { return m_linkPoints; }
    QRectF BoundsRect() const { return {Left, Top, Width, Height}; }
    // A point of the 0 ... 100 frame in diagram units.
    QPointF Map(QPointF framePoint) const;
    // Width and height as a resize leaves them: within the minimum and maximum.
    virtual void SetBounds(double left, double top, double width, double height);

    double Left = 0, Top = 0, Width = 50, Height = 50;
    double MinWidth = 0, MinHeight = 0, MaxHeight = 0;   // 0: no maximum
    double Angle = 0;
    QColor Color = Qt::white;
    bool InGroup = false;

protected:
    std::vector<QPointF> m_linkPoints;
};

class TQueldaCustomDiagramBlock : public TDiagramBlock {
public:
    TQueldaCustomDiagramBlock();
    void Properties(TPropertyVisitor &v) override;
    TLineType LineType() const { return m_lineType; }
    virtual void SetLineType(TLineType value);
    virtual void UpdateLinkPoints() {}
    virtual TBlockPen OutlinePen() const { return PenOfLineType(m_lineType); }

protected:
    TLineType m_lineType = TLineType::ltDefault;
};

class TQueldaDiagramBlock : public TQueldaCustomDiagramBlock {
public:
    std::string ClassName() const override { return "TQueldaDiagramBlock"; }
    void Paint(TBlockCanvas &canvas, double scaleFactor) override;
};

// A wall, dimension or label line drawn as a block: the line along its top or bottom edge.
class TQueldaDLQSTool : public TQueldaCustomDiagramBlock {
public:
    TQueldaDLQSTool();
    std::string ClassName() const override { return "TQueldaDLQSTool"; }
    void Properties(TPropertyVisitor &v) override;
    void SetLineType(TLineType value) override;
    void UpdateLinkPoints() override;
    void SetBounds(double left, double top, double width, double height) override;
    void Paint(TBlockCanvas &canvas, double scaleFactor) override;
    bool TextEditable() const { return ShowCustomText; }

    bool IsCurrent = false;
    bool IsFirstLine = false;
    bool ShowCustomText = false;
    double FixDimHeight = 12.8;
    double FixHeight = 16;
    bool UpOrientation = true;
    bool ShowLine = true;   // also published as ShowWallLine
    bool ShowHintLine = true;
    bool ShortHintLine = true;
    TLineType DefaultLineType = TLineType::ltExterior;
};

class TQueldaCustomShapeBlock : public TQueldaDiagramBlock {
public:
    TQueldaCustomShapeBlock();
    TBlockPen OutlinePen() const override;
    void Paint(TBlockCanvas &canvas, double scaleFactor) override;

protected:
    virtual void PaintShape(TBlockCanvas &canvas) = 0;
};

class TQueldaShapeSquare : public TQueldaCustomShapeBlock {
public:
    std::string ClassName() const override { return "TQueldaShapeSquare"; }

protected:
    void PaintShape(TBlockCanvas &canvas) override;
};

class TQueldaShapeCircle : public TQueldaCustomShapeBlock {
public:
    std::string ClassName() const override { return "TQueldaShapeCircle"; }

protected:
    void PaintShape(TBlockCanvas &canvas) override;
};

class TQueldaShapePlusBlock : public TQueldaCustomShapeBlock {
public:
    // The shape's corners in the 0 ... 100 frame.
    virtual void AddShapePoints(std::vector<QPointF> &points) const = 0;

protected:
    void PaintShape(TBlockCanvas &canvas) override;
};

class TQueldaShapeTriangle3A : public TQueldaShapePlusBlock {
public:
    TQueldaShapeTriangle3A();
    std::string ClassName() const override { return "TQueldaShapeTriangle3A"; }
    void AddShapePoints(std::vector<QPointF> &points) const override;
};

class TQueldaShapeTriangle90AA : public TQueldaShapePlusBlock {
public:
    std::string ClassName() const override { return "TQueldaShapeTriangle90AA"; }
    void AddShapePoints(std::vector<QPointF> &points) const override;
};

class TQueldaCustomSymbolBlock : public TQueldaDiagramBlock {
public:
    TQueldaCustomSymbolBlock();
    void UpdateLinkPoints() override;
    // A symbol that is part of a group keeps its size.
    void SetBounds(double left, double top, double width, double height) override;
};

class TQueldaAreaSymbolBlock : public TQueldaCustomSymbolBlock {
public:
    std::string ClassName() const override { return "TQueldaAreaSymbolBlock"; }

protected:
    // Inset of an erasing line at both ends, in the 0 ... 100 frame.
    double EraseInset() const;
};

class TQueldaOffsetSymbolBlock : public TQueldaAreaSymbolBlock {
public:
    std::string ClassName() const override { return "TQueldaOffsetSymbolBlock"; }
    void Paint(TBlockCanvas &canvas, double scaleFactor) override;
};

class TQueldaClosetSymbolBlock : public TQueldaAreaSymbolBlock {
public:
    std::string ClassName() const override { return "TQueldaClosetSymbolBlock"; }
    void Paint(TBlockCanvas &canvas, double scaleFactor) override;
};

class TQueldaWingSymbolBlock : public TQueldaCustomSymbolBlock {
public:
    std::string ClassName() const override { return "TQueldaWingSymbolBlock"; }
    TBlockPen OutlinePen() const override { return {QColor(128, 128, 128), 3}; }
    void Paint(TBlockCanvas &canvas, double scaleFactor) override;
};

class TQueldaFixSymbolBlock : public TQueldaCustomSymbolBlock {
public:
    TQueldaFixSymbolBlock() { UpdateLinkPoints(); }
    std::string ClassName() const override { return "TQueldaFixSymbolBlock"; }
    void Properties(TPropertyVisitor &v) override;
    void UpdateLinkPoints() override;
    double FixHeight() const { return m_fixHeight; }
    // Also the minimum, maximum and current height.
    void SetFixHeight(double value);

protected:
    double m_fixHeight = 0;
};

class TQueldaWindowSymbolBlock : public TQueldaFixSymbolBlock {
public:
    TQueldaWindowSymbolBlock() { SetFixHeight(10); }
    std::string ClassName() const override { return "TQueldaWindowSymbolBlock"; }
    void Paint(TBlockCanvas &canvas, double scaleFactor) override;
};

class TQueldaDoorSymbolBlock : public TQueldaFixSymbolBlock {
public:
    TQueldaDoorSymbolBlock() { SetFixHeight(12); }
    std::string ClassName() const override { return "TQueldaDoorSymbolBlock"; }
    void Paint(TBlockCanvas &canvas, double scaleFactor) override;
};

class TQueldaOpeningSymbolBlock : public TQueldaFixSymbolBlock {
public:
    TQueldaOpeningSymbolBlock()
    {
        SetFixHeight(16);
        Color = Qt::white;
    }
    std::string ClassName() const override { return "TQueldaOpeningSymbolBlock"; }
    void Paint(TBlockCanvas &canvas, double scaleFactor) override;
};

class TQueldaCustomAreaBlock : public TQueldaDiagramBlock {
public:
    TQueldaCustomAreaBlock();
    void Properties(TPropertyVisitor &v) override;
    // The text the block shows, from the description and dimension caption by the two flags.
    std::string AreaCaption() const;

    std::string Description;
    std::string Caption;
    std::string DimensionCaption;
    double DataWidth = 0, DataHeight = 0;
    bool ShowDescription = true;
    bool ShowDimensionCaption = true;

protected:
    void PaintCaption(TBlockCanvas &canvas);
};

class TQueldaUserAreaBlock : public TQueldaCustomAreaBlock {
public:
    std::string ClassName() const override { return "TQueldaUserAreaBlock"; }
    void Paint(TBlockCanvas &canvas, double scaleFactor) override;
};

class TQueldaHybDiagramBlock : public TQueldaCustomAreaBlock {
public:
    std::string ClassName() const override { return "TQueldaHybDiagramBlock"; }
    void Properties(TPropertyVisitor &v) override;
    void UpdateLinkPoints() override;
    void Paint(TBlockCanvas &canvas, double scaleFactor) override;
    // Drops repeated points and brings every point, segment and wing into the 0 ... 100 frame;
    // once, at the first drawing.
    void RecalculatePoints();

    int ID = 0, AreaID = 0;
    double M1 = 0, M2 = 0;
    std::vector<QPointF> Points;
    std::vector<QLineF> WindowPoints, DoorPoints, OpeningPoints;
    std::vector<TWing> Wings;
    double PointXFactor = 1, PointYFactor = 1;
    bool PointsRecalculated = false;
    int SavedVersion = 0;
};

// --- Palette and streaming ---

struct TBlockRegistration {
    std::string ClassName;
    std::string Caption;
    std::string Category;
    std::function<std::unique_ptr<TDiagramControl>()> Make;
};

// The palette, filled once at start-up in registration order.
void RegisterFloorPlanBlocks();
const std::vector<TBlockRegistration> &BlockPalette();
// Null for a class that is not registered.
std::unique_ptr<TDiagramControl> CreateBlock(std::string_view className);

// The insertion tools whose resize and insertion record no undo step.
bool SkipsUndoStep(std::string_view className);

// "ClassName=..." then one "Name=Value" line per property, CR LF ended.
std::string SaveBlockToText(TDiagramControl &control);
// Null for an unknown class; properties not named keep their defaults, unknown ones are skipped.
std::unique_ptr<TDiagramControl> LoadBlockFromText(std::string_view text);

}  // namespace sketch::blocks
