// The mouse tools of a sketch surface, as a state machine apart from any widget: the control
// feeds it button and move events in surface pixels and it creates, selects, moves, resizes and
// zooms, keeps the feedback shape of the drag in progress and the measurement text, and asks its
// host to store every finished change. Tool modes: 0 pointer, 1 line, 2 rectangle, 3 text,
// 4 auto-dimension line, 5 zoom, 6 ellipse, 7 thick line, 8 label line, 9 dot line,
// 10 QuickSketch (keyboard drawing, run by the host).
//
// The feedback shape is an overlay the host paints on top of the sketch; replacing or clearing
// it repaints the surface, so nothing of an old shape is left behind. UI thread only.
#pragma once

#include "sketch/QKDrawSurface.h"

#include <QPoint>
#include <QPolygon>
#include <string>
#include <vector>

namespace sketch {

// Modifier and button bits of a mouse or key event.
enum TShiftBit : unsigned { ssShift = 1, ssAlt = 2, ssCtrl = 4, ssLeft = 8, ssRight = 16, ssMiddle = 32 };
enum class TMouseButton { mbLeft, mbRight, mbMiddle };

// What the tools need of the control that shows the surface.
class TQKDrawEditorHost {
public:
    virtual ~TQKDrawEditorHost() = default;
    virtual int EditMode() const = 0;
    virtual bool EditViewOnly() const = 0;
    // Stores the sketch; a store that fails is reported by the host and leaves the row as it was.
    virtual void EditPost() = 0;
    virtual void EditDataSourceEdit() = 0;
    // Scrolls towards a surface point outside the visible part; P moves to the nearest visible
    // point. True when it scrolled.
    virtual bool EditAutoScroll(QPoint& P) = 0;
    // Centres the visible part on a surface pixel.
    virtual void EditCenterOn(int X, int Y) = 0;
    // The text dialog with Text and Angle; true when confirmed. The rotate button is hidden
    // when RotateVisible is false.
    virtual bool EditTextDialog(std::string& Text, int& Angle, bool RotateVisible) = 0;
    // A click in QuickSketch mode.
    virtual void EditQuickSketchClick() = 0;
    // The surface's button-down (0), move (1) and button-up (2), once the tools have had them.
    virtual void EditMouseEvent(int Phase, unsigned Shift) = 0;
};

// One shape of the drag feedback, in surface pixels.
struct TFeedbackShape {
    enum Kind { Line, Rect, Ellipse, Polygon } kind = Line;
    QPolygon points;  // two points for Line, Rect and Ellipse (box corners), else the outline
};

struct TFeedback {
    CanvasPen Pen;
    CanvasBrush Brush;
    std::vector<TFeedbackShape> Shapes;
    bool empty() const { return Shapes.empty(); }
};

class TQKDrawEditor {
public:
    TQKDrawEditor(TQKDrawSurface& Surface, TQKDrawEditorHost& Host);

    // Events in surface pixels; Shift holds TShiftBit bits (the held buttons among them for moves).
    void MouseDown(TMouseButton Button, unsigned Shift, int X, int Y);
    void MouseMove(unsigned Shift, int X, int Y);
    void MouseUp(TMouseButton Button, unsigned Shift, int X, int Y);
    void DoubleClick();

    // New objects with the current attributes, appended on top; each stores the sketch.
    // Coordinates are sketch inches, kept on the canvas.
    TQKDrawObject& AddLine(double X1, double Y1, double X2, double Y2);
    TQKDrawObject& AddThickLine(double X1, double Y1, double X2, double Y2);
    TQKDrawObject& AddDotLine(double X1, double Y1, double X2, double Y2);
    TQKDrawObject& AddDimLine(double X1, double Y1, double X2, double Y2);
    TQKDrawObject& AddLabelLine(const std::string& Text, double X1, double Y1, double X2, double Y2);
    TQKDrawObject& AddRect(double X1, double Y1, double X2, double Y2);
    TQKDrawObject& AddEllipse(double X1, double Y1, double X2, double Y2);
    TQKDrawObject& AddText(const std::string& Text, int Angle, double X1, double Y1, double X2, double Y2);

    // Ctrl constraint of a pixel point: lines to horizontal, vertical or 45 degrees, boxes to
    // squares, about the start pixel or, while resizing, the anchor.
    void Snap(int& X, int& Y) const;
    // A sketch coordinate kept within the canvas.
    double ClampToCanvas(double V) const;
    // Redraws every object offscreen so that hit tests read outlines of the current zoom.
    void RefreshOutlines();

    const TFeedback& Feedback() const { return m_feedback; }
    QPoint LastMousePosition() const { return m_lastMouse; }
    int DragKind() const { return m_dragKind; }
    bool Dragging() const { return m_dragging; }

private:
    bool usable() const;
    void setFeedback(TFeedback feedback);
    void clearFeedback();
    TQKDrawObject& finishAdd(std::unique_ptr<TQKDrawObject> object, double X1, double Y1, double X2, double Y2);
    TQKDrawObject& newLine(double X1, double Y1, double X2, double Y2);
    void applyCurrentStyle(TQKDrawObject& Obj, double X1, double Y1, double X2, double Y2);
    bool handleHitSelected();
    bool pointOnSelected();
    void selectAt();
    void showObjectHint(const TQKDrawObject& Obj);
    void zoomClick(TMouseButton Button);
    std::vector<TFeedbackShape> moveFeedback(int OffsetX, int OffsetY) const;
    void moveSelection(int OffsetX, int OffsetY);
    CanvasPen currentPen() const;
    QPoint anchorPixel() const;
    // Pixel of a sketch coordinate, held within the integer range.
    int safePixel(double inches) const;

    TQKDrawSurface& m_surface;
    TQKDrawEditorHost& m_host;
    TFeedback m_feedback;

    RealPoint m_press, m_current, m_release;
    RealPoint m_snapPress, m_snapCurrent, m_snapRelease;
    QPoint m_startPixel;
    QPoint m_lastPixel{-999, -999};
    QPoint m_lastMouse;
    bool m_dragging = false;
    bool m_moved = false;
    bool m_shiftDown = false;
    int m_dragKind = 1;
    int m_handleIndex = -1;
    bool m_inMove = false;
};

}  // namespace sketch
