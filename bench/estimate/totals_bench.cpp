// Builds the totals of an estimate with 50 areas (five groups, one nested group each) and
// 5,000 line items spread over the whole trade grid, from an in-memory store, and prints the
// time of one build: load, roll-up and write-back, the first (cold) one and the median of 20.
// Target: under 0.2 s.
#include "estimate/QJVTotals.h"

#include "MemoryTotalsStore.h"

#include <algorithm>
#include <cstdlib>
#include <chrono>
#include <cstdio>
#include <vector>

using namespace estimate;

namespace {

void fill(testing::MemoryTotalsStore& store)
{
    store.row = EstimateRowKey{1, 2, "Benchmark", "/claims/bench"};
    std::vector<std::int32_t> leaves;
    std::int32_t id = 100;
    auto add = [&](std::int32_t parent, bool group) {
        AreaRecord a;
        a.UniqueTransaction = ++id;
        a.EstimateID = 1;
        a.ParentID = parent;
        a.IsGroup = group;
        a.Description = "Area " + std::to_string(id);
        store.areas.push_back(a);
        if (!group)
            leaves.push_back(id);
    };
    // Indexes stay valid as each group's subtree is completed before the next begins.
    int index = 0;
    for (int g = 0; g < 5; ++g) {
        add(0, true);
        const int group = ++index;
        for (int a = 0; a < 4; ++a, ++index)
            add(group, false);
        add(group, true);
        const int nested = ++index;
        for (int a = 0; a < 4; ++a, ++index)
            add(nested, false);
    }
    while (store.areas.size() < 50)
        add(0, false);

    for (int i = 0; i < 5000; ++i) {
        RepairRecord r;
        r.name = "Line " + std::to_string(i);
        r.Trade = i % 25;
        r.Subtrade = (i / 25) % 25;
        r.Recoverable = i % 3 == 0;
        r.MAT_RCV = 10.01 + i % 97, r.LAB_RCV = 20.02 + i % 13, r.Equip_RCV = i % 7;
        r.MAT_DEP = 1.11, r.LAB_DEP = 2.22, r.Equip_DEP = 0.33;
        r.Payment = 1, r.Salvage = 0.5, r.Hours = 0.25;
        r.STAmount = 0.81, r.STRDep = 0.08, r.STACV = 0.73;
        r.isRXD = i % 5 == 0, r.Quantity = 3, r.MSRP = 12.49, r.UCMaterial = 9.99;
        store.repairs[leaves[std::size_t(i) % leaves.size()]].push_back(r);
    }
}

}  // namespace

int main()
{
    testing::MemoryTotalsStore store;
    fill(store);
    std::vector<double> seconds;
    double rcv = 0;
    for (int run = 0; run < 20; ++run) {
        const auto start = std::chrono::steady_clock::now();
        TQJVEstimate estimate(store);
        seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        rcv = estimate.GetRCV(0);
    }
    const double first = seconds.front();
    std::sort(seconds.begin(), seconds.end());
    std::printf("estimate totals, %zu areas, 5000 lines: first (cold) %.6f s, median %.6f s, worst %.6f s (RCV %.2f)\n",
                store.areas.size(), first, seconds[seconds.size() / 2], seconds.back(), rcv);
    // CLAIMPRINT_BENCH_SMOKE set: the suite's smoke run, no figure judged.
    return std::getenv("CLAIMPRINT_BENCH_SMOKE") || seconds[seconds.size() / 2] < 0.2 ? 0 : 1;
}
