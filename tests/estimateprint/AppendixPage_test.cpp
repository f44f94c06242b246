#include "estimateprint/AppendixPage.h"
#include "platform/report/FontMetrics.h"
#include "platform/report/Recording.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace estimateprint;

namespace {

AppendixLayout twoLineLayout()
{
    AppendixLayout l;
    l.titles = {"ITEMS EXCLUDED FROM CONTRACTOR", "OVERHEAD AND PROFIT"};
    l.pageKind = 5;
    l.fontSizeFirst = 10;
    l.linesBeforeTitle = 1;
    l.linesAfterTitle = 3;
    TabSetSpec header{TabSpec{kRest, report::Justify::Left, 0, 5, false}};
    AddAmountTabs(header, 3, 1.5);
    l.headerTabs = BoxedShaded(header);
    l.headerCells = {"TRADE/SUBTRADE/ITEMS", "RCV", "DEP", "ACV"};
    l.linesAfterHeader = 2;
    TabSetSpec rows{TabSpec{kRest, report::Justify::Left, 0, 5, false}};
    AddAmountTabs(rows, 3, 1.5);
    l.rowTabs = rows;
    return l;
}

std::vector<std::string> texts(const report::Page& page)
{
    std::vector<std::string> out;
    for (const report::Recorded& r : report::recordedTexts(page))
        out.push_back(r.text);
    return out;
}

bool has(const std::vector<std::string>& v, const std::string& s)
{
    return std::find(v.begin(), v.end(), s) != v.end();
}

}  // namespace

TEST(EstimateAppendices, KitBoxesARowAsOneShadedBoxAndAddsAmountColumns)
{
    TabSetSpec set{TabSpec{kRest, report::Justify::Left, 0, 5, false}};
    AddAmountTabs(set, 3, 1.25);
    const TabSetSpec boxed = BoxedShaded(set);
    ASSERT_EQ(boxed.size(), 4u);
    EXPECT_EQ(boxed[0].box, report::BOXLINELEFT | report::BOXLINETOP | report::BOXLINEBOTTOM);
    EXPECT_EQ(boxed[1].box, report::BOXLINETOP | report::BOXLINEBOTTOM);
    EXPECT_EQ(boxed[3].box, report::BOXLINERIGHT | report::BOXLINETOP | report::BOXLINEBOTTOM);
    EXPECT_TRUE(std::all_of(boxed.begin(), boxed.end(), [](const TabSpec& t) { return t.shaded; }));
    EXPECT_EQ(boxed[2].justify, report::Justify::Right);
    EXPECT_DOUBLE_EQ(boxed[2].width, 1.25);
    EXPECT_EQ(AmountCaptions(true), (std::vector<std::string>{"RCV", "ADJ", "FMV"}));

    // One amount column for the contractor summary, three for the estimate's.
    SummaryStyle one{{"ESTIMATE"}, 1.0, 3};
    const AppendixLayout contractor = AreaSummaryLayout("ESTIMATE SUMMARY TOTALS", 11, one);
    EXPECT_EQ(contractor.headerCells, (std::vector<std::string>{"AREA/GROUP DESCRIPTION", "ESTIMATE"}));
    ASSERT_EQ(contractor.rowTabs.size(), 2u);
    EXPECT_EQ(contractor.rowTabs[1].box, report::BOXLINELEFT | report::BOXLINERIGHT);
    SummaryStyle three{AmountCaptions(false)};
    const TabSetSpec shaded = SummaryRowTabs(three, true);
    ASSERT_EQ(shaded.size(), 4u);
    EXPECT_EQ(shaded[1].box, report::BOXLINELEFT);
    EXPECT_TRUE(shaded[0].shaded && shaded[3].shaded);
}

TEST(EstimateAppendices, KitContinuesUnderTheTitleAndNeverRetriesARowOnAPageOfOnlyItsHeading)
{
    std::vector<int> kinds;
    int rowsPrinted = 0, cutTo = -1;
    report::ReportJob job;
    job.OnPrint = [&](report::TBaseReport& r) {
        r.SetMarginTop(0.5);
        r.SetMarginBottom(0.5);
        r.ResetSection();
        AppendixPage page(r, twoLineLayout(), 10);
        page.OnTitle = [&](int kind) { kinds.push_back(kind); };
        page.Start(true);
        EXPECT_TRUE(page.OnlyHeading());
        // Rows of 4 lines until the page runs out: the fifth line left is never used by half
        // a row.
        for (int i = 0; i < 20; ++i) {
            EXPECT_EQ(page.MakeRoom(4), 4);
            r.PrintTab("row " + std::to_string(i));
            for (int n = 0; n < 4; ++n)
                r.NewLine();
            ++rowsPrinted;
        }
        // A row longer than any page: one continued page, then it gets what that page offers.
        const int pageBefore = r.CurrentPage();
        cutTo = page.MakeRoom(500);
        EXPECT_EQ(r.CurrentPage(), pageBefore + 1);
        EXPECT_TRUE(page.OnlyHeading());
        EXPECT_EQ(page.MakeRoom(500), cutTo);   // no further page for it
        EXPECT_EQ(r.CurrentPage(), pageBefore + 1);
    };
    const report::Document doc = job.run();
    EXPECT_EQ(rowsPrinted, 20);
    ASSERT_GE(doc.pages.size(), 3u);
    EXPECT_GT(cutTo, 10);
    EXPECT_LT(cutTo, 500);
    EXPECT_EQ(kinds, std::vector<int>(doc.pages.size(), 5));

    const auto first = texts(doc.pages[0]);
    EXPECT_TRUE(has(first, "ITEMS EXCLUDED FROM CONTRACTOR"));
    EXPECT_TRUE(has(first, "OVERHEAD AND PROFIT"));
    EXPECT_TRUE(has(first, "TRADE/SUBTRADE/ITEMS"));
    const auto second = texts(doc.pages[1]);
    // Only the last title line is marked.
    EXPECT_TRUE(has(second, "ITEMS EXCLUDED FROM CONTRACTOR"));
    EXPECT_TRUE(has(second, "OVERHEAD AND PROFIT (Continued)"));
    EXPECT_TRUE(has(second, "ACV"));

    // Every row printed whole: its four lines end above the bottom margin.
    for (const report::Page& p : doc.pages)
        for (const report::Recorded& t : report::recordedTexts(p))
            if (t.text.rfind("row ", 0) == 0) {
                EXPECT_LT(t.y + 3 * 0.17, 11 - 0.5) << t.text;
            }

    // The title in 20 point bold, centred on the page.
    for (const report::Recorded& t : report::recordedTexts(doc.pages[0]))
        if (t.text == "OVERHEAD AND PROFIT") {
            EXPECT_EQ(t.font.sizePt, 20);
            EXPECT_TRUE(t.font.bold);
            EXPECT_NEAR((t.x + t.x2) / 2, 4.25, 1e-6);
        }
}

TEST(EstimateAppendices, KitTreeHangsRowsOnTheirLevelAndClampsLevels)
{
    report::TBaseReport r;
    SummaryTree tree;
    const double lh = 0.2, x0 = 0.5;
    // A group at level 1, its member at level 2, a second member, then a level of 25.
    auto row = [&](double top, int level, bool group) {
        const SummaryTree::Row g = tree.Begin(x0, top, lh, level, group);
        tree.Connect(r, g, lh);
        return g;
    };
    const SummaryTree::Row group = row(1.0, 1, true);
    const SummaryTree::Row a = row(1.2, 2, false);
    const SummaryTree::Row b = row(1.4, 2, false);
    const SummaryTree::Row deep = row(1.6, 25, false);
    EXPECT_EQ(deep.level, 20);
    EXPECT_NEAR(deep.tickX, x0 + 0.075 * 22, 1e-9);
    EXPECT_NEAR(a.textX, x0 + 0.05 + 0.075 * 4, 1e-9);

    std::vector<report::Recorded> lines;
    for (const report::Recorded& rec : report::recordPage(r.document().pages.back()))
        if (rec.kind == report::Recorded::Kind::Line)
            lines.push_back(rec);
    auto hasLine = [&](double x1, double y1, double x2, double y2) {
        return std::any_of(lines.begin(), lines.end(), [&](const report::Recorded& l) {
            return std::fabs(l.x - x1) < 1e-6 && std::fabs(l.y - y1) < 1e-6 && std::fabs(l.x2 - x2) < 1e-6 &&
                   std::fabs(l.y2 - y2) < 1e-6;
        });
    };
    // The first member hangs from the group's tick, the second from the first member's top.
    EXPECT_TRUE(hasLine(a.tickX, a.midY, x0 + 0.15, a.midY));
    EXPECT_TRUE(hasLine(x0 + 0.15, a.midY, x0 + 0.15, group.midY));
    EXPECT_TRUE(hasLine(x0 + 0.15, b.midY, x0 + 0.15, 1.2));
    // The connector pen is 2 dots wide.
    {
        ConnectorPen pen(r);
        EXPECT_NEAR(r.Pen().widthIn, 2 / report::kDotsPerInch, 1e-12);
    }
    EXPECT_EQ(r.Pen().widthIn, 0);
}

// A total's label sized for Letter keeps to its cell on the narrower A4, the font a half point
// smaller at a time; on Letter it keeps the row's size; the font is the row's again after it.
TEST(EstimateAppendices, TotalCellsNarrowOnlyALabelTooWideForItsCell)
{
    const std::string label = "TOTAL AMOUNT EXCLUDED FROM O&P";
    TabSetSpec set{TabSpec{kRest, report::Justify::Left, 0, 5, false}};
    AddAmountTabs(set, 3, 1.5);
    for (const auto& [paper, width] : {std::pair{"Letter", 8.5}, std::pair{"A4", 8.27}}) {
        SCOPED_TRACE(paper);
        report::ReportJob job;
        job.settings.pageWidthIn = width;
        double room = 0, after = 0;
        job.OnPrint = [&](report::TBaseReport& r) {
            r.SetMarginLeft(0.5);
            r.SetMarginRight(0.5);
            r.SetFont(kReportFont, 10);
            r.NewLine();
            PrintTotalCells(r, BoxedShaded(set), 10, {label, "$1,250.00", "$0.00", "$1,250.00"});
            room = r.TabTextEnd(1) - r.TabTextStart(1);
            after = r.FontSize();
        };
        const report::Document doc = job.run();
        EXPECT_EQ(after, 10);
        const std::vector<report::Recorded> all = report::recordedTexts(doc.pages.at(0));
        const auto it = std::find_if(all.begin(), all.end(), [&](const report::Recorded& r) { return r.text == label; });
        ASSERT_NE(it, all.end());
        EXPECT_LE(report::FontMetrics::textWidthIn(it->font, label), room);
        EXPECT_EQ(it->font.sizePt, width == 8.5 ? 10 : 9.5);
        for (const report::Recorded& r : all)
            if (r.text != label)
                EXPECT_EQ(r.font.sizePt, 10) << r.text;
    }
}
