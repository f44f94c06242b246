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
    EXPECT_TRUE(dialogs.messages.empty()) << (dialogs.messages.empty() ? "" : dialogs.messages[0].text);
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

    // The dwelling by hand from the demo rows (the totals model recalculated on set-up):
    //   line items 1,248.00 (kitchen) + 16.00 (hallway) + 1,225.00 (laundry) + 297.00 (primary
    //   bedroom) + 35.00 (upstairs bath) + 180.00 (shed) + 806.36 (guest bedroom) = 3,807.36;
    //   kept out of overhead and profit: the smoke cleaning's trade 20/1 (16.00 + 48.00) and the
    //   bath's ceiling the adjuster excluded (35.00): 99.00, a base of 3,708.36;
    //   overhead and profit 10 % each, 370.84 twice: 4,549.04 with them;
    //   the debris removal 150.00 and sales tax 6.25 % of 1,439.68 + 298.96 of materials, 108.67:
    //   4,807.71; the adjuster's deductible 500.00 leaves 4,307.71; the removal protection
    //   (non-deductible) 240.00 goes on top, on the cover and the Total Page alike: 4,547.71.
    //   The detailed breakdown: drywall 1,453.80 + 881.28, painting walls 961.28, smoke 64.00,
    //   the shed's unclassified 180.00 and the guest bedroom's trim 14/3 (42.00) and ceiling fan
    //   23/1 (225.00), which the demo's pricing database does not name: 3,807.36.
    EXPECT_TRUE(lineHolds(text, {"Building Estimate Total:", "$4,549.04"})) << text;
    EXPECT_TRUE(lineHolds(text, {"Additional Items:", "$150.00"})) << text;
    EXPECT_TRUE(lineHolds(text, {"Sales Tax:", "$108.67"})) << text;
    EXPECT_TRUE(lineHolds(text, {"Estimate Grand Total:", "$4,807.71"})) << text;
    EXPECT_TRUE(lineHolds(text, {"Less Deductible:", "($500.00)"})) << text;
    // The cover's final figure follows from its lines, and the Total Page ends on the same one.
    const fixture::CoverageFigures b = fixture::demoClaimFigures().building;
    auto m = [](double v) { return report::formatNumber("%m", v); };
    const std::string final = m(b.rcv - b.deductible + b.removalProtection);
    EXPECT_TRUE(lineHolds(text, {"Non-Deductible Items:", m(b.removalProtection)})) << text;
    EXPECT_TRUE(lineHolds(text, {"Estimate Final Totals:", final})) << text;
    EXPECT_TRUE(lineHolds(text, {"Building Valuation Total :",
                                 report::formatNumber("%m", fixture::valuationFigures(fixture::demoClaim()).total)}))
        << text;
    EXPECT_TRUE(lineHolds(text, {"Location Factors:", "(100L/98M/100E)"})) << text;

    EXPECT_TRUE(lineHolds(text, {"Line Item Total", "$3,807.36"})) << text;
    EXPECT_TRUE(lineHolds(text, {"Less Non-OHP Trades", "($99.00)"})) << text;
    EXPECT_TRUE(lineHolds(text, {"SubTotal For OHP %", "$3,708.36"})) << text;
    EXPECT_TRUE(lineHolds(text, {"General Contractor's Overhead (10.0%)", "$370.84"})) << text;
    EXPECT_TRUE(lineHolds(text, {"General Contractor's Profit (10.0%)", "$370.84"})) << text;
    EXPECT_TRUE(lineHolds(text, {"Estimate Total With Overhead and Profit", "$4,549.04"})) << text;
    EXPECT_TRUE(lineHolds(text, {"Additional Items Total (1)", "$150.00"})) << text;
    EXPECT_TRUE(lineHolds(text, {"Applicable Sales Tax", "$108.67"})) << text;
    EXPECT_NE(text.find("Rate: 6.25% (Includes M)"), std::string::npos) << text;
    EXPECT_TRUE(lineHolds(text, {"Estimate Grand Total", "$4,807.71"})) << text;
    EXPECT_TRUE(lineHolds(text, {"Plus Non-Deductible Items", m(b.removalProtection)})) << text;
    EXPECT_TRUE(lineHolds(text, {"BUILDING ESTIMATE FINAL TOTAL", final})) << text;

    EXPECT_TRUE(lineHolds(text, {"ADDITIONAL ITEMS TOTAL", "$150.00"})) << text;
    EXPECT_TRUE(lineHolds(text, {"NON-DEDUCTIBLE ITEMS TOTAL", "$240.00"})) << text;
    EXPECT_TRUE(lineHolds(text, {"TOTAL AMOUNT EXCLUDED FROM O&P", "$99.00"})) << text;
    // Every trade counts, those the price list does not name too: the line item total.
    EXPECT_TRUE(lineHolds(text, {"ALL TRADES TOTAL", "$3,807.36"})) << text;
    EXPECT_TRUE(lineHolds(text, {"ESTIMATE TOTALS:", "$3,807.36"})) << text;
    EXPECT_TRUE(lineHolds(text, {"Area Name:", "Kitchen"})) << text;
    EXPECT_TRUE(lineHolds(text, {"Total Squares:", "22.00", "(20.00 with 10.00% waste)"})) << text;
    EXPECT_GE(demoprint::count(text, "Chris Okafor"), 2) << text;
}
