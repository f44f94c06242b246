#include "DemoAreaSums.h"
#include "DemoClaimTotals.h"
#include "DemoPrintRun.h"
#include "DemoValuationTotals.h"
#include "TestSupport.h"

#include "contractorprint/ContEstPrint.h"
#include "datastore/Misc_Funcs.h"
#include "driver/GPrint.h"
#include "platform/report/NumberFormat.h"
#include "platform/ui/RecordingDialogs.h"

#include <QCheckBox>
#include <QComboBox>

#include <gtest/gtest.h>

#include <cstdlib>

namespace fs = std::filesystem;

using demoprint::lineHolds;

TEST(ContEstSectionsEndToEnd, TheFormalBuildingItemPrintsItsCoverTotalPageAppendicesAndSummaries)
{
    testsupport::ScratchDir dir;
    ui::RecordingDialogs dialogs;
    const fs::path pdf = dir / "out" / "ContractorSections.PDF";
    ASSERT_NO_FATAL_FAILURE(demoprint::printDemo(dir.path(), pdf, [&](TForm_GPrint& screen) {
        demoprint::addItems(screen, {"Bldg Single column (RCV) Estimate"});
        ASSERT_EQ(screen.PrintListCount(), 1);
        auto* f = dynamic_cast<TForm_ContEstPrint*>(screen.PrintListForm(0));
        ASSERT_NE(f, nullptr);
        f->RGFormat->SetItemIndex(1);
        for (QCheckBox* on : {f->CBCover, f->CBInfo, f->CBIns, f->CBVal, f->CBRecap, f->CBEnote, f->CBVital,
                              f->CBTPage, f->CBSOff, f->CB_NoDeduct, f->CBAddons, f->CBRemprot, f->CBLessTrades,
                              f->CBTrades, f->CBAST, f->CBAreaDimSum, f->CBMain, f->CBUOMs})
            on->setChecked(true);
        f->LUCB->setCurrentIndex(f->LUCB->findText("Kitchen floor plan"));
        ASSERT_EQ(f->DiagramId, 1);
    }));
    // Every cover block on, under the claim header: no line is left for the notes on Letter, and
    // the cover says so.
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "Notes exceed space on cover page, they will be truncated.");
    demoprint::expectQpdfAccepts(pdf);
    // CONTRACTOR_KEEP_PDF=path keeps the print to look at.
    demoprint::keepPdf(pdf, "CONTRACTOR_KEEP_PDF");
    const std::vector<std::string> pages = demoprint::pdfPages(pdf);
    std::string text;
    for (const std::string& p : pages)
        text += p;

    for (const char* s : {"DWELLING", "Cover Page", "Total Page", "Page: A.1", "Form Add'l Items-1/", "Page: B.1",
                          "Page: E.1", "EST. Summary/", "AREA DIMENSION SUMMARY", "EST. Dimen. Summary/"})
        EXPECT_NE(text.find(s), std::string::npos) << s;

    // The dwelling from the demo rows and the totals model (recalculated on set-up): the line
    // items, less those kept out of overhead and profit, overhead and profit 10 % each, the
    // debris removal and the sales tax; the adjuster's deductible off; the removal protection
    // (non-deductible) on top, on the cover and the Total Page alike.
    const fixture::CoverageFigures b = fixture::demoClaimFigures().building;
    const demosums::TotalPage t = demosums::buildingTotalPage();
    using demosums::money;
    EXPECT_TRUE(lineHolds(text, {"Building Estimate Total:", money(t.withOverhead)})) << text;
    EXPECT_TRUE(lineHolds(text, {"Additional Items:", money(t.additional)})) << text;
    EXPECT_TRUE(lineHolds(text, {"Sales Tax:", money(t.tax)})) << text;
    EXPECT_TRUE(lineHolds(text, {"Estimate Grand Total:", money(b.rcv)})) << text;
    EXPECT_TRUE(lineHolds(text, {"Less Deductible:", "(" + money(b.deductible) + ")"})) << text;
    // The cover's final figure follows from its lines, and the Total Page ends on the same one.
    auto m = [](double v) { return money(v); };
    const std::string final = m(b.rcv - b.deductible + b.removalProtection);
    EXPECT_TRUE(lineHolds(text, {"Non-Deductible Items:", m(b.removalProtection)})) << text;
    EXPECT_TRUE(lineHolds(text, {"Estimate Final Totals:", final})) << text;
    EXPECT_TRUE(lineHolds(text, {"Building Valuation Total :",
                                 report::formatNumber("%m", fixture::valuationFigures(fixture::demoClaim()).total)}))
        << text;
    EXPECT_TRUE(lineHolds(text, {"Location Factors:", "(100L/98M/100E)"})) << text;

    EXPECT_TRUE(lineHolds(text, {"Line Item Total", money(t.all.rcv)})) << text;
    EXPECT_TRUE(lineHolds(text, {"Less Non-OHP Trades", "(" + money(t.withoutOverhead.rcv) + ")"})) << text;
    EXPECT_TRUE(lineHolds(text, {"SubTotal For OHP %", money(t.base())})) << text;
    EXPECT_TRUE(lineHolds(text, {"General Contractor's Overhead (10.0%)", money(t.overheadEach)})) << text;
    EXPECT_TRUE(lineHolds(text, {"General Contractor's Profit (10.0%)", money(t.overheadEach)})) << text;
    EXPECT_TRUE(lineHolds(text, {"Estimate Total With Overhead and Profit", money(t.withOverhead)})) << text;
    EXPECT_TRUE(lineHolds(text, {"Additional Items Total (1)", money(t.additional)})) << text;
    EXPECT_TRUE(lineHolds(text, {"Applicable Sales Tax", money(t.tax)})) << text;
    EXPECT_NE(text.find("Rate: 6.25% (Includes M)"), std::string::npos) << text;
    EXPECT_TRUE(lineHolds(text, {"Estimate Grand Total", money(b.rcv)})) << text;
    EXPECT_TRUE(lineHolds(text, {"Plus Non-Deductible Items", m(b.removalProtection)})) << text;
    EXPECT_TRUE(lineHolds(text, {"BUILDING ESTIMATE FINAL TOTAL", final})) << text;

    EXPECT_TRUE(lineHolds(text, {"ADDITIONAL ITEMS TOTAL", money(t.additional)})) << text;
    EXPECT_TRUE(lineHolds(text, {"NON-DEDUCTIBLE ITEMS TOTAL", money(b.removalProtection)})) << text;
    EXPECT_TRUE(lineHolds(text, {"TOTAL AMOUNT EXCLUDED FROM O&P", money(t.withoutOverhead.rcv)})) << text;
    // Every trade counts, those the price list does not name too: the line item total.
    EXPECT_TRUE(lineHolds(text, {"ALL TRADES TOTAL", money(t.all.rcv)})) << text;
    EXPECT_TRUE(lineHolds(text, {"ESTIMATE TOTALS:", money(t.all.rcv)})) << text;
    EXPECT_TRUE(lineHolds(text, {"Area Name:", "Kitchen"})) << text;
    EXPECT_TRUE(lineHolds(text, {"Total Squares:", "11.75", "(10.68 with 10.00% waste)"})) << text;
    EXPECT_GE(demoprint::count(text, "Chris Okafor"), 2) << text;
}
