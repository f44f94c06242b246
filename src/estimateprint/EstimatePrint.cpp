/*
 * Runs the estimate's print-options dialog and drives its body print. The constructor builds the
 * controls, ties the rules between them and reads the user's defaults. SetupOptions then enables
 * and ticks the appendices from what the estimate holds, and OptionsText and SetOptionsText keep
 * every choice as ini text. PrintBody runs the master and detail shells over areas and line items
 * once, then again for the mold and non-mold passes. The shell hooks share MoldPass, NonMoldPass,
 * the Estimate tick, and the page flags that PrintHeader resets on each page.
 */
#include "estimateprint/EstimatePrint.h"
#include "estimateprint/AppendixFields.h"
#include "estimateprint/CoverDiagramChoice.h"
#include "estimateprint/EstimateTables.h"

#include "forms/Header.h"

#include "datastore/ClaimGlobals.h"
#include "datastore/Misc_Funcs.h"
#include "datastore/Qjvdata.h"
#include "datastore/TableGuards.h"
#include "datastore/UserPrefs.h"
#include "estimate/PricingDatabase.h"
#include "estimate/QJVTotals.h"
#include "estimate/Recalc.h"
#include "estimate/TableStores.h"
#include "estimate/TextHelpers.h"
#include "platform/db/TableSource.h"
#include "platform/db/Table.h"
#include "platform/ini/IniFiles.h"
#include "platform/text/Cp1252.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "printbase/ClaimPageFrame.h"
#include "printbase/Common.h"
#include "printbase/DrawingState.h"
#include "printbase/OptionsText.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace estimateprint;

namespace {

// Rows of a check list with room above and below the box: a box as tall as its row runs into
// the next one once the pixels are scaled.
class CheckRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Keeps each row at least as tall as the style's check indicator plus 6 pixels. It uses the
    // view's style when the option names a view, and the application's style otherwise.
    QSize sizeHint(const QStyleOptionViewItem& Option, const QModelIndex& Index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(Option, Index);
        const QWidget* view = Option.widget;
        const QStyle* style = view ? view->style() : QApplication::style();
        size.setHeight(std::max(size.height(), style->pixelMetric(QStyle::PM_IndicatorHeight, &Option, view) + 6));
        return size;
    }
};

// Message id handed to each open, index, edit and close helper in this file.
constexpr int kIdent = kMsgGeneralDatabaseException;
// The ini section under which OptionsText writes every key and SetOptionsText reads it back.
const char* const kSection = "EstPrint";

// Conversions between the cp1252 std::string of the data layer and QString.
QString q(const std::string& cp1252)
{
    return text::toQString(cp1252);
}

std::string s(const QString& text)
{
    return text::fromQString(text);
}

// The kit's null-safe field reads under this file's names.
constexpr auto fieldInt = &estimateprint::fieldNumber;
constexpr auto fieldNum = &estimateprint::fieldAmount;
constexpr auto fieldBool = &estimateprint::fieldFlag;

// Null-safe like the kit's reads: a field the table lacks reads as an empty string.
std::string fieldText(db::TTable& t, const char* name)
{
    db::TField* f = t.FindField(name);
    return f ? f->AsString() : std::string();
}

// The control's own enabled state, whatever its parents say.
bool ownEnabled(const QWidget* w)
{
    // WA_ForceDisabled is set only when setEnabled(false) is called on the widget itself, so a box
    // inside a disabled group box still counts as enabled.
    return !w->testAttribute(Qt::WA_ForceDisabled);
}

std::string onOff(bool on)
{
    // SetOptionsText treats only "1" as on.
    return on ? "1" : "0";
}

// A table of the estimate's folder made for one look and freed again.
std::unique_ptr<db::TTable> openFiltered(const std::string& Table, const std::string& Filter,
                                         const std::string& Index = {})
{
    // Opens the table in the estimate table's folder. A failed open or index aborts through the
    // helpers, and the cursor is left on the first row. The caller closes the table with
    // CloseTableOrAbort, and the unique_ptr frees it.
    auto t = std::make_unique<db::TTable>();
    t->SetDatabaseName(EstimateTable->DatabaseName());
    t->SetTableName(Table);
    t->SetFilter(Filter);
    t->SetFiltered(true);
    OpenTableOrAbort(t.get(), kIdent);
    if (!Index.empty())
        AbortIfFailed(SetIndexGuarded(t.get(), Index, kIdent));
    t->First();
    return t;
}

std::string estimateFilter(const char* Field, int Id)
{
    // Example: ("Estimate", 42) gives "(Estimate = 42)", which callers join to further clauses
    // with "and".
    return std::string("(") + Field + " = " + std::to_string(Id) + ")";
}

}  // namespace

// --- TRadioGroup ---------------------------------------------------------------------------

TRadioGroup::TRadioGroup(const QString& Caption, const QStringList& Items, int Columns, QWidget* Parent)
    : QGroupBox(Caption, Parent), m_group(new QButtonGroup(this))
{
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(6, 4, 6, 4);
    for (int i = 0; i < Items.size(); ++i) {
        auto* b = new QRadioButton(Items[i], this);
        m_group->addButton(b, i);
        // Items fill rows of Columns buttons, and a Columns value below 1 counts as 1. Six shading
        // items in 3 columns make two rows; the three format items in 1 column make three rows.
        grid->addWidget(b, i / std::max(1, Columns), i % std::max(1, Columns));
        m_buttons.push_back(b);
    }
    // idToggled fires for the button being unchecked and for the one being checked. Only a newly
    // checked id that differs from m_index is taken, so OnChange runs once per change.
    connect(m_group, &QButtonGroup::idToggled, this, ui::guard([this](int id, bool checked) {
        if (checked && id != m_index) {
            m_index = id;
            if (OnChange)
                OnChange();
        }
    }));
}

void TRadioGroup::SetItemIndex(int Index)
{
    // Setting the current index again, or any index past the last item, does nothing.
    if (Index == m_index || Index >= Count())
        return;
    if (Index < 0) {
        // An exclusive QButtonGroup will not let its checked button be unchecked, so exclusivity
        // is lifted while every button is cleared. OnChange is called here directly because no
        // button reports being checked.
        m_group->setExclusive(false);
        for (QRadioButton* b : m_buttons)
            b->setChecked(false);
        m_group->setExclusive(true);
        m_index = -1;
        if (OnChange)
            OnChange();
        return;
    }
    m_buttons[std::size_t(Index)]->setChecked(true);   // idToggled runs OnChange
}

// --- Orders --------------------------------------------------------------------------------

void SelectRepairsOrder(db::TTable& Table, const std::string& Name)
{
    // Switches Table to the index Name, aborting the print if the index cannot be set.
    AbortIfFailed(SetIndexGuarded(&Table, Name, kIdent));
}

// --- Construction --------------------------------------------------------------------------

const std::array<const char*, TForm_EstimatePrint::kFlagCount> TForm_EstimatePrint::kFlagKeys = {
    "CBUNotes", "CBOr", "CBCustItem", "CBWall", "CBDep", "CBTrackNum", "CBRXDFeatures", "CBShowAge",
    "CBShowWaste", "CBPrintSpec"};

TForm_EstimatePrint::TForm_EstimatePrint(QWidget* AOwner, bool SingleArea, int AreaId)
    : TForm_QUEPrint(AOwner), SingleArea(SingleArea), AreaId(AreaId)
{
    setObjectName(QStringLiteral("Form_EstimatePrint"));
    setWindowTitle(QStringLiteral("Estimate Printing Options"));
    MoldPass = false;
    NonMoldPass = false;
    // The controls exist before the rules are tied, and the rules before formCreate, so the
    // shading read from the preferences already runs RGShadingClick.
    buildControls();
    connectRules();
    formCreate();

    // The master shell walks the areas and hands each one to DetailShell2 for its line items. Each
    // hook below forwards to a member, so the order of printing lives in those members.
    MasterShell1.DetailShell = &DetailShell2;
    MasterShell1.Reprint = true;
    MasterShell1.RowSection = {kTabsAreaHeader, kFontBody, 1, 0};
    MasterShell1.GroupFooterSection = {kTabsAreaTotals, kFontBodyBold, 1, 0};
    DetailShell2.RowSection = {kTabsLineItem, kFontBody, 2, 0};
    MasterShell1.BodyBefore = [this](report::TBaseReport& r, report::TReportShell&) { ReportShell1ReportBefore(r); };
    MasterShell1.RowPrint = [this](report::TBaseReport& r, report::TReportShell& sh, bool&) {
        MasterShell1RowPrint(r, sh.Reprinting());
    };
    MasterShell1.GroupFooter = [this](report::TBaseReport& r, report::TReportShell&) { DetailShell1BodyFooter(r); };
    MasterShell1.GroupAfter = [this](report::TBaseReport& r, report::TReportShell&, bool& v) {
        ReportShell1GroupAfter(r, v);
    };
    MasterShell1.GroupAfterLast = [this](report::TBaseReport& r, report::TReportShell&) {
        MasterShell1GroupAfterLast(r);
    };
    MasterShell1.BodyAfter = [this](report::TBaseReport& r, report::TReportShell&) { ReportShell1ReportAfter(r); };
    DetailShell2.BodyBefore = [this](report::TBaseReport& r, report::TReportShell&) { DetailShell2BodyBefore(r); };
    DetailShell2.RowBefore = [this](report::TBaseReport& r, report::TReportShell&, bool& v) {
        DetailShell2RowBefore(r, v);
    };
    DetailShell2.RowPrint = [this](report::TBaseReport& r, report::TReportShell&, bool&) { DetailShell1RowPrint(r); };
    DetailShell2.RowAfter = [this](report::TBaseReport& r, report::TReportShell&, bool& v) {
        DetailShell1RowAfter(r, v);
    };
}

TForm_EstimatePrint::~TForm_EstimatePrint()
{
    // formDestroy stores the shading choice and closes the diagram table before the controls go.
    formDestroy();
}

void TForm_EstimatePrint::buildControls()
{
    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(4, 4, 4, 4);

    GBGeneral = new QGroupBox(QStringLiteral("General Options"), this);
    auto* general = new QVBoxLayout(GBGeneral);
    RGShading = new TRadioGroup(QStringLiteral("Header Shading"),
                                {"None", "5%", "10%", "15%", "20%", "25%"}, 3, GBGeneral);
    RGFormat = new TRadioGroup(QStringLiteral("Estimate Formats"),
                               {"Condensed", "Formal", "Detailed (Labor / Material / Equipment)"}, 1, GBGeneral);
    general->addWidget(RGShading);
    general->addWidget(RGFormat);
    top->addWidget(GBGeneral);

    GroupBox1 = new QGroupBox(QStringLiteral("Estimate Wide Options"), this);
    auto* wide = new QVBoxLayout(GroupBox1);
    CBSOff = new QCheckBox(QStringLiteral("Include Sign-Off"), GroupBox1);
    CB_FMV = new QCheckBox(QStringLiteral("Sub FMV for ACV"), GroupBox1);
    CB_FMV->setToolTip(QStringLiteral("Use Fair Market Value (FMV) instead of Actual Cash Value (ACV) and\n"
                                      "    Adjustment (ADJ) instead of Depreciation (DEP) in estimate printouts."));
    CBrec = new QCheckBox(QStringLiteral("Show Non-recoverable Depreciation"), GroupBox1);
    for (QCheckBox* c : {CBSOff, CB_FMV, CBrec})
        wide->addWidget(c);
    top->addWidget(GroupBox1);

    GBEstimate = new QGroupBox(this);
    auto* est = new QGridLayout(GBEstimate);
    CBEst = new QCheckBox(QStringLiteral("Estimate"), GBEstimate);
    CBBreak = new QCheckBox(QStringLiteral("Page Break Areas"), GBEstimate);
    CBMain = new QCheckBox(QStringLiteral("Show Main Dims"), GBEstimate);
    ckbx_Include_Diagram = new QCheckBox(QStringLiteral("Include Diagram"), GBEstimate);
    CBUOMs = new QCheckBox(QStringLiteral("Show UOMs"), GBEstimate);
    CBAreaPics = new QCheckBox(QStringLiteral("Show Area Pictures"), GBEstimate);
    CBNotes = new QCheckBox(QStringLiteral("Show Area Notes"), GBEstimate);
    CBGnotes = new QCheckBox(QStringLiteral("Show Group Notes"), GBEstimate);
    CBOrder = new QCheckBox(QStringLiteral("User Order"), GBEstimate);
    CBDisclaimer = new QCheckBox(QStringLiteral("Include Disclaimer"), GBEstimate);
    est->addWidget(CBEst, 0, 0);
    // Counting from 2 puts the nine boxes two to a row in rows 1 to 5, under Estimate, which has
    // row 0 to itself. The list sits at row 7 and the cost options at row 8.
    int i = 2;
    for (QCheckBox* c : {CBBreak, CBMain, ckbx_Include_Diagram, CBUOMs, CBAreaPics, CBNotes, CBGnotes, CBOrder,
                         CBDisclaimer}) {
        est->addWidget(c, i / 2, i % 2);
        ++i;
    }
    // Defaults before any stored options: Estimate, main dims, UOMs, both kinds of notes and the
    // disclaimer are on.
    CBEst->setChecked(true);
    CBMain->setChecked(true);
    CBUOMs->setChecked(true);
    CBNotes->setChecked(true);
    CBGnotes->setChecked(true);
    CBDisclaimer->setChecked(true);
    GroupBox5 = new QGroupBox(QStringLiteral("Show with each Line Item"), GBEstimate);
    auto* list = new QVBoxLayout(GroupBox5);
    clbShowLineItem = new QListWidget(GroupBox5);
    clbShowLineItem->setItemDelegate(new CheckRowDelegate(clbShowLineItem));
    list->addWidget(clbShowLineItem);
    est->addWidget(GroupBox5, 7, 0, 1, 2);
    RGCosts = new TRadioGroup(QStringLiteral("Unit Cost Options"), {"Cost", "Blank", "Line"}, 3, GBEstimate);
    // Initial items, set before the rules are tied to them.
    RGShading->SetItemIndex(0);
    RGFormat->SetItemIndex(0);
    RGCosts->SetItemIndex(0);
    est->addWidget(RGCosts, 8, 0, 1, 2);
    Panel2 = new QLabel(QStringLiteral("Estimate Options"), GBEstimate);
    Panel3 = new QLabel(QStringLiteral("Unit Cost"), GBEstimate);
    // Hidden at once; RGFormatClick still recolours them along with the group boxes.
    Panel2->hide();
    Panel3->hide();
    top->addWidget(GBEstimate);

    GBAudit = new QGroupBox(QStringLiteral("GPT Audit"), this);
    auto* audit = new QGridLayout(GBAudit);
    CBGMT = new QCheckBox(QStringLiteral("Show GPT"), GBAudit);
    Label2 = new QLabel(QStringLiteral("Repair Database:"), GBAudit);
    EDB = new QLineEdit(GBAudit);
    // Filled from the estimate's database name in SetupOptions rather than typed in.
    EDB->setReadOnly(true);
    Label3 = new QLabel(QStringLiteral("GPT To Compare:"), GBAudit);
    EGMT = new QComboBox(GBAudit);
    Label4 = new QLabel(QStringLiteral("Differences"), GBAudit);
    audit->addWidget(CBGMT, 0, 0);
    audit->addWidget(Label4, 0, 1);
    audit->addWidget(Label2, 1, 0);
    audit->addWidget(EDB, 1, 1);
    audit->addWidget(Label3, 2, 0);
    audit->addWidget(EGMT, 2, 1);
    top->addWidget(GBAudit);

    GBCover = new QGroupBox(this);
    auto* cover = new QGridLayout(GBCover);
    CBCover = new QCheckBox(QStringLiteral("Cover Page"), GBCover);
    CBInfo = new QCheckBox(QStringLiteral("Bldg Information"), GBCover);
    CBVal = new QCheckBox(QStringLiteral("Bldg Valuation"), GBCover);
    CBRecap = new QCheckBox(QStringLiteral("Estimate Recap"), GBCover);
    CBEnote = new QCheckBox(QStringLiteral("Estimate Comments"), GBCover);
    CBVital = new QCheckBox(QStringLiteral("Estimate Vitals"), GBCover);
    Label1 = new QLabel(QStringLiteral("Diagram (Must check Building Info)"), GBCover);
    LUCB = new QComboBox(GBCover);
    // Stays disabled until Bldg Information is ticked; see CBInfoClick.
    LUCB->setEnabled(false);
    cover->addWidget(CBCover, 0, 0);
    cover->addWidget(CBInfo, 1, 0);
    cover->addWidget(CBVal, 1, 1);
    cover->addWidget(CBRecap, 2, 0);
    cover->addWidget(CBEnote, 2, 1);
    cover->addWidget(CBVital, 3, 0);
    cover->addWidget(Label1, 4, 0, 1, 2);
    cover->addWidget(LUCB, 5, 0, 1, 2);
    top->addWidget(GBCover);

    GroupBox2 = new QGroupBox(QStringLiteral("Total Page"), this);
    auto* total = new QVBoxLayout(GroupBox2);
    CBTPage = new QCheckBox(QStringLiteral("Total Page"), GroupBox2);
    total->addWidget(CBTPage);
    top->addWidget(GroupBox2);

    GBAppendicies = new QGroupBox(QStringLiteral("Appendices"), this);
    auto* app = new QGridLayout(GBAppendicies);
    SpeedButton1 = new QPushButton(QStringLiteral("Clear"), GBAppendicies);
    CBAddons = new QCheckBox(QStringLiteral("Additional Items Report"), GBAppendicies);
    CBRemprot = new QCheckBox(QStringLiteral("Non-Deductible Item Report"), GBAppendicies);
    // A doubled ampersand shows as one; a single one would mark a shortcut key.
    CBLessTrades = new QCheckBox(QStringLiteral("O&&P Excluded Report"), GBAppendicies);
    CBTrades = new QCheckBox(QStringLiteral("Trade Breakdown"), GBAppendicies);
    RBSummary = new QRadioButton(QStringLiteral("Summary"), GBAppendicies);
    RBDetailed = new QRadioButton(QStringLiteral("Detailed"), GBAppendicies);
    CBAST = new QCheckBox(QStringLiteral("Group/Area Summary Report"), GBAppendicies);
    CBAST2 = new QCheckBox(QStringLiteral("Group/Area Summary Detail Report"), GBAppendicies);
    CBMold = new QCheckBox(QStringLiteral("Mold Estimate"), GBAppendicies);
    CBNonmold = new QCheckBox(QStringLiteral("Non-Mold Estimate"), GBAppendicies);
    CBAreaDimSum = new QCheckBox(QStringLiteral("Area Dimension Summary"), GBAppendicies);
    app->addWidget(SpeedButton1, 0, 1);
    app->addWidget(CBAddons, 1, 0, 1, 2);
    app->addWidget(CBRemprot, 2, 0, 1, 2);
    app->addWidget(CBLessTrades, 3, 0, 1, 2);
    app->addWidget(CBTrades, 4, 0, 1, 2);
    app->addWidget(RBSummary, 5, 0);
    app->addWidget(RBDetailed, 5, 1);
    app->addWidget(CBAST, 6, 0, 1, 2);
    app->addWidget(CBAST2, 7, 0, 1, 2);
    app->addWidget(CBMold, 8, 0, 1, 2);
    app->addWidget(CBNonmold, 9, 0, 1, 2);
    app->addWidget(CBAreaDimSum, 10, 0, 1, 2);
    top->addWidget(GBAppendicies);
    top->addStretch(1);
}

void TForm_EstimatePrint::connectRules()
{
    RGFormat->OnChange = [this] { RGFormatClick(); };
    RGShading->OnChange = [this] { RGShadingClick(); };
    // A cost choice, like a shading choice, only turns Estimate on.
    RGCosts->OnChange = [this] { RGShadingClick(); };
    // Each of these boxes passes itself to CBBreakClick, so ticking any of them also ticks
    // Estimate.
    for (QCheckBox* c : {CBUOMs, CBBreak, CBNotes, CBOrder, CBGnotes, CBDisclaimer, CBAreaPics, ckbx_Include_Diagram})
        connect(c, &QCheckBox::toggled, this, ui::guard([this, c] { CBBreakClick(c); }));
    connect(CBMain, &QCheckBox::toggled, this, ui::guard([this] { CBMainClick(); }));
    for (QCheckBox* c : {CBInfo, CBVal, CBRecap, CBEnote, CBVital})
        connect(c, &QCheckBox::toggled, this, ui::guard([this] { CBInfoClick(); }));
    connect(LUCB, qOverload<int>(&QComboBox::currentIndexChanged), this, ui::guard([this] { LUCBChange(); }));
    connect(clbShowLineItem, &QListWidget::itemChanged, this, ui::guard([this](QListWidgetItem* item) {
        // m_fillingList is raised while the code itself fills or ticks the list, so only the
        // user's ticks reach Flags.
        if (!m_fillingList)
            clbShowLineItemClick(clbShowLineItem->row(item));
    }));
    connect(SpeedButton1, &QPushButton::clicked, this, ui::guard([this] { SpeedButton1Click(); }));
}

void TForm_EstimatePrint::formCreate()
{
    // A hidden shading group keeps its index. Otherwise the saved choice is read, with index 2 as
    // the default, and the master shading value overrides it when master shading is on.
    if (!RGShading->isHidden()) {
        RGShading->SetItemIndex(ReadUserPrefInt("Est_Print_Shading", 2));
        if (ReadUserPrefBool("MasterShading", false))
            RGShading->SetItemIndex(ReadUserPrefInt("MasterShading_Value", 0));
    }
    // Not yet confirmed: the Formal-format question is asked the first time Page Break Areas is
    // ticked.
    m_rememberedBreak = false;
    LUCB->setEnabled(false);
    CBDisclaimer->setChecked(ReadUserPrefBool("Est-DisclaimerDefault", true));
    // Only the exact text "TRUE" turns zero amounts on.
    ShowZeroAmounts = ReadUserPref("S-CBZERO", "FALSE") == "TRUE";
}

void TForm_EstimatePrint::formDestroy()
{
    // Written only for a visible group with a choice; a cleared group leaves the stored value as
    // it was.
    if (!RGShading->isHidden() && RGShading->ItemIndex() >= 0)
        WriteUserPref("Est_Print_Shading", std::to_string(RGShading->ItemIndex()));
    // Signals are blocked first. Clearing the combo changes its current index, which would
    // otherwise run LUCBChange during teardown.
    LUCB->blockSignals(true);
    LUCB->clear();
    if (TblDiagram)
        CloseTableQuietly(TblDiagram.get());
    for (report::TMemoBuf& m : GroupNotes)
        m.SetText("");
}

// --- Rules ---------------------------------------------------------------------------------

void TForm_EstimatePrint::CBBreakClick(QCheckBox* Sender)
{
    // Turning on any box wired here also turns Estimate on.
    if (Sender && Sender->isChecked())
        CBEst->setChecked(true);
    // The first time Page Break Areas is on without confirmation, the user must accept the Formal
    // format. Yes sets format 1, which runs RGFormatClick. No unticks the box, which re-enters
    // here and clears m_rememberedBreak through the last line.
    if (CBBreak->isChecked() && !m_rememberedBreak) {
        const ui::Answer a = ui::messageBox(
            "Page Break Areas is only available for Formal Estimate format.\r\n\r\n"
            "Are you sure you want Formal estimate format?",
            "Warning", ui::Icon::Warning, ui::Buttons::YesNo);
        if (a == ui::Answer::Yes) {
            m_rememberedBreak = true;
            RGFormat->SetItemIndex(1);
        } else {
            m_rememberedBreak = false;
            CBBreak->setChecked(false);
        }
        return;
    }
    // Unticking Page Break Areas forgets the confirmation, so ticking it again asks again.
    m_rememberedBreak = CBBreak->isChecked();
}

void TForm_EstimatePrint::CBMainClick()
{
    // The diagram can only go with the main dims. The call below then turns Estimate on when main
    // dims are ticked.
    ckbx_Include_Diagram->setEnabled(CBMain->isChecked());
    CBBreakClick(CBMain);
}

void TForm_EstimatePrint::RGShadingClick()
{
    CBEst->setChecked(true);
}

void TForm_EstimatePrint::CBInfoClick()
{
    // Ticking any cover section ticks Cover Page; unticking them leaves Cover Page as it is.
    if (CBInfo->isChecked() || CBRecap->isChecked() || CBEnote->isChecked() || CBVital->isChecked() ||
        CBVal->isChecked())
        CBCover->setChecked(true);
    // The diagram combo follows Bldg Information alone.
    LUCB->setEnabled(CBInfo->isChecked());
}

void TForm_EstimatePrint::LUCBChange()
{
    CoverDiagramId = ChosenCoverDiagram(*LUCB, CoverDiagramId);
}

void TForm_EstimatePrint::clbShowLineItemClick(int Index)
{
    // m_itemFlag maps a list row to its Flags index. Rows mapped to -1, such as the contents Print
    // Specification, store nothing.
    if (Index < 0 || Index >= int(m_itemFlag.size()) || m_itemFlag[std::size_t(Index)] < 0)
        return;
    Flags[std::size_t(m_itemFlag[std::size_t(Index)])] =
        clbShowLineItem->item(Index)->checkState() == Qt::Checked;
}

std::vector<QWidget*> TForm_EstimatePrint::detailedDisables() const
{
    return {CBSOff, CB_FMV, CBrec, RGShading, CBCover, CBRecap, CBEnote, CBInfo, CBVital, CBVal, LUCB,
            clbShowLineItem, CBAddons, CBAST, CBAST2, CBLessTrades, CBTrades, CBRemprot, CBMold, CBNonmold,
            CBAreaDimSum, RBSummary, RBDetailed, CBGMT, EDB, EGMT, CBTPage, RGCosts, SpeedButton1,
            GBAppendicies, GBAudit, Label1, Label2, Label3, Label4, GroupBox1};
}

std::vector<QCheckBox*> TForm_EstimatePrint::detailedSwitchesOff() const
{
    return {CBSOff, CB_FMV, CBrec, CBCover, CBRecap, CBEnote, CBInfo, CBVital, CBVal, CBTPage, CBAddons,
            CBAST, CBAST2, CBLessTrades, CBTrades, CBRemprot, CBMold, CBNonmold, CBAreaDimSum, CBGMT};
}

void TForm_EstimatePrint::RGFormatClick()
{
    const int format = RGFormat->ItemIndex();
    // Condensed (format 0) cannot page-break areas, so the box is unticked; its toggle runs
    // CBBreakClick, which forgets the confirmation.
    if (format == 0 && CBBreak->isChecked())
        CBBreak->setChecked(false);
    // Only format 2, Detailed, disables the widgets. Any other format enables them again but ticks
    // nothing back.
    const bool detailed = format == 2;
    for (QWidget* w : detailedDisables())
        w->setEnabled(!detailed);
    const QString colour = detailed ? QStringLiteral("color: #808080") : QStringLiteral("color: #000000");
    // Group boxes, including RGCosts as a QGroupBox, get the colour under a QGroupBox selector so
    // the rule does not reach their child widgets; the labels take the colour directly.
    for (QWidget* w : std::initializer_list<QWidget*>{GBAppendicies, GBAudit, GroupBox1, GroupBox2, GroupBox5,
                                                     RGCosts, Panel2, Panel3})
        w->setStyleSheet(w->inherits("QGroupBox") ? QStringLiteral("QGroupBox { %1 }").arg(colour) : colour);
    if (!detailed)
        return;
    for (QCheckBox* c : detailedSwitchesOff())
        c->setChecked(false);
    // The list is unticked under m_fillingList, so these changes do not pass through
    // clbShowLineItemClick.
    m_fillingList = true;
    for (int i = 0; i < clbShowLineItem->count(); ++i)
        clbShowLineItem->item(i)->setCheckState(Qt::Unchecked);
    m_fillingList = false;
}

void TForm_EstimatePrint::SpeedButton1Click()
{
    for (QCheckBox* c : {CBAddons, CBAST, CBAST2, CBLessTrades, CBTrades, CBRemprot, CBMold, CBNonmold, CBAreaDimSum})
        c->setChecked(false);
    // An auto-exclusive radio button cannot be unchecked directly, so auto-exclusivity is lifted
    // while both buttons are cleared, then restored.
    RBDetailed->setAutoExclusive(false);
    RBSummary->setAutoExclusive(false);
    RBDetailed->setChecked(false);
    RBSummary->setChecked(false);
    RBDetailed->setAutoExclusive(true);
    RBSummary->setAutoExclusive(true);
}

LineColumns TForm_EstimatePrint::Columns() const
{
    // The three optional columns: T # from its flag; the marker when overrides, custom items or
    // the GPT audit show; and the percent column with depreciation %.
    return {Flags[fTrackNum], Flags[fOr] || Flags[fCustItem] || CBGMT->isChecked(), Flags[fDep]};
}

// --- The line-item list --------------------------------------------------------------------

void TForm_EstimatePrint::fillLineItemList()
{
    m_fillingList = true;
    clbShowLineItem->clear();
    // The building and contents lists give different captions to the same flag slots: contents
    // reuse fWall for non-taxable marks and fTrackNum for tracking numbers.
    static const std::vector<std::pair<const char*, int>> building = {
        {"User Notes", fUNotes}, {"Unit Cost Overrides", fOr}, {"Custom Items", fCustItem},
        {"Wall/Height Information", fWall}, {"Depreciation %", fDep}, {"Number Items", fTrackNum},
        {"Show Age", fShowAge}, {"Show Waste Percent", fShowWaste}, {"Print Specification", fPrintSpec}};
    static const std::vector<std::pair<const char*, int>> contents = {
        {"User Notes", fUNotes}, {"Unit Cost Overrides", fOr}, {"Custom Items", fCustItem},
        {"Mark Non-taxable Items", fWall}, {"Depreciation %", fDep}, {"Tracking #s", fTrackNum},
        {"RXD Features", fRXDFeatures}, {"Print Specification", -1}};
    m_itemFlag.clear();
    // m_itemFlag is rebuilt alongside the items, one entry per row, so clbShowLineItemClick and
    // tickListFromFlags can map rows back to Flags.
    for (const auto& [caption, flag] : m_contents ? contents : building) {
        auto* item = new QListWidgetItem(QString::fromLatin1(caption), clbShowLineItem);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
        m_itemFlag.push_back(flag);
    }
    // All the items without scrolling.
    clbShowLineItem->setMinimumHeight(clbShowLineItem->count() * clbShowLineItem->sizeHintForRow(0) +
                                      2 * clbShowLineItem->frameWidth());
    m_fillingList = false;
}

void TForm_EstimatePrint::tickListFromFlags()
{
    m_fillingList = true;
    // Rows without a flag keep their unchecked state, and the guard stops each tick from writing
    // back to Flags.
    for (int i = 0; i < clbShowLineItem->count() && i < int(m_itemFlag.size()); ++i)
        if (m_itemFlag[std::size_t(i)] >= 0)
            clbShowLineItem->item(i)->setCheckState(Flags[std::size_t(m_itemFlag[std::size_t(i)])] ? Qt::Checked
                                                                                                    : Qt::Unchecked);
    m_fillingList = false;
}

// --- Set-up --------------------------------------------------------------------------------

void TForm_EstimatePrint::selectEstimateRow()
{
    SelectPrintedEstimate(Id);
}

void TForm_EstimatePrint::CheckCoinsurance()
{
    // The box starts unticked and disabled, and is opened only when coinsurance is met and RCC
    // applies.
    CBrec->setChecked(false);
    CBrec->setEnabled(false);
    db::TTable& e = *EstimateTable;
    const int coverageId = fieldInt(e, "coverage");
    bool rccApplies = false;
    bool met = false;
    if (fieldBool(e, "ApplyCoverage")) {
        db::TTable cov;
        cov.SetDatabaseName(GetClaimFolder());
        cov.SetTableName("Coverage.db");
        OpenTableOrAbort(&cov, kIdent);
        try {
            // The coverage row is found by the estimate's coverage id; without that row nothing is
            // met.
            if (cov.Locate("UniqueTransaction", {db::Variant(coverageId)})) {
                cov.Refresh();
                rccApplies = fieldBool(e, "RccApplies");
                // The required limit is VRCV x coinsurance / 100, rounded to cents: VRCV 200,000
                // at 80 needs 160,000. A limit that reaches it meets the requirement. Otherwise
                // ForceRCC decides, as it also does when the requirement is 0.
                const double required = RoundDecimal(fieldNum(e, "VRCV") * fieldNum(e, "coinsurance") / 100, 2);
                met = required > 0 && fieldNum(cov, "ActualLimit") >= required ? true : fieldBool(e, "ForceRCC");
            }
        } catch (...) {
            // Closes the coverage table quietly before passing the exception on, so the table is
            // not left open.
            CloseTableQuietly(&cov);
            throw;
        }
        CloseTableOrAbort(&cov, kIdent);
    }
    // On an A.P.S. estimate under a flood policy, the box stays off and disabled whatever was
    // found.
    if (IsAPSEstimate() && FloodPolicy)
        return;
    CBrec->setEnabled(met && rccApplies);
    CBrec->setChecked(met && rccApplies);
}

void TForm_EstimatePrint::readSetupData()
{
    db::TTable& e = *EstimateTable;
    const int id = fieldInt(e, "UniqueTransaction");

    {   // additional items
        // One filtered table answers both questions: first the additional items, then, refiltered
        // and rewound, the removal-protection items.
        auto addons = openFiltered("addons.db", "(EstimateID = " + std::to_string(id) + ") and (remprot = false)");
        HasAddons = !addons->IsEmpty();
        addons->SetFilter("(EstimateID = " + std::to_string(id) + ") and (remprot = true)");
        addons->First();
        HasRemProt = !addons->IsEmpty();
        CloseTableOrAbort(addons.get(), kIdent);
    }

    HasTradeAmounts = false;
    const std::string pricing = DBRegistry ? DBRegistry->GetDatabasePath() : std::string();
    // Trade amounts are looked for only when the estimate's RCV is not zero, a pricing database is
    // registered and totals exist. Any sub-trade whose RCV cell differs from 0 by more than 0.001
    // is enough.
    if (!SameWithin(fieldNum(e, "RCV"), 0, 0.001) && !pricing.empty() && estimate::EstimateTotals) {
        auto trades = OpenTableOrAbort(pricing, "trades.db", kIdent, true);
        auto subtrades = OpenTableOrAbort(pricing, "subtrade.db", kIdent, true);
        for (subtrades->First(); !subtrades->Eof(); subtrades->Next())
            if (!SameWithin(estimate::EstimateTotals->GetCellRCV(0, fieldInt(*subtrades, "Trade"),
                                                                 fieldInt(*subtrades, "SubTrade")),
                            0, 0.001)) {
                HasTradeAmounts = true;
                break;
            }
        // When no sub-trade has an amount, the GetTradeRCV(0, 0) total decides.
        if (!HasTradeAmounts)
            HasTradeAmounts = !SameWithin(estimate::EstimateTotals->GetTradeRCV(0, 0), 0, 0.001);
        CloseTableOrAbort(subtrades.get(), kIdent);
        CloseTableOrAbort(trades.get(), kIdent);
    }

    {   // areas
        HasAreas = HasPictures = HasGroups = false;
        // One pass in user order sets all three: any row means areas, a nonzero Pic1 or Pic2 means
        // pictures, and an IsGroup row means groups.
        auto areas = openFiltered("Areas.db", "EstimateID = " + std::to_string(id), "UserOrder");
        for (areas->First(); !areas->Eof(); areas->Next()) {
            HasAreas = true;
            HasPictures = HasPictures || fieldInt(*areas, "Pic1") != 0 || fieldInt(*areas, "Pic2") != 0;
            HasGroups = HasGroups || fieldBool(*areas, "IsGroup");
        }
        CloseTableOrAbort(areas.get(), kIdent);
    }
}

void TForm_EstimatePrint::SetupOptions()
{
    // The estimate row must be current before any of its fields are read below.
    selectEstimateRow();
    m_contents = !IsNotContentsEstimate();
    // The flood test runs only when a claims-row accessor is set and reports a row.
    FloodPolicy = common::claimAccess().claimsRow && common::claimAccess().claimsRow() ? IsFloodPolicy() : false;
    CheckCoinsurance();
    CoverDiagramId = -1;
    if (FloodPolicy)
        CBRemprot->setText(QStringLiteral("Flood Protection Report"));

    // Diagrams.
    TblDiagram = estimateprint::FillCoverDiagramList(*LUCB, EstimateTable->DatabaseName(), kIdent);

    // Totals are recalculated before readSetupData reads RCV and the trade cells; the estimate is
    // then put in edit mode, aborting on failure.
    estimate::RecalcEstimate();
    AbortIfFailed(EditTableGuarded(EstimateTable, kIdent));

    readSetupData();
    db::TTable& e = *EstimateTable;
    const int id = fieldInt(e, "UniqueTransaction");
    TrackMold = fieldBool(e, "TrackMold");
    // Group titles from an earlier print are cleared.
    for (std::string& t : GroupTitles)
        t.clear();

    // Building estimates: each appendix is enabled and ticked when the estimate has something for
    // it.
    if (!m_contents) {
        CBAddons->setEnabled(HasAddons);
        CBAddons->setChecked(HasAddons);
        CBRemprot->setEnabled(HasRemProt);
        CBRemprot->setChecked(HasRemProt);
        CBAreaPics->setChecked(HasPictures);
        CBAST2->setChecked(HasGroups);
        const std::string pricing = DBRegistry ? DBRegistry->GetDatabasePath() : std::string();
        if (pricing.empty()) {
            CBLessTrades->setEnabled(false);
        } else {
            // The O&P excluded report is offered when an excluded trade has RCV or a line item
            // prints its graph spec. It is ticked only when O_RCV or P_RCV is above 0.
            bool found = false;
            auto trades = openFiltered("trades.db", estimateFilter("EstimateID", id) + " and (IsExcluded = True)");
            for (; !trades->Eof() && !found; trades->Next())
                found = estimate::EstimateTotals &&
                        estimate::EstimateTotals->GetCellRCV(0, fieldInt(*trades, "Trade"),
                                                             fieldInt(*trades, "Subtrade")) != 0;
            CloseTableOrAbort(trades.get(), kIdent);
            if (!found) {
                auto repairs = openFiltered("repairs.db", estimateFilter("Estimate", id) + " and (printgraphspec = true)");
                found = !repairs->IsEmpty();
                CloseTableOrAbort(repairs.get(), kIdent);
            }
            CBLessTrades->setEnabled(found);
            if (found && (fieldNum(e, "O_RCV") > 0 || fieldNum(e, "P_RCV") > 0))
                CBLessTrades->setChecked(true);
        }
    } else {
        // Contents estimates offer no additional-items report; the trade and excluded boxes become
        // the category and salvage reports, and building-only options are switched off or hidden.
        CBAddons->setEnabled(false);
        CBAddons->setChecked(false);
        CBRemprot->setEnabled(HasRemProt);
        CBRemprot->setChecked(HasRemProt);
        CBTrades->setText(QStringLiteral("Category Breakdown"));
        CBLessTrades->setText(QStringLiteral("Salvage Report"));
        auto repairs = openFiltered("repairs.db", estimateFilter("Estimate", id) + " and (Salvage > 0.0)", "ScreenOrder");
        const bool salvage = !repairs->IsEmpty();
        CloseTableOrAbort(repairs.get(), kIdent);
        CBLessTrades->setEnabled(salvage);
        CBLessTrades->setChecked(salvage);
        // These boxes stay off and disabled for contents.
        for (QCheckBox* c : {CBUOMs, CBMain, ckbx_Include_Diagram, CBAreaPics}) {
            c->setEnabled(false);
            c->setChecked(false);
        }
        CBOrder->setEnabled(false);
        // Contents always print in user order, since the box is ticked and locked.
        CBOrder->setChecked(true);
        CBInfo->setChecked(false);
        CBVal->setChecked(false);
        for (QWidget* w : std::initializer_list<QWidget*>{CBInfo, CBVal, LUCB, Label1})
            w->hide();
        CoverDiagramId = -1;
        Flags[fWall] = false;
        CBTPage->setText(QStringLiteral("Inventory Summary"));
        CBTPage->setFixedWidth(130);
    }

    CBTrades->setEnabled(HasTradeAmounts);
    RBDetailed->setEnabled(HasTradeAmounts);
    RBSummary->setEnabled(HasTradeAmounts);
    CBAST->setEnabled(HasAreas);
    // The Group/Area summary detail needs areas, a building estimate, UseRate and IsOPVariable
    // set, and APT_OR clear.
    CBAST2->setEnabled(HasAreas && !m_contents && fieldBool(e, "UseRate") && fieldBool(e, "IsOPVariable") &&
                       !fieldBool(e, "APT_OR"));

    // ClmBrkOut names the two breakout boxes. Both are shown, enabled and ticked only when the
    // estimate tracks mold.
    const std::string brk = fieldText(e, "ClmBrkOut");
    for (QCheckBox* c : {CBMold, CBNonmold}) {
        c->setVisible(TrackMold);
        c->setEnabled(TrackMold);
        c->setChecked(TrackMold);
    }
    CBMold->setText(q(brk + " Estimate"));
    CBNonmold->setText(q("Non-" + brk + " Estimate"));

    // The list is filled for the estimate kind before any flags are ticked into it.
    fillLineItemList();

    // A flood policy forces the Formal format and its own shading and cover choices; FloodShade0
    // outranks master shading.
    if (FloodPolicy) {
        RGFormat->SetItemIndex(1);
        if (ReadUserPrefBool("FloodShade0", false))
            RGShading->SetItemIndex(0);
        else if (ReadUserPrefBool("MasterShading", false))
            RGShading->SetItemIndex(ReadUserPrefInt("MasterShading_Value", 0));
        // Flood prints tracking numbers on contents and wall information on buildings.
        Flags[m_contents ? fTrackNum : fWall] = true;
        CBCover->setChecked(true);
        CBRecap->setChecked(true);
        CBEnote->setChecked(true);
        if (!m_contents) {
            CBInfo->setChecked(true);
            CBVal->setChecked(true);
        }
        CBTPage->setChecked(true);
    }
    // User notes are on for every estimate before the list is ticked from the flags.
    Flags[fUNotes] = true;
    tickListFromFlags();

    EDB->setText(q(fieldText(e, "DatabaseName")));
    EGMT->clear();
    if (DBRegistry) {
        std::vector<std::string> lists;
        // The GPT combo lists each price list that FindDatabase returns for the estimate's
        // database. It stays editable so a stored name shows even when it is not listed.
        DBRegistry->FindDatabase(lists, fieldText(e, "DatabaseName"));
        for (const std::string& l : lists)
            EGMT->addItem(q(l));
    }
    EGMT->setEditable(true);
    EGMT->setEditText(q(fieldText(e, "GMTName")));
    setProperty("HelpContext", GetHelpTopic("Print Estimate Options QJV"));
}

// --- Stored options ------------------------------------------------------------------------

std::string TForm_EstimatePrint::OptionsText() const
{
    ini::TMemIniFile ini;
    auto put = [&](const char* key, const std::string& value) { ini.WriteString(kSection, key, value); };
    auto box = [&](const char* key, const QCheckBox* c) { put(key, onOff(c->isChecked())); };
    put("RGFormat", std::to_string(RGFormat->ItemIndex()));
    box("CBSOff", CBSOff);
    box("CB_FMV", CB_FMV);
    box("CBrec", CBrec);
    put("RGShading", std::to_string(RGShading->ItemIndex()));
    box("CBEst", CBEst);
    box("CBBreak", CBBreak);
    box("CBUOMs", CBUOMs);
    box("CBMain", CBMain);
    // The diagram counts as included only together with main dims.
    put("CBIncDiag", onOff(CBMain->isChecked() && ckbx_Include_Diagram->isChecked()));
    box("CBAreaPics", CBAreaPics);
    box("CBNotes", CBNotes);
    box("CBGNotes", CBGnotes);
    box("CBOrder", CBOrder);
    box("CBDisclaimer", CBDisclaimer);
    // Key i of kFlagKeys stores Flags[i], here and in SetOptionsText, so that table must list its
    // keys in the order of the flag indices.
    for (int i = 0; i < kFlagCount; ++i)
        put(kFlagKeys[std::size_t(i)], onOff(Flags[std::size_t(i)]));
    put("RGCosts", std::to_string(RGCosts->ItemIndex()));
    box("CBCover", CBCover);
    box("CBRecap", CBRecap);
    box("CBENote", CBEnote);
    box("CBVital", CBVital);
    box("CBInfo", CBInfo);
    box("CBVal", CBVal);
    // LUDiag is written only when StoredCoverDiagram gives a diagram to keep.
    if (std::string diagram; StoredCoverDiagram(*LUCB, CoverDiagramId, diagram))
        put("LUDiag", diagram);
    box("CBTPage", CBTPage);
    box("CBAddons", CBAddons);
    box("CBAST", CBAST);
    box("CBAST2", CBAST2);
    box("CBMold", CBMold);
    box("CBNonMold", CBNonmold);
    box("CBLessTrades", CBLessTrades);
    box("CBTrades", CBTrades);
    put("RBDetailed", onOff(RBDetailed->isChecked()));
    box("CBRemProt", CBRemprot);
    box("CBAreaDimSum", CBAreaDimSum);
    box("CBGMT", CBGMT);
    // An unselected GPT combo stores an empty name.
    put("EGMT", EGMT->currentIndex() >= 0 ? s(EGMT->currentText()) : std::string());
    return ini.GetText();
}

void TForm_EstimatePrint::SetOptionsText(const std::string& Text)
{
    ini::TMemIniFile ini;
    ini.SetText(Text);
    // A stored box is applied in one of three ways: always; whenEnabled, which leaves a disabled
    // box as set up; or enabledElseOff, which also unticks a disabled box.
    auto on = [&](const char* key, const char* def) { return ini.ReadString(kSection, key, def) == "1"; };
    auto number = [&](const char* key, int def) { return ini.ReadInteger(kSection, key, def); };
    auto always = [&](QCheckBox* c, const char* key, const char* def) { c->setChecked(on(key, def)); };
    auto whenEnabled = [&](QCheckBox* c, const char* key, const char* def) {
        if (ownEnabled(c))
            c->setChecked(on(key, def));
    };
    auto enabledElseOff = [&](QCheckBox* c, const char* key, const char* def) {
        if (ownEnabled(c))
            c->setChecked(on(key, def));
        else
            c->setChecked(false);
    };

    // The format goes first: a stored Detailed format disables the estimate-wide boxes, so the
    // whenEnabled reads below skip them. Each setter fires the rules just as a click would.
    RGFormat->SetItemIndex(number("RGFormat", 0));
    whenEnabled(CBSOff, "CBSOff", "0");
    whenEnabled(CB_FMV, "CB_FMV", "0");
    whenEnabled(CBrec, "CBrec", "0");
    RGShading->SetItemIndex(number("RGShading", 2));
    always(CBEst, "CBEst", "1");
    always(CBBreak, "CBBreak", "0");
    enabledElseOff(CBUOMs, "CBUOMs", "1");
    enabledElseOff(CBAreaPics, "CBAreaPics", "1");
    enabledElseOff(CBMain, "CBMain", "1");
    // The diagram box is enabled and read only when main dims came back ticked.
    if (CBMain->isChecked()) {
        ckbx_Include_Diagram->setEnabled(true);
        always(ckbx_Include_Diagram, "CBIncDiag", "1");
    }
    always(CBNotes, "CBNotes", "1");
    always(CBGnotes, "CBGNotes", "1");
    always(CBOrder, "CBOrder", "0");
    always(CBDisclaimer, "CBDisclaimer", "0");
    for (int i = 0; i < kFlagCount; ++i)
        Flags[std::size_t(i)] = on(kFlagKeys[std::size_t(i)], i == fUNotes ? "1" : "0");
    tickListFromFlags();
    RGCosts->SetItemIndex(number("RGCosts", 0));
    always(CBCover, "CBCover", "0");
    always(CBRecap, "CBRecap", "0");
    always(CBEnote, "CBENote", "0");
    always(CBVital, "CBVital", "0");
    always(CBInfo, "CBInfo", "0");
    always(CBVal, "CBVal", "0");
    // The chosen id stays until one is found.
    const int stored = CBInfo->isChecked() ? number("LUDiag", -1) : -1;
    if (const int diagram = RestoreCoverDiagram(*LUCB, TblDiagram.get(), stored); diagram >= 0)
        CoverDiagramId = diagram;
    always(CBTPage, "CBTPage", "0");
    always(CBAddons, "CBAddons", "0");
    always(CBTPage, "CBTPage", "0");
    always(CBAST, "CBAST", "0");
    whenEnabled(CBAST2, "CBAST2", "0");
    whenEnabled(CBMold, "CBMold", "0");
    whenEnabled(CBNonmold, "CBNonMold", "0");
    always(CBLessTrades, "CBLessTrades", "0");
    always(CBAreaDimSum, "CBAreaDimSum", "0");
    always(CBTrades, "CBTrades", "0");
    const bool detailedTrades = on("RBDetailed", "0");
    // Exactly one of the two radio buttons ends up ticked.
    RBDetailed->setChecked(detailedTrades);
    RBSummary->setChecked(!detailedTrades);
    always(CBRemprot, "CBRemProt", "0");
    always(CBGMT, "CBGMT", "0");
    const int gmt = EGMT->findText(q(ini.ReadString(kSection, "EGMT", "")));
    // A stored name that is not in the list falls back to the first entry, or to none when the
    // list is empty.
    EGMT->setCurrentIndex(gmt >= 0 ? gmt : (EGMT->count() > 0 ? 0 : -1));
}

void TForm_EstimatePrint::SaveOptions(db::TField& Field)
{
    WriteOptionsText(Field, OptionsText());
}

void TForm_EstimatePrint::LoadOptions(db::TField& Field)
{
    // The field's text goes through SetOptionsText, so loading follows the same enabling rules.
    SetOptionsText(ReadOptionsText(Field));
}

// --- The item in the job -------------------------------------------------------------------

void TForm_EstimatePrint::resetCounters()
{
    // Every page counter restarts at 1, as do the line and item numbers, and no area has printed
    // yet.
    LastAreaNumber = -1;
    std::fill(Counters.begin(), Counters.end(), 1);
    LineNumber = 1;
    ItemCounter = 1;
}

void TForm_EstimatePrint::BeginItem()
{
    selectEstimateRow();
    resetCounters();
    // With a cover page, the first page is kind 1 and the body is not yet printing; otherwise the
    // first page is kind 0.
    BodyPrinting = !CBCover->isChecked();
    EstimatePageKind = CBCover->isChecked() ? 1 : 0;
}

void TForm_EstimatePrint::EndItem()
{
    FreePrintedEstimateTotals();
}

void TForm_EstimatePrint::PrintHeader(report::TBaseReport& Report)
{
    // Margins are set before the header prints; after it, the top margin grows by 0.25 inch before
    // the body.
    SetReportMargins(Report, 0.5, 0.65, 0.5, 0.5);
    // The custom header replaces the claim header only on the cover page, and only when
    // Header-Choice is not 0.
    if (EstimatePageKind == 1 && ReadUserPrefInt("Header-Choice", 0) != 0) {
        PrintCustomPageHeader(Report);
    } else {
        PrintClaimPageHeader(Report, PrintedEstimateDate());
    }
    Report.SetMarginTop(Report.MarginTop() + 0.25);
    Report.ResetSection();
    // Each new page starts with no items and empty. Sections read PageIsEmpty to decide whether
    // they need a new page.
    PageHasItems = false;
    PageIsEmpty = true;
    PageHasLineItem = false;
}

void TForm_EstimatePrint::PrintCustomPageHeader(report::TBaseReport& Report)
{
    PrintCustomHeader(Report);
}

void TForm_EstimatePrint::PrintFooter(report::TBaseReport& Report)
{
    // The kind is read once before the footer, so the change below affects only the following
    // pages.
    const std::uint8_t kind = EstimatePageKind;
    PrintPageKindFooter(Report, EstimatePageKinds(m_contents), kind, Counters, CBBreak->isChecked(), AreaNumber);
    // After the cover page's footer, later pages are kind 0 until a section sets its own kind.
    if (kind == 1)
        EstimatePageKind = 0;
    if (CBDisclaimer->isChecked())
        PrintDisclaimer(Report);
}

void TForm_EstimatePrint::PrintDisclaimer(report::TBaseReport& Report)
{
    const std::string text = ReadUserPref("Est-Disclaimer", "");
    // A blank disclaimer prints nothing.
    if (estimate::IsBlank(text))
        return;
    // The disclaimer sits 0.1 inch below the bottom margin, in one centred boxed cell as wide as
    // the printable area, in 9-point bold italic. Tabs and font are pushed and popped around it.
    Report.GotoXY(Report.MarginLeft(), Report.PageHeight() - Report.MarginBottom() + 0.1);
    Report.PushTabs();
    Report.ClearTabs();
    Report.SetTab(Report.MarginLeft(), report::Justify::Center,
                  Report.PageWidth() - Report.MarginLeft() - Report.MarginRight(), 2, report::BOXLINEALL, 0);
    Report.PushFont();
    Report.SetFontSize(9);
    Report.SetBold(true);
    Report.SetItalic(true);
    Report.PrintTab(text);
    Report.PopFont();
    Report.PopTabs();
}

// --- The body ------------------------------------------------------------------------------

void TForm_EstimatePrint::RunShells(report::TBaseReport& Report)
{
    MasterShell1.Execute(Report);
}

void TForm_EstimatePrint::PrintBody(report::TBaseReport& Report)
{
    m_excludedPart.reset();
    // An empty combo text means no diagram, whatever id was chosen before.
    if (LUCB->currentText().isEmpty())
        CoverDiagramId = -1;

    // The audit price list is loaded from the repair database and the chosen GPT name before any
    // line prints.
    if (CBGMT->isChecked() && DBRegistry)
        LoadAuditPriceList(s(EDB->text()), s(EGMT->currentText()));

    // BodyTables sets the area and line-item order. restore puts the tables back and clears the
    // pass flags on both the normal path and the exception path.
    BodyTables tables(CBOrder->isChecked() ? "UserOrder" : "ScreenOrder", RoofTable);
    estimate::TAreaTable* areas = &tables.Areas();
    db::TTable* repairs = &tables.Repairs();
    auto restore = [&] {
        tables.Restore();
        MoldPass = false;
        NonMoldPass = false;
    };

    try {
        // With no areas, Estimate is unticked so the shells print no area rows.
        if (areas->IsEmpty())
            CBEst->setChecked(false);

        // Ordinary run.
        MoldPass = false;
        NonMoldPass = false;
        RunShells(Report);

        // Each pass rewinds the areas, the line items (with their range cleared) and the roof
        // rows, and ticks Estimate again so the shells print rows.
        auto beginPass = [&] {
            CBEst->setChecked(true);
            areas->First();
            repairs->CancelRange();
            repairs->First();
            RoofTable->First();
        };
        if (!areas->IsEmpty() && CBMold->isChecked()) {
            beginPass();
            MoldPass = true;
            // The mold estimate lives only for the pass. MoldEstimate points at it while the
            // shells run and is cleared on both paths, so no hook sees it after it is freed.
            estimate::TableTotalsStore moldStore(EstimateTable);
            std::unique_ptr<estimate::TQJVEstimate> mold(new estimate::TQJVEstimate(moldStore, estimate::kTotalsMold));
            MoldEstimate = mold.get();
            try {
                estimate::RecalcSubEstimate(1, MoldEstimate);
                estimate::RecalcSubEstimate(2, nullptr);
                // A pass starts on a new page only when the current page holds printed matter, and
                // it restarts the page counters.
                StartSectionPage(Report, PageIsEmpty);
                resetCounters();
                RunShells(Report);
            } catch (...) {
                MoldEstimate = nullptr;
                throw;
            }
            MoldEstimate = nullptr;
        }
        if (!areas->IsEmpty() && CBNonmold->isChecked()) {
            beginPass();
            MoldPass = false;
            NonMoldPass = true;
            estimate::TableTotalsStore moldStore(EstimateTable);
            std::unique_ptr<estimate::TQJVEstimate> mold(new estimate::TQJVEstimate(moldStore, estimate::kTotalsMold));
            // The non-mold totals are built from the estimate totals and the mold estimate. Both
            // are set for the hooks during the pass and cleared afterwards.
            estimate::TQJVNonMoldTotals nonMold(estimate::EstimateTotals, mold.get());
            MoldEstimate = mold.get();
            NonMoldTotals = &nonMold;
            try {
                // The non-mold totals read the remainder row: it follows the mold row.
                estimate::RecalcSubEstimate(1, MoldEstimate);
                estimate::RecalcSubEstimate(2, nullptr);
                StartSectionPage(Report, PageIsEmpty);
                resetCounters();
                RunShells(Report);
            } catch (...) {
                MoldEstimate = nullptr;
                NonMoldTotals = nullptr;
                throw;
            }
            MoldEstimate = nullptr;
            NonMoldTotals = nullptr;
        }
    } catch (...) {
        restore();
        throw;
    }
    restore();
}

void TForm_EstimatePrint::ReportShell1ReportBefore(report::TBaseReport& Report)
{
    ResetDrawingState(Report);
    BodyPrinting = true;
    // Header shading is 5 percent per item: item 3 gives 15 percent, and no choice (-1) gives 0.
    ShadePercent = std::uint8_t(std::max(0, RGShading->ItemIndex()) * 5);
    // Tab sets and font slots are saved on every run, so each pass prints with the current
    // columns.
    SaveBodyTabSets(Report, !IsNotContentsEstimate(), Columns(), ShadePercent);
    SaveBodyFonts(Report);
    // The cover page prints only on the ordinary run; a new page follows it when any later section
    // is ticked.
    if (CBCover->isChecked() && !MoldPass && !NonMoldPass) {
        PrintCoverPage(Report);
        for (QCheckBox* c : {CBEst, CBTPage, CBAddons, CBRemprot, CBLessTrades, CBTrades, CBAST, CBAST2, CBMold,
                             CBNonmold, CBAreaDimSum})
            if (c->isChecked()) {
                Report.NewPage();
                break;
            }
    }
    // Areas are rewound before the shells start walking them.
    if (estimate::AreasTable)
        estimate::AreasTable->First();
    LineItemPrinter.Setup(Report);
}

void TForm_EstimatePrint::ReportShell1GroupAfter(report::TBaseReport&, bool& Valid)
{
    estimate::TAreaTable* areas = estimate::AreasTable;
    if (!areas) {
        Valid = false;
        return;
    }
    // Moves to the next area. The group continues while areas remain and either the estimate or a
    // pass is printing.
    areas->Next();
    Valid = !areas->Eof() && (CBEst->isChecked() || MoldPass || NonMoldPass);
}

bool TForm_EstimatePrint::LineItemPrintable(double Tolerance) const
{
    db::TTable& r = *RepairsTable;
    // The mold pass prints items with a mold quantity above 0. The non-mold pass prints those
    // whose mold quantity differs from the whole by more than Tolerance. Example: quantity 10 with
    // mold quantity 10 prints only on the mold pass; 10 with 4 prints on both.
    if (MoldPass)
        return fieldNum(r, "MQuantity") > 0;
    if (NonMoldPass)
        return !SameWithin(fieldNum(r, "MQuantity"), fieldNum(r, "Quantity"), Tolerance);
    return true;
}

void TForm_EstimatePrint::SkipToPrintable(double Tolerance)
{
    db::TTable& r = *RepairsTable;
    while (!r.Eof() && !LineItemPrintable(Tolerance))
        r.Next();
}

void TForm_EstimatePrint::DetailShell2BodyBefore(report::TBaseReport&)
{
    estimate::TAreaTable* areas = estimate::AreasTable;
    if (!areas || areas->Eof())
        return;
    db::TTable& r = *RepairsTable;
    // The new range replaces the last one.
    const int area = fieldInt(*areas, "UniqueTransaction");
    // The range limits line items to the current area, replacing the previous area's range; the
    // cursor then moves to the first item this pass prints.
    r.SetRange({db::Variant(area)}, {db::Variant(area)});
    r.First();
    // Tolerance is 0.001 here and 0.0001 after each printed row.
    SkipToPrintable(0.001);
}

void TForm_EstimatePrint::DetailShell2RowBefore(report::TBaseReport&, bool& Valid)
{
    // Without an area there is no range: no line item belongs to the row. Nor is there a row
    // when neither the estimate nor a pass prints.
    Valid = estimate::AreasTable && !estimate::AreasTable->Eof() && !RepairsTable->Eof() &&
            (CBEst->isChecked() || MoldPass || NonMoldPass);
}

void TForm_EstimatePrint::DetailShell1RowAfter(report::TBaseReport&, bool& Valid)
{
    if (RepeatLineItem) {
        // The item prints again at the top of the next page.
        RepeatLineItem = false;
        // The cursor stays where it is, so the same item is printed again.
        Valid = !RepairsTable->Eof();
        return;
    }
    // Otherwise the next printable item follows, and the detail stops at the end of the range.
    RepairsTable->Next();
    SkipToPrintable(0.0001);
    Valid = !RepairsTable->Eof();
}

void TForm_EstimatePrint::ReportShell1ReportAfter(report::TBaseReport& Report)
{
    // The passes print no totals or appendices; those follow only the ordinary run.
    if (MoldPass || NonMoldPass)
        return;
    BodyPrinting = false;
    // Shade is recomputed as in ReportShell1ReportBefore, for the appendix pages.
    ShadePercent = std::uint8_t(std::max(0, RGShading->ItemIndex()) * 5);
    Report.ResetSection();
    if (CBTPage->isChecked())
        PrintTotalPage(Report);
    // Each additional-item report prints only when ticked and when the estimate has amounts for
    // it. The second argument is 0 after the additional-items check and 1 after the
    // removal-protection check.
    if (CBAddons->isChecked() && EstimateTable && HasAdditionalItems(*EstimateTable))
        PrintAdditionalItems(Report, 0);
    if (CBRemprot->isChecked() && EstimateTable && fieldNum(*EstimateTable, "RemovalProtection") > 0)
        PrintAdditionalItems(Report, 1);
    const bool contents = !IsNotContentsEstimate();
    // For contents, the excluded-trades box prints the salvage report instead.
    if (CBLessTrades->isChecked()) {
        if (contents)
            PrintSalvage(Report);
        else
            PrintExcludedTrades(Report, "ITEMS EXCLUDED FROM CONTRACTOR", "OVERHEAD AND PROFIT");
    }
    if (CBTrades->isChecked()) {
        const bool detailed = RBDetailed->isChecked();
        const char* title = contents ? (detailed ? "DETAILED CONTENTS SUMMARY" : "CONTENTS SUMMARY")
                                     : (detailed ? "DETAILED TRADE BREAKDOWN" : "TRADE BREAKDOWN SUMMARY");
        PrintTradeBreakdown(Report, detailed, title);
    }
    if (CBAST->isChecked())
        PrintAreaSummary(Report);
    if (CBAST2->isChecked())
        PrintAreaSummaryDetails(Report);
    // The dimension summary comes last.
    if (CBAreaDimSum->isChecked())
        PrintAreaDimensionSummary(Report);
}

bool TForm_EstimatePrint::HasAdditionalItems(db::TTable& Estimate)
{
    // A nonzero ADD_RCV settles it. Otherwise only the first additional item (removal protection
    // excluded) is checked, and its own RCV decides.
    if (fieldNum(Estimate, "ADD_RCV") != 0)
        return true;
    auto addons = std::make_unique<db::TTable>();
    addons->SetDatabaseName(Estimate.DatabaseName());
    addons->SetTableName("addons.db");
    addons->SetFilter("(EstimateID = " + std::to_string(fieldInt(Estimate, "UniqueTransaction")) +
                      ") and (remprot = false)");
    addons->SetFiltered(true);
    OpenTableOrAbort(addons.get(), kIdent);
    addons->First();
    const bool has = !addons->IsEmpty() && fieldNum(*addons, "RCV") != 0;
    CloseTableOrAbort(addons.get(), kIdent);
    return has;
}

// Hooks the row, totals and section printers fill.
