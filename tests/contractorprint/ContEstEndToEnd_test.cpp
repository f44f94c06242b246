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

#include <cmath>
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

    // The dwelling from the demo rows and the totals model: its lines, less those without
    // overhead and profit, overhead and profit 10 % each of the rest, the lines without them back
    // on, the debris removal, the sales tax; the grand total less the adjuster's deductible, the
    // non-deductible items on top. Each line that adds up is printed.
    const demoprint::BuildingLines lines = demoprint::demoBuildingLines();
    const fixture::CoverageFigures b = fixture::demoClaimFigures().building;
    auto money = [](double v) { return report::formatNumber("%m", std::round(v * 100) / 100); };
    const double op = lines.overheadEach(), addons = 150;
    const double withOp = lines.all.rcv + 2 * op;
    EXPECT_TRUE(lineHolds(text, {"Line Item Total", money(lines.all.rcv)})) << text;
    EXPECT_TRUE(lineHolds(text, {"Less Non-OHP Trades", "(" + money(lines.withoutOverhead.rcv) + ")"})) << text;
    EXPECT_TRUE(lineHolds(text, {"SubTotal For OHP", money(lines.all.rcv - lines.withoutOverhead.rcv)})) << text;
    EXPECT_TRUE(lineHolds(text, {"General Contractor's Overhead (10.0%)", money(op)})) << text;
    EXPECT_TRUE(lineHolds(text, {"General Contractor's Profit (10.0%)", money(op)})) << text;
    EXPECT_TRUE(lineHolds(text, {"Plus Non-OHP Trades", money(lines.withoutOverhead.rcv)})) << text;
    EXPECT_TRUE(lineHolds(text, {"Estimate Total With Overhead and Profit", money(withOp)})) << text;
    EXPECT_TRUE(lineHolds(text, {"Additional Items Total", money(addons)})) << text;
    EXPECT_TRUE(lineHolds(text, {"Applicable Sales Tax", money(b.rcv - withOp - addons)})) << text;
    EXPECT_TRUE(lineHolds(text, {"Estimate Grand Total", money(b.rcv)})) << text;
    EXPECT_TRUE(lineHolds(text, {"Less Deductible Amount", "(" + money(b.deductible) + ")"})) << text;
    // The non-deductible removal protection goes on top of what the deductible leaves.
    EXPECT_TRUE(lineHolds(text, {"Plus Non-Deductible Items", money(b.removalProtection)})) << text;
    EXPECT_TRUE(lineHolds(text, {"BUILDING ESTIMATE FINAL TOTAL", money(b.rcv - b.deductible + b.removalProtection)}))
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
