#include "sketch/QKDraw.h"

#include "platform/text/Cp1252.h"
#include "platform/ui/Dialogs.h"

#include <QDir>
#include <QPainter>
#include <QTemporaryFile>
#include <algorithm>

namespace sketch {

namespace {

// The surface at its pixel size inside the scroll box.
class SurfaceView : public QWidget {
public:
    SurfaceView(TQKDrawSurface& surface, QWidget* parent)
        : QWidget(parent), m_surface(surface)
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        m_surface.Paint(painter);
    }

private:
    TQKDrawSurface& m_surface;
};

}  // namespace

void MakeSketchTempFileName(const std::string& Prefix, std::filesystem::path& FileName)
{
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
    m_view = new SurfaceView(m_surface, this);
    setWidget(m_view);
    m_surface.repaintRequested = [this] { m_view->update(); };
    m_surface.rescaled = [this] { afterRescale(); };
    m_surface.postRequested = [this] { PostSketch(); };
}

TQKDraw::~TQKDraw()
{
    m_surface.repaintRequested = nullptr;
    m_surface.rescaled = nullptr;
    m_surface.postRequested = nullptr;
}

void TQKDraw::afterRescale()
{
    m_view->resize(std::max(m_surface.Width(), 0), std::max(m_surface.Height(), 0));
}

// --- properties ---

void TQKDraw::SetDrawSurfaceVirtualSize(int value)
{
    m_surface.SetVirtualSize(value);
    PostSketch();
}

void TQKDraw::SetDrawSurfaceStartSize(int value)
{
    m_surface.SetStartSize(value);
    FitStartSize();
}

void TQKDraw::SetDrawSurfaceZoom(double value)
{
    m_surface.SetCanvas_Zoom(value == 0 ? 1 : value);
    PostSketch();
}

void TQKDraw::SetDrawSurfaceMode(int value)
{
    if (value == m_mode || value < 0 || value > 10)
        return;
    m_mode = value;
    m_surface.DeselectAll();
}

void TQKDraw::SetDrawSurfaceShowGrid(bool value)
{
    m_surface.SetShowGrid(value);
    PostSketch();
}

void TQKDraw::SetDrawSurfaceUnitsPerDot(double value)
{
    m_surface.SetUnitsPerDOT(value);
    PostSketch();
}

void TQKDraw::SetDrawSurfaceBrushStyle(TBrushStyle value)
{
    m_surface.CurrentBrushStyle = value;
    PostSketch();
}

void TQKDraw::SetDrawSurfaceBrushColor(TColor value)
{
    m_surface.CurrentBrushColor = value;
    PostSketch();
}

void TQKDraw::SetDrawSurfacePenStyle(TPenStyle value)
{
    m_surface.CurrentPenStyle = value;
    PostSketch();
}

void TQKDraw::SetDrawSurfacePenColor(TColor value)
{
    m_surface.CurrentPenColor = value;
    PostSketch();
}

void TQKDraw::SetDrawSurfaceThick(bool value)
{
    m_surface.CurrentThick = value;
    PostSketch();
}

void TQKDraw::SetDrawSurfaceFont(const TQKFont& value)
{
    m_surface.CurrentFont = value;
    PostSketch();
}

void TQKDraw::SetDrawSurfaceFullSize(bool value)
{
    m_fullSize = value;
    FitStartSize();
}

void TQKDraw::SetDrawSurfaceTextLocation(int value)
{
    m_surface.CurrentTextLocation = value;
    PostSketch();
}

void TQKDraw::SetDrawSurfaceText(const std::string& value)
{
    m_surface.CurrentText = value;
    PostSketch();
}

void TQKDraw::SetDrawSurfaceAngle(int value)
{
    m_surface.CurrentAngle = value;
    PostSketch();
}

void TQKDraw::SetDrawSurfaceJoinObjects(bool value)
{
    m_surface.SetJoinObjects(value);
    PostSketch();
}

void TQKDraw::SetScaleMode(bool value)
{
    m_surface.fScaleMode = value;
    PostSketch();
}

// --- data binding ---

bool TQKDraw::hasField() const
{
    return m_dataSource && !m_dataField.empty() && m_dataSource->Active()
        && m_dataSource->KindOfField(m_dataField) != TQKDrawDataSource::FieldKind::Missing;
}

void TQKDraw::SetDataSource(TQKDrawDataSource* source)
{
    m_dataSource = source;
    if (m_dataSource && m_dataSource->Active())
        CheckFieldType(m_dataField);
    EditingChange();
    DataChange();
}

void TQKDraw::SetDataField(const std::string& name)
{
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
    m_dataSource->Edit();
    UpdateData();
}

void TQKDraw::DataChange()
{
    if (m_surface.Saving || !hasField())
        return;
    m_surface.LoadFromText(m_dataSource->GetBlob(m_dataField));
    m_surface.Repaint();
}

void TQKDraw::UpdateData()
{
    if (m_surface.Saving || !hasField())
        return;
    if (m_dataSource->KindOfField(m_dataField) != TQKDrawDataSource::FieldKind::Blob) {
        ui::showInformation(m_dataField + " is not a valid BLOB Field.");
        return;
    }
    m_dataSource->SetBlob(m_dataField, m_surface.SaveToText());
}

void TQKDraw::EditingChange()
{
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
    PostSketch();
}

void TQKDraw::SetSelectedPenColor(TColor value)
{
    m_surface.SetSelectedPenColor(value);
    PostSketch();
}

void TQKDraw::SetSelectedText(const std::string& Text, int Angle)
{
    m_surface.SetSelectedText(Text, Angle);
    PostSketch();
}

void TQKDraw::SetSelectedFont(const TQKFont& value)
{
    m_surface.SetSelectedFont(value);
    PostSketch();
}

void TQKDraw::SetSelectedBrushStyle(TBrushStyle value)
{
    m_surface.SetSelectedBrushStyle(value);
    PostSketch();
}

void TQKDraw::SetSelectedPenStyle(TPenStyle value)
{
    m_surface.SetSelectedPenStyle(value);
    PostSketch();
}

void TQKDraw::SetSelectedThick(bool value)
{
    m_surface.SetSelectedThick(value);
    PostSketch();
}

void TQKDraw::DeleteSelection()
{
    m_surface.DeleteSelection();
    PostSketch();
}

void TQKDraw::BringToFront()
{
    m_surface.BringToFront();
    PostSketch();
}

void TQKDraw::SendToBack()
{
    m_surface.SendToBack();
    PostSketch();
}

void TQKDraw::NudgeTextLocation(bool Up)
{
    m_surface.NudgeTextLocation(Up);
    PostSketch();
}

void TQKDraw::CycleLineMode()
{
    m_surface.CycleLineMode();
    PostSketch();
}

void TQKDraw::SetSelectedPoints(double X1, double Y1, double X2, double Y2)
{
    m_surface.SetSelectedPoints(X1, Y1, X2, Y2);
    m_surface.Repaint();
    m_surface.ShowSelectedHint();
    PostSketch();
}

// --- size ---

void TQKDraw::FitStartSize()
{
    if (m_fullSize)
        m_surface.SetStartSize(std::min(width(), height()));
    PostSketch();
}

void TQKDraw::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    FitStartSize();
}

}  // namespace sketch
