/*
 * Prints the additional living expense worksheet of one estimate and keeps the estimate's stored
 * totals in step with its items. BeginItem opens the claim folder's estimate, category, item,
 * coverage and advances tables, checks the estimate row, lists a previous payment as an advance
 * and writes the items' actual and normal totals into the estimate row. EndItem posts those edits,
 * settles the coverage link and closes the tables. m_printable is set only when BeginItem
 * succeeds, and PrintBody and EndItem do their work only then. PrintBody runs a report shell whose
 * callbacks walk each category with nonzero items, then print the advances, the claim block from
 * ALEClaimBlock, a boxed notes area and signature lines, restoring the tables' positions
 * afterwards.
 */
#include "estimateprint/ALEPrint.h"
#include "estimateprint/AppendixFields.h"

#include "datastore/ClaimGlobals.h"
#include "datastore/Misc_Funcs.h"
#include "datastore/Qjvdata.h"
#include "datastore/TableGuards.h"
#include "estimate/TableStores.h"
#include "estimateprint/EstimateLayout.h"
#include "estimateprint/EstimateTables.h"
#include "platform/report/NumberFormat.h"
#include "platform/report/TBaseReport.h"
#include "platform/report/TMemoBuf.h"
#include "platform/ui/Dialogs.h"
#include "printbase/ClaimPageFrame.h"
#include "printbase/Common.h"
#include "printbase/DrawingState.h"

#include <QDateTime>
#include <QLabel>
#include <QVBoxLayout>

#include <cstdio>
#include <optional>

using estimateprint::TabSetSpec;
using estimateprint::TabSpec;
using report::Justify;
using report::TBaseReport;

namespace {

// Every open, edit, post and close failure in this file is reported under this one message ident.
constexpr int kIdent = kMsgGeneralDatabaseException;
constexpr double kRest = estimateprint::kRest;
// Box sides for a heading row drawn as one box across its tabs: the first tab closes the left
// side, the last tab the right side, and middle tabs draw only the top and bottom.
constexpr int kBoxFirst = report::BOXLINELEFT | report::BOXLINETOP | report::BOXLINEBOTTOM;
constexpr int kBoxMiddle = report::BOXLINETOP | report::BOXLINEBOTTOM;
constexpr int kBoxLast = report::BOXLINERIGHT | report::BOXLINETOP | report::BOXLINEBOTTOM;
constexpr int kShade = 10;

// The worksheet's tab sets; the rest-width tab takes what the others leave of the page width.
const TabSetSpec& headerBlockTabs()
{
    static const TabSetSpec set{{2.5, Justify::Left, 0, 2}, {0.1, Justify::Left, 0, 2}, {kRest, Justify::Left, 0, 10}};
    return set;
}
const TabSetSpec& categoryTabs()
{
    static const TabSetSpec set{{kRest, Justify::Left, kBoxFirst, 2, true},
                                {1.5, Justify::Center, kBoxMiddle, 2, true},
                                {1.5, Justify::Center, kBoxLast, 2, true}};
    return set;
}
const TabSetSpec& itemTabs()
{
    static const TabSetSpec set{{kRest, Justify::Left, 0, 20}, {1.5, Justify::Right, 0, 2}, {1.5, Justify::Right, 0, 2}};
    return set;
}
const TabSetSpec& advancesHeaderTabs()
{
    static const TabSetSpec set{{1.0, Justify::Left, kBoxFirst, 2, true},
                                {1.5, Justify::Center, kBoxMiddle, 2, true},
                                {kRest, Justify::Center, kBoxMiddle, 2, true},
                                {1.5, Justify::Center, kBoxLast, 2, true}};
    return set;
}
const TabSetSpec& advancesRowTabs()
{
    static const TabSetSpec set{{1.0, Justify::Right, 0, 2},
                                {1.5, Justify::Center, 0, 2},
                                {kRest, Justify::Left, 0, 2},
                                {1.5, Justify::Right, 0, 2}};
    return set;
}
const TabSetSpec& totalsTabs()
{
    static const TabSetSpec set{{kRest, Justify::Right, 0, 2}, {1.5, Justify::Right, 0, 2}, {1.5, Justify::Right, 0, 2}};
    return set;
}

void applyTabs(TBaseReport& Report, const TabSetSpec& Set)
{
    estimateprint::ApplyTabSet(Report, Set, kShade);
}

std::string money(double Value)
{
    return report::formatNumber("%m", Value);
}

// Field reads by name; a null or missing field reads 0 / empty.
double fieldFloat(db::TTable& Table, const char* Name)
{
    return estimateprint::fieldAmount(Table, Name);
}
std::string fieldText(db::TTable& Table, const char* Name)
{
    db::TField* f = Table.FindField(Name);
    return f ? f->AsString() : std::string();
}

// The notes print inside their box, clear of its sides.
void setNotesSpan(report::TMemoBuf& Notes, double Left, double Right)
{
    // Insets the notes text 0.05 in from each side of the span, so it stays clear of the box that
    // printNotes draws around it.
    constexpr double kInset = 0.05;
    Notes.SetPrintStart(Left + kInset);
    Notes.SetPrintEnd(Right - kInset);
}

// On success Locate also makes the matching row current, which callers then read or edit; a closed
// table gives false without searching.
bool findById(db::TTable& Table, int Id)
{
    return Table.Active() && Table.Locate("UniqueTransaction", {db::Variant(Id)});
}

// Walks the whole table from its first row, so it must run before the advances table is filtered
// to this estimate; it leaves the table at Eof.
bool hasAdvanceOf(db::TTable& Advances, int EstId)
{
    for (Advances.First(); !Advances.Eof(); Advances.Next())
        if (Advances.FieldByName("EstID").AsInteger() == EstId)
            return true;
    return false;
}

}  // namespace

std::vector<ALEClaimLine> ALEClaimBlock(double Normal, double Actual, double Deductible, double Payment)
{
    std::vector<ALEClaimLine> lines;
    lines.push_back({"Normal vs. Actual Expense Totals:", money(Normal), money(Actual)});
    lines.push_back({"Deduct Normal Expenses:", "", money(-Normal)});
    double claim = RoundDecimal(Actual - Normal, 2);
    if (claim < 0)
        claim = 0;
    lines.push_back({"Additional Living Expense Total:", "", money(claim)});
    if (Deductible > 0) {
        lines.push_back({"Less Deductible:", "", money(-Deductible)});
        claim = RoundDecimal(claim - Deductible, 2);
    }
    // No excess over the coverage limit is computed, so "Less Excess Over Limit of Coverage:"
    // has nothing to print.
    if (Payment > 0) {
        lines.push_back({"Less Previously Paid Advances:", "", money(-Payment)});
        claim = RoundDecimal(claim - Payment, 2);
    }
    if (claim < 0)
        claim = 0;
    lines.push_back({"A.L.E. Claim Amount:", "", money(claim)});
    return lines;
}

// The form shows only a label; the report callbacks are wired once here, so each print job reuses
// them.
TForm_ALEPrint::TForm_ALEPrint(QWidget* parent) : TForm_QUEPrint(parent)
{
    setObjectName(QStringLiteral("Form_ALEPrint"));
    setWindowTitle(QStringLiteral("No Options for ALE Estimate Printing"));
    auto* layout = new QVBoxLayout(this);
    Label1 = new QLabel(QStringLiteral("No Options for ALE Estimate Printing"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    layout->addWidget(Label1);
    layout->addStretch();
    SetUpShells();
}

TForm_ALEPrint::~TForm_ALEPrint()
{
    closeTables();
}

void TForm_ALEPrint::closeTables() noexcept
{
    // Close discards what is not posted: a job that failed before EndItem leaves nothing of
    // its edits behind.
    for (db::TTable* t : {&TblALE, &TblAleCats, &TblAleItems, &Tbl_AleAdvances, &CoverageTable}) {
        try {
            t->Close();
        } catch (...) {
        }
    }
}

// --- Item ------------------------------------------------------------------------------------

void TForm_ALEPrint::BeginItem()
{
    // Each job starts with closed tables and m_printable false, so any early return or exception
    // leaves PrintBody printing nothing and EndItem only closing tables. The estimate row is
    // looked up in the global EstimateTable first; the title and header block later read that row.
    closeTables();
    m_printable = false;
    WorksheetPageNo = 1;
    CoverageDeductible = 0;
    const bool estimateRowFound = EstimateTable && findById(*EstimateTable, Id);
    ClaimFolder = GetClaimFolder();
    EstId = Id;
    try {
        TblALE.SetDatabaseName(ClaimFolder);
        TblALE.SetTableName("Estimate.db");
        TblAleCats.SetDatabaseName(ClaimFolder);
        TblAleCats.SetTableName("ALECATS.DB");
        TblAleItems.SetDatabaseName(ClaimFolder);
        TblAleItems.SetTableName("ALEITEMS.DB");
        TblAleItems.SetFiltered(false);

        OpenTableOrAbort(&TblALE, kIdent);
        // Without its row here and in the global table the item would total, edit and post
        // whatever row the tables stand on, under another estimate's header.
        if (!estimateRowFound || !findById(TblALE, EstId)) {
            char text[64];
            std::snprintf(text, sizeof text, "Can not find ALE %d", EstId);
            ui::showError(text);
            closeTables();
            return;
        }
        // The claims row is put into edit mode here and stays there until EndItem posts it.
        AbortIfFailed(EditTableGuarded(ClaimsTable, kIdent));
        OpenTableOrAbort(&TblAleCats, kIdent);
        OpenTableOrAbort(&TblAleItems, kIdent);
        CoverageTable.SetDatabaseName(EstimateTable->DatabaseName());
        CoverageTable.SetTableName("coverage.db");
        OpenTableOrAbort(&CoverageTable, kIdent);
        // The estimate row stays in edit mode from here until EndItem posts it; the ApplyCoverage
        // clear below and TotalALEItems' writes all happen inside this edit.
        AbortIfFailed(EditTableGuarded(&TblALE, kIdent));

        // The coverage row keeps its mark: cleared here, it would stay free whenever the job
        // fails before EndItem sets it again. EndItem writes the state reached.
        if (TblALE.FieldByName("ApplyCoverage").AsBoolean() &&
            !findById(CoverageTable, int(fieldFloat(TblALE, "coverage"))))
            TblALE.FieldByName("ApplyCoverage").SetAsBoolean(false);

        // Leaves the items table on the first category's items of this estimate, zero amounts
        // included.
        TblAleCats.First();
        if (!TblAleCats.Eof())
            filterItems(false);

        // A claim folder without the advances table gets an empty copy; a failed copy raises a
        // silent database error, which the catch below turns into closed tables and a rethrow.
        if (!estimate::DatabaseHasTable(ClaimFolder, "ALEAdvances.db") &&
            !CopyEmptyClaimComponent(ClaimFolder, "ALEAdvances.*"))
            RaiseSilentDatabaseError();
        Tbl_AleAdvances.SetDatabaseName(ClaimFolder);
        Tbl_AleAdvances.SetTableName("ALEAdvances.db");
        Tbl_AleAdvances.SetFiltered(false);
        OpenTableOrAbort(&Tbl_AleAdvances, kIdent);
        // The payment the claim block deducts is listed as an advance. Mounting gives a claim
        // without the table an empty one from the templates, so "no advance of this estimate"
        // stands for the missing table here.
        const double payment = fieldFloat(TblALE, "Payment");
        // Because the row is looked for first, running the job again finds the advance it added
        // and does not add a second one.
        if (payment > 0 && !hasAdvanceOf(Tbl_AleAdvances, EstId)) {
            AbortIfFailed(AppendTableGuarded(&Tbl_AleAdvances, kIdent));
            Tbl_AleAdvances.FieldByName("EstID").SetAsInteger(EstId);
            Tbl_AleAdvances.FieldByName("AdvDate").SetAsDateTime(QDateTime::currentDateTime());
            Tbl_AleAdvances.FieldByName("Description").SetAsString("Previous Advance");
            Tbl_AleAdvances.FieldByName("Amount").SetAsCurrency(payment);
            AbortIfFailed(PostTableGuarded(&Tbl_AleAdvances, kIdent));
        }
        // From here the advances table shows only this estimate's rows, which is what
        // printAdvances lists.
        Tbl_AleAdvances.SetFilter("EstID = " + std::to_string(EstId));
        Tbl_AleAdvances.SetFiltered(true);
        Tbl_AleAdvances.First();

        HelpContext = GetHelpTopic("ALE Overview");
        TotalALEItems();
    } catch (...) {
        closeTables();
        throw;
    }
    // Reached only when every step above succeeded.
    m_printable = true;
}

void TForm_ALEPrint::TotalALEItems()
{
    // Opens its own copy of ALEITEMS.DB filtered by estimate only, so every category counts and
    // TblAleItems' position and filter are untouched. Example: actual items 3,500.00 and normal
    // 1,000.00 store RCV 3,500.00, Nonrecoverable 1,000.00 and ACV 2,500.00; unlike the claim
    // block, ACV here can be negative. The writes need TblALE in edit mode, which BeginItem sets
    // first.
    TGuardedTable items(OpenTableOrAbort(ClaimFolder, "ALEITEMS.DB", kIdent, true));
    items->SetFilter("(Estid = " + std::to_string(EstId) + ")");
    items->SetFiltered(true);
    double actual = 0, normal = 0;
    for (items->First(); !items->Eof(); items->Next()) {
        actual += fieldFloat(*items, "actual");
        normal += fieldFloat(*items, "normal");
    }
    actual = RoundDecimal(actual, 2);
    normal = RoundDecimal(normal, 2);
    TblALE.FieldByName("RCV").SetAsCurrency(actual);
    TblALE.FieldByName("Nonrecoverable").SetAsCurrency(normal);
    TblALE.FieldByName("ACV").SetAsCurrency(RoundDecimal(actual - normal, 2));
    items.close(kIdent);
}

void TForm_ALEPrint::EndItem()
{
    // A BeginItem that did not finish leaves nothing to post; its tables are only closed.
    if (!m_printable) {
        closeTables();
        return;
    }
    // Cleared before posting: if a post below fails, a later EndItem or the destructor only closes
    // the tables.
    m_printable = false;
    AbortIfFailed(PostTableGuarded(ClaimsTable, kIdent));
    AbortIfFailed(PostTableGuarded(&TblALE, kIdent));
    AbortIfFailed(PostTableGuarded(&TblAleItems, kIdent));
    AbortIfFailed(CloseTableGuarded(&TblAleItems, kIdent));
    AbortIfFailed(CloseTableGuarded(&TblAleCats, kIdent));
    AbortIfFailed(CloseTableGuarded(&Tbl_AleAdvances, kIdent));

    // The state the estimate's coverage link ends in: the linked row in use, or no coverage
    // applied when the link names no row. A row already marked is left as it is.
    if (TblALE.FieldByName("ApplyCoverage").AsBoolean()) {
        if (findById(CoverageTable, int(fieldFloat(TblALE, "coverage")))) {
            if (!CoverageTable.FieldByName("InUse").AsBoolean()) {
                AbortIfFailed(EditTableGuarded(&CoverageTable, kIdent));
                CoverageTable.FieldByName("InUse").SetAsBoolean(true);
                AbortIfFailed(PostTableGuarded(&CoverageTable, kIdent));
            }
        } else {
            // The estimate row was posted above, so it needs a fresh edit to change ApplyCoverage.
            AbortIfFailed(EditTableGuarded(&TblALE, kIdent));
            TblALE.FieldByName("ApplyCoverage").SetAsBoolean(false);
            AbortIfFailed(PostTableGuarded(&TblALE, kIdent));
        }
    }
    AbortIfFailed(CloseTableGuarded(&TblALE, kIdent));
    AbortIfFailed(CloseTableGuarded(&CoverageTable, kIdent));
}

// --- Body ------------------------------------------------------------------------------------

void TForm_ALEPrint::PrintBody(TBaseReport& Report)
{
    if (!m_printable)
        return;
    // The drawing state, font and bold are reset so the worksheet does not inherit them from
    // whatever printed before.
    ResetDrawingState(Report);
    Report.SetFont(estimateprint::kReportFont, 10);
    Report.SetBold(false);
    ReportShell1.Execute(Report);
}

void TForm_ALEPrint::SetUpShells()
{
    using Shell = report::TReportShell;
    ReportShell1.Reprint = true;
    ReportShell1.DetailShell = &DetailShell1;
    // Room for the blank line, the category row and its first item: a category never stands
    // alone at the foot of a page.
    ReportShell1.RowSection.minLines = 3;
    ReportShell1.ReportBefore = [this](TBaseReport& R, Shell&) { ReportShell1ReportBefore(R); };
    ReportShell1.PageBefore = [this](TBaseReport& R, Shell&) { ReportShell1PageBefore(R); };
    ReportShell1.GroupBeforeFirst = [this](TBaseReport& R, Shell&) { ReportShell1GroupBeforeFirst(R); };
    // Returning with Valid false ends the groups once no category is left. On a reprint, where the
    // shell repeats the group heading at the top of a new page, the heading is marked
    // "(Continued)".
    ReportShell1.RowPrint = [this](TBaseReport& R, Shell& S, bool& Valid) {
        if (TblAleCats.Eof()) {
            Valid = false;
            return;
        }
        ReportShell1RowPrint(R, S.Reprinting());
    };
    ReportShell1.GroupAfter = [this](TBaseReport&, Shell&, bool& Valid) { ReportShell1GroupAfter(Valid); };
    ReportShell1.GroupAfterLast = [this](TBaseReport& R, Shell&) { ReportShell1GroupAfterLast(R); };
    ReportShell1.ReportAfter = [this](TBaseReport&, Shell&) { ReportShell1ReportAfter(); };
    // Each detail row prints the current item; RowAfter then moves on to the next item with a
    // nonzero amount.
    DetailShell1.RowPrint = [this](TBaseReport& R, Shell&, bool&) { DetailShell1RowPrint(R); };
    DetailShell1.RowAfter = [this](TBaseReport&, Shell&, bool& Valid) { DetailShell1RowAfter(Valid); };
}

// The category id is placed into the filter as its field text. With NonZero, items whose normal
// and actual amounts are both zero are left out; without it, all of the category's items of this
// estimate show. Leaves the items table on its first row.
void TForm_ALEPrint::filterItems(bool NonZero)
{
    std::string filter = "(catid = " + fieldText(TblAleCats, "catid") + ") and (Estid = " + std::to_string(EstId) + ")";
    if (NonZero)
        filter += " and ((Normal <> 0.0) or (actual <> 0.0))";
    TblAleItems.SetFilter(filter);
    TblAleItems.SetFiltered(true);
    TblAleItems.First();
}

// Moves from the current category to the first one with an id and at least one nonzero item,
// leaving the items filtered to that category. When none is left it stops at Eof, which RowPrint,
// GroupAfter and DetailShell1RowPrint treat as the end of the worksheet.
void TForm_ALEPrint::seekPrintableCategory()
{
    for (; !TblAleCats.Eof(); TblAleCats.Next()) {
        // A category without an id has no items.
        if (fieldText(TblAleCats, "catid").empty())
            continue;
        filterItems(true);
        if (!TblAleItems.Eof())
            return;
    }
}

// Saves the positions BeginItem left, so ReportAfter can restore them once printing has moved both
// tables.
void TForm_ALEPrint::ReportShell1ReportBefore(TBaseReport&)
{
    m_categoryBookmark = TblAleCats.GetBookmark();
    m_itemBookmark = TblAleItems.GetBookmark();
    TblAleCats.First();
    seekPrintableCategory();
}

void TForm_ALEPrint::ReportShell1PageBefore(TBaseReport& Report)
{
    // WorksheetPageNo starts at 1 in BeginItem and is increased after each footer, so the first
    // page reads "Page: 1".
    SetReportMargins(Report, 0.5, 0.5, 0.5, 0.5);
    PrintClaimPageHeader(Report, estimateprint::PrintedEstimateDate());
    PrintClaimPageFooter(Report, "Page: " + std::to_string(WorksheetPageNo), "ALE-1/" + GetVersionText());
    ++WorksheetPageNo;
    Report.Home();
}

// Runs once before the first group and prints nothing when no category has nonzero items. Header
// rows print only for filled fields, and the rental value's basis and source follow only a
// positive monthly rental value.
void TForm_ALEPrint::ReportShell1GroupBeforeFirst(TBaseReport& Report)
{
    if (TblAleCats.Eof())
        return;
    // With its baseline 0.2 in below the claim header's box the 20 point title would touch the
    // box: its ascent stands a clear 0.15 in below it, and the rows' tops 0.1 in below the
    // title's lowest point.
    const double L = Report.MarginLeft();
    Report.SetFont(estimateprint::kReportFont, 20);
    Report.SetBold(true);
    const double baseline = Report.MarginTop() + 0.15 + Report.FontAscent();
    const double titleBottom = baseline + Report.FontDescent();
    Report.GotoXY(L, baseline);
    Report.PrintCenter(fieldText(*EstimateTable, "Description"), Report.PageWidth() / 2);
    Report.SetFont(estimateprint::kReportFont, 10);
    Report.SetBold(false);
    // The rows start one line ascent below a point 0.1 in under the title's lowest point, so the
    // title's descenders stay clear of them.
    Report.GotoXY(L, titleBottom + 0.1 + Report.FontAscent());
    applyTabs(Report, headerBlockTabs());

    db::TTable& e = *EstimateTable;
    auto row = [&](const char* Label, const std::string& Value) {
        Report.PrintTab(Label);
        Report.PrintTab(":");
        Report.PrintTab(Value);
        Report.NewLine();
    };
    if (const double v = fieldFloat(e, "InsuredIncome"); v > 0)
        row("Insured Annual Income", money(v));
    if (const std::string v = fieldText(e, "Residents"); !v.empty())
        row("Family Members Residing at Location", v);
    if (const double v = fieldFloat(e, "costofrepairs"); v > 0)
        row("Estimated Cost of Repairs to Risk", money(v));
    if (const std::string v = fieldText(e, "timetorepair"); !v.empty())
        row("Estimate Time to Restore Risk", v);
    if (const std::string v = fieldText(e, "timeagreedwith"); !v.empty())
        row("Time To Repair Agreed With", v);
    if (const double v = fieldFloat(e, "monthlyfrv"); v > 0) {
        row("Monthly Fair Rental Value", money(v));
        row("Basis of Fair Rental Value", fieldText(e, "frvbasis"));
        row("Source of Fair Rental Value", fieldText(e, "frvsource"));
    }
    Report.NewLine();
}

void TForm_ALEPrint::ReportShell1RowPrint(TBaseReport& Report, bool Reprinting)
{
    // A page that ends after a category's last item starts with the next category, not with
    // a repeat of this one over nothing.
    if (Reprinting && (TblAleItems.Eof() || TblAleItems.RecNo() >= TblAleItems.RecordCount()))
        return;
    applyTabs(Report, categoryTabs());
    Report.NewLine();
    Report.SetBold(true);
    // The bold heading row names the category above the two amount columns.
    Report.PrintTab(fieldText(TblAleCats, "category") + (Reprinting ? " (Continued)" : ""));
    Report.PrintTab("NORMAL");
    Report.PrintTab("ACTUAL");
    Report.SetBold(false);
    Report.NewLine();
}

void TForm_ALEPrint::DetailShell1RowPrint(TBaseReport& Report)
{
    // The shell prints one detail row before asking: nothing when no category is left.
    if (TblAleCats.Eof() || TblAleItems.Eof())
        return;
    applyTabs(Report, itemTabs());
    Report.PrintTab(fieldText(TblAleItems, "Title"));
    Report.PrintTab(money(fieldFloat(TblAleItems, "normal")));
    Report.PrintTab(money(fieldFloat(TblAleItems, "actual")));
    Report.NewLine();
}

// Steps past items whose normal and actual amounts are both zero. Valid false ends the category's
// detail rows when the items run out.
void TForm_ALEPrint::DetailShell1RowAfter(bool& Valid)
{
    if (TblAleItems.Eof()) {
        Valid = false;
        return;
    }
    do
        TblAleItems.Next();
    while (!TblAleItems.Eof() && fieldFloat(TblAleItems, "normal") == 0 && fieldFloat(TblAleItems, "actual") == 0);
    Valid = !TblAleItems.Eof();
}

// Moves to the next printable category; Valid false ends the report's groups when none is left.
void TForm_ALEPrint::ReportShell1GroupAfter(bool& Valid)
{
    if (TblAleCats.Eof()) {
        Valid = false;
        return;
    }
    TblAleCats.Next();
    seekPrintableCategory();
    Valid = !TblAleCats.Eof();
}

void TForm_ALEPrint::ReportShell1ReportAfter()
{
    // Falls back to the first category when the saved bookmark no longer holds.
    if (TblAleCats.BookmarkValid(m_categoryBookmark))
        TblAleCats.GotoBookmark(m_categoryBookmark);
    else
        TblAleCats.First();
    // The items are refiltered with zero amounts included, as BeginItem left them, before the
    // saved item bookmark is tried. Both bookmarks are then cleared so a later job does not reuse
    // them.
    if (!TblAleCats.Eof() && !fieldText(TblAleCats, "catid").empty()) {
        filterItems(false);
        if (TblAleItems.BookmarkValid(m_itemBookmark))
            TblAleItems.GotoBookmark(m_itemBookmark);
    }
    m_categoryBookmark = {};
    m_itemBookmark = {};
}

// --- Closing part ----------------------------------------------------------------------------

void TForm_ALEPrint::printAdvances(TBaseReport& Report)
{
    // Nothing prints when this estimate has no advances. Each amount carries a leading minus
    // because the claim block deducts it, and the first column stays blank under the "Advances"
    // heading.
    Tbl_AleAdvances.First();
    if (Tbl_AleAdvances.Eof())
        return;
    applyTabs(Report, advancesHeaderTabs());
    Report.NewLine();
    Report.SetBold(true);
    Report.PrintTab("Advances");
    Report.PrintTab("DATE");
    Report.PrintTab("DESCRIPTION");
    Report.PrintTab("AMOUNT");
    Report.SetBold(false);
    Report.NewLine();
    applyTabs(Report, advancesRowTabs());
    for (; !Tbl_AleAdvances.Eof(); Tbl_AleAdvances.Next()) {
        Report.PrintTab("");
        Report.PrintTab(fieldText(Tbl_AleAdvances, "AdvDate"));
        Report.PrintTab(fieldText(Tbl_AleAdvances, "Description"));
        Report.PrintTab("-" + money(fieldFloat(Tbl_AleAdvances, "Amount")));
        Report.NewLine();
    }
    Report.NewLine();
}

void TForm_ALEPrint::ReportShell1GroupAfterLast(TBaseReport& Report)
{
    printAdvances(Report);

    bool apply = false;
    double limit = 0;
    // Fills CoverageDeductible, which decides both whether the claim block has a deductible row
    // and how many lines are reserved for the block below.
    estimate::GetCurrentCoverageTerms(apply, limit, CoverageDeductible);

    const double payment = fieldFloat(TblALE, "Payment");
    applyTabs(Report, totalsTabs());
    report::TMemoBuf notes;
    notes.SetText(fieldText(TblALE, "notes"));
    // The notes are measured across tabs 1 to 3 with the same inset they print with, so m matches
    // the lines they will take.
    setNotesSpan(notes, Report.TabStart(1), Report.TabEnd(3));
    const int m = notes.Text().empty() ? 0 : Report.MemoLines(notes);

    // n counts the claim block's lines, with one more for each optional row. Together with the
    // notes' m lines and 9 more, the block, notes and signature are kept on one page. Example: 4
    // note lines and a deductible but no payment need 4 + 6 + 9 = 19 lines, or a new page starts.
    const int n = 5 + (CoverageDeductible > 0 ? 1 : 0) + (payment > 0 ? 1 : 0);
    if (estimateprint::LinesLeftCounted(Report) < m + n + 9)
        Report.NewPage();
    // The totals tabs are applied again in case a new page has just started.
    applyTabs(Report, totalsTabs());

    Report.SetBold(true);
    Report.NewLine();
    const std::vector<ALEClaimLine> lines = ALEClaimBlock(
        fieldFloat(TblALE, "Nonrecoverable"), fieldFloat(TblALE, "RCV"), CoverageDeductible, payment);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0)
            Report.NewLine();
        Report.PrintTab(lines[i].Label);
        Report.PrintTab(lines[i].Normal);
        Report.PrintTab(lines[i].Amount);
    }
    Report.SetBold(false);
    Report.NewLine();
    // Marks the notes box's top edge before the two blank lines, so the box opens with room above
    // the first note line.
    const double top = Report.YPos();
    Report.NewLine();
    Report.NewLine();

    if (m > 0)
        printNotes(Report, notes.Text(), top);

    // Moves down until two lines are left, so the signature lines sit at the foot of the last
    // page.
    while (estimateprint::LinesLeftCounted(Report) > 2)
        Report.NewLine();
    const double L = Report.MarginLeft();
    Report.PrintLeft("ADJUSTER: ___________________________________", L + 0.01);
    Report.PrintRight("DATE: ___________________", Report.PageWidth() - (Report.MarginRight() + 0.01));
}

// Prints the notes one memo line at a time and draws a box around what each page holds. When a
// line is the page's last, that page's box is closed at the line's bottom before printing, and Top
// moves to the next page's first line.
void TForm_ALEPrint::printNotes(TBaseReport& Report, const std::string& Text, double Top)
{
    Report.SetFontColor(report::kBlack);
    Report.SetBrushStyle(report::BrushStyle::Clear);
    const double L = Report.MarginLeft();
    const double right = Report.PageWidth() - Report.MarginRight();
    report::TMemoBuf notes;
    notes.SetText(Text);
    setNotesSpan(notes, L, right);
    // Line by line: notes that run onto a new page are outlined on each page they print on.
    bool pageHasLines = false;
    while (!notes.Empty()) {
        if (Report.LinesLeft() == 0) {
            // The page's last line: the line break after it starts the next page.
            Report.Rectangle(L, Top, right, Report.LineBottom());
            Report.PrintMemo(notes, 1, false);
            Top = Report.LineTop();
            pageHasLines = false;
        } else {
            Report.PrintMemo(notes, 1, false);
            pageHasLines = true;
        }
    }
    // A last page whose lines were already closed in the loop has its box drawn, so nothing more
    // is drawn.
    if (!pageHasLines)
        return;
    if (Report.LinesLeft() == 0) {
        Report.Rectangle(L, Top, right, Report.LineBottom());
        return;
    }
    // After the line break, the box ends at the current y. The line top and x are put back after
    // drawing, so later printing starts where the line break left it.
    Report.NewLine();
    const double lineTop = Report.LineTop(), x = Report.XPos();
    Report.Rectangle(L, Top, right, Report.YPos());
    Report.SetLineTop(lineTop);
    Report.SetXPos(x);
}
