#include "docprints/FormsPrint.h"

#include "datastore/Misc_Funcs.h"
#include "datastore/TableGuards.h"
#include "estimate/TableStores.h"
#include "forms/ClaimFormFields.h"
#include "forms/DrawFormsObjects.h"
#include "forms/FormFill.h"
#include "forms/FormProcess.h"
#include "platform/fs/NoCase.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

TForm_FormsPrint::TForm_FormsPrint(QWidget* parent) : TForm_QUEPrint(parent)
{
    setObjectName(QStringLiteral("Form_FormsPrint"));
    setWindowTitle(QStringLiteral("No Options for Form Printing"));
    auto* layout = new QVBoxLayout(this);
    Label1 = new QLabel(QStringLiteral("No Options for Form Printing"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    layout->addWidget(Label1);
    PreviewBox = new QScrollArea(this);
    PreviewBox->setObjectName(QStringLiteral("PreviewBox"));
    PreviewBox->setToolTip(QStringLiteral("Click in blue box to edit form field."));
    layout->addWidget(PreviewBox, 1);
    ScrollBox1 = new QScrollArea(this);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    ScrollBox1->setToolTip(QStringLiteral("Click in blue box to edit form field."));
    ScrollBox1->hide();
}

TForm_FormsPrint::~TForm_FormsPrint()
{
    m_panel.reset();
    if (forms::FormProcessForm && forms::FormProcessForm->parent() == nullptr) {
        delete forms::FormProcessForm;
        forms::FormProcessForm = nullptr;
    }
    CloseTableQuietly(&FieldItemTable);
    CloseTableQuietly(&FormTable);
}

namespace {

void openOnForm(db::TTable& Table, const std::string& Folder, const char* Name, int Id)
{
    if (Table.Active())
        AbortIfFailed(CloseTableGuarded(&Table, kMsgGeneralDatabaseException));
    Table.SetDatabaseName(Folder);
    Table.SetTableName(Name);
    AbortIfFailed(OpenTableGuarded(&Table, kMsgGeneralDatabaseException));
    Table.SetRange({db::Variant(Id)}, {db::Variant(Id)});
}

// The print refills the form: its FORM.DB row is there and not locked.
bool formRefills(const std::string& Folder, int Id)
{
    db::TTable form;
    form.SetDatabaseName(Folder);
    form.SetTableName("FORM.DB");
    form.SetReadOnly(true);
    AbortIfFailed(OpenTableGuarded(&form, kMsgGeneralDatabaseException));
    const bool refills = form.FindKey({db::Variant(Id)}) && !form.FieldByName("LockForm").AsBoolean();
    AbortIfFailed(CloseTableGuarded(&form, kMsgGeneralDatabaseException));
    return refills;
}

}  // namespace

void TForm_FormsPrint::showEvent(QShowEvent* Event)
{
    TForm_QUEPrint::showEvent(Event);
    if (m_printing || m_panel || Id <= 0)
        return;
    const bool shown = ui::guarded([this] {
        const std::string folder = GetClaimFolder();
        if (!winfs::ResolveNoCase(folder, "FORM.DB") || !winfs::ResolveNoCase(folder, "FORMITEM.DB"))
            return;
        m_panel = std::make_unique<forms::TFormProcessForm>(nullptr, PreviewBox);
        m_panel->SetDatabasePath(folder);
        m_panel->SelectForm(Id);
        // The preview shows what will print, the form refilled from the claim, but from memory:
        // choosing an item writes nothing into the claim; the print refills and stores it.
        const int id = Id;
        m_panel->OnItemsLoaded = [folder, id](forms::TDrawPage& Root) {
            if (!formRefills(folder, id))
                return;
            forms::TFilledItems filled;
            forms::FillInForm(folder, id, true, forms::GetClaimFormFieldValue, &filled);
            forms::ApplyFilledItems(Root, filled);
        };
        m_panel->RefreshForm();
    });
    if (!shown)
        m_panel.reset();
}

void TForm_FormsPrint::hideEvent(QHideEvent* Event)
{
    m_panel.reset();
    TForm_QUEPrint::hideEvent(Event);
}

void TForm_FormsPrint::BeginItem()
{
    m_printing = true;
    m_panel.reset();
    RenderFailed = false;
    RenderFailure.clear();
    m_failureShown = false;
    // Shown, but outside the visible area: the screen needs a live host to render.
    ScrollBox1->setGeometry(width() + 200, 0, 816, 1056);
    ScrollBox1->show();

    const std::string folder = GetClaimFolder();
    openOnForm(FieldItemTable, folder, "FORMITEM.DB", Id);
    openOnForm(FormTable, folder, "FORM.DB", Id);
    estimate::ApplyClaimCoverageLimits();

    delete forms::FormProcessForm;
    forms::FormProcessForm = new forms::TFormProcessForm(nullptr, ScrollBox1);
    forms::FormProcessForm->SetDatabasePath(folder);
    forms::FormProcessForm->SelectForm(Id);

    refillFromClaim(folder);
    try {
        forms::FormProcessForm->RefreshForm();
    } catch (const std::exception& e) {
        RenderFailed = true;
        RenderFailure = e.what();
    }
}

void TForm_FormsPrint::refillFromClaim(const std::string& Folder)
{
    if (!FormTable.IsEmpty() && !FormTable.FieldByName("LockForm").AsBoolean()) {
        AbortIfFailed(EditTableGuarded(&FormTable, kMsgGeneralDatabaseException));
        forms::FillInForm(Folder, Id, true, forms::GetClaimFormFieldValue);
        AbortIfFailed(PostTableGuarded(&FormTable, kMsgGeneralDatabaseException));
    }
}

void TForm_FormsPrint::EndItem()
{
    m_printing = false;
    AbortIfFailed(CloseTableGuarded(&FieldItemTable, kMsgGeneralDatabaseException));
    AbortIfFailed(CloseTableGuarded(&FormTable, kMsgGeneralDatabaseException));
    delete forms::FormProcessForm;
    forms::FormProcessForm = nullptr;
    ScrollBox1->hide();
}

void TForm_FormsPrint::PrintBody(report::TBaseReport& Report)
{
    if (RenderFailed || !forms::FormProcessForm || !forms::FormProcessForm->Root()) {
        if (!m_failureShown) {
            m_failureShown = true;
            std::string what = RenderFailure.empty() ? std::string("The form could not be rendered.") : RenderFailure;
            ui::showError("Form " + std::to_string(Id) + " was not printed: " + what);
        }
        return;
    }
    forms::FormProcessForm->MakeCurrent();
    forms::SetCurrentReport(&Report);
    forms::FormProcessForm->Root()->Print();
    forms::SetCurrentReport(nullptr);
}
