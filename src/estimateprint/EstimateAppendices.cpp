// The appendices after an estimate's Total Page: the items excluded from contractor overhead
// and profit, the trade (for contents: category) breakdown, the additional, flood-protection
// or non-deductible items, and the salvage report. Each prints on the kit's appendix page;
// they only read.
#include "estimateprint/AppendixFields.h"
#include "estimateprint/AppendixPage.h"
#include "estimateprint/EstimatePrint.h"

#include "datastore/ClaimGlobals.h"
#include "datastore/Misc_Funcs.h"
#include "datastore/Qjvdata.h"
#include "datastore/TableGuards.h"
#include "estimate/PricingDatabase.h"
#include "estimate/QJVTotals.h"
#include "estimate/Recalc.h"
#include "platform/report/TMemoBuf.h"
#include "platform/ui/Dialogs.h"

#include <algorithm>
#include <utility>

using namespace estimateprint;
using report::Justify;

namespace estimateprint {

std::unique_ptr<db::TTable> OpenAppendixTable(const std::string& Folder, const std::string& Name,
                                              const std::string& Filter, const std::string& Index)
{
    auto t = std::make_unique<db::TTable>();
    t->SetDatabaseName(Folder);
    t->SetTableName(Name);
    if (!Index.empty())
        AbortIfFailed(SetIndexGuarded(t.get(), Index, kMsgGeneralDatabaseException));
    if (!Filter.empty()) {
        t->SetFilter(Filter);
        t->SetFiltered(true);
    }
    OpenTableOrAbort(t.get(), kMsgGeneralDatabaseException);
    t->First();
    return t;
}

void CloseAppendixTable(std::unique_ptr<db::TTable>& Table)
{
    if (Table)
        CloseTableOrAbort(Table.get(), kMsgGeneralDatabaseException);
    Table.reset();
}

TradeNames::TradeNames(const std::string& Folder, bool Contents)
    : m_trades(OpenAppendixTable(Folder, "trades.db")),
      m_subtrades(OpenAppendixTable(Folder, "subtrade.db")),
      m_contents(Contents)
{
}

std::string TradeNames::Trade(int t)
{
    if (m_trades->Locate("Trade", {db::Variant(t)}))
        return fieldString(*m_trades, "name");
    return (m_contents ? "Unknown Classification (" : "Unknown Trade (") + std::to_string(t) + ")";
}

std::string TradeNames::Subtrade(int t, int s)
{
    if (m_subtrades->Locate("Trade;SubTrade", {db::Variant(t), db::Variant(s)}))
        return fieldString(*m_subtrades, "name");
    return (m_contents ? "Unknown Subclassification (" : "Unknown Subtrade (") + std::to_string(s) + ")";
}

void TradeNames::Close()
{
    CloseAppendixTable(m_subtrades);
    CloseAppendixTable(m_trades);
}

std::string tradeText(int t)
{
    return (t >= 0 && t < 10 ? " " : "") + std::to_string(t);
}

std::string subtradeText(int s)
{
    return std::to_string(s) + (s >= 0 && s < 10 ? " " : "");
}

void SkipEmptyCells(db::TTable& Excluded, const estimate::TQJVTotals& Totals)
{
    while (!Excluded.Eof() &&
           Totals.GetCellRCV(0, fieldNumber(Excluded, "trade"), fieldNumber(Excluded, "subtrade")) == 0)
        Excluded.Next();
}

bool InExcludedTrade(db::TTable& Excluded, const std::string& N, int t, int s)
{
    Excluded.SetFilter("(estimateID = " + N + ") and (trade = " + std::to_string(t) + ")" +
                       " and (subtrade = " + std::to_string(s) + ")" + " and (isexcluded = true)");
    Excluded.First();
    return !Excluded.IsEmpty();
}

std::string ExcludedLineText(db::TTable& Lines, db::TTable& Areas)
{
    const auto cut = [](const std::string& text, std::size_t n) { return text.size() > n ? text.substr(0, n) : text; };
    int hint = fieldNumber(Lines, "LastTreeIndex");
    std::string caption;
    if (const estimate::TDBRepair* item =
            estimate::FindCostItem(fieldNumber(Lines, "Unique"), fieldNumber(Lines, "OrigUnique"), hint))
        estimate::GetCostItemCaption(*item, fieldNumber(Lines, "scope"), item->NodeIndex, caption);
    else
        caption = fieldString(Lines, "name");
    caption = cut(caption, 80);
    std::string area = "Unknown Area";
    if (Areas.Locate("uniquetransaction", {db::Variant(fieldNumber(Lines, "Area"))}))
        area = fieldString(Areas, "description");
    const int t = fieldNumber(Lines, "trade"), s = fieldNumber(Lines, "subtrade");
    return cut(tradeText(t) + "." + subtradeText(s) + "  " + caption + " (" + area + ")", 80);
}

}  // namespace estimateprint

namespace {

constexpr double kNear = 0.001;

TabSpec left(double width)
{
    return TabSpec{width, Justify::Left, 0, 5, false};
}
TabSpec right(double width)
{
    return TabSpec{width, Justify::Right, 0, 5, false};
}

// A label and three amount columns of Width: the rows' tabs and, boxed and shaded, the
// header's and the total's.
TabSetSpec labelAndAmounts(double Width)
{
    TabSetSpec set{left(kRest)};
    AddAmountTabs(set, 3, Width);
    return set;
}

std::string money(double v)
{
    return MoneyCell(v);
}

std::string cut(const std::string& text, std::size_t n)
{
    return text.size() > n ? text.substr(0, n) : text;
}

struct Sums {
    double rcv = 0, rec = 0, non = 0, acv = 0;
};

}  // namespace

// --- Items excluded from overhead and profit ---------------------------------------------

void TForm_EstimatePrint::PrintExcludedTrades(report::TBaseReport& Report, const std::string& Title1,
                                              const std::string& Title2)
{
    const std::string pricing = DBRegistry ? DBRegistry->GetDatabasePath() : std::string();
    const estimate::TQJVEstimate* totals = estimate::EstimateTotals;
    if (pricing.empty() || !EstimateTable || !totals)
        return;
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
    l.fontSizeFirst = 10;
    l.linesBeforeTitle = 1;
    l.linesAfterTitle = 3;
    l.headerTabs = BoxedShaded(labelAndAmounts(1.5));
    l.headerCells = {contents ? "CATEGORY CLASSIFICATION" : "TRADE/SUBTRADE/ITEMS"};
    for (const std::string& c : AmountCaptions(CB_FMV->isChecked()))
        l.headerCells.push_back(c);
    l.rowTabs = labelAndAmounts(1.5);
    AppendixPage page(Report, l, ShadePercent);
    page.OnTitle = [this](int kind) {
        EstimatePageKind = std::uint8_t(kind);
        PageIsEmpty = false;
    };

    Sums sum;
    bool incl = false;
    int lastTrade = -1;
    auto skipEmpty = [&] { SkipEmptyCells(*excluded, *totals); };
    skipEmpty();
    page.Start(PageIsEmpty);

    for (; !excluded->Eof(); excluded->Next(), skipEmpty()) {
        const int t = fieldNumber(*excluded, "trade"), s = fieldNumber(*excluded, "subtrade");
        const int breaks = page.Breaks();
        page.MakeRoom(t != lastTrade ? 5 : 4);
        if (page.Breaks() != breaks)
            lastTrade = -1;   // the continued page repeats the trade heading
        if (t != lastTrade) {
            double rcv = 0, rec = 0, non = 0, acv = 0;
            estimate::GetCurrentTradeTotals(rcv, rec, non, acv, true, excluded.get(), t);
            Report.SetBold(true);
            for (const std::string& c : {tradeText(t) + ".0  " + names.Trade(t), money(rcv), money(rec + non), money(acv)})
                Report.PrintTab(c);
            Report.SetBold(false);
            Report.NewLine();
            lastTrade = t;
        }
        for (const std::string& c : {"    " + tradeText(t) + "." + subtradeText(s) + "  " + names.Subtrade(t, s),
                                     money(totals->GetCellRCV(0, t, s)), money(totals->GetCellDepreciation(0, t, s)),
                                     money(totals->GetCellACV(0, t, s))})
            Report.PrintTab(c);
        Report.NewLine();
        sum.rcv += totals->GetCellRCV(0, t, s);
        sum.rec += totals->GetCellRecoverable(0, t, s);
        sum.non += totals->GetCellNonRecoverable(0, t, s);
        sum.acv += totals->GetCellACV(0, t, s);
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
        for (const char* c : {"ADDITIONAL ADJUSTER EXCLUSIONS", "", "", ""})
            Report.PrintTab(c);
        Report.SetBold(false);
        PrintSpacerRow(Report, 2);
        Report.NewLine();
    }
    for (; !lines->Eof(); lines->Next()) {
        const int t = fieldNumber(*lines, "trade"), s = fieldNumber(*lines, "subtrade");
        const bool inTrade = InExcludedTrade(*excluded, n, t, s);
        page.MakeRoom(5);

        const report::FontSpec font = Report.Font();
        Report.SetFont(kReportFont, 8);
        Report.PrintTab("    " + ExcludedLineText(*lines, *areas));
        Report.SetFontSpec(font);
        if (inTrade) {
            // Its amount is already in the trade's cells above.
            for (int i = 0; i < 3; ++i)
                Report.PrintTab("INCL*");
            incl = true;
        } else {
            const double rcv = fieldAmount(*lines, "RCV"), dep = fieldAmount(*lines, "Depreciation"),
                         acv = fieldAmount(*lines, "ACV");
            for (const std::string& c : {money(rcv), money(dep), money(acv)})
                Report.PrintTab(c);
            sum.rcv += rcv;
            (fieldFlag(*lines, "Recoverable") ? sum.rec : sum.non) += dep;
            sum.acv += acv;
        }
        Report.NewLine();
    }
    CloseAppendixTable(areas);
    CloseAppendixTable(lines);

    page.MakeRoom(incl ? 3 : 2);
    TabSetSpec totalTabs = BoxedShaded(labelAndAmounts(1.5));
    if (incl)
        for (TabSpec& t : totalTabs)
            t.box &= ~report::BOXLINEBOTTOM;
    Report.NewLine();
    PrintTotalCells(Report, totalTabs, ShadePercent,
                    {"TOTAL AMOUNT EXCLUDED FROM O&P", money(sum.rcv), money(sum.rec + sum.non), money(sum.acv)});
    if (incl) {
        TabSetSpec note = BoxedShaded(labelAndAmounts(1.5));
        for (TabSpec& t : note)
            t.box &= ~report::BOXLINETOP;
        ApplyTabSet(Report, note, ShadePercent);
        Report.NewLine();
        for (const char* c : {"* Cost Included in Trades Excluded Above", "", "", ""})
            Report.PrintTab(c);
    }
    Report.NewLine();
    excluded->SetFiltered(false);
    CloseAppendixTable(excluded);
    names.Close();
}

std::vector<std::pair<int, int>> estimateprint::BreakdownRows(const estimate::TQJVTotals& Totals, bool Detailed)
{
    constexpr int kLastCell = 24;   // the totals keep trades and subtrades 0 to 24
    std::vector<std::pair<int, int>> rows;
    for (int t = 1; t <= kLastCell; ++t) {
        if (!Detailed) {
            if (!SameWithin(Totals.GetTradeRCV(0, t), 0, kNear))
                rows.emplace_back(t, 0);
            continue;
        }
        for (int s = 0; s <= kLastCell; ++s)
            if (!SameWithin(Totals.GetCellRCV(0, t, s), 0, kNear))
                rows.emplace_back(t, s);
    }
    return rows;
}

// --- Trade breakdown ------------------------------------------------------------------------

void TForm_EstimatePrint::PrintTradeBreakdown(report::TBaseReport& Report, bool Detailed, const std::string& Title)
{
    const std::string pricing = DBRegistry ? DBRegistry->GetDatabasePath() : std::string();
    const estimate::TQJVEstimate* totals = estimate::EstimateTotals;
    if (!EstimateTable || !totals || pricing.empty() || SameWithin(fieldAmount(*EstimateTable, "RCV"), 0, kNear))
        return;
    const bool contents = !IsNotContentsEstimate();
    TradeNames names(pricing, contents);

    const std::vector<std::pair<int, int>> rows = BreakdownRows(*totals, Detailed);
    const bool unclassified = !SameWithin(totals->GetTradeRCV(0, 0), 0, kNear);

    const std::vector<std::string> note = {
        "The estimate totals displayed in the above trade appendix do not reflect the",
        "final estimate totals. Please refer to the Estimate Totals Page printout for",
        "the complete and final totals for this estimate."};
    if (rows.empty() && !unclassified) {
        names.Close();
        PrintClosingNote(Report, 14, note);
        PageIsEmpty = false;
        return;
    }

    AppendixLayout l;
    l.titles = {Title};
    l.pageKind = 6;
    l.fontSizeFirst = 10;
    l.linesAfterTitle = 2;
    TabSetSpec header{left(kRest)};
    AddAmountTabs(header, 3, 1.25);
    l.headerTabs = BoxedShaded(header);
    l.headerCells = {contents ? "CATEGORY CLASSIFICATION" : "TRADE/SUBTRADE CLASSIFICATION"};
    for (const std::string& c : AmountCaptions(CB_FMV->isChecked()))
        l.headerCells.push_back(c);
    const TabSetSpec tradeTabs = [] {
        TabSetSpec s{right(0.5), left(0.25), left(kRest)};
        AddAmountTabs(s, 3, 1.25);
        return s;
    }();
    const TabSetSpec subtradeTabs = [] {
        TabSetSpec s{right(1.25), left(0.25), left(kRest)};
        AddAmountTabs(s, 3, 1.25);
        return s;
    }();
    l.rowTabs = tradeTabs;
    AppendixPage page(Report, l, ShadePercent);
    page.OnTitle = [this](int kind) {
        EstimatePageKind = std::uint8_t(kind);
        PageIsEmpty = false;
    };
    page.Start(PageIsEmpty);

    Sums sum;
    auto tradeRow = [&](int t) {
        ApplyTabSet(Report, tradeTabs, ShadePercent);
        Report.NewLine();
        Report.SetBold(true);
        const std::string name = t == 0 ? "UNCLASSIFIED" : names.Trade(t);
        for (const std::string& c : {std::to_string(t) + ".0", std::string(" "), cut(name, 40),
                                     money(totals->GetTradeRCV(0, t)), money(totals->GetTradeDepreciation(0, t)),
                                     money(totals->GetTradeACV(0, t))})
            Report.PrintTab(c);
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
        if (!Detailed) {
            page.MakeRoom(3);
            tradeRow(t);
            addTrade(t);
            continue;
        }
        const int breaks = page.Breaks();
        page.MakeRoom(t != lastTrade ? 4 : 3);
        if (page.Breaks() != breaks)
            lastTrade = -1;
        if (t != lastTrade) {
            tradeRow(t);
            lastTrade = t;
        }
        ApplyTabSet(Report, subtradeTabs, ShadePercent);
        for (const std::string& c : {std::to_string(t) + "." + std::to_string(s), std::string(" "),
                                     cut(names.Subtrade(t, s), 40), money(totals->GetCellRCV(0, t, s)),
                                     money(totals->GetCellDepreciation(0, t, s)), money(totals->GetCellACV(0, t, s))})
            Report.PrintTab(c);
        Report.NewLine();
        sum.rcv += totals->GetCellRCV(0, t, s);
        sum.rec += totals->GetCellRecoverable(0, t, s);
        sum.non += totals->GetCellNonRecoverable(0, t, s);
        sum.acv += totals->GetCellACV(0, t, s);
    }
    if (unclassified) {
        page.MakeRoom(3);
        tradeRow(0);
        addTrade(0);
    }
    names.Close();

    page.MakeRoom(2);
    Report.NewLine();
    PrintTotalCells(Report, BoxedShaded(header), ShadePercent,
                    {contents ? "ALL CLASSIFICATIONS TOTAL" : "ALL TRADES TOTAL", money(sum.rcv),
                     money(sum.rec + sum.non), money(sum.acv)});
    Report.NewLine();
    // The note stays with its table.
    Report.SetFont(kReportFont, 14);
    page.MakeRoom(5);
    PrintClosingNote(Report, 14, note);
    PageIsEmpty = false;
}

// --- Additional, flood-protection and non-deductible items ---------------------------------

void TForm_EstimatePrint::PrintAdditionalItems(report::TBaseReport& Report, int Form)
{
    if (!EstimateTable)
        return;
    const bool remProt = Form != 0;
    const bool flood = remProt && FloodPolicy;
    const std::string n = std::to_string(fieldNumber(*EstimateTable, "UniqueTransaction"));
    auto addons = OpenAppendixTable(EstimateTable->DatabaseName(), "addons.db",
                                    "(EstimateID = " + n + ") and (remprot = " + (remProt ? "true" : "false") + ")");
    if (addons->IsEmpty()) {
        CloseAppendixTable(addons);
        return;
    }

    AppendixLayout l;
    l.titles = {!remProt ? "ESTIMATE ADDITIONAL ITEMS" : flood ? "FLOOD PROTECTION ITEMS" : "NON-DEDUCTIBLE ITEMS"};
    l.pageKind = remProt ? 9 : 4;
    l.linesAfterTitle = 2;
    l.headerTabs = BoxedShaded(labelAndAmounts(1.5));
    l.headerCells = {!remProt ? "ADDITIONAL ITEM DESCRIPTION"
                     : flood  ? "FLOOD PROTECTION ITEMS"
                              : "NON-DEDUCTIBLE ITEM DESCRIPTION"};
    for (const std::string& c : AmountCaptions(CB_FMV->isChecked()))
        l.headerCells.push_back(c);
    l.rowTabs = {right(0.5), left(kRest)};
    AddAmountTabs(l.rowTabs, 3, 1.5);
    l.rowsBold = true;
    AppendixPage page(Report, l, ShadePercent);
    page.OnTitle = [this](int kind) {
        EstimatePageKind = std::uint8_t(kind);
        PageIsEmpty = false;
    };
    page.Start(PageIsEmpty);

    int number = 1;
    double rcvSum = 0, depSum = 0;
    report::TMemoBuf memo;
    memo.SetBaseReport(&Report);
    for (; !addons->Eof(); addons->Next()) {
        const bool notes = fieldFlag(*addons, "IncludeNotes");
        int noteLines = 0, limit = 0;
        if (notes) {
            memo.SetText(fieldString(*addons, "notes"));
            memo.SetPrintStart(Report.TabStart(2) + 0.1);
            memo.SetPrintEnd(Report.TabEnd(2) - 0.1);
            noteLines = Report.MemoLines(memo);
            limit = noteLines;
        }
        const int need = notes ? noteLines + 4 : 3;
        const int room = page.MakeRoom(need);
        if (room < need) {
            // Not even a page of its own holds the notes.
            limit = std::max(0, page.LinesLeft() - 4);
            ui::messageBox("AddOn Notes will not fit on one page, truncating.", "Warning", ui::Icon::Warning,
                           ui::Buttons::Ok);
        }
        const double rcv = fieldAmount(*addons, "RCV"), dep = fieldAmount(*addons, "Depreciation");
        for (const std::string& c : {remProt ? std::string() : std::to_string(number), fieldString(*addons, "Description"),
                                     money(rcv), money(dep), money(rcv - dep)})
            Report.PrintTab(c);
        Report.NewLine();
        ++number;
        if (notes) {
            if (limit > 0)
                Report.PrintMemo(memo, limit, false);
            Report.NewLine();
        }
        rcvSum += rcv;
        depSum += dep;
    }
    CloseAppendixTable(addons);

    page.MakeRoom(2);
    Report.NewLine();
    PrintTotalCells(Report, BoxedShaded(labelAndAmounts(1.5)), ShadePercent,
                    {!remProt ? "ADDITIONAL ITEMS TOTAL" : flood ? "FLOOD PROTECTION ITEMS TOTAL" : "NON-DEDUCTIBLE ITEMS TOTAL",
                     money(rcvSum), money(depSum), money(rcvSum - depSum)});
    Report.NewLine();
}

// --- Salvage report -------------------------------------------------------------------------

void TForm_EstimatePrint::PrintSalvage(report::TBaseReport& Report)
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
    const bool tracking = Flags[fTrackNum];
    const int boxAll = report::BOXLINEALL, sides = report::BOXLINELEFT | report::BOXLINERIGHT;

    AppendixLayout l;
    l.titles = {"SALVAGE REPORT"};
    l.pageKind = 8;
    l.linesBeforeTitle = 1;
    l.linesAfterTitle = 2;
    l.headerTabs = {TabSpec{0.4, Justify::Center, boxAll, 5, true}};
    l.headerCells = {"#"};
    l.rowTabs = {TabSpec{0.4, Justify::Center, sides, 5, false}};
    if (tracking) {
        l.headerTabs.push_back(TabSpec{0.4, Justify::Center, boxAll, 5, true});
        l.headerCells.push_back("T #");
        l.rowTabs.push_back(TabSpec{0.4, Justify::Center, sides, 5, false});
    }
    l.headerTabs.push_back(TabSpec{kRest, tracking ? Justify::Center : Justify::Left, boxAll, 5, true});
    l.headerTabs.push_back(TabSpec{1.0, Justify::Center, boxAll, 5, true});
    l.headerCells.push_back("ITEMS WITH SALVAGE VALUE");
    l.headerCells.push_back("AMOUNT");
    l.rowTabs.push_back(TabSpec{kRest, Justify::Left, sides, 5, false});
    l.rowTabs.push_back(TabSpec{1.0, Justify::Right, sides, 5, false});
    // The header row ends with one empty framed line below it.
    l.linesAfterHeader = 1;
    l.emptyRowsAfterHeader = 1;
    l.rowsBold = true;
    AppendixPage page(Report, l, ShadePercent);
    page.OnTitle = [this](int kind) {
        EstimatePageKind = std::uint8_t(kind);
        PageIsEmpty = false;
    };
    // The frame closes at the foot of a page it breaks from.
    page.BeforeBreak = [&Report] { Report.FinishTabBox(1); };
    page.Start(PageIsEmpty);

    const int nameTab = tracking ? 3 : 2;
    int number = 1;
    double total = 0;
    report::TMemoBuf memo;
    memo.SetBaseReport(&Report);
    for (; !lines->Eof(); lines->Next()) {
        memo.SetText(fieldString(*lines, "name"));
        memo.SetPrintStart(Report.TabStart(nameTab) + 0.1);
        memo.SetPrintEnd(Report.TabEnd(nameTab) - 0.1);
        const int nameLines = std::max(1, Report.MemoLines(memo));
        // A name longer than a page below the heading is cut to the lines that page has.
        const int room = page.MakeRoom(nameLines + 2);
        const int shown = std::max(1, std::min(nameLines, room - 2));
        const double salvage = fieldAmount(*lines, "Salvage");
        for (int i = 0; i < shown; ++i) {
            bool eol = false;
            const std::string text = Report.GetMemoLine(memo, eol);
            Report.PrintTab(i == 0 ? std::to_string(number) : std::string());
            if (tracking)
                Report.PrintTab(i == 0 ? fieldString(*lines, "RepUniqueID") : std::string());
            Report.PrintTab(text);
            Report.PrintTab(i + 1 == shown ? money(salvage) : std::string());
            Report.NewLine();
        }
        for (int t = 0; t < Report.TabCount(); ++t)
            Report.PrintTab("");
        Report.NewLine();
        ++number;
        total += salvage;
    }
    CloseAppendixTable(lines);

    page.MakeRoom(2);
    Report.FinishTabBox(1);
    const TabSetSpec totalTabs = {TabSpec{0.4, Justify::Right, sides, 5, true},
                                  TabSpec{kRest, Justify::Left, sides, 5, true},
                                  TabSpec{1.0, Justify::Right, sides, 5, true}};
    PrintTotalCells(Report, totalTabs, ShadePercent, {"", "SALVAGE TOTAL", money(total)});
    Report.NewLine();
    Report.FinishTabBox(1);
}
