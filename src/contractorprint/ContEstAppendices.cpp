// The contractor estimate's appendices after its Total Page: the additional and removal /
// protection (non-deductible) items, the trades and items excluded from overhead and profit,
// the salvage report of a contents estimate and the trade breakdown, each in one "ESTIMATE"
// column on the estimate prints' appendix page. They only read.
#include "contractorprint/ContEstPrint.h"

#include "datastore/ClaimGlobals.h"
#include "datastore/Misc_Funcs.h"
#include "datastore/Qjvdata.h"
#include "estimate/PricingDatabase.h"
#include "estimate/QJVTotals.h"
#include "estimate/Recalc.h"
#include "estimateprint/AppendixFields.h"
#include "estimateprint/AppendixPage.h"
#include "platform/report/TMemoBuf.h"

#include <algorithm>
#include <utility>

using namespace estimateprint;
using report::Justify;

namespace {

constexpr double kNear = 0.001;
constexpr int kTB = report::BOXLINETOP | report::BOXLINEBOTTOM;

TabSpec left(double width, int box = 0)
{
    return TabSpec{width, Justify::Left, box, 5, false};
}
TabSpec right(double width, int box = 0)
{
    return TabSpec{width, Justify::Right, box, 5, false};
}

// The label and the 2 in "ESTIMATE" column.
TabSetSpec labelAndEstimate()
{
    return {left(kRest), right(2.0)};
}

std::string money(double v)
{
    return MoneyCell(v);
}

std::string cut(const std::string& text, std::size_t n)
{
    return text.size() > n ? text.substr(0, n) : text;
}

}  // namespace

// --- Items excluded from overhead and profit ---------------------------------------------

void TForm_ContEstPrint::PrintExcludedTradesReport(report::TBaseReport& Report, const std::string& Title1,
                                                   const std::string& Title2)
{
    const std::string pricing = DBRegistry ? DBRegistry->GetDatabasePath() : std::string();
    const estimate::TQJVEstimate* totals = estimate::EstimateTotals;
    if (pricing.empty() || !EstimateTable || !totals)
        return;
    const int shade = contractorprint::HeaderShade;
    const bool contents = !IsNotContentsEstimate();
    const std::string folder = EstimateTable->DatabaseName();
    const std::string n = std::to_string(fieldNumber(*EstimateTable, "UniqueTransaction"));

    TradeNames names(pricing, contents);
    auto excluded = OpenAppendixTable(folder, "trades.db", "(EstimateID = " + n + ") and (IsExcluded = True)");

    AppendixLayout l;
    l.titles = {Title1};
    if (!Title2.empty())
        l.titles.push_back(Title2);
    l.pageKind = 5;
    l.fontName = ReportFontName;
    l.fontSizeFirst = 10;
    l.linesBeforeTitle = 1;
    l.linesAfterTitle = 3;
    l.headerTabs = BoxedShaded(labelAndEstimate());
    l.headerCells = {contents ? "CATEGORY CLASSIFICATION" : "TRADE/SUBTRADE/ITEMS", "ESTIMATE"};
    l.headerBold = false;
    l.rowTabs = labelAndEstimate();
    AppendixPage page(Report, l, shade);
    page.OnTitle = [this](int kind) {
        contractorprint::EstimatePageKind = std::uint8_t(kind);
        PageFresh = false;
    };

    double total = 0;
    bool incl = false;
    int lastTrade = -1;
    auto skipEmpty = [&] { SkipEmptyCells(*excluded, *totals); };
    skipEmpty();
    page.Start(PageFresh);

    for (; !excluded->Eof(); excluded->Next(), skipEmpty()) {
        const int t = fieldNumber(*excluded, "trade"), s = fieldNumber(*excluded, "subtrade");
        const int breaks = page.Breaks();
        page.MakeRoom(t != lastTrade ? 5 : 4);
        if (page.Breaks() != breaks)
            lastTrade = -1;   // the continued page repeats the trade line
        if (t != lastTrade) {
            double rcv = 0, rec = 0, non = 0, acv = 0;
            estimate::GetCurrentTradeTotals(rcv, rec, non, acv, true, excluded.get(), t);
            Report.SetBold(true);
            Report.PrintTab(cut(tradeText(t) + ".0  " + names.Trade(t), 40));
            Report.PrintTab(money(rcv));
            Report.SetBold(false);
            Report.NewLine();
            lastTrade = t;
        }
        const double cell = totals->GetCellRCV(0, t, s);
        Report.PrintTab("    " + cut(tradeText(t) + "." + subtradeText(s) + "  " + names.Subtrade(t, s), 40));
        Report.PrintTab(money(cell));
        Report.NewLine();
        total += cell;
    }

    // The adjuster's own exclusions, line by line.
    auto lines = OpenAppendixTable(folder, "repairs.db", "(estimate = " + n + ") and (printgraphspec = true)",
                                   "TradeOrder");
    auto areas = OpenAppendixTable(folder, "areas.db");
    if (!lines->IsEmpty()) {
        if (page.LinesLeft() <= 5 && !page.OnlyHeading())
            page.Break();
        Report.NewLine();
        Report.SetBold(true);
        Report.PrintTab("ADDITIONAL ADJUSTER EXCLUSIONS");
        Report.SetBold(false);
        PrintSpacerRow(Report, 2);
        Report.NewLine();
    }
    for (; !lines->Eof(); lines->Next()) {
        const int t = fieldNumber(*lines, "trade"), s = fieldNumber(*lines, "subtrade");
        const bool covered = InExcludedTrade(*excluded, n, t, s);
        page.MakeRoom(5);

        const report::FontSpec font = Report.Font();
        Report.SetFont(ReportFontName, 8);
        Report.PrintTab("    " + ExcludedLineText(*lines, *areas));
        Report.SetFontSpec(font);
        if (covered) {
            // Its amount is already in the trade's cells above.
            Report.PrintTab("INCL*");
            incl = true;
        } else {
            Report.PrintTab(money(fieldAmount(*lines, "RCV")));
            total += fieldAmount(*lines, "RCV");
        }
        Report.NewLine();
    }
    CloseAppendixTable(areas);
    CloseAppendixTable(lines);

    page.MakeRoom(incl ? 3 : 2);
    TabSetSpec totalTabs = BoxedShaded(labelAndEstimate());
    if (incl)
        for (TabSpec& t : totalTabs)
            t.box &= ~report::BOXLINEBOTTOM;
    Report.NewLine();
    PrintTotalCells(Report, totalTabs, shade, {"TOTAL AMOUNT EXCLUDED FROM O&P", money(total)});
    if (incl) {
        TabSetSpec note = BoxedShaded(labelAndEstimate());
        for (TabSpec& t : note)
            t.box &= ~report::BOXLINETOP;
        ApplyTabSet(Report, note, shade);
        Report.NewLine();
        Report.PrintTab("* Cost Included in Trades Excluded Above");
        Report.PrintTab("");
    }
    Report.NewLine();
    excluded->SetFiltered(false);
    CloseAppendixTable(excluded);
    names.Close();
}

// --- Trade breakdown ------------------------------------------------------------------------

void TForm_ContEstPrint::PrintTradeBreakdown(report::TBaseReport& Report, bool Detailed, const std::string& Title)
{
    const std::string pricing = DBRegistry ? DBRegistry->GetDatabasePath() : std::string();
    const estimate::TQJVEstimate* totals = estimate::EstimateTotals;
    if (!EstimateTable || !totals || pricing.empty() || SameWithin(fieldAmount(*EstimateTable, "RCV"), 0, kNear))
        return;
    const int shade = contractorprint::HeaderShade;
    const bool contents = !IsNotContentsEstimate();
    TradeNames names(pricing, contents);

    // The rows with an amount, in key order; trade 0 comes last as its own row.
    const std::vector<std::pair<int, int>> rows = BreakdownRows(*totals, Detailed);
    const bool unclassified = !SameWithin(totals->GetTradeRCV(0, 0), 0, kNear);
    if (rows.empty() && !unclassified) {
        names.Close();
        return;
    }

    AppendixLayout l;
    l.titles = {Title};
    l.pageKind = 6;
    l.fontName = ReportFontName;
    l.fontSizeFirst = 10;
    l.linesAfterTitle = 2;
    l.headerTabs = BoxedShaded(labelAndEstimate());
    l.headerCells = {contents ? "CATEGORY CLASSIFICATION" : "TRADE/SUBTRADE CLASSIFICATION", "ESTIMATE"};
    const TabSetSpec tradeTabs = {right(0.5), left(0.5), left(kRest), right(2.0)};
    const TabSetSpec subtradeTabs = {right(1.5), left(0.5), left(kRest), right(2.0)};
    l.rowTabs = tradeTabs;
    AppendixPage page(Report, l, shade);
    page.OnTitle = [this](int kind) {
        contractorprint::EstimatePageKind = std::uint8_t(kind);
        PageFresh = false;
    };
    page.Start(PageFresh);

    double total = 0;
    auto tradeRow = [&](int t) {
        ApplyTabSet(Report, tradeTabs, shade);
        for (const std::string& c : {std::to_string(t) + ".0", std::string(" "),
                                     t == 0 ? std::string("UNCLASSIFIED") : cut(names.Trade(t), 40),
                                     money(totals->GetTradeRCV(0, t))})
            Report.PrintTab(c);
        Report.NewLine();
        Report.NewLine();
    };

    int lastTrade = -1;
    for (const auto& [t, s] : rows) {
        if (!Detailed) {
            page.MakeRoom(3);
            tradeRow(t);
            total += totals->GetTradeRCV(0, t);
            continue;
        }
        const int breaks = page.Breaks();
        page.MakeRoom(t != lastTrade ? 4 : 3);
        if (page.Breaks() != breaks)
            lastTrade = -1;
        if (t != lastTrade) {
            Report.SetBold(true);
            ApplyTabSet(Report, tradeTabs, shade);
            Report.NewLine();
            for (const std::string& c : {std::to_string(t) + ".0", std::string(" "), cut(names.Trade(t), 40),
                                         money(totals->GetTradeRCV(0, t))})
                Report.PrintTab(c);
            Report.SetBold(false);
            Report.NewLine();
            Report.NewLine();
            lastTrade = t;
        }
        ApplyTabSet(Report, subtradeTabs, shade);
        for (const std::string& c : {std::to_string(t) + "." + std::to_string(s), std::string(" "),
                                     cut(names.Subtrade(t, s), 40), money(totals->GetCellRCV(0, t, s))})
            Report.PrintTab(c);
        Report.NewLine();
        total += totals->GetCellRCV(0, t, s);
    }
    if (unclassified) {
        page.MakeRoom(3);
        tradeRow(0);
        total += totals->GetTradeRCV(0, 0);
    }
    names.Close();

    page.MakeRoom(2);
    TabSetSpec totalTabs = BoxedShaded(labelAndEstimate());
    // The summary's amount cell has no line on its right.
    if (!Detailed)
        totalTabs.back().box &= ~report::BOXLINERIGHT;
    Report.NewLine();
    PrintTotalCells(Report, totalTabs, shade,
                    {contents ? "ALL CLASSIFICATIONS TOTAL" : "ALL TRADES TOTAL", money(total)});
    Report.NewLine();
}

// --- Additional, removal / protection and non-deductible items -----------------------------

void TForm_ContEstPrint::PrintAdditionalItemsReport(report::TBaseReport& Report, bool RemovalProtection)
{
    if (!EstimateTable)
        return;
    const int shade = contractorprint::HeaderShade;
    const bool flood = RemovalProtection && FloodPolicy;
    const std::string n = std::to_string(fieldNumber(*EstimateTable, "UniqueTransaction"));
    auto addons =
        OpenAppendixTable(EstimateTable->DatabaseName(), "addons.db",
                          "(EstimateID = " + n + ") and (remprot = " + (RemovalProtection ? "true" : "false") + ")");
    if (addons->IsEmpty()) {
        CloseAppendixTable(addons);
        return;
    }

    AppendixLayout l;
    l.titles = {!RemovalProtection ? "ESTIMATE ADDITIONAL ITEMS"
                : flood            ? "REMOVAL / PROTECTION ITEMS"
                                   : "NON-DEDUCTIBLE ITEMS"};
    l.pageKind = RemovalProtection ? 9 : 4;
    l.fontName = ReportFontName;
    l.boldFirst = true;
    l.linesAfterTitle = 2;
    l.headerTabs = BoxedShaded(labelAndEstimate());
    l.headerCells = {!RemovalProtection ? "ADDITIONAL ITEM DESCRIPTION"
                     : flood            ? "REMOVAL / PROTECTION ITEM DESCRIPTION"
                                        : "NON-DEDUCTIBLE ITEM DESCRIPTION",
                     "ESTIMATE"};
    l.rowTabs = {right(0.5), left(kRest), right(2.0)};
    AppendixPage page(Report, l, shade);
    page.OnTitle = [this](int kind) {
        contractorprint::EstimatePageKind = std::uint8_t(kind);
        PageFresh = false;
    };
    page.Start(PageFresh);

    int number = 1;
    double total = 0;
    report::TMemoBuf memo;
    memo.SetBaseReport(&Report);
    for (; !addons->Eof(); addons->Next()) {
        const bool notes = fieldFlag(*addons, "IncludeNotes");
        int noteLines = 0;
        if (notes) {
            memo.SetText(fieldString(*addons, "notes"));
            memo.SetPrintStart(Report.TabTextStart(2) + 0.1);
            memo.SetPrintEnd(Report.TabTextEnd(2) - 0.1);
            noteLines = Report.MemoLines(memo);
        }
        const int need = notes ? noteLines + 4 : 3;
        // Notes longer than a page below the heading are cut to the lines that page has.
        const int room = page.MakeRoom(need);
        const int shown = std::min(noteLines, std::max(0, room - 4));
        const double rcv = fieldAmount(*addons, "RCV");
        Report.PrintTab(std::to_string(number));
        Report.PrintTab(fieldString(*addons, "Description"));
        Report.PrintTab(money(rcv));
        Report.NewLine();
        ++number;
        if (notes) {
            if (shown > 0)
                Report.PrintMemo(memo, shown, false);
            Report.NewLine();
        }
        total += rcv;
    }
    CloseAppendixTable(addons);

    page.MakeRoom(2);
    Report.NewLine();
    PrintTotalCells(Report, BoxedShaded(labelAndEstimate()), shade,
                    {!RemovalProtection ? "ADDITIONAL ITEMS TOTAL"
                     : flood            ? "REMOVAL / PROTECTION ITEMS TOTAL"
                                        : "NON-DEDUCTIBLE ITEMS TOTAL",
                     money(total)});
    Report.NewLine();
}

// --- Salvage report -------------------------------------------------------------------------

void TForm_ContEstPrint::PrintSalvageReport(report::TBaseReport& Report)
{
    if (!EstimateTable)
        return;
    const int shade = contractorprint::HeaderShade;
    const std::string n = std::to_string(fieldNumber(*EstimateTable, "UniqueTransaction"));
    auto lines = OpenAppendixTable(EstimateTable->DatabaseName(), "repairs.db",
                                   "(Estimate = " + n + ") and (Salvage > 0.0)", "ScreenOrder");
    if (lines->IsEmpty()) {
        CloseAppendixTable(lines);
        return;
    }
    const int sides = report::BOXLINELEFT | report::BOXLINERIGHT;

    AppendixLayout l;
    l.titles = {"SALVAGE REPORT"};
    l.pageKind = 8;
    l.fontName = ReportFontName;
    l.boldFirst = true;
    l.linesBeforeTitle = 1;
    l.linesAfterTitle = 2;
    l.headerTabs = {TabSpec{0.4, Justify::Center, report::BOXLINELEFT | kTB, 5, true},
                    TabSpec{kRest, Justify::Left, report::BOXLINELEFT | kTB, 5, true},
                    TabSpec{1.0, Justify::Center, report::BOXLINERIGHT | kTB, 5, true}};
    l.headerCells = {"#", "Items With Salvage Value", "Amount"};
    l.rowTabs = {TabSpec{0.4, Justify::Right, sides, 5, false}, TabSpec{kRest, Justify::Left, sides, 5, false},
                 TabSpec{1.0, Justify::Right, sides, 5, false}};
    // The first empty row ends the header line, the second shows the column rules.
    l.linesAfterHeader = 0;
    l.emptyRowsAfterHeader = 2;
    AppendixPage page(Report, l, shade);
    page.OnTitle = [this](int kind) {
        contractorprint::EstimatePageKind = std::uint8_t(kind);
        PageFresh = false;
    };
    // The frame closes at the foot of a page it breaks from.
    page.BeforeBreak = [&Report] { Report.FinishTabBox(1); };
    page.Start(PageFresh);

    int number = 1;
    double total = 0;
    report::TMemoBuf memo;
    memo.SetBaseReport(&Report);
    for (; !lines->Eof(); lines->Next()) {
        memo.SetText(fieldString(*lines, "name"));
        memo.SetPrintStart(Report.TabTextStart(2) + 0.1);
        memo.SetPrintEnd(Report.TabTextEnd(2) - 0.1);
        const int nameLines = std::max(1, Report.MemoLines(memo));
        // A name longer than a page below the heading is cut to the lines that page has.
        const int room = page.MakeRoom(nameLines + 2);
        const int shown = std::max(1, std::min(nameLines, room - 2));
        const double salvage = fieldAmount(*lines, "Salvage");
        for (int i = 0; i < shown; ++i) {
            bool eol = false;
            const std::string text = Report.GetMemoLine(memo, eol);
            Report.PrintTab(i == 0 ? std::to_string(number) : std::string());
            Report.PrintTab(text);
            Report.PrintTab(i + 1 == shown ? money(salvage) : std::string());
            Report.NewLine();
        }
        ++number;
        total += salvage;
    }
    CloseAppendixTable(lines);

    page.MakeRoom(2);
    for (int t = 0; t < Report.TabCount(); ++t)
        Report.PrintTab("");
    Report.NewLine();
    const TabSetSpec totalTabs = {TabSpec{kRest, Justify::Right, report::BOXLINELEFT | kTB, 5, true},
                                  TabSpec{1.0, Justify::Right, report::BOXLINERIGHT | kTB, 5, true}};
    PrintTotalCells(Report, totalTabs, shade, {"SALVAGE TOTAL", money(total)});
    Report.NewLine();
}
