#include "docprints/ContractorRows.h"
#include "estimateprint/AppendixFields.h"

#include "datastore/ClaimGlobals.h"
#include "datastore/Misc_Funcs.h"
#include "datastore/Qjvdata.h"
#include "datastore/TableGuards.h"
#include "estimate/QJVTotals.h"
#include "estimate/TableStores.h"
#include "estimateprint/EstimatePrint.h"
#include "estimateprint/EstimateTables.h"
#include "platform/report/TBaseReport.h"
#include "printbase/ClaimPageFrame.h"
#include "platform/ui/Dialogs.h"

#include <QFont>

namespace docprints {

namespace {

constexpr int kIdent = kMsgGeneralDatabaseException;

// The totals' store lives as long as the totals do.
std::unique_ptr<estimate::TableTotalsStore> gStore;

}  // namespace

int FieldInt(db::TTable& T, const char* Name)
{
    return estimateprint::fieldNumber(T, Name);
}

double FieldNum(db::TTable& T, const char* Name)
{
    return estimateprint::fieldAmount(T, Name);
}

bool FieldBool(db::TTable& T, const char* Name)
{
    return estimateprint::fieldFlag(T, Name);
}

std::string FieldText(db::TTable& T, const char* Name)
{
    db::TField* f = T.FindField(Name);
    return f ? f->AsString() : std::string();
}

TradeNames LoadTradeNames()
{
    TradeNames names;
    const std::string folder = DBRegistry ? DBRegistry->GetDatabasePath() : std::string();
    if (folder.empty())
        return names;
    {
        TGuardedTable trades(OpenTableOrAbort(folder, "trades.db", kIdent, true));
        for (trades->First(); !trades->Eof(); trades->Next())
            names.trades.emplace(FieldInt(*trades, "Trade"), FieldText(*trades, "Name"));
    }
    {
        TGuardedTable subtrades(OpenTableOrAbort(folder, "subtrade.db", kIdent, true));
        for (subtrades->First(); !subtrades->Eof(); subtrades->Next())
            names.subtrades.emplace(TradePair{FieldInt(*subtrades, "Trade"), FieldInt(*subtrades, "SubTrade")},
                                    FieldText(*subtrades, "Name"));
    }
    return names;
}

void FreeContractorEstimate()
{
    delete estimate::EstimateTotals;
    estimate::EstimateTotals = nullptr;
    gStore.reset();
}

void SelectContractorEstimate(int Id)
{
    if (!EstimateTable || !EstimateTable->Active() || !EstimateTable->Locate("UniqueTransaction", {db::Variant(Id)})) {
        ui::showError("Estimate " + std::to_string(Id) + " was not found in the claim.");
        RaiseSilentDatabaseError();
    }
    FreeContractorEstimate();
    gStore = std::make_unique<estimate::TableTotalsStore>(EstimateTable);
    estimate::EstimateTotals = new estimate::TQJVEstimate(*gStore);
    if (DBRegistry)
        DBRegistry->SelectDatabase(FieldText(*EstimateTable, "DatabaseName"), FieldText(*EstimateTable, "GMTName"));
}

std::unique_ptr<db::TTable> OpenEstimateRepairs(int EstimateId)
{
    auto t = std::make_unique<db::TTable>();
    t->SetDatabaseName(GetClaimFolder());
    t->SetTableName("repairs.db");
    t->SetFilter("Estimate = " + std::to_string(EstimateId));
    t->SetFiltered(true);
    OpenTableOrAbort(t.get(), kIdent);
    t->First();
    return t;
}

TradeHeadingTexts TradeHeadings(const TradeNames& Names, int Trade, int Subtrade)
{
    // Appended piece by piece: GCC 12 misreads a sum of short temporaries as out of bounds.
    TradeHeadingTexts t;
    t.trade = std::to_string(Trade);
    t.trade.append(".0 ");
    const auto trade = Names.trades.find(Trade);
    if (trade == Names.trades.end()) {
        t.trade.append(kUnknownTrade);
        return t;
    }
    t.trade.append(trade->second);
    t.subtrade = std::to_string(Trade);
    t.subtrade.append(".");
    t.subtrade.append(std::to_string(Subtrade));
    const auto sub = Names.subtrades.find({Trade, Subtrade});
    if (sub != Names.subtrades.end()) {
        t.subtrade.append(" ");
        t.subtrade.append(sub->second);
    } else {
        t.subtrade.append(" - ");
        t.subtrade.append(kUnknownSubtrade);
    }
    return t;
}

QFont OptionsFont(bool Bold)
{
    QFont font(QStringLiteral("Arial"));
    font.setBold(Bold);
    return font;
}

TRadioGroup* NewHeaderShading(QWidget* Parent)
{
    auto* shading =
        new TRadioGroup(QStringLiteral("Header Shading"), {"None", "5%", "10%", "15%", "20%", "25%"}, 2, Parent);
    shading->SetItemIndex(1);
    return shading;
}

void PrintContractorPageHeader(report::TBaseReport& Report)
{
    SetReportMargins(Report, 0.5, 0.5, 0.5, 0.5);
    PrintClaimPageHeader(Report, estimateprint::PrintedEstimateDate());
    Report.SetMarginTop(Report.MarginTop() + 0.25);
    Report.ResetSection();
}

}  // namespace docprints
