// Two checks of the mounted claim: the repair that makes every estimate row carry, in
// `origesttype`, the kind of the first estimate of its supplement chain, and the test whether a
// square-foot valuation comes from one of the two valuation tools whose results print.
// UI thread only.
#pragma once

#include <cstdint>
#include <string>

namespace db {
class TTable;
}

// Runs over "Estimate.db" of ClaimFolder (nothing when the table is absent). A row of a base
// kind (2 building, 8 A.P.S., 9 contents, 10 A.L.E.) gets its own kind; a supplement (1000)
// without a usable kind takes its parent's, and when the parent is missing or has no kind
// either an error box names the rows and the walk goes on. Each row is looked at once, so a
// cycle of ParentID links ends like any other broken chain. A table that cannot be opened,
// edited or posted ends the repair with a silent db::EDatabaseError after the guarded
// operation's box.
void RepairEstimateChain(const std::string& ClaimFolder);

// Kind 1: the claim folder holds "SMVALU.DB". Kind 2: it holds "STRUVALU.DB" and characters 5
// to 8 of ValueTable's `DataYear` are one of the structure valuation codes. Otherwise false,
// with an error box unless Silent (any other kind: false and no box). ValueTable must be open.
bool CheckValuationSource(std::uint8_t Kind, db::TTable& ValueTable, bool Silent);
