// The totals and coverage stores over the claim folder's tables, the areas table the estimate
// prints make, and the coverage routines on the mounted claim's estimate table.
//
// Every table operation is guarded (message 999): a failure shows its box and ends the
// routine with a silent database error. UI thread only.
#pragma once

#include "estimate/CoverageLimits.h"
#include "estimate/TotalsStore.h"
#include "platform/db/Table.h"

#include <memory>
#include <string>

class TForm_WaitAnim;

namespace estimate {

// The table class of areas.db; no behaviour of its own.
class TAreaTable : public db::TTable {
public:
    TAreaTable() = default;
};

// The areas table of the estimate prints; null until they make it. Not owned here.
extern TAreaTable* AreasTable;

// The totals of the estimate table's current row, read from areas.db and repairs.db of the
// table's folder and written back into that row or into subest.db of the claim folder.
class TableTotalsStore : public TotalsStore {
public:
    // Estimate is not owned; null or closed reads as a closed table.
    explicit TableTotalsStore(db::TTable* Estimate);
    ~TableTotalsStore() override;

    bool EstimateRow(EstimateRowKey& Row) override;
    void BeginLoad(const std::string& DatabaseName) override;
    bool HasRepairs() const override { return m_repairs != nullptr; }
    std::int64_t RepairCount() const override { return m_repairCount; }
    void ForEachArea(const std::function<void(const AreaRecord&)>& OnArea) override;
    void ForEachRepair(std::int32_t AreaID,
                       const std::function<void(const RepairRecord&)>& OnRepair) override;
    void EndLoad(bool Failed) override;
    void ShowWaitPanel(const std::string& Caption, const std::string& Message) override;
    void CloseWaitPanel() noexcept override;
    void WriteEstimateRow(const EstimateRowTotals& Totals) override;
    void WriteMoldRow(std::int32_t EstimateID, const EstimateRowTotals& Totals) override;

private:
    db::TTable* m_estimate;
    std::unique_ptr<db::TTable> m_repairs;
    std::unique_ptr<TAreaTable> m_areas;
    std::int64_t m_repairCount = 0;
    bool m_repairsByIndex = false;
    TForm_WaitAnim* m_wait = nullptr;
};

// Coverage.db and estimate.db of a folder (an alias or a folder name).
class TableCoverageStore : public CoverageStore {
public:
    bool HasCoverageTable(const std::string& Folder) override;
    bool HasEstimateTable(const std::string& Folder) override;
    std::vector<CoverageRecord> ReadCoverages(const std::string& Folder) override;
    std::vector<CoverageEstimateRow> ReadEstimates(const std::string& Folder) override;
    void WriteCoverage(const std::string& Folder, const CoverageRecord& Coverage) override;
};

// The coverage fields of Table's current row; DatabaseName is the table's.
CoverageEstimateRow ReadCoverageEstimateRow(db::TTable& Table);

// Whether the folder a database name stands for holds the table file Name (any case).
bool DatabaseHasTable(const std::string& DatabaseName, const std::string& Name);

// ApplyCoverageLimits on the claim folder.
void ApplyClaimCoverageLimits();

// GetCoverageTotals on the current row of the global estimate table.
bool GetCurrentCoverageTotals(bool& ApplyCoverage, bool& RccApplies, bool& RCCMet, double& Limit,
                              double& Salvage, double& Deductible, double& NetClaim,
                              double& OverLimit, double& CoveredREC, double& RCV, double& REC,
                              double& NON, double& ACV, bool Recalc, double& LimitRemaining);

// GetCoverageTerms on the current row of the global estimate table, without and with the
// reserve.
void GetCurrentCoverageTerms(bool& ApplyCoverage, double& Limit, double& Deductible);
void GetCurrentCoverageTermsWithReserve(bool& ApplyCoverage, double& Limit, double& Deductible,
                                        double& Reserve);

}  // namespace estimate
