/*
 * Prints a contractor estimate. It prepares the options and tables for the chosen estimate, then
 * drives the report shells that print the cover, each area with its repair lines, and the
 * appendices. The constructor builds and connects the option controls, then links MasterShell1,
 * one row per area, to DetailShell2, one row per repair line, through callbacks. Simplified format
 * runs the MasterShellWaste pair instead. For each item, BeginItem resets the counters and page
 * kind, PrintHeader and PrintFooter frame each page, and PrintBody picks and runs a shell pair.
 */
#include "contractorprint/ContEstPrint.h"
#include "estimateprint/CoverDiagramChoice.h"
#include "estimateprint/AppendixFields.h"
#include "contractorprint/ContEstSimplified.h"

#include "datastore/ClaimGlobals.h"
#include "datastore/Misc_Funcs.h"
#include "datastore/Qjvdata.h"
#include "datastore/TableGuards.h"
#include "datastore/UserPrefs.h"
#include "estimate/Recalc.h"
#include "estimate/TableStores.h"
#include "estimateprint/EstimateTables.h"
#include "forms/Header.h"
#include "platform/db/Table.h"
#include "platform/text/Cp1252.h"
#include "printbase/ClaimPageFrame.h"
#include "printbase/Common.h"
#include "printbase/DrawingState.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>

#include <algorithm>

using namespace contractorprint;
using estimateprint::BodyTables;
using estimateprint::FreePrintedEstimateTotals;
using estimateprint::LoadAuditPriceList;
using estimateprint::PrintedEstimateDate;
using estimateprint::PrintPageKindFooter;
using estimateprint::SelectPrintedEstimate;

namespace contractorprint {
// 1 while the cover page is printing; PrintFooter sets it back to 0 after the first footer.
std::uint8_t EstimatePageKind = 0;
// Shading percent, set to the shading item index times 5. For example, item 2 gives 10, and
// Simplified appendices use 0.
std::uint8_t HeaderShade = 0;
}  // namespace contractorprint

namespace {

// Message id passed to every table open and edit failure in this file.
constexpr int kIdent = kMsgGeneralDatabaseException;

int fieldInt(db::TTable& t, const char* name)
{
    return estimateprint::fieldNumber(t, name);
}

double fieldNum(db::TTable& t, const char* name)
{
    return estimateprint::fieldAmount(t, name);
}

std::string fieldText(db::TTable& t, const char* name)
{
    // A missing field gives an empty string instead of failing.
    db::TField* f = t.FindField(name);
    return f ? f->AsString() : std::string();
}

QString q(const std::string& cp1252)
{
    return text::toQString(cp1252);
}

std::string s(const QString& text)
{
    return text::fromQString(text);
}

}  // namespace

// --- Construction --------------------------------------------------------------------------

TForm_ContEstPrint::TForm_ContEstPrint(QWidget* AOwner, bool SingleArea, int AreaId)
    : TForm_QUEPrint(AOwner), SingleArea(SingleArea), AreaId(AreaId)
{
    setObjectName(QStringLiteral("Form_ContEstPrint"));
    setWindowTitle(QStringLiteral("Contractor Estimate Printing Options"));
    // Controls must exist before the rules connect to them and before formCreate disables the
    // diagram combo.
    buildControls();
    connectRules();
    formCreate();

    MasterShell1.DetailShell = &DetailShell2;
    // The master shell is marked to reprint; reprinted rows reach MasterShell1RowPrint through the
    // flag it receives.
    MasterShell1.Reprint = true;
    MasterShell1.RowSection = {kSetAreaHeader, kFontBody, 1, 0};
    MasterShell1.GroupFooterSection = {kSetAreaTotals, kFontBodyBold, 1, 0};
    DetailShell2.RowSection = {kSetLineItem, kFontBody, 2, 0};
    MasterShell1.BodyBefore = [this](report::TBaseReport& r, report::TReportShell&) { ReportShell1ReportBefore(r); };
    MasterShell1.RowPrint = [this](report::TBaseReport& r, report::TReportShell& sh, bool& v) {
        MasterShell1RowPrint(r, sh.Reprinting(), v);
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
    // The Simplified pair is linked here; its callbacks are connected in connectSimplifiedShells.
    MasterShellWaste.DetailShell = &DetailShellWaste;
    MasterShellWaste.Reprint = true;
    connectSimplifiedShells();
}

TForm_ContEstPrint::~TForm_ContEstPrint()
{
    formDestroy();
}

void TForm_ContEstPrint::formCreate()
{
    for (report::TMemoBuf& m : GroupNotes)
        m.SetText("");
    // Starts disabled and shaded, matching the state CBInfoClick gives it while Building Info is
    // unchecked.
    LUCB->setEnabled(false);
    LUCB->setStyleSheet(QStringLiteral("background-color: palette(button)"));
}

void TForm_ContEstPrint::formDestroy()
{
    // Saves the shading under the key FormShow reads, but only while the group is visible and has
    // a selection.
    if (!RGShading->isHidden() && RGShading->ItemIndex() >= 0)
        WriteUserPref("Est_Print_Shading", std::to_string(RGShading->ItemIndex()));
    // Blocks signals first, so clearing the list does not run LUCBChange during teardown.
    LUCB->blockSignals(true);
    LUCB->clear();
    if (RepItems)
        CloseTableQuietly(RepItems.get());
    RepItems.reset();
    if (TblDiagram)
        CloseTableQuietly(TblDiagram.get());
    for (report::TMemoBuf& m : GroupNotes)
        m.SetText("");
}

// --- Set-up --------------------------------------------------------------------------------

void TForm_ContEstPrint::SetupOptions()
{
    PageControl1->setCurrentIndex(0);
    SelectPrintedEstimate(Id);
    // Must be set before the format rule below runs, because formatSwitched and RGFormatClick
    // depend on it.
    m_contents = !IsNotContentsEstimate();
    DiagramId = -1;
    // Checks flood policy only when a claims row accessor exists and reports a row; otherwise it
    // is false.
    FloodPolicy = common::claimAccess().claimsRow && common::claimAccess().claimsRow() ? IsFloodPolicy() : false;

    db::TTable& e = *EstimateTable;
    TblDiagram = estimateprint::FillCoverDiagramList(*LUCB, e.DatabaseName(), kIdent);

    Cop_Cost->setChecked(true);
    Cop_Blanks->setChecked(false);
    Cop_lines->setChecked(false);

    // Recalculates the estimate before it is put into edit, so the printed totals are current.
    estimate::RecalcEstimate();
    AbortIfFailed(EditTableGuarded(EstimateTable, kIdent));

    for (std::string& t : GroupTitles)
        t.clear();

    // Contents estimates have no UOM or main-dimension cells and always number their lines.
    if (m_contents) {
        for (QCheckBox* c : {CBUOMs, CBMain}) {
            c->setChecked(false);
            c->setEnabled(false);
        }
        CBNum->setChecked(true);
        CBNum->setEnabled(false);
    }

    // The format's rule sets the font and the options that go with it.
    if (RGFormat->ItemIndex() == 0)
        RGFormatClick();
    else
        RGFormat->SetItemIndex(0);
    // Contents hides the building cover items and diagram and renames the appendices to their
    // contents counterparts.
    if (m_contents) {
        Label1->hide();
        Label5->hide();
        for (QCheckBox* c : {CBInfo, CBVal}) {
            c->setChecked(false);
            c->hide();
        }
        LUCB->hide();
        DiagramId = -1;
        CBWall->setChecked(false);
        CBTPage->setText(QStringLiteral("Inventory Summary"));
        // Its design width, or what the caption needs where the face is wider.
        CBTPage->setFixedWidth(std::max(110, CBTPage->sizeHint().width()));
        CBAddons->setEnabled(false);
        CBLessTrades->setText(QStringLiteral("Salvage Report"));
        CBLessTrades->setEnabled(false);
        CBWall->setText(QStringLiteral("Mark Non-taxable Items"));
        for (QWidget* w : std::initializer_list<QWidget*>{CBCSI, CBELM, RBUC, RBTC, CBZeros})
            w->setEnabled(false);
        CBTrades->setText(QStringLiteral("Category Breakdown"));
        CBAreaDimSum->setEnabled(false);
    }

    EDB->setText(q(fieldText(e, "DatabaseName")));
    EGMT->clear();
    if (DBRegistry) {
        std::vector<std::string> lists;
        DBRegistry->FindDatabase(lists, fieldText(e, "DatabaseName"));
        for (const std::string& l : lists)
            EGMT->addItem(q(l));
    }
    EGMT->setCurrentIndex(EGMT->count() > 0 ? 0 : -1);

    // The estimate is put into edit again after the audit fields are filled.
    AbortIfFailed(EditTableGuarded(EstimateTable, kIdent));

    // Closes any repairs table from an earlier set-up before opening a new one.
    if (RepItems)
        CloseTableOrAbort(RepItems.get(), kIdent);
    RepItems = std::make_unique<db::TTable>();
    RepItems->SetDatabaseName(GetClaimFolder());
    RepItems->SetTableName("repairs.db");
    // Limits repairs.db in the claim folder to rows of this estimate, by its UniqueTransaction.
    RepItems->SetFilter("Estimate = " + std::to_string(fieldInt(e, "UniqueTransaction")));
    RepItems->SetFiltered(true);
    OpenTableOrAbort(RepItems.get(), kIdent);
}

// --- The item in the job -------------------------------------------------------------------

void TForm_ContEstPrint::resetCounters()
{
    LineNo = 0;
    LastPagePrefix = -1;
    // Every page counter starts at 1 and the page prefix at -1 for each printed item.
    std::fill(Counters.begin(), Counters.end(), 1);
    ItemNo = 1;
}

void TForm_ContEstPrint::BeginItem()
{
    SelectPrintedEstimate(Id);
    resetCounters();
    // Page kind 1 marks the first page as the cover when a cover is printed.
    EstimatePageKind = CBCover->isChecked() ? 1 : 0;
}

void TForm_ContEstPrint::EndItem()
{
    FreePrintedEstimateTotals();
}

void TForm_ContEstPrint::PrintHeader(report::TBaseReport& Report)
{
    SetReportMargins(Report, 0.5, 0.5, 0.5, 0.5);
    // A custom header is used only on the cover page and only when the Header-Choice preference is
    // not 0.
    if (EstimatePageKind == 1 && ReadUserPrefInt("Header-Choice", 0) != 0)
        PrintCustomHeader(Report);
    else
        PrintClaimPageHeader(Report, PrintedEstimateDate());
    // Adds a quarter inch below whichever header was drawn.
    Report.SetMarginTop(Report.MarginTop() + 0.25);
    Report.ResetSection();
    PageHasLines = false;
    PageFresh = true;
    LineOnPage = false;
}

void TForm_ContEstPrint::PrintFooter(report::TBaseReport& Report)
{
    // Simplified pages get their own footer with the insured name, today's date and a page number.
    // The method advances that page number itself.
    if (RGFormat->ItemIndex() == 2) {
        Report.PushFont();
        Report.SetFont(ReportFontName, 10);
        Report.ClearTabs();
        const double y = Report.PageHeight() - Report.MarginBottom() + 0.1;
        std::string insured;
        if (common::claimAccess().claimsRow && common::claimAccess().claimsRow())
            GetInsuredName(1, true, insured);
        Report.PrintXY(Report.MarginLeft() + 0.01, y, insured);
        Report.SetYPos(y);
        Report.PrintRight(db::shortDateText(QDate::currentDate()), Report.MarginLeft() + 5.5);
        Report.PrintRight("Page: " + std::to_string(BodyPageNo()), 8.0);
        ++BodyPageNo();
        Report.PopFont();
        return;
    }
    const std::uint8_t kind = EstimatePageKind;
    // Other formats print a footer for the page kind. Clearing kind 1 afterwards limits the cover
    // footer to one page.
    PrintPageKindFooter(Report, ContractorPageKinds(m_contents), kind, Counters, CBBreak->isChecked(), PagePrefix);
    if (kind == 1)
        EstimatePageKind = 0;
}

// --- The body ------------------------------------------------------------------------------

void TForm_ContEstPrint::RunShells(report::TBaseReport& Report)
{
    if (RGFormat->ItemIndex() == 2)
        MasterShellWaste.Execute(Report);
    else
        MasterShell1.Execute(Report);
}

void TForm_ContEstPrint::PrintBody(report::TBaseReport& Report)
{
    // An empty diagram choice means no diagram is printed.
    if (LUCB->currentText().isEmpty())
        DiagramId = -1;
    if (CBGMT->isChecked())
        LoadAuditPriceList(s(EDB->text()), s(EGMT->currentText()));
    BodyTables tables(CBOrder->isChecked() ? "UserOrder" : "ScreenOrder", RoofTable);
    // With no areas the Estimate section is switched off, and the shell callbacks then print no
    // area or line rows.
    if (tables.Areas().IsEmpty())
        CBEst->setChecked(false);
    RunShells(Report);
}

void TForm_ContEstPrint::ReportShell1ReportBefore(report::TBaseReport& Report)
{
    ResetDrawingState(Report);
    // A negative index, meaning none selected, clamps to 0; for example, index 3 gives 15.
    HeaderShade = std::uint8_t(std::max(0, RGShading->ItemIndex()) * 5);
    SaveContTabSets(Report, !IsNotContentsEstimate(), Columns(), HeaderShade);
    SaveContFonts(Report, ReportFontName, CBELM->isChecked());
    if (CBCover->isChecked()) {
        PrintCoverPage(Report);
        // A page break follows the cover only if a later section will print.
        for (QCheckBox* c : {CBEst, CBTPage, CBAddons, CBRemprot, CBLessTrades, CBTrades, CBAST, CBAreaDimSum})
            if (c->isChecked()) {
                Report.NewPage();
                break;
            }
    }
    // Rewinds the areas so the master shell starts from the first area.
    if (estimate::AreasTable)
        estimate::AreasTable->First();
}

void TForm_ContEstPrint::ReportShell1GroupAfter(report::TBaseReport&, bool& Valid)
{
    estimate::TAreaTable* areas = estimate::AreasTable;
    if (!areas) {
        Valid = false;
        return;
    }
    areas->Next();
    // Advances to the next area and continues only while areas remain and the Estimate section is
    // on.
    Valid = !areas->Eof() && CBEst->isChecked();
}

void TForm_ContEstPrint::DetailShell2BodyBefore(report::TBaseReport&)
{
    estimate::TAreaTable* areas = estimate::AreasTable;
    if (!areas || areas->Eof())
        return;
    const int area = fieldInt(*areas, "UniqueTransaction");
    // Restricts repairs to the current area's id and starts from its first line.
    RepairsTable->SetRange({db::Variant(area)}, {db::Variant(area)});
    RepairsTable->First();
}

void TForm_ContEstPrint::DetailShell2RowBefore(report::TBaseReport&, bool& Valid)
{
    // A line row prints only while the Estimate section is on and both area and repair cursors
    // have rows left.
    Valid = CBEst->isChecked() && estimate::AreasTable && !estimate::AreasTable->Eof() && !RepairsTable->Eof();
}

void TForm_ContEstPrint::DetailShell1RowAfter(report::TBaseReport&, bool& Valid)
{
    // A row that did not fit stays current for the next page.
    if (RowDeferred)
        RowDeferred = false;
    else
        RepairsTable->Next();
    Valid = !RepairsTable->Eof();
}

void TForm_ContEstPrint::ReportShell1ReportAfter(report::TBaseReport& Report)
{
    // Simplified appendices use no shading; other formats recompute it from the shading group.
    HeaderShade = RGFormat->ItemIndex() == 2 ? 0 : std::uint8_t(std::max(0, RGShading->ItemIndex()) * 5);
    Report.ResetSection();
    if (CBTPage->isChecked())
        PrintTotalPage(Report);
    if (CBAddons->isChecked() && EstimateTable && HasAdditionalItems(*EstimateTable))
        PrintAdditionalItemsReport(Report, false);
    if (CBRemprot->isChecked() && EstimateTable && fieldNum(*EstimateTable, "RemovalProtection") > 0)
        PrintAdditionalItemsReport(Report, true);
    if (CBLessTrades->isChecked()) {
        if (m_contents)
            PrintSalvageReport(Report);
        else
            PrintExcludedTradesReport(Report, "ITEMS EXCLUDED FROM CONTRACTOR", "OVERHEAD AND PROFIT");
    }
    if (CBTrades->isChecked()) {
        // Detailed is chosen by the selected button's caption, the same test OptionsText uses to
        // store RBDetailed.
        const bool detailed = RGTradeBrkDwn->ItemIndex() >= 0 &&
                              RGTradeBrkDwn->Button(RGTradeBrkDwn->ItemIndex())->text() == QLatin1String("Detailed");
        const char* title = m_contents ? (detailed ? "DETAILED CONTENTS SUMMARY" : "CONTENTS SUMMARY")
                                       : (detailed ? "DETAILED TRADE BREAKDOWN" : "TRADE BREAKDOWN SUMMARY");
        PrintTradeBreakdown(Report, detailed, title);
    }
    if (CBAST->isChecked())
        PrintAreaSummary(Report);
    if (CBAreaDimSum->isChecked())
        PrintAreaDimensionSummary(Report);
}

bool TForm_ContEstPrint::HasAdditionalItems(db::TTable& Estimate)
{
    // Uses the base estimate print's test for additional items.
    return TForm_EstimatePrint::HasAdditionalItems(Estimate);
}

// --- Spacer lines --------------------------------------------------------------------------

void TForm_ContEstPrint::setFontAndLine(report::TBaseReport& Report, double Size)
{
    Report.SetFont(ReportFontName, Size);
    Report.ResetLineHeight();
}

void TForm_ContEstPrint::PrintSpacerLine(report::TBaseReport& Report)
{
    // Double spacing adds a 4-point line of 21 tabs, one blank row spanning the columns, and then
    // restores the font and line height.
    if (!CBDSpace->isChecked())
        return;
    Report.PushFont();
    setFontAndLine(Report, 4);
    Report.Println(std::string(21, '\t'));
    Report.PopFont();
    Report.ResetLineHeight();
}

void TForm_ContEstPrint::PrintSimplifiedSpacer4(report::TBaseReport& Report)
{
    // Simplified spacer rows span six cells at 4 points here and at 2 points below.
    contractorprint::PrintSixCellSpacer(Report, ReportFontName, 4);
}

void TForm_ContEstPrint::PrintSimplifiedSpacer2(report::TBaseReport& Report)
{
    contractorprint::PrintSixCellSpacer(Report, ReportFontName, 2);
}

