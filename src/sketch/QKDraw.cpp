/*
 * Implements the data-aware sketch control. It is a scroll area whose inner SurfaceView paints the
 * surface with the drag feedback inverted on top, and passes mouse events to the editor. Property
 * writers and editing forwarders change the surface and then store the whole sketch through
 * PostEdit. DataChange loads the text from the bound blob field and UpdateData writes it back;
 * both do nothing while the surface is Saving or no field is bound. The surface calls back into
 * the control through three callbacks that the constructor sets and the destructor clears.
 */
#include "sketch/QKDraw.h"

#include "platform/ui/Guard.h"
#include "sketch/QKDrawDialogs.h"

#include "platform/text/Cp1252.h"
#include "platform/ui/Dialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTemporaryFile>
#include <algorithm>

namespace sketch {

namespace {

// Held buttons come from the event's buttons(), which on a release no longer includes the released
// button.
unsigned shiftBits(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons)
{
    unsigned bits = 0;
    if (modifiers & Qt::ShiftModifier)
        bits |= ssShift;
    if (modifiers & Qt::ControlModifier)
        bits |= ssCtrl;
    if (modifiers & Qt::AltModifier)
        bits |= ssAlt;
    if (buttons & Qt::LeftButton)
        bits |= ssLeft;
    if (buttons & Qt::RightButton)
        bits |= ssRight;
    if (buttons & Qt::MiddleButton)
        bits |= ssMiddle;
    return bits;
}

// Every button other than right and middle, including none, maps to left.
TMouseButton mouseButton(Qt::MouseButton button)
{
    switch (button) {
    case Qt::RightButton:
        return TMouseButton::mbRight;
    case Qt::MiddleButton:
        return TMouseButton::mbMiddle;
    default:
        return TMouseButton::mbLeft;
    }
}

// The surface at its pixel size inside the scroll box; it paints the sketch with the drag
// feedback on top and hands its mouse events to the control's tools.
class SurfaceView : public QWidget {
public:
    // Mouse tracking delivers moves without a held button, and strong focus lets clicks and Tab
    // give the view the keys.
    SurfaceView(TQKDrawSurface& surface, TQKDraw& host)
        : QWidget(&host), m_surface(surface), m_host(host)
    {
        setMouseTracking(true);
        setFocusPolicy(Qt::StrongFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        ui::guarded([&] { paint(painter); });
    }
    void paint(QPainter& painter)
    {
        // The surface is painted first so the feedback lies on top; with NoPaint set, the feedback
        // is skipped as well.
        m_surface.Paint(painter);
        if (m_surface.NoPaint)
            return;
        const TFeedback& fb = m_host.Editor().Feedback();
        if (fb.empty())
            return;
        // Inverted against what lies under it, as the feedback of a drag should look.
        painter.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
        SketchCanvas canvas(painter);
        canvas.Pen = fb.Pen;
        canvas.Brush = fb.Brush;
        for (const TFeedbackShape& shape : fb.Shapes) {
            const QPolygon& p = shape.points;
            switch (shape.kind) {
            case TFeedbackShape::Line:
                canvas.Line(p[0].x(), p[0].y(), p[1].x(), p[1].y());
                break;
            case TFeedbackShape::Rect:
                // The left and top edges come from p[0], and the right and bottom from the larger
                // coordinate plus 1. For example, (10,10) and (20,15) give Rectangle(10,10,21,16),
                // so the pixel at (20,15) is covered.
                canvas.Rectangle(p[0].x(), p[0].y(), std::max(p[0].x(), p[1].x()) + 1, std::max(p[0].y(), p[1].y()) + 1);
                break;
            case TFeedbackShape::Ellipse:
                canvas.Ellipse(p[0].x(), p[0].y(), std::max(p[0].x(), p[1].x()) + 1, std::max(p[0].y(), p[1].y()) + 1);
                break;
            case TFeedbackShape::Polygon:
                // The modulo joins the last point back to the first, so three points draw three
                // lines.
                for (int i = 0; i < p.size(); ++i) {
                    const QPoint a = p[i], b = p[(i + 1) % p.size()];
                    canvas.Line(a.x(), a.y(), b.x(), b.y());
                }
                break;
            }
        }
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        // Taking focus on a press routes keys here and makes leaving later run the store in
        // focusOutEvent.
        setFocus();
        const QPoint p = e->position().toPoint();
        ui::guarded([&] {
            m_host.Editor().MouseDown(mouseButton(e->button()), shiftBits(e->modifiers(), e->buttons()), p.x(), p.y());
        });
    }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        const QPoint p = e->position().toPoint();
        ui::guarded([&] { m_host.Editor().MouseMove(shiftBits(e->modifiers(), e->buttons()), p.x(), p.y()); });
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        const QPoint p = e->position().toPoint();
        ui::guarded([&] {
            m_host.Editor().MouseUp(mouseButton(e->button()), shiftBits(e->modifiers(), e->buttons()), p.x(), p.y());
        });
    }
    void mouseDoubleClickEvent(QMouseEvent*) override
    {
        ui::guarded([&] { m_host.Editor().DoubleClick(); });
    }
    // Keys go to the control itself, so its keyPressEvent handles them.
    void keyPressEvent(QKeyEvent* e) override { QCoreApplication::sendEvent(&m_host, e); }
    void focusOutEvent(QFocusEvent* e) override
    {
        QWidget::focusOutEvent(e);
        // Moving to another control stores the sketch; a store that fails keeps the user
        // here. Another window coming up (the failure's own box among them) is no leaving.
        if (m_leaving || e->reason() == Qt::ActiveWindowFocusReason || e->reason() == Qt::PopupFocusReason)
            return;
        m_leaving = true;
        bool stored = false;
        // If PostEdit throws, the guard catches it and stored stays false, so focus is taken back.
        ui::guarded([&] { stored = m_host.PostEdit(); });
        if (!stored)
            setFocus();
        m_leaving = false;
    }

private:
    TQKDrawSurface& m_surface;
    TQKDraw& m_host;
    bool m_leaving = false;
};

}  // namespace

void MakeSketchTempFileName(const std::string& Prefix, std::filesystem::path& FileName)
{
    // Cleared first so that a failure leaves it empty. Auto-remove is off so the file outlives the
    // QTemporaryFile object. With "QJV", the name is QJV, then six unique characters, then ".tmp",
    // in the temporary folder.
    FileName.clear();
    QTemporaryFile file(QDir::tempPath() + "/" + text::toQString(Prefix) + "XXXXXX.tmp");
    file.setAutoRemove(false);
    if (!file.open())
        return;
    FileName = std::filesystem::path(file.fileName().toStdString());
}

TQKDraw::TQKDraw(QWidget* parent)
    : QScrollArea(parent)
{
    setFrameShape(QFrame::Box);
    setWidgetResizable(false);
    // The editor exists before the view is created, because the view's events call Editor().
    m_editor = std::make_unique<TQKDrawEditor>(m_surface, static_cast<TQKDrawEditorHost&>(*this));
    m_view = new SurfaceView(m_surface, *this);
    setWidget(m_view);
    // These lambdas capture this; the destructor clears them so the surface cannot call back into
    // a control being destroyed.
    m_surface.repaintRequested = [this] { m_view->update(); };
    m_surface.rescaled = [this] { afterRescale(); };
    m_surface.postRequested = [this] { PostEdit(); };
}

TQKDraw::~TQKDraw()
{
    SetScreenCursor(SavedCursor);
    m_surface.repaintRequested = nullptr;
    m_surface.rescaled = nullptr;
    m_surface.postRequested = nullptr;
}

void TQKDraw::afterRescale()
{
    // Negative surface sizes are clamped to 0; since the widget is not resizable, the view keeps
    // the surface's pixel size and the scroll bars follow it.
    m_view->resize(std::max(m_surface.Width(), 0), std::max(m_surface.Height(), 0));
}

// --- properties ---

void TQKDraw::SetDrawSurfaceVirtualSize(int value)
{
    // Each property write below changes the surface and then calls PostEdit, so the bound field
    // follows every change.
    m_surface.SetVirtualSize(value);
    PostEdit();
}

void TQKDraw::SetDrawSurfaceStartSize(int value)
{
    m_surface.SetStartSize(value);
    FitStartSize();
}

void TQKDraw::SetDrawSurfaceZoom(double value)
{
    // Only exactly 0 is replaced by 1; negative values pass through.
    m_surface.SetCanvas_Zoom(value == 0 ? 1 : value);
    PostEdit();
}

void TQKDraw::SetDrawSurfaceMode(int value)
{
    // Values outside 0 to 10, and the current mode, return before the selection is cleared.
    if (value == m_mode || value < 0 || value > 10)
        return;
    m_mode = value;
    m_surface.DeselectAll();
    // Any mode other than 10 ends QuickSketch.
    if (value != 10)
        EndQuickSketch();
}

void TQKDraw::SetDrawSurfaceShowGrid(bool value)
{
    m_surface.SetShowGrid(value);
    PostEdit();
}

void TQKDraw::SetDrawSurfaceUnitsPerDot(double value)
{
    m_surface.SetUnitsPerDOT(value);
    PostEdit();
}

void TQKDraw::SetDrawSurfaceBrushStyle(TBrushStyle value)
{
    m_surface.CurrentBrushStyle = value;
    PostEdit();
}

void TQKDraw::SetDrawSurfaceBrushColor(TColor value)
{
    m_surface.CurrentBrushColor = value;
    PostEdit();
}

void TQKDraw::SetDrawSurfacePenStyle(TPenStyle value)
{
    m_surface.CurrentPenStyle = value;
    PostEdit();
}

void TQKDraw::SetDrawSurfacePenColor(TColor value)
{
    m_surface.CurrentPenColor = value;
    PostEdit();
}

void TQKDraw::SetDrawSurfaceThick(bool value)
{
    m_surface.CurrentThick = value;
    PostEdit();
}

void TQKDraw::SetDrawSurfaceFont(const TQKFont& value)
{
    m_surface.CurrentFont = value;
    PostEdit();
}

void TQKDraw::SetDrawSurfaceFullSize(bool value)
{
    m_fullSize = value;
    FitStartSize();
}

void TQKDraw::SetDrawSurfaceTextLocation(int value)
{
    m_surface.CurrentTextLocation = value;
    PostEdit();
}

void TQKDraw::SetDrawSurfaceText(const std::string& value)
{
    m_surface.CurrentText = value;
    PostEdit();
}

void TQKDraw::SetDrawSurfaceAngle(int value)
{
    m_surface.CurrentAngle = value;
    PostEdit();
}

void TQKDraw::SetDrawSurfaceJoinObjects(bool value)
{
    m_surface.SetJoinObjects(value);
    PostEdit();
}

void TQKDraw::SetScaleMode(bool value)
{
    m_surface.fScaleMode = value;
    PostEdit();
}

// --- data binding ---

bool TQKDraw::hasField() const
{
    // Accepts a field of any kind; UpdateData checks for a blob separately.
    return m_dataSource && !m_dataField.empty() && m_dataSource->Active()
        && m_dataSource->KindOfField(m_dataField) != TQKDrawDataSource::FieldKind::Missing;
}

void TQKDraw::SetDataSource(TQKDrawDataSource* source)
{
    m_dataSource = source;
    // The type is checked only while the dataset is open; a closed one accepts any name until
    // ActiveChange checks it.
    if (m_dataSource && m_dataSource->Active())
        CheckFieldType(m_dataField);
    EditingChange();
    DataChange();
}

void TQKDraw::SetDataField(const std::string& name)
{
    // The check runs before the assignment, so a rejected name leaves the old field bound.
    CheckFieldType(name);
    m_dataField = name;
    DataChange();
}

void TQKDraw::CheckFieldType(const std::string& name) const
{
    if (!name.empty() && m_dataSource && m_dataSource->Active()
        && m_dataSource->KindOfField(name) != TQKDrawDataSource::FieldKind::Blob)
        throw EInvalidFieldType();
}

void TQKDraw::PostSketch()
{
    // A closed dataset takes no edits.
    if (!m_dataSource || m_dataField.empty() || !m_dataSource->Active())
        return;
    // Edit may throw the dataset's errors, in which case nothing is written.
    m_dataSource->Edit();
    UpdateData();
}

void TQKDraw::DataChange()
{
    if (m_surface.Saving || !hasField())
        return;
    // The field's bytes replace the whole drawing.
    m_surface.LoadFromText(m_dataSource->GetBlob(m_dataField));
    m_surface.Repaint();
}

void TQKDraw::UpdateData()
{
    if (m_surface.Saving || !hasField())
        return;
    // hasField let any kind through; a non-blob field gets a box and nothing is written.
    if (m_dataSource->KindOfField(m_dataField) != TQKDrawDataSource::FieldKind::Blob) {
        ui::showInformation(m_dataField + " is not a valid BLOB Field.");
        return;
    }
    m_dataSource->SetBlob(m_dataField, m_surface.SaveToText());
}

void TQKDraw::EditingChange()
{
    // Without a source, with a closed dataset, or while browsing, the control is read-only.
    m_readOnly = !(m_dataSource && m_dataSource->Active() && m_dataSource->Editing());
}

void TQKDraw::ActiveChange()
{
    if (m_dataSource && m_dataSource->Active())
        CheckFieldType(m_dataField);
}

void TQKDraw::EditDataSource()
{
    if (m_dataSource)
        m_dataSource->Edit();
}

void TQKDraw::LoadFromFile(const std::filesystem::path& FileName, int Mode)
{
    m_surface.LoadFromIniFile(FileName, Mode);
}

void TQKDraw::SaveToFile(const std::filesystem::path& FileName, int Size, int Mode)
{
    m_surface.SaveToIniFile(FileName, Size, Mode);
}

// --- editing forwarders ---

void TQKDraw::SetSelectedBrushColor(TColor value)
{
    m_surface.SetSelectedBrushColor(value);
    PostEdit();
}

void TQKDraw::SetSelectedPenColor(TColor value)
{
    m_surface.SetSelectedPenColor(value);
    PostEdit();
}

void TQKDraw::SetSelectedText(const std::string& Text, int Angle)
{
    m_surface.SetSelectedText(Text, Angle);
    PostEdit();
}

void TQKDraw::SetSelectedFont(const TQKFont& value)
{
    m_surface.SetSelectedFont(value);
    PostEdit();
}

void TQKDraw::SetSelectedBrushStyle(TBrushStyle value)
{
    m_surface.SetSelectedBrushStyle(value);
    PostEdit();
}

void TQKDraw::SetSelectedPenStyle(TPenStyle value)
{
    m_surface.SetSelectedPenStyle(value);
    PostEdit();
}

void TQKDraw::SetSelectedThick(bool value)
{
    m_surface.SetSelectedThick(value);
    PostEdit();
}

void TQKDraw::DeleteSelection()
{
    m_surface.DeleteSelection();
    PostEdit();
}

void TQKDraw::BringToFront()
{
    m_surface.BringToFront();
    PostEdit();
}

void TQKDraw::SendToBack()
{
    m_surface.SendToBack();
    PostEdit();
}

void TQKDraw::NudgeTextLocation(bool Up)
{
    m_surface.NudgeTextLocation(Up);
    PostEdit();
}

void TQKDraw::CycleLineMode()
{
    m_surface.CycleLineMode();
    PostEdit();
}

void TQKDraw::SetSelectedPoints(double X1, double Y1, double X2, double Y2)
{
    m_surface.SetSelectedPoints(X1, Y1, X2, Y2);
    m_surface.Repaint();
    m_surface.ShowSelectedHint();
    PostEdit();
}

// --- size ---

void TQKDraw::FitStartSize()
{
    if (m_fullSize)
        m_surface.SetStartSize(std::min(width(), height()));
    PostEdit();
}

void TQKDraw::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    // Each resize ends in FitStartSize, which posts, so resizing a bound control writes the sketch
    // into the field.
    ui::guarded([this] { FitStartSize(); });
}

}  // namespace sketch
