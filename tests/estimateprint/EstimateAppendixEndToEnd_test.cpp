/*
 * Prints the demo claim's A.L.E. and building estimates end to end through the print screen, with
 * every building appendix and both area summaries chosen. It then checks the PDF's text against
 * figures worked out separately from the fixture rows. printDemo drives the print and gathers any
 * dialog messages, and everyAppendix sets up each estimate form. The single test joins the pages
 * and checks each section in print order: the A.L.E. worksheet, the items excluded from overhead
 * and profit, the trade totals, the additional items, the summary totals, and the summary details
 * with their rounding to the stored estimate totals.
 */
#include "DemoAreaSums.h"
#include "DemoClaimTotals.h"
#include "DemoPrintRun.h"
#include "TestSupport.h"

#include "driver/GPrint.h"
#include "estimateprint/EstimatePrint.h"
#include "platform/ui/RecordingDialogs.h"

#include <QCheckBox>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <functional>

namespace fs = std::filesystem;

namespace {

// The demo archive printed from the print screen with Items added and Setup run on each
// estimate form; the PDF's pages as text.
std::vector<std::string> printDemo(const fs::path& dir, std::initializer_list<const char*> items,
                                   const std::function<void(TForm_EstimatePrint&)>& setup,
                                   std::vector<std::string>& messages)
{
    const fs::path pdf = dir / "out" / "Appendices.PDF";
    // Messages the print produced are moved onto the caller's list, so the test can fail on any of
    // them.
    for (std::string& m : demoprint::printItems(dir, pdf, items, setup))
        messages.push_back(std::move(m));
    // ESTIMATE_KEEP_PDF=path keeps the printed estimate to look at.
    demoprint::keepPdf(pdf, "ESTIMATE_KEEP_PDF");
    return demoprint::pdfPages(pdf);
}

// Turns off the cover, the estimate proper and both mold sections, and turns on every other
// appendix, the Detailed option and both area summaries (CBAST for the totals, CBAST2 for the
// details).
void everyAppendix(TForm_EstimatePrint& f)
{
    f.CBCover->setChecked(false);
    f.CBEst->setChecked(false);
    f.CBTPage->setChecked(true);
    f.CBAddons->setChecked(true);
    f.CBRemprot->setChecked(true);
    f.CBLessTrades->setChecked(true);
    f.CBTrades->setChecked(true);
    f.RBDetailed->setChecked(true);
    f.CBAST->setChecked(true);
    f.CBAST2->setEnabled(true);
    f.CBAST2->setChecked(true);
    f.CBMold->setChecked(false);
    f.CBNonmold->setChecked(false);
}

using demoprint::lineHolds;

}  // namespace

TEST(EstimateAppendixEndToEnd, TheBuildingEstimatePrintsEveryAppendixAndBothSummaries)
{
    testsupport::ScratchDir dir;
    std::vector<std::string> messages;
    // Both estimates go into one print job with the A.L.E. estimate listed first, and the ordering
    // check below expects its worksheet ahead of the building appendices.
    const std::vector<std::string> pages = printDemo(dir.path(), {"A.L.E Estimate", "Building Estimate"}, everyAppendix, messages);
    std::string text;
    for (const std::string& p : pages)
        text += p + "\f";
    // The streamed message is evaluated only when the check fails, so front() is reached only when
    // the list holds something.
    EXPECT_TRUE(messages.empty()) << messages.front();
    // The worksheet first, in the same job.
    const fixture::DemoClaimFigures figures = fixture::demoClaimFigures();
    EXPECT_TRUE(lineHolds(text, {"A.L.E. Claim Amount:", demosums::money(figures.ale.payableNow())})) << text;
    // The A.L.E. amount must come before the first building appendix heading, which shows the
    // worksheet printed first in the same job.
    EXPECT_LT(text.find("A.L.E. Claim Amount:"), text.find("ESTIMATE ADDITIONAL ITEMS"));

    // From the demo rows. Excluded from overhead and profit: the excluded trade's lines, then
    // the adjuster's exclusions, marked when their trade is excluded already.
    fixture::ClaimDescription demo = fixture::demoClaim();
    const fixture::EstimateDescription& building = *fixture::estimateOfType(demo, 2);
    const std::vector<demosums::TradeRow> trades = demosums::buildingTrades(demo);
    int adjusters = 0;
    for (const fixture::AreaDescription& area : building.areas)
        for (const fixture::Record& line : area.lineItems) {
            // Only lines the fixture marks as taken out of overhead belong in the exclusion list,
            // each printed as its name followed by its area's description in parentheses.
            if (!demoprint::takenOutOfOverhead(line))
                continue;
            ++adjusters;
            const std::string item = fixture::fieldText(line, "name") + " (" +
                                     fixture::fieldText(area.values, "Description") + ")";
            demosums::LineSums own;
            demosums::addLine(own, line);
            // A line whose trade is itself excluded shows INCL* in all three columns instead of
            // its own RCV, depreciation and ACV, because its cost already sits in that trade's
            // excluded row.
            const std::vector<std::string> amounts = demoprint::inExcludedTrade(building, line)
                                                         ? std::vector<std::string>{"INCL*", "INCL*", "INCL*"}
                                                         : demosums::moneyOf(own);
            EXPECT_TRUE(lineHolds(text, {item, amounts[0], amounts[1], amounts[2]})) << item << "\n" << text;
        }
    // At least two such lines must exist; with fewer, the loop above would check too little to
    // mean anything.
    ASSERT_GE(adjusters, 2);
    int excludedTrades = 0;
    // Each trade record flagged IsExcluded is matched to its trade-level computed row (subtrade
    // 0), which must print as "number name" with that row's three totals.
    for (const fixture::Record& t : building.trades)
        for (const demosums::TradeRow& row : trades)
            if (row.subtrade == 0 && row.trade == fixture::fieldInteger(t, "trade") &&
                fixture::holds(t, "IsExcluded", fixture::logical(true))) {
                ++excludedTrades;
                const auto amounts = demosums::moneyOf(row.lines);
                EXPECT_TRUE(lineHolds(text, {row.number() + " " + row.name, amounts[0], amounts[1], amounts[2]}))
                    << row.number() << "\n" << text;
            }
    EXPECT_GE(excludedTrades, 1);
    const demoprint::BuildingLines lines = demoprint::demoBuildingLines();
    // The excluded total is taken from the demo's building lines carried without overhead, not
    // added up from the rows checked above.
    const auto excluded = demosums::moneyOf(lines.withoutOverhead);
    EXPECT_TRUE(lineHolds(text, {"TOTAL AMOUNT EXCLUDED FROM O&P", excluded[0], excluded[1], excluded[2]})) << text;
    EXPECT_TRUE(lineHolds(text, {"* Cost Included in Trades Excluded Above"})) << text;

    // Trades: every trade and subtrade of the lines under its name; they add up to the line
    // item total.
    ASSERT_GE(trades.size(), 2u);
    for (const demosums::TradeRow& row : trades) {
        // An empty name would let the check below match a row by number and amounts alone.
        ASSERT_FALSE(row.name.empty()) << row.number();
        const auto amounts = demosums::moneyOf(row.lines);
        EXPECT_TRUE(lineHolds(text, {row.number(), row.name, amounts[0], amounts[1], amounts[2]}))
            << row.number() << " " << row.name << "\n" << text;
    }
    // Neither word may appear anywhere in the job, so every line's trade must resolve to a named
    // row.
    EXPECT_EQ(text.find("Unknown"), std::string::npos) << text;
    EXPECT_EQ(text.find("UNCLASSIFIED"), std::string::npos) << text;
    const auto all = demosums::moneyOf(lines.all);
    EXPECT_TRUE(lineHolds(text, {"ALL TRADES TOTAL", all[0], all[1], all[2]})) << text;

    // Additional items: the debris removal with its notes; the board-up non-deductible.
    const fixture::CoverageFigures& b = figures.building;
    double additional = 0;
    for (const fixture::Record& addon : building.addons)
        if (!fixture::holds(addon, "remprot", fixture::logical(true))) {
            const std::string rcv = demosums::money(fixture::fieldNumber(addon, "RCV"));
            EXPECT_TRUE(lineHolds(text, {fixture::fieldText(addon, "Description"), rcv, "$0.00", rcv})) << text;
            additional += fixture::fieldNumber(addon, "RCV");
        }
    ASSERT_GT(additional, 0);
    // Add-ons not marked remprot make up the additional items total, each with no depreciation;
    // the removal-protection figure prints as the non-deductible total.
    const std::string addons = demosums::money(additional), nonDeductible = demosums::money(b.removalProtection);
    EXPECT_TRUE(lineHolds(text, {"Two 20-yard dumpsters"})) << text;
    EXPECT_TRUE(lineHolds(text, {"ADDITIONAL ITEMS TOTAL", addons, "$0.00", addons})) << text;
    EXPECT_TRUE(lineHolds(text, {"NON-DEDUCTIBLE ITEMS TOTAL", nonDeductible, "$0.00", nonDeductible})) << text;
    EXPECT_TRUE(lineHolds(text, {"Page: E.1"})) << text;

    // Summary totals: every group with its members' lines, every area with its own.
    const std::vector<demosums::AreaRow> areas = demosums::buildingAreas(demo);
    // Both headings must exist, in this order. The text between them is the totals summary and
    // everything after the second is the details, so each check below searches only its own
    // section.
    const std::size_t summaryAt = text.find("ESTIMATE SUMMARY TOTALS"), detailsAt = text.find("ESTIMATE SUMMARY DETAILS");
    ASSERT_NE(summaryAt, std::string::npos);
    ASSERT_NE(detailsAt, std::string::npos);
    ASSERT_LT(summaryAt, detailsAt);
    const std::string summary = text.substr(summaryAt, detailsAt - summaryAt), details = text.substr(detailsAt);
    for (const demosums::AreaRow& row : areas) {
        const auto amounts = demosums::moneyOf(row.lines);
        EXPECT_TRUE(lineHolds(summary, {row.name, amounts[0], amounts[1], amounts[2]})) << row.name << "\n" << summary;
    }
    EXPECT_TRUE(lineHolds(summary, {"ESTIMATE TOTALS:", all[0], all[1], all[2]})) << summary;

    // Details: each top-level group, and the ungrouped areas together, close with overhead and
    // profit at 10 % each of their lines that carry them and the sales tax on their material;
    // the additional items and the rounding to the stored totals follow.
    const double taxRate = fixture::fieldNumber(building.values, "SalesTaxRate") / 100;
    ASSERT_GT(taxRate, 0);
    std::vector<std::string> blocks;
    std::map<std::string, demosums::AreaRow> sums;   // lines, overhead base and material by block
    // Rows inside a group are skipped because a top-level group's row already carries its members'
    // lines, and all ungrouped areas fall into one shared block.
    for (const demosums::AreaRow& row : areas) {
        const bool ungrouped = row.top.empty();
        if (!ungrouped && row.name != row.top)
            continue;
        const std::string block = ungrouped ? "Ungrouped Areas" : "<" + row.name + ">";
        // blocks keeps the order in which blocks are first met, which the sorted map alone would
        // lose.
        if (!sums.count(block))
            blocks.push_back(block);
        demosums::AreaRow& sum = sums[block];
        sum.lines = demosums::plus(sum.lines, row.lines);
        sum.withoutOverhead = demosums::plus(sum.withoutOverhead, row.withoutOverhead);
        // Material and material ACV are rounded to the cent at each addition, as they are the tax
        // bases.
        sum.material = demosums::cents(sum.material + row.material);
        sum.materialAcv = demosums::cents(sum.materialAcv + row.materialAcv);
    }
    ASSERT_GE(blocks.size(), 3u);
    demoprint::LineSums blocksTotal;
    for (const std::string& block : blocks) {
        SCOPED_TRACE(block);
        const demosums::AreaRow& sum = sums[block];
        // Overhead and profit are each 10 % of the lines that carry them, rounded apiece and then
        // doubled: a base of 1234.56 gives 123.46 each and 246.92 in all.
        const double op = 2 * demosums::cents(0.10 * (sum.lines.rcv - sum.withoutOverhead.rcv));
        const double tax = demosums::cents(taxRate * sum.material), taxAcv = demosums::cents(taxRate * sum.materialAcv);
        // O&P adds to RCV and ACV but carries no depreciation, while the tax's depreciation is the
        // tax on material RCV less the tax on material ACV.
        const demoprint::LineSums grand{demosums::cents(sum.lines.rcv + op + tax),
                                        demosums::cents(sum.lines.dep + tax - taxAcv),
                                        demosums::cents(sum.lines.acv + op + taxAcv)};
        // The blocks' grand totals are summed so the rounding line can be worked out against the
        // stored estimate totals.
        blocksTotal = demosums::plus(blocksTotal, grand);
        const std::string of = "for " + block;
        const auto totals = demosums::moneyOf(sum.lines), grandTotals = demosums::moneyOf(grand);
        EXPECT_TRUE(lineHolds(details, {"Totals " + of, totals[0], totals[1], totals[2]})) << details;
        EXPECT_TRUE(lineHolds(details, {"Contractor O & P " + of, demosums::money(op), "$0.00", demosums::money(op)}))
            << details;
        EXPECT_TRUE(lineHolds(details, {"Sales Tax " + of, demosums::money(tax), demosums::money(tax - taxAcv),
                                        demosums::money(taxAcv)}))
            << details;
        EXPECT_TRUE(lineHolds(details, {"Grand Totals " + of, grandTotals[0], grandTotals[1], grandTotals[2]}))
            << details;
    }
    EXPECT_TRUE(lineHolds(details, {"Estimate Additional Items (Including Tax) :", addons, "$0.00", addons})) << details;
    // Stored: the estimate row's totals, which the blocks' own roundings may miss by a cent or two.
    const demoprint::LineSums rounding{demosums::cents(b.rcv - blocksTotal.rcv - additional),
                                       demosums::cents(b.depreciation() - blocksTotal.dep),
                                       demosums::cents(b.acv - blocksTotal.acv - additional)};
    // The additional items carry no depreciation, so only RCV and ACV subtract them; each
    // remaining gap may be at most two cents.
    for (const double r : {rounding.rcv, rounding.dep, rounding.acv})
        EXPECT_LE(std::fabs(r), 0.02) << "the blocks do not add up to the estimate's totals";
    const auto adjust = demosums::moneyOf(rounding);
    EXPECT_TRUE(lineHolds(details, {"Rounding Adjustments :", adjust[0], adjust[1], adjust[2]})) << details;
    EXPECT_TRUE(lineHolds(details, {"ESTIMATE GRAND TOTALS:", demosums::money(b.rcv), demosums::money(b.depreciation()),
                                    demosums::money(b.acv)}))
        << details;
    // The summary footer with its version text must show at least twice, since two summaries
    // print.
    EXPECT_GE(demoprint::count(text, "EST. Summary/"), 2);
}
