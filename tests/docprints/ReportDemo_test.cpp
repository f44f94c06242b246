/*
 * Prints the demo claim's first report through the print screen into a PDF, then checks that PDF
 * with the pdfinfo and pdftotext tools. The first callback takes the first child under "Reports"
 * in the screen's source tree, queues it and keeps the report form it creates. The second callback
 * reads that form's rich-text page count. The PDF must have that same number of pages and hold the
 * merged values. No stored merge field may remain. The header and footer texts must appear once
 * per page, and the second page's heading only once, on the last page.
 */
#include "docprints/ReportPrint.h"

#include "DemoClaimTotals.h"
#include "DemoPrintRun.h"
#include "Fixture.h"
#include "TestSupport.h"

#include "driver/GPrint.h"
#include "platform/report/NumberFormat.h"
#include "platform/ui/RecordingDialogs.h"

#include <QRegularExpression>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

using demoprint::count;

TEST(ReportPrintDemo, TheNarrativePrintsMergedWithHeaderAndFooterOnEveryPage)
{
    testsupport::ScratchDir dir;
    ui::RecordingDialogs dialogs;
    const fs::path pdf = dir / "out" / "Demo report.PDF";
    int documentPages = 0;
    TForm_ReportPrint* form = nullptr;
    // The callbacks' ASSERTs only return from their lambdas; the wrapper passes their fatal
    // failures on and ends the test before a null form could be used.
    ASSERT_NO_FATAL_FAILURE(demoprint::printDemo(
        dir.path(), pdf,
        [&](TForm_GPrint& screen) {
            QTreeWidgetItem* reports = demoprint::findTop(*screen.TV_Source, "Reports");
            ASSERT_NE(reports, nullptr);
            ASSERT_GT(reports->childCount(), 0);
            screen.AddToPrintList(reports->child(0), nullptr);
            ASSERT_EQ(screen.PrintListCount(), 1);
            // A queued form of any other class casts to null, and the next assertion catches that.
            form = dynamic_cast<TForm_ReportPrint*>(screen.PrintListForm(0));
            ASSERT_NE(form, nullptr);
        },
        [&](TForm_GPrint&) { documentPages = richtext::pageCount(form->WPRichText1); }));
    // The first dialog text is streamed only when one exists, so messages[0] is never read on an
    // empty list.
    EXPECT_TRUE(dialogs.messages.empty()) << (dialogs.messages.empty() ? "" : dialogs.messages[0].text);
    ASSERT_TRUE(fs::exists(pdf));
    // When CLAIMPRINT_KEEP_PDF names a path, the PDF is copied there, overwriting any file already
    // at that path.
    if (const QByteArray keep = qgetenv("CLAIMPRINT_KEEP_PDF"); !keep.isEmpty())
        fs::copy_file(pdf, keep.toStdString(), fs::copy_options::overwrite_existing);

    const QString path = QString::fromStdString(pdf.string());
    const demoprint::ToolRun info = demoprint::runTool(QStringLiteral("pdfinfo"), {path});
    ASSERT_EQ(info.exitCode, 0);
    EXPECT_EQ(documentPages, 2);
    // The pattern needs whitespace, the exact count and a newline after "Pages:", so a count of 2
    // does not match "Pages: 12".
    EXPECT_TRUE(QString::fromStdString(info.out).contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(documentPages))))
        << info.out;
    const demoprint::ToolRun text = demoprint::runTool(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    ASSERT_EQ(text.exitCode, 0);
    const std::string& t = text.out;
    // Merged by number and by code, from the claims row and the computed values.
    // The statement of loss's figures: the building's RCV, ACV and amount now payable.
    const fixture::DemoClaimFigures figures = fixture::demoClaimFigures();
    auto money = [](double v) { return report::formatNumber("%m", v); };
    for (const std::string& s :
         {std::string("Dana R. Harmon"), std::string("41 Alder Lane"), std::string("Springfield, IL 62704"),
          std::string("HO-558812"), std::string("FIRE"), std::string("Prairie Mutual"),
          std::string("First Prairie Bank ISAOA"), std::string("Kitchen"), money(figures.building.rcv),
          money(figures.building.acv),
          money(figures.building.payableNow()), std::string("$250,000.00")})
        EXPECT_NE(t.find(s), std::string::npos) << s << "\n" << t;
    EXPECT_EQ(t.find("invalid code"), std::string::npos) << t;
    // No merge field is left as stored.
    EXPECT_EQ(t.find("\xc2\xabInsured Name"), std::string::npos);
    // The header block and the two-line footer on every page.
    EXPECT_EQ(count(t, "DATE OF REPORT"), documentPages) << t;
    EXPECT_EQ(count(t, "OUR FILE NUMBER"), documentPages);
    EXPECT_EQ(count(t, "CL-2024-0117"), documentPages);
    EXPECT_EQ(count(t, "Form REP-1/"), documentPages);
    // The text layer holds what the paper shows: the second page's heading once, on that page.
    const std::vector<std::string> pages = demoprint::pdfPages(pdf);
    ASSERT_EQ(int(pages.size()), documentPages);
    EXPECT_EQ(count(t, "ESTIMATE AND COVERAGE"), 1) << t;
    // Once in the whole text and once on the last page means the heading is neither repeated nor
    // printed on an earlier page.
    EXPECT_EQ(count(pages.back(), "ESTIMATE AND COVERAGE"), 1) << pages.back();
}

}  // namespace
