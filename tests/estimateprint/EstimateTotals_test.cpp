// The estimate totals block of the ordinary run and of the mold and non-mold passes: its walk
// over the estimate row, its line count and its place at the foot of the page.
#include "TotalsTestSupport.h"
#include "DemoAreaSums.h"

#include "FixtureRows.h"
#include "estimateprint/EstimateLayout.h"
#include "estimateprint/EstimatePrint.h"
#include "platform/ui/RecordingDialogs.h"

#include <QCheckBox>

#include <gtest/gtest.h>

#include <cmath>
#include <map>

using estimatetest::EstimateClaim;
using fixture::integer;
using fixture::logical;
using fixture::number;
using fixture::text;

namespace {

using namespace totalstest;

std::vector<std::vector<std::string>> block(Form& f)
{
    Page p(f);
    f.PrintEstimateTotals(p.r);
    return lines(p.r.document().pages.back());
}

}  // namespace

TEST(EstimateTotalsBlock, TheBuildingWalkFromItemTotalsToFinalTotals)
{
    ui::RecordingDialogs dialogs;
    EstimateClaim claim(withoutExcludedTrades());
    auto f = form();
    db::TTable& e = *EstimateTable;
    struct Case {
        const char* name;
        Values row;
        bool showZero;
        Lines expected;
    };
    const Case cases[] = {
        {"no O&P, no zero amounts: no O&P lines",
         {{"RCV", 1000}, {"ACV", 900}, {"Recoverable", 100}},
         false,
         {{"Repair Item Totals", "$1,000.00", "$100.00", "$900.00"},
          {"Estimate Grand Totals", "$1,000.00", "$100.00", "$900.00"},
          {"BUILDING FINAL TOTALS", "$1,000.00", "$900.00"}}},
        {"no O&P with S-CBZERO: both O&P lines at $0.00",
         {{"RCV", 1000}, {"ACV", 900}, {"Recoverable", 100}, {"IsOpVariable", 0}},
         true,
         {{"Repair Item Totals", "$1,000.00", "$100.00", "$900.00"},
          {"General Contractor's Overhead", "$0.00", "$0.00"},
          {"General Contractor's Profit", "$0.00", "$0.00"},
          {"Estimate Totals With OHP", "$1,000.00", "$100.00", "$900.00"},
          {"Estimate Grand Totals", "$1,000.00", "$100.00", "$900.00"},
          {"BUILDING FINAL TOTALS", "$1,000.00", "$900.00"}}},
        {"O&P, additions, taxes, salvage and deductible floored, removal protection",
         {{"RCV", 500},       {"ACV", 400},       {"Recoverable", 60},   {"Nonrecoverable", 40},
          {"IsOpVariable", 1}, {"O_Percent", 10}, {"P_Percent", 10},     {"O_RCV", 50},
          {"O_REC", 5},        {"O_ACV", 45},     {"P_RCV", 50},         {"P_NON", 5},
          {"P_ACV", 45},       {"ADD_RCV", 100},  {"ADD_ACV", 100},      {"ST_RCV", 75},
          {"ST_ACV", 10},      {"APT_RCV", 25},   {"APT_ACV", 0},        {"APT_Percent", 2.5},
          {"UserSalvage", 300}, {"UserDeductible", 1000}, {"RemovalProtection", 50}},
         false,
         {{"Repair Item Totals", "$500.00", "$100.00", "$400.00"},
          {"General Contractor's Overhead (10.0%)", "$50.00", "$5.00", "$45.00"},
          {"General Contractor's Profit (10.0%)", "$50.00", "$5.00", "$45.00"},
          {"Estimate Totals With OHP", "$600.00", "$110.00", "$490.00"},
          {"Additional Items Total", "$100.00", "$100.00"},
          {"Applicable Sales Tax", "$75.00", "$10.00"},
          {"Arizona Transaction Privilege Tax (2.500%)", "$25.00", "$0.00"},
          // Grand totals 800 / 600: less 300 and 1,000 both floor at 0; then 50 each.
          {"Estimate Grand Totals", "$800.00", "$110.00", "$600.00"},
          {"Less Salvage", "($300.00)", "($300.00)"},
          {"Policy Deductible", "($1,000.00)", "($1,000.00)"},
          {"Non-Deductible Items", "$50.00", "$50.00"},
          {"BUILDING FINAL TOTALS", "$50.00", "$50.00"}}},
        {"ORDeductible with 0 prints no deductible, the privilege tax in dollars",
         {{"RCV", 200}, {"ACV", 200}, {"APT_RCV", 5}, {"APT_ACV", 5}, {"APT_OR", 1}, {"UserDeductible", 0}},
         false,
         {{"Repair Item Totals", "$200.00", "$200.00"},
          {"Arizona Transaction Privilege Tax ($)", "$5.00", "$5.00"},
          {"Estimate Grand Totals", "$205.00", "$205.00"},
          {"BUILDING FINAL TOTALS", "$205.00", "$205.00"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setRow(e, c.row);
        f->ShowZeroAmounts = c.showZero;
        EXPECT_EQ(block(*f), c.expected);
    }
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.messages.front().text;
}

TEST(EstimateTotalsBlock, TheNonOPPartIsTakenOutAndPutBack)
{
    ui::RecordingDialogs dialogs;
    // The demo's smoke cleaning (trade 20/1) and the upstairs bath's ceiling the adjuster took
    // out carry no overhead and profit.
    EstimateClaim claim;
    auto f = form();
    setRow(*EstimateTable, {{"RCV", 1000}, {"ACV", 900}, {"Recoverable", 100}, {"O_RCV", 98.4}, {"O_ACV", 98.4},
                            {"P_RCV", 98.4}, {"P_ACV", 98.4}, {"IsOpVariable", 0}});
    const Lines got = block(*f);
    ASSERT_GE(got.size(), 7u);
    const demoprint::LineSums non = demoprint::demoBuildingLines().withoutOverhead;
    auto less = [](double v) { return demosums::money(-v); };
    EXPECT_EQ(got[1], (std::vector<std::string>{"Less Non-OHP Trades", less(non.rcv), less(non.dep), less(non.acv)}));
    EXPECT_EQ(got[2], (std::vector<std::string>{"SubTotal For OHP", demosums::money(1000 - non.rcv),
                                                demosums::money(100 - non.dep), demosums::money(900 - non.acv)}));
    std::vector<std::string> plus = demosums::moneyOf(non);
    plus.insert(plus.begin(), "Plus Non-OHP Trades");
    EXPECT_EQ(got[5], plus);
    EXPECT_EQ(got[6], (std::vector<std::string>{"Estimate Totals With OHP", "$1,196.80", "$100.00", "$1,096.80"}));

    // Counted: 1 + 3 + 1 + 1 + 1, grand-totals none of its own, 1 final, 1 without sign-off.
    Page p(*f);
    EXPECT_EQ(f->CountTotalsLines(p.r), 9);
    f->CBSOff->setChecked(true);
    f->CBrec->setChecked(true);
    EXPECT_EQ(f->CountTotalsLines(p.r), 9 - 1 + 1 + 2 + 12);
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.messages.front().text;
}

TEST(EstimateTotalsBlock, BlankCostsAndDepreciationLinesKeepTheBoxButNotTheAmounts)
{
    ui::RecordingDialogs dialogs;
    EstimateClaim claim(withoutExcludedTrades());
    auto f = form();
    setRow(*EstimateTable, {{"RCV", 1000}, {"ACV", 850}, {"Recoverable", 100}, {"Nonrecoverable", 50}});

    // "Show Non-recoverable Depreciation": the final line keeps its sides, the depreciation lines
    // have empty RCV and ACV cells and the last closes the box.
    f->CBrec->setChecked(true);
    {
        Page p(*f);
        f->PrintEstimateTotals(p.r);
        const report::Page& page = p.r.document().pages.back();
        EXPECT_EQ(lines(page), (Lines{{"Repair Item Totals", "$1,000.00", "$150.00", "$850.00"},
                                      {"Estimate Grand Totals", "$1,000.00", "$150.00", "$850.00"},
                                      {"BUILDING FINAL TOTALS", "$1,000.00", "$850.00"},
                                      {"Recoverable Depreciation", "$100.00"},
                                      {"Non-Recoverable Depreciation", "$50.00"}}));
        // Horizontal rules: the top of the first line and the bottom of the last only.
        std::vector<double> ys;
        for (const report::Recorded& i : report::recordPage(page))
            if (i.kind == report::Recorded::Kind::Line && std::fabs(i.y - i.y2) < kEps &&
                (ys.empty() || std::fabs(ys.back() - i.y) > kEps))
                ys.push_back(i.y);
        ASSERT_EQ(ys.size(), 2u);
        EXPECT_NEAR(ys[1] - ys[0], 5 * p.r.LineHeight(), kEps);
    }
    f->CB_FMV->setChecked(true);
    EXPECT_EQ(block(*f).at(3).front(), "Recoverable Adjustment");

    // "Blank" unit costs: the same lines, empty.
    f->RGCosts->SetItemIndex(1);
    Page p(*f);
    const double top = p.r.LineTop();
    f->PrintEstimateTotals(p.r);
    EXPECT_TRUE(lines(p.r.document().pages.back()).empty());
    EXPECT_NEAR(p.r.LineTop() - top, 5 * p.r.LineHeight(), kEps);
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.messages.front().text;
}

TEST(EstimateTotalsBlock, TheContentsWalkHasItsOwnWording)
{
    ui::RecordingDialogs dialogs;
    EstimateClaim claim;
    auto f = form(2);
    f->CBLessTrades->setChecked(true);
    f->FloodPolicy = true;
    setRow(*EstimateTable, {{"RCV", 300}, {"ACV", 250}, {"Recoverable", 50}, {"NewSTMethod", 5},
                            {"ADD_RCV", 40}, {"UserSalvage", 20}, {"UserDeductible", 100},
                            {"RemovalProtection", 10}});
    EXPECT_EQ(block(*f), (Lines{{"Inventory Item Totals", "$300.00", "$50.00", "$250.00"},
                                {"Applicable Sales Tax (Included in Unit Cost)", "$0.00", "$0.00"},
                                {"Gross Contents Loss", "$300.00", "$50.00", "$250.00"},
                                {"Less Salvage (See Report Attached)", "($20.00)", "($20.00)"},
                                {"Less Deductible/Participation", "($100.00)", "($100.00)"},
                                {"Plus Removal/Protection", "$10.00", "$10.00"},
                                {"INVENTORY FINAL TOTALS", "$190.00", "$140.00"}}));
    // "Plus Non-OHP Trades" whenever the O&P lines show, also with no excluded part.
    f->ShowZeroAmounts = true;
    const Lines withOP = block(*f);
    ASSERT_GE(withOP.size(), 5u);
    EXPECT_EQ(withOP[3], (std::vector<std::string>{"Plus Non-OHP Trades", "$0.00", "$0.00"}));
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.messages.front().text;
}

TEST(EstimateTotalsBlock, TheBlockSitsAtTheFootOfThePageUnderAFilledBox)
{
    ui::RecordingDialogs dialogs;
    EstimateClaim claim(withoutExcludedTrades());
    auto f = form();
    setRow(*EstimateTable, {{"RCV", 1000}, {"ACV", 900}});
    for (int extra : {10, 0}) {
        SCOPED_TRACE(extra);
        Page p(*f);
        const int n = f->CountTotalsLines(p.r);
        ASSERT_EQ(n, 3);   // item totals, final totals, one without the sign-off
        const double h = p.r.LineHeight();
        // n + extra lines left, the current one counted.
        p.r.SetLineTop(p.r.SectionBottom() - (n + extra) * h);
        ASSERT_EQ(estimateprint::LinesLeftCounted(p.r), n + extra);
        f->MasterShell1GroupAfterLast(p.r);
        const report::Document& doc = p.r.document();
        const std::vector<report::Recorded> texts = report::recordedTexts(doc.pages.back());
        const report::Recorded* first = nullptr;
        for (const report::Recorded& t : texts)
            if (t.text == "Repair Item Totals")
                first = &t;
        ASSERT_NE(first, nullptr);
        if (extra == 0) {
            // Not more than n left: a new page, then the opening row and the fill.
            EXPECT_EQ(doc.pages.size(), 2u);
        } else {
            EXPECT_EQ(doc.pages.size(), 1u);
        }
        // The block starts with n + 1 lines left.
        const double top = first->y - p.r.FontAscent() - (h - p.r.FontHeight()) / 2;
        EXPECT_EQ(int(std::floor((p.r.SectionBottom() - top) / h + 1e-3)), n + 1);
        // The opening row's top rule, then the sides down to the block.
        int openings = 0;
        for (const report::Recorded& i : report::recordPage(doc.pages.back()))
            if (i.kind == report::Recorded::Kind::Line && std::fabs(i.y - i.y2) < kEps && i.x2 - i.x > 7.4)
                ++openings;
        EXPECT_EQ(openings, 1);
        // The tab list of before the block comes back: the fill row's.
        EXPECT_EQ(p.r.TabCount(), 1);
    }

    // As a count of 30 with 40 lines left: the opening row and 8 fill rows. Here the count is
    // 3 and 13 lines are left.
    {
        Page p(*f);
        const double h = p.r.LineHeight();
        p.r.SetLineTop(p.r.SectionBottom() - 13 * h);
        const double start = p.r.LineTop();
        f->MasterShell1GroupAfterLast(p.r);
        int sides = 0;
        for (const report::Recorded& i : report::recordPage(p.r.document().pages.back()))
            if (i.kind == report::Recorded::Kind::Line && std::fabs(i.x - i.x2) < kEps && std::fabs(i.x - 0.5) < kEps &&
                i.y < start + 9 * h - kEps)
                ++sides;
        EXPECT_EQ(sides, 9);   // the opening row and 8 fill rows
    }

    // "Formal", or "Estimate" off: no block in the ordinary run.
    for (int format : {1, 0}) {
        f->RGFormat->SetItemIndex(format);
        f->CBEst->setChecked(format == 1);
        Page p(*f);
        f->MasterShell1GroupAfterLast(p.r);
        EXPECT_TRUE(report::recordPage(p.r.document().pages.back()).empty());
    }
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.messages.front().text;
}
