// Upgrades an older claim with many line items and photos and compares the time with a plain
// copy of the same files. Usage: bench_upgrade [LINE_ITEMS [PHOTOS]] (default 5000 200).
#include <QApplication>
#include <chrono>
#include <cstdio>
#include <filesystem>

#include "Fixture.h"
#include "datastore/Update_QKX_Tables.h"

namespace fs = std::filesystem;

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int lines = argc > 1 ? std::atoi(argv[1]) : 5000;
    const int photos = argc > 2 ? std::atoi(argv[2]) : 200;

    fixture::ClaimDescription c = fixture::olderClaim();
    for (fixture::EstimateDescription &e : c.estimates)
        for (fixture::AreaDescription &a : e.areas)
            if (!a.lineItems.empty() && int(a.lineItems.size()) < lines) {
                const fixture::Record first = a.lineItems.front();
                while (int(a.lineItems.size()) < lines)
                    a.lineItems.push_back(first);
                break;
            }
    for (auto &[name, rows] : c.tables)
        if (name == "Image.db" && !rows.empty()) {
            const fixture::Record first = rows.front();
            for (int i = int(rows.size()); i < photos; ++i) {
                fixture::Record r = first;
                for (auto &[field, value] : r)
                    if (field == "UniqueTransaction")
                        value = fixture::integer(i + 1);
                rows.push_back(r);
            }
        }

    const fs::path root = fs::temp_directory_path() / "claimprint-bench-upgrade";
    fs::remove_all(root);
    fixture::writeClaimFolder(root / "source", c);
    int tables = 0;
    for (const auto &e : fs::directory_iterator(root / "source"))
        tables += e.path().extension() == ".db" || e.path().extension() == ".DB";

    using clock = std::chrono::steady_clock;
    auto t0 = clock::now();
    fs::copy(root / "source", root / "copy", fs::copy_options::recursive);
    auto t1 = clock::now();
    fs::copy(root / "source", root / "claim", fs::copy_options::recursive);
    auto t2 = clock::now();
    UpdateDatabaseTables((root / "claim").string(), true);
    auto t3 = clock::now();

    const double copyMs = std::chrono::duration<double, std::milli>(t1 - t0).count();
    const double upgradeMs = std::chrono::duration<double, std::milli>(t3 - t2).count();
    std::printf("tables %d, line items %d, photos %d\n", tables, lines, photos);
    std::printf("copy    %10.1f ms\nupgrade %10.1f ms (%.1fx the copy)\n", copyMs, upgradeMs, upgradeMs / copyMs);
    fs::remove_all(root);
    return 0;
}
