#include "forms/FormProcess.h"

#include "datastore/Misc_Funcs.h"
#include "datastore/TableGuards.h"
#include "forms/FormEdit.h"
#include "platform/report/ReportOutput.h"
#include "platform/report/ReportStream.h"
#include "platform/report/TBaseReport.h"
#include "platform/ui/Guard.h"

#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPixmap>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace forms {

TFormProcessForm *FormProcessForm = nullptr;
bool TFormProcessForm::FirstRefresh = false;

// The page image in the scroll box; presses go to the screen.
class TFormPageView : public QLabel {
public:
    explicit TFormPageView(TFormProcessForm &Form) : m_form(Form)
    {
        setAlignment(Qt::AlignLeft | Qt::AlignTop);
        setToolTip(QStringLiteral("Click in blue box to edit form field."));
    }

protected:
    void mousePressEvent(QMouseEvent *Event) override
    {
        const QPoint p = Event->position().toPoint();
        ui::guarded([&] { m_form.PreviewMouseDown(Event->button(), p.x(), p.y()); });
    }

private:
    TFormProcessForm &m_form;
};

namespace {

void pointAt(db::TTable &t, const std::string &folder, const char *name)
{
    if (t.Active())
        AbortIfFailed(CloseTableGuarded(&t, kMsgGeneralDatabaseException));
    t.SetDatabaseName(folder);
    t.SetTableName(name);
    AbortIfFailed(OpenTableGuarded(&t, kMsgGeneralDatabaseException));
}

struct TZoomItem {
    const char *caption;
    double percent;   // 0: whole page, -1: page width
};
constexpr TZoomItem kZoomItems[] = {{"Full Page", 0},   {"Page Width", -1}, {"200 %", 200}, {"150 %", 150},
                                    {"100 %", 100},     {"75 %", 75},       {"50 %", 50}};

}  // namespace

TFormProcessForm::TFormProcessForm(QWidget *Owner, QScrollArea *ScrollBox) : QWidget(Owner), m_scrollBox(ScrollBox)
{
    setObjectName(QStringLiteral("FormProcessForm"));
    setWindowTitle(QStringLiteral("FormProcessForm"));
    hide();
    auto *layout = new QVBoxLayout(this);
    Label1 = new QLabel(this);
    layout->addWidget(Label1);

    FormViewPopupMenu = new QMenu(this);
    for (const TZoomItem &z : kZoomItems) {
        QAction *a = FormViewPopupMenu->addAction(QString::fromLatin1(z.caption));
        const double percent = z.percent;
        connect(a, &QAction::triggered, this, ui::guard([this, percent] {
            SetZoom(percent == 0 ? WholePageZoom() : percent < 0 ? PageWidthZoom() : percent);
            m_fitWidth = percent < 0;
        }));
    }

    m_view = new TFormPageView(*this);
    if (m_scrollBox) {
        m_scrollBox->setWidget(m_view);
        m_scrollBox->setToolTip(QStringLiteral("Click in blue box to edit form field."));
        m_scrollBox->viewport()->installEventFilter(this);
    }
    m_root = std::make_unique<TDrawPage>();
    Interpreter2 = &m_interpreter;
    FirstRefresh = true;
    m_report = nullptr;
}

TFormProcessForm::~TFormProcessForm()
{
    if (CurrentPreview() == &m_preview)
        SetCurrentPreview(nullptr);
    m_root.reset();
    RefreshIfBrowsing(&FormsTable);
    RefreshIfBrowsing(&ItemsTable);
    CloseTableQuietly(&ItemsTable);
    CloseTableQuietly(&FormsTable);
    if (m_scrollBox && m_scrollBox->widget() == m_view)
        delete m_scrollBox->takeWidget();
    if (FormProcessForm == this)
        FormProcessForm = nullptr;
    if (Interpreter2 == &m_interpreter)
        Interpreter2 = nullptr;
}

void TFormProcessForm::SetDatabasePath(const std::string &Path)
{
    pointAt(FormsTable, Path, "FORM.DB");
    pointAt(ItemsTable, Path, "FORMITEM.DB");
}

void TFormProcessForm::SelectForm(int FormId)
{
    const std::string index = FormsTable.IndexName();
    if (!index.empty())
        AbortIfFailed(SetIndexGuarded(&FormsTable, "", kMsgGeneralDatabaseException));
    if (FormsTable.FindKey({db::Variant(FormId)})) {
        m_formId = FormId;
        if (!index.empty())
            AbortIfFailed(SetIndexGuarded(&FormsTable, index, kMsgGeneralDatabaseException));
    } else {
        m_formId = -1;
    }
}

void TFormProcessForm::ShowStatus(const std::string &Text)
{
    if (isVisible())
        Label1->setText(QString::fromStdString(Text));
}

void TFormProcessForm::ReportFiler1Print(report::TBaseReport &Report)
{
    m_report = &Report;
    SetCurrentReport(&Report);
    m_root->Print();
}

void TFormProcessForm::ReportSystem1Print(report::TBaseReport &Report)
{
    MakeCurrent();
    m_report = &Report;
    SetCurrentReport(&Report);
    m_root->Print();
    m_report = nullptr;
    SetCurrentReport(nullptr);
}

void TFormProcessForm::RefreshForm()
{
    if (m_refreshing)
        return;
    m_refreshing = true;
    ui::WaitCursor hourglass;
    struct Done {
        bool &flag;
        ~Done()
        {
            flag = false;
            SetCurrentReport(nullptr);
        }
    } done{m_refreshing};

    ShowStatus("Refresh 1");
    SetCurrentPreview(nullptr);
    // The fill and the field editor write through tables of their own.
    RefreshIfBrowsing(&ItemsTable);
    LoadFormItems(m_root, ItemsTable, m_formId);
    if (OnItemsLoaded && m_root)
        OnItemsLoaded(*m_root);
    ShowStatus("Refresh 2");
    MakeCurrent();
    m_interpreter.SetFieldValueCallback(
        [this](std::string &Value, bool &Found, const std::string &Name) { GetFieldValue(Value, Found, Name); });

    ShowStatus("Refresh 3");
    report::ReportJob job;
    job.OnPrint = [this](report::TBaseReport &Report) { ReportFiler1Print(Report); };
    report::Document printed = job.run();
    m_report = nullptr;
    m_stream = report::writeStream(printed);
    m_document = report::readStream(m_stream);

    ShowStatus("Refresh 4");
    const int h = m_scrollBox ? m_scrollBox->horizontalScrollBar()->value() : 0;
    const int v = m_scrollBox ? m_scrollBox->verticalScrollBar()->value() : 0;
    if (FirstRefresh) {
        FirstRefresh = false;
        m_preview.ZoomFactor = PageWidthZoom();
        m_fitWidth = true;
    }
    renderPage();
    if (m_scrollBox) {
        m_scrollBox->horizontalScrollBar()->setValue(h);
        m_scrollBox->verticalScrollBar()->setValue(v);
    }
    ShowStatus("Refresh end");
}

void TFormProcessForm::renderPage()
{
    // Drawn at the screen's own pixels and marked with their ratio: sharp at any scale, while the
    // overlay and the mouse keep working in the view's pixels.
    const double ratio = m_view ? m_view->devicePixelRatioF() : 1.0;
    const double dpi = ScreenPixelsPerInch() * m_preview.ZoomFactor / 100.0;
    m_preview.Image =
        m_document.pages.empty() ? QImage() : report::renderPageImage(m_document.pages.front(), dpi * ratio);
    m_preview.Image.setDevicePixelRatio(ratio);
    if (!m_preview.Image.isNull() && m_root) {
        SetCurrentPreview(&m_preview);
        m_root->Draw();
        SetCurrentPreview(nullptr);
    }
    if (m_view) {
        m_view->setPixmap(QPixmap::fromImage(m_preview.Image));
        m_view->resize(m_preview.Image.deviceIndependentSize().toSize());
    }
}

bool TFormProcessForm::eventFilter(QObject *Watched, QEvent *Event)
{
    if (m_fitWidth && !m_refreshing && Event->type() == QEvent::Resize && m_scrollBox &&
        Watched == m_scrollBox->viewport() && std::abs(PageWidthZoom() - m_preview.ZoomFactor) > 0.5)
        ui::guarded([&] { SetZoom(PageWidthZoom()); });
    return QWidget::eventFilter(Watched, Event);
}

void TFormProcessForm::SetZoom(double Percent)
{
    m_preview.ZoomFactor = std::clamp(Percent, 5.0, 800.0);
    renderPage();
}

double TFormProcessForm::PageWidthZoom() const
{
    const double pageWidth = m_document.pages.empty() ? 8.5 : m_document.pages.front().widthIn;
    const int width = m_scrollBox ? m_scrollBox->viewport()->width() : 816;
    return std::max(5.0, width / (pageWidth * ScreenPixelsPerInch()) * 100.0);
}

double TFormProcessForm::WholePageZoom() const
{
    const double pageHeight = m_document.pages.empty() ? 11 : m_document.pages.front().heightIn;
    const int height = m_scrollBox ? m_scrollBox->viewport()->height() : 1056;
    return std::max(5.0, std::min(PageWidthZoom(), height / (pageHeight * ScreenPixelsPerInch()) * 100.0));
}

void TFormProcessForm::GetFieldValue(std::string &Value, bool &Found, const std::string &Name)
{
    TDrawRoot *item = m_root ? m_root->FindItemByName(Name) : nullptr;
    auto *dynamic = dynamic_cast<TDynamicText *>(item);
    if (!dynamic || item->ItemType != itDynamicText) {
        Found = false;
        return;
    }
    std::string result;
    // On the shared interpreter: a name it is already resolving ends as a cycle there.
    m_interpreter.Evaluate(result, dynamic->Prompt.Text(), dynamic->Text.Text());
    Value = result;
    Found = true;
}

TDrawRect *TFormProcessForm::ItemAtPixel(int X, int Y)
{
    if (!m_root)
        return nullptr;
    const double zoom = m_preview.ZoomFactor;
    TFormPreview *previous = CurrentPreview();
    SetCurrentPreview(&m_preview);
    const float x = float(PixelsToInches(X)), y = float(PixelsToInches(Y));
    SetCurrentPreview(previous);
    (void)zoom;
    return FindItemAtXY(m_root.get(), x, y);
}

void TFormProcessForm::PreviewMouseDown(Qt::MouseButton Button, int X, int Y)
{
    if (m_refreshing || m_report)
        return;
    if (Button == Qt::LeftButton) {
        auto *item = dynamic_cast<TDrawRoot *>(ItemAtPixel(X, Y));
        if (!item || item->ItemType != itDynamicText)
            return;
        if (EditFormField(DatabasePath(), m_formId, item->ItemIndex))
            RefreshForm();
        SetZoom(m_preview.ZoomFactor);
    } else if (Button == Qt::RightButton) {
        const QPoint at = m_view ? m_view->mapToGlobal(QPoint(X + 20, Y + 40)) : QPoint(X, Y);
        FormViewPopupMenu->popup(at);
    }
}

}  // namespace forms
