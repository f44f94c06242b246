/*
 * Prints four estimate appendices from the open estimate: items excluded from overhead and profit,
 * the trade breakdown, the additional or removal/protection (non-deductible) items, and the
 * salvage report. Each one fills an AppendixLayout from the AppendixStyle, wraps it in an
 * AppendixPage whose OnTitle writes the style's page kind and clears its page-empty flag, starts
 * the page, and calls MakeRoom before each row so that a break repeats the heading. Rows come from
 * tables that OpenAppendixTable filters on the estimate's UniqueTransaction, or from the global
 * estimate totals. Amount cells go through AppendixAmountCells, so a one-caption style prints RCV
 * only. Each appendix closes with a boxed, shaded total row of the amounts it listed.
 */
#include "estimateprint/AppendixReports.h"

#include "estimateprint/AppendixFields.h"

#include "datastore/ClaimGlobals.h"
#include "datastore/Misc_Funcs.h"
#include "datastore/Qjvdata.h"
#include "estimate/PricingDatabase.h"
#include "estimate/QJVTotals.h"
#include "estimate/Recalc.h"
#include "platform/report/TMemoBuf.h"
#include "platform/ui/Dialogs.h"

#include <algorithm>
#include <utility>

namespace estimateprint {

using report::Justify;

namespace {

// Tolerance for SameWithin: an amount within 0.001 of zero counts as zero.
constexpr double kNear = 0.001;

// Plain lead tabs of the given width, left or right justified; the amount columns are added after
// them by AddAmountTabs.
TabSpec left(double width)
{
    return TabSpec{width, Justify::Left, 0, 5, false};
}
TabSpec right(double width)
{
    return TabSpec{width, Justify::Right, 0, 5, false};
}

// Lead tabs, then the style's amount columns of Width.
TabSetSpec withAmounts(const AppendixStyle& Style, TabSetSpec Set, double Width)
{
    AddAmountTabs(Set, int(Style.amountCaptions.size()), Width);
    return Set;
}

std::string money(double v)
{
    return MoneyCell(v);
}

std::string cut(const std::string& text, std::size_t n)
{
    // An n of 0 means no limit; otherwise longer text is cut, e.g. "ABCDEF" with n 4 gives "ABCD".
    return n > 0 && text.size() > n ? text.substr(0, n) : text;
}

std::vector<std::string> row(std::vector<std::string> Lead, const std::vector<std::string>& Amounts)
{
    Lead.insert(Lead.end(), Amounts.begin(), Amounts.end());
    return Lead;
}

void printRow(report::TBaseReport& Report, const std::vector<std::string>& Cells)
{
    for (const std::string& c : Cells)
        Report.PrintTab(c);
}

bool pageIsEmpty(const AppendixStyle& Style)
{
    // With no flag to consult, the page counts as empty, so Start does not begin a new page.
    return !Style.pageIsEmpty || *Style.pageIsEmpty;
}

void markUsed(const AppendixStyle& Style)
{
    if (Style.pageIsEmpty)
        *Style.pageIsEmpty = false;
}

void hookTitle(AppendixPage& Page, const AppendixStyle& Style)
{
    // Style is captured by reference, so the callback is only valid while Style lives; each page
    // here is a local of a function that receives Style.
    Page.OnTitle = [&Style](int kind) {
        if (Style.pageKind)
            *Style.pageKind = std::uint8_t(kind);
        markUsed(Style);
    };
}

// Recoverable and non-recoverable depreciation are kept apart; the DEP cell of a total prints
// their sum. The cells read column 0 of the totals.
struct Sums {
    double rcv = 0, rec = 0, non = 0, acv = 0;
    void addCell(const estimate::TQJVTotals& t, int trade, int sub)
    {
        rcv += t.GetCellRCV(0, trade, sub);
        rec += t.GetCellRecoverable(0, trade, sub);
        non += t.GetCellNonRecoverable(0, trade, sub);
        acv += t.GetCellACV(0, trade, sub);
    }
};

}  // namespace

std::vector<std::string> AppendixAmountCells(const AppendixStyle& Style, double Rcv, double Dep, double Acv)
{
    // A single caption (the one-column style) gets the RCV cell only; any other caption count gets
    // the three cells RCV, depreciation, ACV.
    if (Style.amountCaptions.size() == 1)
        return {money(Rcv)};
    return {money(Rcv), money(Dep), money(Acv)};
}

// --- Items excluded from overhead and profit ---------------------------------------------

void PrintExcludedTradesAppendix(report::TBaseReport& Report, const AppendixStyle& Style, const std::string& Title1,
                                 const std::string& Title2)
{
    // Without a pricing database path, the estimate table and the totals, nothing prints.
    const std::string pricing = DBRegistry ? DBRegistry->GetDatabasePath() : std::string();
    const estimate::TQJVEstimate* totals = estimate::EstimateTotals;
    if (pricing.empty() || !EstimateTable || !totals)
        return;
    const bool contents = !IsNotContentsEstimate();
    const std::string folder = EstimateTable->DatabaseName();
    // The estimate's id, used in the table filters below.
    const std::string n = std::to_string(fieldNumber(*EstimateTable, "UniqueTransaction"));
    const std::size_t width = Style.amountCaptions.size();

    TradeNames names(pricing, contents);
    auto excluded = OpenAppendixTable(folder, "trades.db", "(EstimateID = " + n + ") and (IsExcluded = True)");

    // One left tab for the classification text, taking the width the amount columns leave, then
    // the amount tabs.
    const TabSetSpec tabs = withAmounts(Style, {left(kRest)}, Style.amountWidth);
    AppendixLayout l;
    l.titles = {Title1};
    if (!Title2.empty())
        l.titles.push_back(Title2);
    l.pageKind = 5;
    l.fontName = Style.fontName;
    l.fontSizeFirst = 10;
    l.linesBeforeTitle = 1;
    l.linesAfterTitle = 3;
    l.headerTabs = BoxedShaded(tabs);
    l.headerCells = row({contents ? "CATEGORY CLASSIFICATION" : "TRADE/SUBTRADE/ITEMS"}, Style.amountCaptions);
    l.headerBold = Style.excludedHeaderBold;
    l.rowTabs = tabs;
    AppendixPage page(Report, l, Style.shade);
    hookTitle(page, Style);

    Sums sum;
    bool incl = false;
    int lastTrade = -1;
    // Run before the first row and after each Next, so every row the loop reads is one that
    // SkipEmptyCells has not moved past.
    auto skipEmpty = [&] { SkipEmptyCells(*excluded, *totals); };
    skipEmpty();
    page.Start(pageIsEmpty(Style));

    for (; !excluded->Eof(); excluded->Next(), skipEmpty()) {
        const int t = fieldNumber(*excluded, "trade"), s = fieldNumber(*excluded, "subtrade");
        const int breaks = page.Breaks();
        // A new trade needs 5 lines (its bold trade row plus the subtrade row), a further subtrade
        // of the same trade needs 4. Breaks is read before and after to tell whether the page
        // broke.
        page.MakeRoom(t != lastTrade ? 5 : 4);
        if (page.Breaks() != breaks)
            lastTrade = -1;   // the continued page repeats the trade heading
        if (t != lastTrade) {
            double rcv = 0, rec = 0, non = 0, acv = 0;
            estimate::GetCurrentTradeTotals(rcv, rec, non, acv, true, excluded.get(), t);
            Report.SetBold(true);
            printRow(Report, row({cut(tradeText(t) + ".0  " + names.Trade(t), Style.excludedNameCut)},
                                 AppendixAmountCells(Style, rcv, rec + non, acv)));
            Report.SetBold(false);
            Report.NewLine();
            lastTrade = t;
        }
        printRow(Report, row({"    " + cut(tradeText(t) + "." + subtradeText(s) + "  " + names.Subtrade(t, s),
                                           Style.excludedNameCut)},
                             AppendixAmountCells(Style, totals->GetCellRCV(0, t, s),
                                                 totals->GetCellDepreciation(0, t, s), totals->GetCellACV(0, t, s))));
        Report.NewLine();
        // The total adds the subtrade cells, not the trade row amounts, so each amount is counted
        // once.
        sum.addCell(*totals, t, s);
    }

    // The adjuster's own exclusions, line by line.
    auto lines = OpenAppendixTable(folder, "repairs.db", "(estimate = " + n + ") and (printgraphspec = true)",
                                   "TradeOrder");
    auto areas = OpenAppendixTable(folder, "areas.db");
    if (!lines->IsEmpty()) {
        // With 5 or fewer lines left the caption moves to a new page, unless this page holds only
        // its heading.
        if (page.LinesLeft() <= 5 && !page.OnlyHeading())
            page.Break();
        Report.NewLine();
        Report.SetBold(true);
        // The caption is followed by one empty cell per amount column.
        printRow(Report, row({"ADDITIONAL ADJUSTER EXCLUSIONS"}, std::vector<std::string>(width)));
        Report.SetBold(false);
        PrintSpacerRow(Report, 2);
        Report.NewLine();
    }
    for (; !lines->Eof(); lines->Next()) {
        const int t = fieldNumber(*lines, "trade"), s = fieldNumber(*lines, "subtrade");
        // Decides between the INCL* markers and the line's own amounts below.
        const bool inTrade = InExcludedTrade(*excluded, n, t, s);
        page.MakeRoom(5);

        // The font is saved and restored so that only the description prints at 8 points; the
        // amount cells keep the previous font.
        const report::FontSpec font = Report.Font();
        Report.SetFont(Style.fontName, 8);
        Report.PrintTab("    " + ExcludedLineText(*lines, *areas));
        Report.SetFontSpec(font);
        if (inTrade) {
            // Its amount is already in the trade's cells above.
            printRow(Report, std::vector<std::string>(width, "INCL*"));
            incl = true;
        } else {
            const double rcv = fieldAmount(*lines, "RCV"), dep = fieldAmount(*lines, "Depreciation"),
                         acv = fieldAmount(*lines, "ACV");
            printRow(Report, AppendixAmountCells(Style, rcv, dep, acv));
            sum.rcv += rcv;
            (fieldFlag(*lines, "Recoverable") ? sum.rec : sum.non) += dep;
            sum.acv += acv;
        }
        Report.NewLine();
    }
    CloseAppendixTable(areas);
    CloseAppendixTable(lines);

    // A third line is asked for when any INCL* marker printed, for the footnote row.
    page.MakeRoom(incl ? 3 : 2);
    TabSetSpec totalTabs = BoxedShaded(tabs);
    // With the footnote, the total row loses its bottom line and the footnote row its top line, so
    // the two rows share one box.
    if (incl)
        for (TabSpec& t : totalTabs)
            t.box &= ~report::BOXLINEBOTTOM;
    Report.NewLine();
    PrintTotalCells(Report, totalTabs, Style.shade,
                    row({"TOTAL AMOUNT EXCLUDED FROM O&P"}, AppendixAmountCells(Style, sum.rcv, sum.rec + sum.non, sum.acv)));
    if (incl) {
        TabSetSpec note = BoxedShaded(tabs);
        for (TabSpec& t : note)
            t.box &= ~report::BOXLINETOP;
        ApplyTabSet(Report, note, Style.shade);
        Report.NewLine();
        printRow(Report, row({"* Cost Included in Trades Excluded Above"}, std::vector<std::string>(width)));
    }
    Report.NewLine();
    excluded->SetFiltered(false);
    CloseAppendixTable(excluded);
    names.Close();
}

// --- Trade breakdown ------------------------------------------------------------------------

void PrintTradeBreakdownAppendix(report::TBaseReport& Report, const AppendixStyle& Style, bool Detailed,
                                 const std::string& Title)
{
    const std::string pricing = DBRegistry ? DBRegistry->GetDatabasePath() : std::string();
    const estimate::TQJVEstimate* totals = estimate::EstimateTotals;
    // An estimate whose RCV is within kNear of zero prints no breakdown and no note.
    if (!EstimateTable || !totals || pricing.empty() || SameWithin(fieldAmount(*EstimateTable, "RCV"), 0, kNear))
        return;
    const bool contents = !IsNotContentsEstimate();
    TradeNames names(pricing, contents);

    // The rows with an amount, in key order; trade 0 comes last as its own row.
    const std::vector<std::pair<int, int>> rows = BreakdownRows(*totals, Detailed);
    // Trade 0 holds the amounts no trade claims; when its RCV is not zero it prints as an
    // UNCLASSIFIED row after all the others.
    const bool unclassified = !SameWithin(totals->GetTradeRCV(0, 0), 0, kNear);
    // Nothing to list: only the note prints, if the style has one, and the page is marked used
    // only then.
    if (rows.empty() && !unclassified) {
        names.Close();
        if (!Style.breakdownNote.empty()) {
            PrintClosingNote(Report, 14, Style.breakdownNote, Style.fontName);
            markUsed(Style);
        }
        return;
    }

    const double width = Style.breakdownAmountWidth;
    const TabSetSpec header = withAmounts(Style, {left(kRest)}, width);
    AppendixLayout l;
    l.titles = {Title};
    l.pageKind = 6;
    l.fontName = Style.fontName;
    l.fontSizeFirst = 10;
    l.linesAfterTitle = 2;
    l.headerTabs = BoxedShaded(header);
    l.headerCells = row({contents ? "CATEGORY CLASSIFICATION" : "TRADE/SUBTRADE CLASSIFICATION"}, Style.amountCaptions);
    // Trade and subtrade rows: a right-justified number, a gap, the name, then the amounts; only
    // the number widths differ.
    const TabSetSpec tradeTabs =
        withAmounts(Style, {right(Style.tradeNumberWidth), left(Style.breakdownGap), left(kRest)}, width);
    const TabSetSpec subtradeTabs =
        withAmounts(Style, {right(Style.subtradeNumberWidth), left(Style.breakdownGap), left(kRest)}, width);
    l.rowTabs = tradeTabs;
    AppendixPage page(Report, l, Style.shade);
    hookTitle(page, Style);
    page.Start(pageIsEmpty(Style));

    Sums sum;
    // Heading: a trade above its subtrades in the detailed breakdown.
    auto tradeRow = [&](int t, bool Heading) {
        // Headings are always bold; summary trade rows are bold unless plainSummaryTrades is set.
        const bool bold = Heading || !Style.plainSummaryTrades;
        // With boldBlankAboveTrade, bold is already on for the tab set and the blank line above
        // the row.
        if (bold && Style.boldBlankAboveTrade)
            Report.SetBold(true);
        ApplyTabSet(Report, tradeTabs, Style.shade);
        // A bold trade row gets an empty line first; every trade row ends with two new lines,
        // leaving a blank line below it.
        if (bold) {
            Report.NewLine();
            Report.SetBold(true);
        }
        const std::string name = t == 0 ? "UNCLASSIFIED" : names.Trade(t);
        // The number prints as "t.0" and the name is cut to 40 characters; trade 0 is named
        // UNCLASSIFIED.
        printRow(Report, row({std::to_string(t) + ".0", " ", cut(name, 40)},
                             AppendixAmountCells(Style, totals->GetTradeRCV(0, t), totals->GetTradeDepreciation(0, t),
                                                 totals->GetTradeACV(0, t))));
        if (bold)
            Report.SetBold(false);
        Report.NewLine();
        Report.NewLine();
    };
    auto addTrade = [&](int t) {
        sum.rcv += totals->GetTradeRCV(0, t);
        sum.rec += totals->GetTradeRecoverable(0, t);
        sum.non += totals->GetTradeNonRecoverable(0, t);
        sum.acv += totals->GetTradeACV(0, t);
    };

    int lastTrade = -1;
    for (const auto& [t, s] : rows) {
        // Summary: each row is a trade needing 3 lines, summed at trade level.
        if (!Detailed) {
            page.MakeRoom(3);
            tradeRow(t, false);
            addTrade(t);
            continue;
        }
        const int breaks = page.Breaks();
        // Detailed: 4 lines when a trade heading is due, 3 otherwise; after a break lastTrade is
        // reset so that the heading repeats on the new page.
        page.MakeRoom(t != lastTrade ? 4 : 3);
        if (page.Breaks() != breaks)
            lastTrade = -1;
        if (t != lastTrade) {
            tradeRow(t, true);
            lastTrade = t;
        }
        ApplyTabSet(Report, subtradeTabs, Style.shade);
        printRow(Report, row({std::to_string(t) + "." + std::to_string(s), " ", cut(names.Subtrade(t, s), 40)},
                             AppendixAmountCells(Style, totals->GetCellRCV(0, t, s),
                                                 totals->GetCellDepreciation(0, t, s), totals->GetCellACV(0, t, s))));
        Report.NewLine();
        sum.addCell(*totals, t, s);
    }
    // Trade 0 comes after all the other rows and is summed at trade level in both modes.
    if (unclassified) {
        page.MakeRoom(3);
        tradeRow(0, false);
        addTrade(0);
    }
    names.Close();

    page.MakeRoom(2);
    TabSetSpec totalTabs = BoxedShaded(header);
    // Only the summary form with summaryTotalOpenRight drops the right line of the last total
    // cell.
    if (!Detailed && Style.summaryTotalOpenRight)
        totalTabs.back().box &= ~report::BOXLINERIGHT;
    Report.NewLine();
    PrintTotalCells(Report, totalTabs, Style.shade,
                    row({contents ? "ALL CLASSIFICATIONS TOTAL" : "ALL TRADES TOTAL"},
                        AppendixAmountCells(Style, sum.rcv, sum.rec + sum.non, sum.acv)));
    Report.NewLine();
    if (!Style.breakdownNote.empty()) {
        // The note stays with its table.
        Report.SetFont(Style.fontName, 14);
        page.MakeRoom(5);
        PrintClosingNote(Report, 14, Style.breakdownNote, Style.fontName);
        markUsed(Style);
    }
}

// --- Additional, removal / protection and non-deductible items -----------------------------

void PrintAdditionalItemsAppendix(report::TBaseReport& Report, const AppendixStyle& Style, bool RemovalProtection)
{
    if (!EstimateTable)
        return;
    // The flood title, header and total are used only for removal/protection items under a flood
    // policy.
    const bool flood = RemovalProtection && Style.floodPolicy;
    const std::string n = std::to_string(fieldNumber(*EstimateTable, "UniqueTransaction"));
    auto addons =
        OpenAppendixTable(EstimateTable->DatabaseName(), "addons.db",
                          "(EstimateID = " + n + ") and (remprot = " + (RemovalProtection ? "true" : "false") + ")");
    if (addons->IsEmpty()) {
        CloseAppendixTable(addons);
        return;
    }

    AppendixLayout l;
    l.titles = {!RemovalProtection ? "ESTIMATE ADDITIONAL ITEMS" : flood ? Style.floodTitle : "NON-DEDUCTIBLE ITEMS"};
    // Page kind 9 for removal/protection items, 4 for additional items.
    l.pageKind = RemovalProtection ? 9 : 4;
    l.fontName = Style.fontName;
    l.boldFirst = Style.boldBeforeTitle;
    l.linesAfterTitle = 2;
    l.headerTabs = BoxedShaded(withAmounts(Style, {left(kRest)}, Style.amountWidth));
    l.headerCells = row({!RemovalProtection ? "ADDITIONAL ITEM DESCRIPTION"
                         : flood            ? Style.floodHeader
                                            : "NON-DEDUCTIBLE ITEM DESCRIPTION"},
                        Style.amountCaptions);
    // Rows: a half-inch right-justified number tab, the description, then the amounts.
    l.rowTabs = withAmounts(Style, {right(0.5), left(kRest)}, Style.amountWidth);
    // Rows are bold only when bold is not already switched on before the title.
    l.rowsBold = !Style.boldBeforeTitle;
    AppendixPage page(Report, l, Style.shade);
    hookTitle(page, Style);
    page.Start(pageIsEmpty(Style));

    int number = 1;
    double rcvSum = 0, depSum = 0;
    report::TMemoBuf memo;
    memo.SetBaseReport(&Report);
    for (; !addons->Eof(); addons->Next()) {
        const bool notes = fieldFlag(*addons, "IncludeNotes");
        int noteLines = 0;
        if (notes) {
            memo.SetText(fieldString(*addons, "notes"));
            // Notes wrap within tab 2, inset 0.1 on each side; wrapInsideMargins picks the tab's
            // text bounds instead of its edges.
            memo.SetPrintStart((Style.wrapInsideMargins ? Report.TabTextStart(2) : Report.TabStart(2)) + 0.1);
            memo.SetPrintEnd((Style.wrapInsideMargins ? Report.TabTextEnd(2) : Report.TabEnd(2)) - 0.1);
            noteLines = Report.MemoLines(memo);
        }
        // A row needs its note lines plus 4 with notes and 3 without; e.g. 6 note lines need 10.
        const int need = notes ? noteLines + 4 : 3;
        // Notes longer than a page below the heading are cut to the lines that page has.
        const int room = page.MakeRoom(need);
        int shown = noteLines;
        if (room < need) {
            // When the page gives fewer lines than needed, the note keeps what is left after the 4
            // fixed lines, e.g. room 50 against 60 note lines shows 46; a room of 4 or less shows
            // none.
            shown = std::max(0, room - 4);
            if (Style.warnCutNotes)
                ui::messageBox("AddOn Notes will not fit on one page, truncating.", "Warning", ui::Icon::Warning,
                               ui::Buttons::Ok);
        }
        const double rcv = fieldAmount(*addons, "RCV"), dep = fieldAmount(*addons, "Depreciation");
        // Removal/protection rows print a number only with numberRemovalItems; the counter
        // advances on every row either way.
        const bool numbered = !RemovalProtection || Style.numberRemovalItems;
        printRow(Report, row({numbered ? std::to_string(number) : std::string(), fieldString(*addons, "Description")},
                             AppendixAmountCells(Style, rcv, dep, rcv - dep)));
        Report.NewLine();
        ++number;
        if (notes) {
            if (shown > 0)
                Report.PrintMemo(memo, shown, false);
            Report.NewLine();
        }
        rcvSum += rcv;
        depSum += dep;
    }
    CloseAppendixTable(addons);

    page.MakeRoom(2);
    Report.NewLine();
    // The total row reuses the boxed, shaded header tabs.
    PrintTotalCells(Report, l.headerTabs, Style.shade,
                    row({!RemovalProtection ? "ADDITIONAL ITEMS TOTAL"
                         : flood            ? Style.floodTotal
                                            : "NON-DEDUCTIBLE ITEMS TOTAL"},
                        AppendixAmountCells(Style, rcvSum, depSum, rcvSum - depSum)));
    Report.NewLine();
}

// --- Salvage report -------------------------------------------------------------------------

void PrintSalvageAppendix(report::TBaseReport& Report, const AppendixStyle& Style)
{
    if (!EstimateTable)
        return;
    const std::string n = std::to_string(fieldNumber(*EstimateTable, "UniqueTransaction"));
    auto lines = OpenAppendixTable(EstimateTable->DatabaseName(), "repairs.db",
                                   "(Estimate = " + n + ") and (Salvage > 0.0)", "ScreenOrder");
    if (lines->IsEmpty()) {
        CloseAppendixTable(lines);
        return;
    }

    // Starts from the style's salvage layout (header and row tabs, header cells); the fields below
    // are always overridden.
    AppendixLayout l = Style.salvagePage;
    l.titles = {"SALVAGE REPORT"};
    l.pageKind = 8;
    l.fontName = Style.fontName;
    l.boldFirst = Style.boldBeforeTitle;
    l.rowsBold = !Style.boldBeforeTitle;
    l.linesBeforeTitle = 1;
    l.linesAfterTitle = 2;
    AppendixPage page(Report, l, Style.shade);
    hookTitle(page, Style);
    // The frame closes at the foot of a page it breaks from.
    page.BeforeBreak = [&Report] { Report.FinishTabBox(1); };
    page.Start(pageIsEmpty(Style));

    // The name wraps in tab 3 when a tracking column comes before it, otherwise in tab 2.
    const int nameTab = Style.trackingColumn ? 3 : 2;
    int number = 1;
    double total = 0;
    report::TMemoBuf memo;
    memo.SetBaseReport(&Report);
    for (; !lines->Eof(); lines->Next()) {
        memo.SetText(fieldString(*lines, "name"));
        memo.SetPrintStart((Style.wrapInsideMargins ? Report.TabTextStart(nameTab) : Report.TabStart(nameTab)) + 0.1);
        memo.SetPrintEnd((Style.wrapInsideMargins ? Report.TabTextEnd(nameTab) : Report.TabEnd(nameTab)) - 0.1);
        // At least one line, even for an empty name.
        const int nameLines = std::max(1, Report.MemoLines(memo));
        // A name longer than a page below the heading is cut to the lines that page has.
        const int room = page.MakeRoom(nameLines + 2);
        // The name gets what the room leaves after 2 lines, but never less than 1: with 3 name
        // lines, a room of 5 shows 3 and a room of 3 shows 1.
        const int shown = std::max(1, std::min(nameLines, room - 2));
        const double salvage = fieldAmount(*lines, "Salvage");
        for (int i = 0; i < shown; ++i) {
            bool eol = false;
            const std::string text = Report.GetMemoLine(memo, eol);
            // The number and the tracking id go on the first line only, and the amount on the last
            // shown line.
            Report.PrintTab(i == 0 ? std::to_string(number) : std::string());
            if (Style.trackingColumn)
                Report.PrintTab(i == 0 ? fieldString(*lines, "RepUniqueID") : std::string());
            Report.PrintTab(text);
            Report.PrintTab(i + 1 == shown ? money(salvage) : std::string());
            Report.NewLine();
        }
        if (Style.emptyRowAfterSalvage) {
            // A row of empty cells, one in every tab set on the report.
            for (int t = 0; t < Report.TabCount(); ++t)
                Report.PrintTab("");
            Report.NewLine();
        }
        ++number;
        total += salvage;
    }
    CloseAppendixTable(lines);

    page.MakeRoom(2);
    // A framed total has the frame closed before and after it; otherwise an empty row separates it
    // from the items.
    if (Style.salvageTotalFramed) {
        Report.FinishTabBox(1);
    } else {
        for (int t = 0; t < Report.TabCount(); ++t)
            Report.PrintTab("");
        Report.NewLine();
    }
    // Leading empty cells put the caption and amount in the last two tabs, e.g. 4 tabs give 2
    // empty cells; fewer than 2 tabs give none.
    std::vector<std::string> cells(std::max<std::size_t>(Style.salvageTotalTabs.size(), 2) - 2);
    cells.push_back("SALVAGE TOTAL");
    cells.push_back(money(total));
    PrintTotalCells(Report, Style.salvageTotalTabs, Style.shade, cells);
    Report.NewLine();
    if (Style.salvageTotalFramed)
        Report.FinishTabBox(1);
}

}  // namespace estimateprint
