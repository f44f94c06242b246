#include "platform/report/Recording.h"
#include "platform/report/TReportShell.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace report;

namespace {

// Master rows with a count of detail rows each, walked as a print walks its tables.
struct Tables {
    std::vector<int> details;
    std::size_t master = 0;
    int detail = 0;
};

void bindShells(TMasterShell &master, TDetailShell &detail, Tables &t, std::vector<std::string> &log)
{
    auto note = [&log](const std::string &what) { log.push_back(what); };
    master.DetailShell = &detail;
    master.ReportBefore = [=](TBaseReport &, TReportShell &) { note("ReportBefore"); };
    master.PageBefore = [=](TBaseReport &r, TReportShell &) { note("PageBefore " + std::to_string(r.CurrentPage())); };
    master.ReportHeader = [=](TBaseReport &, TReportShell &) { note("ReportHeader"); };
    master.BodyBefore = [=](TBaseReport &, TReportShell &) { note("BodyBefore"); };
    master.GroupBeforeFirst = [=](TBaseReport &, TReportShell &) { note("GroupBeforeFirst"); };
    master.GroupBefore = [=](TBaseReport &, TReportShell &s) { note("GroupBefore " + std::to_string(s.GroupNumber())); };
    master.DetailBefore = [=](TBaseReport &, TReportShell &) { note("DetailBefore"); };
    master.RowPrint = [=, &t](TBaseReport &r, TReportShell &s, bool &) {
        const std::string text = "Area " + std::to_string(t.master + 1) + (s.Reprinting() ? " (continued)" : "");
        note("master RowPrint " + text);
        r.PrintTab(text);
        r.NewLine();
    };
    master.GroupFooter = [=, &t](TBaseReport &r, TReportShell &) {
        note("GroupFooter");
        r.PrintTab("Total " + std::to_string(t.master + 1));
        r.NewLine();
    };
    master.GroupAfter = [=, &t](TBaseReport &, TReportShell &, bool &valid) {
        note("GroupAfter");
        ++t.master;
        t.detail = 0;
        valid = t.master < t.details.size();
    };
    master.GroupAfterLast = [=](TBaseReport &, TReportShell &) { note("GroupAfterLast"); };
    master.BodyFooter = [=](TBaseReport &, TReportShell &) { note("BodyFooter"); };
    master.BodyAfter = [=](TBaseReport &, TReportShell &) { note("BodyAfter"); };
    master.ReportAfter = [=](TBaseReport &, TReportShell &) { note("ReportAfter"); };
    master.PageFooter = [=](TBaseReport &r, TReportShell &) { note("PageFooter " + std::to_string(r.CurrentPage())); };

    detail.BodyBefore = [=](TBaseReport &, TReportShell &) { note("detail BodyBefore"); };
    detail.RowBefore = [=, &t](TBaseReport &, TReportShell &, bool &valid) {
        note("detail RowBefore");
        valid = t.detail < t.details[t.master];
    };
    detail.RowPrint = [=, &t](TBaseReport &r, TReportShell &, bool &) {
        const std::string text = "item " + std::to_string(t.master + 1) + "." + std::to_string(t.detail + 1);
        note("detail RowPrint " + text);
        r.PrintTab(text);
        r.NewLine();
    };
    detail.RowAfter = [=, &t](TBaseReport &, TReportShell &, bool &valid) {
        note("detail RowAfter");
        ++t.detail;
        valid = t.detail < t.details[t.master];
    };
    detail.BodyFooter = [=](TBaseReport &, TReportShell &) { note("detail BodyFooter"); };
}

Document runShells(Tables &t, std::vector<std::string> &log, TMasterShell &master, TDetailShell &detail)
{
    ReportJob job;
    job.OnPrintHeader = [](TBaseReport &r) {
        r.SetMarginTop(1);
        r.SetMarginBottom(1);
        r.ResetSection();
        r.Home();
        r.SetLineHeight(0.25);
        r.PrintLeft("HEADER", 0.5);
        r.NewLine();
    };
    job.OnPrint = [&](TBaseReport &r) {
        r.ClearTabs();
        r.SetTab(0.5, Justify::Left, 7.5, 2, BOXLINEALL, 10);
        r.SaveTabs(1);
        r.ClearTabs();
        r.SetTab(1, Justify::Left, 6, 2, BOXLINELEFT | BOXLINERIGHT, 0);
        r.SaveTabs(2);
        r.SetFont("Arial", 9);
        r.SaveFont(2);
        master.Execute(r);
    };
    bindShells(master, detail, t, log);
    return job.run();
}

}  // namespace

TEST(TReportShell, RaisesTheEventsInOrder)
{
    Tables t{{2, 0}};
    std::vector<std::string> log;
    TMasterShell master;
    TDetailShell detail;
    runShells(t, log, master, detail);
    const std::vector<std::string> want = {
        "ReportBefore", "PageBefore 1", "ReportHeader", "BodyBefore",
        "GroupBeforeFirst", "GroupBefore 1", "DetailBefore", "master RowPrint Area 1",
        "detail BodyBefore",
        "detail RowBefore", "detail RowPrint item 1.1", "detail RowAfter",
        "detail RowBefore", "detail RowPrint item 1.2", "detail RowAfter",
        "detail BodyFooter", "GroupFooter", "GroupAfter",
        "GroupBefore 2", "DetailBefore", "master RowPrint Area 2",
        "detail BodyBefore", "detail RowBefore", "detail BodyFooter", "GroupFooter", "GroupAfter",
        "GroupAfterLast", "BodyFooter", "BodyAfter", "ReportAfter", "PageFooter 1"};
    EXPECT_EQ(log, want);
}

TEST(TReportShell, DetailOverflowBreaksThePageAndReprintsTheMasterRow)
{
    // The section holds 36 lines of 0.25 in: the header takes one, so 40 details of area 1
    // run onto page 2, which repeats the area row (flagged as a reprint) under its header.
    Tables t{{40, 2}};
    std::vector<std::string> log;
    TMasterShell master;
    TDetailShell detail;
    master.Reprint = true;
    master.RowSection = {1, 2, 1, 0};
    master.GroupFooterSection = {1, 2, 1, 0};
    detail.RowSection = {2, 2, 2, 0};
    const Document doc = runShells(t, log, master, detail);
    ASSERT_EQ(doc.pages.size(), 2u);

    const auto page1 = recordedTexts(doc.pages[0]);
    const auto page2 = recordedTexts(doc.pages[1]);
    EXPECT_EQ(page1.front().text, "HEADER");
    EXPECT_EQ(page1[1].text, "Area 1");
    // Lines 3 to 36 are free below the header and area row; a detail row wants 2 lines, so
    // the last one on page 1 is on line 35.
    EXPECT_EQ(page1.back().text, "item 1.33");
    EXPECT_EQ(page2[0].text, "HEADER");
    EXPECT_EQ(page2[1].text, "Area 1 (continued)");
    EXPECT_EQ(page2[2].text, "item 1.34");
    EXPECT_NEAR(page2[1].y - page2[0].y, 0.25, 1e-9);
    EXPECT_NEAR(page2[2].y - page2[1].y, 0.25, 1e-9);
    // The reprinted row uses the master row's tab set: boxed and shaded across 7.5 in.
    const auto items = recordPage(doc.pages[1]);
    bool shadedMasterRow = false;
    for (const auto &i : items)
        if (i.kind == Recorded::Kind::FillRect && std::abs(i.x - 0.5) < 1e-9 && std::abs(i.x2 - 8) < 1e-9)
            shadedMasterRow = true;
    EXPECT_TRUE(shadedMasterRow);
    // Detail fonts and tabs are back for the next detail row.
    EXPECT_NEAR(page2[2].x, 1.02, 1e-9);
    // Page events: the page break sits between two detail rows, inside the shell's footer and
    // page-before pair.
    const auto at = std::find(log.begin(), log.end(), "PageFooter 1");
    ASSERT_NE(at, log.end());
    EXPECT_EQ(*(at + 1), "PageBefore 2");
    EXPECT_EQ(*(at + 2), "master RowPrint Area 1 (continued)");
    EXPECT_EQ(*(at + 3), "detail RowPrint item 1.34");
    EXPECT_EQ(log.back(), "PageFooter 2");
    // Area 2 follows on page 2 and is not a reprint.
    bool area2 = false;
    for (const auto &txt : page2)
        area2 |= txt.text == "Area 2";
    EXPECT_TRUE(area2);
}

TEST(TReportShell, GroupFooterSectionMovesToANewPageWhenShortOfRoom)
{
    Tables t{{33}};
    std::vector<std::string> log;
    TMasterShell master;
    TDetailShell detail;
    master.GroupFooterSection = {1, 2, 0, 1.0};   // the totals need an inch
    detail.RowSection = {2, 2, 1, 0};
    const Document doc = runShells(t, log, master, detail);
    ASSERT_EQ(doc.pages.size(), 2u);
    EXPECT_EQ(recordedTexts(doc.pages[0]).back().text, "item 1.33");
    EXPECT_EQ(recordedTexts(doc.pages[1]).back().text, "Total 1");
}

TEST(TReportShell, PageFooterPrintsInItsOwnSectionOnEveryPage)
{
    // A footer band from 10 in below the top to 0.5 in above the bottom, on both pages of a
    // shell whose one group starts a second page.
    TReportShell shell;
    shell.PageFooterSection = {10.0, 0.5};
    shell.PageFooter = [](TBaseReport &r, TReportShell &) {
        r.SetFont("Arial", 8);
        r.PrintLeft("disclaimer " + std::to_string(r.CurrentPage()), r.SectionLeft());
        r.NewLine();   // inside the band: no page break from the footer
        r.PrintLeft("second line", r.SectionLeft());
    };
    shell.GroupBefore = [](TBaseReport &r, TReportShell &) {
        r.PrintLeft("body", 1);
        r.NewPage();
        r.PrintLeft("body 2", 1);
    };
    ReportJob job;
    double lineTopAfter = 0;
    job.OnPrint = [&](TBaseReport &r) {
        shell.Execute(r);
        lineTopAfter = r.LineTop();
    };
    const Document doc = job.run();
    ASSERT_EQ(doc.pages.size(), 2u);
    for (std::size_t p = 0; p < 2; ++p) {
        const auto texts = recordedTexts(doc.pages[p]);
        ASSERT_EQ(texts.size(), 3u);
        EXPECT_EQ(texts[1].text, "disclaimer " + std::to_string(p + 1));
        EXPECT_GT(texts[1].y, 10.0);
        EXPECT_LT(texts[1].y, 10.2);
        EXPECT_NEAR(texts[1].x, 0.5, 1e-9);
    }
    // The body's place is kept after the footer band.
    EXPECT_LT(lineTopAfter, 1.0);
}

TEST(TReportShell, DetailShellWithoutRowEventsPrintsOneRow)
{
    TMasterShell master;
    TDetailShell detail;
    master.DetailShell = &detail;
    int rows = 0;
    detail.RowPrint = [&](TBaseReport &, TReportShell &s, bool &) {
        ++rows;
        EXPECT_EQ(s.RowNumber(), 1);
    };
    TBaseReport r;
    master.Execute(r);
    EXPECT_EQ(rows, 1);
}
