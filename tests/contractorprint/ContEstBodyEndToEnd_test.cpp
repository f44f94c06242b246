#include "DemoPrintRun.h"
#include "TestSupport.h"

#include "contractorprint/ContEstPrint.h"
#include "datastore/Misc_Funcs.h"
#include "driver/GPrint.h"
#include "platform/ui/RecordingDialogs.h"

#include <QCheckBox>

#include <gtest/gtest.h>

#include <cstdlib>

namespace fs = std::filesystem;

using demoprint::lineHolds;

namespace {

// The demo's contractor building and contents items printed from the print screen in Format
// (0 Condensed, 1 Formal) with "Wall/Height Information" on; the PDF's text.
std::string printBodies(const fs::path& folder, int format, const char* keepVariable)
{
    ui::RecordingDialogs dialogs;
    const fs::path pdf = folder / "out" / "ContractorBody.PDF";
    demoprint::printDemo(folder, pdf, [&](TForm_GPrint& screen) {
        demoprint::addItems(screen, {"Bldg Single column (RCV) Estimate", "Contents Single column (RCV) Estimate"});
        ASSERT_EQ(screen.PrintListCount(), 2);
        for (int i = 0; i < 2; ++i) {
            auto* f = dynamic_cast<TForm_ContEstPrint*>(screen.PrintListForm(i));
            ASSERT_NE(f, nullptr) << i;
            f->RGFormat->SetItemIndex(format);
            f->CBCover->setChecked(false);
            f->CBWall->setChecked(true);
        }
    });
    EXPECT_TRUE(dialogs.messages.empty()) << (dialogs.messages.empty() ? "" : dialogs.messages[0].text);
    demoprint::expectQpdfAccepts(pdf);
    // CONTRACTOR_BODY_PDF / CONTRACTOR_FORMAL_PDF = path keeps the print to look at.
    demoprint::keepPdf(pdf, keepVariable);
    return demoprint::pdfText(pdf);
}

}  // namespace

TEST(ContEstBodyEndToEnd, TheDemoBodiesPrintTheirAreasItemsAndTotals)
{
    testsupport::ScratchDir dir;
    const std::string text = printBodies(dir.path(), 0, "CONTRACTOR_BODY_PDF");
    for (const char* part : {"Main Grouping:", "Area Name:", "Kitchen", "14' x 12' x 8'", "(100.0%/8.0')", "MAKE:",
                             "96.0 Wall SF"})
        EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
    // The roof: 20 squares and 10 % waste, 20 x 1.10 = 22.00.
    EXPECT_TRUE(lineHolds(text, {"Total Squares:", "22.00", "SQ", "(20.00 with 10.00% waste)"})) << text;
    // The kitchen: 416 SF x 0.55 = 228.80, x (1.10 + 0.52) = 673.92, x (0.62 + 0.21) = 345.28:
    // 1,248.00. The hallway: 40 SF x (0.35 + 0.05) = 16.00.
    EXPECT_TRUE(lineHolds(text, {"Paint walls, two coats (100.0%/8.0')", "$0.83", "$345.28"})) << text;
    EXPECT_TRUE(lineHolds(text, {"Totals For Kitchen", "$1,248.00"})) << text;
    EXPECT_TRUE(lineHolds(text, {"Totals For Hallway", "$16.00"})) << text;
    // The contents: the microwave 189.99 and the dish set 2 x 54.50 = 109.00: 298.99.
    EXPECT_TRUE(lineHolds(text, {"MAKE:", "Ovenline"})) << text;
    EXPECT_TRUE(lineHolds(text, {"Total For Kitchen contents", "$298.99"})) << text;
    EXPECT_NE(text.find("Form CEST-1/" + GetVersionText()), std::string::npos) << text;
    EXPECT_TRUE(lineHolds(text, {"Page: 1"})) << text;
}

TEST(ContEstBodyEndToEnd, TheFormalBodyCarriesTheEstimateFormId)
{
    testsupport::ScratchDir dir;
    const std::string text = printBodies(dir.path(), 1, "CONTRACTOR_FORMAL_PDF");
    EXPECT_TRUE(lineHolds(text, {"Totals For Kitchen", "$1,248.00"})) << text;
    EXPECT_NE(text.find("Form EST-1/" + GetVersionText()), std::string::npos) << text;
    EXPECT_TRUE(lineHolds(text, {"Page: 1"})) << text;
    EXPECT_EQ(text.find("Form CEST-1/"), std::string::npos) << text;
}
