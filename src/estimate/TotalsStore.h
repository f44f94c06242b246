// What the estimate totals read from and write to the claim folder, as plain records, and the
// interface the dataset layer implements over the estimate table, areas.db, repairs.db and
// subest.db. The totals model itself never touches a table: tests and the benchmark give it an
// in-memory store.
//
// Every operation of a store reports a failure by throwing (the guarded table operations have
// already shown their box by then). A store never answers a failure with an empty or partial
// result, so a figure built from it is either whole or not built at all.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace estimate {

// The fields of one repairs.db row (a line item) that the totals read. Text is cp1252; a null
// field reads as 0, False or empty, as the table layer reads nulls.
struct RepairRecord {
    std::string name;
    std::int32_t Trade = 0;
    std::int32_t Subtrade = 0;
    bool Recoverable = false;

    double MAT_RCV = 0, LAB_RCV = 0, Equip_RCV = 0;
    double MAT_DEP = 0, LAB_DEP = 0, Equip_DEP = 0;
    double Payment = 0, Salvage = 0, Hours = 0;
    double STAmount = 0, STRDep = 0, STNRDep = 0, STACV = 0;

    bool isRXD = false;
    double Quantity = 0, MSRP = 0, UCMaterial = 0;

    // The mold part of the line.
    double mMAT_RCV = 0, mLAB_RCV = 0, mEquip_RCV = 0;
    double mMAT_DEP = 0, mLAB_DEP = 0, mEquip_DEP = 0;
    double mSTAmount = 0, mSTRDep = 0, mSTNRDep = 0, mSTACV = 0;
};

// The fields of one areas.db row that the totals read.
struct AreaRecord {
    std::int32_t UniqueTransaction = 0;
    std::int32_t EstimateID = 0;
    // Index (1-based, pre-order) of the tree node this area goes under; 0 is the top level.
    std::int32_t ParentID = 0;
    bool IsGroup = false;
    bool IsRoof = false;
    bool IsElevation = false;
    std::string Description;
};

// The current row of the estimate table the totals are built over.
struct EstimateRowKey {
    std::int32_t UniqueTransaction = 0;
    std::int32_t EstimateType = 0;
    std::string Description;
    // The folder of the estimate table (its database name).
    std::string DatabaseName;
};

// The totals fields of an estimate row or a sub-estimate row, as the totals write them.
struct EstimateRowTotals {
    double RCV = 0, Mat_RCV = 0, Lab_RCV = 0, Equip_RCV = 0;
    double Recoverable = 0, Mat_REC = 0, Lab_REC = 0, Equip_REC = 0;
    double NonRecoverable = 0, Mat_NON = 0, Lab_NON = 0, Equip_NON = 0;
    double ACV = 0, Mat_ACV = 0, Lab_ACV = 0, Equip_ACV = 0;
    double Payment = 0, Salvage = 0;
    double STAmount = 0, STRDep = 0, STNRDep = 0, STACV = 0;
    double Hours = 0, RXDDiff = 0;
};

// The claim-folder side of one totals build. The dataset layer implements it over the global
// estimate table; a build calls, in order: EstimateRow, BeginLoad, (ShowWaitPanel),
// ForEachArea with ForEachRepair inside it, EndLoad, (CloseWaitPanel), then one write.
class TotalsStore {
public:
    virtual ~TotalsStore() = default;

    // False when the estimate table is closed: the build then stays empty and writes nothing.
    virtual bool EstimateRow(EstimateRowKey& Row) = 0;

    // Opens areas.db of the folder on its UserOrder index and, when the folder holds one,
    // repairs.db read-only on its UserOrder index (area first).
    virtual void BeginLoad(const std::string& DatabaseName) = 0;
    // Whether BeginLoad found and opened repairs.db.
    virtual bool HasRepairs() const = 0;
    // Rows of repairs.db, all estimates' lines together; 0 without the table.
    virtual std::int64_t RepairCount() const = 0;
    // Every row of areas.db in UserOrder order, all estimates' areas.
    virtual void ForEachArea(const std::function<void(const AreaRecord&)>& OnArea) = 0;
    // The lines of one area in index order (the range [AreaID] to [AreaID]).
    virtual void ForEachRepair(std::int32_t AreaID,
                               const std::function<void(const RepairRecord&)>& OnRepair) = 0;
    // Closes what BeginLoad opened. With Failed false the closes are guarded and may throw;
    // with Failed true the build is already failing: release quietly, never throw.
    virtual void EndLoad(bool Failed) = 0;

    // The wait panel of a long build; the store decides how to show it.
    virtual void ShowWaitPanel(const std::string& Caption, const std::string& Message) = 0;
    virtual void CloseWaitPanel() noexcept = 0;

    // Writes the totals into the estimate table's current row: the sixteen RCV, REC, NON and
    // ACV fields, Payment, Salvage, UserSalvage (= Salvage, only when the row's ORSalvage is
    // False), STAmount, STRDep, STNRDep, STACV, Hours and RXDDiff. Edits the row first unless
    // it is already in edit or insert state, and posts it only when it edited it.
    virtual void WriteEstimateRow(const EstimateRowTotals& Totals) = 0;
    // When the claim folder holds subest.db: finds the row of EstimateID with SubEstimateType 1,
    // appending it first (Description "Mold Estimate") when missing, and writes the sixteen RCV,
    // REC, NON and ACV fields with STAmount, STRDep, STNRDep and STACV. Without subest.db it
    // writes nothing.
    virtual void WriteMoldRow(std::int32_t EstimateID, const EstimateRowTotals& Totals) = 0;
};

}  // namespace estimate
