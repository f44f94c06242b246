/*
 * Prints the statement of loss from the claim folder's SOL.db, which holds one row for each
 * estimate type; each row is picked by a filter. BeginItem opens Coverage.db and SOL.db and must
 * run before any print call. EndItem closes both tables. PrintBody prints the policy lines, then
 * the sections for types 2, 8 and 9, then type 10, then the type 100 recap. SectionTitle and
 * AtPageTop are shared with PrintHeader: after a page break inside a section, the header repeats
 * its band with "(continued)" and the next title skips its leading blank line. Page breaks are
 * decided ahead of time by comparing counted lines with LinesLeft.
 */
#include "docprints/SOLPrint.h"

#include "datastore/ClaimGlobals.h"
#include "datastore/Misc_Funcs.h"
#include "datastore/Qjvdata.h"
#include "datastore/TableGuards.h"
#include "docprints/DocPrintKit.h"
#include "estimate/TableStores.h"
#include "platform/db/Session.h"
#include "platform/fs/NoCase.h"
#include "platform/report/NumberFormat.h"
#include "platform/report/TBaseReport.h"
#include "platform/report/TMemoBuf.h"
#include "platform/text/Cp1252.h"
#include "printbase/ClaimPageFrame.h"

#include <QLabel>
#include <QVBoxLayout>

using report::Justify;
using report::NA;

namespace {

// The compare is case-insensitive through CP-1252 upper-casing, so "yes" and "Yes" match. Any
// other text, including empty, gives false.
bool isYes(const std::string& Text) { return text::upperCp1252(Text) == "YES"; }

// Fallback titles for when no estimate or Coverage.db row supplies one. Any other type, such as
// the recap's 100, gets an empty title.
std::string defaultTitle(int EstimateType)
{
    switch (EstimateType) {
    case 2: return "Coverage A";
    case 8: return "Coverage B";
    case 9: return "Coverage C";
    case 10: return "Coverage D";
    default: return {};
    }
}

}  // namespace

TForm_SOLPrint::TForm_SOLPrint(QWidget* parent) : TForm_QUEPrint(parent)
{
    setObjectName(QStringLiteral("Form_SOLPrint"));
    setWindowTitle(QStringLiteral("Statement of Loss"));
    auto* layout = new QVBoxLayout(this);
    Label1 = new QLabel(QStringLiteral("No Options for Statement of Loss Printing"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    layout->addWidget(Label1);
    layout->addStretch();
}

TForm_SOLPrint::~TForm_SOLPrint() = default;

// Tables are opened in a fixed order. If opening SOL.db throws, Coverage.db is closed before the
// rethrow, so a failed BeginItem leaves neither table open.
void TForm_SOLPrint::BeginItem()
{
    AtPageTop = false;
    SectionTitle.clear();
    const std::string folder = GetClaimFolder();
    CoverageTable.SetDatabaseName(folder);
    CoverageTable.SetTableName("Coverage.db");
    SOLTbl.SetDatabaseName(folder);
    SOLTbl.SetTableName("SOL.db");
    OpenTableOrAbort(&CoverageTable, kMsgGeneralDatabaseException);
    try {
        OpenTableOrAbort(&SOLTbl, kMsgGeneralDatabaseException);
    } catch (...) {
        CloseTableQuietly(&CoverageTable);
        throw;
    }
    // The estimate file is looked up case-insensitively in the native folder. When it is absent,
    // GetEstimateInteger returns false and every section uses defaultTitle.
    NoEstimate = !winfs::ResolveNoCase(db::nativeFolder(folder), "estimate.db").has_value();
    estimate::ApplyClaimCoverageLimits();
    // The limits were written through another dataset.
    CoverageTable.Refresh();
    HelpContext = GetHelpTopic("Statement of Loss Gen");
}

// Closes the tables in the reverse of their opening order. A failed close aborts with the general
// database message.
void TForm_SOLPrint::EndItem()
{
    CloseTableOrAbort(&SOLTbl, kMsgGeneralDatabaseException);
    CloseTableOrAbort(&CoverageTable, kMsgGeneralDatabaseException);
}

// Builds three tab sets before each page. Set 1 is one boxed, centred cell across the full width,
// used for bands. Set 2 is a 2 in label column, a W-4 in text column and a 2 in spare column. Set
// 3 is two 2 in columns, a 1.5 in right-justified amount column and a 2 in spare column. With an
// 8.5 in page and 0.5 in margins, W is 7.5 and set 2's text column is 3.5 in.
void TForm_SOLPrint::PrintHeader(report::TBaseReport& Report)
{
    SetReportMargins(Report, 0.5, 0.5, 0.5, 0.5);
    const double left = Report.MarginLeft();
    const double W = Report.PageWidth() - Report.MarginLeft() - Report.MarginRight();
    Report.ClearTabs();
    Report.SetTab(left, Justify::Center, W, 2, report::BOXLINEALL, 5);
    Report.SaveTabs(1);
    Report.ClearTabs();
    Report.SetTab(left, Justify::Left, 2, 2, 0, 0);
    Report.SetTab(NA, Justify::Left, W - 4, 2, 0, 0);
    Report.SetTab(NA, Justify::Left, 2, 2, 0, 0);
    Report.SaveTabs(2);
    Report.ClearTabs();
    Report.SetTab(left, Justify::Left, 2, 2, 0, 0);
    Report.SetTab(NA, Justify::Left, 2, 2, 0, 0);
    Report.SetTab(NA, Justify::Right, 1.5, 2, 0, 0);
    Report.SetTab(NA, Justify::Left, 2, 2, 0, 0);
    Report.SaveTabs(3);
    // The memo span is set 2's text column inset by 0.02 in on each side. With left 0.5 and W 7.5
    // it runs from 2.52 to 5.98 in. memoLines and printMemo read these values, so they follow the
    // last header printed.
    m_memoStart = left + 2 + 0.02;
    m_memoEnd = left + 2 + (W - 4) - 0.02;

    PrintClaimPageHeader(Report, docprints::TodayText());
    Report.NewLine();
    Report.PushFont();
    Report.SetFont("Arial", 20);
    Report.SetBold(true);
    Report.PrintCenter("STATEMENT OF LOSS", Report.PageWidth() / 2);
    Report.NewLine();
    Report.PrintCenter("CLAIM RECAPITULATION", Report.PageWidth() / 2);
    Report.NewLine();
    Report.PopFont();
    Report.SetFont("Arial", 10);
    Report.SetBold(false);
    Report.NewLine();

    // The policy band opens the statement's own first page, wherever it falls in the job.
    if (PageNo == 1)
        printBand(Report, "Policy Information");
    else if (!SectionTitle.empty())
        printBand(Report, SectionTitle + " (continued)");
    // Lets the next section title skip its blank line, because it is the first thing on the page.
    AtPageTop = true;
}

void TForm_SOLPrint::PrintFooter(report::TBaseReport& Report)
{
    PrintClaimPageFooter(Report, "Page: " + std::to_string(Report.CurrentPage()), "SOL-1/" + GetVersionText());
}

// Prints a bold boxed title in set 1, followed by a blank line. It leaves set 1 active, so callers
// restore their own tab set afterwards.
void TForm_SOLPrint::printBand(report::TBaseReport& Report, const std::string& Title)
{
    Report.RestoreTabs(1);
    Report.SetBold(true);
    Report.PrintTab(Title);
    Report.SetBold(false);
    Report.NewLine();
    Report.NewLine();
}

// Prints the policy type on every run; the policy number and term print only when their fields are
// non-empty. The term joins the two dates with " to " even when policyto is empty. Each section is
// preceded by clearing SectionTitle, so a page break taken before a section's own title does not
// repeat the previous section's "(continued)" band.
void TForm_SOLPrint::PrintBody(report::TBaseReport& Report)
{
    docprints::ResetDrawingState(Report);
    Report.SetFont("Arial", 10);
    Report.SetBold(false);
    // Clears AtPageTop, because any printed policy line means a later section title is no longer
    // first on the page.
    auto labelled = [&](const std::string& Label, const std::string& Text) {
        Report.SetBold(true);
        Report.PrintTab(Label);
        AtPageTop = false;
        Report.SetBold(false);
        Report.PrintTab(Text);
        Report.NewLine();
    };
    Report.RestoreTabs(2);
    labelled("Policy Type:", docprints::ClaimText("typeofpolicy"));
    const std::string number = docprints::ClaimText("policyNumber");
    if (!number.empty())
        labelled("Policy Number:", number);
    const std::string from = docprints::ClaimText("policyfrom");
    if (!from.empty())
        labelled("Policy Term:", from + " to " + docprints::ClaimText("policyto"));

    for (int type : {2, 8, 9}) {
        SectionTitle.clear();
        PrintCoverage(Report, type);
    }
    SectionTitle.clear();
    PrintAleCoverage(Report);
    SectionTitle.clear();
    PrintRecap(Report);
    // selectRow leaves its filter on, so the table is unfiltered here once every section has used
    // it.
    SOLTbl.SetFiltered(false);
}

// Filters SOL.db to one estimate type and moves to its first row. Returns false when no row
// matches, and the filter stays set.
bool TForm_SOLPrint::selectRow(int EstimateType)
{
    SOLTbl.SetFilter("EstimateType = " + std::to_string(EstimateType));
    SOLTbl.SetFiltered(true);
    SOLTbl.First();
    return !SOLTbl.IsEmpty();
}

// Amounts are rounded to two decimals first, so 0.004 counts as zero. The Replacement text counts
// as data unless it is empty or "Not Applicable".
bool TForm_SOLPrint::RowHasData()
{
    auto nonZero = [&](const char* Name) { return RoundDecimal(docprints::FieldFloat(SOLTbl, Name), 2) != 0; };
    if (nonZero("CoverageAmount") || nonZero("CoverageDeductible"))
        return true;
    const std::string replacement = docprints::FieldText(SOLTbl, "Replacement");
    if (!replacement.empty() && replacement != "Not Applicable")
        return true;
    for (const char* name : {"VRCV", "vdep", "vacv", "rcv", "dep", "rec", "non", "acv", "salvage", "remprot",
                             "payable", "Excess", "Advance1", "Advance2", "payablenow"})
        if (nonZero(name))
            return true;
    return false;
}

// Returns false and leaves Value untouched when estimate.db is missing or EstimateTable is absent
// or inactive. Only the first row with a positive UniqueTransaction of that type is read, and only
// when both its ApplyCoverage and UseOnForms are true.
bool TForm_SOLPrint::GetEstimateInteger(int EstimateType, const std::string& FieldName, int& Value)
{
    if (NoEstimate || !EstimateTable || !EstimateTable->Active())
        return false;
    bool found = false;
    EstimateTable->SetFilter("(UniqueTransaction > 0) and (EstimateType = " + std::to_string(EstimateType) + ")");
    try {
        EstimateTable->SetFiltered(true);
        EstimateTable->First();
        if (!EstimateTable->IsEmpty() && EstimateTable->FieldByName("ApplyCoverage").AsBoolean() &&
            EstimateTable->FieldByName("UseOnForms").AsBoolean()) {
            Value = EstimateTable->FieldByName(FieldName).AsInteger();
            found = true;
        }
    } catch (...) {
        EstimateTable->SetFiltered(false);
        EstimateTable->SetFilter("");
        throw;
    }
    EstimateTable->SetFiltered(false);
    EstimateTable->SetFilter("");
    return found;
}

// The estimate's Coverage integer is the key into Coverage.db. A row with title "A", description
// "Dwelling" and a nonzero parent gives "Subcoverage of A - Dwelling". If no estimate applies or
// the key is not found, the default title is used.
std::string TForm_SOLPrint::sectionTitle(int EstimateType)
{
    int id = 0;
    if (GetEstimateInteger(EstimateType, "Coverage", id) && CoverageTable.FindKey({db::Variant(id)})) {
        const std::string title = docprints::FieldText(CoverageTable, "title") + " - " +
                                  docprints::FieldText(CoverageTable, "description");
        if (docprints::FieldFloat(CoverageTable, "parent") != 0)
            return "Subcoverage of " + title;
        return title;
    }
    return defaultTitle(EstimateType);
}

// Expects tab set 3 to be active. It fills all four columns (bold block, label, "%m" amount and an
// empty spare) so the line ends in the right place.
void TForm_SOLPrint::printFigure(report::TBaseReport& Report, const std::string& Block, const std::string& Label,
                                 double Amount)
{
    Report.SetBold(true);
    Report.PrintTab(Block);
    Report.SetBold(false);
    Report.PrintTab(Label);
    Report.PrintTab(report::formatNumber("%m", Amount));
    Report.PrintTab("");
    Report.NewLine();
}

// Uses the same text and span as printMemo, so the counted lines equal the printed ones.
int TForm_SOLPrint::memoLines(report::TBaseReport& Report, const std::string& Field)
{
    report::TMemoBuf memo;
    memo.SetText(docprints::FieldText(SOLTbl, Field));
    memo.SetPrintStart(m_memoStart);
    memo.SetPrintEnd(m_memoEnd);
    return Report.MemoLines(memo);
}

void TForm_SOLPrint::printMemo(report::TBaseReport& Report, const std::string& Label, const std::string& Field)
{
    Report.SetBold(true);
    Report.PrintTab(Label);
    Report.SetBold(false);
    report::TMemoBuf memo;
    memo.SetText(docprints::FieldText(SOLTbl, Field));
    memo.SetPrintStart(m_memoStart);
    memo.SetPrintEnd(m_memoEnd);
    Report.PrintMemo(memo, 0, false);
    Report.NewLine();
}

// A null field takes one blank line, or a new page when no line is left. Otherwise the memo plus
// its blank line and label line must fit before the block prints.
void TForm_SOLPrint::printComments(report::TBaseReport& Report, const std::string& Label, const std::string& Field)
{
    if (docprints::FieldNull(SOLTbl, Field)) {
        if (Report.LinesLeft() < 1) {
            Report.NewPage();
            AtPageTop = false;
        } else {
            Report.NewLine();
        }
        return;
    }
    // Example: a 4-line memo with 6 lines left gives 4 + 2 >= 6, so the block moves to a new page.
    if (memoLines(Report, Field) + 2 >= Report.LinesLeft())
        Report.NewPage();
    AtPageTop = false;
    Report.NewLine();
    printMemo(Report, Label, Field);
}

// Counts what the following figure block will print. Base covers the fixed lines. Each positive
// Excess or advance adds one, as do salvage and remprot when WithSalvage is set. Any advance adds
// one more for CLAIM NOW PAYABLE. A "yes" replacement adds 3 for the blank line and the two
// depreciation lines. Non-null notes add their memo lines plus 2. Example: Base 5 with Excess and
// Advance1 positive gives 5+1+1+1 = 8.
int TForm_SOLPrint::linesNeeded(report::TBaseReport& Report, int Base, bool WithSalvage, bool WithReplacement)
{
    auto positive = [&](const char* Name) { return docprints::FieldFloat(SOLTbl, Name) > 0 ? 1 : 0; };
    int n = Base + positive("Excess") + positive("Advance1") + positive("Advance2");
    if (WithSalvage)
        n += positive("salvage") + positive("remprot");
    if (positive("Advance1") || positive("Advance2"))
        ++n;
    if (WithReplacement && isYes(docprints::FieldText(SOLTbl, "Replacement")))
        n += 3;
    if (!docprints::FieldNull(SOLTbl, "enotes"))
        n += memoLines(Report, "enotes") + 2;
    return n;
}

// Prints nothing unless an advance is positive. The recap replaces the dated advance labels with
// totals. CLAIM NOW PAYABLE follows whenever at least one advance printed.
void TForm_SOLPrint::printAdvances(report::TBaseReport& Report, bool Recap)
{
    const double a1 = docprints::FieldFloat(SOLTbl, "Advance1");
    const double a2 = docprints::FieldFloat(SOLTbl, "Advance2");
    if (!(a1 > 0 || a2 > 0))
        return;
    if (a1 > 0)
        printFigure(Report, "",
                    Recap ? "Total Advances:" : "Less Advance on " + docprints::FieldText(SOLTbl, "AdvanceD1") + ":",
                    a1);
    if (a2 > 0)
        printFigure(Report, "",
                    Recap ? "Total Adjustments:"
                          : "Less Advance on " + docprints::FieldText(SOLTbl, "AdvanceD2") + ":",
                    a2);
    printFigure(Report, "", "CLAIM NOW PAYABLE:", docprints::FieldFloat(SOLTbl, "payablenow"));
}

// Under replacement cost, the depreciation line is marked "**" to point at the recoverable and
// non-recoverable split printed after a blank line at the end.
void TForm_SOLPrint::printLossFigures(report::TBaseReport& Report, const std::string& Block, bool Replacement,
                                      bool Recap)
{
    auto field = [&](const char* Name) { return docprints::FieldFloat(SOLTbl, Name); };
    Report.RestoreTabs(3);
    printFigure(Report, Block, "R.C.V.:", field("rcv"));
    printFigure(Report, "", Replacement ? "**Depreciation:" : "Depreciation:", field("dep"));
    printFigure(Report, "", "A.C.V.:", field("acv"));
    if (field("salvage") > 0)
        printFigure(Report, "", "Less Salvage:", field("salvage"));
    printFigure(Report, "", "Less Deductible:", field("CoverageDeductible"));
    if (field("remprot") > 0)
        printFigure(Report, "", "Non-Deductible Items:", field("remprot"));
    printFigure(Report, "", "Claim Payable:", field("payable"));
    if (field("Excess") > 0)
        printFigure(Report, "", "Excess Over Limit:", field("Excess"));
    printAdvances(Report, Recap);
    if (Replacement) {
        Report.NewLine();
        printFigure(Report, "**Depreciation:", "Recoverable:", field("rec"));
        printFigure(Report, "", "Non-recoverable:", field("non"));
    }
}

// Set 2 is restored even when the notes are null, so each section ends with set 2 active.
void TForm_SOLPrint::printEstimateNotes(report::TBaseReport& Report, const std::string& Label)
{
    Report.RestoreTabs(2);
    if (!docprints::FieldNull(SOLTbl, "enotes")) {
        Report.NewLine();
        printMemo(Report, Label, "enotes");
    }
}

// Skips the section when there is no row or RowHasData finds nothing. A page break happens when
// MinLines or fewer lines remain. SectionTitle is set before the title prints, so any break later
// in the section repeats it in the header.
bool TForm_SOLPrint::startCoverage(report::TBaseReport& Report, int EstimateType, int MinLines)
{
    if (!selectRow(EstimateType) || !RowHasData())
        return false;
    if (Report.LinesLeft() <= MinLines)
        Report.NewPage();
    Report.RestoreTabs(1);
    Report.SetBold(true);
    if (!AtPageTop)
        Report.NewLine();
    AtPageTop = false;
    SectionTitle = sectionTitle(EstimateType);
    Report.PrintTab(SectionTitle);
    Report.SetBold(false);
    Report.NewLine();
    Report.NewLine();
    return true;
}

void TForm_SOLPrint::printLabelled(report::TBaseReport& Report, const std::string& Label, const std::string& Text)
{
    Report.SetBold(true);
    Report.PrintTab(Label);
    Report.SetBold(false);
    Report.PrintTab(Text);
    Report.NewLine();
}

// Prints amounts and comments at set 2. The valuation block prints only for a positive VRCV, and
// takes a new page when 3 or fewer lines remain. The loss figures then print, with the replacement
// split only when the Replacement text is "yes".
void TForm_SOLPrint::PrintCoverage(report::TBaseReport& Report, int EstimateType)
{
    if (!startCoverage(Report, EstimateType, 6))
        return;

    auto field = [&](const char* Name) { return docprints::FieldFloat(SOLTbl, Name); };
    Report.RestoreTabs(2);
    printLabelled(Report, "Coverage Amount:", report::formatNumber("%m", field("CoverageAmount")));
    printLabelled(Report, "Coverage Deductible:", report::formatNumber("%m", field("CoverageDeductible")));
    const std::string replacement = docprints::FieldText(SOLTbl, "Replacement");
    if (!replacement.empty())
        printLabelled(Report, "Replacement Cost:", replacement);
    printComments(Report, "Coverage Comments:", "cnotes");

    if (field("VRCV") > 0) {
        if (Report.LinesLeft() <= 3)
            Report.NewPage();
        AtPageTop = false;
        Report.RestoreTabs(3);
        printFigure(Report, "Property Valuation", "R.C.V.:", field("VRCV"));
        printFigure(Report, "", "Depreciation:", field("vdep"));
        printFigure(Report, "", "A.C.V.:", field("vacv"));
        Report.RestoreTabs(2);
        printComments(Report, "Valuation Comments:", "vnotes");
    }

    if (linesNeeded(Report, 5, true, true) >= Report.LinesLeft())
        Report.NewPage();
    AtPageTop = false;
    const bool yes = isYes(replacement);
    printLossFigures(Report, "Estimate of Loss:", yes, false);
    printEstimateNotes(Report, "Estimate Comments:");
}

// A zero coverage amount prints as "Unlimited". Base 3 in linesNeeded counts the three fixed
// figure lines; salvage and replacement lines are left out because this block never prints them.
void TForm_SOLPrint::PrintAleCoverage(report::TBaseReport& Report)
{
    if (!startCoverage(Report, 10, 5))
        return;

    auto field = [&](const char* Name) { return docprints::FieldFloat(SOLTbl, Name); };
    Report.RestoreTabs(2);
    const double limit = field("CoverageAmount");
    printLabelled(Report, "Coverage Amount:", limit == 0 ? std::string("Unlimited") : report::formatNumber("%m", limit));
    printLabelled(Report, "Coverage Deductible:", report::formatNumber("%m", field("CoverageDeductible")));
    printComments(Report, "Coverage Comments:", "cnotes");

    if (linesNeeded(Report, 3, false, false) >= Report.LinesLeft())
        Report.NewPage();
    AtPageTop = false;
    Report.RestoreTabs(3);
    printFigure(Report, "Estimate of Loss:", "A.L.E. Total:", field("rcv"));
    printFigure(Report, "", "Less Deductible:", field("CoverageDeductible"));
    printFigure(Report, "", "Claim Payable:", field("payable"));
    if (field("Excess") > 0)
        printFigure(Report, "", "Excess Over Limit:", field("Excess"));
    printAdvances(Report, false);
    printEstimateNotes(Report, "Estimate Comments:");
}

// Prints only when row 100 exists and has a positive CoverageAmount. The band uses SectionTitle,
// so a later break repeats "Recap of Coverages (continued)". Passing Recap as true turns the
// advance labels into totals.
void TForm_SOLPrint::PrintRecap(report::TBaseReport& Report)
{
    if (!selectRow(100) || !(docprints::FieldFloat(SOLTbl, "CoverageAmount") > 0))
        return;
    Report.NewLine();
    Report.NewLine();
    if (linesNeeded(Report, 5, true, true) >= Report.LinesLeft())
        Report.NewPage();
    SectionTitle = "Recap of Coverages";
    printBand(Report, SectionTitle);
    AtPageTop = false;

    const bool yes = isYes(docprints::FieldText(SOLTbl, "Replacement"));
    printLossFigures(Report, "", yes, true);
    printEstimateNotes(Report, "Recap Comments:");
}
