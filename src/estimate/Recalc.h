// Estimate recalculation: what is charged on top of the lines (overhead and profit, the
// transaction-privilege tax, add-ons, removal protection, sales tax) on the estimate row or a
// sub-estimate row, and the claim totals posted from them.
//
// Settings always come from the current row of the global estimate table, also when the
// target is a sub-estimate row. Mode is 0 for the estimate row, 1 for the mold sub-estimate
// row. Every guarded table operation that fails shows its box and ends the routine with a
// silent database error; later steps do not run. UI thread only.
#pragma once

#include "estimate/QJVTotals.h"

namespace db {
class TTable;
}

namespace estimate {

// Message identifiers of the guarded operations.
enum : int {
    kMsgRetotalOP = 4060,      // RetotalOP, CalcArizonaTax
    kMsgRetotalAddons = 4061,  // RetotalAddons, CalcRemovalProtection, CalcSalesTax
};

// Recalculates the estimate table's current row from EstimateTotals, in order: overhead and
// profit, the privilege tax, add-ons, removal protection, sales tax, then the claim totals.
void RecalcEstimate();

// Kind 0: RecalcEstimate. Kind 1: the mold sub-estimate row from Estimate (the mold totals;
// when null one is built and freed here). Kind 2: the non-mold row, the estimate row less
// its other sub-estimates. Kinds 1 and 2 need subest.db in the claim folder. Other kinds do
// nothing.
void RecalcSubEstimate(int Kind, TQJVEstimate* Estimate);

// Overhead and profit of Table's current row; Estimate's cells give the excluded trades.
void RetotalOP(db::TTable* Table, TQJVEstimate* Estimate);
void CalcArizonaTax(db::TTable* Table, int Mode);
void RetotalAddons(db::TTable* Table, int Mode);
// RemovalProtection of the estimate row: the removal-protection add-ons.
void CalcRemovalProtection();
void CalcSalesTax(db::TTable* Table, int Mode);
// The estimate's RCV and net claim into the claims row by estimate kind.
void PostClaimTotals();
// The gross RCV and ACV of a mold sub-estimate row into the claims row's mold fields.
void PostMoldClaimTotals(db::TTable* SubEstTable);

// The RCV, recoverable, non-recoverable depreciation and ACV (component 0) of one trade
// (Trade < 0: all), or with ExcludedOnly of its part excluded from overhead and profit: the
// excluded trade/subtrade cells of TradesTable plus the lines flagged excluded whose cell is
// not excluded already.
void GetTradeTotals(double& RCV, double& REC, double& NON, double& ACV, bool ExcludedOnly,
                    db::TTable* TradesTable, int Trade, const TQJVEstimate& Estimate);
// The same on EstimateTotals.
void GetCurrentTradeTotals(double& RCV, double& REC, double& NON, double& ACV,
                           bool ExcludedOnly, db::TTable* TradesTable, int Trade);

}  // namespace estimate
