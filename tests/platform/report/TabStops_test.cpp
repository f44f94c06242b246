#include "platform/report/Recording.h"
#include "platform/report/ReportError.h"
#include "platform/report/TBaseReport.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace report;

namespace {

std::vector<Recorded> itemsOf(const TBaseReport &r, Recorded::Kind kind, int page = 0)
{
    std::vector<Recorded> out;
    for (auto &item : recordPage(r.document().pages[std::size_t(page)]))
        if (item.kind == kind)
            out.push_back(item);
    return out;
}

bool hasLine(const std::vector<Recorded> &lines, double x1, double y1, double x2, double y2, double width = 0)
{
    for (const auto &l : lines)
        if (std::abs(l.x - x1) < 1e-9 && std::abs(l.y - y1) < 1e-9 && std::abs(l.x2 - x2) < 1e-9
            && std::abs(l.y2 - y2) < 1e-9 && std::abs(l.pen.widthIn - width) < 1e-9)
            return true;
    return false;
}

}  // namespace

TEST(TabStops, PrintsARowOfBoxedShadedCells)
{
    TBaseReport r;
    r.SetFont("Arial", 9);
    r.SetLineHeight(0.25);
    r.SetLineTop(2);
    r.ClearTabs();
    r.SetTab(0.5, Justify::Right, 1, 5, BOXLINEALL, 10);   // boxed, shaded, inset 0.05
    r.SetTab(NA, Justify::Left, 2, 2, BOXLINELEFT | BOXLINERIGHT, 0);
    r.SetTab(NA, Justify::Center, 1, 2, BOXLINENONE, 0);
    r.PrintTab("12.00");
    r.PrintTab("Description");
    r.PrintTab("");   // an empty cell still takes its stop
    r.PrintTab("");   // past the last tab: nothing, and no new line
    r.NewLine();
    r.PrintTab("next");

    const auto texts = itemsOf(r, Recorded::Kind::Text);
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_NEAR(texts[0].x2, 1.5 - 0.05, 1e-9);   // right-justified inside the margin
    EXPECT_NEAR(texts[1].x, 1.5 + 0.02, 1e-9);    // the second tab starts where the first ends
    EXPECT_NEAR(texts[2].x2, 1.5 - 0.05, 1e-9);   // a new line starts again at the first tab
    EXPECT_NEAR(texts[2].y, texts[0].y + 0.25, 1e-9);

    const auto fills = itemsOf(r, Recorded::Kind::FillRect);
    ASSERT_EQ(fills.size(), 2u);   // the first cell on both lines
    EXPECT_NEAR(fills[0].x, 0.5, 1e-9);
    EXPECT_NEAR(fills[0].y, 2, 1e-9);
    EXPECT_NEAR(fills[0].x2, 1.5, 1e-9);
    EXPECT_NEAR(fills[0].y2, 2.25, 1e-9);
    EXPECT_EQ(fills[0].brush.color, 0xE6E6E6u);   // 10 % of black on white

    const auto lines = itemsOf(r, Recorded::Kind::Line);
    EXPECT_TRUE(hasLine(lines, 0.5, 2, 0.5, 2.25));     // first cell: all four sides
    EXPECT_TRUE(hasLine(lines, 1.5, 2, 1.5, 2.25));
    EXPECT_TRUE(hasLine(lines, 0.5, 2, 1.5, 2));
    EXPECT_TRUE(hasLine(lines, 0.5, 2.25, 1.5, 2.25));
    EXPECT_TRUE(hasLine(lines, 3.5, 2, 3.5, 2.25));     // second cell: left and right only
    EXPECT_FALSE(hasLine(lines, 1.5, 2, 3.5, 2));
    // Its left edge is the first cell's right, ruled once; + the first cell of the next line,
    // whose fill covers the bottom rule of the cell above: that rule is drawn again over it.
    EXPECT_EQ(lines.size(), 4u + 1u + 4u + 1u);
}

TEST(TabStops, CellOverrideChangesOneCellOnly)
{
    TBaseReport r;
    r.SetLineHeight(0.2);
    r.SetLineTop(1);
    r.SetTab(1, Justify::Left, 1, 0, BOXLINELEFT | BOXLINERIGHT, 15);
    r.SetTab(NA, Justify::Left, 1, 0, BOXLINELEFT | BOXLINERIGHT, 15);
    r.Tab(0, 0, 6, kKeepTab, 0);   // top rule 6 dots wide, no sides, no shade
    r.PrintTab("a");
    r.PrintTab("b");
    const auto lines = itemsOf(r, Recorded::Kind::Line);
    EXPECT_TRUE(hasLine(lines, 1, 1, 2, 1, 6 / kDotsPerInch));
    EXPECT_FALSE(hasLine(lines, 1, 1, 1, 1.2));
    EXPECT_TRUE(hasLine(lines, 2, 1, 2, 1.2));   // second cell keeps its own lines
    EXPECT_TRUE(hasLine(lines, 3, 1, 3, 1.2));
    const auto fills = itemsOf(r, Recorded::Kind::FillRect);
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_NEAR(fills[0].x, 2, 1e-9);
}

TEST(TabStops, ShadeTintsTheTabColour)
{
    TBaseReport r;
    r.SetTabColor(0x0000FF);
    r.SetTab(1, Justify::Left, 1, 0, 0, 20);
    r.PrintTab("x");
    EXPECT_EQ(itemsOf(r, Recorded::Kind::FillRect).at(0).brush.color, 0xCCCCFFu);
}

TEST(TabStops, FinishTabBoxClosesTheLastPrintedLine)
{
    TBaseReport r;
    r.SetLineHeight(0.2);
    r.SetLineTop(1);
    r.SetTab(1, Justify::Left, 1, 0, BOXLINELEFT | BOXLINERIGHT, 0);
    r.SetTab(NA, Justify::Left, 2, 0, BOXLINELEFT | BOXLINERIGHT, 0);
    r.PrintTab("a");
    r.PrintTab("b");
    r.FinishTabBox(1);   // on the printed line: its bottom
    r.NewLine();
    r.FinishTabBox(3);   // on a fresh line: the bottom of the line above
    const auto lines = itemsOf(r, Recorded::Kind::Line);
    EXPECT_TRUE(hasLine(lines, 1, 1.2, 4, 1.2, 0));
    EXPECT_TRUE(hasLine(lines, 1, 1.2, 4, 1.2, 3 / kDotsPerInch));
}

// A shaded row fills its cells after the rule above it was drawn; the rule is drawn again over
// the fill, so the box keeps its top edge on paper. Rules above the line are not.
TEST(TabStops, ShadedCellsKeepTheRuleAboveThem)
{
    TBaseReport r;
    r.SetLineHeight(0.2);
    r.SetLineTop(1);
    r.SetTab(1, Justify::Left, 1, 0, BOXLINELEFT | BOXLINERIGHT, 0);
    r.SetTab(NA, Justify::Left, 2, 0, BOXLINELEFT | BOXLINERIGHT, 0);
    r.PrintTab("a");
    r.NewLine();
    r.FinishTabBox(1);   // closes the box at y 1.2, before any fill
    r.ClearTabs();
    r.SetTab(1, Justify::Left, 1, 0, BOXLINELEFT, 20);
    r.SetTab(NA, Justify::Left, 2, 0, BOXLINERIGHT, 20);
    r.PrintTab("b");
    r.PrintTab("c");
    r.NewLine();
    r.PrintTab("d");   // a row further down: the rule at 1.2 is not drawn again
    r.PrintTab("e");

    const auto items = recordPage(r.document().pages[0]);
    auto lastIndexOf = [&](Recorded::Kind kind, auto&& match) {
        int found = -1;
        for (std::size_t i = 0; i < items.size(); ++i)
            if (items[i].kind == kind && match(items[i]))
                found = int(i);
        return found;
    };
    auto ruleAt = [](double y, double x1, double x2) {
        return [=](const Recorded &l) {
            return std::abs(l.y - y) < 1e-9 && std::abs(l.y2 - y) < 1e-9 && l.x <= x1 + 1e-9 && l.x2 >= x2 - 1e-9;
        };
    };
    const int firstFill = lastIndexOf(Recorded::Kind::FillRect, [](const Recorded &f) { return f.x < 1.5 && f.y < 1.3; });
    const int secondFill = lastIndexOf(Recorded::Kind::FillRect, [](const Recorded &f) { return f.x > 1.5 && f.y < 1.3; });
    ASSERT_GE(firstFill, 0);
    ASSERT_GE(secondFill, 0);
    EXPECT_GT(lastIndexOf(Recorded::Kind::Line, ruleAt(1.2, 1, 2)), firstFill);
    EXPECT_GT(lastIndexOf(Recorded::Kind::Line, ruleAt(1.2, 2, 4)), secondFill);
    // The rule at 1.2: drawn again once over each fill, and no more.
    const auto lines = itemsOf(r, Recorded::Kind::Line);
    const auto at12 = std::count_if(lines.begin(), lines.end(), [](const Recorded &l) {
        return std::abs(l.y - 1.2) < 1e-9 && std::abs(l.y2 - 1.2) < 1e-9;
    });
    EXPECT_EQ(at12, 1 + 2);
}

TEST(TabStops, SavedTabSetsAndFontSlotsAreSelectedByNumber)
{
    TBaseReport r;
    r.SetMarginLeft(0.5);
    r.ResetSection();
    r.ClearTabs();
    r.SetTab(NA, Justify::Left, 7.5, 2, BOXLINEALL, 0);
    r.SaveTabs(1);
    r.ClearTabs();
    r.SetTab(NA, Justify::Right, 0.75, 2, 3, 0);
    r.SetTab(NA, Justify::Left, 3, 2, 3, 0);
    r.SaveTabs(2);
    r.SetFont("Arial", 9);
    r.SaveFont(2);
    r.SetBold(true);
    r.SaveFont(4);
    r.SetFont("Times New Roman", 20);

    r.RestoreTabs(2);
    r.RestoreFont(4);
    r.PrintTab("1.0 EA");
    r.PrintTab("Paint");
    r.NewLine();
    r.RestoreTabs(1);
    r.RestoreFont(2);
    r.PrintTab("Kitchen");

    const auto texts = itemsOf(r, Recorded::Kind::Text);
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_NEAR(texts[0].x2, 0.5 + 0.75 - 0.02, 1e-9);
    EXPECT_NEAR(texts[1].x, 1.25 + 0.02, 1e-9);
    EXPECT_NEAR(texts[2].x, 0.5 + 0.02, 1e-9);
    EXPECT_TRUE(texts[0].font.bold);
    EXPECT_EQ(texts[0].font.sizePt, 9);
    EXPECT_FALSE(texts[2].font.bold);
    EXPECT_EQ(texts[2].font.name, "Arial");
    EXPECT_THROW(r.RestoreTabs(5), ReportError);
    EXPECT_THROW(r.RestoreFont(5), ReportError);
}

TEST(TabStops, PushAndPopKeepThePlaceInTheLine)
{
    TBaseReport r;
    r.SetTab(1, Justify::Left, 1, 0, 0, 0);
    r.SetTab(NA, Justify::Left, 1, 0, 0, 0);
    r.PrintTab("a");
    r.PushTabs();
    r.ClearTabs();
    r.SetTab(5, Justify::Left, 2, 0, 0, 0);
    r.PrintTab("inner");
    r.PopTabs();
    r.PrintTab("b");
    const auto texts = itemsOf(r, Recorded::Kind::Text);
    EXPECT_NEAR(texts[2].x, 2, 1e-9);
    EXPECT_THROW(r.PopTabs(), ReportError);
}

TEST(TabStops, TabCharactersInPrintFillTheCells)
{
    TBaseReport r;
    r.SetTab(1, Justify::Left, 1, 0, 0, 0);
    r.SetTab(NA, Justify::Right, 1, 0, 0, 0);
    r.Print("\t#\tQuantity");
    const auto texts = itemsOf(r, Recorded::Kind::Text);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].text, "#");
    EXPECT_NEAR(texts[0].x, 1, 1e-9);
    EXPECT_NEAR(texts[1].x2, 3, 1e-9);
}

TEST(TabStops, DecimalAlignedText)
{
    TBaseReport r;
    r.PrintCharJustify("1,234.50", '.', 5);
    r.PrintCharJustify("7", '.', 5);
    const auto texts = itemsOf(r, Recorded::Kind::Text);
    EXPECT_NEAR(texts[0].x + r.TextWidth("1,234"), 5, 1e-9);
    EXPECT_NEAR(texts[1].x2, 5, 1e-9);   // no point: right-aligned at the place
}

TEST(TabStops, TabEdgesForMemoSpans)
{
    TBaseReport r;
    r.SetTab(0.5, Justify::Right, 0.75, 2, 3, 0);
    r.SetTab(NA, Justify::Left, 3, 6, 3, 0);
    EXPECT_EQ(r.TabCount(), 2);
    EXPECT_NEAR(r.TabStart(2), 1.25, 1e-9);
    EXPECT_NEAR(r.TabEnd(2), 4.25, 1e-9);
    EXPECT_NEAR(r.TabTextStart(2), 1.31, 1e-9);
    EXPECT_NEAR(r.TabTextEnd(2), 4.19, 1e-9);
    EXPECT_THROW(r.TabStart(3), ReportError);
}

TEST(TabStops, ShadedCellKeepsTheRuleOfTheCellBefore)
{
    TBaseReport r;
    r.SetLineHeight(0.2);
    r.SetLineTop(1);
    r.SetTab(1, Justify::Left, 1, 0, BOXLINERIGHT, 0);
    r.SetTab(NA, Justify::Left, 1, 0, BOXLINENONE, 25);
    r.PrintTab("a");
    r.PrintTab("b");
    // The shared rule at x = 2 is drawn again after the second cell's fill.
    const auto items = recordPage(r.document().pages[0]);
    std::size_t fill = 0, lastRule = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i].kind == Recorded::Kind::FillRect)
            fill = i;
        if (items[i].kind == Recorded::Kind::Line && items[i].x == 2 && items[i].x2 == 2)
            lastRule = i;
    }
    EXPECT_GT(lastRule, fill);
}
