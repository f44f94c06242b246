/*
 * Prepares the claim's tables for printing one estimate and puts them back afterwards.
 * SelectPrintedEstimate makes the estimate row current by its id, replaces the global estimate
 * totals with a new object over a store of that table, and selects the estimate's pricing
 * database; FreePrintedEstimateTotals drops both. BodyTables filters the areas table to the
 * estimate, opens or re-indexes the repairs table, opens a roofs table into the caller's pointer,
 * and records in Saved what it changed. Restore undoes those changes once, from the destructor or
 * when the constructor fails.
 */
#include "estimateprint/EstimateTables.h"

#include "datastore/ClaimGlobals.h"
#include "datastore/Qjvdata.h"
#include "datastore/TableGuards.h"
#include "estimate/PricingDatabase.h"
#include "estimate/QJVTotals.h"
#include "estimate/TableStores.h"
#include "platform/db/DbError.h"
#include "platform/db/Table.h"
#include "platform/db/TableSource.h"
#include "platform/ui/Dialogs.h"
#include "printbase/Common.h"

#include <algorithm>

namespace estimateprint {
namespace {

// The message id given to every guarded open and index call below.
constexpr int kIdent = kMsgGeneralDatabaseException;

// The totals store of the printed estimate lives as long as its totals do.
std::unique_ptr<estimate::TableTotalsStore> gTotalsStore;

// An empty string when the table has no such field.
std::string fieldText(db::TTable& t, const char* name)
{
    db::TField* f = t.FindField(name);
    return f ? f->AsString() : std::string();
}

// 0 for a missing field or a null value, so a row without "UniqueTransaction" filters the areas on
// id 0.
int fieldInt(db::TTable& t, const char* name)
{
    db::TField* f = t.FindField(name);
    return f && !f->IsNull() ? f->AsInteger() : 0;
}

// The estimate table's current row, for the page header's date.
class EstimateRow : public common::RowSource {
public:
    // No field while the estimate table is missing or closed; a found field is always handed over
    // as text.
    std::optional<common::FieldValue> findField(std::string_view name) const override
    {
        if (!EstimateTable || !EstimateTable->Active())
            return std::nullopt;
        db::TField* f = EstimateTable->FindField(name);
        if (!f)
            return std::nullopt;
        return common::FieldValue{common::FieldKind::Text, f->AsString(), false};
    }
};

}  // namespace

std::string PrintedEstimateDate()
{
    EstimateRow row;
    std::string date;
    // The date routine gets no row source at all when the estimate table is unavailable.
    GetDateOfEstimate(EstimateTable && EstimateTable->Active() ? &row : nullptr, date);
    return date;
}

void FreePrintedEstimateTotals()
{
    // The totals object is deleted before the store it was built over is reset.
    delete estimate::EstimateTotals;
    estimate::EstimateTotals = nullptr;
    gTotalsStore.reset();
}

void SelectPrintedEstimate(int Id)
{
    // Printing another estimate than the item's would be worse than printing none.
    if (!EstimateTable || !EstimateTable->Active() || !EstimateTable->Locate("UniqueTransaction", {db::Variant(Id)})) {
        ui::showError("Estimate " + std::to_string(Id) + " was not found in the claim.");
        RaiseSilentDatabaseError();
    }
    FreePrintedEstimateTotals();
    gTotalsStore = std::make_unique<estimate::TableTotalsStore>(EstimateTable);
    estimate::EstimateTotals = new estimate::TQJVEstimate(*gTotalsStore);
    // Without a registry the pricing database selection is left as it was.
    if (DBRegistry)
        DBRegistry->SelectDatabase(fieldText(*EstimateTable, "DatabaseName"), fieldText(*EstimateTable, "GMTName"));
}

bool LoadAuditPriceList(const std::string& Database, const std::string& PriceList)
{
    if (!DBRegistry)
        return false;
    bool selected = false;
    try {
        selected = DBRegistry->SelectDatabase(Database, PriceList);
    } catch (const db::EDatabaseError&) {
        selected = false;
    }
    // A thrown database error is treated like a failed selection, so the box covers both.
    if (!selected) {
        ui::messageBox("DB/GPT Not Found, Audit Cancelled", "Error", ui::Icon::Error, ui::Buttons::Ok);
        return false;
    }
    const estimate::TDBHeader* loaded =
        estimate::PricingTree && estimate::PricingTree->Count() > 0 ? estimate::PricingTree->Header() : nullptr;
    // The pricing tree is reloaded only when it is empty or loaded from another database or price
    // list than the one just selected.
    if (!loaded || loaded->DatabaseName != DBRegistry->GetDatabaseName() ||
        loaded->PriceListName != DBRegistry->GetGmtName())
        estimate::LoadDatabase(1);
    return true;
}

struct BodyTables::Saved {
    std::unique_ptr<estimate::TAreaTable> ownAreas;
    bool madeAreas = false;
    std::string areasIndex, areasFilter;
    bool areasFiltered = false;
    db::TBookmark areasMark;
    bool repairsWasClosed = false;
    std::string repairsIndex;
    db::TBookmark repairsMark;
};

// Roofs is the caller's pointer, overwritten here with a new table; m_roofs keeps a reference to
// it so Restore can close it.
BodyTables::BodyTables(const std::string& RepairsIndex, std::unique_ptr<db::TTable>& Roofs)
    : m_saved(std::make_unique<Saved>()), m_roofs(Roofs)
{
    db::TTable& e = *EstimateTable;
    const int id = fieldInt(e, "UniqueTransaction");
    Saved& s = *m_saved;

    estimate::TAreaTable*& areas = estimate::AreasTable;
    // With no areas table in the globals, a private one is made and published for the print; an
    // existing one has its index, filter and row recorded instead.
    s.madeAreas = areas == nullptr;
    if (s.madeAreas) {
        s.ownAreas = std::make_unique<estimate::TAreaTable>();
        areas = s.ownAreas.get();
        areas->SetDatabaseName(e.DatabaseName());
        areas->SetTableName("Areas.db");
    } else {
        s.areasIndex = areas->IndexName().substr(0, 32);
        s.areasFilter = areas->Filter();
        s.areasFiltered = areas->Filtered();
        s.areasMark = areas->GetBookmark();
    }
    m_areas = areas;
    m_repairs = RepairsTable;
    s.repairsWasClosed = !m_repairs->Active();

    try {
        // An existing table is indexed before filtering; a new one only after it is open.
        if (!s.madeAreas)
            AbortIfFailed(SetIndexGuarded(areas, "UserOrder", kIdent));
        areas->SetFiltered(false);
        // For estimate 42 the filter reads "EstimateID = 42".
        areas->SetFilter("EstimateID = " + std::to_string(id));
        areas->SetFiltered(true);
        if (s.madeAreas) {
            AbortIfFailed(OpenTableGuarded(areas, kIdent));
            AbortIfFailed(SetIndexGuarded(areas, "UserOrder", kIdent));
        }
        areas->First();

        if (s.repairsWasClosed) {
            m_repairs->SetDatabaseName(e.DatabaseName());
            m_repairs->SetTableName("repairs.db");
            AbortIfFailed(OpenTableGuarded(m_repairs, kIdent));
        } else {
            s.repairsIndex = m_repairs->IndexName().substr(0, 32);
            s.repairsMark = m_repairs->GetBookmark();
        }
        AbortIfFailed(SetIndexGuarded(m_repairs, RepairsIndex, kIdent));

        Roofs = std::make_unique<db::TTable>();
        Roofs->SetDatabaseName(e.DatabaseName());
        Roofs->SetTableName("roofs.db");
        AbortIfFailed(OpenTableGuarded(Roofs.get(), kIdent));
        // Without a "ByOrder" index the key (area, then sequence) is that order.
        const std::vector<std::string> roofIndexes = Roofs->IndexNames();
        // The index name is matched without regard to case.
        if (std::any_of(roofIndexes.begin(), roofIndexes.end(),
                        [](const std::string& n) { return db::sameNameNoCase(n, "ByOrder"); }))
            AbortIfFailed(SetIndexGuarded(Roofs.get(), "ByOrder", kIdent));
    } catch (...) {
        // Partial changes are undone before the failure goes on to the caller.
        Restore();
        throw;
    }
}

BodyTables::~BodyTables()
{
    Restore();
}

void BodyTables::Restore() noexcept
{
    // The flag keeps an explicit call and the later destructor from undoing twice.
    if (m_restored)
        return;
    m_restored = true;
    Saved& s = *m_saved;
    if (m_roofs)
        CloseTableQuietly(m_roofs.get());
    if (s.repairsWasClosed) {
        CloseTableQuietly(m_repairs);
        // The repairs table opened here is closed and loses the index set on it.
        m_repairs->SetIndexName("");
    } else if (m_repairs->Active()) {
        try {
            // Any range left on the repairs table is dropped before its old index and row return;
            // failures are swallowed since Restore is noexcept.
            m_repairs->CancelRange();
            m_repairs->SetIndexName(s.repairsIndex);
            if (m_repairs->BookmarkValid(s.repairsMark))
                m_repairs->GotoBookmark(s.repairsMark);
        } catch (const std::exception&) {
        }
    }
    estimate::TAreaTable*& areas = estimate::AreasTable;
    try {
        m_areas->SetFiltered(false);
        m_areas->SetFilter("");
        if (s.madeAreas) {
            CloseTableQuietly(m_areas);
        } else if (m_areas->Active()) {
            // The caller's own filter comes back with its index and row.
            m_areas->SetFilter(s.areasFilter);
            m_areas->SetFiltered(s.areasFiltered);
            m_areas->SetIndexName(s.areasIndex);
            if (m_areas->BookmarkValid(s.areasMark))
                m_areas->GotoBookmark(s.areasMark);
        }
    } catch (const std::exception&) {
    }
    // The global pointer is cleared before the private areas table is destroyed.
    if (s.madeAreas) {
        areas = nullptr;
        s.ownAreas.reset();
    }
}

}  // namespace estimateprint
