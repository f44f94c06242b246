// The contractor estimate's appendices after its Total Page: the additional and removal /
// protection (non-deductible) items, the trades and items excluded from overhead and profit,
// the salvage report of a contents estimate and the trade breakdown, each in one "ESTIMATE"
// column on the estimate prints' appendix page. They only read.
#include "contractorprint/ContEstPrint.h"

#include "estimateprint/AppendixReports.h"

using namespace estimateprint;
using report::Justify;

namespace {

// One "ESTIMATE" column 2 inches wide, names cut to 40 characters, the print's font; bold
// switched on before the item lists' titles; the salvage report in an open frame.
AppendixStyle appendixStyle(TForm_ContEstPrint& Form)
{
    AppendixStyle s;
    s.fontName = Form.ReportFontName;
    s.shade = contractorprint::HeaderShade;
    s.pageKind = &contractorprint::EstimatePageKind;
    s.pageIsEmpty = &Form.PageFresh;
    s.amountCaptions = {"ESTIMATE"};
    s.amountWidth = 2.0;
    s.breakdownAmountWidth = 2.0;
    s.excludedNameCut = 40;
    s.excludedHeaderBold = false;
    s.subtradeNumberWidth = 1.5;
    s.breakdownGap = 0.5;
    s.plainSummaryTrades = true;
    s.boldBlankAboveTrade = true;
    s.summaryTotalOpenRight = true;
    s.boldBeforeTitle = true;
    s.wrapInsideMargins = true;
    s.floodTitle = "REMOVAL / PROTECTION ITEMS";
    s.floodHeader = "REMOVAL / PROTECTION ITEM DESCRIPTION";
    s.floodTotal = "REMOVAL / PROTECTION ITEMS TOTAL";
    s.floodPolicy = Form.FloodPolicy;

    constexpr int kTB = report::BOXLINETOP | report::BOXLINEBOTTOM;
    const int sides = report::BOXLINELEFT | report::BOXLINERIGHT;
    AppendixLayout& l = s.salvagePage;
    l.headerTabs = {TabSpec{0.4, Justify::Center, report::BOXLINELEFT | kTB, 5, true},
                    TabSpec{kRest, Justify::Left, report::BOXLINELEFT | kTB, 5, true},
                    TabSpec{1.0, Justify::Center, report::BOXLINERIGHT | kTB, 5, true}};
    l.headerCells = {"#", "Items With Salvage Value", "Amount"};
    l.rowTabs = {TabSpec{0.4, Justify::Right, sides, 5, false}, TabSpec{kRest, Justify::Left, sides, 5, false},
                 TabSpec{1.0, Justify::Right, sides, 5, false}};
    // The first empty row ends the header line, the second shows the column rules.
    l.linesAfterHeader = 0;
    l.emptyRowsAfterHeader = 2;
    s.salvageTotalTabs = {TabSpec{kRest, Justify::Right, report::BOXLINELEFT | kTB, 5, true},
                          TabSpec{1.0, Justify::Right, report::BOXLINERIGHT | kTB, 5, true}};
    return s;
}

}  // namespace

void TForm_ContEstPrint::PrintExcludedTradesReport(report::TBaseReport& Report, const std::string& Title1,
                                                   const std::string& Title2)
{
    PrintExcludedTradesAppendix(Report, appendixStyle(*this), Title1, Title2);
}

void TForm_ContEstPrint::PrintTradeBreakdown(report::TBaseReport& Report, bool Detailed, const std::string& Title)
{
    PrintTradeBreakdownAppendix(Report, appendixStyle(*this), Detailed, Title);
}

void TForm_ContEstPrint::PrintAdditionalItemsReport(report::TBaseReport& Report, bool RemovalProtection)
{
    PrintAdditionalItemsAppendix(Report, appendixStyle(*this), RemovalProtection);
}

void TForm_ContEstPrint::PrintSalvageReport(report::TBaseReport& Report)
{
    PrintSalvageAppendix(Report, appendixStyle(*this));
}
