// A claim of 50 areas and 5,000 line items of several trades printed to PDF through the real
// estimate print item (Condensed; "Estimate", the Total Page and the appendices on): BeginItem
// to EndItem and the PDF rendering, median of 5, beside bare QPdfWriter drawing the same job's
// text runs in the same run. Prints the ratio, the three parts of the item's time, the option
// set-up time of the estimate and contractor estimate prints beside its parts, and the peak memory.
//   bench_estimateprint [OUTPUT_FOLDER]
#include "BareTextPdf.h"
#include "Fixture.h"

#include "datastore/ClaimGlobals.h"
#include "datastore/Misc_Funcs.h"
#include "datastore/TableGuards.h"
#include "datastore/UserPrefs.h"
#include "driver/ClaimMount.h"
#include "contractorprint/ContEstPrint.h"
#include "estimate/Recalc.h"
#include "estimateprint/EstimatePrint.h"
#include "estimateprint/EstimateTables.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"
#include "platform/report/ReportOutput.h"
#include "platform/report/TBaseReport.h"
#include "printbase/Common.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QRadioButton>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

using fixture::integer;
using fixture::logical;
using fixture::number;
using fixture::text;
namespace fs = std::filesystem;

namespace {

// CLAIMPRINT_BENCH_SMOKE set: the suite's smoke run, small sizes and no figure judged.
bool smokeRun() { return std::getenv("CLAIMPRINT_BENCH_SMOKE") != nullptr; }

fixture::ClaimDescription benchClaim()
{
    fixture::EstimateDescription e;
    e.values = {{"UniqueTransaction", integer(1)}, {"Description", text("Benchmark")},
                {"EstimateType", integer(2)},      {"OrigEstType", integer(2)},
                {"IsOPVariable", logical(true)},   {"O_Percent", number(10)},
                {"P_Percent", number(10)},         {"UseRate", logical(true)},
                {"SalesTaxRate", number(8)},       {"IncMat", logical(true)},
                {"DateOfEstimate", fixture::date(2024, 3, 14)}};
    for (int a = 0; a < (smokeRun() ? 2 : 50); ++a) {
        fixture::AreaDescription area;
        area.values = {{"Description", text("Area " + std::to_string(a))}, {"FloorSQFT", number(100 + a)}};
        for (int i = 0; i < 100; ++i) {
            const int n = a * 100 + i;
            const double mat = 10 + n % 97, lab = 5 + n % 31, dep = n % 7;
            area.lineItems.push_back({{"name", text("Line item " + std::to_string(n))},
                                      {"trade", integer(n % 25)},
                                      {"subtrade", integer((n / 25) % 25)},
                                      {"Quantity", number(1 + n % 40)},
                                      {"UOM", text("SF")},
                                      {"Mat_RCV", number(mat)},
                                      {"Lab_RCV", number(lab)},
                                      {"Mat_DEP", number(dep)},
                                      {"Recoverable", logical(n % 2 == 0)},
                                      {"RCV", number(mat + lab)},
                                      {"Depreciation", number(dep)},
                                      {"ACV", number(mat + lab - dep)}});
        }
        e.areas.push_back(area);
    }
    e.addons = {{{"remprot", logical(false)}, {"RCV", number(100)}},
                {{"remprot", logical(true)}, {"RCV", number(30)}}};
    fixture::ClaimDescription c;
    c.claim = {{"ClaimID", integer(1)}, {"ClaimNumber", text("BENCH-1")}, {"TypeOfPolicy", text("HOMEOWNERS")},
               {"Primary Ins Last Name", text("Bench")}};
    c.estimates = {e};
    c.tables = {{"LOCALPB.DB",
                 {{{"MTIndex", integer(1)}, {"Carrier", logical(true)}, {"Company", text("Carrier")}},
                  {{"MTIndex", integer(2)}, {"Adjuster", logical(true)}, {"Last Name", text("Adjuster")}}}}};
    return c;
}

double seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("FONTCONFIG_FILE", CLAIMPRINT_SOURCE_DIR "/data/fonts.conf", 0);
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();

    QTemporaryDir dir;
    const fs::path databaseFolder = fs::path(dir.path().toStdString()) / "ClaimsDB";
    const fs::path claimFolder = databaseFolder / "claim.qje" / "claim.qjv";
    fixture::writeDatabaseFolder(databaseFolder);
    fixture::writeClaimFolder(claimFolder, benchClaim());
    CopyClaimComponents(claimFolder.string(), databaseFolder.string(), "Claims.*");
    db::Session().AddStandardAlias("QJVCLAIMSDB", databaseFolder.string());
    ClearAliasPathCache();
    DatabaseFolderPath = databaseFolder.string();
    db::TTable claims, estimates, repairs;
    claims.SetDatabaseName(databaseFolder.string());
    claims.SetTableName("claims.db");
    claims.Open();
    claims.Edit();
    claims.FieldByName("Claimdir").SetAsString("claim.qje");
    claims.FieldByName("ClaimSubdir").SetAsString("claim.qjv");
    ClaimsTable = &claims;
    CreateTaggedBlockList();
    SetClaimUser();
    estimates.SetDatabaseName(claimFolder.string());
    estimates.SetTableName("estimate.db");
    estimates.Open();
    estimates.First();
    EstimateTable = &estimates;
    repairs.SetDatabaseName(claimFolder.string());
    repairs.SetTableName("repairs.db");
    RepairsTable = &repairs;

    // The options as the print screen opens them, each time on a new form; then their two
    // parts alone: the totals model the selection builds and the recalculation with its posts.
    std::vector<double> setups, contractorSetups, totals, recalcs;
    const int repeats = smokeRun() ? 1 : 5;
    for (int run = 0; run < repeats; ++run) {
        auto t = std::chrono::steady_clock::now();
        TForm_EstimatePrint f(nullptr, false, 0);
        f.Id = 1;
        f.SetupOptions();
        setups.push_back(seconds(t));
        t = std::chrono::steady_clock::now();
        TForm_ContEstPrint c(nullptr, false, 0);
        c.Id = 1;
        c.SetupOptions();
        contractorSetups.push_back(seconds(t));
        t = std::chrono::steady_clock::now();
        estimateprint::SelectPrintedEstimate(1);
        totals.push_back(seconds(t));
        t = std::chrono::steady_clock::now();
        estimate::RecalcEstimate();
        recalcs.push_back(seconds(t));
    }
    auto start = std::chrono::steady_clock::now();
    TForm_EstimatePrint form(nullptr, false, 0);
    form.Id = 1;
    form.SetupOptions();
    form.RGFormat->SetItemIndex(0);
    for (QCheckBox* c : {form.CBEst, form.CBTPage, form.CBAddons, form.CBRemprot, form.CBLessTrades, form.CBTrades,
                         form.CBAST, form.CBAST2, form.CBAreaDimSum})
        c->setChecked(true);
    form.RBDetailed->setChecked(true);

    std::vector<double> item, bare, begin, body, render;
    report::Document doc;
    QByteArray enginePdf, barePdf;
    for (int run = 0; run < repeats; ++run) {
        start = std::chrono::steady_clock::now();
        report::ReportJob job;
        job.OnPrintHeader = [&](report::TBaseReport& r) { form.PrintHeader(r); };
        job.OnPrintFooter = [&](report::TBaseReport& r) {
            form.PrintFooter(r);
            ++form.PageNo;
        };
        job.OnPrint = [&](report::TBaseReport& r) { form.PrintBody(r); };
        form.PageNo = 1;
        form.BeginItem();
        begin.push_back(seconds(start));
        auto phase = std::chrono::steady_clock::now();
        doc = job.run();
        form.EndItem();
        body.push_back(seconds(phase));
        phase = std::chrono::steady_clock::now();
        enginePdf = report::renderPdf(doc);
        render.push_back(seconds(phase));
        item.push_back(seconds(start));

        start = std::chrono::steady_clock::now();
        barePdf = BareTextPdf(doc);
        bare.push_back(seconds(start));
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::size_t runs = 0;
    for (const report::Page& p : doc.pages)
        runs += p.commands.size();
    std::printf("%d-line estimate, %zu pages, %zu drawing commands\n", smokeRun() ? 200 : 5000, doc.pages.size(),
                runs);
    std::printf("print item + PDF: median %.4f s; bare QPdfWriter of its text runs: median %.4f s; ratio %.2fx\n",
                median(item), median(bare), median(item) / std::max(median(bare), 1e-9));
    std::printf("of which BeginItem %.4f s, the print job %.4f s, the PDF rendering %.4f s (medians)\n",
                median(begin), median(body), median(render));
    std::printf("SetupOptions (target at most 0.3 s): estimate %.4f s (the first, which writes the recalculated "
                "amounts, %.4f s), contractor estimate %.4f s; of which the totals model %.4f s and the "
                "recalculation %.4f s (medians)\n",
                median(setups), setups.front(), median(contractorSetups), median(totals), median(recalcs));
    std::printf("peak memory %ld MB\n", usage.ru_maxrss / 1024);
    if (!out.isEmpty()) {
        QFile a(out + "/estimate.pdf"), b(out + "/bare.pdf");
        if (a.open(QIODevice::WriteOnly))
            a.write(enginePdf);
        if (b.open(QIODevice::WriteOnly))
            b.write(barePdf);
    }
    EstimateTable = nullptr;
    RepairsTable = nullptr;
    ClaimsTable = nullptr;
    common::SetClaimAccess({});
    return 0;
}
