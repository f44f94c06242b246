// The demo's estimates printed from the print screen to PDF: the totals blocks of each run,
// the Total Page and the sign-off hold the figures worked out by hand from the demo rows.
#include "DemoEstimateTotals.h"
#include "DemoClaimTotals.h"
#include "DemoPrintRun.h"
#include "Fixture.h"
#include "TestSupport.h"

#include "driver/GPrint.h"
#include "estimateprint/EstimatePrint.h"
#include "platform/report/NumberFormat.h"
#include "platform/ui/RecordingDialogs.h"

#include <QCheckBox>

#include <gtest/gtest.h>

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

}  // namespace

// The building estimate, by hand from the demo rows (rules of the recalculation):
//   Lines: kitchen 1,248.00 (dep 124.80), hallway 16.00 (1.60), laundry 1,225.00 (146.50, of it
//   48.00 not recoverable), the primary bedroom 48.00 + 249.00 (4.80 + 24.90), the upstairs bath
//   35.00 (3.50), the shed 180.00 (18.00), the work order's guest bedroom 806.36 (80.63): RCV
//   3,807.36, REC 356.73, NON 48.00, ACV 3,402.63.
//   Excluded from O&P: the smoke cleaning of trade 20/1 (16.00 + 48.00, dep 1.60 + 4.80, ACV
//   14.40 + 43.20) and the bath's ceiling the adjuster took out (35.00, 3.50, 31.50): 99.00 /
//   9.90 / 89.10.
//   O&P at 10 % each on RCV less the excluded part: 0.10 x 3,708.36 = 370.84 each.
//   Add-ons: debris removal 150.00; flood vent protection 240.00 is removal protection.
//   Sales tax 6.25 % on materials: 1,439.68 as before (89.98) and the guest bedroom's 298.96
//   (18.685), 108.67 in all; on material ACV, 96.77; the difference 11.90 is recoverable.
//   Grand totals: 3,807.36 + 741.68 + 150.00 + 108.67 = 4,807.71; 3,402.63 + 741.68 + 150.00 +
//   96.77 = 4,391.08; depreciation 404.73 + 11.90 = 416.63 (recoverable 368.63, 48.00 not).
//   Less the adjuster's salvage 250.00 and deductible 500.00, plus 240.00: 4,297.71 / 3,881.08.
// The mold pass: 120 SF of the drywall removal (66.00, dep 6.60) and of the new drywall
//   (194.40, dep 19.44): 260.40 / 26.04 / 234.36; O&P 26.04 each; tax 6.25 % of its material
//   62.40 = 3.90 and of 56.16 = 3.51: grand totals 316.38 / 26.43 / 289.95.
// The non-mold pass: the estimate less the mold row: 4,491.33 / 390.20 / 4,101.13.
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

    // The block of the ordinary run.
    EXPECT_TRUE(lineHolds(text, {"Repair Item Totals", "$3,807.36", "$404.73", "$3,402.63"})) << text;
    EXPECT_TRUE(lineHolds(text, {"Less Non-OHP Trades", "($99.00)", "($9.90)", "($89.10)"})) << text;
    EXPECT_TRUE(lineHolds(text, {"SubTotal For OHP", "$3,708.36", "$394.83", "$3,313.53"})) << text;
    EXPECT_TRUE(lineHolds(text, {"General Contractor's Overhead (10.0%)", "$370.84", "$370.84"})) << text;
    EXPECT_TRUE(lineHolds(text, {"General Contractor's Profit (10.0%)", "$370.84", "$370.84"})) << text;
    EXPECT_TRUE(lineHolds(text, {"Estimate Totals With OHP", "$4,549.04", "$404.73", "$4,144.31"})) << text;
    EXPECT_TRUE(lineHolds(text, {"Additional Items Total", "$150.00", "$150.00"})) << text;
    EXPECT_TRUE(lineHolds(text, {"Applicable Sales Tax", "$108.67", "$11.90", "$96.77"})) << text;
    EXPECT_TRUE(lineHolds(text, {"Estimate Grand Totals", "$4,807.71", "$416.63", "$4,391.08"})) << text;
    EXPECT_TRUE(lineHolds(text, {"Less Salvage", "($250.00)", "($250.00)"})) << text;
    EXPECT_TRUE(lineHolds(text, {"Policy Deductible", "($500.00)", "($500.00)"})) << text;
    EXPECT_TRUE(lineHolds(text, {"Non-Deductible Items", "$240.00", "$240.00"})) << text;
    EXPECT_TRUE(lineHolds(text, {"BUILDING FINAL TOTALS", "$4,297.71", "$3,881.08"})) << text;
    EXPECT_TRUE(lineHolds(text, {"Recoverable Depreciation", "$368.63"})) << text;
    EXPECT_TRUE(lineHolds(text, {"Non-Recoverable Depreciation", "$48.00"})) << text;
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
    EXPECT_TRUE(lineHolds(pages.at(0), {"Final Totals:", "$3,881.08"})) << pages.at(0);
    const fixture::CoverageFigures b = fixture::demoClaimFigures().building;
    auto m = [](double v) { return report::formatNumber("%m", v); };
    for (const std::pair<std::string, std::string>& line :
         {std::pair<std::string, std::string>{"Estimate Grand Totals:", m(b.rcv)},
          {"A.C.V. Estimate Totals:", m(b.acv)},
          {"Less Salvage:", "(" + m(b.salvage) + ")"},
          {"Policy Deductible:", "(" + m(b.deductible) + ")"},
          {"Non-Deductible Items:", m(b.removalProtection)},
          {"Final Totals:", m(b.netClaim)}})
        EXPECT_TRUE(lineHolds(pages.at(0), {line.first, line.second})) << line.first << "\n" << pages.at(0);

    // The passes.
    EXPECT_TRUE(lineHolds(text, {"MOLD Grand Totals", "$316.38", "$26.43", "$289.95"})) << text;
    EXPECT_TRUE(lineHolds(text, {"BUILDING MOLD TOTALS", "$316.38", "$289.95"})) << text;
    EXPECT_TRUE(lineHolds(text, {"Non-MOLD Grand Totals", "$4,491.33", "$390.20", "$4,101.13"})) << text;
    EXPECT_TRUE(lineHolds(text, {"BUILDING NON-MOLD TOTALS", "$4,491.33", "$4,101.13"})) << text;
    EXPECT_LT(pageWith(pages, "BUILDING FINAL TOTALS"), pageWith(pages, "BUILDING MOLD TOTALS"));
    EXPECT_LT(pageWith(pages, "BUILDING MOLD TOTALS"), pageWith(pages, "BUILDING NON-MOLD TOTALS"));

    // The Total Page closes the ordinary run, before the passes.
    const int totalPage = pageWith(pages, "ESTIMATE TOTAL PAGE ITEMS");
    ASSERT_GT(totalPage, block);
    EXPECT_LT(totalPage, pageWith(pages, "BUILDING MOLD TOTALS"));
    const std::string& tp = pages[std::size_t(totalPage)];
    EXPECT_TRUE(lineHolds(tp, {"Less Excluded O&P Trade(s)", "($99.00)", "($9.90)", "($89.10)"})) << tp;
    EXPECT_TRUE(lineHolds(tp, {"General Contractor Overhead (10.0%)", "$370.84", "$0.00", "$370.84"})) << tp;
    EXPECT_TRUE(lineHolds(tp, {"Additional Items Totals (1)", "$150.00", "$0.00", "$150.00"})) << tp;
    EXPECT_TRUE(lineHolds(tp, {"Applicable Sales Tax", "$108.67", "$11.90", "$96.77"})) << tp;
    EXPECT_TRUE(lineHolds(tp, {"Rate: 6.25% (Includes M)"})) << tp;
    EXPECT_TRUE(lineHolds(tp, {"Estimate Grand Totals", "$4,807.71", "$416.63", "$4,391.08"})) << tp;
    EXPECT_TRUE(lineHolds(tp, {"Less Deductible", "($500.00)", "($500.00)"})) << tp;
    EXPECT_TRUE(lineHolds(tp, {"Plus Non-Deductible Items", "$240.00", "$240.00"})) << tp;
    EXPECT_TRUE(lineHolds(tp, {"BUILDING FINAL TOTALS", "$4,297.71", "$416.63", "$3,881.08"})) << tp;
    EXPECT_TRUE(lineHolds(tp, {"RECOVERABLE DEPRECIATION *", "$368.63"})) << tp;
    EXPECT_TRUE(lineHolds(tp, {"NON-RECOVERABLE DEPRECIATION", "$48.00"})) << tp;
    // The notes as far as the room above the sign-off goes, and the sign-off at the foot.
    for (const char* t : {"Totals reviewed with the insured on 3/15.", "Total Page",
                          "I have reviewed this estimate with the insured.", "Chris Okafor"})
        EXPECT_NE(tp.find(t), std::string::npos) << t << "\n" << tp;
}

// The contents estimate, by hand: a microwave 189.99 with 57.00 not recoverable and a dish set
// 109.00 with 21.80 recoverable: 298.99 / 78.80 / 220.19; no O&P; sales tax 6.25 % of the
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
