/*
 * Tests for the printed estimate appendices: excluded trades, the trade or category breakdown,
 * additional and non-deductible items, and the salvage report. Each test builds a claim, either
 * the demo claim or one changed for the case, and installs it with AppendixClaim for its scope. It
 * then ticks options on an appendix form, prints it with printItem and reads the rows back with
 * printedRows, rowStarting and texts. Expected amounts come from the demo's own sums in demosums
 * and demoprint, or from simple arithmetic on the lines the test adds. RecordingDialogs collects
 * any messages, so a test can require none or one specific warning.
 */
#include "AppendixClaim.h"
#include "DemoAreaSums.h"

#include "DemoEstimatePrint.h"
#include "DemoPrintRun.h"
#include "DemoWorkOrder.h"
#include "FixtureRows.h"
#include "platform/report/NumberFormat.h"
#include "platform/ui/RecordingDialogs.h"

#include <QRadioButton>

#include <map>

#include <gtest/gtest.h>

using estimatetest::AppendixClaim;
using estimatetest::appendixForm;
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

namespace {

// Rounds to the nearest hundredth, halves away from zero: 3.456 gives 345.6, which rounds to 346
// and so to 3.46.
double cents(double v)
{
    return std::round(v * 100) / 100;
}

// A labour line of the trade and subtrade, a tenth depreciated.
Record labourLine(const std::string& name, int trade, int subtrade, double rcv)
{
    // Depreciation is a rounded tenth of the RCV, so a line of 230 carries 23.00 depreciation and
    // 207.00 ACV in both its labour and total fields.
    const double dep = cents(rcv / 10);
    return {{"name", text(name)},     {"trade", integer(trade)},      {"subtrade", integer(subtrade)},
            {"Quantity", number(1)},  {"UOM", text("EA")},            {"UCLabor", number(rcv)},
            {"Lab_RCV", number(rcv)}, {"RCV", number(rcv)},           {"Lab_DEP", number(dep)},
            {"Depreciation", number(dep)}, {"Lab_ACV", number(rcv - dep)}, {"ACV", number(rcv - dep)},
            {"Recoverable", logical(true)}};
}

// The demo claim whose contents estimate starts with a room of no items (the body prints its
// first room's items whatever the options say).
fixture::ClaimDescription contentsAfterAnEmptyRoom()
{
    // The inserted room goes first, so the demo's original first room moves to index 1. That is
    // why the contents tests reach their items through areas.at(1).
    fixture::ClaimDescription c = fixture::demoClaim();
    auto& areas = fixture::estimateOfType(c, 9)->areas;
    areas.insert(areas.begin(), fixture::AreaDescription{{{"UniqueTransaction", integer(69)}, {"Description", text("Entry")}}, {}, {}});
    return c;
}

// Rounds before formatting, so a sum carrying floating-point residue prints the same as the
// appendix's own cent amounts.
std::string money(double v)
{
    return report::formatNumber("%m", cents(v));
}

// The bounds check comes first, so asking about a page the document lacks gives false instead of
// indexing past the end.
bool onPage(const report::Document& doc, std::size_t page, const std::string& what)
{
    return page < doc.pages.size() && estimatetest::pageHas(doc.pages[page], what);
}

}  // namespace

TEST(EstimateAppendices, ExcludedItemsShowTheTradesThenTheAdjustersLinesWithIncludedOnesMarked)
{
    // Records any dialog the print raises; the last check requires that none was shown.
    ui::RecordingDialogs dialogs;
    AppendixClaim claim;
    auto f = appendixForm(1);
    // This option prints the excluded items appendix, headed "ITEMS EXCLUDED FROM CONTRACTOR" as
    // checked below.
    f->CBLessTrades->setChecked(true);
    const report::Document doc = estimatetest::printItem(*f);
    const auto rows = printedRows(doc);

    // Trade 20/1 is excluded: its cell holds the hallway's and the bedroom's cleaning, as the
    // demo's rows add them up.
    auto labelled = [](std::string label, const demoprint::LineSums& sums) {
        // Puts the row's label in front of its RCV, depreciation and ACV cells, matching the shape
        // that texts returns for a printed row.
        std::vector<std::string> cells = demosums::moneyOf(sums);
        cells.insert(cells.begin(), std::move(label));
        return cells;
    };
    std::map<std::string, demoprint::LineSums> cleaning;
    // buildingTrades yields a row for trade 20 itself (20.0) and one for each subtrade used. Two
    // entries therefore means the lines under trade 20 use exactly one subtrade.
    for (const demosums::TradeRow& t : demosums::buildingTrades())
        if (t.trade == 20)
            cleaning[t.number()] = t.lines;
    ASSERT_EQ(cleaning.size(), 2u);
    EXPECT_EQ(texts(rowStarting(rows, "20.0  Cleaning")), labelled("20.0  Cleaning", cleaning["20.0"]));
    EXPECT_EQ(texts(rowStarting(rows, "    20.1   Smoke")), labelled("    20.1   Smoke", cleaning["20.1"]));
    // Lines in the excluded cell are already counted: "INCL*"; the bath's ceiling is not.
    EXPECT_EQ(texts(rowStarting(rows, "    20.1   Clean smoke residue (Hallway)")),
              (std::vector<std::string>{"    20.1   Clean smoke residue (Hallway)", "INCL*", "INCL*", "INCL*"}));
    const PrintedRow* ceiling = rowStarting(rows, "    14.1   Paint ceiling (Upstairs bath)");
    ASSERT_NE(ceiling, nullptr);
    // The item's name cell is printed at 8 pt while its amount cells are 10 pt.
    EXPECT_EQ(ceiling->cells[0].font.sizePt, 8);
    EXPECT_EQ(ceiling->cells[1].font.sizePt, 10);
    EXPECT_EQ(texts(ceiling), (std::vector<std::string>{ceiling->cells[0].text, "$35.00", "$3.50", "$31.50"}));
    // The excluded trade's cell and the bath's ceiling.
    EXPECT_EQ(texts(rowStarting(rows, "TOTAL AMOUNT EXCLUDED FROM O&P")),
              labelled("TOTAL AMOUNT EXCLUDED FROM O&P", demoprint::demoBuildingLines().withoutOverhead));
    // The footnote closes the total's box, on the line below it.
    const PrintedRow* note = rowStarting(rows, "* Cost Included in Trades Excluded Above");
    const PrintedRow* total = rowStarting(rows, "TOTAL AMOUNT EXCLUDED FROM O&P");
    ASSERT_TRUE(note && total);
    EXPECT_GT(note->y, total->y);
    EXPECT_TRUE(onPage(doc, 0, "Page: B.1"));
    EXPECT_TRUE(onPage(doc, 0, "ITEMS EXCLUDED FROM CONTRACTOR"));
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST(EstimateAppendices, ExcludedTradesRepeatTheirHeadingOnTheContinuedPageAndEmptyOnesPrintOnlyTheTotal)
{
    ui::RecordingDialogs dialogs;
    fixture::ClaimDescription c = fixture::demoClaim();
    fixture::EstimateDescription& building = *fixture::estimateOfType(c, 2);
    // 48 excluded subtrades with an amount each: more rows than one page holds.
    std::vector<Record> lines;
    // With the demo's trade list cleared, only the 48 pairs added below are marked as excluded.
    building.trades.clear();
    for (int t : {4, 5})
        for (int s = 1; s <= 24; ++s) {
            // Subtrade s gets an RCV of 10 × s, so each trade sums 10 × (1 + … + 24) = 3,000.
            lines.push_back(labourLine("Line " + std::to_string(t) + "." + std::to_string(s), t, s, 10 * s));
            building.trades.push_back({{"trade", integer(t)}, {"subtrade", integer(s)}, {"IsExcluded", logical(true)}});
        }
    // Every area is emptied and all 48 lines go into the second area, so the excluded totals come
    // only from these lines.
    for (auto& a : building.areas)
        a.lineItems.clear();
    building.areas.at(1).lineItems = lines;
    {
        // The scope ends this claim before the second case installs its own.
        AppendixClaim claim(c);
        auto f = appendixForm(1);
        f->CBLessTrades->setChecked(true);
        const report::Document doc = estimatetest::printItem(*f);
        estimatetest::keepPdf(doc, "ExcludedContinued");
        ASSERT_EQ(doc.pages.size(), 2u);
        EXPECT_TRUE(onPage(doc, 1, "OVERHEAD AND PROFIT (Continued)"));
        EXPECT_TRUE(onPage(doc, 1, "ITEMS EXCLUDED FROM CONTRACTOR"));
        // The first row of the continued page is its trade's heading again.
        const auto rows = printedRows(doc);
        const PrintedRow* firstOnSecond = nullptr;
        for (const PrintedRow& r : rows)
            if (r.page == 1 && r.cells.front().text.rfind("    ", 0) == 0) {
                firstOnSecond = &r;
                break;
            }
        ASSERT_NE(firstOnSecond, nullptr);
        // Steps back one row in the vector, which holds rows in print order; the row just above
        // the continued page's first item must be its trade's heading again.
        const PrintedRow* above = firstOnSecond - 1;
        EXPECT_EQ(above->cells.front().text, " 5.0  Unknown Trade (5)");
        // Each trade heading appears once on the first page, and trade 5's appears again on the
        // second, which makes three.
        EXPECT_EQ(countText(doc, " 4.0  Drywall") + countText(doc, " 5.0  Unknown Trade (5)"), 3);
        // 2 x (10 + 20 + ... + 240).
        EXPECT_EQ(texts(rowStarting(rows, "TOTAL AMOUNT EXCLUDED FROM O&P")).at(1), "$6,000.00");
    }

    // Excluded trades without amounts and no adjuster lines: heading, header and a zero total.
    fixture::ClaimDescription empty = fixture::demoClaim();
    // Turning printgraphspec off on every line leaves no adjuster lines, so no "ADDITIONAL
    // ADJUSTER EXCLUSIONS" section and no footnote are expected.
    for (auto& a : fixture::estimateOfType(empty, 2)->areas)
        for (Record& r : a.lineItems)
            fixture::setField(r, "printgraphspec", logical(false));
    // The only excluded pair, 9/1, has no lines, so the appendix prints just its heading, its
    // header and a zero total.
    fixture::estimateOfType(empty, 2)->trades = {{{"trade", integer(9)}, {"subtrade", integer(1)}, {"IsExcluded", logical(true)}}};
    AppendixClaim claim(empty);
    auto f = appendixForm(1);
    f->CBLessTrades->setChecked(true);
    const report::Document doc = estimatetest::printItem(*f);
    const auto rows = printedRows(doc);
    EXPECT_EQ(texts(rowStarting(rows, "TOTAL AMOUNT EXCLUDED FROM O&P")),
              (std::vector<std::string>{"TOTAL AMOUNT EXCLUDED FROM O&P", "$0.00", "$0.00", "$0.00"}));
    EXPECT_EQ(countText(doc, "TRADE/SUBTRADE/ITEMS"), 1);
    EXPECT_EQ(countText(doc, "ADDITIONAL ADJUSTER EXCLUSIONS"), 0);
    EXPECT_EQ(countText(doc, "* Cost Included in Trades Excluded Above"), 0);
}

TEST(EstimateAppendices, TheBreakdownEndsWithUnclassifiedAndReadsAsCategoriesForContents)
{
    ui::RecordingDialogs dialogs;
    {
        // The guest bedroom's trim and fan under pairs the pricing database lacks, the shed's
        // haul-off of no trade.
        fixture::ClaimDescription unknown = fixture::demoClaim();
        fixture::moveToUnknownTrades(unknown);
        AppendixClaim claim(unknown);
        auto f = appendixForm(1);
        // Summary mode with the FMV option; the column header is then checked to read FMV.
        f->CBTrades->setChecked(true);
        f->RBSummary->setChecked(true);
        f->CB_FMV->setChecked(true);
        const report::Document doc = estimatetest::printItem(*f);
        const auto rows = printedRows(doc);
        EXPECT_EQ(texts(rowStarting(rows, "TRADE/SUBTRADE CLASSIFICATION")),
                  (std::vector<std::string>{"TRADE/SUBTRADE CLASSIFICATION", "RCV", "ADJ", "FMV"}));
        std::vector<std::string> numbers;
        // Trade rows have six cells and a number ending in ".0"; the number and the name in the
        // third cell are joined for comparison.
        for (const PrintedRow& r : rows)
            if (r.cells.size() == 6 && r.cells[0].text.find(".0") != std::string::npos)
                numbers.push_back(r.cells[0].text + " " + r.cells[2].text);
        // The lines' trades the pricing database names, in their order; then the fan's, which it
        // does not name, and the haul-off's none, last.
        std::vector<std::string> expected;
        // buildingTrades is ordered by (trade, subtrade), and only trades with a name in the
        // pricing database are kept. The printed order is expected to match, with the unnamed
        // trade 23 and the unclassified 0.0 added last, even though 0 would sort first.
        for (const demosums::TradeRow& t : demosums::buildingTrades(unknown))
            if (t.subtrade == 0 && !t.name.empty())
                expected.push_back(t.number() + " " + t.name);
        ASSERT_GE(expected.size(), 2u);
        expected.insert(expected.end(), {"23.0 Unknown Trade (23)", "0.0 UNCLASSIFIED"});
        EXPECT_EQ(numbers, expected);
        fixture::EstimateDescription& building = *fixture::estimateOfType(unknown, 2);
        const Record* haul = fixture::rowWith(fixture::areaNamed(building, "Detached shed")->lineItems, "name",
                                              text("Haul debris to dump"));
        ASSERT_NE(haul, nullptr);
        // The unclassified row carries exactly the haul-off line's amounts, so that line must be
        // the only one without a trade.
        EXPECT_EQ(texts(rowStarting(rows, "0.0")),
                  (std::vector<std::string>{"0.0", " ", "UNCLASSIFIED", money(fixture::fieldNumber(*haul, "RCV")),
                                            money(fixture::fieldNumber(*haul, "Depreciation")),
                                            money(fixture::fieldNumber(*haul, "ACV"))}));
        const demoprint::LineSums all = demoprint::demoBuildingLines().all;
        EXPECT_EQ(texts(rowStarting(rows, "ALL TRADES TOTAL")),
                  (std::vector<std::string>{"ALL TRADES TOTAL", money(all.rcv), money(all.dep), money(all.acv)}));
        EXPECT_TRUE(onPage(doc, 0, "TRADE BREAKDOWN SUMMARY"));
        EXPECT_TRUE(onPage(doc, 0, "Page: D.1"));
        EXPECT_TRUE(onPage(doc, 0, "the complete and final totals for this estimate."));
        // Detailed: the unknown subtrade of a named trade.
        f->RBDetailed->setChecked(true);
        const std::vector<std::string> sub = texts(rowStarting(printedRows(estimatetest::printItem(*f)), "14.3"));
        ASSERT_GE(sub.size(), 4u);
        EXPECT_EQ(sub.at(2), "Unknown Subtrade (3)");
        const Record* trim = fixture::rowWith(fixture::areaNamed(building, "Guest bedroom")->lineItems, "name",
                                              text("Stain window trim"));
        ASSERT_NE(trim, nullptr);
        EXPECT_EQ(sub.at(3), money(fixture::fieldNumber(*trim, "RCV")));
    }

    // Contents: categories.
    fixture::ClaimDescription c = contentsAfterAnEmptyRoom();
    auto& items = fixture::estimateOfType(c, 9)->areas.at(1).lineItems;
    // The first two items of the room after the empty Entry room are put under categories 1.1 and
    // 2.1; with this form these print as contents categories.
    fixture::setField(items.at(0), "trade", integer(1));
    fixture::setField(items.at(0), "subtrade", integer(1));
    fixture::setField(items.at(1), "trade", integer(2));
    fixture::setField(items.at(1), "subtrade", integer(1));
    {
        AppendixClaim claim(c);
        auto f = appendixForm(2);
        f->CBTrades->setChecked(true);
        f->RBDetailed->setChecked(true);
        const report::Document doc = estimatetest::printItem(*f);
        const auto rows = printedRows(doc);
        EXPECT_TRUE(onPage(doc, 0, "DETAILED CONTENTS SUMMARY"));
        EXPECT_TRUE(onPage(doc, 0, "CATEGORY CLASSIFICATION"));
        // Category 1's heading and its subtrade row are named from the categories, with the
        // microwave's RCV, depreciation and ACV in the 1.1 row.
        EXPECT_EQ(texts(rowStarting(rows, "1.0")).at(2), "Appliances");
        EXPECT_EQ(texts(rowStarting(rows, "1.1")),
                  (std::vector<std::string>{"1.1", " ", "Small appliances", "$189.99", "$57.00", "$132.99"}));
        EXPECT_EQ(texts(rowStarting(rows, "2.1")).at(2), "Dishes");
        EXPECT_EQ(texts(rowStarting(rows, "ALL CLASSIFICATIONS TOTAL")).at(1), "$298.99");
    }

    // Every trade near zero while the estimate is not: only the closing note, no heading.
    fixture::ClaimDescription off = fixture::demoClaim();
    // Every line is moved to trade 30. The single-page result is then expected to carry only the
    // closing note, with no breakdown heading and no trades total.
    for (auto& a : fixture::estimateOfType(off, 2)->areas)
        for (Record& r : a.lineItems)
            fixture::setField(r, "trade", integer(30));
    AppendixClaim claim(off);
    auto f = appendixForm(1);
    f->CBTrades->setChecked(true);
    f->RBDetailed->setChecked(true);
    const report::Document doc = estimatetest::printItem(*f);
    ASSERT_EQ(doc.pages.size(), 1u);
    EXPECT_FALSE(onPage(doc, 0, "DETAILED TRADE BREAKDOWN"));
    EXPECT_FALSE(onPage(doc, 0, "ALL TRADES TOTAL"));
    EXPECT_TRUE(onPage(doc, 0, "The estimate totals displayed in the above trade appendix do not reflect the"));
}

TEST(EstimateAppendices, AdditionalItemsAreNumberedNonDeductibleOnesAreNotAndLongNotesAreCut)
{
    ui::RecordingDialogs dialogs;
    fixture::ClaimDescription c = fixture::demoClaim();
    fixture::EstimateDescription& building = *fixture::estimateOfType(c, 2);
    // Two deductible items (remprot false) and one non-deductible item (remprot true) are added
    // after the demo's own.
    building.addons.push_back({{"Description", text("Temporary power")}, {"RCV", number(80)}, {"Depreciation", number(8)},
                               {"remprot", logical(false)}});
    building.addons.push_back({{"Description", text("Board-up")}, {"RCV", number(60)}, {"remprot", logical(false)}});
    building.addons.push_back({{"Description", text("Sandbag wall")}, {"RCV", number(35)}, {"remprot", logical(true)}});
    {
        AppendixClaim claim(c);
        auto f = appendixForm(1);
        f->CBAddons->setChecked(true);
        f->CBRemprot->setChecked(true);
        const report::Document doc = estimatetest::printItem(*f);
        const auto rows = printedRows(doc);
        // The demo's debris removal comes first as item 1, and the added items follow as 2 and 3.
        EXPECT_EQ(texts(rowStarting(rows, "1")).at(1), "Debris removal");
        EXPECT_EQ(texts(rowStarting(rows, "2")), (std::vector<std::string>{"2", "Temporary power", "$80.00", "$8.00", "$72.00"}));
        EXPECT_EQ(texts(rowStarting(rows, "3")).at(1), "Board-up");
        // The deductible total is 290, so the demo's debris removal contributes 290 − 80 − 60 =
        // 150. Only the temporary power has depreciation, which gives ACV 282.
        EXPECT_EQ(texts(rowStarting(rows, "ADDITIONAL ITEMS TOTAL")),
                  (std::vector<std::string>{"ADDITIONAL ITEMS TOTAL", "$290.00", "$8.00", "$282.00"}));
        // The debris removal's notes below it, in the rows' bold.
        const PrintedRow* notes = rowStarting(rows, "Two 20-yard dumpsters, hauled off");
        ASSERT_NE(notes, nullptr);
        EXPECT_TRUE(notes->cells[0].font.bold);
        // Non-deductible items carry no number, on their own page kind.
        EXPECT_EQ(texts(rowStarting(rows, fixture::kDemoBoardUp)).at(0), fixture::kDemoBoardUp);
        EXPECT_EQ(texts(rowStarting(rows, "Sandbag wall")), (std::vector<std::string>{"Sandbag wall", "$35.00", "$0.00", "$35.00"}));
        // 275 includes the sandbag wall's 35, so the demo's other non-deductible items, the
        // board-up among them, account for 240.
        EXPECT_EQ(texts(rowStarting(rows, "NON-DEDUCTIBLE ITEMS TOTAL")).at(1), "$275.00");
        EXPECT_TRUE(onPage(doc, 1, "NON-DEDUCTIBLE ITEMS"));
        EXPECT_TRUE(onPage(doc, 1, "Page: E.1"));
        EXPECT_TRUE(dialogs.messages.empty());
    }

    // Flood policies call them flood protection items; notes longer than a page are cut.
    std::string longNotes;
    // 120 CRLF-separated lines, too many for one page, so the print must cut them and warn once.
    for (int i = 1; i <= 120; ++i)
        longNotes += "Note line " + std::to_string(i) + "\r\n";
    // The notes are set only if the demo has a debris removal item. The checks that follow assume
    // it does.
    if (Record* debris = fixture::rowWith(building.addons, "Description", text("Debris removal")))
        fixture::setField(*debris, "notes", fixture::blob(longNotes));
    AppendixClaim claim(c);
    auto f = appendixForm(1);
    f->CBAddons->setChecked(true);
    f->CBRemprot->setChecked(true);
    // On a flood policy the non-deductible section is titled "FLOOD PROTECTION ITEMS" and its
    // total keeps the same 275.
    f->FloodPolicy = true;
    const report::Document doc = estimatetest::printItem(*f);
    estimatetest::keepPdf(doc, "AddOnNotesCut");
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "AddOn Notes will not fit on one page, truncating.");
    // Only the start of the notes is printed; the last line is dropped by the cut.
    EXPECT_EQ(countText(doc, "Note line 1"), 1);
    EXPECT_EQ(countText(doc, "Note line 120"), 0);
    // The cut notes fill the first page; the next items continue under the heading.
    EXPECT_TRUE(onPage(doc, 1, "ESTIMATE ADDITIONAL ITEMS (Continued)"));
    EXPECT_TRUE(onPage(doc, 1, "Temporary power"));
    const auto rows = printedRows(doc);
    EXPECT_NE(rowStarting(rows, "ADDITIONAL ITEMS TOTAL"), nullptr);
    EXPECT_EQ(countText(doc, "FLOOD PROTECTION ITEMS"), 2);   // title and column header
    EXPECT_EQ(texts(rowStarting(rows, "FLOOD PROTECTION ITEMS TOTAL")).at(1), "$275.00");
    // The flood protection section prints without a page of its own labelled E.1 beyond the single
    // one counted here.
    EXPECT_EQ(countText(doc, "Page: E.1"), 1);
}

TEST(EstimateAppendices, SalvageRowsNumberTheirNamesAndANameLongerThanAPageIsCut)
{
    ui::RecordingDialogs dialogs;
    fixture::ClaimDescription c = contentsAfterAnEmptyRoom();
    Record& microwave = fixture::estimateOfType(c, 9)->areas.at(1).lineItems.at(0);
    std::string name;
    // Six repeats of a 40-character phrase, cut to 120 characters, so the name wraps over several
    // lines.
    for (int i = 0; i < 6; ++i)
        name += "countertop microwave oven with trim kit ";
    fixture::setField(microwave, "name", text(name.substr(0, 120)));
    // A salvage value of 20 puts the microwave in the salvage report.
    fixture::setField(microwave, "Salvage", number(20));
    AppendixClaim claim(c);
    {
        auto f = appendixForm(2);
        f->CBLessTrades->setChecked(true);
        // The tracking-number flag adds the "T #" column to the header.
        f->Flags[TForm_EstimatePrint::fTrackNum] = true;
        const report::Document doc = estimatetest::printItem(*f);
        const auto rows = printedRows(doc);
        EXPECT_TRUE(onPage(doc, 0, "SALVAGE REPORT"));
        EXPECT_TRUE(onPage(doc, 0, "Page: B.1"));
        EXPECT_EQ(texts(rowStarting(rows, "#")), (std::vector<std::string>{"#", "T #", "ITEMS WITH SALVAGE VALUE", "AMOUNT"}));
        // The microwave's name wraps: its number and tracking number on the first line, its
        // amount on the last.
        const PrintedRow* first = rowStarting(rows, "1");
        ASSERT_NE(first, nullptr);
        // The name's first line holds three cells (number, tracking number, start of name); the
        // amount prints only on a later line.
        ASSERT_EQ(first->cells.size(), 3u);
        EXPECT_EQ(first->cells[2].text.rfind("countertop microwave", 0), 0u);
        const PrintedRow* last = first + 1;
        EXPECT_EQ(last->cells.back().text, "$20.00");
        EXPECT_EQ(texts(rowStarting(rows, "2")).at(2), "Dish set, 12 pieces");
        // The total is 35: the microwave's 20 plus the dish set's salvage of 15.
        EXPECT_EQ(texts(rowStarting(rows, "SALVAGE TOTAL")), (std::vector<std::string>{"SALVAGE TOTAL", "$35.00"}));
        EXPECT_TRUE(rowStarting(rows, "SALVAGE TOTAL")->cells[0].font.bold);
        EXPECT_TRUE(first->cells[2].font.bold);
    }

    // On pages too small for the wrapped name below the heading the name is cut to the lines
    // a page has: printed once, never waiting for a page that does not come.
    auto f = appendixForm(2);
    f->CBLessTrades->setChecked(true);
    f->Flags[TForm_EstimatePrint::fTrackNum] = true;
    report::JobSettings small;
    // A 3.6 × 4.6 inch page leaves too few lines under the heading for the wrapped name, which
    // must then be cut to fit.
    small.pageWidthIn = 3.6;
    small.pageHeightIn = 4.6;
    const report::Document doc = estimatetest::printItem(*f, small);
    estimatetest::keepPdf(doc, "SalvageSmall");
    // Three pages, with the heading continued on two of them, while the item number, its amount
    // and the total each print once.
    EXPECT_EQ(doc.pages.size(), 3u);
    EXPECT_EQ(countText(doc, "SALVAGE REPORT (Continued)"), 2);
    EXPECT_EQ(countText(doc, "1"), 1);
    EXPECT_EQ(countText(doc, "$20.00"), 1);
    EXPECT_EQ(countText(doc, "SALVAGE TOTAL"), 1);
}
