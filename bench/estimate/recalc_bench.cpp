// An estimate of 50 areas and 5,000 line items (some flagged excluded, a few excluded trade
// cells, add-ons, mold parts) written as a claim folder, then timed on the real tables: the
// totals build with its write-back, and the recalculation of the estimate row (overhead and
// profit with the excluded-trade queries, privilege tax, add-ons, removal protection, sales
// tax, claim totals). Targets: build under 0.2 s, recalculation under 0.5 s.
#include "Fixture.h"
#include "datastore/ClaimGlobals.h"
#include "datastore/Misc_Funcs.h"
#include "estimate/QJVTotals.h"
#include "estimate/Recalc.h"
#include "estimate/TableStores.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"

#include <QApplication>
#include <QTemporaryDir>

#include <cstdlib>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

using namespace estimate;
using fixture::integer;
using fixture::logical;
using fixture::number;
using fixture::text;

namespace {

// CLAIMPRINT_BENCH_SMOKE set: the suite's smoke run, small sizes and no figure judged.
bool smokeRun() { return std::getenv("CLAIMPRINT_BENCH_SMOKE") != nullptr; }

fixture::ClaimDescription benchClaim()
{
    fixture::EstimateDescription e;
    e.values = {{"UniqueTransaction", integer(1)}, {"Description", text("Benchmark")},
                {"EstimateType", integer(2)},      {"OrigEstType", integer(2)},
                {"IsOPVariable", logical(true)},   {"OPBasis", integer(2)},
                {"O_Percent", number(10)},         {"P_Percent", number(10)},
                {"APT_PERCENT", number(2)},        {"APT_BASIS", number(50)},
                {"UseRate", logical(true)},        {"SalesTaxRate", number(8)},
                {"IncMat", logical(true)},         {"IncAddon", logical(true)}};
    for (int a = 0; a < (smokeRun() ? 2 : 50); ++a) {
        fixture::AreaDescription area;
        area.values = {{"Description", text("Area " + std::to_string(a))}};
        for (int i = 0; i < 100; ++i) {
            const int n = a * 100 + i;
            const double mat = 10 + n % 97, lab = 5 + n % 31, dep = n % 7;
            area.lineItems.push_back({{"name", text("Line")},
                                      {"trade", integer(n % 25)},
                                      {"subtrade", integer((n / 25) % 25)},
                                      {"Mat_RCV", number(mat)},
                                      {"Lab_RCV", number(lab)},
                                      {"Mat_DEP", number(dep)},
                                      {"Recoverable", logical(n % 2 == 0)},
                                      {"RCV", number(mat + lab)},
                                      {"Depreciation", number(dep)},
                                      {"ACV", number(mat + lab - dep)},
                                      {"MMat_RCV", number(n % 5 ? 0 : mat / 2)},
                                      {"MRCV", number(n % 5 ? 0 : mat / 2)},
                                      {"printgraphspec", logical(n % 50 == 0)}});
        }
        e.areas.push_back(area);
    }
    for (int t = 0; t < 5; ++t)
        e.trades.push_back({{"trade", integer(t * 3)}, {"subtrade", integer(t)}, {"IsExcluded", logical(true)}});
    e.addons = {{{"remprot", logical(false)}, {"IsVariableCost", logical(true)}, {"Percentage", number(5)},
                 {"ApplyTo", integer(3)}, {"IsTaxable", logical(true)}},
                {{"remprot", logical(false)}, {"IsVariableCost", logical(false)}, {"RCV", number(100)}},
                {{"remprot", logical(true)}, {"IsVariableCost", logical(false)}, {"RCV", number(30)}}};
    fixture::ClaimDescription c;
    c.claim = {{"ClaimID", integer(1)}, {"ClaimDir", text("C1")}, {"ClaimSubDir", text("S1")}};
    c.estimates = {e};
    return c;
}

double seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const std::string root = dir.path().toStdString();
    const std::string folder = root + "/C1/S1";
    fixture::writeClaimFolder(folder, benchClaim());
    db::Session().AddStandardAlias("QJVCLAIMSDB", root);

    db::TTable claims, estimates;
    claims.SetDatabaseName(folder);
    claims.SetTableName("Claims.db");
    claims.Open();
    estimates.SetDatabaseName(folder);
    estimates.SetTableName("Estimate.db");
    estimates.Open();
    ClaimsTable = &claims;
    EstimateTable = &estimates;

    std::vector<double> build, recalc;
    double rcv = 0;
    for (int run = 0; run < (smokeRun() ? 1 : 7); ++run) {
        auto start = std::chrono::steady_clock::now();
        TableTotalsStore store(&estimates);
        TQJVEstimate totals(store);
        build.push_back(seconds(start));
        EstimateTotals = &totals;
        start = std::chrono::steady_clock::now();
        RecalcEstimate();
        recalc.push_back(seconds(start));
        EstimateTotals = nullptr;
        rcv = estimates.FieldByName("O_RCV").AsFloat();
    }
    std::sort(build.begin(), build.end());
    std::sort(recalc.begin(), recalc.end());
    std::printf("5000-line estimate on tables: totals build median %.4f s, recalculation median %.4f s "
                "(worst %.4f s; O_RCV %.2f)\n",
                build[build.size() / 2], recalc[recalc.size() / 2], recalc.back(), rcv);
    ClaimsTable = nullptr;
    EstimateTable = nullptr;
    return smokeRun() || recalc[recalc.size() / 2] < 0.5 ? 0 : 1;
}
