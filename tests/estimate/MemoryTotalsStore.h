// A TotalsStore over vectors, for tests and the benchmark: the estimate row, the areas in
// UserOrder, the lines by area, and what the build wrote back. Failures are injected by
// naming the area whose lines (or whose row) fail to read.
#pragma once

#include "estimate/TotalsStore.h"

#include <map>
#include <optional>
#include <stdexcept>
#include <vector>

namespace estimate::testing {

class MemoryTotalsStore : public TotalsStore {
public:
    std::optional<EstimateRowKey> row;   // nothing: the estimate table is closed
    bool hasRepairs = true;
    std::vector<AreaRecord> areas;
    std::map<std::int32_t, std::vector<RepairRecord>> repairs;
    // Lines of this area fail after `failAfterLines` of them were handed out.
    std::optional<std::int32_t> failingArea;
    int failAfterLines = 0;
    bool failOnEndLoad = false;

    // What the build did.
    std::vector<std::string> calls;
    std::optional<EstimateRowTotals> writtenEstimateRow;
    std::optional<std::pair<std::int32_t, EstimateRowTotals>> writtenMoldRow;
    std::vector<std::string> waitCaptions;
    int waitShown = 0;
    int waitClosed = 0;
    std::int64_t repairCountOverride = -1;

    bool EstimateRow(EstimateRowKey& Row) override
    {
        if (!row)
            return false;
        Row = *row;
        return true;
    }
    void BeginLoad(const std::string& DatabaseName) override
    {
        calls.push_back("BeginLoad " + DatabaseName);
    }
    bool HasRepairs() const override { return hasRepairs; }
    std::int64_t RepairCount() const override
    {
        if (repairCountOverride >= 0)
            return repairCountOverride;
        std::int64_t n = 0;
        for (const auto& [area, lines] : repairs)
            n += std::int64_t(lines.size());
        return hasRepairs ? n : 0;
    }
    void ForEachArea(const std::function<void(const AreaRecord&)>& OnArea) override
    {
        for (const AreaRecord& area : areas)
            OnArea(area);
    }
    void ForEachRepair(std::int32_t AreaID,
                       const std::function<void(const RepairRecord&)>& OnRepair) override
    {
        calls.push_back("ForEachRepair " + std::to_string(AreaID));
        auto it = repairs.find(AreaID);
        if (it == repairs.end())
            return;
        int handed = 0;
        for (const RepairRecord& repair : it->second) {
            if (failingArea == AreaID && handed == failAfterLines)
                throw std::runtime_error("Record locked by another user");
            OnRepair(repair);
            ++handed;
        }
    }
    void EndLoad(bool Failed) override
    {
        calls.push_back(Failed ? "EndLoad failed" : "EndLoad");
        if (!Failed && failOnEndLoad)
            throw std::runtime_error("close failed");
    }
    void ShowWaitPanel(const std::string& Caption, const std::string& Message) override
    {
        waitCaptions.push_back(Caption + " / " + Message);
        ++waitShown;
    }
    void CloseWaitPanel() noexcept override { ++waitClosed; }
    void WriteEstimateRow(const EstimateRowTotals& Totals) override
    {
        writtenEstimateRow = Totals;
    }
    void WriteMoldRow(std::int32_t EstimateID, const EstimateRowTotals& Totals) override
    {
        writtenMoldRow = std::make_pair(EstimateID, Totals);
    }
};

}  // namespace estimate::testing
