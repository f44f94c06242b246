/*
 * Keeps one sketch's object list, canvas settings and derived pixel size, and paints them onto a
 * SketchCanvas. Every setter that touches VirtualSize, StartSize or Canvas_Zoom goes through
 * Rescale, which recomputes CanvasScale, Width and Height and fires the host callbacks. Most other
 * operations change the selected objects through selectedChanged and then ask for a repaint. The
 * vector order is the paint order, so BringToFront and SendToBack reorder it, and GetSelected
 * scans it from the end to find the topmost selected object. Each object is painted through
 * paintGuarded, so one whose coordinates overflow loses its Region instead of stopping the whole
 * drawing.
 */
#include "sketch/QKDrawSurface.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace sketch {

TQKDrawSurface::TQKDrawSurface() = default;

// --- canvas settings ---

void TQKDrawSurface::SetVirtualSize(int value)
{
    // Clamped to at least 1, so Rescale never divides by zero or a negative size; a value of 1
    // makes Rescale fall back to a scale of 1.
    m_virtualSize = value <= 0 ? 1 : value;
    Rescale(true);
}

void TQKDrawSurface::SetUnitsPerDOT(double value)
{
    // Values below 1 are ignored entirely: no state change, no rescale and no repaint.
    if (value < 1)
        return;
    m_unitsPerDot = value;
    Rescale(true);
}

void TQKDrawSurface::SetShowGrid(bool value)
{
    m_showGrid = value;
    Repaint();
}

void TQKDrawSurface::SetJoinObjects(bool value)
{
    m_joinObjects = value;
    Repaint();
}

void TQKDrawSurface::SetCanvas_Zoom(double value)
{
    // Any value is stored as given; Zoom() divides by it, so the Rescale that follows can throw
    // std::range_error when the resulting side does not fit an int.
    m_canvasZoom = value;
    Rescale(true);
}

void TQKDrawSurface::SetStartSize(int value)
{
    m_startSize = value <= 0 ? 1 : value;
    Rescale(true);
}

void TQKDrawSurface::Rescale(bool repaint)
{
    // With StartSize S and VirtualSize V (V at least 2) the scale is S / V, so the side becomes
    // 100 / Canvas_Zoom × S: for S = 300, V = 960 and Canvas_Zoom 100 the scale is 0.3125 and
    // Width = Height = 300.
    m_canvasScale = m_virtualSize < 2 ? 1.0 : double(m_startSize) / m_virtualSize;
    const int side = RoundToInt(Zoom() * m_virtualSize);
    m_width = side;
    m_height = side;
    if (repaint)
        Repaint();
    // rescaled fires even when repaint is false, after the repaint request, so the host can update
    // its scroll bars from the new Width and Height.
    if (rescaled)
        rescaled();
}

void TQKDrawSurface::Repaint()
{
    if (repaintRequested)
        repaintRequested();
}

double TQKDrawSurface::SnapInches(double X) const
{
    // No grid yet (a surface that has not loaded a sketch): nothing to snap to.
    if (!(m_unitsPerDot > 0))
        return X;
    double q = X / m_unitsPerDot;
    // Example with UnitsPerDOT 24: X = 42 gives q = 1.75, the fraction exceeds 0.25, q becomes 2.0
    // and the result is 48; X = 40 gives q ≈ 1.667, then ≈ 1.917, which truncates to 1, so 24.
    // Only a fraction of 0.75 or more reaches the next line. For negative q the fraction is not
    // positive, so it simply truncates toward zero.
    if (q - std::trunc(q) > 0.25)
        q += 0.25;
    return std::trunc(q) * m_unitsPerDot;
}

void TQKDrawSurface::SnapPointToGrid(int& X, int& Y) const
{
    // Each axis goes to inches, is snapped in grid units and comes back to pixels, so the snap
    // does not depend on the zoom.
    X = InchesToPixel(SnapInches(PixelToInches(X)));
    Y = InchesToPixel(SnapInches(PixelToInches(Y)));
}

// --- objects ---

TQKDrawObject& TQKDrawSurface::AddObject(std::unique_ptr<TQKDrawObject> object)
{
    // The surface takes ownership; the returned reference stays valid while the object is in the
    // list, since the vector holds pointers and reallocation moves only those.
    m_objects.push_back(std::move(object));
    return *m_objects.back();
}

void TQKDrawSurface::Clear()
{
    m_objects.clear();
    // No repaint here; LoadFromIni repaints after refilling the list.
    m_selectedIndex = -1;
}

// --- selection ---

TQKDrawObject* TQKDrawSurface::GetSelected()
{
    // Scanning from the end finds the topmost selected object, since later entries paint over
    // earlier ones; m_selectedIndex is updated only when one is found.
    for (int i = int(m_objects.size()) - 1; i >= 0; --i) {
        if (m_objects[i]->Selected) {
            m_selectedIndex = i;
            return m_objects[i].get();
        }
    }
    return nullptr;
}

bool TQKDrawSurface::HasSelection() const
{
    return std::any_of(m_objects.begin(), m_objects.end(), [](const auto& o) { return o->Selected; });
}

void TQKDrawSurface::DeselectAll()
{
    bool changed = false;
    for (auto& o : m_objects) {
        // The flag is read before it is cleared, so a repaint is requested only when at least one
        // object was selected.
        changed = changed || o->Selected;
        o->Selected = false;
    }
    if (changed)
        Repaint();
}

void TQKDrawSurface::selectedChanged(const std::function<void(TQKDrawObject&)>& change)
{
    // Applies change to every selected object in list order, then repaints even when none was
    // selected.
    for (auto& o : m_objects) {
        if (o->Selected)
            change(*o);
    }
    Repaint();
}

void TQKDrawSurface::SetSelectedBrushColor(TColor value)
{
    selectedChanged([&](TQKDrawObject& o) { o.BrushColor = value; });
}

void TQKDrawSurface::SetSelectedPenColor(TColor value)
{
    selectedChanged([&](TQKDrawObject& o) { o.PenColor = value; });
}

void TQKDrawSurface::SetSelectedBrushStyle(TBrushStyle value)
{
    selectedChanged([&](TQKDrawObject& o) { o.BrushStyle = value; });
}

void TQKDrawSurface::SetSelectedPenStyle(TPenStyle value)
{
    selectedChanged([&](TQKDrawObject& o) { o.PenStyle = value; });
}

void TQKDrawSurface::SetSelectedThick(bool value)
{
    selectedChanged([&](TQKDrawObject& o) { o.Thick = value; });
}

void TQKDrawSurface::SetSelectedFont(const TQKFont& value)
{
    selectedChanged([&](TQKDrawObject& o) { o.SetFont(value); });
}

void TQKDrawSurface::SetSelectedText(const std::string& Text, int Angle)
{
    selectedChanged([&](TQKDrawObject& o) {
        o.Text = Text;
        o.Angle = Angle;
    });
}

void TQKDrawSurface::DeleteSelection()
{
    // Walking backwards keeps the indices still to visit valid while erasing.
    for (int i = int(m_objects.size()) - 1; i >= 0; --i) {
        if (m_objects[i]->Selected)
            m_objects.erase(m_objects.begin() + i);
    }
    m_selectedIndex = -1;
    Repaint();
}

void TQKDrawSurface::BringToFront()
{
    // Going from the end, each selected object moves behind the ones already moved, so the
    // selection ends on top in reverse order: [x, A, y, B] with A and B selected becomes [x, y, B,
    // A].
    for (int i = int(m_objects.size()) - 1; i >= 0; --i) {
        if (m_objects[i]->Selected) {
            auto moved = std::move(m_objects[i]);
            m_objects.erase(m_objects.begin() + i);
            m_objects.push_back(std::move(moved));
        }
    }
    Repaint();
}

void TQKDrawSurface::SendToBack()
{
    // Starts at 1, so index 0 stays put even when selected; moving item i to the front shifts only
    // the earlier items, so i + 1 is still the next to check. [x, A, B] with A and B selected
    // becomes [B, A, x].
    for (int i = 1; i < int(m_objects.size()); ++i) {
        if (m_objects[i]->Selected) {
            auto moved = std::move(m_objects[i]);
            m_objects.erase(m_objects.begin() + i);
            m_objects.insert(m_objects.begin(), std::move(moved));
        }
    }
    Repaint();
}

void TQKDrawSurface::NudgeTextLocation(bool Up)
{
    // Up subtracts 5 from TextLocation and down adds 5; no range is enforced here.
    selectedChanged([&](TQKDrawObject& o) { o.TextLocation += Up ? -5 : 5; });
}

void TQKDrawSurface::CycleLineMode()
{
    // Steps through 0 to 5 and back to 0; any value of 5 or more wraps to 0.
    selectedChanged([](TQKDrawObject& o) { o.LineMode = o.LineMode >= 5 ? 0 : o.LineMode + 1; });
}

void TQKDrawSurface::SetSelectedPoints(double X1, double Y1, double X2, double Y2)
{
    // Unlike the other SetSelected methods, only the topmost selected object gets the points, and
    // no repaint is requested.
    if (TQKDrawObject* o = GetSelected())
        o->SetPoints(X1, Y1, X2, Y2);
}

void TQKDrawSurface::ShowSelectedHint()
{
    TQKDrawObject* o = GetSelected();
    if (!o)
        return;
    const RealPoint a = o->RealPts[0], b = o->RealPts[1];
    // Type 1 and dimension lines report their length, rectangles and ellipses their height and
    // width, all from RealPts 0 and 1; other kinds leave HintText as it was.
    if (o->ObjType == 1 || o->ObjType == otDimLine)
        ShowLengthHint(a.X, a.Y, b.X, b.Y);
    else if (o->ObjType == otRect || o->ObjType == otEllipse)
        ShowSizeHint(a.X, a.Y, b.X, b.Y);
}

SketchBox TQKDrawSurface::GetObjectsBounds()
{
    if (m_objects.empty())
        return {};
    // The box is seeded from the first object's first registration point, and all four RegPts of
    // every object widen it; an empty list returns a default box.
    const ScreenPoint first = m_objects.front()->RegPts[0];
    SketchBox box{first.X, first.Y, first.X, first.Y};
    for (const auto& o : m_objects) {
        for (const ScreenPoint& p : o->RegPts) {
            box.Left = std::min(box.Left, p.X);
            box.Top = std::min(box.Top, p.Y);
            box.Right = std::max(box.Right, p.X);
            box.Bottom = std::max(box.Bottom, p.Y);
        }
    }
    // This query also requests a repaint.
    Repaint();
    return box;
}

// --- measurement texts ---

void TQKDrawSurface::Measure(double X1, double Y1, double X2, double Y2)
{
    // Example: (0, 0) to (3, 4) gives width 3, height 4 and length 5.
    MeasureWidth = std::abs(X1 - X2);
    MeasureHeight = std::abs(Y1 - Y2);
    MeasureLength = std::sqrt(MeasureWidth * MeasureWidth + MeasureHeight * MeasureHeight);
}

void TQKDrawSurface::ShowLengthHint(double X1, double Y1, double X2, double Y2)
{
    Measure(X1, Y1, X2, Y2);
    HintText = "Length= " + FeetInchText(MeasureLength);
}

void TQKDrawSurface::ShowSizeHint(double X1, double Y1, double X2, double Y2)
{
    Measure(X1, Y1, X2, Y2);
    HintText = "Height= " + FeetInchText(MeasureHeight) + " and Width = " + FeetInchText(MeasureWidth);
}

// --- painting ---

void TQKDrawSurface::PaintAllOffset(SketchCanvas& Canvas, int OffsetX, int OffsetY, double zoom)
{
    for (auto& o : m_objects)
        o->OffPaint(Canvas, OffsetX, OffsetY, zoom);
}

bool TQKDrawSurface::FitGridDots()
{
    bool changed = false;
    // Each step lowers Canvas_Zoom by 10, which raises Zoom(): with UnitsPerDOT 24 and CanvasScale
    // 0.3125, Canvas_Zoom 200 gives 3.75 pixels per dot, 190 about 3.95 and 180 about 4.17, where
    // the loop stops. It never lowers the zoom below 10, and the host is asked to store the sketch
    // before each rescale.
    while (Zoom() * m_unitsPerDot < 4 && m_canvasZoom > 10) {
        m_canvasZoom -= 10;
        changed = true;
        if (postRequested)
            postRequested();
        Rescale(true);
    }
    return changed;
}

namespace {

// One object that cannot be placed on the canvas (a coordinate beyond the pixel range) must not
// cost the rest of the picture.
void paintGuarded(TQKDrawObject& o, SketchCanvas& canvas, double zoom)
{
    try {
        o.Paint(canvas, zoom);
    } catch (const std::range_error&) {
        o.Region.reset();  // it has no place on this canvas, so no screen area either
    }
}

}  // namespace

void TQKDrawSurface::DrawSketch(SketchCanvas& Canvas)
{
    Canvas.Brush = {clWhite, TBrushStyle::bsSolid};
    Canvas.Pen = {clWhite, TPenStyle::psSolid, 3};
    // The white sheet covers the whole canvas plus a 5-pixel margin on every side.
    Canvas.Rectangle(-5, -5, m_width + 5, m_height + 5);

    Canvas.Pen = {clGray, TPenStyle::psSolid, 1};
    const double zoom = Zoom();
    if (m_showGrid) {
        // A spacing below 1 is raised to 1 in the surface itself, not only for this drawing.
        if (m_unitsPerDot < 1)
            m_unitsPerDot = 1;
        // Dots are never closer than 6 units, and the grid is skipped when they would be under 4
        // pixels apart; dots start one step from the origin and stop before Width and Height, so
        // none fall on the edges.
        const double step = m_unitsPerDot < 6 ? 6 : m_unitsPerDot;
        if (step * zoom >= 4) {
            for (int i = 1; zoom * i * step < m_width; ++i) {
                const int x = RoundToInt(zoom * i * step);
                for (int j = 1; zoom * j * step < m_height; ++j)
                    Canvas.SetPixel(x, RoundToInt(zoom * j * step), clGray);
            }
        }
    }

    if (!m_joinObjects) {
        for (auto& o : m_objects)
            paintGuarded(*o, Canvas, zoom);
        return;
    }

    // Joined: rectangles and ellipses become one hatched floor area with a single outline, and
    // the lines and texts go on top of it.
    QRegion floor;
    for (auto& o : m_objects) {
        if (o->ObjType != otRect && o->ObjType != otEllipse)
            continue;
        // Each floor object is painted with Visible cleared and then restored, which leaves its
        // Region current; only objects that were visible and have a Region join the united floor.
        const bool wasVisible = o->Visible;
        o->Visible = false;
        paintGuarded(*o, Canvas, zoom);
        o->Visible = wasVisible;
        if (wasVisible && o->Region)
            floor = floor.united(*o->Region);
    }
    // One fill and one outline for the united region, so edges shared by touching rectangles and
    // ellipses are not framed.
    Canvas.FillRegion(floor, clBlue, TBrushStyle::bsDiagCross);
    Canvas.FrameRegion(floor, clGreen);
    // Second pass: every object that is not a rectangle or ellipse is painted over the floor.
    for (auto& o : m_objects) {
        if (o->ObjType != otRect && o->ObjType != otEllipse)
            paintGuarded(*o, Canvas, zoom);
    }
}

void TQKDrawSurface::DrawSketch(QPainter& painter)
{
    SketchCanvas canvas(painter);
    DrawSketch(canvas);
}

void TQKDrawSurface::Paint(QPainter& painter)
{
    if (!NoPaint)
        DrawSketch(painter);
}

void TQKDrawSurface::LayOutObjects()
{
    // Only the objects: the sheet and grid derive nothing, and a huge canvas would make the
    // grid slow to step through.
    QImage scratch(1, 1, QImage::Format_RGB32);
    // The painter is declared after the image, so it is destroyed first and finishes before the
    // image goes away.
    QPainter painter(&scratch);
    SketchCanvas canvas(painter);
    const double zoom = Zoom();
    for (auto& o : m_objects)
        paintGuarded(*o, canvas, zoom);
}

}  // namespace sketch
