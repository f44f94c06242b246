#include "DemoClaimTotals.h"
#include "DemoPrintRun.h"
#include "TestSupport.h"

#include "contractorprint/ContEstPrint.h"
#include "datastore/Misc_Funcs.h"
#include "driver/GPrint.h"
#include "platform/report/NumberFormat.h"
#include "platform/ui/RecordingDialogs.h"

#include <QCheckBox>

#include <gtest/gtest.h>

#include <cstdlib>

namespace fs = std::filesystem;

using demoprint::lineHolds;

TEST(ContEstItemEndToEnd, BothContractorItemsCloseWithTheirTotalsAndSignOff)
{
    testsupport::ScratchDir dir;
    ui::RecordingDialogs dialogs;
    const fs::path pdf = dir / "out" / "Contractor.PDF";
    ASSERT_NO_FATAL_FAILURE(demoprint::printDemo(dir.path(), pdf, [&](TForm_GPrint& screen) {
        demoprint::addItems(screen, {"Bldg Single column (RCV) Estimate", "Contents Single column (RCV) Estimate"});
        ASSERT_EQ(screen.PrintListCount(), 2);
        for (int i = 0; i < 2; ++i) {
            auto* f = dynamic_cast<TForm_ContEstPrint*>(screen.PrintListForm(i));
            ASSERT_NE(f, nullptr) << i;
            f->CBSOff->setChecked(true);
            // "Show Deductible" asks for Formal; the user goes back to Condensed.
            f->CB_NoDeduct->setChecked(true);
            EXPECT_EQ(f->RGFormat->ItemIndex(), 1);
            f->RGFormat->SetItemIndex(0);
            EXPECT_FALSE(f->CBCover->isChecked());
        }
    }));
    EXPECT_TRUE(dialogs.messages.empty()) << (dialogs.messages.empty() ? "" : dialogs.messages[0].text);
    demoprint::expectQpdfAccepts(pdf);
    // CONTRACTOR_KEEP_PDF=path keeps the print to look at.
    demoprint::keepPdf(pdf, "CONTRACTOR_KEEP_PDF");
    const std::vector<std::string> pages = demoprint::pdfPages(pdf);
    std::string text;
    for (const std::string& p : pages)
        text += p;

    // The dwelling by hand from the demo rows (the totals model recalculated on set-up):
    //   lines: kitchen 416 SF x 0.55 = 228.80, x (1.10 + 0.52) = 673.92, x (0.62 + 0.21) = 345.28;
    //   hallway 40 SF x (0.35 + 0.05) = 16.00; laundry 850.00 + 135.00 + 60 SF x 4.00 = 240.00;
    //   primary bedroom 120 SF x (0.35 + 0.05) = 48.00 and 300 SF x (0.62 + 0.21) = 249.00;
    //   upstairs bath 50 SF x (0.50 + 0.20) = 35.00; shed 180.00; guest bedroom 96 SF x (1.10 +
    //   0.52) = 155.52, the closet's third of it 51.84, 400 SF x (0.62 + 0.21) = 332.00, 24 LF x
    //   (1.40 + 0.35) = 42.00 and the fan 85.00 + 140.00 = 225.00:
    //   RCV = 1,248.00 + 16.00 + 1,225.00 + 297.00 + 35.00 + 180.00 + 806.36 = 3,807.36.
    //   No overhead and profit on the smoke cleaning's trade (20/1, excluded: 16.00 + 48.00) and
    //   on the bath's ceiling the adjuster excluded (35.00): 99.00, so the base is 3,708.36;
    //   overhead and profit 10 % each: 370.836 -> 370.84 twice; with them 4,549.04.
    //   Additional items: the debris removal, 150.00 -> 4,699.04.
    //   Sales tax 6.25 % on materials: 216.32 + 87.36 (kitchen) + 2.00 (hallway) + 1,055.00
    //   (laundry) + 6.00 + 63.00 (primary bedroom) + 10.00 (bath) + 49.92 + 16.64 + 84.00 + 8.40
    //   + 140.00 (guest bedroom) = 1,738.64 -> 108.665 -> 108.67; grand total 4,807.71.
    //   The adjuster's deductible 500.00 leaves 4,307.71; the non-deductible removal protection
    //   240.00 goes on top: 4,547.71.
    EXPECT_TRUE(lineHolds(text, {"Line Item Total", "$3,807.36"})) << text;
    //   As printed: 3,708.36 + 370.84 + 370.84 + 99.00 (back on) = 4,549.04.
    EXPECT_TRUE(lineHolds(text, {"Less Non-OHP Trades", "($99.00)"})) << text;
    EXPECT_TRUE(lineHolds(text, {"SubTotal For OHP", "$3,708.36"})) << text;
    EXPECT_TRUE(lineHolds(text, {"General Contractor's Overhead (10.0%)", "$370.84"})) << text;
    EXPECT_TRUE(lineHolds(text, {"General Contractor's Profit (10.0%)", "$370.84"})) << text;
    EXPECT_TRUE(lineHolds(text, {"Plus Non-OHP Trades", "$99.00"})) << text;
    EXPECT_TRUE(lineHolds(text, {"Estimate Total With Overhead and Profit", "$4,549.04"})) << text;
    EXPECT_TRUE(lineHolds(text, {"Additional Items Total", "$150.00"})) << text;
    EXPECT_TRUE(lineHolds(text, {"Applicable Sales Tax", "$108.67"})) << text;
    EXPECT_TRUE(lineHolds(text, {"Estimate Grand Total", "$4,807.71"})) << text;
    EXPECT_TRUE(lineHolds(text, {"Less Deductible Amount", "($500.00)"})) << text;
    const fixture::CoverageFigures b = fixture::demoClaimFigures().building;
    auto m = [](double v) { return report::formatNumber("%m", v); };
    EXPECT_TRUE(lineHolds(text, {"Plus Non-Deductible Items", m(b.removalProtection)})) << text;
    EXPECT_TRUE(lineHolds(text, {"BUILDING ESTIMATE FINAL TOTAL", m(b.rcv - b.deductible + b.removalProtection)}))
        << text;
    // The body pages are Condensed pages.
    EXPECT_NE(text.find("Form CEST-1/" + GetVersionText()), std::string::npos) << text;

    // The contents: the microwave 189.99 and the dish set 2 x 54.50 = 109.00: 298.99, no
    // overhead or profit; sales tax 6.25 % of the microwave alone (the dish set is tax-free):
    // 11.87, 310.86.
    EXPECT_TRUE(lineHolds(text, {"Inventory Item Total", "$298.99"})) << text;
    EXPECT_TRUE(lineHolds(text, {"Applicable Sales Tax", "$11.87"})) << text;
    EXPECT_TRUE(lineHolds(text, {"INVENTORY FINAL TOTAL", "$310.86"})) << text;

    // The sign-off under each block: the user's texts, the adjuster with his address, phone
    // and fax (his name stands in the page header too), and the three signature captions.
    for (const char* part : {"I have reviewed this estimate with the insured.", "Supplements need the adjuster's approval.",
                             "Chris Okafor", "118 Lakeshore Drive", "Phone: 217-555-0150", "217-555-0151"})
        EXPECT_GE(demoprint::count(text, part), 2) << part << "\n" << text;
    EXPECT_EQ(demoprint::count(text, "Fax:"), 2) << text;
    EXPECT_TRUE(lineHolds(text, {"Supplements need the adjuster's approval.", "Adjuster", "Date"})) << text;
    EXPECT_TRUE(lineHolds(text, {"Chris Okafor", "Insured", "Date"})) << text;
    EXPECT_TRUE(lineHolds(text, {"Phone: 217-555-0150", "Contractor", "Date"})) << text;
}
