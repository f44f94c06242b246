#include "sketch/QKDrawEdit.h"

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace sketch {

namespace {

bool isLine(const TQKDrawObject& o) { return o.ObjType == 1 || o.ObjType == otDimLine; }
bool isBox(const TQKDrawObject& o) { return o.ObjType == otRect || o.ObjType == otEllipse; }

// Tools whose Ctrl constraint is the line rule, and those with the square rule.
bool lineTool(int mode) { return mode == 1 || mode == 4 || mode == 7 || mode == 8 || mode == 9 || mode == 10; }
bool boxTool(int mode) { return mode == 2 || mode == 6; }

}  // namespace

TQKDrawEditor::TQKDrawEditor(TQKDrawSurface& Surface, TQKDrawEditorHost& Host)
    : m_surface(Surface), m_host(Host)
{
}

bool TQKDrawEditor::usable() const
{
    // A surface without a canvas or zoom yet has no pixel-to-inch scale to work with.
    const double z = m_surface.Zoom();
    return std::isfinite(z) && z > 0 && m_surface.VirtualSize() > 0;
}

double TQKDrawEditor::ClampToCanvas(double V) const
{
    if (!std::isfinite(V))
        return 0;
    return std::clamp(V, 0.0, double(std::max(m_surface.VirtualSize(), 0)));
}

void TQKDrawEditor::RefreshOutlines()
{
    if (!usable())
        return;
    QImage scratch(1, 1, QImage::Format_RGB32);
    QPainter painter(&scratch);
    SketchCanvas canvas(painter);
    const double zoom = m_surface.Zoom();
    for (auto& o : m_surface.GetObjects()) {
        try {
            o->Paint(canvas, zoom);
        } catch (const std::exception&) {
            // Beyond the pixel range: the object keeps its old outline.
        }
    }
}

void TQKDrawEditor::setFeedback(TFeedback feedback)
{
    m_feedback = std::move(feedback);
    m_surface.Repaint();
}

void TQKDrawEditor::clearFeedback()
{
    if (m_feedback.empty())
        return;
    m_feedback = {};
    m_surface.Repaint();
}

// --- creation ---

void TQKDrawEditor::applyCurrentStyle(TQKDrawObject& Obj, double X1, double Y1, double X2, double Y2)
{
    for (auto& o : m_surface.GetObjects())
        o->Selected = false;
    Obj.SetPoints(X1, Y1, X2, Y2);
    Obj.BrushStyle = m_surface.CurrentBrushStyle;
    Obj.BrushColor = m_surface.CurrentBrushColor;
    Obj.PenColor = m_surface.CurrentPenColor;
    Obj.Selected = false;
    Obj.Visible = true;
    Obj.SetFont(m_surface.CurrentFont);
    Obj.Text = m_surface.CurrentText;
    Obj.Angle = m_surface.CurrentAngle;
    Obj.Thick = m_surface.CurrentThick;
    Obj.PenStyle = m_surface.CurrentThick ? TPenStyle::psSolid : m_surface.CurrentPenStyle;
}

TQKDrawObject& TQKDrawEditor::finishAdd(std::unique_ptr<TQKDrawObject> object, double X1, double Y1, double X2,
                                        double Y2)
{
    applyCurrentStyle(*object, ClampToCanvas(X1), ClampToCanvas(Y1), ClampToCanvas(X2), ClampToCanvas(Y2));
    return m_surface.AddObject(std::move(object));
}

TQKDrawObject& TQKDrawEditor::newLine(double X1, double Y1, double X2, double Y2)
{
    TQKDrawObject& o = finishAdd(std::make_unique<TQKDrawDimLineObject>(), X1, Y1, X2, Y2);
    o.TextLocation = m_surface.CurrentTextLocation;
    o.LineMode = 0;
    return o;
}

namespace {

template <class F>
TQKDrawObject& added(TQKDrawEditor& editor, TQKDrawSurface& surface, TQKDrawEditorHost& host, TQKDrawObject& o, F tune)
{
    tune(o);
    editor.RefreshOutlines();
    surface.Repaint();
    host.EditPost();
    return o;
}

}  // namespace

TQKDrawObject& TQKDrawEditor::AddLine(double X1, double Y1, double X2, double Y2)
{
    return added(*this, m_surface, m_host, newLine(X1, Y1, X2, Y2), [](TQKDrawObject&) {});
}

TQKDrawObject& TQKDrawEditor::AddThickLine(double X1, double Y1, double X2, double Y2)
{
    return added(*this, m_surface, m_host, newLine(X1, Y1, X2, Y2), [](TQKDrawObject& o) {
        o.Thick = true;
        o.PenStyle = TPenStyle::psSolid;
    });
}

TQKDrawObject& TQKDrawEditor::AddDotLine(double X1, double Y1, double X2, double Y2)
{
    return added(*this, m_surface, m_host, newLine(X1, Y1, X2, Y2), [](TQKDrawObject& o) {
        o.Thick = false;
        o.PenStyle = TPenStyle::psDot;
    });
}

TQKDrawObject& TQKDrawEditor::AddDimLine(double X1, double Y1, double X2, double Y2)
{
    return added(*this, m_surface, m_host, newLine(X1, Y1, X2, Y2), [](TQKDrawObject& o) {
        o.Text.clear();
        o.LineMode = 1;
    });
}

TQKDrawObject& TQKDrawEditor::AddLabelLine(const std::string& Text, double X1, double Y1, double X2, double Y2)
{
    return added(*this, m_surface, m_host, newLine(X1, Y1, X2, Y2), [&](TQKDrawObject& o) {
        o.Text = Text;
        o.LineMode = 3;
    });
}

TQKDrawObject& TQKDrawEditor::AddRect(double X1, double Y1, double X2, double Y2)
{
    return added(*this, m_surface, m_host, finishAdd(std::make_unique<TQKDrawRectObject>(), X1, Y1, X2, Y2),
                 [](TQKDrawObject&) {});
}

TQKDrawObject& TQKDrawEditor::AddEllipse(double X1, double Y1, double X2, double Y2)
{
    return added(*this, m_surface, m_host, finishAdd(std::make_unique<TQKDrawEllipseObject>(), X1, Y1, X2, Y2),
                 [](TQKDrawObject&) {});
}

TQKDrawObject& TQKDrawEditor::AddText(const std::string& Text, int Angle, double X1, double Y1, double X2, double Y2)
{
    return added(*this, m_surface, m_host, finishAdd(std::make_unique<TQKDrawTextObject>(), X1, Y1, X2, Y2),
                 [&](TQKDrawObject& o) {
                     o.Text = Text;
                     o.Angle = Angle;
                 });
}

// --- hit helpers ---

bool TQKDrawEditor::handleHitSelected()
{
    auto& objects = m_surface.GetObjects();
    for (int i = int(objects.size()) - 1; i >= 0; --i) {
        if (objects[i]->Selected && objects[i]->HandleHit(m_surface.Zoom(), m_press.X, m_press.Y)) {
            m_handleIndex = i;
            return true;
        }
    }
    return false;
}

bool TQKDrawEditor::pointOnSelected()
{
    auto& objects = m_surface.GetObjects();
    for (int i = int(objects.size()) - 1; i >= 0; --i) {
        if (objects[i]->Hit(m_surface.Zoom(), m_press.X, m_press.Y))
            return objects[i]->Selected;
    }
    return false;
}

void TQKDrawEditor::showObjectHint(const TQKDrawObject& o)
{
    const RealPoint& a = o.RealPts[0];
    const RealPoint& b = o.RealPts[1];
    if (isLine(o))
        m_surface.ShowLengthHint(a.X, a.Y, b.X, b.Y);
    else if (isBox(o))
        m_surface.ShowSizeHint(a.X, a.Y, b.X, b.Y);
}

void TQKDrawEditor::selectAt()
{
    m_surface.HintText.clear();
    auto& objects = m_surface.GetObjects();
    if (!m_shiftDown) {
        for (auto& o : objects)
            o->Selected = false;
    }
    if (m_dragKind == 0 || m_dragKind == 1) {
        for (auto& o : objects) {
            if (o->BndsHit(m_surface.Zoom(), m_press.X, m_press.Y, m_current.X, m_current.Y)) {
                o->Selected = true;
                showObjectHint(*o);
            }
        }
        return;
    }
    for (int i = int(objects.size()) - 1; i >= 0; --i) {
        TQKDrawObject& o = *objects[i];
        if (o.Hit(m_surface.Zoom(), m_press.X, m_press.Y)) {
            o.Selected = !o.Selected;
            if (o.Selected)
                showObjectHint(o);
            return;
        }
    }
}

// --- Ctrl snap ---

int TQKDrawEditor::safePixel(double inches) const
{
    const double p = m_surface.Zoom() * inches;
    return std::isfinite(p) ? int(std::clamp(std::round(p), -1e9, 1e9)) : 0;
}

QPoint TQKDrawEditor::anchorPixel() const
{
    const auto& objects = m_surface.GetObjects();
    if (m_handleIndex < 0 || m_handleIndex >= int(objects.size()))
        return m_startPixel;
    const TQKDrawObject& o = *objects[m_handleIndex];
    return {safePixel(o.AnchorX), safePixel(o.AnchorY)};
}

void TQKDrawEditor::Snap(int& X, int& Y) const
{
    const int mode = m_host.EditMode();
    const bool resizing = mode == 0 && m_dragKind == 4;
    const QPoint R = resizing ? anchorPixel() : m_startPixel;
    bool lineRule = lineTool(mode);
    bool squareRule = boxTool(mode);
    if (resizing) {
        const auto& objects = m_surface.GetObjects();
        if (m_handleIndex >= 0 && m_handleIndex < int(objects.size())) {
            lineRule = isLine(*objects[m_handleIndex]);
            squareRule = isBox(*objects[m_handleIndex]);
        }
    } else if (mode == 0) {
        return;
    }
    const int ax = std::abs(X - R.x());
    const int ay = std::abs(Y - R.y());
    if (lineRule) {
        const double ratio = Y == R.y() ? 0.0 : double(ax) / ay;
        if (ratio <= 0.7 || ratio >= 1.3) {
            if (ay < ax)
                Y = R.y();
            else
                X = R.x();
        } else if (ay < ax) {
            Y = Y <= R.y() ? R.y() - ax : R.y() + ax;
        } else {
            X = X <= R.x() ? R.x() - ay : R.x() + ay;
        }
    } else if (squareRule) {
        if (ay < ax)
            Y = Y <= R.y() ? R.y() - ax : R.y() + ax;
        else
            X = X <= R.x() ? R.x() - ay : R.x() + ay;
    }
}

// --- events ---

void TQKDrawEditor::MouseDown(TMouseButton Button, unsigned Shift, int X, int Y)
{
    if (m_host.EditViewOnly() || !usable())
        return;
    m_dragging = true;
    m_moved = false;
    m_shiftDown = Shift & ssShift;
    RefreshOutlines();
    m_snapPress = {ClampToCanvas(m_surface.PixelToSnappedInches(X)), ClampToCanvas(m_surface.PixelToSnappedInches(Y))};
    m_press = {ClampToCanvas(m_surface.PixelToInches(X)), ClampToCanvas(m_surface.PixelToInches(Y))};
    m_current = m_press;
    m_snapCurrent = m_snapPress;
    int sx = X, sy = Y;
    m_surface.SnapPointToGrid(sx, sy);
    m_startPixel = {sx, sy};
    m_lastPixel = {-999, -999};
    m_lastMouse = {X, Y};
    const int mode = m_host.EditMode();
    if (mode != 0)
        m_surface.DeselectAll();
    if (mode == 5)
        zoomClick(Button);
    else if (mode == 10)
        m_host.EditQuickSketchClick();
    m_host.EditMouseEvent(0, Shift);
}

void TQKDrawEditor::zoomClick(TMouseButton Button)
{
    const double zoom = m_surface.Canvas_Zoom();
    const double step = zoom > 30 ? 10 : zoom > 10 ? 5 : 2;
    double next = Button == TMouseButton::mbLeft ? zoom - step : zoom + step;
    if (next < 1)
        next = 1;
    try {
        m_surface.SetCanvas_Zoom(next);
    } catch (const std::exception&) {
        // The picture would not fit the pixel range: stay at the zoom that did.
        m_surface.SetCanvas_Zoom(zoom);
        return;
    }
    m_host.EditPost();
    m_host.EditCenterOn(m_surface.InchesToPixel(m_press.X), m_surface.InchesToPixel(m_press.Y));
}

CanvasPen TQKDrawEditor::currentPen() const
{
    CanvasPen pen;
    pen.Color = m_surface.CurrentPenColor;
    if (m_surface.CurrentThick) {
        pen.Style = TPenStyle::psSolid;
        pen.Width = 3;
    } else {
        pen.Style = m_surface.CurrentPenStyle;
        pen.Width = 1;
    }
    return pen;
}

void TQKDrawEditor::MouseMove(unsigned Shift, int X, int Y)
{
    if (m_inMove || !usable())
        return;
    struct Guard {
        bool& flag;
        explicit Guard(bool& f) : flag(f) { flag = true; }
        ~Guard() { flag = false; }
    } guard(m_inMove);

    if (!(Shift & ssLeft))
        m_dragging = false;
    m_lastMouse = {X, Y};
    m_snapCurrent = {ClampToCanvas(m_surface.PixelToSnappedInches(X)),
                     ClampToCanvas(m_surface.PixelToSnappedInches(Y))};
    m_current = {ClampToCanvas(m_surface.PixelToInches(X)), ClampToCanvas(m_surface.PixelToInches(Y))};
    const int mode = m_host.EditMode();
    if (mode == 3)
        m_surface.HintText.clear();
    if (std::abs(m_current.X - m_press.X) <= 1 && std::abs(m_current.Y - m_press.Y) <= 1) {
        m_moved = false;
        return;
    }
    m_moved = true;
    if (!m_dragging)
        return;
    m_host.EditMouseEvent(1, Shift);

    QPoint p(X, Y);
    if (m_host.EditAutoScroll(p))
        m_lastPixel = {-999, -999};
    m_host.EditDataSourceEdit();

    int fx = p.x(), fy = p.y();
    if (mode == 0) {
        if (handleHitSelected())
            m_dragKind = 4;
        else if (pointOnSelected())
            m_dragKind = 5;
        else
            m_dragKind = m_shiftDown ? 0 : 1;
    }
    if (Shift & ssCtrl)
        Snap(fx, fy);
    m_surface.SnapPointToGrid(fx, fy);
    m_lastPixel = {fx, fy};

    const RealPoint fbInches{m_surface.PixelToSnappedInches(fx), m_surface.PixelToSnappedInches(fy)};
    TFeedback fb;
    fb.Brush = {m_surface.CurrentBrushColor, m_surface.CurrentBrushStyle};
    auto box = [&](TFeedbackShape::Kind kind, QPoint a, QPoint b) {
        fb.Shapes.push_back({kind, QPolygon({a, b})});
    };
    const QPoint start = m_startPixel;
    const QPoint end(fx, fy);
    switch (mode) {
    case 0:
        fb.Pen = {clGray, TPenStyle::psSolid, 1};
        fb.Brush = {clWhite, TBrushStyle::bsClear};
        if (m_dragKind == 0 || m_dragKind == 1) {
            box(TFeedbackShape::Rect, start, end);
        } else if (m_dragKind == 4) {
            const TQKDrawObject& o = *m_surface.GetObjects()[m_handleIndex];
            const QPoint anchor = anchorPixel();
            const double ax = m_surface.SnapInches(o.AnchorX), ay = m_surface.SnapInches(o.AnchorY);
            if (isLine(o)) {
                box(TFeedbackShape::Line, anchor, end);
                m_surface.ShowLengthHint(ax, ay, fbInches.X, fbInches.Y);
            } else if (isBox(o)) {
                box(o.ObjType == otRect ? TFeedbackShape::Rect : TFeedbackShape::Ellipse, anchor, end);
                m_surface.ShowSizeHint(ax, ay, fbInches.X, fbInches.Y);
            }
        } else if (m_dragKind == 5) {
            fb.Shapes = moveFeedback(fx - start.x(), fy - start.y());
        }
        break;
    case 1:
    case 4:
    case 8:
        fb.Pen = currentPen();
        box(TFeedbackShape::Line, start, end);
        m_surface.ShowLengthHint(m_snapPress.X, m_snapPress.Y, fbInches.X, fbInches.Y);
        break;
    case 2:
    case 6:
        fb.Pen = currentPen();
        box(mode == 2 ? TFeedbackShape::Rect : TFeedbackShape::Ellipse, start, end);
        m_surface.ShowSizeHint(m_snapPress.X, m_snapPress.Y, fbInches.X, fbInches.Y);
        break;
    case 7:
        fb.Pen = {m_surface.CurrentPenColor, TPenStyle::psSolid, 3};
        box(TFeedbackShape::Line, start, end);
        m_surface.ShowLengthHint(m_snapPress.X, m_snapPress.Y, fbInches.X, fbInches.Y);
        break;
    case 9:
        fb.Pen = {m_surface.CurrentPenColor, TPenStyle::psDot, 1};
        box(TFeedbackShape::Line, start, end);
        m_surface.ShowLengthHint(m_snapPress.X, m_snapPress.Y, fbInches.X, fbInches.Y);
        break;
    default:
        return;
    }
    setFeedback(std::move(fb));
}

std::vector<TFeedbackShape> TQKDrawEditor::moveFeedback(int OffsetX, int OffsetY) const
{
    // The outline of every selected object where the move would put it.
    std::vector<TFeedbackShape> shapes;
    auto px = [&](double v, int off) { return safePixel(v) + off; };
    for (const auto& o : m_surface.GetObjects()) {
        if (!o->Selected)
            continue;
        const auto& r = o->RealPts;
        QPoint a(px(r[0].X, OffsetX), px(r[0].Y, OffsetY));
        QPoint b(px(r[1].X, OffsetX), px(r[1].Y, OffsetY));
        if (isLine(*o)) {
            shapes.push_back({TFeedbackShape::Line, QPolygon({a, b})});
        } else if (isBox(*o)) {
            shapes.push_back({TFeedbackShape::Rect, QPolygon({a, b})});
        } else {
            QPolygon quad;
            for (const RealPoint& p : r)
                quad << QPoint(px(p.X, OffsetX), px(p.Y, OffsetY));
            shapes.push_back({TFeedbackShape::Polygon, quad});
        }
    }
    return shapes;
}

void TQKDrawEditor::moveSelection(int OffsetX, int OffsetY)
{
    // The whole selection moves by one offset, held back at the canvas edges so that no
    // object is squeezed against them.
    auto& objects = m_surface.GetObjects();
    const double z = m_surface.Zoom();
    double dx = OffsetX / z, dy = OffsetY / z;
    const double side = m_surface.VirtualSize();
    for (const auto& o : objects) {
        if (!o->Selected)
            continue;
        for (int k = 0; k < 2; ++k) {
            const RealPoint& p = o->RealPts[k];
            dx = std::clamp(dx, -p.X, side - p.X);
            dy = std::clamp(dy, -p.Y, side - p.Y);
        }
    }
    auto moved = [&](double v, double d) {
        return ClampToCanvas(m_surface.PixelToSnappedInches(m_surface.InchesToPixel(v + d)));
    };
    for (int i = int(objects.size()) - 1; i >= 0; --i) {
        TQKDrawObject& o = *objects[i];
        if (!o.Selected)
            continue;
        const auto r = o.RealPts;
        try {
            o.SetPoints(moved(r[0].X, dx), moved(r[0].Y, dy), moved(r[1].X, dx), moved(r[1].Y, dy));
        } catch (const std::range_error&) {
            // Stored beyond the pixel range: it stays where it is.
        }
    }
}

void TQKDrawEditor::MouseUp(TMouseButton, unsigned Shift, int X, int Y)
{
    if (m_host.EditViewOnly() || !usable())
        return;
    if (Shift & ssCtrl)
        Snap(X, Y);
    m_snapRelease = {ClampToCanvas(m_surface.PixelToSnappedInches(X)),
                     ClampToCanvas(m_surface.PixelToSnappedInches(Y))};
    m_release = {ClampToCanvas(m_surface.PixelToInches(X)), ClampToCanvas(m_surface.PixelToInches(Y))};
    m_surface.SnapPointToGrid(X, Y);
    const int offX = X - m_startPixel.x();
    const int offY = Y - m_startPixel.y();
    clearFeedback();

    const double x1 = m_snapPress.X, y1 = m_snapPress.Y, x2 = m_snapRelease.X, y2 = m_snapRelease.Y;
    const bool differ = x1 != x2 || y1 != y2;
    switch (m_host.EditMode()) {
    case 0:
        if (!m_dragging)
            break;
        if (!m_moved)
            m_dragKind = m_shiftDown ? 3 : 2;
        if (m_dragKind <= 3) {
            selectAt();
        } else if (m_dragKind == 4) {
            auto& objects = m_surface.GetObjects();
            if (m_handleIndex >= 0 && m_handleIndex < int(objects.size())) {
                TQKDrawObject& o = *objects[m_handleIndex];
                o.SetPoints(ClampToCanvas(o.AnchorX), ClampToCanvas(o.AnchorY), x2, y2);
                RefreshOutlines();
                m_host.EditPost();
            }
        } else if (m_dragKind == 5) {
            moveSelection(offX, offY);
            RefreshOutlines();
            m_host.EditPost();
        }
        m_surface.Repaint();
        break;
    case 1:
        if (differ)
            AddLine(x1, y1, x2, y2);
        break;
    case 2:
        if (differ)
            AddRect(x1, y1, x2, y2);
        break;
    case 4:
        if (differ)
            AddDimLine(x1, y1, x2, y2);
        break;
    case 6:
        if (differ)
            AddEllipse(x1, y1, x2, y2);
        break;
    case 7:
        if (differ)
            AddThickLine(x1, y1, x2, y2);
        break;
    case 9:
        if (differ)
            AddDotLine(x1, y1, x2, y2);
        break;
    case 3: {
        std::string text = m_surface.CurrentText;
        int angle = 0;
        m_dragging = false;
        if (m_host.EditTextDialog(text, angle, true) && !text.empty())
            AddText(text, angle, x1, y1, x2, y2);
        break;
    }
    case 8:
        if (differ) {
            std::string text = m_surface.CurrentText;
            int angle = 0;
            m_dragging = false;
            if (m_host.EditTextDialog(text, angle, false) && !text.empty())
                AddLabelLine(text, x1, y1, x2, y2);
        }
        break;
    case 10:
        m_surface.Repaint();
        break;
    default:
        break;
    }
    m_dragging = false;
    m_host.EditMouseEvent(2, Shift);
}

void TQKDrawEditor::DoubleClick()
{
    if (m_host.EditMode() != 0)
        return;
    if (m_dragKind == 1) {
        m_dragging = false;
        m_surface.Repaint();
        return;
    }
    if (m_dragKind != 2)
        return;
    auto& objects = m_surface.GetObjects();
    for (int i = int(objects.size()) - 1; i >= 0; --i) {
        TQKDrawObject& o = *objects[i];
        if (!o.Selected)
            continue;
        if (o.ObjType != otText && !(isLine(o) && (o.LineMode == 3 || o.LineMode == 4)))
            continue;
        std::string text = o.Text;
        int angle = o.Angle;
        if (m_host.EditTextDialog(text, angle, true) && !text.empty()) {
            m_surface.SetSelectedText(text, angle);
            m_host.EditPost();
        }
        return;
    }
}

}  // namespace sketch
