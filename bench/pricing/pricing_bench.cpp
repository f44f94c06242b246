// A pricing database of 15,000 catalogue items (with some 23,000 prices) written through our
// own engine, then timed: loading it with its search table fresh (the audit's usual case;
// target under 0.5 s), loading it while the stale search table is rebuilt, and the lookups the
// estimate prints make per line (the item by a hint passed back, by a search of the list, and
// the unit cost at a scope).
#include "Fixture.h"
#include "PricingFixture.h"
#include "datastore/Misc_Funcs.h"
#include "datastore/Qjvdata.h"
#include "estimate/PricingDatabase.h"
#include "platform/db/Session.h"
#include "platform/fs/NoCase.h"
#include "platform/ui/RecordingDialogs.h"

#include <QApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

using namespace estimate;
namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Stamps a file: each run's stamps come after the last run's, so the order holds however
// fast the runs go.
void stamp(const fs::path &file, fs::file_time_type when) { fs::last_write_time(file, when); }

}  // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir tmp;
    const fs::path root = tmp.path().toStdString();
    // CLAIMPRINT_BENCH_SMOKE set: the suite's smoke run, small sizes and no figure judged.
    const bool smoke = std::getenv("CLAIMPRINT_BENCH_SMOKE") != nullptr;
    const int kItems = smoke ? 500 : 15000;

    const auto writeStart = Clock::now();
    fs::create_directories(root / "EMPTY");
    fixture::writePricingTemplates(root);
    fixture::writePricingDatabase(root, fixture::largePricingDatabase(kItems));
    std::printf("fixture: %d catalogue items written in %.2f s\n", kItems, secondsSince(writeStart));

    db::Session().AddStandardAlias("QJVCLAIMSDB", root.string());
    ClearAliasPathCache();
    ui::RecordingDialogs dialogs;   // a box would otherwise wait for a click
    DBRegistry = new TQJVDBRegistry(root.string(), "QUELDA", "QUELDA", "QUELDA", "QUELDA");
    if (!DBRegistry->SelectDatabase("Large", "Standard")) {
        std::fprintf(stderr, "the benchmark database was not found\n");
        return 1;
    }

    const fs::path folder = root / "db.Large";
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : smoke ? 1 : 5;
    std::vector<double> rebuild, fresh;
    int rebuilt = 0;
    const auto base = fs::file_time_type::clock::now();
    for (int run = 0; run < runs; ++run) {
        // Reps.db newer than the search table: this load rebuilds it.
        stamp(folder / "Reps.db", base + std::chrono::seconds(20 * run + 10));
        const auto search = winfs::ResolveNoCase(folder, "dbsearch.db");
        const auto before = search ? fs::last_write_time(*search) : fs::file_time_type::min();
        auto start = Clock::now();
        LoadDatabase(0);
        rebuild.push_back(secondsSince(start));
        const auto found = winfs::ResolveNoCase(folder, "dbsearch.db");
        if (!found) {
            std::fprintf(stderr, "the load made no search table\n");
            return 1;
        }
        const fs::path searchAfter = *found;
        rebuilt += fs::last_write_time(searchAfter) != before ? 1 : 0;
        // Now newer than Reps.db: left alone.
        stamp(searchAfter, base + std::chrono::seconds(20 * run + 15));
        start = Clock::now();
        LoadDatabase(0);
        fresh.push_back(secondsSince(start));
    }
    std::printf("load, search table fresh:   first (cold) %.3f s, median %.3f s of %zu (target < 0.5 s)\n",
                fresh.front(), median(fresh), fresh.size());
    std::printf("load, search table rebuilt: first (cold) %.3f s, median %.3f s of %zu (rebuilt in %d of them)\n",
                rebuild.front(), median(rebuild), rebuild.size(), rebuilt);
    std::printf("items listed: %d, tree nodes: %d, boxes shown: %zu\n", PricingItemCount(), PricingTree->Count(),
                dialogs.messages.size());

    // Lookups: every level-3 item once, as a print walks its lines.
    std::vector<int> ids;
    for (const TDBRepair *item : PricingItems)
        if (item->RecordType == 3)
            ids.push_back(item->ItemId);
    std::vector<int> hints(ids.size(), 0);
    auto start = Clock::now();
    for (std::size_t i = 0; i < ids.size(); ++i)
        FindCostItem(ids[i], 0, hints[i]);
    const double searched = secondsSince(start);
    start = Clock::now();
    for (std::size_t i = 0; i < ids.size(); ++i)
        FindCostItem(ids[i], 0, hints[i]);
    const double hinted = secondsSince(start);
    std::printf("FindCostItem over %zu items: %.1f us each searching, %.3f us each with the hint\n", ids.size(),
                searched / double(ids.size()) * 1e6, hinted / double(ids.size()) * 1e6);

    const std::size_t costed = std::min<std::size_t>(ids.size(), 200);
    double sum = 0;
    start = Clock::now();
    for (std::size_t i = 0; i < costed; ++i)
        sum += GetCostItemUnitCost(*FindCostItem(ids[i * ids.size() / costed], 0, hints[0]), 1 + int(i % 2));
    const double costing = secondsSince(start);
    std::printf("GetCostItemUnitCost: %.2f ms each over %zu lines (sum %.2f)\n", costing / double(costed) * 1e3,
                costed, sum);

    FreePricingObjects();
    delete DBRegistry;
    DBRegistry = nullptr;
    return 0;
}
