#include "sketch/Diag32.h"

#include "platform/ui/Guard.h"
#include "sketch/MetaConvert.h"
#include "sketch/QKDrawDialogs.h"
#include "sketch/StretchDrawRP.h"

#include "datastore/Misc_Funcs.h"
#include "datastore/Qjvdata.h"
#include "datastore/TableGuards.h"
#include "datastore/UserPrefs.h"
#include "platform/metafile/EmfReader.h"
#include "platform/metafile/Metafile.h"
#include "platform/metafile/WmfReader.h"
#include "platform/report/TBaseReport.h"
#include "platform/text/Cp1252.h"
#include "platform/ui/Dialogs.h"

#include <QByteArray>
#include <QCheckBox>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <algorithm>

namespace sketch {

namespace {

constexpr int kMsgAppendDiagram = 2302;
constexpr int kMsgPostDiagram = 2303;
constexpr int kMsgEditDiagram = 2304;
constexpr int kMsgCloseDiagram = 2306;

const char *const kUntitled = "untitled";
const char *const kKeyNotFound = "Error in Diagram:Create\r\nCannot access FindKey for TblImgLib";

}  // namespace

TForm_Diag32::TForm_Diag32(QWidget *AOwner, const std::string &DatabaseName, const std::string &TableName, int Key,
                           QTreeWidget *TreeView)
    : QWidget(AOwner)
{
    buildComponents();
    if (Key == -1) {
        PrintForm();
        return;
    }
    m_treeView = TreeView;
    TblDiagram.SetDatabaseName(DatabaseName);
    TblDiagram.SetTableName(TableName);
    QKDraw1->SetDataField("DiagramBlob");
    try {
        if (OpenTableGuarded(&TblDiagram, kMsgGeneralDatabaseException))
            RaiseSilentDatabaseError();
        if (Key == 0)
            newDiagram();
        else
            openDiagram(Key);
        if (!QKDraw1->ScaleMode())
            QKDraw1->SetDrawSurfaceZoom(40);
        RefreshModeDisplay();
        // Only the row this form edits; after a key that was not found no row is.
        if (IsTableEditing(TblDiagram)) {
            db::TField &orientation = TblDiagram.FieldByName("Orientation");
            if (orientation.AsString().empty())
                orientation.SetAsString("No Clue");
        }
    } catch (...) {
        // No destructor runs for a form that failed to be made; the control, a child widget,
        // goes last and must not reach the table members by then.
        QKDraw1->SetDataSource(nullptr);
        CloseTableQuietly(&TblDiagram);
        throw;
    }
}

TForm_Diag32::~TForm_Diag32()
{
    // The sketch control outlives the table members; it must not reach them any more.
    QKDraw1->SetDataSource(nullptr);
    if (!m_closed)
        CloseTableQuietly(&TblDiagram);
}

void TForm_Diag32::buildComponents()
{
    auto *layout = new QVBoxLayout(this);
    GS_Scale = new QLabel(QStringLiteral("CAD to Scale"), this);
    GS_Free = new QLabel(QStringLiteral("Freehand"), this);
    Label1 = new QLabel(this);
    Label3 = new QLabel(this);
    CheckBox1 = new QCheckBox(QStringLiteral("Join"), this);
    QKDraw1 = new TQKDraw(this);
    for (QWidget *w : std::initializer_list<QWidget *>{GS_Scale, GS_Free, Label1, CheckBox1})
        layout->addWidget(w);
    buildEditor(layout);

    // Design values; none of them is posted, the control being unbound still.
    QKDraw1->SetDrawSurfaceVirtualSize(960);
    QKDraw1->SetDrawSurfaceUnitsPerDot(24.0);
    QKDraw1->SetDrawSurfaceZoom(100.0);
    QKDraw1->SetDrawSurfaceShowGrid(true);
    QKDraw1->SetDrawSurfaceTextLocation(10);
    TQKFont font = QKDraw1->DrawSurfaceFont();
    font.Name = "Arial";
    font.Size = 12;   // height -16 at 96 pixels per inch
    QKDraw1->SetDrawSurfaceFont(font);
    QKDraw1->SetReadOnly(true);
    QKDraw1->SetScaleMode(true);
    QKDraw1->SetStretchPrinting(true);
}

void TForm_Diag32::editOrAbort(int Ident)
{
    if (EditTableGuarded(&TblDiagram, Ident))
        RaiseSilentDatabaseError();
}

void TForm_Diag32::postOrAbort(int Ident)
{
    if (PostTableGuarded(&TblDiagram, Ident))
        RaiseSilentDatabaseError();
}

void TForm_Diag32::bindSketch()
{
    QKDraw1->SetDataSource(&DSDiagram);
    m_content = TDiagramContent::Sketch;
}

void TForm_Diag32::newDiagram()
{
    // The largest key so far, for a key field the engine does not number itself.
    int next = 1;
    db::TField *key = TblDiagram.FindField("UniqueTransaction");
    if (key && key->DataType() != db::FieldType::AutoInc) {
        for (TblDiagram.First(); !TblDiagram.Eof(); TblDiagram.Next())
            next = std::max(next, key->AsInteger() + 1);
    }
    if (AppendTableGuarded(&TblDiagram, kMsgAppendDiagram))
        RaiseSilentDatabaseError();
    if (key && key->DataType() != db::FieldType::AutoInc)
        key->SetAsInteger(next);
    TblDiagram.FieldByName("Description").SetAsString(kUntitled);
    startSketch();
}

void TForm_Diag32::openDiagram(int Key)
{
    if (!TblDiagram.FindKey({db::Variant(Key)})) {
        ui::showError(kKeyNotFound);
        return;
    }
    if (HasSketchMarker(TblDiagram)) {
        editOrAbort(kMsgEditDiagram);
        bindSketch();
        return;
    }

    editOrAbort(kMsgEditDiagram);
    const QByteArray stored = TblDiagram.FieldByName("DiagramBlob").AsBytes();
    if (!stored.isEmpty()) {
        const std::string metafile(stored.constData(), std::size_t(stored.size()));
        const std::optional<std::string> text =
            ConvertOldDiagram(metafile, TblDiagram.FieldByName("Scale").AsInteger());
        if (!text) {
            // Keep the old drawing and leave the row unmarked: nothing is written.
            if (CancelTableGuarded(&TblDiagram, kMsgEditDiagram))
                RaiseSilentDatabaseError();
            m_oldDiagram = metafile;
            m_content = TDiagramContent::OldDiagram;
            return;
        }
        TblDiagram.FieldByName("DiagramBlob").SetAsBytes(QByteArray(text->data(), qsizetype(text->size())));
    }
    startSketch();
}

void TForm_Diag32::startSketch()
{
    WriteSketchMarker(TblDiagram);
    postOrAbort(kMsgPostDiagram);
    editOrAbort(kMsgEditDiagram);
    bindSketch();
    applyUserDefaults();
    postOrAbort(kMsgPostDiagram);
    editOrAbort(kMsgEditDiagram);
}

void TForm_Diag32::applyUserDefaults()
{
    // Each setting but the font's posts the sketch, so the defaults become part of the row.
    QKDraw1->SetScaleMode(!ReadUserPrefBool("Freehand", false));
    QKDraw1->SetDrawSurfaceVirtualSize(ReadUserPrefInt("CanSize", 1200));
    QKDraw1->SetDrawSurfaceUnitsPerDot(ReadUserPrefInt("UnitsPerDot", 12));
    TQKFont &font = QKDraw1->DrawSurfaceFont();
    font.Name = ReadUserPref("Font", "Arial");
    font.Size = ReadUserPrefInt("Size", 14);
    font.Color = ColorIndexToColor(ReadUserPrefInt("Color", 0));
    QKDraw1->SetDrawSurfaceZoom(ReadUserPrefInt("ZoomAmount", 40));
    QKDraw1->SetDrawSurfaceShowGrid(ReadUserPrefBool("ShowGrid", false));
}

void TForm_Diag32::RefreshModeDisplay()
{
    const bool scale = QKDraw1->ScaleMode();
    GS_Free->setVisible(!scale);
    GS_Scale->setVisible(scale);
    Label1->setVisible(scale);
    if (scale) {
        // The canvas of CAD-to-scale comes back when the palette is there to draw to scale.
        if (m_palette && m_settingsSaved) {
            QKDraw1->SetDrawSurfaceVirtualSize(m_savedVirtualSize);
            QKDraw1->SetDrawSurfaceUnitsPerDot(m_savedUnitsPerDot);
            QKDraw1->SetDrawSurfaceShowGrid(m_savedShowGrid);
        }
        layOutPalette(true);
        return;
    }
    m_settingsSaved = true;
    m_savedVirtualSize = QKDraw1->DrawSurfaceVirtualSize();
    m_savedUnitsPerDot = QKDraw1->DrawSurfaceUnitsPerDot();
    m_savedShowGrid = QKDraw1->DrawSurfaceShowGrid();
    QKDraw1->SetDrawSurfaceVirtualSize(960);
    QKDraw1->SetDrawSurfaceUnitsPerDot(24);
    QKDraw1->SetDrawSurfaceShowGrid(true);
    if (m_palette && QKDraw1->DrawSurfaceMode() == 4)
        m_palette->Run(TForm_QKDrawMode::cmPointer);
    layOutPalette(false);
    QKDraw1->PostSketch();
}

void TForm_Diag32::FormShow()
{
    QKDraw1->setVisible(true);
    embedEditorForms();
    RefreshModeDisplay();
    CheckBox1->setChecked(QKDraw1->DrawSurfaceJoinObjects());
    if (db::TField *orientation = TblDiagram.Active() ? TblDiagram.FindField("Orientation") : nullptr)
        OrientLabel->setText(text::toQString(orientation->AsString()));
    if (db::TField *description = TblDiagram.Active() ? TblDiagram.FindField("Description") : nullptr) {
        EDescription->setText(text::toQString(description->AsString()));
        if (EDescription->text().startsWith(QStringLiteral("Untitled Diagram"))) {
            EDescription->setFocus();
            EDescription->selectAll();
        }
    }
    m_palette->UpdateEditButtons();
    QKDraw1->setVisible(false);
    QKDraw1->FitGridDots();
    QKDraw1->setVisible(true);
}

void TForm_Diag32::FormClose()
{
    if (m_closed)
        return;
    m_closed = true;
    if (IsTableEditing(TblDiagram) && PostTableGuarded(&TblDiagram, kMsgCloseDiagram))
        RaiseSilentDatabaseError();
    releaseEditorForms();
    if (CloseTableGuarded(&TblDiagram, kMsgCloseDiagram))
        RaiseSilentDatabaseError();
}

void TForm_Diag32::DeleteSelection() { QKDraw1->DeleteSelection(); }

bool TForm_Diag32::StoreData()
{
    QKDraw1->PostSketch();
    return false;
}

void TForm_Diag32::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    ui::guarded([this] { FormShow(); });
}

void TForm_Diag32::closeEvent(QCloseEvent *event)
{
    // A failure is shown; the window closes all the same.
    ui::guarded([this] { FormClose(); });
    QWidget::closeEvent(event);
}

namespace {

const char *const kPlaceholderLine1 = "This diagram was drawn with an earlier diagram editor";
const char *const kPlaceholderLine2 = "and could not be converted for printing.";

void drawPlaceholder(report::TBaseReport &Report, double Left, double Top, double Side)
{
    Report.SetPenColor(report::kBlack);
    Report.SetPenWidth(1);
    Report.SetPenStyle(report::PenStyle::Solid);
    Report.SetBrushStyle(report::BrushStyle::Clear);
    Report.Rectangle(Left, Top, Left + Side, Top + Side);
    Report.SetFont("Arial", 10);
    Report.SetBold(false);
    Report.SetItalic(false);
    Report.SetFontRotation(0);
    Report.SetFontColor(report::kBlack);
    // Two lines centred in the square, on baselines about its middle.
    const double line = Report.FontHeight();
    const char *const lines[] = {kPlaceholderLine1, kPlaceholderLine2};
    for (int i = 0; i < 2; ++i)
        Report.PrintXY(Left + (Side - Report.TextWidth(lines[i])) / 2, Top + Side / 2 + i * line, lines[i]);
}

}  // namespace

void StretchDrawDiagram(const TForm_Diag32 &Form, report::TBaseReport &Report, double Left, double Top, double Width,
                        double Height)
{
    switch (Form.Content()) {
    case TForm_Diag32::TDiagramContent::None:
        return;
    case TForm_Diag32::TDiagramContent::Sketch:
        // A printing form is shown first, and its control's painting places each text's box;
        // a form that was never painted must do that here or its texts print at the origin.
        Form.QKDraw1->Surface().LayOutObjects();
        StretchDrawSketch(*Form.QKDraw1, Report, Left, Top, Width, Height);
        return;
    case TForm_Diag32::TDiagramContent::OldDiagram:
        break;
    }
    const double side = std::min(Width, Height);
    const QByteArray bytes = QByteArray::fromStdString(Form.OldDiagram());
    std::optional<metafile::EmfPicture> picture;
    try {
        if (metafile::looksLikeEmf(bytes))
            picture = metafile::readEmf(bytes);
        else if (metafile::looksLikeWmf(bytes))
            picture = metafile::readWmf(bytes);
    } catch (const metafile::MetafileError &) {
        // Damaged: the placeholder below says the diagram cannot be shown.
    }
    if (picture && !picture->drawing.empty()) {
        const QRectF square(Left, Top, side, side);
        const metafile::Placement placement =
            picture->drawing.frame.isEmpty()
                ? metafile::Placement::atResolution(picture->unitsPerInchX, picture->unitsPerInchY, Left, Top)
                : metafile::Placement::into(picture->drawing.frame, square, true);
        metafile::replay(picture->drawing, placement, Report);
        return;
    }
    const report::FontSpec font = Report.Font();
    const report::PenSpec pen = Report.Pen();
    const report::BrushSpec brush = Report.Brush();
    drawPlaceholder(Report, Left, Top, side);
    Report.SetFontSpec(font);
    Report.SetPenSpec(pen);
    Report.SetBrushSpec(brush);
}

}  // namespace sketch
