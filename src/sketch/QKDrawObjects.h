// The drawn objects of a sketch: rectangle, text, dimension line and ellipse. Geometry is kept in
// sketch inches (12 to the foot); each object draws itself at a zoom of screen pixels per sketch
// inch, remembers the screen outline it landed on (RegPts, and Region for boxes and ellipses) and
// answers hit tests from that outline, so an object is hit-testable only once it has been drawn
// at the current zoom. The surface's list owns the objects; an object owns its font and region.
#pragma once

#include "sketch/SketchCanvas.h"

#include <QRegion>
#include <array>
#include <optional>
#include <string>

namespace sketch {

// Truncates x + 0.5 towards zero: 2.5 gives 3, -0.4 gives 0, -1.5 gives -1.
// Throws std::range_error when the result does not fit a signed 32-bit integer.
int RoundToInt(double x);

// Whole feet, "' ", the remaining inches rounded and right-aligned in two characters, and '"':
// 150 gives 12'  6".
std::string FeetInchText(double inches);

constexpr double kDegToRad = 0.017453292519943295;

enum TQKObjType : int { otRect = 2, otText = 3, otDimLine = 4, otEllipse = 5 };

struct ScreenPoint {
    int X = 0;
    int Y = 0;
    bool operator==(const ScreenPoint&) const = default;
};

struct RealPoint {
    double X = 0;
    double Y = 0;
    bool operator==(const RealPoint&) const = default;
};

class TQKDrawObject {
public:
    TQKDrawObject() = default;
    virtual ~TQKDrawObject() = default;
    TQKDrawObject(const TQKDrawObject&) = delete;
    TQKDrawObject& operator=(const TQKDrawObject&) = delete;

    // Screen area as last drawn; made by rectangles and ellipses only.
    std::optional<QRegion> Region;
    bool Thick = false;
    int LineMode = 0;
    int TextLocation = 0;
    std::string Text;  // cp1252
    int Angle = 0;
    int ObjType = 0;
    // Points 1 to 4 live at indexes 0 to 3. RealPts 1 and 2 define the object; 3 and 4, like
    // every RegPts point, are only as current as the last Draw.
    std::array<ScreenPoint, 4> RegPts{};
    std::array<RealPoint, 4> RealPts{};
    double AnchorX = 0;
    double AnchorY = 0;
    TBrushStyle BrushStyle = TBrushStyle::bsSolid;
    TColor BrushColor = 0;
    TPenStyle PenStyle = TPenStyle::psSolid;
    TColor PenColor = 0;
    bool Selected = false;
    bool Visible = false;
    int OffsetX = 0;  // added to drawn coordinates inside OffPaint only
    int OffsetY = 0;

    virtual void Draw(SketchCanvas& Canvas, double Zoom);
    // X, Y in sketch inches; true when their screen image lies inside the RegPts polygon.
    virtual bool Hit(double Zoom, double X, double Y) const;
    virtual void SetPoints(double X1, double Y1, double X2, double Y2);
    // True when (X, Y) is within 5 screen pixels of a corner of the point 1 / point 2 box; sets
    // the anchor to the opposite corner (the last matching corner wins). Never for text.
    virtual bool HandleHit(double Zoom, double X, double Y);

    void Paint(SketchCanvas& Canvas, double Zoom);
    // Draws without handles at an origin moved by the offsets; clears the selection.
    void OffPaint(SketchCanvas& Canvas, int OffsetX, int OffsetY, double Zoom);
    // True only when RealPts 1 and 2 both lie strictly inside the box.
    bool BndsHit(double Zoom, double X1, double Y1, double X2, double Y2) const;
    void DrawHandleAtPoint(SketchCanvas& Canvas, int X, int Y, double Zoom);
    void ApplyStyle(SketchCanvas& Canvas) const;

    const TQKFont& GetFont() const { return m_font; }
    TQKFont& GetFont() { return m_font; }
    void SetFont(const TQKFont& font) { m_font = font; }

protected:
    ScreenPoint screenImage(const RealPoint& p, double Zoom) const;
    // The canvas font := this object's font at its size times Zoom, at least 1 point.
    void applyZoomedFont(SketchCanvas& Canvas, double Zoom) const;
    void drawHandles(SketchCanvas& Canvas, double Zoom);
    // Rectangle and ellipse: the box, its region, the shape and the handles.
    void drawBox(SketchCanvas& Canvas, double Zoom, bool elliptic);

private:
    TQKFont m_font;
};

class TQKDrawRectObject : public TQKDrawObject {
public:
    TQKDrawRectObject() { ObjType = otRect; }
    void Draw(SketchCanvas& Canvas, double Zoom) override;
};

class TQKDrawEllipseObject : public TQKDrawObject {
public:
    TQKDrawEllipseObject() { ObjType = otEllipse; }
    void Draw(SketchCanvas& Canvas, double Zoom) override;
};

class TQKDrawTextObject : public TQKDrawObject {
public:
    TQKDrawTextObject() { ObjType = otText; }
    // Draws Text at point 1 turned by Angle, then derives points 2 to 4 from the text's extent
    // (the rotated box). An invisible text object is not drawn and not refreshed.
    void Draw(SketchCanvas& Canvas, double Zoom) override;
    // Points 2 to 4 for a text of extent w by h sketch inches; any Angle outside 0..360 leaves
    // them as they are.
    void PlaceTextBox(double w, double h);
};

// Every line of a sketch: plain, thick, dotted, auto-dimension (labelled with its length) and
// label lines (labelled with Text), chosen by LineMode 0 to 5.
class TQKDrawDimLineObject : public TQKDrawObject {
public:
    TQKDrawDimLineObject() { ObjType = otDimLine; }
    void Draw(SketchCanvas& Canvas, double Zoom) override;
    // The text a labelled line shows: Text for modes 3 and 4 or when it is not empty, else the
    // length in feet and inches.
    std::string LabelText() const;
};

}  // namespace sketch
