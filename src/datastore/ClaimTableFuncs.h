// Row-level recalculation of line items and valuations, and the built-in structure of the
// invoice and activity-log tables with their rebuilding.
#pragma once
#include <string>

#include "platform/paradox/TableSpec.h"

namespace db {
class TTable;
}

// Message identifier of the guarded edit and post of a line item.
constexpr int kMsgTotalLineItem = 4073;

// True when the table is closed or its current row is not a contents estimate (OrigEstType 9).
bool IsNotContentsEstimateTable(db::TTable *Estimate);

// Recomputes the current row of Repairs from its quantity, unit costs and depreciation; the
// estimate table (EstimateTable when null) must be on the item's estimate. A row that was
// not being edited is posted; one that was is left for the caller.
void TotalLineItem(db::TTable &Repairs, bool WithMold, db::TTable *Estimate = nullptr);

// Recomputes the current estimate row's valuation totals; leaves the row in edit state.
void RecalcValuation(db::TTable &Estimate);

// The complete structures the program knows of: "MTINV.DB" and "MTTS.DB".
paradox::TableSpec BuildMTInvDesc();
paradox::TableSpec BuildMTTSDesc();

// Creates (Force, when missing) or rebuilds the index and validity files of the table the
// component names, when it is MTINV or MTTS; any other table is left alone. A failed rebuild
// shows a warning box and raises nothing.
void RecreateTable(db::TTable &Table, bool Force);

// Deletes every file matching the mask (a folder and a name pattern); failures are ignored.
void DeleteFilesOfMask(const std::string &Mask);
