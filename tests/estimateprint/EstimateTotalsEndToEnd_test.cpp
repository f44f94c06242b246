// The demo's estimates printed from the print screen to PDF: the totals blocks of each run,
// the Total Page and the sign-off hold the figures worked out by hand from the demo rows.
#include "DemoClaimTotals.h"
#include "DemoEstimateTotals.h"
#include "DemoClaimTotals.h"
#include "DemoPrintRun.h"
#include "Fixture.h"
#include "FixtureRows.h"
#include "TestSupport.h"

#include "driver/GPrint.h"
#include "estimateprint/EstimatePrint.h"
#include "platform/report/NumberFormat.h"
#include "platform/ui/RecordingDialogs.h"

#include <QCheckBox>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>

namespace fs = std::filesystem;

namespace {

// The demo printed with Items added and Setup run on each estimate form; the PDF's pages.
std::vector<std::string> printDemo(const fs::path& dir, std::initializer_list<const char*> items,
                                   const std::function<void(TForm_EstimatePrint&)>& setup,
                                   std::vector<std::string>& messages)
{
    const fs::path pdf = dir / "out" / "Totals.PDF";
    for (std::string& m : demoprint::printItems(dir, pdf, items, setup))
        messages.push_back(std::move(m));
    demoprint::expectQpdfAccepts(pdf);
    // ESTIMATE_KEEP_PDF=path keeps the printed estimate to look at.
    demoprint::keepPdf(pdf, "ESTIMATE_KEEP_PDF");
    return demoprint::pdfPages(pdf);
}

std::string joined(const std::vector<std::string>& pages)
{
    std::string all;
    for (const std::string& p : pages)
        all += p + "\f";
    return all;
}

// The first page holding What; -1 when none does.
int pageWith(const std::vector<std::string>& pages, const std::string& what)
{
    for (std::size_t i = 0; i < pages.size(); ++i)
        if (pages[i].find(what) != std::string::npos)
            return int(i);
    return -1;
}

using demoprint::lineHolds;

double cents(double v) { return std::round(v * 100) / 100; }
std::string money(double v) { return report::formatNumber("%m", cents(v)); }

}  // namespace

// The building estimate from the demo rows (rules of the recalculation): its lines added up, less
// those without overhead and profit (the excluded trade's and the ones the adjuster took out),
// overhead and profit at 10 % each of the rest; the grand and final totals are the totals
// model's. The mold pass: the lines' mold parts, their overhead and profit and the sales tax on
// their material (6.25 %); the non-mold pass the rest.
TEST(EstimateTotalsEndToEnd, TheBuildingEstimateClosesEachRunWithItsTotals)
{
    testsupport::ScratchDir dir;
    std::vector<std::string> messages;
    const std::vector<std::string> pages = printDemo(dir.path(), {"Building Estimate"}, [](TForm_EstimatePrint& f) {
        f.RGFormat->SetItemIndex(0);   // Condensed
        for (QCheckBox* on : {f.CBCover, f.CBInfo, f.CBVal, f.CBRecap, f.CBEnote, f.CBVital, f.CBEst, f.CBTPage,
                              f.CBSOff, f.CBMold, f.CBNonmold, f.CBAreaDimSum})
            on->setChecked(true);
    }, messages);
    EXPECT_TRUE(messages.empty()) << messages.front();
    const std::string text = joined(pages);

    const fixture::CoverageFigures b = fixture::demoClaimFigures().building;
    const demoprint::BuildingLines lines = demoprint::demoBuildingLines();
    const demoprint::LineSums &all = lines.all, &excluded = lines.withoutOverhead, &mold = lines.mold;
    const double moldMaterial = lines.moldMaterial, moldMaterialAcv = lines.moldMaterialAcv;
    const double op = lines.overheadEach();
    const double withOp = all.rcv + 2 * op, withOpAcv = all.acv + 2 * op;
    const double addons = 150;   // the debris removal
    const double tax = cents(b.rcv - withOp - addons), taxAcv = cents(b.acv - withOpAcv - addons);
    const double finalRcv = cents(b.rcv - b.salvage - b.deductible + b.removalProtection);

    // The block of the ordinary run.
    EXPECT_TRUE(lineHolds(text, {"Repair Item Totals", money(all.rcv), money(all.dep), money(all.acv)})) << text;
    EXPECT_TRUE(lineHolds(text, {"Less Non-OHP Trades", "(" + money(excluded.rcv) + ")", "(" + money(excluded.dep) + ")",
                                 "(" + money(excluded.acv) + ")"}))
        << text;
    EXPECT_TRUE(lineHolds(text, {"SubTotal For OHP", money(all.rcv - excluded.rcv), money(all.dep - excluded.dep),
                                 money(all.acv - excluded.acv)}))
        << text;
    EXPECT_TRUE(lineHolds(text, {"General Contractor's Overhead (10.0%)", money(op), money(op)})) << text;
    EXPECT_TRUE(lineHolds(text, {"General Contractor's Profit (10.0%)", money(op), money(op)})) << text;
    EXPECT_TRUE(lineHolds(text, {"Estimate Totals With OHP", money(withOp), money(all.dep), money(withOpAcv)})) << text;
    EXPECT_TRUE(lineHolds(text, {"Additional Items Total", money(addons), money(addons)})) << text;
    EXPECT_TRUE(lineHolds(text, {"Applicable Sales Tax", money(tax), money(tax - taxAcv), money(taxAcv)})) << text;
    EXPECT_TRUE(lineHolds(text, {"Estimate Grand Totals", money(b.rcv), money(b.depreciation()), money(b.acv)})) << text;
    EXPECT_TRUE(lineHolds(text, {"Less Salvage", "(" + money(b.salvage) + ")", "(" + money(b.salvage) + ")"})) << text;
    EXPECT_TRUE(lineHolds(text, {"Policy Deductible", "(" + money(b.deductible) + ")", "(" + money(b.deductible) + ")"}))
        << text;
    EXPECT_TRUE(lineHolds(text, {"Non-Deductible Items", money(b.removalProtection), money(b.removalProtection)}))
        << text;
    EXPECT_TRUE(lineHolds(text, {"BUILDING FINAL TOTALS", money(finalRcv), money(b.netClaim)})) << text;
    EXPECT_TRUE(lineHolds(text, {"Recoverable Depreciation", money(b.rec)})) << text;
    EXPECT_TRUE(lineHolds(text, {"Non-Recoverable Depreciation", money(b.non)})) << text;
    // Its sign-off: the texts, the adjuster and three signature lines.
    const int block = pageWith(pages, "SubTotal For OHP");
    ASSERT_GE(block, 0);
    const std::string& blockPage = pages[std::size_t(block)];
    for (const char* t : {"I have reviewed this estimate with the insured.", "Chris Okafor", "118 Lakeshore Drive",
                          "Springfield, IL 62701", "217-555-0150"})
        EXPECT_NE(blockPage.find(t), std::string::npos) << t << "\n" << blockPage;
    EXPECT_TRUE(lineHolds(blockPage, {"Adjuster", "Date"})) << blockPage;
    EXPECT_TRUE(lineHolds(blockPage, {"Contractor", "Date"})) << blockPage;

    // The cover's recap ends on the same final figure, from the same grand totals and the same
    // lines taken off and added.
    for (const std::pair<std::string, std::string>& line :
         {std::pair<std::string, std::string>{"Estimate Grand Totals:", money(b.rcv)},
          {"A.C.V. Estimate Totals:", money(b.acv)},
          {"Less Salvage:", "(" + money(b.salvage) + ")"},
          {"Policy Deductible:", "(" + money(b.deductible) + ")"},
          {"Non-Deductible Items:", money(b.removalProtection)},
          {"Final Totals:", money(b.netClaim)}})
        EXPECT_TRUE(lineHolds(pages.at(0), {line.first, line.second})) << line.first << "\n" << pages.at(0);

    // The passes.
    const double moldOp = cents(0.10 * cents(mold.rcv));
    const double moldTax = cents(0.0625 * moldMaterial), moldTaxAcv = cents(0.0625 * moldMaterialAcv);
    const double moldRcv = cents(mold.rcv) + 2 * moldOp + moldTax;
    const double moldDep = cents(mold.dep) + moldTax - moldTaxAcv;
    const double moldAcv = cents(mold.acv) + 2 * moldOp + moldTaxAcv;
    EXPECT_TRUE(lineHolds(text, {"MOLD Grand Totals", money(moldRcv), money(moldDep), money(moldAcv)})) << text;
    EXPECT_TRUE(lineHolds(text, {"BUILDING MOLD TOTALS", money(moldRcv), money(moldAcv)})) << text;
    EXPECT_TRUE(lineHolds(text, {"Non-MOLD Grand Totals", money(b.rcv - moldRcv), money(b.depreciation() - moldDep),
                                 money(b.acv - moldAcv)}))
        << text;
    EXPECT_TRUE(lineHolds(text, {"BUILDING NON-MOLD TOTALS", money(b.rcv - moldRcv), money(b.acv - moldAcv)})) << text;
    EXPECT_LT(pageWith(pages, "BUILDING FINAL TOTALS"), pageWith(pages, "BUILDING MOLD TOTALS"));
    EXPECT_LT(pageWith(pages, "BUILDING MOLD TOTALS"), pageWith(pages, "BUILDING NON-MOLD TOTALS"));

    // The Total Page closes the ordinary run, before the passes.
    const int totalPage = pageWith(pages, "ESTIMATE TOTAL PAGE ITEMS");
    ASSERT_GT(totalPage, block);
    EXPECT_LT(totalPage, pageWith(pages, "BUILDING MOLD TOTALS"));
    const std::string& tp = pages[std::size_t(totalPage)];
    EXPECT_TRUE(lineHolds(tp, {"Less Excluded O&P Trade(s)", "(" + money(excluded.rcv) + ")",
                               "(" + money(excluded.dep) + ")", "(" + money(excluded.acv) + ")"}))
        << tp;
    EXPECT_TRUE(lineHolds(tp, {"General Contractor Overhead (10.0%)", money(op), "$0.00", money(op)})) << tp;
    EXPECT_TRUE(lineHolds(tp, {"Additional Items Totals (1)", money(addons), "$0.00", money(addons)})) << tp;
    EXPECT_TRUE(lineHolds(tp, {"Applicable Sales Tax", money(tax), money(tax - taxAcv), money(taxAcv)})) << tp;
    EXPECT_TRUE(lineHolds(tp, {"Rate: 6.25% (Includes M)"})) << tp;
    EXPECT_TRUE(lineHolds(tp, {"Estimate Grand Totals", money(b.rcv), money(b.depreciation()), money(b.acv)})) << tp;
    EXPECT_TRUE(lineHolds(tp, {"Less Deductible", "(" + money(b.deductible) + ")", "(" + money(b.deductible) + ")"}))
        << tp;
    EXPECT_TRUE(lineHolds(tp, {"Plus Non-Deductible Items", money(b.removalProtection), money(b.removalProtection)}))
        << tp;
    EXPECT_TRUE(lineHolds(tp, {"BUILDING FINAL TOTALS", money(finalRcv), money(b.depreciation()), money(b.netClaim)}))
        << tp;
    EXPECT_TRUE(lineHolds(tp, {"RECOVERABLE DEPRECIATION *", money(b.rec)})) << tp;
    EXPECT_TRUE(lineHolds(tp, {"NON-RECOVERABLE DEPRECIATION", money(b.non)})) << tp;
    // The notes as far as the room above the sign-off goes, and the sign-off at the foot.
    for (const char* t : {"Totals reviewed with the insured on 3/15.", "Total Page",
                          "I have reviewed this estimate with the insured.", "Chris Okafor"})
        EXPECT_NE(tp.find(t), std::string::npos) << t << "\n" << tp;
}

// The contents estimate, by hand: a microwave 189.99 with 57.00 depreciated and a dish set
// 109.00 with 21.80, neither recoverable (the contents settle at actual cash value): 298.99 / 78.80 / 220.19; no O&P; sales tax 6.25 % of the
// microwave alone (the dish set is tax-free), 11.87, not depreciated: 310.86 / 78.80 / 232.06;
// the dish set's salvage 15.00 off: 295.86 / 217.06.
TEST(EstimateTotalsEndToEnd, TheContentsEstimateEndsWithItsInventoryTotals)
{
    testsupport::ScratchDir dir;
    std::vector<std::string> messages;
    const std::vector<std::string> pages = printDemo(dir.path(), {"Contents Estimate"}, [](TForm_EstimatePrint& f) {
        f.RGFormat->SetItemIndex(0);
        f.CBCover->setChecked(false);
        f.CBEst->setChecked(true);
        f.CBTPage->setChecked(true);
        f.CBSOff->setChecked(false);
    }, messages);
    EXPECT_TRUE(messages.empty()) << messages.front();
    const std::string text = joined(pages);
    EXPECT_TRUE(lineHolds(text, {"Inventory Item Totals", "$298.99", "$78.80", "$220.19"})) << text;
    EXPECT_TRUE(lineHolds(text, {"Gross Contents Loss", "$310.86", "$78.80", "$232.06"})) << text;
    EXPECT_TRUE(lineHolds(text, {"Less Salvage", "($15.00)", "($15.00)"})) << text;
    EXPECT_TRUE(lineHolds(text, {"INVENTORY FINAL TOTALS", "$295.86", "$217.06"})) << text;
    // And the Total Page's summary, with the whole depreciation difference beside it.
    const int summary = pageWith(pages, "INVENTORY SUMMARY ITEMS");
    ASSERT_GE(summary, 0);
    EXPECT_TRUE(lineHolds(pages[std::size_t(summary)], {"INVENTORY FINAL TOTALS", "$295.86", "$217.06"}))
        << pages[std::size_t(summary)];
}
