// The appendices after an estimate's Total Page, for the building and the contractor print
// alike: the items excluded from overhead and profit, the trade (for contents: category)
// breakdown, the additional, removal / protection or non-deductible items, and the salvage
// report. What the two prints do differently (amount columns, texts, names cut short, weights,
// the salvage frame) is the AppendixStyle they pass in. They read the open estimate and the
// selected pricing database, and only read. UI thread only.
#pragma once

#include "estimateprint/AppendixPage.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace estimateprint {

struct AppendixStyle {
    std::string fontName = kReportFont;
    int shade = 0;
    // The print's page kind, set when a title prints, and its flag for a page with nothing on
    // it yet, cleared then.
    std::uint8_t* pageKind = nullptr;
    bool* pageIsEmpty = nullptr;

    // One caption: the replacement cost alone; three: replacement cost, depreciation and
    // actual cash value.
    std::vector<std::string> amountCaptions;
    double amountWidth = 1.5;
    double breakdownAmountWidth = 1.25;

    // The excluded trades: names cut to this many characters (0: whole), header row weight.
    std::size_t excludedNameCut = 0;
    bool excludedHeaderBold = true;

    // The trade breakdown: where the number and name of a trade and a subtrade row start.
    double tradeNumberWidth = 0.5;
    double subtradeNumberWidth = 1.25;
    double breakdownGap = 0.25;
    // The trade rows of the summary breakdown print in the row weight, without a blank line
    // above; otherwise they are bold, as is the blank line above them when boldBlankAboveTrade.
    bool plainSummaryTrades = false;
    bool boldBlankAboveTrade = false;
    // The summary total's amount cell has no line on its right.
    bool summaryTotalOpenRight = false;
    // Printed below the breakdown, or alone when it has no rows.
    std::vector<std::string> breakdownNote;

    // The additional items and the salvage report: bold is switched on before the title (and
    // the rows print in the regular weight), or the rows print bold.
    bool boldBeforeTitle = false;
    // Notes and names wrap inside the cell's margins rather than its edges.
    bool wrapInsideMargins = false;
    // The removal / protection items of a flood policy: title, header and total captions.
    std::string floodTitle, floodHeader, floodTotal;
    bool floodPolicy = false;
    bool numberRemovalItems = true;
    // Notes cut to the page they start on are reported.
    bool warnCutNotes = false;

    // The salvage report: its page (titles, header and row tabs); the item number's column is
    // followed by the tracking number's when trackingColumn; an empty framed row after each
    // item; the total row's tabs (the total's caption and amount in the last two); the frame
    // closed above and below the total rather than an empty row before it.
    AppendixLayout salvagePage;
    bool trackingColumn = false;
    bool emptyRowAfterSalvage = false;
    TabSetSpec salvageTotalTabs;
    bool salvageTotalFramed = false;
};

// The amount cells of a row: rcv alone, or rcv, dep and acv, as the style's captions.
std::vector<std::string> AppendixAmountCells(const AppendixStyle& Style, double Rcv, double Dep, double Acv);

// The excluded trades with their cells, then the adjuster's own exclusions.
void PrintExcludedTradesAppendix(report::TBaseReport& Report, const AppendixStyle& Style, const std::string& Title1,
                                 const std::string& Title2);
// The trades (Detailed: with their subtrades) of the estimate's totals.
void PrintTradeBreakdownAppendix(report::TBaseReport& Report, const AppendixStyle& Style, bool Detailed,
                                 const std::string& Title);
// The additional items, or with RemovalProtection the removal / protection (non-deductible)
// items.
void PrintAdditionalItemsAppendix(report::TBaseReport& Report, const AppendixStyle& Style, bool RemovalProtection);
void PrintSalvageAppendix(report::TBaseReport& Report, const AppendixStyle& Style);

}  // namespace estimateprint
