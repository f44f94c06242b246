/*
 * Checks the blank diagram report, both run directly and through the form. The first test wraps
 * the job's print callback to capture the top margin once printing is done, runs the job, records
 * its single page, and measures the dot grid, the square, the notes box and its ruled lines
 * against that margin. The second test installs a print hook and only builds the form.
 */
#include "sketch/editor/BlankDiagram.h"

#include "sketch/Diag32.h"

#include "ReportFakes.h"

#include "platform/report/Recording.h"


#include <gtest/gtest.h>

using namespace sketch;
using report::Recorded;

TEST(BlankDiagram, ALetterPageHoldsASevenInchDotSquareAndRuledNotes)
{
    reporttest::FakeClaim claim;
    double top = 0;
    report::ReportJob job = BlankDiagramJob();
    // The original callback is copied into the capture before OnPrint is replaced, so the wrapper
    // calls it rather than itself.
    job.OnPrint = [&, print = job.OnPrint](report::TBaseReport &r) {
        print(r);
        top = r.MarginTop();  // below the claim header
    };
    const report::Document doc = job.run();
    ASSERT_EQ(doc.pages.size(), 1u);
    const std::vector<Recorded> items = report::recordPage(doc.pages[0]);

    std::vector<Recorded> dots, rects, lines;
    for (const Recorded &r : items) {
        if (r.kind == Recorded::Kind::Text && r.text == ".")
            dots.push_back(r);
        else if (r.kind == Recorded::Kind::Rectangle)
            rects.push_back(r);
        else if (r.kind == Recorded::Kind::Line && r.x == 0.6)
            lines.push_back(r);
    }
    ASSERT_EQ(dots.size(), 2500u);
    // There are 51 gaps across the 7-inch square, so the 50 dots of a row sit strictly inside it:
    // the first at 0.75 + 0.137 ≈ 0.887 and the last at 0.75 + 50 × 0.137 ≈ 7.613.
    const double step = 7.0 / 51;
    const double firstX = (dots[0].x + dots[0].x2) / 2;
    EXPECT_NEAR(firstX, 0.75 + step, 1e-9);
    EXPECT_NEAR(dots[0].y, top + 0.3 + step, 1e-9);
    const Recorded &last = dots.back();
    EXPECT_NEAR((last.x + last.x2) / 2, 0.75 + 50 * step, 1e-9);
    EXPECT_NEAR(last.y, top + 0.3 + 50 * step, 1e-9);

    // The square, the notes box and the box beside it.
    const std::vector<Recorded> mine(rects.end() - 3, rects.end());
    EXPECT_NEAR(mine[0].x, 0.75, 1e-9);
    EXPECT_NEAR(mine[0].x2, 7.75, 1e-9);
    EXPECT_NEAR(mine[0].y2 - mine[0].y, 7.0, 1e-9);
    const double y0 = top + 7.5;
    EXPECT_NEAR(mine[1].y, y0, 1e-9);
    EXPECT_NEAR(mine[1].x2, 8.0 - 1.2, 1e-9);
    EXPECT_NEAR(mine[2].x, 8.0 - 1, 1e-9);
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_NEAR(lines[0].x2, 8.0 - 1.3, 1e-9);
    // The sixth ruled line sits 6/7 of the way down the notes box, so the lines split it into
    // seven equal bands.
    EXPECT_NEAR(lines[5].y, y0 + 6 * (mine[1].y2 - y0) / 7, 1e-9);

    EXPECT_EQ(BlankDiagramJobName(), "F-900 -  Blank Diagram");
}

TEST(BlankDiagram, TheFormRunsItThroughTheInstalledReportSystem)
{
    reporttest::FakeClaim claim;
    std::string name;
    int pages = 0;
    InstallBlankDiagramPrint([&](const report::ReportJob &job, const std::string &jobName) {
        name = jobName;
        pages = int(job.run().pages.size());
    });
    TForm_Diag32 form(nullptr, "", "", -1, nullptr);
    EXPECT_EQ(name, "F-900 -  Blank Diagram");
    EXPECT_EQ(pages, 1);
    EXPECT_FALSE(form.QKDraw1->StretchPrinting());
    // Clears the hook installed above so later tests start without it.
    DiagramEditorActions() = {};
}
