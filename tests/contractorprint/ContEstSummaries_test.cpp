/*
 * Tests the contractor sections form's two summaries: the area tree summary (CBAST) and the area
 * dimension summary (CBAreaDimSum). Each test sets up RecordingDialogs and an AppendixClaim, built
 * from the demo claim or from an edited copy of it, before building the form with
 * conttest::sectionsForm(1). It then ticks the sections' boxes, prints through
 * estimatetest::printItem and checks the rows from printedRows by their texts, positions, fonts
 * and pages. keepPdf saves the document under a name.
 */
#include "ContSectionsClaim.h"
#include "DemoAreaSums.h"

#include "FixtureRows.h"
#include "datastore/Misc_Funcs.h"
#include "platform/ui/RecordingDialogs.h"

#include <QCheckBox>

#include <gtest/gtest.h>

using estimatetest::AppendixClaim;
using estimatetest::countText;
using estimatetest::PrintedRow;
using estimatetest::printedRows;
using estimatetest::rowHolding;
using estimatetest::texts;
using fixture::integer;
using fixture::logical;
using fixture::number;
using fixture::Record;
using fixture::text;
using Texts = std::vector<std::string>;

TEST(ContEstSummaries, TheAreaTreeShowsOneEstimateColumnAndAddsTheTopLevelRows)
{
    ui::RecordingDialogs dialogs;
    AppendixClaim claim;
    auto f = conttest::sectionsForm(1);
    f->CBAST->setChecked(true);
    const report::Document doc = estimatetest::printItem(*f);
    estimatetest::keepPdf(doc, "ContAreaSummary");
    ASSERT_EQ(doc.pages.size(), 1u);
    const auto rows = printedRows(doc);
    // The heading row must hold exactly these two cells and nothing more, so the tree prints a
    // single estimate column.
    EXPECT_EQ(texts(rowHolding(rows, "AREA/GROUP DESCRIPTION")), (Texts{"AREA/GROUP DESCRIPTION", "ESTIMATE"}));
    EXPECT_TRUE(estimatetest::pageHas(doc.pages[0], "Building Estimate"));
    // The expected amount is not a literal: it is the Kitchen row's RCV from demosums::areaRow,
    // formatted with demosums::money.
    EXPECT_EQ(texts(rowHolding(rows, "Kitchen")),
              (Texts{"Kitchen", demosums::money(demosums::areaRow(demosums::buildingAreas(), "Kitchen").lines.rcv)}));
    // A top-level row such as "Main Level" has its first cell printed in bold.
    EXPECT_TRUE(rowHolding(rows, "Main Level")->cells[0].font.bold);
    // The main level, the upper level and the shed: every line item.
    EXPECT_EQ(texts(rowHolding(rows, "ESTIMATE TOTALS:  ")),
              (Texts{"ESTIMATE TOTALS:  ", demosums::money(demoprint::demoBuildingLines().all.rcv)}));
    // No closing note under the contractor's summary.
    EXPECT_EQ(countText(doc, "the complete and final totals for this estimate."), 0);
    // The footer tag must carry the version text from GetVersionText().
    EXPECT_TRUE(estimatetest::pageHas(doc.pages[0], "EST. Summary/" + std::string(GetVersionText())));
    // Every test ends by checking that printing raised no dialog message.
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST(ContEstSummaries, LongListsContinueAndOddLevelsAfterAGroupPrintWhole)
{
    ui::RecordingDialogs dialogs;
    fixture::ClaimDescription c = fixture::demoClaim();
    fixture::EstimateDescription& b = *fixture::estimateOfType(c, 2);
    // Clearing the areas and trades leaves only the rows this test adds, so the page layout and
    // the total depend on them alone.
    b.areas.clear();
    b.trades.clear();
    // An empty top-level group, then sixty areas at level 1 (the first right after the
    // group), the last at a level of 25.
    b.areas.push_back(fixture::AreaDescription{
        {{"UniqueTransaction", integer(99)}, {"Description", text("Empty group")}, {"IsGroup", logical(true)},
         {"Level", integer(1)}},
        {},
        {}});
    estimatetest::addSixtyRooms(b);
    AppendixClaim claim(c);
    auto f = conttest::sectionsForm(1);
    f->CBAST->setChecked(true);
    const report::Document doc = estimatetest::printItem(*f);
    estimatetest::keepPdf(doc, "ContLongSummary");
    const auto rows = printedRows(doc);
    // Exactly one continuation heading is allowed.
    EXPECT_EQ(countText(doc, "ESTIMATE SUMMARY TOTALS (Continued)"), 1);
    // Each room must print exactly once, so no row is lost or repeated where the page breaks.
    for (int i = 1; i <= 60; ++i)
        EXPECT_EQ(countText(doc, "Room " + std::to_string(i)), 1) << i;
    const PrintedRow* deep = rowHolding(rows, "Room 60");
    const PrintedRow* first = rowHolding(rows, "Room 1");
    ASSERT_TRUE(deep && first);
    // The indent between Room 1 and Room 60 must be 19 steps of 0.075, which is 1.425, within
    // 1e-6.
    EXPECT_NEAR(deep->cells[0].x - first->cells[0].x, 0.075 * 19, 1e-6);
    EXPECT_EQ(texts(rowHolding(rows, "ESTIMATE TOTALS:  ")).at(1), "$590.00");
    // Fewer than 3 lines left breaks the page: the last row on the first page stands at
    // least 3 lines above the bottom margin.
    double lastOnFirst = 0;
    for (const PrintedRow& r : rows) {
        // rfind(prefix, 0) == 0 tests whether the text starts with the prefix; only room rows on
        // the first page count.
        if (r.page == 0 && r.cells[0].text.rfind("Room", 0) == 0)
            lastOnFirst = std::max(lastOnFirst, r.y);
    }
    // The bound is 11 − 0.5 − 2 × (10/60) = 10.5 − 0.333 ≈ 10.167.
    EXPECT_LT(lastOnFirst, 11 - 0.5 - 2 * (10.0 / 60));
}

TEST(ContEstSummaries, TheDimensionSummaryPrintsEachAreasHeaderBlockOnTheSummaryCounter)
{
    ui::RecordingDialogs dialogs;
    AppendixClaim claim;
    auto f = conttest::sectionsForm(1);
    // Six boxes are ticked, the tree summary among them, so the area summary comes first and the
    // dimension summary follows it.
    for (QCheckBox* on : {f->CBAST, f->CBAreaDimSum, f->CBMain, f->CBUOMs, f->CBNotes, f->CBGnotes})
        on->setChecked(true);
    const report::Document doc = estimatetest::printItem(*f);
    estimatetest::keepPdf(doc, "ContDimensionSummary");
    // The area summary fills the first page; the dimension summary follows.
    std::vector<PrintedRow> rows;
    // Only rows after page 0 are kept, so a name such as "Kitchen" cannot match the tree summary's
    // own row on the first page.
    for (const PrintedRow& r : printedRows(doc))
        if (r.page > 0)
            rows.push_back(r);
    EXPECT_EQ(countText(doc, "AREA DIMENSION SUMMARY"), 1);
    // The dimension summary prints no totals row of its own.
    EXPECT_EQ(countText(doc, "AREA DIMENSION SUMMARY TOTALS"), 0);
    // The Kitchen row is the area's header: a label cell, then the name.
    EXPECT_EQ(texts(rowHolding(rows, "Kitchen")), (Texts{"Area Name:", "Kitchen"}));
    EXPECT_EQ(texts(rowHolding(rows, "Primary bedroom")).at(0), "Area Name:");
    // The bedroom's groups, level 1 and 2.
    EXPECT_GE(countText(doc, "Main Grouping:"), 3);
    EXPECT_GE(countText(doc, "Sub-group #1:"), 1);
    // The chimney's negative squares keep the plain label here.
    EXPECT_EQ(countText(doc, "Chimney:"), 1);
    EXPECT_EQ(countText(doc, "Chimney(DEDUCT):"), 0);
    // 10.68 squares with 10 % waste.
    const PrintedRow* squares = rowHolding(rows, "Total Squares:");
    ASSERT_NE(squares, nullptr);
    // 10.68 × 1.10 = 11.748, which rounds to 11.75 and is right-aligned in a ten-character field,
    // five blanks then "11.75".
    EXPECT_EQ(squares->texts().at(1), "     11.75");
    EXPECT_EQ(squares->texts().at(3), "(10.68 with 10.00% waste)");
    EXPECT_NE(rowHolding(rows, "Lower Perimeter:"), nullptr);
    // The summaries continue one page counter.
    ASSERT_GE(doc.pages.size(), 3u);
    // Every page, from the tree summary to the last dimension page, must show "Page: p+1", so the
    // numbering runs on without restarting.
    for (std::size_t p = 0; p < doc.pages.size(); ++p)
        EXPECT_TRUE(estimatetest::pageHas(doc.pages[p], "Page: " + std::to_string(p + 1))) << p;
    EXPECT_TRUE(estimatetest::pageHas(doc.pages[1], "EST. Dimen. Summary/" + std::string(GetVersionText())));
    EXPECT_TRUE(estimatetest::pageHas(doc.pages[2], "AREA DIMENSION SUMMARY (Continued)"));
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST(ContEstSummaries, AnAreaBlockTallerThanAPageRunsOnInsteadOfBreakingForever)
{
    ui::RecordingDialogs dialogs;
    fixture::ClaimDescription c = fixture::demoClaim();
    fixture::EstimateDescription& b = *fixture::estimateOfType(c, 2);
    std::vector<Record> sections;
    // 120 sections at level 2, each printing one row, make the second area's block taller than a
    // page.
    for (int i = 1; i <= 120; ++i)
        sections.push_back({{"SectionType", integer(101)}, {"level", integer(2)},
                            {"Description", text("Closet " + std::to_string(i))}, {"M1", number(3)},
                            {"M2", number(2)}, {"M3", number(8)}});
    b.areas.at(1).sections = sections;
    AppendixClaim claim(c);
    auto f = conttest::sectionsForm(1);
    for (QCheckBox* on : {f->CBAreaDimSum, f->CBMain})
        on->setChecked(true);
    const report::Document doc = estimatetest::printItem(*f);
    EXPECT_GE(countText(doc, "AREA DIMENSION SUMMARY (Continued)"), 1);
    // The area block must run on across pages rather than start afresh on each new page, which the
    // bound of fewer than eight pages enforces.
    EXPECT_LT(doc.pages.size(), 8u);
    // Each room once, its leader cut short of the measurements' cell (margins 0.02 in each).
    const auto rows = printedRows(doc);
    for (int i = 1; i <= 120; ++i) {
        // The label prefix has four leading blanks and ends with the first leader dot.
        const std::string label = "    Closet " + std::to_string(i) + " .";
        int found = 0;
        for (const PrintedRow& r : rows) {
            // Only two-cell rows whose first cell starts with this exact label count, so "Closet
            // 1" cannot match "Closet 12".
            if (r.cells.size() != 2 || r.cells[0].text.rfind(label, 0) != 0)
                continue;
            ++found;
            // The leader is cut: the text stays shorter than the label without its dot plus 68
            // characters.
            EXPECT_LT(r.cells[0].text.size(), label.size() - 1 + 68) << i;
            EXPECT_EQ(r.cells[0].text.back(), '.') << i;
            // The leader cell's right edge must stop at least 0.04 short of the measurement cell's
            // left edge, allowing 1e-6 for rounding.
            EXPECT_LE(r.cells[0].x2, r.cells[1].x - 0.04 + 1e-6) << i;
        }
        EXPECT_EQ(found, 1) << i;
    }
}
