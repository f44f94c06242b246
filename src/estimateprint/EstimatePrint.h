// The print item of a building, contents or A.P.S. estimate. Its controls are the item's
// options; printing runs the estimate body through a master shell over the estimate's areas
// and a detail shell over each area's line items: the ordinary run, then the mold and
// non-mold passes, then the closing sections.
//
// The row, totals and section printers are virtual members defined in the files beside this
// one (body, cover, totals, Total Page, appendices, summaries), so that a test can stand in
// for one; the frame around them (page kinds, counters, passes, the tables' orders and their
// restoring) is here. UI thread only; one estimate item prints at a time.
#pragma once

#include "estimateprint/AReportPrint.h"
#include "estimateprint/AreaDimensions.h"
#include "estimateprint/EstimateLayout.h"
#include "printbase/QUEPrint.h"
#include "platform/report/TMemoBuf.h"
#include "platform/report/TReportShell.h"

#include <QGroupBox>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace db {
class TTable;
}
namespace estimate {
class TQJVEstimate;
class TQJVNonMoldTotals;
class TAreaTable;
}

// A titled group of radio buttons with one chosen item (-1 none). Setting a new item, from
// code or by a click, runs OnChange.
class TRadioGroup : public QGroupBox {
public:
    TRadioGroup(const QString& Caption, const QStringList& Items, int Columns, QWidget* Parent = nullptr);
    int ItemIndex() const { return m_index; }
    void SetItemIndex(int Index);
    int Count() const { return int(m_buttons.size()); }
    QRadioButton* Button(int Index) const { return m_buttons.at(std::size_t(Index)); }
    std::function<void()> OnChange;

private:
    std::vector<QRadioButton*> m_buttons;
    QButtonGroup* m_group;
    int m_index = -1;
};

// Which repairs order the body ranges: by area on the index's first field.
// Sets Table's index to Name; a missing index is a guarded failure (its box shown, then the
// silent database error).
void SelectRepairsOrder(db::TTable& Table, const std::string& Name);

class TForm_EstimatePrint : public TForm_QUEPrint {
public:
    TForm_EstimatePrint(QWidget* AOwner, bool SingleArea, int AreaId);
    ~TForm_EstimatePrint() override;

    // --- The item's operations.
    void SaveOptions(db::TField& Field) override;
    void LoadOptions(db::TField& Field) override;
    void BeginItem() override;
    void EndItem() override;
    void PrintBody(report::TBaseReport& Report) override;
    void PrintFooter(report::TBaseReport& Report) override;
    void PrintHeader(report::TBaseReport& Report) override;
    void PrintDisclaimer(report::TBaseReport& Report);

    // --- Options.
    void SetupOptions();
    void CheckCoinsurance();
    // The options as "EstPrint" INI text, and back (what Save/LoadOptions put in the blob).
    std::string OptionsText() const;
    void SetOptionsText(const std::string& Text);
    bool IsContents() const { return m_contents; }

    // Rules (run on every change of their controls).
    void RGFormatClick();
    void CBBreakClick(QCheckBox* Sender);
    void CBMainClick();
    void RGShadingClick();
    void CBInfoClick();
    void LUCBChange();
    void clbShowLineItemClick(int Index);
    void SpeedButton1Click();

    // The line-item flags, by their keys.
    enum Flag { fUNotes, fOr, fCustItem, fWall, fDep, fTrackNum, fRXDFeatures, fShowAge, fShowWaste, fPrintSpec, kFlagCount };
    static const std::array<const char*, kFlagCount> kFlagKeys;
    std::array<bool, kFlagCount> Flags{};
    // The optional columns of the line-item sets, from the flags and "Show GPT".
    estimateprint::LineColumns Columns() const;

    // --- Controls.
    QGroupBox* GBGeneral;
    TRadioGroup* RGShading;
    TRadioGroup* RGFormat;
    QGroupBox* GroupBox1;
    QCheckBox *CBSOff, *CB_FMV, *CBrec;
    QGroupBox* GBEstimate;
    QCheckBox *CBEst, *CBBreak, *CBMain, *ckbx_Include_Diagram, *CBUOMs, *CBAreaPics, *CBNotes, *CBGnotes,
        *CBOrder, *CBDisclaimer;
    QGroupBox* GroupBox5;
    QListWidget* clbShowLineItem;
    TRadioGroup* RGCosts;
    QGroupBox* GBAudit;
    QCheckBox* CBGMT;
    QLineEdit* EDB;
    QComboBox* EGMT;
    QLabel *Label2, *Label3, *Label4;
    QGroupBox* GBCover;
    QCheckBox *CBCover, *CBInfo, *CBVal, *CBRecap, *CBEnote, *CBVital;
    QLabel* Label1;
    QComboBox* LUCB;
    QGroupBox* GroupBox2;
    QCheckBox* CBTPage;
    QGroupBox* GBAppendicies;
    QPushButton* SpeedButton1;
    QCheckBox *CBAddons, *CBRemprot, *CBLessTrades, *CBTrades;
    QRadioButton *RBSummary, *RBDetailed;
    QCheckBox *CBAST, *CBAST2, *CBMold, *CBNonmold, *CBAreaDimSum;
    QLabel *Panel2, *Panel3;

    // --- State shared by the printing code.
    // The page-kind code of the page being printed; each section sets it before printing and
    // the footer prints that kind's label, counter and form id.
    std::uint8_t EstimatePageKind = 0;
    // The shade of boxed caption and total rows: "Header Shading" item index x 5.
    std::uint8_t ShadePercent = 0;
    bool SingleArea;
    int AreaId;
    bool MoldPass = false;
    bool NonMoldPass = false;
    estimate::TQJVEstimate* MoldEstimate = nullptr;
    estimate::TQJVNonMoldTotals* NonMoldTotals = nullptr;
    std::uint32_t MoldShadeColor = 0x008000;
    std::uint32_t NonMoldShadeColor = 0x00FFFF;
    bool BodyPrinting = false;
    bool PageIsEmpty = true;
    bool PageHasItems = false;
    bool PageHasLineItem = false;
    int AreaNumber = 0;
    int LastAreaNumber = -1;
    // BodyPageNo and the appendix counters, by estimateprint::kCounter*.
    std::vector<int> Counters = std::vector<int>(estimateprint::kCounterCount, 1);
    int& BodyPageNo() { return Counters[estimateprint::kCounterBody]; }
    int LineNumber = 1;
    int ItemCounter = 1;
    // The run's RCV, DEP and ACV of the current area's printed line items.
    double AreaRCVSum = 0, AreaDEPSum = 0, AreaACVSum = 0;
    // The current line item did not fit: the next page prints it again.
    bool RepeatLineItem = false;
    // The Detailed format prints its captions before the next item.
    bool DetailedCaptionsDue = false;
    std::array<std::string, 15> GroupTitles;
    std::array<report::TMemoBuf, 15> GroupNotes;
    TAReportPrint LineItemPrinter;
    bool ShowZeroAmounts = false;
    int CoverDiagramId = -1;
    bool FloodPolicy = false;
    bool TrackMold = false;
    bool HasAddons = false, HasRemProt = false, HasTradeAmounts = false, HasAreas = false, HasPictures = false,
         HasGroups = false;

    // The shells and the area sections table of the body.
    report::TMasterShell MasterShell1;
    report::TDetailShell DetailShell2;
    std::unique_ptr<db::TTable> RoofTable;
    std::unique_ptr<db::TTable> TblDiagram;

    // Shell events of the frame.
    void ReportShell1ReportBefore(report::TBaseReport& Report);
    void ReportShell1GroupAfter(report::TBaseReport& Report, bool& Valid);
    void DetailShell2BodyBefore(report::TBaseReport& Report);
    void DetailShell2RowBefore(report::TBaseReport& Report, bool& Valid);
    void ReportShell1ReportAfter(report::TBaseReport& Report);
    static bool HasAdditionalItems(db::TTable& EstimateTable);

    // The estimate totals block of each run and the lines it is expected to take.
    int CountTotalsLines(report::TBaseReport& Report);
    int CountMoldTotalsLines(report::TBaseReport& Report);
    int CountNonMoldTotalsLines(report::TBaseReport& Report);
    void PrintEstimateTotals(report::TBaseReport& Report);
    void PrintMoldTotals(report::TBaseReport& Report);
    void PrintNonMoldTotals(report::TBaseReport& Report);
    // RCV, REC, NON and ACV of the estimate's part excluded from overhead and profit, asked of
    // Trades once per print: the line count, the block and the Total Page read the same.
    std::array<double, 4> ExcludedTradeTotals(db::TTable* Trades);

protected:
    // Row and section printers; a test may replace one.
    virtual void MasterShell1RowPrint(report::TBaseReport& Report, bool Reprinting);
    virtual void DetailShell1RowPrint(report::TBaseReport& Report);
    virtual void DetailShell1BodyFooter(report::TBaseReport& Report);
    virtual void MasterShell1GroupAfterLast(report::TBaseReport& Report);
    virtual void PrintCoverPage(report::TBaseReport& Report);
    virtual void PrintTotalPage(report::TBaseReport& Report);
    // Form: 0 additional items, 1 flood protection / non-deductible items.
    virtual void PrintAdditionalItems(report::TBaseReport& Report, int Form);
    virtual void PrintExcludedTrades(report::TBaseReport& Report, const std::string& Title1,
                                     const std::string& Title2);
    virtual void PrintSalvage(report::TBaseReport& Report);
    virtual void PrintTradeBreakdown(report::TBaseReport& Report, bool Detailed, const std::string& Title);
    virtual void PrintAreaSummary(report::TBaseReport& Report);
    virtual void PrintAreaSummaryDetails(report::TBaseReport& Report);
    virtual void PrintAreaDimensionSummary(report::TBaseReport& Report);
    // The claim header of the cover page when "Header-Choice" is not 0: the one call site of
    // the custom header.
    virtual void PrintCustomPageHeader(report::TBaseReport& Report);
    // Moves the repairs table to the next printable line item of the run.
    virtual void DetailShell1RowAfter(report::TBaseReport& Report, bool& Valid);

    // The number text of the current line item: the running line number (raised) of a
    // building estimate, the tracking number of a contents item.
    std::string GetLineNumber();

    // The runs of PrintBody; a test may fail one.
    virtual void RunShells(report::TBaseReport& Report);

    // Printable in the current run: every row, mold rows, or rows with a non-mold part.
    bool LineItemPrintable(double Tolerance) const;
    void SkipToPrintable(double Tolerance);

private:
    // Line-item rows.
    struct RunValues;
    RunValues runValues() const;
    void printColumnCaptions(report::TBaseReport& Report);
    std::string markerCell(bool Contents);
    bool fitCheck(report::TBaseReport& Report, int& Need, int& NotesLines);
    void printBuildingRow(report::TBaseReport& Report, const RunValues& V);
    void printDetailedRow(report::TBaseReport& Report, const RunValues& V);
    void printContentsRow(report::TBaseReport& Report, const RunValues& V);
    void printMoneyCells(report::TBaseReport& Report, const RunValues& V, bool Contents);
    // Area totals.
    void checkAreaTotals();
    std::string areaTotalsLabel() const;
    // Area headers.
    std::string passSuffix() const;
    void printPassTitle(report::TBaseReport& Report);
    std::string areaPath() const;
    // The dimension block, measured totals and picture band of an area header.
    struct AreaHeaderBlock {
        struct Section {
            estimateprint::SectionMeasures measures;
            std::string description;
            int level = 1;
        };
        int kind = 3;   // 1 roof, 2 elevation, 3 area
        std::vector<Section> sections;
        int dimensionLines = 0;   // D
        int shapeLines = 0;       // K, the lines beside the floor shape
        double shapeHeight = 1.5;
        bool drawShape = false;
        bool pictures = false;
        int lines = 0;            // what the block adds to the header size
    };
    AreaHeaderBlock measureAreaBlock(report::TBaseReport& Report);
    // The header's size, and the page it starts on: a new one when it does not fit below the
    // items of this page.
    struct AreaHeaderFit {
        int groups = 0;
        int areaNoteLines = 0;
        int need = 0;   // G
        int left = 0;   // the lines left on the header's page
        AreaHeaderBlock block;
    };
    AreaHeaderFit fitAreaHeader(report::TBaseReport& Report);
    void printAreaHeader(report::TBaseReport& Report, const std::string& Path, const AreaHeaderFit& Fit);
    void printAreaBlock(report::TBaseReport& Report, const AreaHeaderBlock& Block);
    // The parts the area header shares with the dimension summary: a group row's title and
    // notes kept for the areas below it, the enclosing groups' rows, the dimension lines of the
    // sections (with the floor shape beside them when Shape) and the measured totals.
    void rememberGroup(report::TBaseReport& Report);
    void printEnclosingGroups(report::TBaseReport& Report, int Groups);
    void printDimensionLines(report::TBaseReport& Report, const AreaHeaderBlock& Block, bool Shape);
    void printMeasuredTotals(report::TBaseReport& Report, int Kind);
    void drawFloorShape(report::TBaseReport& Report, const AreaHeaderBlock& Block, double Top);
    void printPictureBand(report::TBaseReport& Report);

public:
    // The claim's "Image.db" holds a picture of that id.
    bool HasAreaPicture(int PictureId);
    // Draws the picture stretched into the box and its comment beside it; returns its caption.
    // A picture the image layer cannot read leaves the box empty.
    std::string PrintAreaPictures(report::TBaseReport& Report, int PictureId, double X1, double Y1, double X2,
                                  double Y2);
    // The wording of the dimension lines.
    estimateprint::DimensionWording DimensionTexts = estimateprint::EstimateDimensionWording();

private:

    void buildControls();
    void connectRules();
    void fillLineItemList();
    void tickListFromFlags();
    void selectEstimateRow();
    void resetCounters();
    void readSetupData();
    void formCreate();
    void formDestroy();
    std::vector<QWidget*> detailedDisables() const;
    std::vector<QCheckBox*> detailedSwitchesOff() const;

    bool m_contents = false;
    std::optional<std::array<double, 4>> m_excludedPart;
    bool m_rememberedBreak = false;
    bool m_fillingList = false;
    // The list's item index -> flag, -1 none.
    std::vector<int> m_itemFlag;
};
