// The field reads and tables the appendices share, and the building estimate's appendices: the
// kit's appendix routines in its own style (three amount columns, the closing note below the
// trade breakdown, the salvage report framed cell by cell).
#include "estimateprint/AppendixFields.h"
#include "estimateprint/AppendixReports.h"
#include "estimateprint/EstimatePrint.h"

#include "datastore/ClaimGlobals.h"
#include "datastore/Misc_Funcs.h"
#include "datastore/Qjvdata.h"
#include "datastore/TableGuards.h"
#include "estimate/PricingDatabase.h"
#include "estimate/QJVTotals.h"
#include "estimate/Recalc.h"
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

// The building estimate's appendices: three amount columns (the fair market value set when
// chosen), names whole, the rows of the item lists bold, the salvage report framed cell by cell.
AppendixStyle appendixStyle(TForm_EstimatePrint& Form)
{
    AppendixStyle s;
    s.shade = Form.ShadePercent;
    s.pageKind = &Form.EstimatePageKind;
    s.pageIsEmpty = &Form.PageIsEmpty;
    s.amountCaptions = AmountCaptions(Form.CB_FMV->isChecked());
    s.breakdownNote = {"The estimate totals displayed in the above trade appendix do not reflect the",
                       "final estimate totals. Please refer to the Estimate Totals Page printout for",
                       "the complete and final totals for this estimate."};
    s.floodTitle = "FLOOD PROTECTION ITEMS";
    s.floodHeader = "FLOOD PROTECTION ITEMS";
    s.floodTotal = "FLOOD PROTECTION ITEMS TOTAL";
    s.floodPolicy = Form.FloodPolicy;
    s.numberRemovalItems = false;
    s.warnCutNotes = true;

    const bool tracking = Form.Flags[TForm_EstimatePrint::fTrackNum];
    const int boxAll = report::BOXLINEALL, sides = report::BOXLINELEFT | report::BOXLINERIGHT;
    AppendixLayout& l = s.salvagePage;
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
    s.trackingColumn = tracking;
    s.emptyRowAfterSalvage = true;
    s.salvageTotalTabs = {TabSpec{0.4, Justify::Right, sides, 5, true}, TabSpec{kRest, Justify::Left, sides, 5, true},
                          TabSpec{1.0, Justify::Right, sides, 5, true}};
    s.salvageTotalFramed = true;
    return s;
}

}  // namespace

void TForm_EstimatePrint::PrintExcludedTrades(report::TBaseReport& Report, const std::string& Title1,
                                              const std::string& Title2)
{
    PrintExcludedTradesAppendix(Report, appendixStyle(*this), Title1, Title2);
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

void TForm_EstimatePrint::PrintTradeBreakdown(report::TBaseReport& Report, bool Detailed, const std::string& Title)
{
    PrintTradeBreakdownAppendix(Report, appendixStyle(*this), Detailed, Title);
}

void TForm_EstimatePrint::PrintAdditionalItems(report::TBaseReport& Report, int Form)
{
    PrintAdditionalItemsAppendix(Report, appendixStyle(*this), Form != 0);
}

void TForm_EstimatePrint::PrintSalvage(report::TBaseReport& Report)
{
    PrintSalvageAppendix(Report, appendixStyle(*this));
}
