#include "ContSectionsClaim.h"
#include "DemoAreaSums.h"

#include "DemoWorkOrder.h"
#include "FixtureRows.h"
#include "platform/ui/RecordingDialogs.h"

#include <QRadioButton>

#include <gtest/gtest.h>

#include <cmath>

using estimatetest::AppendixClaim;
using estimatetest::countText;
using estimatetest::PrintedRow;
using estimatetest::printedRows;
using estimatetest::rowHolding;
using estimatetest::rowStarting;
using estimatetest::texts;
using fixture::integer;
using fixture::logical;
using fixture::number;
using fixture::Record;
using fixture::text;
using Texts = std::vector<std::string>;

namespace {

// The demo's smoke cleaning (trade 20, all of it subtrade 1), as its rows add up.
std::string cleaningRcv()
{
    for (const demosums::TradeRow& t : demosums::buildingTrades())
        if (t.trade == 20 && t.subtrade == 0)
            return demosums::money(t.lines.rcv);
    return "<no trade 20>";
}

Record labourLine(const std::string& name, int trade, int subtrade, double rcv)
{
    return {{"name", text(name)},     {"trade", integer(trade)}, {"subtrade", integer(subtrade)},
            {"Quantity", number(1)},  {"UOM", text("EA")},       {"UCLabor", number(rcv)},
            {"Lab_RCV", number(rcv)}, {"RCV", number(rcv)},      {"ACV", number(rcv)}};
}

bool onPage(const report::Document& doc, std::size_t page, const std::string& text)
{
    for (const report::Recorded& r : report::recordedTexts(doc.pages.at(page)))
        if (r.text == text)
            return true;
    return false;
}

}  // namespace

TEST(ContEstAppendices, TheDemoPrintsItsItemsExclusionsAndBreakdownInOneEstimateColumn)
{
    ui::RecordingDialogs dialogs;
    // With the shed's haul-off of no trade.
    fixture::ClaimDescription c = fixture::demoClaim();
    fixture::moveToUnknownTrades(c);
    AppendixClaim claim(c);
    auto f = conttest::sectionsForm(1);
    for (QCheckBox* on : {f->CBAddons, f->CBRemprot, f->CBLessTrades, f->CBTrades})
        on->setChecked(true);
    f->RGTradeBrkDwn->SetItemIndex(0);
    const report::Document doc = estimatetest::printItem(*f);
    estimatetest::keepPdf(doc, "ContAppendices");
    const auto rows = printedRows(doc);

    EXPECT_EQ(texts(rowHolding(rows, "ESTIMATE ADDITIONAL ITEMS")), Texts{"ESTIMATE ADDITIONAL ITEMS"});
    EXPECT_EQ(texts(rowStarting(rows, "ADDITIONAL ITEM DESCRIPTION")), (Texts{"ADDITIONAL ITEM DESCRIPTION", "ESTIMATE"}));
    EXPECT_EQ(texts(rowStarting(rows, "1")), (Texts{"1", "Debris removal", "$150.00"}));
    EXPECT_EQ(texts(rowStarting(rows, "ADDITIONAL ITEMS TOTAL")), (Texts{"ADDITIONAL ITEMS TOTAL", "$150.00"}));
    // The removal / protection items are numbered too; not a flood policy.
    EXPECT_EQ(countText(doc, "NON-DEDUCTIBLE ITEMS"), 1);
    EXPECT_EQ(texts(rowStarting(rows, "NON-DEDUCTIBLE ITEMS TOTAL")), (Texts{"NON-DEDUCTIBLE ITEMS TOTAL", "$240.00"}));

    // The smoke cleaning's trade and subtrade are excluded as a whole (downstairs and
    // upstairs); the upstairs line is also the adjuster's, so it is marked, and the bath's
    // ceiling is added.
    EXPECT_EQ(texts(rowStarting(rows, "TRADE/SUBTRADE/ITEMS")), (Texts{"TRADE/SUBTRADE/ITEMS", "ESTIMATE"}));
    const std::string cleaning = cleaningRcv();
    EXPECT_EQ(texts(rowStarting(rows, "20.0  Cleaning")), (Texts{"20.0  Cleaning", cleaning}));
    EXPECT_EQ(texts(rowStarting(rows, "    20.1   Smoke")), (Texts{"    20.1   Smoke", cleaning}));
    const PrintedRow* incl = rowHolding(rows, "INCL*");
    ASSERT_NE(incl, nullptr);
    EXPECT_EQ(incl->cells.front().font.sizePt, 8);
    EXPECT_EQ(texts(rowStarting(rows, "TOTAL AMOUNT EXCLUDED FROM O&P")),
              (Texts{"TOTAL AMOUNT EXCLUDED FROM O&P", demosums::money(demoprint::demoBuildingLines().withoutOverhead.rcv)}));
    EXPECT_EQ(countText(doc, "* Cost Included in Trades Excluded Above"), 1);

    // Detailed: trade and subtrade rows unpadded, trade 0 last as "UNCLASSIFIED".
    const PrintedRow* unclassified = rowHolding(rows, "UNCLASSIFIED");
    const PrintedRow* total = rowStarting(rows, "ALL TRADES TOTAL");
    ASSERT_TRUE(unclassified && total);
    EXPECT_EQ(texts(unclassified), (Texts{"0.0", " ", "UNCLASSIFIED", "$180.00"}));
    EXPECT_LT(rowHolding(rows, "20.1")->y + rowHolding(rows, "20.1")->page * 100, unclassified->y + unclassified->page * 100);
    EXPECT_EQ(texts(rowStarting(rows, "4.0")).at(2), "Drywall");
    // Page footers by kind: additional items A, excluded trades B, non-deductible E.
    for (const char* footer : {"Page: A.1", "Page: B.1", "Page: E.1"})
        EXPECT_GE(countText(doc, footer), 1) << footer;
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST(ContEstAppendices, FloodTitlesAndTheSummaryBreakdownByTrade)
{
    AppendixClaim claim;
    auto f = conttest::sectionsForm(1);
    f->CBRemprot->setChecked(true);
    f->CBTrades->setChecked(true);
    f->RGTradeBrkDwn->SetItemIndex(1);
    f->FloodPolicy = true;
    const report::Document doc = estimatetest::printItem(*f);
    const auto rows = printedRows(doc);
    EXPECT_EQ(countText(doc, "REMOVAL / PROTECTION ITEMS"), 1);
    EXPECT_EQ(texts(rowStarting(rows, "REMOVAL / PROTECTION ITEM DESCRIPTION")),
              (Texts{"REMOVAL / PROTECTION ITEM DESCRIPTION", "ESTIMATE"}));
    EXPECT_EQ(texts(rowStarting(rows, "REMOVAL / PROTECTION ITEMS TOTAL")),
              (Texts{"REMOVAL / PROTECTION ITEMS TOTAL", "$240.00"}));
    EXPECT_EQ(countText(doc, "TRADE BREAKDOWN SUMMARY"), 1);
    EXPECT_EQ(countText(doc, "20.1"), 0);
    EXPECT_EQ(texts(rowStarting(rows, "20.0")), (Texts{"20.0", " ", "Cleaning", cleaningRcv()}));
}

TEST(ContEstAppendices, NoPricingDatabaseNoBreakdownOrExclusionsAndEmptyOnesPrintNothing)
{
    ui::RecordingDialogs dialogs;
    {
        estimatetest::EstimateClaim claim;
        auto f = conttest::sectionsForm(1);
        f->CBLessTrades->setChecked(true);
        f->CBTrades->setChecked(true);
        const report::Document doc = estimatetest::printItem(*f);
        EXPECT_EQ(countText(doc, "ITEMS EXCLUDED FROM CONTRACTOR"), 0);
        EXPECT_EQ(countText(doc, "ALL TRADES TOTAL"), 0);
    }
    // Excluded trades without amounts and no adjuster lines: the heading and a zero total.
    fixture::ClaimDescription empty = fixture::demoClaim();
    for (auto& a : fixture::estimateOfType(empty, 2)->areas)
        for (Record& r : a.lineItems)
            fixture::setField(r, "printgraphspec", logical(false));
    fixture::estimateOfType(empty, 2)->trades = {
        {{"trade", integer(9)}, {"subtrade", integer(1)}, {"IsExcluded", logical(true)}}};
    fixture::estimateOfType(empty, 2)->addons.clear();
    AppendixClaim claim(empty);
    auto f = conttest::sectionsForm(1);
    for (QCheckBox* on : {f->CBLessTrades, f->CBAddons, f->CBRemprot})
        on->setChecked(true);
    const report::Document doc = estimatetest::printItem(*f);
    const auto rows = printedRows(doc);
    EXPECT_EQ(texts(rowStarting(rows, "TOTAL AMOUNT EXCLUDED FROM O&P")),
              (Texts{"TOTAL AMOUNT EXCLUDED FROM O&P", "$0.00"}));
    EXPECT_EQ(countText(doc, "ADDITIONAL ADJUSTER EXCLUSIONS"), 0);
    EXPECT_EQ(countText(doc, "ESTIMATE ADDITIONAL ITEMS"), 0);
    EXPECT_EQ(doc.pages.size(), 1u);
}

TEST(ContEstAppendices, ContinuedPagesRepeatTheTradeAndOverTallRowsAreCut)
{
    ui::RecordingDialogs dialogs;
    fixture::ClaimDescription c = fixture::demoClaim();
    fixture::EstimateDescription& building = *fixture::estimateOfType(c, 2);
    // 48 excluded subtrades: more rows than one page holds.
    std::vector<Record> lines;
    building.trades.clear();
    for (int t : {4, 5})
        for (int s = 1; s <= 24; ++s) {
            lines.push_back(labourLine("Line " + std::to_string(t) + "." + std::to_string(s), t, s, 10 * s));
            building.trades.push_back({{"trade", integer(t)}, {"subtrade", integer(s)}, {"IsExcluded", logical(true)}});
        }
    for (auto& a : building.areas)
        a.lineItems.clear();
    building.areas.at(1).lineItems = lines;
    // Additional-item notes longer than a page.
    std::string notes;
    for (int i = 1; i <= 150; ++i)
        notes += "Note " + std::to_string(i) + "\r\n";
    building.addons = {{{"Description", text("Tarp and board-up")}, {"RCV", number(300)}, {"remprot", logical(false)},
                        {"IncludeNotes", logical(true)}, {"notes", fixture::blob(notes)}}};
    AppendixClaim claim(c);
    auto f = conttest::sectionsForm(1);
    f->CBLessTrades->setChecked(true);
    f->CBAddons->setChecked(true);
    const report::Document doc = estimatetest::printItem(*f);
    estimatetest::keepPdf(doc, "ContAppendicesContinued");
    const auto rows = printedRows(doc);

    // The item fills its first page and the rest of its notes are cut; its total follows.
    EXPECT_EQ(countText(doc, "Note 1"), 1);
    EXPECT_EQ(countText(doc, "Note 150"), 0);
    EXPECT_EQ(texts(rowStarting(rows, "ADDITIONAL ITEMS TOTAL")), (Texts{"ADDITIONAL ITEMS TOTAL", "$300.00"}));
    // Unlike the building print, the cut is not reported.
    EXPECT_TRUE(dialogs.messages.empty());

    // The continued page's first subtrade row has its trade's line above it again.
    std::size_t continued = 0;
    for (std::size_t p = 0; p < doc.pages.size(); ++p)
        if (onPage(doc, p, "OVERHEAD AND PROFIT (Continued)"))
            continued = p;
    ASSERT_GT(continued, 0u);
    const PrintedRow* first = nullptr;
    for (const PrintedRow& r : rows)
        if (std::size_t(r.page) == continued && r.cells.front().text.rfind("    ", 0) == 0) {
            first = &r;
            break;
        }
    ASSERT_NE(first, nullptr);
    EXPECT_EQ((first - 1)->cells.front().text, " 5.0  Unknown Trade (5)");
    // 2 x (10 + 20 + ... + 240).
    EXPECT_EQ(texts(rowStarting(rows, "TOTAL AMOUNT EXCLUDED FROM O&P")).at(1), "$6,000.00");
    EXPECT_LT(doc.pages.size(), 8u);
}

TEST(ContEstAppendices, TheSalvageReportNumbersItsItemsAndPutsTheAmountOnTheNamesLastLine)
{
    ui::RecordingDialogs dialogs;
    fixture::ClaimDescription c = fixture::demoClaim();
    fixture::EstimateDescription& contents = *fixture::estimateOfType(c, 9);
    std::vector<Record>& items = contents.areas.at(0).lineItems;
    fixture::setField(items.at(0), "Salvage", number(25));
    fixture::setField(items.at(1), "Salvage", number(12.5));
    fixture::setField(items.at(1), "name",
                      text("Dish set, 12 pieces\r\nStoneware with a serving platter\r\nSmoke-stained, sold to the salvage buyer"));
    AppendixClaim claim(c);
    auto f = conttest::sectionsForm(2);
    f->CBLessTrades->setChecked(true);
    const report::Document doc = estimatetest::printItem(*f);
    estimatetest::keepPdf(doc, "ContSalvage");
    const auto rows = printedRows(doc);
    EXPECT_EQ(texts(rowStarting(rows, "#")), (Texts{"#", "Items With Salvage Value", "Amount"}));
    const PrintedRow* first = rowStarting(rows, "1");
    EXPECT_EQ(texts(first), (Texts{"1", "Microwave oven", "$25.00"}));
    // The name of three lines: its number on the first, its amount on the last.
    const PrintedRow* second = rowStarting(rows, "2");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->cells.size(), 2u);
    const PrintedRow* amount = rowHolding(rows, "$12.50");
    ASSERT_NE(amount, nullptr);
    EXPECT_EQ(amount->cells.front().text, "Smoke-stained, sold to the salvage buyer");
    EXPECT_GT(amount->y, second->y + 0.2);
    // A row takes its name's lines only: the next item starts on the very next line.
    ASSERT_NE(first, nullptr);
    EXPECT_NEAR(second->y - first->y, (amount->y - second->y) / 2, 1e-6);
    EXPECT_EQ(texts(rowStarting(rows, "SALVAGE TOTAL")), (Texts{"SALVAGE TOTAL", "$37.50"}));
    EXPECT_GE(countText(doc, "SALVAGE REPORT"), 1);
}

TEST(ContEstAppendices, AFractionOfACentIsKeptInTheExclusionsButNotInTheBreakdown)
{
    ui::RecordingDialogs dialogs;
    fixture::ClaimDescription c = fixture::demoClaim();
    fixture::EstimateDescription& building = *fixture::estimateOfType(c, 2);
    // Painting (14/1) comes to 0.0005 alone, and is excluded from overhead and profit.
    for (fixture::AreaDescription& a : building.areas)
        std::erase_if(a.lineItems, [](const Record& r) {
            for (const auto& [name, value] : r)
                if (name == "trade" && value.isInteger() && value.integer() == 14)
                    return true;
            return false;
        });
    building.areas.at(1).lineItems.push_back(labourLine("Touch-up", 14, 1, 0.0005));
    building.trades.push_back({{"trade", integer(14)}, {"subtrade", integer(1)}, {"IsExcluded", logical(true)}});
    AppendixClaim claim(c);
    auto f = conttest::sectionsForm(1);
    f->CBLessTrades->setChecked(true);
    f->CBTrades->setChecked(true);
    f->RGTradeBrkDwn->SetItemIndex(0);
    const report::Document doc = estimatetest::printItem(*f);
    const auto rows = printedRows(doc);
    EXPECT_EQ(texts(rowStarting(rows, "14.0  Painting")), (Texts{"14.0  Painting", "$0.00"}));
    EXPECT_EQ(texts(rowStarting(rows, "    14.1   Walls")), (Texts{"    14.1   Walls", "$0.00"}));
    EXPECT_NE(rowHolding(rows, "4.1"), nullptr);
    EXPECT_EQ(countText(doc, "14.0"), 0);
    EXPECT_EQ(countText(doc, "14.1"), 0);
}
