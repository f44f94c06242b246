/*
 * Checks the building estimate's area summaries as they are drawn: where rows and the 2-dot
 * connector lines sit, which rows add up, and how each group block works out overhead and profit,
 * sales and privilege tax, and the rounding to the stored totals. The helpers pick connectors out
 * of a recorded page, find a horizontal tick or a vertical riser by exact coordinates, and build a
 * one-group estimate (floorClaim) with figures that can be counted by hand. Each test loads a
 * claim through AppendixClaim and ticks CBAST for the totals summary and/or CBAST2 for the details
 * on the form from appendixForm. It then prints and reads the recorded rows and lines.
 */
#include "AppendixClaim.h"
#include "DemoAreaSums.h"

#include "FixtureRows.h"
#include "datastore/Misc_Funcs.h"
#include "platform/report/NumberFormat.h"
#include "platform/ui/RecordingDialogs.h"

#include <gtest/gtest.h>

#include <map>

using estimatetest::AppendixClaim;
using estimatetest::appendixForm;
using estimatetest::countText;
using estimatetest::PrintedRow;
using estimatetest::printedRows;
using estimatetest::rowHolding;
using fixture::integer;
using fixture::logical;
using estimatetest::texts;
using fixture::number;
using fixture::Record;
using fixture::text;

namespace {

// The connectors of a page: lines drawn with the 2-dot pen.
std::vector<report::Recorded> connectors(const report::Page& page)
{
    std::vector<report::Recorded> out;
    // Only line records whose pen is 2 printer dots wide are kept, converted to inches through
    // kDotsPerInch; lines of any other width are dropped.
    for (const report::Recorded& r : report::recordPage(page))
        if (r.kind == report::Recorded::Kind::Line && std::fabs(r.pen.widthIn - 2 / report::kDotsPerInch) < 1e-9)
            out.push_back(r);
    return out;
}

// A line of the row at Y: horizontal from X1 to X2.
const report::Recorded* tick(const std::vector<report::Recorded>& lines, double x1, double x2, double y)
{
    // X1 and X2 must match in that order and the line must be exactly horizontal, while its Y only
    // needs to lie within 0.1 in of the row's Y.
    for (const report::Recorded& l : lines)
        if (std::fabs(l.x - x1) < 1e-6 && std::fabs(l.x2 - x2) < 1e-6 && std::fabs(l.y - l.y2) < 1e-9 &&
            std::fabs(l.y - y) < 0.1)
            return &l;
    return nullptr;
}

// The vertical connector at X starting at Y.
const report::Recorded* riser(const std::vector<report::Recorded>& lines, double x, double y)
{
    // A riser must be vertical at X and start exactly at Y, the tick's own Y; its y2 is the end it
    // reaches.
    for (const report::Recorded& l : lines)
        if (std::fabs(l.x - x) < 1e-6 && std::fabs(l.x2 - x) < 1e-6 && std::fabs(l.y - y) < 1e-9)
            return &l;
    return nullptr;
}

std::string money(double v)
{
    // Expected amounts go through the same money format as the print, so they can be compared with
    // printed cells as text.
    return report::formatNumber("%m", v);
}

// A building estimate of one group "Floor" with one room: a line of 600 labour and 400
// material depreciated 100 (recoverable), and one of 200 material depreciated 50 (not).
fixture::ClaimDescription floorClaim(const Record& settings)
{
    fixture::ClaimDescription c = fixture::demoClaim();
    fixture::EstimateDescription& b = *fixture::estimateOfType(c, 2);
    Record a{{"name", text("Rebuild wall")}, {"trade", integer(4)},    {"subtrade", integer(2)},
             {"Quantity", number(1)},        {"UOM", text("EA")},      {"Lab_RCV", number(600)},
             {"Mat_RCV", number(400)},       {"RCV", number(1000)},    {"Lab_DEP", number(60)},
             {"Mat_DEP", number(40)},        {"Depreciation", number(100)}, {"ACV", number(900)},
             {"Recoverable", logical(true)}};
    // Together the two lines give RCV 1200, depreciation 150 and ACV 1050, with material RCV 600
    // (400 + 200) and material ACV 510 (360 + 150). These are the bases the cases below are worked
    // from.
    Record n{{"name", text("Carpet")},    {"trade", integer(4)},         {"subtrade", integer(1)},
             {"Quantity", number(1)},     {"UOM", text("EA")},           {"Mat_RCV", number(200)},
             {"RCV", number(200)},        {"Mat_DEP", number(50)},       {"Depreciation", number(50)},
             {"ACV", number(150)},        {"Recoverable", logical(false)}};
    // The group row has no line items of its own, and the room follows it at level 2.
    b.areas = {fixture::AreaDescription{{{"UniqueTransaction", integer(65)}, {"Description", text("Floor")},
                                         {"IsGroup", logical(true)}, {"Level", integer(1)}},
                                        {},
                                        {}},
               fixture::AreaDescription{{{"UniqueTransaction", integer(66)}, {"Description", text("Room")},
                                         {"Level", integer(2)}, {"ParentID", integer(1)}},
                                        {a, n},
                                        {}}};
    // Clearing the trades and replacing the add-ons leaves exactly 150 of additional items, none
    // of it removal protection.
    b.trades.clear();
    b.addons = {{{"Description", text("Debris removal")}, {"RCV", number(150)}, {"remprot", logical(false)}}};
    // Each setting overrides or adds one field of the estimate's values; this is how a case picks
    // its O&P basis and tax options.
    for (const auto& [name, v] : settings)
        fixture::setField(b.values, name, v);
    return c;
}

double field(const char* name)
{
    // Reads the current record of EstimateTable after printing. A missing or null field counts as
    // 0, so stored parts that are absent add nothing.
    db::TField* f = EstimateTable->FindField(name);
    return f && !f->IsNull() ? f->AsFloat() : 0;
}

}  // namespace

TEST(EstimateAreaSummary, ConnectorsHangEachRowFromItsLevelOrFromItsGroup)
{
    ui::RecordingDialogs dialogs;
    AppendixClaim claim;
    auto f = appendixForm(1);
    // With only CBAST ticked, the demo's totals summary must fit on one page.
    f->CBAST->setChecked(true);
    const report::Document doc = estimatetest::printItem(*f);
    ASSERT_EQ(doc.pages.size(), 1u);
    const auto rows = printedRows(doc);
    const auto lines = connectors(doc.pages[0]);
    ASSERT_FALSE(lines.empty());

    // A lookup reports a missing name but still returns null; the ASSERT below stops the test
    // before any null is used.
    auto row = [&](const std::string& name) {
        const PrintedRow* r = rowHolding(rows, name);
        EXPECT_NE(r, nullptr) << name;
        return r;
    };
    // The ground floor, the outside (measured only) and the upper level are the groups of the
    // first level.
    const PrintedRow *main = row("Main Level"), *kitchen = row("Kitchen"), *hall = row("Hallway"),
                     *exterior = row("Exterior"), *roof = row("Roof"), *upper = row("Upper Level"),
                     *bedrooms = row("Bedrooms"), *bedroom = row("Primary bedroom"), *bath = row("Upstairs bath"),
                     *shed = row("Detached shed");
    ASSERT_TRUE(main && kitchen && hall && exterior && roof && upper && bedrooms && bedroom && bath && shed);
    // Descriptions indent by 0.075 in a level from the left margin.
    const double x0 = main->cells[0].x - 0.05 - 0.225;
    EXPECT_NEAR(kitchen->cells[0].x, x0 + 0.05 + 0.3, 1e-6);
    EXPECT_NEAR(bedroom->cells[0].x, x0 + 0.05 + 0.375, 1e-6);
    EXPECT_TRUE(main->cells[0].font.bold);
    EXPECT_FALSE(kitchen->cells[0].font.bold);

    // Each row's tick runs from 0.15 in right of its level's line back to it.
    auto tickOf = [&](const PrintedRow* r, int level) {
        // A level-L tick runs from x0 + 0.075 × (L + 2) back to the level's line at x0 + 0.075 ×
        // L; for level 2 that is x0 + 0.3 to x0 + 0.15.
        const report::Recorded* t = tick(lines, x0 + 0.075 * (level + 2), x0 + 0.075 * level, r->y);
        EXPECT_NE(t, nullptr) << r->cells[0].text;
        return t;
    };
    const auto *tMain = tickOf(main, 1), *tKitchen = tickOf(kitchen, 2), *tHall = tickOf(hall, 2),
               *tExterior = tickOf(exterior, 1), *tRoof = tickOf(roof, 2), *tUpper = tickOf(upper, 1),
               *tBedrooms = tickOf(bedrooms, 2), *tBedroom = tickOf(bedroom, 3), *tBath = tickOf(bath, 2),
               *tShed = tickOf(shed, 1);
    ASSERT_TRUE(tMain && tKitchen && tHall && tExterior && tRoof && tUpper && tBedrooms && tBedroom && tBath && tShed);
    auto riseTo = [&](const report::Recorded* t, int level) {
        // The riser stands on the level's line at the tick's Y. Its y2 is returned, or −1 when
        // none is found, so that the NEAR checks then fail.
        const report::Recorded* r = riser(lines, x0 + 0.075 * level, t->y);
        EXPECT_NE(r, nullptr);
        return r ? r->y2 : -1.0;
    };
    // Kitchen is the row right after Main Level, so the gap between their ticks is one line
    // height.
    const double lh = tKitchen->y - tMain->y;   // one line
    // A group's first member hangs from the group's tick.
    EXPECT_NEAR(riseTo(tKitchen, 2), tMain->y, 1e-6);
    EXPECT_NEAR(riseTo(tRoof, 2), tExterior->y, 1e-6);
    EXPECT_NEAR(riseTo(tBedrooms, 2), tUpper->y, 1e-6);
    EXPECT_NEAR(riseTo(tBedroom, 3), tBedrooms->y, 1e-6);
    // Others reach the top of the row before them on their level.
    EXPECT_NEAR(riseTo(tHall, 2), tKitchen->y - lh * 2 / 3, 1e-6);
    EXPECT_NEAR(riseTo(tExterior, 1), tMain->y - lh * 2 / 3, 1e-6);
    EXPECT_NEAR(riseTo(tUpper, 1), tExterior->y - lh * 2 / 3, 1e-6);
    EXPECT_NEAR(riseTo(tShed, 1), tUpper->y - lh * 2 / 3, 1e-6);
    EXPECT_NEAR(riseTo(tBath, 2), tBedrooms->y - lh * 2 / 3, 1e-6);

    // Only the top-level rows add up.
    std::vector<std::string> totals = demosums::moneyOf(demoprint::demoBuildingLines().all);
    // ESTIMATE TOTALS equals the demo's whole building lines, so rows below level 1 are not added
    // in a second time.
    totals.insert(totals.begin(), "ESTIMATE TOTALS:  ");
    EXPECT_EQ(texts(rowHolding(rows, "ESTIMATE TOTALS:  ")), totals);
    // Kitchen, a level-2 row, still prints the totals of its own lines.
    std::vector<std::string> kitchenRow = demosums::moneyOf(demosums::areaRow(demosums::buildingAreas(), "Kitchen").lines);
    kitchenRow.insert(kitchenRow.begin(), "Kitchen");
    EXPECT_EQ(texts(rowHolding(rows, "Kitchen")), kitchenRow);
    EXPECT_TRUE(estimatetest::pageHas(doc.pages[0], "Building Estimate"));
    EXPECT_TRUE(estimatetest::pageHas(doc.pages[0], "EST. Summary/" + std::string(GetVersionText())));
    EXPECT_TRUE(dialogs.messages.empty());

    // The details: "Ungrouped Areas" joins the groups' level-1 line, its area hangs from it,
    // and the group blocks hang on their level-2 line.
    f->CBAST->setChecked(false);
    f->CBAST2->setChecked(true);
    const report::Document details = estimatetest::printItem(*f);
    ASSERT_EQ(details.pages.size(), 1u);
    const auto drows = printedRows(details);
    const auto dlines = connectors(details.pages[0]);
    const PrintedRow* ungrouped = rowHolding(drows, "Ungrouped Areas");
    const PrintedRow* dshed = rowHolding(drows, "Detached shed");
    const PrintedRow* dupper = rowHolding(drows, "Upper Level");
    const PrintedRow* block = rowHolding(drows, "Totals for <Main Level>");
    ASSERT_TRUE(ungrouped && dshed && dupper && block);
    // Ungrouped Areas sits at the level-1 indent (0.225 past x0 + 0.05), and the block totals rows
    // sit at the level-3 indent (0.375).
    EXPECT_NEAR(ungrouped->cells[0].x, x0 + 0.05 + 0.225, 1e-6);
    EXPECT_NEAR(block->cells[0].x, x0 + 0.05 + 0.375, 1e-6);
    const report::Recorded* tUngrouped = tick(dlines, x0 + 0.225, x0 + 0.075, ungrouped->y);
    const report::Recorded* tDUpper = tick(dlines, x0 + 0.225, x0 + 0.075, dupper->y);
    ASSERT_TRUE(tUngrouped && tDUpper);
    const report::Recorded* up = riser(dlines, x0 + 0.075, tUngrouped->y);
    ASSERT_NE(up, nullptr);
    // A smaller y2 means the riser from Ungrouped Areas ends higher on the page than the Upper
    // Level tick.
    EXPECT_LT(up->y2, tDUpper->y);   // up the level-1 line past the upper level's tick
    // Detached shed, an ungrouped area, is drawn at level 2 under Ungrouped Areas and rises
    // exactly to that row's tick.
    const report::Recorded* tDShed = tick(dlines, x0 + 0.3, x0 + 0.15, dshed->y);
    ASSERT_NE(tDShed, nullptr);
    const report::Recorded* shedUp = riser(dlines, x0 + 0.15, tDShed->y);
    ASSERT_NE(shedUp, nullptr);
    EXPECT_NEAR(shedUp->y2, tUngrouped->y, 1e-6);
    // The block's totals row gets a longer tick, from the level-3 indent back to the level-2 line.
    EXPECT_NE(tick(dlines, x0 + 0.375, x0 + 0.15, block->y), nullptr);
    EXPECT_EQ(texts(rowHolding(drows, "Detached shed")),
              (std::vector<std::string>{"Detached shed", "$180.00", "$18.00", "$162.00"}));
}

TEST(EstimateAreaSummary, GroupBlocksComputeOverheadProfitAndTaxesFromTheEstimatesSettings)
{
    struct Case {
        const char* name;
        Record settings;
        std::vector<std::string> op, salesTax, atp, grand;   // RCV, DEP, ACV; empty: no row
    };
    // Base settings give variable O&P at 10 % overhead and 5 % profit and sales tax of 6.25 % on
    // material only, with no cumulative O&P and no privilege tax; each case changes only the
    // fields it names.
    const Record base{{"IsOPVariable", logical(true)}, {"O_Percent", number(10)}, {"P_Percent", number(5)},
                      {"UseRate", logical(true)},      {"SalesTaxRate", number(6.25)}, {"IncMat", logical(true)},
                      {"IncLab", logical(false)},      {"IncO", logical(false)},       {"IncP", logical(false)},
                      {"IsOPCumulative", logical(false)}, {"ExclOPNRDep", logical(false)}, {"APT_Percent", number(0)}};
    auto with = [&](Record extra) {
        Record r = base;
        for (auto& [n, v] : extra)
            fixture::setField(r, n, v);
        return r;
    };
    // Sales tax on material is 6.25 % of 600, which is 37.50, and 6.25 % of 510, which is 31.875
    // printed as 31.88; the difference of 5.62 is its depreciation.
    const std::vector<std::string> tax = {"$37.50", "$5.62", "$31.88"};
    // With OPBasis 0, O&P is 15 % of RCV 1200 = 180 with no depreciation; with 1, it is 15 % of
    // ACV 1050 = 157.50; with 2, RCV 180 and ACV 157.50 leave 22.50 depreciation. Cumulative
    // profit is 5 % of 1200 + 120, so O&P is 120 + 66 = 186. Taxing O&P adds 180 to both tax
    // bases: 6.25 % of 780 is 48.75 and of 690 is 43.13. The privilege tax row is 2 % of 1200, 150
    // and 1050.
    const std::vector<Case> cases = {
        {"on RCV", with({{"OPBasis", integer(0)}}), {"$180.00", "$0.00", "$180.00"}, tax, {},
         {"$1,417.50", "$155.62", "$1,261.88"}},
        {"on ACV", with({{"OPBasis", integer(1)}}), {"$157.50", "$0.00", "$157.50"}, tax, {},
         {"$1,395.00", "$155.62", "$1,239.38"}},
        {"on each, depreciation apart", with({{"OPBasis", integer(2)}, {"ExclOPNRDep", logical(true)}}),
         {"$180.00", "$22.50", "$157.50"}, tax, {}, {"$1,417.50", "$178.12", "$1,239.38"}},
        {"on each", with({{"OPBasis", integer(2)}}), {"$180.00", "$22.50", "$157.50"}, tax, {},
         {"$1,417.50", "$178.12", "$1,239.38"}},
        {"cumulative", with({{"OPBasis", integer(0)}, {"IsOPCumulative", logical(true)}}),
         {"$186.00", "$0.00", "$186.00"}, tax, {}, {"$1,423.50", "$155.62", "$1,267.88"}},
        {"taxed O&P", with({{"OPBasis", integer(0)}, {"IncO", logical(true)}, {"IncP", logical(true)}}),
         {"$180.00", "$0.00", "$180.00"}, {"$48.75", "$5.62", "$43.13"}, {}, {"$1,428.75", "$155.62", "$1,273.13"}},
        {"privilege tax", with({{"OPBasis", integer(0)}, {"APT_Percent", number(2)}, {"APT_Basis", number(50)}}),
         {"$180.00", "$0.00", "$180.00"}, tax, {"$24.00", "$3.00", "$21.00"}, {"$1,441.50", "$158.62", "$1,282.88"}},
        {"stored amounts only",
         with({{"IsOPVariable", logical(false)}, {"UseRate", logical(false)}, {"O_RCV", number(100)}, {"P_RCV", number(0)},
               {"UserRCV_ST", number(12)}, {"UserACV_ST", number(10)}}),
         {}, {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui::RecordingDialogs dialogs;
        // Each case loads a fresh copy of the floor claim with that case's settings applied.
        AppendixClaim claim(floorClaim(c.settings));
        auto f = appendixForm(1);
        f->CBAST2->setChecked(true);
        const report::Document doc = estimatetest::printItem(*f);
        const auto rows = printedRows(doc);
        // The block totals are the lines alone, 1200, 150 and 1050, whatever the settings.
        EXPECT_EQ(texts(rowHolding(rows, "Totals for <Floor>")),
                  (std::vector<std::string>{"Totals for <Floor>", "$1,200.00", "$150.00", "$1,050.00"}));
        EXPECT_TRUE(rowHolding(rows, "Totals for <Floor>")->cells[0].font.bold);
        // A label with no printed row gives an empty list, which matches a case's empty
        // expectation for "no row".
        auto amounts = [&](const std::string& label) {
            std::vector<std::string> t = texts(rowHolding(rows, label));
            return t.empty() ? t : std::vector<std::string>(t.begin() + 1, t.end());
        };
        EXPECT_EQ(amounts("Contractor O & P for <Floor>"), c.op);
        EXPECT_EQ(amounts("Sales Tax for <Floor>"), c.salesTax);
        EXPECT_EQ(amounts("ATP Tax for <Floor>"), c.atp);
        EXPECT_EQ(amounts("Grand Totals for <Floor>"), c.grand);
        // A group row shows no amounts of its own.
        EXPECT_EQ(texts(rowHolding(rows, "Floor")), std::vector<std::string>{"Floor"});
        // The only room belongs to Floor, so no ungrouped block prints.
        EXPECT_EQ(countText(doc, "Ungrouped Areas"), 0);

        // What the blocks and the additional items leave of the stored totals.
        const double storedRCV = field("RCV") + field("O_RCV") + field("P_RCV") + field("ADD_RCV") + field("ST_RCV") +
                                 field("APT_RCV");
        const double storedACV = field("ACV") + field("O_ACV") + field("P_ACV") + field("ADD_ACV") + field("ST_ACV") +
                                 field("APT_ACV");
        // The printed side is the block's grand total, or the bare lines when no grand row prints,
        // plus the 150 of additional items.
        const double sumRCV = (c.grand.empty() ? 1200 : MoneyTextToFloat(c.grand[0], 2)) + 150;
        const double sumACV = (c.grand.empty() ? 1050 : MoneyTextToFloat(c.grand[2], 2)) + 150;
        EXPECT_EQ(amounts("Estimate Additional Items (Including Tax) :"),
                  (std::vector<std::string>{"$150.00", "$0.00", "$150.00"}));
        // Rounding takes up whatever separates the stored totals from the printed ones, and its
        // depreciation is the difference of the two RCV − ACV gaps.
        EXPECT_EQ(amounts("Rounding Adjustments :"),
                  (std::vector<std::string>{money(storedRCV - sumRCV), money((storedRCV - storedACV) - (sumRCV - sumACV)),
                                            money(storedACV - sumACV)}));
        // The grand total is the stored RCV itself, so block, additional items and rounding add up
        // to it.
        EXPECT_EQ(amounts("ESTIMATE GRAND TOTALS:  ").at(0), money(storedRCV));
        // In the stored-only case, the rounding RCV of 112 is the stored 100 of overhead plus the
        // user's 12 of sales tax.
        if (c.op.empty()) {
            // The stored overhead and the user's sales tax fall to the rounding in full.
            EXPECT_EQ(amounts("Rounding Adjustments :"), (std::vector<std::string>{"$112.00", "$2.00", "$110.00"}));
        }
    }
}

TEST(EstimateAreaSummary, UngroupedAreasLongListsAndDeepLevelsPrintWhole)
{
    ui::RecordingDialogs dialogs;
    fixture::ClaimDescription c = fixture::demoClaim();
    fixture::EstimateDescription& b = *fixture::estimateOfType(c, 2);
    b.areas.clear();
    b.trades.clear();
    // Sixty areas in no group, the last at a level of 25.
    estimatetest::addSixtyRooms(b);
    AppendixClaim claim(c);
    auto f = appendixForm(1);
    f->CBAST->setChecked(true);
    // Both summaries are ticked, so each room should print twice.
    f->CBAST2->setChecked(true);
    const report::Document doc = estimatetest::printItem(*f);
    estimatetest::keepPdf(doc, "LongSummary");
    const auto rows = printedRows(doc);
    // Each summary runs onto exactly one continued page.
    EXPECT_EQ(countText(doc, "ESTIMATE SUMMARY TOTALS (Continued)"), 1);
    EXPECT_EQ(countText(doc, "ESTIMATE SUMMARY DETAILS (Continued)"), 1);
    // Every room appears once in each summary, two times in all.
    for (int i = 1; i <= 60; ++i)
        EXPECT_EQ(countText(doc, "Room " + std::to_string(i)), 2) << i;
    // The deep row is placed at level 20 and still prints.
    const PrintedRow* deep = rowHolding(rows, "Room 60");
    const PrintedRow* first = rowHolding(rows, "Room 1");
    ASSERT_TRUE(deep && first);
    // Room 1 stands at level 1, so an offset of 19 levels places Room 60 at level 20 even though
    // it is stored deeper.
    EXPECT_NEAR(deep->cells[0].x - first->cells[0].x, 0.075 * 19, 1e-6);
    // Level-1 rows only: the deep one is not counted.
    EXPECT_EQ(texts(rowHolding(rows, "ESTIMATE TOTALS:  ")).at(1), "$590.00");
    // All rooms are ungrouped, so their one shared block prints and no group block does.
    EXPECT_EQ(countText(doc, "Ungrouped Areas"), 1);
    EXPECT_EQ(texts(rowHolding(rows, "Totals for Ungrouped Areas")).at(1), "$590.00");
    EXPECT_EQ(countText(doc, "Totals for <"), 0);
    // On the continued page the connectors start below the heading.
    for (std::size_t p = 0; p < doc.pages.size(); ++p) {
        // headerBottom stays 0 on a page without the heading, and there the check only asks for
        // lines below the page's top.
        double headerBottom = 0;
        for (const report::Recorded& t : report::recordedTexts(doc.pages[p]))
            if (t.text == "AREA/GROUP DESCRIPTION")
                headerBottom = t.y;
        // Both ends of each connector must lie below the heading's Y.
        for (const report::Recorded& l : connectors(doc.pages[p]))
            EXPECT_GT(std::min(l.y, l.y2), headerBottom) << "page " << p;
    }
}

// An area without a level stands at the top like a level-1 row: both summaries count it once,
// the details among the ungrouped areas, whether every area, some or none has a level.
TEST(EstimateAreaSummary, AreasWithoutALevelCountAtTheTop)
{
    using fixture::AreaDescription;
    // Each line is material only and recoverable, with ACV equal to RCV less depreciation.
    auto line = [](const char* name, double rcv, double dep) {
        return Record{{"name", text(name)},         {"trade", integer(4)},  {"subtrade", integer(1)},
                      {"Quantity", number(1)},      {"UOM", text("EA")},    {"Mat_RCV", number(rcv)},
                      {"RCV", number(rcv)},         {"Mat_DEP", number(dep)}, {"Depreciation", number(dep)},
                      {"ACV", number(rcv - dep)},   {"Recoverable", logical(true)}};
    };
    // Level 0 leaves the field out.
    auto area = [&](int id, const char* name, int level, bool group, double rcv, double dep) {
        Record values{{"UniqueTransaction", integer(id)}, {"Description", text(name)}};
        if (level > 0)
            values.emplace_back("Level", integer(level));
        // Rows below level 1 get ParentID 1, and a group gets IsGroup with no lines.
        if (level > 1)
            values.emplace_back("ParentID", integer(1));
        if (group)
            values.emplace_back("IsGroup", logical(true));
        return AreaDescription{values, group ? std::vector<Record>{} : std::vector<Record>{line(name, rcv, dep)}, {}};
    };
    // With no level, nothing is grouped and both areas are ungrouped (1200/150/1050). With every
    // level, Porch at level 2 follows the Floor group and only Garage at level 1 is ungrouped
    // (200/50/150). In the mix, Garage without a level counts like level 1.
    const struct {
        const char* name;
        int groupLevel, porchLevel, garageLevel;   // 0: no level; a group only when groupLevel > 0
        std::vector<std::string> ungrouped;        // the "Totals for Ungrouped Areas" amounts
    } cases[] = {
        {"no level", 0, 0, 0, {"$1,200.00", "$150.00", "$1,050.00"}},
        {"every level", 1, 2, 1, {"$200.00", "$50.00", "$150.00"}},
        {"a mix", 1, 2, 0, {"$200.00", "$50.00", "$150.00"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fixture::ClaimDescription claimRows = fixture::demoClaim();
        fixture::EstimateDescription& b = *fixture::estimateOfType(claimRows, 2);
        b.areas.clear();
        if (c.groupLevel > 0)
            b.areas.push_back(area(70, "Floor", c.groupLevel, true, 0, 0));
        b.areas.push_back(area(71, "Porch", c.porchLevel, false, 1000, 100));
        b.areas.push_back(area(72, "Garage", c.garageLevel, false, 200, 50));
        b.trades.clear();
        b.addons.clear();
        // No overhead, profit or tax to compute: the blocks must give back the stored totals.
        for (const auto& [name, v] : Record{{"IsOPVariable", logical(false)}, {"UseRate", logical(false)},
                                            {"O_RCV", number(0)}, {"P_RCV", number(0)}, {"APT_Percent", number(0)}})
            fixture::setField(b.values, name, v);
        ui::RecordingDialogs dialogs;
        AppendixClaim claim(claimRows);
        auto f = appendixForm(1);
        f->CBAST->setChecked(true);
        f->CBAST2->setChecked(true);
        const report::Document doc = estimatetest::printItem(*f);
        const auto rows = printedRows(doc);
        // The totals summary counts each area once, 1000 + 200 = 1200, whichever areas carry a
        // level.
        EXPECT_EQ(texts(rowHolding(rows, "ESTIMATE TOTALS:  ")),
                  (std::vector<std::string>{"ESTIMATE TOTALS:  ", "$1,200.00", "$150.00", "$1,050.00"}));
        EXPECT_EQ(texts(rowHolding(rows, "Totals for Ungrouped Areas")),
                  (std::vector<std::string>{"Totals for Ungrouped Areas", c.ungrouped[0], c.ungrouped[1], c.ungrouped[2]}));
        // With nothing computed or stored beyond the lines, the blocks match the stored totals
        // exactly.
        EXPECT_EQ(texts(rowHolding(rows, "Rounding Adjustments :")),
                  (std::vector<std::string>{"Rounding Adjustments :", "$0.00", "$0.00", "$0.00"}));
        EXPECT_EQ(texts(rowHolding(rows, "ESTIMATE GRAND TOTALS:  ")),
                  (std::vector<std::string>{"ESTIMATE GRAND TOTALS:  ", "$1,200.00", "$150.00", "$1,050.00"}));
        // Each area prints once in each summary.
        EXPECT_EQ(countText(doc, "Porch"), 2);
        EXPECT_EQ(countText(doc, "Garage"), 2);
    }
}
