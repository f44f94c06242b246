// The demo archive mounted, the statement, notebooks, loss control sheet and activity log
// added on the print screen and printed to one PDF.
#include "DemoClaimTotals.h"
#include "DemoPrintRun.h"
#include "Fixture.h"
#include "TestSupport.h"

#include "driver/GPrint.h"
#include "platform/ui/RecordingDialogs.h"
#include "platform/report/NumberFormat.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;
using demoprint::pdfPages;

namespace {

bool has(const std::string& page, const std::string& text) { return page.find(text) != std::string::npos; }

// The first page holding text, from page `from` on; -1 when none does.
int pageWith(const std::vector<std::string>& pages, const std::string& text, int from = 0)
{
    for (int i = from; i < int(pages.size()); ++i)
        if (has(pages[i], text))
            return i;
    return -1;
}

}  // namespace

TEST(DocPrintsDemo, StatementNotebooksLossControlAndLog)
{
    testsupport::ScratchDir dir;
    ui::RecordingDialogs dialogs;
    const fs::path pdf = dir / "out" / "Demo documents.PDF";
    ASSERT_NO_FATAL_FAILURE(demoprint::printDemo(dir.path(), pdf, [](TForm_GPrint& screen) {
        ASSERT_NO_FATAL_FAILURE(demoprint::addItems(
            screen, {"Activity Log Summary", "Statement Of Loss", "NoteBooks", "Loss Control Sheet"}));
        ASSERT_EQ(screen.PrintListCount(), 5);
        EXPECT_EQ(screen.PrintListCaption(2), "Field notes");
        EXPECT_EQ(screen.PrintListCaption(3), "Site diary");
    }));
    EXPECT_TRUE(dialogs.messages.empty()) << (dialogs.messages.empty() ? "" : dialogs.messages[0].text);
    ASSERT_TRUE(fs::exists(pdf));
    demoprint::keepPdf(pdf, "DOCUMENTS_KEEP_PDF");   // path: keeps the print to look at
    demoprint::expectQpdfAccepts(pdf);

    const std::vector<std::string> pages = pdfPages(pdf);
    // The log first: its figures and the totals box with the grand total of the demo's rates.
    const int log = pageWith(pages, "Employee Activity / Time Sheet");
    ASSERT_EQ(log, 0);
    const int totals = pageWith(pages, "Employee Activity / Time Sheet Totals");
    ASSERT_GE(totals, 0);
    EXPECT_TRUE(has(pages[totals], "Grand Totals")) << pages[totals];
    // The billable entries: 6.5 h, 84 miles, 24 photos and 62.25 of charges, at the rates of the
    // demo's invoice row.
    auto rate = [](const char* Field) {
        for (const auto& [file, rows] : fixture::demoClaim().tables)
            if (file == "MTINV.DB" && !rows.empty())
                for (const auto& [name, value] : rows.front())
                    if (name == Field && !value.isNull())
                        return value.number();
        return 0.0;
    };
    const double grand = 6.5 * rate("Hourly") + 84 * rate("Mileage") + 24 * rate("Photo") + 62.25;
    EXPECT_TRUE(has(pages[totals], report::formatNumber("%m", grand))) << pages[totals];

    // The statement opens with its policy band on its own first page.
    const int sol = pageWith(pages, "STATEMENT OF LOSS");
    ASSERT_GT(sol, totals);
    EXPECT_TRUE(has(pages[sol], "Policy Information")) << pages[sol];
    const int solEnd = pageWith(pages, "Recap of Coverages", sol);
    ASSERT_GE(solEnd, sol);
    // Loss of use under its limit; the recap pays the claim less both advances.
    const fixture::DemoClaimFigures figures = fixture::demoClaimFigures();
    const int lossOfUse = pageWith(pages, report::formatNumber("%m", figures.ale.limit), sol);
    EXPECT_GE(lossOfUse, sol);
    EXPECT_LE(lossOfUse, solEnd);
    EXPECT_TRUE(has(pages[solEnd], "CLAIM NOW PAYABLE:")) << pages[solEnd];
    const double paidBefore = figures.building.advance + figures.ale.advance;
    EXPECT_TRUE(has(pages[solEnd], report::formatNumber("%m", figures.claimPayable() - paidBefore))) << pages[solEnd];

    // Both notebooks; the diary runs from the loss to the file's closing on its one page.
    const int field = pageWith(pages, "Field notes", solEnd);
    ASSERT_GT(field, solEnd);
    const int diary = pageWith(pages, "Site diary", field + 1);
    ASSERT_GT(diary, field);
    EXPECT_TRUE(has(pages[diary], "3/9: Fire at the range")) << pages[diary];
    EXPECT_TRUE(has(pages[diary], "3/28: File closed")) << pages[diary];
    ASSERT_LT(diary + 1, int(pages.size()));
    EXPECT_FALSE(has(pages[diary + 1], "Site diary")) << pages[diary + 1];

    // The loss control sheet closes the job on one page.
    const int sheet = pageWith(pages, "Adjuster Assignment");
    ASSERT_EQ(sheet, int(pages.size()) - 1);
    EXPECT_TRUE(has(pages[sheet], "Incl. In Coverage")) << pages[sheet];
    EXPECT_TRUE(has(pages[sheet], "Lakeside Adjusting"));
}
