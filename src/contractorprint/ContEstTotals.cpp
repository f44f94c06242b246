// The estimate totals block that closes a Condensed contractor estimate: its place at the foot
// of the page, its line count and its walk of replacement-cost lines, and the sign-off.
#include "contractorprint/ContEstPrint.h"

#include "datastore/ClaimGlobals.h"
#include "datastore/Misc_Funcs.h"
#include "datastore/Qjvdata.h"
#include "datastore/TableGuards.h"
#include "estimate/Recalc.h"
#include "estimateprint/AppendixFields.h"
#include "estimateprint/SignOff.h"
#include "estimateprint/TotalsLine.h"
#include "platform/db/Table.h"

#include <QCheckBox>

using namespace estimateprint;

namespace {

constexpr int kIdent = kMsgGeneralDatabaseException;

// The kit's null-safe field reads under this file's names.
constexpr auto num = &estimateprint::fieldAmount;
constexpr auto flag = &estimateprint::fieldFlag;

bool anyOf(db::TTable& t, const char* prefix)
{
    for (const char* part : {"RCV", "rec", "non", "ACV"})
        if (num(t, (std::string(prefix) + part).c_str()) != 0)
            return true;
    return false;
}

}  // namespace

namespace contractorprint {

// The replacement cost of the trades that carry no overhead and profit; nothing when that part
// is empty. trades.db of the estimate's database is open for the call only.
std::optional<double> NonOhpTrades()
{
    TGuardedTable trades(OpenTableOrAbort(EstimateTable->DatabaseName(), "trades.db", kIdent));
    double rcv = 0, rec = 0, non = 0, acv = 0;
    estimate::GetCurrentTradeTotals(rcv, rec, non, acv, true, trades.get(), -1);
    trades.close(kIdent);
    if (rcv != 0 || acv != 0 || rec + non != 0)
        return rcv;
    return std::nullopt;
}

std::string NonDeductibleLabel(bool Flood)
{
    return Flood ? "Removal/Protection Items" : "Non-Deductible Items";
}

}  // namespace contractorprint

int TForm_ContEstPrint::CountTotalsLines(report::TBaseReport&)
{
    db::TTable& e = *EstimateTable;
    const bool contents = !IsNotContentsEstimate();
    int n = 1;
    const double o = num(e, "O_RCV"), p = num(e, "P_RCV");
    if (o != 0 || p != 0) {
        // Less, SubTotal and Plus: the building block's three lines, so that the column adds up.
        if (contractorprint::NonOhpTrades())
            n += 3;
        n += (o != 0 ? 1 : 0) + (p != 0 ? 1 : 0) + 1;
    }
    if (!contents && anyOf(e, "ADD_"))
        ++n;
    if (anyOf(e, "ST_"))
        ++n;
    if (num(e, "APT_RCV") > 0)
        ++n;
    const bool deductible = num(e, "UserDeductible") != 0 && CB_NoDeduct->isChecked();
    if (contents)
        ++n;
    if (deductible)
        ++n;
    if (num(e, "RemovalProtection") != 0)
        ++n;
    ++n;
    return n + (CBSOff->isChecked() ? 13 : 1);
}

void TForm_ContEstPrint::MasterShell1GroupAfterLast(report::TBaseReport& Report)
{
    if (RGFormat->ItemIndex() != 0 || !CBEst->isChecked())
        return;
    PrintTotalsBlockAtPageFoot(Report, CountTotalsLines(Report), contractorprint::kSetTotals, [&] {
        PageFresh = false;
        PrintEstimateTotals(Report);
    });
}

void TForm_ContEstPrint::PrintEstimateTotals(report::TBaseReport& Report)
{
    db::TTable& e = *EstimateTable;
    const bool contents = !IsNotContentsEstimate();
    TotalsLinePrinter line(contractorprint::ContTotalsLineLayout(contents, Columns(), CostMode != 0));
    auto print = [&](const std::string& label, double amount) {
        line.PrintTotalsLine(Report, label, amount, std::nullopt, std::nullopt);
        line.TotalsRule = kRuleNone;
    };

    Report.SetBold(false);
    line.TotalsRule = kRuleTop;
    const double rcv = num(e, "RCV");
    double running = rcv;
    print(contents ? "Inventory Item Total" : "Line Item Total", rcv);

    const double o = num(e, "O_RCV"), p = num(e, "P_RCV");
    if (o != 0 || p != 0) {
        // The trades without overhead and profit come off for the subtotal and go back on
        // after the profit, bracketed and added as the building block has them.
        const std::optional<double> excluded = contractorprint::NonOhpTrades();
        if (excluded) {
            line.PrintBracketed(Report, "Less Non-OHP Trades", *excluded, std::nullopt, std::nullopt);
            print("SubTotal For OHP", rcv - *excluded);
        }
        const bool variable = flag(e, "IsOpVariable");
        print(variable ? "General Contractor's Overhead (" + PercentText1(num(e, "O_Percent")) + "%)"
                       : "General Contractor's Overhead",
              o);
        print(variable ? "General Contractor's Profit (" + PercentText1(num(e, "P_Percent")) + "%)"
                       : "General Contractor's Profit",
              p);
        if (excluded)
            print("Plus Non-OHP Trades", *excluded);
        running = rcv + o + p;
        print("Estimate Total With Overhead and Profit", running);
    }
    if (!contents && anyOf(e, "ADD_")) {
        print("Additional Items Total", num(e, "ADD_RCV"));
        running += num(e, "ADD_RCV");
    }
    if (anyOf(e, "ST_")) {
        print("Applicable Sales Tax", num(e, "ST_RCV"));
        running += num(e, "ST_RCV");
    }
    const double apt = num(e, "APT_RCV");
    if (apt > 0) {
        print(flag(e, "APT_OR") ? "Arizona Transaction Privilege Tax ($)"
                                : "Arizona Transaction Privilege Tax (" + PercentText3(num(e, "APT_Percent")) + "%)",
              apt);
        running += apt;
    }
    const double deductible = num(e, "UserDeductible");
    if (deductible != 0 && CB_NoDeduct->isChecked()) {
        print(contents ? "Gross Contents Loss" : "Estimate Grand Total", running);
        line.PrintBracketed(Report, contents ? "Less Deductible/Participation" : "Less Deductible Amount", deductible,
                            std::nullopt, std::nullopt);
        running -= deductible;
    }
    if (running < 0)
        running = 0;
    if (const double rp = num(e, "RemovalProtection"); rp != 0) {
        print("Plus " + contractorprint::NonDeductibleLabel(FloodPolicy), rp);
        running += rp;
    }
    Report.SetBold(true);
    line.TotalsRule = kRuleBottom;
    line.PrintTotalsLine(Report,
                         contents ? "INVENTORY FINAL TOTAL" : IsAPSEstimate() ? "APS FINAL TOTAL"
                                                                              : "BUILDING ESTIMATE FINAL TOTAL",
                         running, std::nullopt, std::nullopt);
    Report.SetBold(false);
    if (CBSOff->isChecked())
        PrintSignOff(Report);
}

void TForm_ContEstPrint::PrintSignOff(report::TBaseReport& Report)
{
    PrintSignOffBlock(Report, ContractorSignOffStyle(contractorprint::HeaderShade, ReportFontName));
}
