/*
 * Runs the whole print path end to end and reads the resulting PDF back as text. Each test creates
 * a scratch directory and a dialog recorder, then lets demoprint::printDemo drive the print screen
 * with a callback that puts one item on the print list and sets its options. Afterwards the PDF
 * must pass qpdf, and expectDwellingFigures checks the figures both tests share. Those figures
 * come from the demo rows and the totals model, not fixed strings, so changing the demo data moves
 * the expectations with it. The second test builds its form through the factory and also checks
 * the header texts and the logo images.
 */
#include "DemoClaimTotals.h"
#include "DemoPrintRun.h"
#include "FixtureRows.h"
#include "TestSupport.h"

#include "contractorprint/ContEstPrint.h"
#include "contractorprint/ContWastePrint.h"
#include "datastore/ClaimGlobals.h"
#include "datastore/ClaimLogo.h"
#include "datastore/Misc_Funcs.h"
#include "driver/GPrint.h"
#include "driver/PrintFormFactory.h"
#include "platform/report/NumberFormat.h"
#include "platform/ui/RecordingDialogs.h"

#include <QCheckBox>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace fs = std::filesystem;

using demoprint::lineHolds;

namespace {

// Both tests match against this one string of the whole PDF's text, so what counts as one line is
// decided by how lineHolds splits it.
std::string printed(const fs::path& pdf)
{
    return demoprint::pdfText(pdf);
}

// The dwelling's figures from the demo rows and the totals model: the kitchen's lines, all
// lines, overhead and profit 10 % each of those that carry them, the grand total less the
// deductible, the non-deductible items on top.
// Each line that adds up is printed.
void expectDwellingFigures(const std::string& text)
{
    fixture::ClaimDescription demo = fixture::demoClaim();
    fixture::AreaDescription& kitchen = *fixture::areaNamed(*fixture::estimateOfType(demo, 2), "Kitchen");
    const fixture::Record& removal = *fixture::rowWith(kitchen.lineItems, "name", fixture::text("Remove drywall"));
    const demoprint::BuildingLines lines = demoprint::demoBuildingLines();
    const fixture::CoverageFigures b = fixture::demoClaimFigures().building;
    // Rounds to cents before formatting, so a derived sum such as 10.004 is compared as the
    // printed 10.00 would read.
    auto money = [](double v) { return report::formatNumber("%m", std::round(v * 100) / 100); };
    EXPECT_NE(text.find("REMOVE"), std::string::npos) << text;
    EXPECT_NE(text.find("REPLACE"), std::string::npos) << text;
    EXPECT_TRUE(lineHolds(text, {"Totals For : Kitchen", money(fixture::areaRcv(kitchen))})) << text;
    EXPECT_TRUE(lineHolds(text, {"Line Item Total", money(lines.all.rcv)})) << text;
    // The overhead and profit figure is added twice, once as overhead and once as profit, onto the
    // total of all lines.
    EXPECT_TRUE(lineHolds(text, {"Estimate Total With Overhead and Profit",
                                 money(lines.all.rcv + 2 * lines.overheadEach())}))
        << text;
    EXPECT_TRUE(lineHolds(text, {"Estimate Grand Total", money(b.rcv)})) << text;
    // Unlike the bracketed Non-OHP line below, the deductible is expected as a plain, unbracketed
    // amount.
    EXPECT_TRUE(lineHolds(text, {"Less Deductible Amount", money(b.deductible)})) << text;
    EXPECT_TRUE(lineHolds(text, {"Less Non-OHP Trades", "(" + money(lines.withoutOverhead.rcv) + ")"})) << text;
    EXPECT_TRUE(lineHolds(text, {"SubTotal For OHP", money(lines.all.rcv - lines.withoutOverhead.rcv)})) << text;
    EXPECT_TRUE(lineHolds(text, {"Plus Non-OHP Trades", money(lines.withoutOverhead.rcv)})) << text;
    EXPECT_TRUE(lineHolds(text, {"Plus Non-Deductible Items", money(b.removalProtection)})) << text;
    EXPECT_TRUE(lineHolds(text, {"BUILDING ESTIMATE FINAL TOTAL", money(b.rcv - b.deductible + b.removalProtection)}))
        << text;
    // The removal line: drywall out at 0.55, nothing to put back.
    char quantity[32];
    // The expected quantity uses one decimal, so a stored 12 is looked for as "12.0".
    std::snprintf(quantity, sizeof quantity, "%.1f", fixture::fieldNumber(removal, "Quantity"));
    EXPECT_TRUE(lineHolds(text, {quantity, "SF", "0.55", "$0.0", money(fixture::fieldNumber(removal, "RCV"))})) << text;
    EXPECT_NE(text.find("Harmon, Dana R."), std::string::npos) << text;
    EXPECT_NE(text.find("Page: 1"), std::string::npos) << text;
    // The simplified print must not contain the text "Form CEST-1/" at all.
    EXPECT_EQ(text.find("Form CEST-1/"), std::string::npos) << text;
}

}  // namespace

TEST(ContEstSimplifiedEndToEnd, TheContractorItemPrintsSimplified)
{
    testsupport::ScratchDir dir;
    ui::RecordingDialogs dialogs;
    const fs::path pdf = dir / "out" / "Simplified.PDF";
    ASSERT_NO_FATAL_FAILURE(demoprint::printDemo(dir.path(), pdf, [&](TForm_GPrint& screen) {
        demoprint::addItems(screen, {"Bldg Single column (RCV) Estimate"});
        auto* f = dynamic_cast<TForm_ContEstPrint*>(screen.PrintListForm(0));
        ASSERT_NE(f, nullptr);
        // Index 2 is the format the unit tests below also set through simplified().
        f->RGFormat->SetItemIndex(2);
    }));
    // The message text is read only when a message exists, so [0] is never taken on an empty list.
    EXPECT_TRUE(dialogs.messages.empty()) << (dialogs.messages.empty() ? "" : dialogs.messages[0].text);
    demoprint::expectQpdfAccepts(pdf);
    // A path in SIMPLIFIED_KEEP_PDF receives a copy of the print, replacing any file already
    // there.
    if (const char* keep = std::getenv("SIMPLIFIED_KEEP_PDF"))
        fs::copy_file(pdf, keep, fs::copy_options::overwrite_existing);
    expectDwellingFigures(printed(pdf));
}

TEST(ContEstSimplifiedEndToEnd, TheLetterheadFormPrintsUnderTheContractorsName)
{
    testsupport::ScratchDir dir;
    ui::RecordingDialogs dialogs;
    const fs::path pdf = dir / "out" / "Letterhead.PDF";
    ASSERT_NO_FATAL_FAILURE(demoprint::printDemo(dir.path(), pdf, [&](TForm_GPrint& screen) {
        // The standing logo of the claims database folder, as the screen shows it once a
        // claim's own logo is gone.
        LoadClaimLogo();
        ASSERT_NE(ClaimLogo, nullptr);
        TSourceIdent ident;
        ident.Kind = 25;
        ident.Id = 1;
        // The form comes from the factory for this Kind and Id; the test only goes on if the
        // result is a TForm_ContWastePrint.
        std::unique_ptr<TForm_QUEPrint> form = CreatePrintForm(&ident);
        auto* letterhead = dynamic_cast<TForm_ContWastePrint*>(form.get());
        ASSERT_NE(letterhead, nullptr);
        letterhead->CBRecap->setChecked(true);
        letterhead->CBTPage->setChecked(true);
        // The print list takes ownership of the form here; letterhead is not touched after the
        // move.
        screen.AppendPrintListItem("Bldg Simplified Estimate under Letterhead", std::move(form));
    }));
    EXPECT_TRUE(dialogs.messages.empty()) << (dialogs.messages.empty() ? "" : dialogs.messages[0].text);
    demoprint::expectQpdfAccepts(pdf);
    if (const char* keep = std::getenv("LETTERHEAD_KEEP_PDF"))
        fs::copy_file(pdf, keep, fs::copy_options::overwrite_existing);
    const std::string text = printed(pdf);
    expectDwellingFigures(text);
    EXPECT_NE(text.find("Capitol Restoration Co."), std::string::npos) << text;
    EXPECT_NE(text.find("Phone - 217-555-0172 Ext 20"), std::string::npos) << text;
    EXPECT_NE(text.find("Tax ID - 37-1184520"), std::string::npos) << text;
    // This heading text must be absent from the letterhead print.
    EXPECT_EQ(text.find("OUR FILE NUMBER"), std::string::npos) << text;
    // The logo on both pages.
    const demoprint::ToolRun list = demoprint::runTool(QStringLiteral("pdfimages"),
                                                       {QStringLiteral("-list"), QString::fromStdString(pdf.string())});
    // Counts occurrences of "image" in the pdfimages listing and wants at least two.
    EXPECT_GE(demoprint::count(list.out, "image"), 2) << list.out;
}
