/*
 * Builds the options form for a contractor work order print and prints the order as a report over
 * an estimate's areas and their repair lines. The constructor links a master shell, one row per
 * area with a group footer, to a detail shell for line rows, so the report engine calls back into
 * the member handlers. SetupEstimate opens the estimate's repair lines and fills the trade list
 * offered for exclusion. Options go to and from INI text under one section, which is kept in a
 * database field. BeginItem and EndItem bracket each item, and PrintBody runs the shells while it
 * borrows shared tables and then puts them back.
 */
#include "docprints/WorkOrderPrint.h"

#include "docprints/ContractorRows.h"

#include "datastore/ClaimGlobals.h"
#include "datastore/Misc_Funcs.h"
#include "datastore/TableGuards.h"
#include "estimate/Recalc.h"
#include "estimate/TableStores.h"
#include "estimateprint/EstimatePrint.h"
#include "estimateprint/EstimateTables.h"
#include "platform/db/Table.h"
#include "platform/db/TableSource.h"
#include "platform/ini/IniFiles.h"
#include "platform/report/TBaseReport.h"
#include "platform/ui/Guard.h"
#include "printbase/ClaimPageFrame.h"
#include "printbase/Common.h"
#include "printbase/OptionsText.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

using docprints::FieldInt;
using docprints::FieldText;

namespace {

// Message id passed to every guarded table call in this file.
constexpr int kIdent = kMsgGeneralDatabaseException;
// INI section under which every stored option is written and read, the trade panel's entries
// included.
const char* const kSection = "WrkOrdPrint";

// Only "1" reads back as checked in SetOptionsText.
std::string onOff(bool on)
{
    return on ? "1" : "0";
}

}  // namespace

std::uint8_t TForm_ContWrkOrdPrint::HeaderShade = 0;

// SingleArea and AreaId are only stored here. The notes buffers are emptied, the master shell gets
// the detail shell as its child with reprint on, and each shell event goes through a lambda to the
// matching member handler. The lambdas drop the shell and flag arguments the handlers don't take,
// except that MasterShell1RowPrint receives the shell.
TForm_ContWrkOrdPrint::TForm_ContWrkOrdPrint(QWidget* AOwner, bool SingleArea, int AreaId)
    : TForm_QUEPrint(AOwner), SingleArea(SingleArea), AreaId(AreaId)
{
    setObjectName(QStringLiteral("ContWrkOrdPrint"));
    setWindowTitle(QStringLiteral("ContWrkOrdPrint"));
    setFont(QFont(QStringLiteral("Arial")));
    TitleShown = false;
    buildControls();
    for (report::TMemoBuf& m : GroupNotes)
        m.SetText("");

    MasterShell1.DetailShell = &DetailShell2;
    MasterShell1.Reprint = true;
    MasterShell1.RowSection = {kSetAreaName, kFontText, 1, 0};
    MasterShell1.GroupFooterSection = {kSetFooter, kFontBold, 1, 0};
    DetailShell2.RowSection = {kSetLine, kFontText, 2, 0};
    MasterShell1.BodyBefore = [this](report::TBaseReport& r, report::TReportShell&) { MasterShell1BodyBefore(r); };
    MasterShell1.RowPrint = [this](report::TBaseReport& r, report::TReportShell& sh, bool&) {
        MasterShell1RowPrint(r, sh);
    };
    MasterShell1.GroupFooter = [this](report::TBaseReport& r, report::TReportShell&) { MasterShell1GroupFooter(r); };
    // GroupAfter, and the detail shell's RowBefore and RowAfter, pass their bool by reference so
    // the handler can set it for the engine.
    MasterShell1.GroupAfter = [this](report::TBaseReport&, report::TReportShell&, bool& v) { MasterShell1GroupAfter(v); };
    MasterShell1.GroupAfterLast = [this](report::TBaseReport& r, report::TReportShell&) {
        MasterShell1GroupAfterLast(r);
    };
    MasterShell1.BodyAfter = [this](report::TBaseReport& r, report::TReportShell&) { MasterShell1BodyAfter(r); };
    DetailShell2.BodyBefore = [this](report::TBaseReport& r, report::TReportShell&) { DetailShell2BodyBefore(r); };
    DetailShell2.RowBefore = [this](report::TBaseReport&, report::TReportShell&, bool& v) { DetailShell2RowBefore(v); };
    DetailShell2.RowPrint = [this](report::TBaseReport& r, report::TReportShell&, bool&) { DetailShell2RowPrint(r); };
    DetailShell2.RowAfter = [this](report::TBaseReport&, report::TReportShell&, bool& v) { DetailShell2RowAfter(v); };
}

// Closes the repair lines table left open by SetupEstimate, if one was opened, and empties the
// group notes.
TForm_ContWrkOrdPrint::~TForm_ContWrkOrdPrint()
{
    if (RepItems)
        CloseTableQuietly(RepItems.get());
    for (report::TMemoBuf& m : GroupNotes)
        m.SetText("");
}

// Stacks three areas from the top: general options, work order options and the trade exclusion
// panel. A final stretch takes up the spare height.
void TForm_ContWrkOrdPrint::buildControls()
{
    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(4, 4, 4, 4);
    const QFont bold = docprints::OptionsFont(true);
    const QFont regular = docprints::OptionsFont(false);

    GBGeneral = new QGroupBox(QStringLiteral("General Options"), this);
    GBGeneral->setFont(bold);
    auto* general = new QVBoxLayout(GBGeneral);
    RGShading = docprints::NewHeaderShading(GBGeneral);
    general->addWidget(RGShading);
    GroupBox3 = new QGroupBox(QStringLiteral("Work Order Wide Options"), GBGeneral);
    auto* wide = new QVBoxLayout(GroupBox3);
    CBSOff = new QCheckBox(QStringLiteral("Owner Sign-Off"), GroupBox3);
    CBDSpace = new QCheckBox(QStringLiteral("Double Spacing"), GroupBox3);
    CB_NoDeduct = new QCheckBox(QStringLiteral("Show Deductible"), GroupBox3);
    CBWrkOrdSignOff = new QCheckBox(QStringLiteral("Work Order Sign-Off"), GroupBox3);
    for (QCheckBox* c : {CBSOff, CBDSpace, CB_NoDeduct, CBWrkOrdSignOff})
        wide->addWidget(c);
    general->addWidget(GroupBox3);
    top->addWidget(GBGeneral);

    GBEstimate = new QGroupBox(QStringLiteral("Work Order"), this);
    GBEstimate->setFont(bold);
    auto* est = new QGridLayout(GBEstimate);
    CBOrder = new QCheckBox(QStringLiteral("User Order"), GBEstimate);
    CBUOMs = new QCheckBox(QStringLiteral("Show UOMs"), GBEstimate);
    CBMain = new QCheckBox(QStringLiteral("Show Main Dims"), GBEstimate);
    CBNotes = new QCheckBox(QStringLiteral("Show Area Notes"), GBEstimate);
    CBGNotes = new QCheckBox(QStringLiteral("Show Group Notes"), GBEstimate);
    CBTradeOrder = new QCheckBox(QStringLiteral("Trade Order"), GBEstimate);
    CBBreak = new QCheckBox(QStringLiteral("Page Break Areas"), GBEstimate);
    // The seven checkboxes fill a two-column grid by index, with row i / 2 and column i % 2.
    // CBBreak (i = 6) lands at row 3, column 0, which leaves row 4 for the per-line group box
    // spanning both columns.
    int i = 0;
    for (QCheckBox* c : {CBOrder, CBUOMs, CBMain, CBNotes, CBGNotes, CBTradeOrder, CBBreak}) {
        est->addWidget(c, i / 2, i % 2);
        ++i;
    }
    // These are defaults for a fresh form. SetOptionsText overrides them and unchecks any box
    // whose key is absent.
    for (QCheckBox* c : {CBUOMs, CBMain, CBNotes, CBGNotes})
        c->setChecked(true);
    GroupBox5 = new QGroupBox(QStringLiteral("Show with each Line Item"), GBEstimate);
    auto* each = new QVBoxLayout(GroupBox5);
    CBor = new QCheckBox(QStringLiteral("Unit Cost Overrides"), GroupBox5);
    CBUnotes = new QCheckBox(QStringLiteral("User Notes"), GroupBox5);
    CBCSI = new QCheckBox(QStringLiteral("Trade Codes"), GroupBox5);
    CBNum = new QCheckBox(QStringLiteral("Number Line Items"), GroupBox5);
    CBWall = new QCheckBox(QStringLiteral("Wall/Height Information"), GroupBox5);
    for (QCheckBox* c : {CBor, CBUnotes, CBCSI, CBNum, CBWall})
        each->addWidget(c);
    CBUnotes->setChecked(true);
    CBNum->setChecked(true);
    est->addWidget(GroupBox5, 4, 0, 1, 2);
    top->addWidget(GBEstimate);
    // The outer boxes are bold so their titles stand out. The inner boxes go regular and their
    // checkboxes follow by Qt font propagation, but the grid checkboxes sit directly in a bold
    // box, so each one is set regular by hand.
    for (QWidget* w : std::initializer_list<QWidget*>{GroupBox3, GroupBox5})
        w->setFont(regular);
    for (QCheckBox* c : {CBOrder, CBUOMs, CBMain, CBNotes, CBGNotes, CBTradeOrder, CBBreak})
        c->setFont(regular);

    Panel1 = new QWidget(this);
    auto* panel = new QVBoxLayout(Panel1);
    panel->setContentsMargins(0, 0, 0, 0);
    TradePanel = new docprints::TTradeExclusionPanel(Panel1);
    Label1 = new QLabel(QStringLiteral("Check Trade Order to activate"), Panel1);
    panel->addWidget(TradePanel);
    panel->addWidget(Label1);
    top->addWidget(Panel1);
    top->addStretch(1);

    // Qt emits toggled only when the state changes, whether the user clicks or SetOptionsText sets
    // it, and each change re-runs the enabling below.
    connect(CBTradeOrder, &QCheckBox::toggled, this, ui::guard([this] { CBTradeOrderClick(); }));
}

// Enables the panel and both trade lists together, so the lists are active exactly when Trade
// Order is checked.
void TForm_ContWrkOrdPrint::CBTradeOrderClick()
{
    const bool on = CBTradeOrder->isChecked();
    Panel1->setEnabled(on);
    TradePanel->TradesInEst->setEnabled(on);
    TradePanel->TradesExcluded->setEnabled(on);
}

// --- Set-up --------------------------------------------------------------------------------

void TForm_ContWrkOrdPrint::selectEstimate()
{
    docprints::SelectContractorEstimate(Id);
}

// Prepares the form for one estimate. Four options are cleared and locked, and the trade panel is
// disabled.
void TForm_ContWrkOrdPrint::SetupEstimate()
{
    selectEstimate();
    for (QCheckBox* c : {CBSOff, CB_NoDeduct, CBor, CBCSI}) {
        c->setChecked(false);
        c->setEnabled(false);
    }
    Panel1->setEnabled(false);
    TradePanel->TradesInEst->setEnabled(false);
    TradePanel->TradesExcluded->setEnabled(false);
    // Recalculation runs before the repair lines are read for the UCTotal test below.
    estimate::RecalcEstimate();
    AbortIfFailed(EditTableGuarded(EstimateTable, kIdent));
    const int id = FieldInt(*EstimateTable, "UniqueTransaction");
    // A table from an earlier call is closed first, aborting on failure, before the new one
    // replaces it.
    if (RepItems)
        AbortIfFailed(CloseTableGuarded(RepItems.get(), kIdent));
    RepItems = docprints::OpenEstimateRepairs(id);
    // The trades offered: those of the lines that cost something.
    std::vector<docprints::TradePair> pairs;
    // Only lines with a positive UCTotal add a trade/subtrade pair; zero and negative totals are
    // skipped. A trade found on several lines is pushed once per line.
    for (RepItems->First(); !RepItems->Eof(); RepItems->Next())
        if (docprints::FieldNum(*RepItems, "UCTotal") > 0)
            pairs.emplace_back(FieldInt(*RepItems, "trade"), FieldInt(*RepItems, "subtrade"));
    Names = docprints::LoadTradeNames();
    Trades().Fill(pairs, Names);
    TradePanel->Refresh();
    // Clears the group titles left by a previous estimate.
    for (std::string& t : GroupTitles)
        t.clear();
}

// --- Stored options ------------------------------------------------------------------------

std::string TForm_ContWrkOrdPrint::OptionsText() const
{
    // Writes every option into an in-memory INI under kSection: checkboxes as "1"/"0", shading as
    // its item index, then the trade panel's own entries. It returns the text.
    ini::TMemIniFile ini;
    auto box = [&](const char* key, const QCheckBox* c) { ini.WriteString(kSection, key, onOff(c->isChecked())); };
    box("CBSOff", CBSOff);
    box("CBDSpace", CBDSpace);
    box("CB_NoDeduct", CB_NoDeduct);
    box("CBWrkOrdSignOff", CBWrkOrdSignOff);
    ini.WriteString(kSection, "RGShading", std::to_string(RGShading->ItemIndex()));
    box("CBOrder", CBOrder);
    box("CBUOMs", CBUOMs);
    box("CBMain", CBMain);
    box("CBTradeOrder", CBTradeOrder);
    box("CBNotes", CBNotes);
    box("CBGNotes", CBGNotes);
    box("CBBreak", CBBreak);
    // Keys don't always match member names (CBor is stored as "CBOr"), and SetOptionsText must
    // read the same spellings.
    box("CBOr", CBor);
    box("CBUNotes", CBUnotes);
    box("CBCSI", CBCSI);
    box("CBNum", CBNum);
    box("CBWall", CBWall);
    TradePanel->Model.WriteStored(ini, kSection);
    return ini.GetText();
}

void TForm_ContWrkOrdPrint::SetOptionsText(const std::string& Text)
{
    ini::TMemIniFile ini;
    ini.SetText(Text);
    // A missing key reads as "0", so the box is unchecked even if buildControls checked it by
    // default.
    auto box = [&](QCheckBox* c, const char* key) { c->setChecked(ini.ReadString(kSection, key, "0") == "1"); };
    box(CBSOff, "CBSOff");
    box(CBDSpace, "CBDSpace");
    box(CB_NoDeduct, "CB_NoDeduct");
    box(CBWrkOrdSignOff, "CBWrkOrdSignOff");
    // Shading falls back to index 2 when the key is absent.
    RGShading->SetItemIndex(ini.ReadInteger(kSection, "RGShading", 2));
    box(CBOrder, "CBOrder");
    box(CBUOMs, "CBUOMs");
    box(CBMain, "CBMain");
    box(CBNotes, "CBNotes");
    box(CBGNotes, "CBGNotes");
    // If the state changes, its toggled handler fires and brings the trade panel into line.
    box(CBTradeOrder, "CBTradeOrder");
    box(CBBreak, "CBBreak");
    box(CBor, "CBOr");
    box(CBUnotes, "CBUNotes");
    box(CBCSI, "CBCSI");
    box(CBNum, "CBNum");
    box(CBWall, "CBWall");
    // The trade model is read after the checkboxes, and the panel is refreshed to show it.
    TradePanel->Model.ReadStored(ini, kSection);
    TradePanel->Refresh();
}

// Stores the options text in the given field, and LoadOptions reads it back the same way.
void TForm_ContWrkOrdPrint::SaveOptions(db::TField& Field)
{
    WriteOptionsText(Field, OptionsText());
}

void TForm_ContWrkOrdPrint::LoadOptions(db::TField& Field)
{
    SetOptionsText(ReadOptionsText(Field));
}

// --- The item in the job -------------------------------------------------------------------

void TForm_ContWrkOrdPrint::BeginItem()
{
    // Page numbering restarts for each item: body pages count from 1 and LastPagePrefix is set to
    // -1.
    selectEstimate();
    LineNo = 0;
    LastPagePrefix = -1;
    BodyPageNo = 1;
    TitleShown = false;
}

void TForm_ContWrkOrdPrint::EndItem()
{
    // Releases the contractor estimate selected in BeginItem.
    docprints::FreeContractorEstimate();
}

void TForm_ContWrkOrdPrint::PrintHeader(report::TBaseReport& Report)
{
    // Each new page resets the per-page flags, marks the title as pending and marks both shells'
    // pages as started.
    docprints::PrintContractorPageHeader(Report);
    PageHasLines = false;
    LineOnPage = false;
    TitlePending = true;
    m_masterPageStarted = true;
    m_detailPageStarted = true;
}

void TForm_ContWrkOrdPrint::PrintFooter(report::TBaseReport& Report)
{
    // With Page Break Areas on, PagePrefix 3 and BodyPageNo 2 give "Page: 3.2"; otherwise the
    // label is "Page: 2". BodyPageNo goes up after printing, so the next footer shows the next
    // number.
    std::string label = "Page: ";
    if (CBBreak->isChecked())
        label += std::to_string(PagePrefix) + ".";
    label += std::to_string(BodyPageNo);
    PrintClaimPageFooter(Report, label, "Form CWrkOrd-1/" + GetVersionText());
    ++BodyPageNo;
}

void TForm_ContWrkOrdPrint::PrintBody(report::TBaseReport& Report)
{
    db::TTable& e = *EstimateTable;
    const int id = FieldInt(e, "UniqueTransaction");
    // Areas.
    estimate::TAreaTable*& areas = estimate::AreasTable;
    // With no global area table, one is created and installed in the global for the length of the
    // body. Otherwise the existing table's index, filter and position are saved.
    const bool madeAreas = areas == nullptr;
    std::unique_ptr<estimate::TAreaTable> ownAreas;
    std::string areasIndex, areasFilter;
    bool areasFiltered = false;
    db::TBookmark areasMark;
    if (madeAreas) {
        ownAreas = std::make_unique<estimate::TAreaTable>();
        // The global now points at ownAreas, so restore must reset it to null before ownAreas is
        // destroyed on return.
        areas = ownAreas.get();
        areas->SetDatabaseName(e.DatabaseName());
        areas->SetTableName("Areas.db");
    } else {
        areasIndex = areas->IndexName();
        areasFilter = areas->Filter();
        areasFiltered = areas->Filtered();
        areasMark = areas->GetBookmark();
    }
    // Repairs.
    db::TTable* repairs = RepairsTable;
    // A closed repairs table is opened below and closed again in restore. An open one only has its
    // index and bookmark saved.
    const bool repairsWasClosed = !repairs->Active();
    std::string repairsIndex;
    db::TBookmark repairsMark;
    // The tables go back as they were, whatever the body did.
    // The body's fonts stay with the body: the next item's page header prints in the font
    // it finds.
    Report.PushFont();
    // Runs once, on either the normal or the exception path. Each table's restore has its own try,
    // so a failure in one still lets the next run, and errors there are dropped so the original
    // exception is what propagates.
    auto restore = [&] {
        Report.PopFont();
        if (RoofTable)
            CloseTableQuietly(RoofTable.get());
        try {
            if (repairsWasClosed) {
                CloseTableQuietly(repairs);
                repairs->SetIndexName("");
            } else if (repairs->Active()) {
                // The range is cancelled before the saved index and position come back, and the
                // bookmark is used only if it is still valid.
                repairs->CancelRange();
                repairs->SetIndexName(repairsIndex);
                if (repairs->BookmarkValid(repairsMark))
                    repairs->GotoBookmark(repairsMark);
            }
        } catch (const std::exception&) {
        }
        try {
            // The filter is cleared on both paths because this body replaced it.
            areas->SetFiltered(false);
            areas->SetFilter("");
            if (madeAreas) {
                CloseTableQuietly(areas);
            } else if (areas->Active()) {
                areas->SetFilter(areasFilter);
                areas->SetFiltered(areasFiltered);
                areas->SetIndexName(areasIndex);
                if (areas->BookmarkValid(areasMark))
                    areas->GotoBookmark(areasMark);
            }
        } catch (const std::exception&) {
        }
        // Placed outside the try blocks, so the global is reset even if closing the table failed.
        if (madeAreas)
            areas = nullptr;
    };
    try {
        // A borrowed table is already open, so its index is set before filtering. A new table is
        // opened first and indexed after.
        if (!madeAreas)
            AbortIfFailed(SetIndexGuarded(areas, "UserOrder", kIdent));
        // Filtering is switched off while the filter text changes and then back on, keeping only
        // this estimate's areas, e.g. "EstimateID = 42".
        areas->SetFiltered(false);
        areas->SetFilter("EstimateID = " + std::to_string(id));
        areas->SetFiltered(true);
        if (madeAreas) {
            AbortIfFailed(OpenTableGuarded(areas, kIdent));
            AbortIfFailed(SetIndexGuarded(areas, "UserOrder", kIdent));
        }
        areas->First();
        if (repairsWasClosed) {
            repairs->SetDatabaseName(e.DatabaseName());
            repairs->SetTableName("repairs.db");
            AbortIfFailed(OpenTableGuarded(repairs, kIdent));
        } else {
            repairsIndex = repairs->IndexName();
            repairsMark = repairs->GetBookmark();
        }
        // Trade Order wins over User Order, and with neither checked the screen order is used.
        SelectRepairsOrder(*repairs, CBTradeOrder->isChecked() ? "TradeOrder"
                                     : CBOrder->isChecked()    ? "UserOrder"
                                                               : "ScreenOrder");
        // The roof table is opened fresh for each body and closed in restore.
        RoofTable = std::make_unique<db::TTable>();
        RoofTable->SetDatabaseName(e.DatabaseName());
        RoofTable->SetTableName("roofs.db");
        AbortIfFailed(OpenTableGuarded(RoofTable.get(), kIdent));
        // Without a "ByOrder" index the key (area, then sequence) is that order.
        const std::vector<std::string> indexes = RoofTable->IndexNames();
        // Looks for the ByOrder index by name, ignoring case.
        if (std::any_of(indexes.begin(), indexes.end(),
                        [](const std::string& n) { return db::sameNameNoCase(n, "ByOrder"); }))
            AbortIfFailed(SetIndexGuarded(RoofTable.get(), "ByOrder", kIdent));
        // An estimate without areas prints its page frame only.
        if (!areas->IsEmpty())
            MasterShell1.Execute(Report);
    } catch (...) {
        // The exception is rethrown after the tables are restored, so the caller still sees it.
        restore();
        throw;
    }
    restore();
}
