/*
 * Unit tests for the simplified contractor estimate layout, run against the recording report
 * backend instead of a PDF. Most tests edit a copy of the demo claim, such as its line items,
 * notes or deductible, and install it by constructing EstimateClaim. They then build the form with
 * simplified(), print the item with estimatetest::printItem, and flatten the recorded pages with
 * allTexts. The checks locate texts with find and compare positions: neighbours on the same y
 * through lineOf, right edges against a heading, and fonts. The claim and the RecordingDialogs are
 * created before printing, so any warning the print raises can be read from dialogs.messages.
 */
#include "EstimateClaim.h"

#include "DemoAreaSums.h"
#include "DemoClaimTotals.h"
#include "FixtureRows.h"
#include "contractorprint/ContEstPrint.h"
#include "contractorprint/ContEstSimplified.h"
#include "platform/report/NumberFormat.h"
#include "platform/report/Recording.h"
#include "platform/ui/RecordingDialogs.h"

#include <QCheckBox>

#include <gtest/gtest.h>

#include <cmath>

using estimatetest::EstimateClaim;
using fixture::integer;
using fixture::number;
using fixture::text;

namespace {

// Builds the form with no parent and sets Id before SetupOptions. It then selects format index 2;
// callers may still change the format or the check boxes afterwards, as the specification test
// does.
std::unique_ptr<TForm_ContEstPrint> simplified(int id)
{
    auto f = std::make_unique<TForm_ContEstPrint>(nullptr, false, 0);
    f->Id = id;
    f->SetupOptions();
    f->RGFormat->SetItemIndex(2);
    return f;
}

// Every page's texts, each page 100 in below the one before, so one line of one page is one y.
std::vector<report::Recorded> allTexts(const report::Document& doc)
{
    // Texts are collected page by page in page order, so the first match that find returns is also
    // the earliest one in the print.
    std::vector<report::Recorded> out;
    for (std::size_t i = 0; i < doc.pages.size(); ++i)
        for (report::Recorded r : report::recordedTexts(doc.pages[i])) {
            // Page i is shifted down by 100 × i, so y 10 on the third page becomes 210. This keeps
            // the order across pages only while every y on a page stays under 100.
            r.y += 100.0 * double(i);
            out.push_back(r);
        }
    return out;
}

// The first recorded text equal to Text; a failure when there is none.
const report::Recorded* find(const std::vector<report::Recorded>& texts, const std::string& text, std::size_t from = 0)
{
    for (std::size_t i = from; i < texts.size(); ++i)
        if (texts[i].text == text)
            return &texts[i];
    // Callers either assert the result is non-null, or compare it with nullptr to prove a text was
    // not printed.
    return nullptr;
}

// The texts printed on the same line as `at`.
std::vector<std::string> lineOf(const std::vector<report::Recorded>& texts, const report::Recorded& at)
{
    std::vector<std::string> out;
    for (const report::Recorded& r : texts)
        if (&r != &at && std::fabs(r.y - at.y) < 1e-6 && !r.text.empty())
            out.push_back(r.text);
    return out;
}

// A priced line with all its amount in labour: Quantity x Unit.
fixture::Record pricedLine(const char* name, double qty, double unit, int scope)
{
    // For example, 2 × 12.5 = 25 goes to Lab_RCV, RCV and ACV, with material and equipment left at
    // zero.
    const double rcv = qty * unit;
    return {{"name", text(name)},          {"trade", integer(4)},          {"subtrade", integer(1)},
            {"Quantity", number(qty)},     {"UOM", text("SF")},            {"UCLabor", number(unit)},
            {"UCMaterial", number(0)},     {"UCEquipment", number(0)},     {"UCTotal", number(unit)},
            {"Lab_RCV", number(rcv)},      {"Mat_RCV", number(0)},         {"Equip_RCV", number(0)},
            {"RCV", number(rcv)},          {"DepreciationPercent", integer(0)}, {"Depreciation", number(0)},
            {"ACV", number(rcv)},          {"Scope", integer(scope)}};
}

}  // namespace

TEST(ContEstSimplified, TabSetsAndUnitCostText)
{
    using contractorprint::SimplifiedTabs;
    EXPECT_EQ(SimplifiedTabs(2).size(), 7u);
    EXPECT_EQ(SimplifiedTabs(13).size(), 6u);
    EXPECT_EQ(SimplifiedTabs(10).front().box, report::BOXLINELEFT);
    EXPECT_EQ(SimplifiedTabs(10).back().box, report::BOXLINERIGHT);
    EXPECT_TRUE(SimplifiedTabs(11).empty());
    // Trailing zeros and floating noise are dropped: 3.0 prints "3", and 0.35 + 0.05, which is not
    // exactly 0.4 in binary, still prints "0.4".
    for (const auto& [value, expected] : {std::pair{12.5, "12.5"}, {0.1, "0.1"}, {3.0, "3"}, {1.62, "1.62"},
                                            {0.35 + 0.05, "0.4"}, {1.1 + 0.52, "1.62"}})
        EXPECT_EQ(contractorprint::PlainDecimal(value), expected);
}

TEST(ContEstSimplified, RemovalLinesPutTheirUnitCostUnderRemoveAndAreNumbered)
{
    fixture::ClaimDescription c = fixture::demoClaim();
    fixture::AreaDescription& kitchen = fixture::estimateOfType(c, 2)->areas.at(1);
    // Both lines cost 2 × 12.5 = 25. The scope 1 line is expected to show its unit cost under
    // REMOVE and the scope 3 line under REPLACE, and the kitchen totals $50.00.
    kitchen.lineItems = {pricedLine("Tear out cabinets", 2, 12.5, 1), pricedLine("Set cabinets", 2, 12.5, 3)};
    ui::RecordingDialogs dialogs;
    EstimateClaim claim(c);
    auto f = simplified(1);
    const report::Document doc = estimatetest::printItem(*f);
    // The streamed part runs only when the expectation fails, which is when messages is non-empty,
    // so front() always has an element to read.
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.messages.front().text;
    const std::vector<report::Recorded> texts = allTexts(doc);

    const report::Recorded* remove = find(texts, "REMOVE");
    const report::Recorded* replace = find(texts, "REPLACE");
    const report::Recorded* total = find(texts, "TOTAL");
    ASSERT_TRUE(remove && replace && total);
    EXPECT_EQ(remove->font.name, "Times Bold");
    const report::Recorded* first = find(texts, "1.");
    const report::Recorded* second = find(texts, "2.");
    ASSERT_TRUE(first && second);
    // Right-aligned cells: a value ends where its heading ends.
    auto cellAt = [&](const report::Recorded& row, const report::Recorded& heading) -> std::string {
        for (const report::Recorded& r : texts)
            if (std::fabs(r.y - row.y) < 1e-6 && std::fabs(r.x2 - heading.x2) < 1e-6)
                return r.text;
        return "<none>";
    };
    EXPECT_EQ(cellAt(*first, *remove), "12.5");
    // The cost column that does not apply to the line prints as "$0.0".
    EXPECT_EQ(cellAt(*first, *replace), "$0.0");
    EXPECT_EQ(cellAt(*first, *total), "$25.00");
    EXPECT_EQ(cellAt(*second, *remove), "$0.0");
    EXPECT_EQ(cellAt(*second, *replace), "12.5");
    EXPECT_EQ(first->font.name, "Times Roman");
    const report::Recorded* kitchenTotals = find(texts, "Totals For : Kitchen");
    ASSERT_NE(kitchenTotals, nullptr);
    EXPECT_EQ(lineOf(texts, *kitchenTotals), std::vector<std::string>{"$50.00"});
    // Numbering runs on through the next areas.
    EXPECT_NE(find(texts, "3."), nullptr);
}

TEST(ContEstSimplified, TheTotalsBlockStandsAtThePageFootWithThePlainDeductible)
{
    ui::RecordingDialogs dialogs;
    EstimateClaim claim;
    auto f = simplified(1);
    // With the check box off by default, the deductible is printed as it stands, not left out.
    ASSERT_FALSE(f->CB_NoDeduct->isChecked());
    const report::Document doc = estimatetest::printItem(*f);
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.messages.front().text;
    const std::vector<report::Recorded> texts = allTexts(doc);
    // Each figure follows from the lines above it: the trades without overhead and profit come
    // off (bracketed) and go back on after the profit; the non-deductible items come after the
    // deductible.
    const char* labels[] = {"Line Item Total",
                            "Less Non-OHP Trades",
                            "SubTotal For OHP",
                            "General Contractor's Overhead (10.0%)",
                            "General Contractor's Profit (10.0%)",
                            "Plus Non-OHP Trades",
                            "Estimate Total With Overhead and Profit",
                            "Additional Items Total",
                            "Applicable Sales Tax",
                            "Estimate Grand Total",
                            "Less Deductible Amount",
                            "Plus Non-Deductible Items",
                            "BUILDING ESTIMATE FINAL TOTAL"};
    // From the demo rows and the totals model: the lines, less the trades without overhead and
    // profit; 10 % each of the rest; the debris removal; the tax; the deductible printed as it
    // stands; the removal protection on top.
    const fixture::CoverageFigures b = fixture::demoClaimFigures().building;
    const demosums::TotalPage t = demosums::buildingTotalPage();
    using demosums::money;
    const std::string amounts[] = {money(t.all.rcv),
                                   "(" + money(t.withoutOverhead.rcv) + ")",
                                   money(t.base()),
                                   money(t.overheadEach),
                                   money(t.overheadEach),
                                   money(t.withoutOverhead.rcv),
                                   money(t.withOverhead),
                                   money(t.additional),
                                   money(t.tax),
                                   money(b.rcv),
                                   money(b.deductible),
                                   money(b.removalProtection),
                                   money(b.rcv - b.deductible + b.removalProtection)};
    // Each label must also lie lower than the one before it, so the loop checks the block's order
    // as well as its amounts.
    double y = 0;
    for (std::size_t i = 0; i < std::size(labels); ++i) {
        SCOPED_TRACE(labels[i]);
        const report::Recorded* label = find(texts, labels[i]);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(lineOf(texts, *label), std::vector<std::string>{amounts[i]});
        EXPECT_GT(label->y, y);
        y = label->y;
    }
    // The final line is the last of the block, at the foot of its page.
    EXPECT_GT(std::fmod(y, 100.0), 9.8);
    EXPECT_LT(std::fmod(y, 100.0), 10.5);
    EXPECT_EQ(find(texts, "BUILDING ESTIMATE FINAL TOTAL")->font.bold, true);
    // The count is the lines the block prints: the final line and the spare before it included.
    f->BeginItem();
    report::TBaseReport r;
    EXPECT_EQ(f->CountSimplifiedTotalsLines(r), int(std::size(labels)));
    f->EndItem();
}

TEST(ContEstSimplified, ADeductibleOverTheTotalLeavesTheNonDeductibleItems)
{
    fixture::ClaimDescription c = fixture::demoClaim();
    // A deductible of 10000 is set on the building estimate's own values; the test expects it to
    // take the whole total.
    fixture::setField(fixture::estimateOfType(c, 2)->values, "UserDeductible", number(10000));
    ui::RecordingDialogs dialogs;
    EstimateClaim claim(c);
    auto f = simplified(1);
    const std::vector<report::Recorded> texts = allTexts(estimatetest::printItem(*f));
    const report::Recorded* final = find(texts, "BUILDING ESTIMATE FINAL TOTAL");
    ASSERT_NE(final, nullptr);
    // Nothing is left of the total; the removal protection is paid on top of it.
    const std::string rp = report::formatNumber("%m", fixture::demoClaimFigures().building.removalProtection);
    // The final line is expected to show only the removal protection, and the deductible line
    // still shows the full $10,000.00.
    EXPECT_EQ(lineOf(texts, *final), std::vector<std::string>{rp});
    const report::Recorded* plus = find(texts, "Plus Non-Deductible Items");
    ASSERT_NE(plus, nullptr);
    EXPECT_EQ(lineOf(texts, *plus), std::vector<std::string>{rp});
    const report::Recorded* less = find(texts, "Less Deductible Amount");
    ASSERT_NE(less, nullptr);
    EXPECT_EQ(lineOf(texts, *less), std::vector<std::string>{"$10,000.00"});
}

TEST(ContEstSimplified, ContentsItemsAreCountedAndShowTheirMakeBelowTheDescription)
{
    fixture::ClaimDescription c = fixture::demoClaim();
    fixture::EstimateDescription* contents = fixture::estimateOfType(c, 9);
    ASSERT_NE(contents, nullptr);
    fixture::Record* oven = nullptr;
    // The first line item of the first area in the type 9 estimate that has one is the item
    // renamed below.
    for (fixture::AreaDescription& a : contents->areas)
        for (fixture::Record& item : a.lineItems)
            if (!oven)
                oven = &item;
    ASSERT_NE(oven, nullptr);
    // The name is long enough that the test expects it to wrap onto three description lines.
    const std::string name = "COUNTERTOP MICROWAVE OVEN, STAINLESS STEEL FRONT AND DOOR, 1.2 CUBIC FEET, 1100 WATTS";
    fixture::setField(*oven, "name", text(name));
    fixture::setField(*oven, "Make", text("Acme"));
    ui::RecordingDialogs dialogs;
    EstimateClaim claim(c);
    auto f = simplified(2);
    const std::vector<report::Recorded> texts = allTexts(estimatetest::printItem(*f));
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.messages.front().text;
    // Contents items are numbered "1", "2" without the dot that building lines carry, which is
    // checked just below.
    const report::Recorded* one = find(texts, "1");
    const report::Recorded* two = find(texts, "2");
    ASSERT_TRUE(one && two);
    EXPECT_EQ(find(texts, "1."), nullptr);
    EXPECT_NE(find(texts, "UNIT COST"), nullptr);
    // The description's lines follow the item's first line; the make comes after the last.
    double lastDescription = one->y;
    int descriptionLines = 0;
    for (const report::Recorded& r : texts)
        if (r.y >= one->y && r.y < two->y && name.find(r.text) != std::string::npos && r.text.size() > 5) {
            lastDescription = std::max(lastDescription, r.y);
            ++descriptionLines;
        }
    // Every text between the two items, with its y, is gathered only to be shown if the count is
    // wrong.
    std::string seen;
    for (const report::Recorded& r : texts)
        if (r.y >= one->y && r.y <= two->y)
            seen += r.text + " @" + std::to_string(r.y) + "\n";
    EXPECT_EQ(descriptionLines, 3) << seen;
    const report::Recorded* make = find(texts, "MAKE : Acme");
    ASSERT_NE(make, nullptr);
    EXPECT_GT(make->y, lastDescription);
    EXPECT_LT(make->y, two->y);
    EXPECT_NE(find(texts, "INVENTORY FINAL TOTAL"), nullptr);
}

TEST(ContEstSimplified, AHeaderTallerThanAPageIsCondensedWithAWarning)
{
    std::string notes;
    // The 120 note lines are more than one page can hold, so the area header cannot fit.
    for (int i = 1; i <= 120; ++i)
        notes += "Area note " + std::to_string(i) + "\r\n";
    fixture::ClaimDescription c = fixture::demoClaim();
    fixture::AreaDescription& kitchen = fixture::estimateOfType(c, 2)->areas.at(1);
    fixture::setField(kitchen.values, "notes", fixture::blob(notes));
    ui::RecordingDialogs dialogs;
    EstimateClaim claim(c);
    auto f = simplified(1);
    // Turning on CBNotes puts the area notes into the header, which makes it overflow.
    f->CBNotes->setChecked(true);
    const std::vector<report::Recorded> texts = allTexts(estimatetest::printItem(*f));
    ASSERT_EQ(dialogs.messages.size(), 1u);
    // The warning names the area by its level and name.
    EXPECT_EQ(dialogs.messages[0].text,
              "Header Larger Than Printable Area, Printing Condensed Header.\nArea: Main Level : Kitchen");
    // The condensed header: the full title beside "Area Name:" in bold body type, no notes.
    const report::Recorded* title = find(texts, "Main Level : Kitchen");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(lineOf(texts, *title), std::vector<std::string>{"Area Name:"});
    EXPECT_EQ(title->font.name, "Times Roman");
    EXPECT_TRUE(title->font.bold);
    // The condensed header leaves the notes out entirely.
    EXPECT_EQ(find(texts, "Area note 1"), nullptr);
    const report::Recorded* totals = find(texts, "Totals For : Kitchen");
    ASSERT_NE(totals, nullptr);
    EXPECT_GT(totals->y, title->y);
}

TEST(ContEstSimplified, TheContinuationLineIsCutToItsCell)
{
    fixture::ClaimDescription c = fixture::demoClaim();
    fixture::AreaDescription& kitchen = fixture::estimateOfType(c, 2)->areas.at(1);
    kitchen.lineItems.clear();
    // Ninety $10 lines with scope 3 push the kitchen past one page, so its heading is printed
    // again as a continuation.
    for (int i = 0; i < 90; ++i)
        kitchen.lineItems.push_back(pricedLine("Set cabinets", 1, 10, 3));
    ui::RecordingDialogs dialogs;
    EstimateClaim claim(c);
    auto f = simplified(1);
    const report::Document doc = estimatetest::printItem(*f);
    // The totals line starts at the left margin's cell edge, as the continuation cell does.
    const std::vector<report::Recorded> texts = allTexts(doc);
    const report::Recorded* totals = find(texts, "Totals For : Kitchen");
    ASSERT_NE(totals, nullptr);
    const std::string full = "Main Level : Kitchen - continued...";
    const report::Recorded* continued = nullptr;
    for (const report::Recorded& r : texts)
        if (r.y >= 100 && r.text.size() > 4 && full.rfind(r.text, 0) == 0) {
            continued = &r;
            break;
        }
    ASSERT_NE(continued, nullptr);
    // The continuation heading must be cut, not printed in full.
    EXPECT_NE(continued->text, full);
    EXPECT_NEAR(continued->x, totals->x, 1e-6);
    // Its right edge may reach at most 1.75 units past where the totals text starts.
    EXPECT_LE(continued->x2, totals->x + 1.75);
    EXPECT_EQ(continued->font.name, "Times Roman");
    EXPECT_DOUBLE_EQ(continued->font.sizePt, 10);
}

TEST(ContEstSimplified, TheSpecificationJoinsItsLinesAsTheCondensedRowsDo)
{
    fixture::ClaimDescription c = fixture::demoClaim();
    fixture::AreaDescription& kitchen = fixture::estimateOfType(c, 2)->areas.at(1);
    fixture::Record line = pricedLine("Hang drywall", 2, 12.5, 3);
    fixture::setField(line, "notes", fixture::blob("Check the corners"));
    fixture::setField(line, "PrintNotes", fixture::logical(true));
    // The specification has a line break before ", primed twice". The print is expected to join
    // both parts into one line and never show "Level 4 finish" on its own.
    fixture::setField(line, "SpecDesc", fixture::blob("Level 4 finish\r\n, primed twice"));
    fixture::setField(line, "PrintSpec", fixture::logical(true));
    kitchen.lineItems = {line};
    ui::RecordingDialogs dialogs;
    EstimateClaim claim(c);
    // Format 0 and format 2 are each checked on a fresh form; simplified() sets index 2 first, and
    // the loop then overrides it.
    for (int format : {0, 2}) {
        auto f = simplified(1);
        f->RGFormat->SetItemIndex(format);
        // Turning on CBUnotes makes the line notes print, so the notes and the specification both
        // appear.
        f->CBUnotes->setChecked(true);
        const std::vector<report::Recorded> texts = allTexts(estimatetest::printItem(*f));
        const report::Recorded* notes = find(texts, "Check the corners");
        ASSERT_NE(notes, nullptr) << format;
        // The notes' own line, then the specification on one line of its own.
        const report::Recorded* spec = find(texts, "Level 4 finish, primed twice");
        ASSERT_NE(spec, nullptr) << format;
        EXPECT_GT(spec->y, notes->y) << format;
        EXPECT_EQ(find(texts, "Level 4 finish"), nullptr) << format;
    }
}
