// The print item of a contractor estimate: a building, contents or A.P.S. estimate priced in
// one replacement-cost column. Its controls are the item's options; the Condensed and Formal
// formats run a master shell over the estimate's areas with a detail shell over each area's
// line items, closed by the estimate totals block and the closing sections.
//
// The area header, line items and area totals are in ContEstBody and ContEstLineItems, the
// closing sections in their own files; the printers are virtual so a test may stand in for one.
// UI thread only; one estimate item prints at a time.
#pragma once

#include "contractorprint/ContEstLayout.h"
#include "estimateprint/EstimatePrint.h"
#include "printbase/QUEPrint.h"
#include "platform/report/TMemoBuf.h"
#include "platform/report/TReportShell.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QTabWidget;

namespace db {
class TTable;
}

namespace contractorprint {

// The page kind of the page being printed and the header shade in percent, shared by every
// contractor estimate print form.
extern std::uint8_t EstimatePageKind;
extern std::uint8_t HeaderShade;

// The replacement cost of the trades that carry no overhead and profit; nothing when that part
// is empty. Opens the estimate's trades.db for the call only.
std::optional<double> NonOhpTrades();

// The removal/protection items, which the deductible does not reduce and which are added after
// it to every final figure: their name on a flood policy and on any other.
std::string NonDeductibleLabel(bool Flood);

}  // namespace contractorprint

// The heading line of a contents grid (cells separated by tabs) and the area totals check's
// error text.
std::string ContentsHeadingText(bool Marker, bool UnitCost);
std::string AreaTotalsErrorText();

class TForm_ContEstPrint : public TForm_QUEPrint {
public:
    TForm_ContEstPrint(QWidget* AOwner, bool SingleArea, int AreaId);
    ~TForm_ContEstPrint() override;

    // --- The item's operations.
    void SetupOptions();
    void SaveOptions(db::TField& Field) override;
    void LoadOptions(db::TField& Field) override;
    void BeginItem() override;
    void EndItem() override;
    void PrintBody(report::TBaseReport& Report) override;
    void PrintFooter(report::TBaseReport& Report) override;
    void PrintHeader(report::TBaseReport& Report) override;
    void FormShow();

    // The options as "EstPrint" INI text, and back (what Save/LoadOptions put in the blob).
    virtual std::string OptionsText() const;
    virtual void SetOptionsText(const std::string& Text);
    bool IsContents() const { return m_contents; }
    contractorprint::ContColumns Columns() const;

    // --- Rules (run on every change of their controls).
    void CBBreakClick(QCheckBox* Sender);
    void RGShadingClick();
    void CBInfoClick();
    void CostClick(int Mode);
    void CB_NoDeductClick();
    void RGFormatClick();
    void CBPrintSpecClick();
    void LUCBChange();

    // --- Controls.
    QTabWidget* PageControl1;
    QWidget *TabEstimate, *TabAudit;
    QGroupBox* GBGeneral;
    TRadioGroup* RGFormat;
    TRadioGroup* RGShading;
    QGroupBox* GroupBox3;
    QCheckBox *CBSOff, *CBDSpace, *CB_NoDeduct;
    QGroupBox* GBCover;
    QCheckBox *CBCover, *CBVital, *CBInfo, *CBVal, *CBRecap, *CBEnote, *CBIns;
    QLabel *Label1, *Label5;
    QComboBox* LUCB;
    QGroupBox* GBEstimate;
    QCheckBox *CBEst, *CBUOMs, *CBMain, *CBBreak, *CBNotes, *CBGnotes, *CBOrder;
    QGroupBox* CostOptions;
    QRadioButton *Cop_Cost, *Cop_Blanks, *Cop_lines;
    QCheckBox* CBNoUnitCost;
    QGroupBox* GroupBox5;
    QCheckBox *CBWall, *CBor, *CBUnotes, *CBELM, *CBCSI, *CBNum, *CBPrintSpec, *CBZeros, *CBDep;
    QRadioButton *RBUC, *RBTC;
    QGroupBox* GroupBox2;
    QCheckBox* CBTPage;
    QGroupBox* GBAppendicies;
    QCheckBox *CBAddons, *CBLessTrades, *CBAST, *CBTrades, *CBAreaDimSum, *CBRemprot;
    TRadioGroup* RGTradeBrkDwn;
    QGroupBox* GBAudit;
    QCheckBox* CBGMT;
    QLabel *Label2, *Label3;
    QLineEdit* EDB;
    QComboBox* EGMT;

    // --- Fields.
    bool SingleArea;
    int AreaId;
    bool FloodPolicy = false;
    int DiagramId = -1;
    std::string ReportFontName = "Arial";
    int CostMode = 0;
    bool PrintSpec = true;
    bool FormalConfirmed = false;
    int LineNo = 0;
    int ItemNo = 1;
    int PagePrefix = 0;
    int LastPagePrefix = -1;
    // BodyPageNo and the appendix counters, by estimateprint::kCounter*.
    std::vector<int> Counters = std::vector<int>(estimateprint::kCounterCount, 1);
    int& BodyPageNo() { return Counters[estimateprint::kCounterBody]; }
    std::array<std::string, 15> GroupTitles;
    std::array<report::TMemoBuf, 15> GroupNotes;
    bool PageFresh = true;
    bool PageHasLines = false;
    bool LineOnPage = false;
    // The line-item row that did not fit and prints again on the next page; the sums of the
    // area's printed line items; column headings due before the next line item.
    bool RowDeferred = false;
    double AreaLinesRCV = 0, AreaLinesDepreciation = 0, AreaLinesACV = 0;
    bool CaptionsDue = true;

    report::TMasterShell MasterShell1;
    report::TDetailShell DetailShell2;
    report::TMasterShell MasterShellWaste;
    report::TDetailShell DetailShellWaste;
    std::unique_ptr<db::TTable> RoofTable;
    std::unique_ptr<db::TTable> TblDiagram;
    std::unique_ptr<db::TTable> RepItems;

    // --- Report sequence.
    void ReportShell1ReportBefore(report::TBaseReport& Report);
    void ReportShell1GroupAfter(report::TBaseReport& Report, bool& Valid);
    void MasterShell1GroupAfterLast(report::TBaseReport& Report);
    void ReportShell1ReportAfter(report::TBaseReport& Report);
    void PrintEstimateTotals(report::TBaseReport& Report);
    int CountTotalsLines(report::TBaseReport& Report);
    void PrintSignOff(report::TBaseReport& Report);
    static bool HasAdditionalItems(db::TTable& EstimateTable);
    void PrintSpacerLine(report::TBaseReport& Report);
    void PrintSimplifiedSpacer4(report::TBaseReport& Report);
    void PrintSimplifiedSpacer2(report::TBaseReport& Report);
    // The Simplified body (also the letterhead form's).
    void ReportShellWasteReportBefore(report::TBaseReport& Report);
    void MasterShellWasteRowPrint(report::TBaseReport& Report, bool Reprinting, bool& Valid);
    void DetailShellWasteRowPrint(report::TBaseReport& Report);
    void DetailShellWasteBodyFooter(report::TBaseReport& Report);
    void MasterShellWasteGroupAfterLast(report::TBaseReport& Report);
    void ReportShellWasteReportAfter(report::TBaseReport& Report);
    int CountSimplifiedTotalsLines(report::TBaseReport& Report);
    void PrintSimplifiedTotals(report::TBaseReport& Report);
    bool AreaFirstRow = false;   // the next line item is the first of its area
    // The current area's title: the titles of its enclosing groups, each followed by " : ",
    // then its description.
    std::string AreaTitle() const;

protected:
    // The row of an area or group: a group records its title and notes; an area prints its
    // header. Valid false: the estimate is not printed.
    virtual void MasterShell1RowPrint(report::TBaseReport& Report, bool Reprinting, bool& Valid);
    // The header of the current area row, or its continuation line on a new page.
    virtual void PrintAreaHeader(report::TBaseReport& Report, bool Reprinting);
    // Line items, the area totals line and the closing sections.
    virtual void DetailShell2BodyBefore(report::TBaseReport& Report);
    virtual void DetailShell2RowBefore(report::TBaseReport& Report, bool& Valid);
    virtual void DetailShell1RowPrint(report::TBaseReport& Report);
    virtual void DetailShell1RowAfter(report::TBaseReport& Report, bool& Valid);
    virtual void DetailShell1BodyFooter(report::TBaseReport& Report);
    virtual void PrintCoverPage(report::TBaseReport& Report);
    virtual void PrintTotalPage(report::TBaseReport& Report);
    // RemovalProtection: the removal and protection items rather than the additional items.
    virtual void PrintAdditionalItemsReport(report::TBaseReport& Report, bool RemovalProtection);
    virtual void PrintExcludedTradesReport(report::TBaseReport& Report, const std::string& Title1,
                                           const std::string& Title2);
    virtual void PrintSalvageReport(report::TBaseReport& Report);
    virtual void PrintTradeBreakdown(report::TBaseReport& Report, bool Detailed, const std::string& Title);
    virtual void PrintAreaSummary(report::TBaseReport& Report);
    virtual void PrintAreaDimensionSummary(report::TBaseReport& Report);
    // The Simplified body; a test may fail a run.
    virtual void RunShells(report::TBaseReport& Report);

    void showEvent(QShowEvent* Event) override;
    void connectSimplifiedShells();
    void simplifiedBuildingRow(report::TBaseReport& Report);
    void simplifiedContentsRow(report::TBaseReport& Report);
    bool simplifiedFits(report::TBaseReport& Report, int& Need, int& NotesLines);

    // The letterhead form's variant: no format choice, the diagram list never enabled, the
    // Arizona privilege tax left out of the totals.
    bool Letterhead = false;

private:
    // One line of the cover's recap.
    struct RecapLine {
        std::string label;
        std::string amount;
        bool bold = false;
    };
    std::vector<RecapLine> recapLinesOf(db::TTable& Estimate);
    void buildControls();
    void connectRules();
    void formCreate();
    void formDestroy();
    void resetCounters();
    void setupTotals();
    std::vector<QWidget*> formatSwitched() const;
    void setFontAndLine(report::TBaseReport& Report, double Size);

    bool m_contents = false;
    bool m_shown = false;
    bool m_optionsLoaded = false;
};
