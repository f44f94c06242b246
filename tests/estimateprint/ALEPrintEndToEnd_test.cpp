/*
 * Prints the demo claim's A.L.E. worksheet through the whole print path, from the print screen to
 * a PDF file in a scratch folder, then checks the PDF's text. printDemo runs the print screen, and
 * the callback adds the worksheet's list item and records which form the list built for it. After
 * the run the test checks that no dialog message was shown, that the PDF passes qpdf, and that its
 * single page shows the household heading, item rows, claim block, notes, signature line and
 * footer.
 */
#include "DemoPrintRun.h"
#include "FormFieldsFixture.h"
#include "TestSupport.h"

#include "datastore/Misc_Funcs.h"
#include "driver/GPrint.h"
#include "estimateprint/ALEPrint.h"
#include "platform/ui/RecordingDialogs.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace fs = std::filesystem;

using demoprint::lineHolds;

TEST(ALEWorksheet, TheDemoWorksheetPrintsFromThePrintScreenToPdf)
{
    testsupport::ScratchDir dir;
    ui::RecordingDialogs dialogs;
    const fs::path pdf = dir / "out" / "ALE.PDF";
    std::string formClass;
    int formId = 0;
    // An ASSERT inside the lambda only returns from the lambda. ASSERT_NO_FATAL_FAILURE carries
    // such a failure out so that the test stops, and the captured class name and id are checked
    // once the run is over.
    ASSERT_NO_FATAL_FAILURE(demoprint::printDemo(dir.path(), pdf, [&](TForm_GPrint& screen) {
        demoprint::addItems(screen, {"A.L.E Estimate"});
        ASSERT_EQ(screen.PrintListCount(), 1);
        auto* form = dynamic_cast<TForm_ALEPrint*>(screen.PrintListForm(0));
        ASSERT_NE(form, nullptr);
        formClass = form->objectName().toStdString();
        formId = form->Id;
    }));
    // The message text is indexed only when the list is non-empty, so the failure output never
    // reads past the end.
    EXPECT_TRUE(dialogs.messages.empty()) << (dialogs.messages.empty() ? "" : dialogs.messages[0].text);
    EXPECT_EQ(formClass, "Form_ALEPrint");
    EXPECT_EQ(formId, fixture::kDemoAleEstimate);
    ASSERT_TRUE(fs::exists(pdf));
    demoprint::expectQpdfAccepts(pdf);
    // ALE_KEEP_PDF=path keeps the printed worksheet to look at.
    demoprint::keepPdf(pdf, "ALE_KEEP_PDF");

    const std::vector<std::string> pages = demoprint::pdfPages(pdf);
    // Every check below looks in this one page's text and prints the whole text when it fails.
    ASSERT_EQ(pages.size(), 1u);
    const std::string& text = pages[0];
    EXPECT_TRUE(lineHolds(text, {"Temporary Housing and Meals"})) << text;
    EXPECT_TRUE(lineHolds(text, {"Monthly Fair Rental Value", ":", "$1,850.00"})) << text;
    EXPECT_TRUE(lineHolds(text, {"Lodging", "NORMAL", "ACTUAL"})) << text;
    EXPECT_TRUE(lineHolds(text, {"Lakeview Suites, 6 nights at $95.00", "$0.00", "$570.00"})) << text;
    EXPECT_TRUE(lineHolds(text, {"Laundry service", "$20.00", "$60.00"})) << text;
    EXPECT_TRUE(lineHolds(text, {"Groceries", "$380.00", "$90.00"})) << text;
    // Every Transportation item in the demo is zero, so the whole category is left off the page.
    EXPECT_EQ(text.find("Transportation"), std::string::npos) << text;
    // By hand from the demo rows: actual 570 + 60 + 480 + 90 = 1,200.00, normal 20 + 380 =
    // 400.00; 1,200.00 - 400.00 = 800.00 more than normal; Coverage D has no deductible, so
    // 800.00 - 300.00 paid = 500.00.
    EXPECT_TRUE(lineHolds(text, {"Normal vs. Actual Expense Totals:", "$400.00", "$1,200.00"})) << text;
    EXPECT_TRUE(lineHolds(text, {"Deduct Normal Expenses:", "($400.00)"})) << text;
    EXPECT_TRUE(lineHolds(text, {"Additional Living Expense Total:", "$800.00"})) << text;
    EXPECT_TRUE(lineHolds(text, {"Less Previously Paid Advances:", "($300.00)"})) << text;
    EXPECT_TRUE(lineHolds(text, {"A.L.E. Claim Amount:", "$500.00"})) << text;
    // The coverage has no deductible, so its line is left out rather than printed as zero.
    EXPECT_EQ(text.find("Less Deductible"), std::string::npos) << text;
    EXPECT_TRUE(lineHolds(text, {"Family of four placed at Lakeview Suites"})) << text;
    EXPECT_TRUE(lineHolds(text, {"ADJUSTER: ____", "DATE: ____"})) << text;
    // The footer carries the running build's version text, so this check follows GetVersionText
    // instead of a fixed string.
    EXPECT_TRUE(lineHolds(text, {"ALE-1/" + GetVersionText()})) << text;
    EXPECT_TRUE(lineHolds(text, {"Page: 1"})) << text;
    EXPECT_TRUE(lineHolds(text, {"CL-2024-0117"})) << text;
}
