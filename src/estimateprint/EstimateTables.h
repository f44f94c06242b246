// What the estimate prints do with the claim's tables around a body: the printed estimate made
// current with its totals, the price-list audit, and the areas, line items and area sections
// ordered and ranged for the shells, then given back to their owners as they were.
// UI thread only; one estimate prints at a time.
#pragma once

#include <memory>
#include <string>

namespace db {
class TTable;
}
namespace estimate {
class TAreaTable;
}

namespace estimateprint {

// Puts the global estimate table on the estimate Id and builds the global totals of it anew;
// selects the estimate's pricing database and price list. An estimate the claim does not hold
// is told in an error box naming the id, then the silent database error ends the caller.
void SelectPrintedEstimate(int Id);
// Frees the global totals of the printed estimate.
void FreePrintedEstimateTotals();
// The date a page header of the printed estimate shows: its `DateOfEstimate`, else today.
std::string PrintedEstimateDate();

// The price-list audit: selects the database and price list the user chose and loads it unless
// it is the one loaded. Gives false (after its box) when the registry does not know them.
bool LoadAuditPriceList(const std::string& Database, const std::string& PriceList);

// The tables of one body run. Construction: the global areas table (made over "Areas.db" when
// the claim has none open) filtered to the estimate on "UserOrder"; the global repairs table
// (opened when closed) on RepairsIndex; the estimate's "roofs.db" opened into Roofs on
// "ByOrder" when it has that index. Restore (also run by the destructor) closes the roofs,
// closes a repairs table it opened or gives back the caller's index and row, and clears the
// areas filter, freeing an areas table it made or giving back the caller's filter, index and
// row. A failed guarded operation aborts with the silent database error after its box.
class BodyTables {
public:
    BodyTables(const std::string& RepairsIndex, std::unique_ptr<db::TTable>& Roofs);
    ~BodyTables();
    BodyTables(const BodyTables&) = delete;
    BodyTables& operator=(const BodyTables&) = delete;

    estimate::TAreaTable& Areas() const { return *m_areas; }
    db::TTable& Repairs() const { return *m_repairs; }
    void Restore() noexcept;

private:
    struct Saved;
    std::unique_ptr<Saved> m_saved;
    std::unique_ptr<db::TTable>& m_roofs;
    estimate::TAreaTable* m_areas = nullptr;
    db::TTable* m_repairs = nullptr;
    bool m_restored = false;
};

}  // namespace estimateprint
