// The print item "Contractor Work Order": a building estimate's areas and line items for the
// contractor's crew, with blank "Hours", "By" and "Completed" columns and no money. A master
// shell walks the estimate's areas, a detail shell each area's line items; with "Trade Order"
// the items stand under trade and subtrade headings and the excluded trades are left out.
//
// UI thread only; one work order prints at a time (the header shade is shared by all).
#pragma once

#include "docprints/TradeExclusion.h"
#include "estimateprint/AreaDimensions.h"
#include "platform/report/TMemoBuf.h"
#include "platform/report/TReportShell.h"
#include "printbase/QUEPrint.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

class QCheckBox;
class QGroupBox;
class QLabel;
class TRadioGroup;

namespace db {
class TTable;
}

class TForm_ContWrkOrdPrint : public TForm_QUEPrint {
public:
    // CreateForPrint: the factory passes False and 0 (the whole estimate).
    TForm_ContWrkOrdPrint(QWidget* AOwner, bool SingleArea, int AreaId);
    ~TForm_ContWrkOrdPrint() override;

    void SetupEstimate();
    void SaveOptions(db::TField& Field) override;
    void LoadOptions(db::TField& Field) override;
    void BeginItem() override;
    void EndItem() override;
    void PrintBody(report::TBaseReport& Report) override;
    void PrintFooter(report::TBaseReport& Report) override;
    void PrintHeader(report::TBaseReport& Report) override;

    // The options as "WrkOrdPrint" INI text, and back.
    std::string OptionsText() const;
    void SetOptionsText(const std::string& Text);
    void CBTradeOrderClick();

    // --- Controls.
    QGroupBox* GBGeneral;
    TRadioGroup* RGShading;
    QGroupBox* GroupBox3;
    QCheckBox *CBSOff, *CBDSpace, *CB_NoDeduct, *CBWrkOrdSignOff;
    QGroupBox* GBEstimate;
    QCheckBox *CBOrder, *CBUOMs, *CBMain, *CBNotes, *CBGNotes, *CBTradeOrder, *CBBreak;
    QGroupBox* GroupBox5;
    QCheckBox *CBor, *CBUnotes, *CBCSI, *CBNum, *CBWall;
    QWidget* Panel1;
    docprints::TTradeExclusionPanel* TradePanel;
    QLabel* Label1;
    docprints::TTradeTrees& Trades() { return TradePanel->Model; }

    // --- State of a print run.
    bool SingleArea;
    int AreaId;
    int LineNo = 0;
    int PagePrefix = 0;
    int LastPagePrefix = -1;
    int BodyPageNo = 1;
    std::array<std::string, 15> GroupTitles;
    std::array<report::TMemoBuf, 15> GroupNotes;
    bool PageHasLines = false;
    bool LineOnPage = false;
    bool TitlePending = true;
    bool TitleShown = false;
    bool RepeatRow = false;
    int LastTrade = -1, LastSubtrade = -1;
    bool FirstRowOfArea = true;
    docprints::TradeNames Names;
    // The header shade of the work orders: "Header Shading" item index x 5.
    static std::uint8_t HeaderShade;

    std::unique_ptr<db::TTable> RepItems;
    std::unique_ptr<db::TTable> RoofTable;
    report::TMasterShell MasterShell1;
    report::TDetailShell DetailShell2;

    // Shell events.
    void MasterShell1BodyBefore(report::TBaseReport& Report);
    void MasterShell1RowPrint(report::TBaseReport& Report, report::TReportShell& Shell);
    void MasterShell1GroupFooter(report::TBaseReport& Report);
    void MasterShell1GroupAfter(bool& Valid);
    void MasterShell1GroupAfterLast(report::TBaseReport& Report);
    void MasterShell1BodyAfter(report::TBaseReport& Report);
    void DetailShell2BodyBefore(report::TBaseReport& Report);
    void DetailShell2RowBefore(bool& Valid);
    void DetailShell2RowPrint(report::TBaseReport& Report);
    void DetailShell2RowAfter(bool& Valid);

    void PrintTitle(report::TBaseReport& Report);
    // The dimension text of RoofTable's current section of an area, and the shape text of a
    // roof's or elevation's section; empty when it has nothing to show.
    std::string GetAreaDimensionText(bool Main);
    std::string GetShapeText();
    void PrintSignatureBlock(report::TBaseReport& Report);

    estimateprint::DimensionWording Wording = estimateprint::WorkOrderDimensionWording();

    // The body's saved tab sets and fonts.
    enum : int {
        kSetAreaName = 1, kSetLine = 2, kSetFooter = 3, kSetHeading2 = 6, kSetMeasures = 7, kSetDimensions = 8,
        kSetSections = 9, kSetHeading1 = 11, kSetTrade = 12, kSetSubtrade = 13, kSetHeader = 14
    };
    enum : int { kFontText = 2, kFontBold = 4 };
    // Sets the body's tab sets (the line-item ones unless Contents) and fonts on Report.
    void SaveBodyLayout(report::TBaseReport& Report, bool Contents);

private:
    void buildControls();
    void selectEstimate();
    void printAreaHeader(report::TBaseReport& Report, report::TReportShell& Shell, const std::string& Path);
    void printSections(report::TBaseReport& Report, int Kind);
    void printMeasures(report::TBaseReport& Report, int Kind);
    void printColumnHeadings(report::TBaseReport& Report);
    void printHeading(report::TBaseReport& Report, int Set, const std::string& Text, bool SpacerFirst);
    std::string wallText() const;

    // A page began since the master shell's last row / the detail shell's last row.
    bool m_masterPageStarted = true;
    bool m_detailPageStarted = true;
};
