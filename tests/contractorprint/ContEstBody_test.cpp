#include "EstimateClaim.h"

#include "Fixture.h"
#include "FixtureRows.h"
#include "contractorprint/ContEstBody.h"
#include "contractorprint/ContEstPrint.h"
#include "datastore/Misc_Funcs.h"
#include "datastore/Qjvdata.h"
#include "estimate/PricingDatabase.h"
#include "platform/report/NumberFormat.h"
#include "platform/ui/RecordingDialogs.h"

#include <QCheckBox>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

using estimatetest::EstimateClaim;
using fixture::integer;
using fixture::logical;
using fixture::number;
using fixture::Record;
using fixture::text;

namespace {

double cents(double v)
{
    return std::round(v * 100) / 100;
}

// A material line whose parts add up as the recalculation leaves them.
Record item(const std::string& name, double qty, double unit, Record extra = {})
{
    const double rcv = cents(qty * unit);
    Record r{{"name", text(name)},      {"trade", integer(4)},    {"subtrade", integer(1)},  {"Quantity", number(qty)},
             {"UOM", text("SF")},       {"UCMaterial", number(unit)}, {"UCTotal", number(unit)}, {"Mat_RCV", number(rcv)},
             {"RCV", number(rcv)},      {"Mat_ACV", number(rcv)}, {"ACV", number(rcv)},      {"Recoverable", logical(true)}};
    for (auto& [n, v] : extra)
        fixture::setField(r, n, v);
    return r;
}

fixture::AreaDescription area(std::int64_t id, const char* name, std::int64_t level, bool group,
                              std::vector<Record> lines = {})
{
    return {{{"UniqueTransaction", fixture::integer(id)},
             {"Description", fixture::text(name)},
             {"IsGroup", fixture::logical(group)},
             {"Level", fixture::integer(level)},
             {"ParentID", fixture::integer(0)}},
            std::move(lines),
            {}};
}

// The demo claim with the building's kitchen holding Lines and its other areas none.
fixture::ClaimDescription claimWith(std::vector<Record> lines)
{
    fixture::ClaimDescription c = fixture::demoClaim();
    std::vector<fixture::AreaDescription>& areas = fixture::estimateOfType(c, 2)->areas;
    areas.at(1).lineItems = std::move(lines);
    for (std::size_t a = 2; a < areas.size(); ++a)
        areas[a].lineItems.clear();
    return c;
}

// The form of estimate Id with its body only.
template <class Form = TForm_ContEstPrint>
std::unique_ptr<Form> bodyForm(int id)
{
    auto f = std::make_unique<Form>();
    f->Id = id;
    f->SetupOptions();
    f->CBEst->setChecked(true);
    for (QCheckBox* off : {f->CBCover, f->CBTPage, f->CBAddons, f->CBRemprot, f->CBLessTrades, f->CBTrades, f->CBAST,
                           f->CBAreaDimSum, f->CBSOff})
        off->setChecked(false);
    return f;
}

struct PlainForm : TForm_ContEstPrint {
    PlainForm() : TForm_ContEstPrint(nullptr, false, 0) {}
};

std::vector<report::Recorded> allTexts(const report::Document& doc)
{
    std::vector<report::Recorded> out;
    for (const report::Page& p : doc.pages)
        for (const report::Recorded& r : report::recordedTexts(p))
            if (!r.text.empty())
                out.push_back(r);
    return out;
}

const report::Recorded* find(const std::vector<report::Recorded>& texts, const std::string& what)
{
    for (const report::Recorded& r : texts)
        if (r.text == what)
            return &r;
    return nullptr;
}

int pageOf(const report::Document& doc, const std::string& what);

// The texts on the line of the first text What, left to right, blanks trimmed, empty ones left out.
std::vector<std::string> lineOf(const report::Document& doc, const std::string& what)
{
    const int page = pageOf(doc, what);
    if (page < 0)
        return {};
    const std::vector<report::Recorded> texts = report::recordedTexts(doc.pages[std::size_t(page)]);
    const report::Recorded* at = find(texts, what);
    std::vector<report::Recorded> line;
    for (const report::Recorded& r : texts)
        if (!r.text.empty() && std::fabs(r.y - at->y) < 1e-6)
            line.push_back(r);
    std::sort(line.begin(), line.end(), [](const auto& a, const auto& b) { return a.x < b.x; });
    std::vector<std::string> out;
    for (const report::Recorded& r : line) {
        const std::size_t b = r.text.find_first_not_of(' ');
        if (b != std::string::npos)
            out.push_back(r.text.substr(b));
    }
    return out;
}

int pageOf(const report::Document& doc, const std::string& what)
{
    for (std::size_t i = 0; i < doc.pages.size(); ++i)
        if (estimatetest::pageHas(doc.pages[i], what))
            return int(i);
    return -1;
}

// A figure with this many decimals ("56.0"); money as the body prints it ("$1,248.00").
std::string fixed(double v, int decimals)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, v);
    return text;
}
std::string money(double v) { return report::formatNumber("%m", std::round(v * 100) / 100); }

std::string joined(const std::vector<std::string>& v)
{
    std::string out;
    for (const std::string& s : v)
        out += "[" + s + "]";
    return out;
}

}  // namespace

// --- Area headers --------------------------------------------------------------------------

TEST(ContEstAreaHeader, TheHeaderShowsGroupsNameSectionsAndMeasuresOfEachAreaKind)
{
    ui::RecordingDialogs dialogs;
    EstimateClaim claim;
    auto f = bodyForm<PlainForm>(1);
    for (QCheckBox* on : {f->CBMain, f->CBUOMs, f->CBNotes, f->CBGnotes})
        on->setChecked(true);
    const report::Document doc = estimatetest::printItem(*f);
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.messages.front().text;
    EXPECT_EQ(lineOf(doc, "Main Grouping:"), (std::vector<std::string>{"Main Grouping:", "Main Level"}));
    EXPECT_EQ(lineOf(doc, "Kitchen"), (std::vector<std::string>{"Area Name:", "Kitchen"}));
    const auto texts = allTexts(doc);
    ASSERT_NE(find(texts, "Area Name:"), nullptr);
    EXPECT_TRUE(find(texts, "Area Name:")->font.bold);
    // The roof: 20 squares with 10 % waste; the chimney takes its squares off.
    EXPECT_EQ(lineOf(doc, "Total Squares:"),
              (std::vector<std::string>{"Total Squares:", "11.75", "SQ  ", "(10.68 with 10.00% waste)"}));
    EXPECT_EQ(lineOf(doc, "Chimney(DEDUCT):"),
              (std::vector<std::string>{"Chimney(DEDUCT):", "-0.12", "SQ  ", "(Rectangle: 4' x 3' )"}));
    EXPECT_EQ(lineOf(doc, "Front door(DEDUCT):").at(2), "SF  ");
    EXPECT_EQ(lineOf(doc, "Total Wall SQFT:"), (std::vector<std::string>{"Total Wall SQFT:", "628.00", "SF"}));
    // Room sections: the room's own line, indented sections, the measured-only closet.
    EXPECT_NE(find(texts, "14' x 12' x 8' - (10' High At 6' )"), nullptr);
    EXPECT_NE(find(texts, "2 @ 3' x 4' (Sill Height: 3' )"), nullptr);
    // The closet's measured walls and the kitchen's stored figures, as the demo rows hold them.
    fixture::ClaimDescription demo = fixture::demoClaim();
    fixture::EstimateDescription& building = *fixture::estimateOfType(demo, 2);
    const fixture::Record& closetRow =
        *fixture::rowWith(fixture::areaNamed(building, "Hallway")->sections, "Description", fixture::text("Linen closet"));
    // Its floor, walls, ceiling and perimeters as typed, in one line, those it has only.
    std::string closetWalls;
    const char* labels[] = {" Floor SF", " Wall SF", " Ceiling SF", " Lower LF", " Upper LF"};
    for (int i = 0; i < 5; ++i)
        if (const double v = fixture::fieldNumber(closetRow, "M" + std::to_string(i + 1)); v != 0)
            closetWalls += (closetWalls.empty() ? "" : ", ") + fixed(v, 1) + labels[i];
    ASSERT_NE(fixture::fieldNumber(closetRow, "M2"), 0);
    EXPECT_NE(find(texts, closetWalls), nullptr) << closetWalls;
    const std::vector<std::string> closet = lineOf(doc, closetWalls);
    ASSERT_EQ(closet.size(), 2u);
    EXPECT_EQ(closet[0].rfind("Linen closet ....", 0), 0u) << closet[0];
    const fixture::Record& kitchen = fixture::areaNamed(building, "Kitchen")->values;
    EXPECT_EQ(lineOf(doc, "Lower Perimeter:"),
              (std::vector<std::string>{"Lower Perimeter:", fixed(fixture::fieldNumber(kitchen, "LowerPerimeter"), 2), "LF",
                                        "Floor SF:", fixed(fixture::fieldNumber(kitchen, "FloorSQFT"), 2), "SF",
                                        "Wall SF:", fixed(fixture::fieldNumber(kitchen, "WallSQFT"), 2), "SF"}));
    // Condensed pages carry the Condensed form id; Formal ones the estimate's.
    EXPECT_NE(find(texts, "Form CEST-1/" + GetVersionText()), nullptr);
    f = bodyForm<PlainForm>(1);
    f->RGFormat->SetItemIndex(1);
    const auto formal = allTexts(estimatetest::printItem(*f));
    EXPECT_NE(find(formal, "Form EST-1/" + GetVersionText()), nullptr);
    EXPECT_EQ(find(formal, "Form CEST-1/" + GetVersionText()), nullptr);
}

TEST(ContEstAreaHeader, PageBreakAreasStartsEachAreaOnItsOwnPageButNotAnEmptyOne)
{
    ui::RecordingDialogs dialogs;
    EstimateClaim claim;
    auto f = bodyForm<PlainForm>(1);
    // Page Break Areas goes with the Formal format.
    f->RGFormat->SetItemIndex(1);
    f->FormalConfirmed = true;
    f->CBCover->setChecked(false);
    f->CBTPage->setChecked(false);
    f->CBBreak->setChecked(true);
    const report::Document doc = estimatetest::printItem(*f);
    EXPECT_EQ(pageOf(doc, "Kitchen"), 0);
    EXPECT_EQ(pageOf(doc, "Hallway"), 1);
    EXPECT_EQ(pageOf(doc, "Laundry"), 2);
}

TEST(ContEstAreaHeader, AHeaderTallerThanAPageIsCondensedWithAWarning)
{
    ui::RecordingDialogs dialogs;
    std::string notes;
    for (int i = 1; i <= 120; ++i)
        notes += "Area note " + std::to_string(i) + "\r\n";
    fixture::ClaimDescription c = claimWith({item("Drywall", 120, 2.5)});
    fixture::setField(fixture::estimateOfType(c, 2)->areas.at(1).values, "notes", fixture::blob(notes));
    EstimateClaim claim(c);
    auto f = bodyForm<PlainForm>(1);
    f->CBNotes->setChecked(true);
    const report::Document doc = estimatetest::printItem(*f);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text,
              "Header Larger Than Printable Area, Printing Condensed Header.\nArea: Main Level : Kitchen");
    EXPECT_EQ(lineOf(doc, "Main Level : Kitchen"), (std::vector<std::string>{"Area Name:", "Main Level : Kitchen"}));
    EXPECT_EQ(pageOf(doc, "Area note 1"), -1);
    EXPECT_GE(pageOf(doc, "Drywall"), 0);
}

TEST(ContEstAreaHeader, AHeaderNeverEndsAPageWithoutItsFirstRow)
{
    ui::RecordingDialogs dialogs;
    // The kitchen grows a line at a time, so that the hallway's header meets every place near
    // the foot of the first page (it goes over between 22 and 23 lines); wherever it lands, its
    // one line is on its page.
    bool crossed = false;
    for (int n = 18; n <= 26; ++n) {
        std::vector<Record> lines;
        for (int i = 1; i <= n; ++i)
            lines.push_back(item("Kitchen line " + std::to_string(i), 10, 1));
        fixture::ClaimDescription c = claimWith(std::move(lines));
        fixture::estimateOfType(c, 2)->areas.at(2).lineItems = {item("Hall line", 40, 0.4)};
        EstimateClaim claim(c);
        auto f = bodyForm<PlainForm>(1);
        f->CBMain->setChecked(true);
        f->CBUOMs->setChecked(true);
        const report::Document doc = estimatetest::printItem(*f);
        const int header = pageOf(doc, "Hallway");
        ASSERT_GE(header, 0) << n;
        EXPECT_EQ(pageOf(doc, "Hall line"), header) << n << " kitchen lines";
        crossed = crossed || header > 0;
    }
    EXPECT_TRUE(crossed);   // the sweep took the header over a page end
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.messages.front().text;
}

// --- Line items ----------------------------------------------------------------------------

TEST(ContEstLineItems, TheOptionsDecideARowsCells)
{
    // Remove drywall: its square feet of labour at 0.55; trade 4.1.
    fixture::ClaimDescription demo = fixture::demoClaim();
    fixture::AreaDescription& kitchen = *fixture::areaNamed(*fixture::estimateOfType(demo, 2), "Kitchen");
    const fixture::Record& removal = *fixture::rowWith(kitchen.lineItems, "name", fixture::text("Remove drywall"));
    const std::string qty = fixed(fixture::fieldNumber(removal, "Quantity"), 1);
    const std::string rcv = money(fixture::fieldNumber(removal, "RCV"));
    // Its number: the body prints in screen order, by price-list item (a line of none first),
    // and the kitchen's lines are the estimate's first.
    int number = 1;
    for (const fixture::Record& l : kitchen.lineItems)
        number += fixture::fieldInteger(l, "Unique", 0) < fixture::fieldInteger(removal, "Unique", 0);
    const struct {
        const char* name;
        std::function<void(TForm_ContEstPrint&)> set;
        std::vector<std::string> cells;
    } cases[] = {
        {"plain", [](TForm_ContEstPrint&) {}, {qty, "SF", "Remove drywall", "$0.55", rcv}},
        {"numbered", [](TForm_ContEstPrint& f) { f.CBNum->setChecked(true); },
         {std::to_string(number), qty, "SF", "Remove drywall", "$0.55", rcv}},
        {"trade codes", [](TForm_ContEstPrint& f) { f.CBCSI->setChecked(true); },
         {qty, "SF", "Remove drywall", "$0.55", rcv, "4.1"}},
        {"no unit cost", [](TForm_ContEstPrint& f) { f.CBNoUnitCost->setChecked(true); },
         {qty, "SF", "Remove drywall", rcv}},
        {"blanks", [](TForm_ContEstPrint& f) { f.Cop_Blanks->setChecked(true); }, {qty, "SF", "Remove drywall"}},
        {"lines", [](TForm_ContEstPrint& f) { f.Cop_lines->setChecked(true); },
         {qty, "SF", "Remove drywall", std::string(14, '_'), std::string(14, '_')}},
        {"total cost parts", [](TForm_ContEstPrint& f) {
             f.CBELM->setChecked(true);
             f.RBTC->setChecked(true);
         },
         {qty, "SF", "Remove drywall", "$0.55", rcv, rcv}},
        {"zero parts printed", [](TForm_ContEstPrint& f) {
             f.CBELM->setChecked(true);
             f.RBTC->setChecked(true);
             f.CBZeros->setChecked(true);
         },
         {qty, "SF", "Remove drywall", "$0.55", rcv, "$0.00", "$0.00", rcv}},
        {"unit cost parts", [](TForm_ContEstPrint& f) {
             f.CBELM->setChecked(true);
             f.RBUC->setChecked(true);
         },
         {qty, "SF", "Remove drywall", "$0.55", "$0.55", rcv}},
    };
    for (const auto& c : cases) {
        ui::RecordingDialogs dialogs;
        EstimateClaim claim;
        auto f = bodyForm<PlainForm>(1);
        c.set(*f);
        const report::Document doc = estimatetest::printItem(*f);
        EXPECT_EQ(joined(lineOf(doc, "Remove drywall")), joined(c.cells)) << c.name;
        EXPECT_TRUE(dialogs.messages.empty()) << c.name;
    }
}

TEST(ContEstLineItems, TheAreaTotalsLineCarriesThePartsWithTotalCost)
{
    ui::RecordingDialogs dialogs;
    EstimateClaim claim;
    auto f = bodyForm<PlainForm>(1);
    f->CBELM->setChecked(true);
    f->RBTC->setChecked(true);
    const report::Document doc = estimatetest::printItem(*f);
    // The kitchen's labour, material and equipment parts and its whole, as its lines hold them.
    fixture::ClaimDescription demo = fixture::demoClaim();
    const fixture::AreaDescription& kitchen = *fixture::areaNamed(*fixture::estimateOfType(demo, 2), "Kitchen");
    auto sum = [&](const char* field) {
        double v = 0;
        for (const fixture::Record& line : kitchen.lineItems)
            v += fixture::fieldNumber(line, field);
        return money(v);
    };
    EXPECT_EQ(joined(lineOf(doc, "Totals For Kitchen")),
              joined({"Totals For Kitchen", sum("Lab_RCV"), sum("Mat_RCV"), sum("Equip_RCV"), sum("RCV")}));
    f = bodyForm<PlainForm>(1);
    f->CBELM->setChecked(true);
    f->RBUC->setChecked(true);
    EXPECT_EQ(joined(lineOf(estimatetest::printItem(*f), "Totals For Kitchen")),
              joined({"Totals For Kitchen", sum("RCV")}));
}

TEST(ContEstLineItems, AWrappedDescriptionHasItsQuantityFirstAndItsMoneyLast)
{
    ui::RecordingDialogs dialogs;
    // Narrowed by the labour columns the description takes three lines.
    const std::string name = "Remove and replace the water damaged base cabinets along the north wall, with the "
                             "toe kicks";
    EstimateClaim claim(claimWith({item(name, 2.5, 40)}));
    auto f = bodyForm<PlainForm>(1);
    f->CBELM->setChecked(true);
    f->RBTC->setChecked(true);
    const report::Document doc = estimatetest::printItem(*f);
    ASSERT_GE(pageOf(doc, "2.5"), 0);
    const auto texts = report::recordedTexts(doc.pages[std::size_t(pageOf(doc, "2.5"))]);
    const report::Recorded* quantity = find(texts, "2.5");
    const report::Recorded* amount = find(texts, "$100.00");
    ASSERT_TRUE(quantity && amount);
    int descriptionLines = 0;
    double last = 0;
    for (const report::Recorded& r : texts)
        if (r.x > quantity->x2 + 0.3 && r.x < quantity->x2 + 1.5 && r.y >= quantity->y - 1e-6 &&
            r.y <= amount->y + 1e-6) {
            ++descriptionLines;
            last = std::max(last, r.y);
        }
    EXPECT_EQ(descriptionLines, 3);
    EXPECT_GT(amount->y, quantity->y);
    EXPECT_NEAR(last, amount->y, 1e-6);
    EXPECT_EQ(joined(lineOf(doc, "2.5")), joined({"2.5", "SF", lineOf(doc, "2.5").at(2)}));
}

TEST(ContEstLineItems, ARowThatDoesNotFitMovesWholeBelowTheContinuationAndHeadings)
{
    ui::RecordingDialogs dialogs;
    std::vector<Record> lines;
    for (int i = 1; i <= 60; ++i)
        lines.push_back(item("Line " + std::to_string(i), 1, 1,
                             {{"notes", fixture::blob("First note line\r\nSecond note line\r\nThird note line")},
                              {"PrintNotes", logical(true)}}));
    fixture::ClaimDescription c = fixture::demoClaim();
    fixture::estimateOfType(c, 2)->areas = {area(85, "Main", 1, true), area(86, "Floor 1", 2, true),
                                            area(87, "Den", 3, false, lines)};
    EstimateClaim claim(c);
    auto f = bodyForm<PlainForm>(1);
    f->CBNum->setChecked(true);
    f->CBUnotes->setChecked(true);
    const report::Document doc = estimatetest::printItem(*f);
    ASSERT_GE(doc.pages.size(), 2u);
    EXPECT_EQ(lineOf(doc, "Main Grouping:"), (std::vector<std::string>{"Main Grouping:", "Main"}));
    EXPECT_EQ(lineOf(doc, "Sub-group #1:"), (std::vector<std::string>{"Sub-group #1:", "Floor 1"}));
    EXPECT_EQ(lineOf(doc, "Den"), (std::vector<std::string>{"Area Name:", "Den"}));
    // Each item whole on its page with its notes, numbered once.
    const auto texts = allTexts(doc);
    for (int i = 1; i <= 60; ++i) {
        const std::string label = "Line " + std::to_string(i);
        const int page = pageOf(doc, label);
        ASSERT_GE(page, 0) << i;
        const auto onPage = report::recordedTexts(doc.pages[std::size_t(page)]);
        const report::Recorded* n = find(onPage, label);
        int notes = 0;
        for (const report::Recorded& r : onPage)
            if (r.text.find("note line") != std::string::npos && r.y > n->y && r.y < n->y + 0.6)
                ++notes;
        EXPECT_EQ(notes, 3) << i;
        EXPECT_EQ(lineOf(doc, label).front(), std::to_string(i));
    }
    EXPECT_EQ(std::count_if(texts.begin(), texts.end(), [](const auto& r) { return r.text == "60"; }), 1);
    // The next page: the continuation line, the headings, then the items.
    const auto second = report::recordedTexts(doc.pages[1]);
    const report::Recorded* cont = find(second, "Main : Floor 1 : Den - continued...");
    const report::Recorded* heading = find(second, "Quantity");
    ASSERT_TRUE(cont && heading);
    EXPECT_LT(cont->y, heading->y);
    for (const report::Recorded& r : second)
        if (r.text.rfind("Line ", 0) == 0) {
            EXPECT_GT(r.y, heading->y) << r.text;
        }
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.messages.front().text;
}

TEST(ContEstLineItems, WallTextsFollowTheUnitCodeAndTheArea)
{
    ui::RecordingDialogs dialogs;
    fixture::ClaimDescription c = fixture::demoClaim();
    for (fixture::AreaDescription& a : fixture::estimateOfType(c, 2)->areas)
        for (const auto& [field, value] : a.values)
            if (field == "Description" && value.isText() && value.text() == "Front elevation")
                a.lineItems.push_back(item("Paint siding", 380, 1,
                                           {{"UOMCode", integer(3)}, {"Walls", number(100)}, {"Height", number(8)}}));
    EstimateClaim claim(c);
    auto f = bodyForm<PlainForm>(1);
    f->CBWall->setChecked(true);
    const auto texts = allTexts(estimatetest::printItem(*f));
    EXPECT_NE(find(texts, "Paint walls, two coats (100.0%/8.0')"), nullptr);
    EXPECT_NE(find(texts, "Paint siding (100.0%)"), nullptr);
    f = bodyForm<PlainForm>(1);
    EXPECT_NE(find(allTexts(estimatetest::printItem(*f)), "Paint walls, two coats"), nullptr);
}

namespace {

struct DemoPriceLists {
    explicit DemoPriceLists(const std::filesystem::path& databaseFolder)
    {
        for (const fixture::PricingDatabaseDescription& d : fixture::demoPricingDatabases())
            fixture::writePricingDatabase(databaseFolder, d);
        DBRegistry = new TQJVDBRegistry(databaseFolder.string(), "QUELDA", "QUELDA", "QUELDA", "QUELDA");
    }
    ~DemoPriceLists()
    {
        estimate::FreePricingObjects();
        delete DBRegistry;
        DBRegistry = nullptr;
    }
};

}  // namespace

TEST(ContEstLineItems, MarkersShowPriceListDifferencesOrOverrides)
{
    ui::RecordingDialogs dialogs;
    // The list's unit costs at the demo estimate's factors: 101 remove 0.53, 102 replace 1.58,
    // 103 replace 0.79.
    EstimateClaim claim(claimWith({item("Same as listed", 10, 0.53, {{"Unique", integer(101)}, {"Scope", integer(1)}}),
                                   item("Below the list", 10, 1.50, {{"Unique", integer(102)}, {"Scope", integer(2)}}),
                                   item("Above the list", 10, 0.90, {{"Unique", integer(103)}, {"Scope", integer(2)}}),
                                   item("Near the list", 10, 0.7905, {{"Unique", integer(103)}, {"Scope", integer(2)}}),
                                   item("Not listed", 10, 2, {{"Unique", integer(999)}, {"Scope", integer(2)}}),
                                   item("Overridden", 10, 2, {{"DBUCMaterial", number(1.5)}})}));
    const DemoPriceLists lists(claim.databaseFolder);
    auto f = bodyForm<PlainForm>(1);
    f->CBGMT->setChecked(true);
    const report::Document doc = estimatetest::printItem(*f);
    ASSERT_TRUE(estimate::PricingTree && estimate::PricingTree->Count() > 0);
    auto markerOf = [&](const report::Document& d, const std::string& name) {
        for (const std::string& cell : lineOf(d, name))
            if (cell == "+" || cell == "-" || cell == "*")
                return cell;
        return std::string();
    };
    EXPECT_EQ(markerOf(doc, "Same as listed"), "");
    EXPECT_EQ(markerOf(doc, "Below the list"), "-");
    EXPECT_EQ(markerOf(doc, "Above the list"), "+");
    EXPECT_EQ(markerOf(doc, "Near the list"), "");
    EXPECT_EQ(markerOf(doc, "Not listed"), "");
    EXPECT_EQ(markerOf(doc, "Overridden"), "");
    // Without the audit the column shows overrides.
    f = bodyForm<PlainForm>(1);
    f->CBor->setChecked(true);
    const report::Document overrides = estimatetest::printItem(*f);
    EXPECT_EQ(markerOf(overrides, "Overridden"), "*");
    EXPECT_EQ(markerOf(overrides, "Below the list"), "");
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.messages.front().text;
}

TEST(ContEstLineItems, ContentsItemsListTheirDetailLinesInOrder)
{
    ui::RecordingDialogs dialogs;
    EstimateClaim claim;
    auto f = bodyForm<PlainForm>(2);
    f->CBUnotes->setChecked(true);
    f->CBWall->setChecked(true);
    const report::Document doc = estimatetest::printItem(*f);
    const auto texts = allTexts(doc);
    EXPECT_NE(find(texts, "Description"), nullptr);
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"MAKE:", "Ovenline"},  {"MODEL #:", "MW-900"}, {"SERIAL #:", "OV19-44821"},        {"YEAR:", "2019"},
        {"SOURCE:", "Appliance Depot"}, {"REPLACES:", ""}, {"MODEL #:", "MW-700"}, {"YEAR:", "2012"},
        {"NOTES:", "Smoke inside the cavity; not cleanable."}};
    double lastY = -1;
    std::size_t from = 0;
    for (const auto& [label, value] : expected) {
        const report::Recorded* r = nullptr;
        for (std::size_t i = from; i < texts.size() && !r; ++i)
            if (texts[i].text == label && texts[i].y > lastY) {
                r = &texts[i];
                from = i + 1;
            }
        ASSERT_NE(r, nullptr) << label;
        lastY = r->y;
        std::string onLine;
        for (const report::Recorded& t : texts)
            if (std::fabs(t.y - r->y) < 1e-6 && t.x > r->x)
                onLine += t.text;
        EXPECT_EQ(onLine, value) << label;
        EXPECT_EQ(r->font.bold, label == "REPLACES:") << label;
    }
    // Numbered from 1; the tax-free dish set is marked.
    EXPECT_EQ(lineOf(doc, "Microwave oven").front(), "1");
    EXPECT_NE(find(texts, "Dish set, 12 pieces  *"), nullptr);
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.messages.front().text;
}

// --- Area totals ---------------------------------------------------------------------------

namespace {

// Adds Offset to the sums after every printed row, as rounding in a row would.
struct OffsetForm : TForm_ContEstPrint {
    OffsetForm() : TForm_ContEstPrint(nullptr, false, 0) {}
    double offset = 0;
    void DetailShell1RowPrint(report::TBaseReport& r) override
    {
        TForm_ContEstPrint::DetailShell1RowPrint(r);
        AreaLinesRCV += offset;
    }
};

// Renumbers the hallway after the totals model is built, so the model has no totals for it.
struct RenumberingForm : TForm_ContEstPrint {
    RenumberingForm() : TForm_ContEstPrint(nullptr, false, 0) {}
    std::string folder;
    void BeginItem() override
    {
        TForm_ContEstPrint::BeginItem();
        db::TTable areas;
        areas.SetDatabaseName(folder);
        areas.SetTableName("Areas.db");
        areas.Open();
        ASSERT_TRUE(areas.Locate("Description", {db::Variant(std::string("Hallway"))}));
        areas.Edit();
        areas.FieldByName("UniqueTransaction").SetAsInteger(99);
        areas.Post();
        areas.Close();
    }
};

}  // namespace

TEST(ContEstAreaTotals, TheCheckAllowsLessThanATenthOfACentAndFailsOnceOtherwise)
{
    for (const double offset : {0.0, 0.0005, 0.002}) {
        ui::RecordingDialogs dialogs;
        EstimateClaim claim(claimWith({item("Drywall", 120, 2.5)}));
        auto f = bodyForm<OffsetForm>(1);
        f->offset = offset;
        const report::Document doc = estimatetest::printItem(*f);
        if (offset < 0.001) {
            EXPECT_TRUE(dialogs.messages.empty()) << offset;
        } else {
            ASSERT_EQ(dialogs.messages.size(), 1u) << offset;
            EXPECT_EQ(dialogs.messages[0].text, AreaTotalsErrorText());
            EXPECT_EQ(dialogs.messages[0].text.rfind("An error has been encountered with this Estimate.\nPlease Exit ", 0),
                      0u);
        }
        EXPECT_EQ(joined(lineOf(doc, "Totals For Kitchen")), joined({"Totals For Kitchen", "$300.00"})) << offset;
        // An area without line items totals 0.
        EXPECT_EQ(joined(lineOf(doc, "Totals For Hallway")), joined({"Totals For Hallway", "$0.00"})) << offset;
    }
}

TEST(ContEstAreaTotals, AnAreaTheTotalsModelLacksFailsItsCheckAndPrintsItsSums)
{
    ui::RecordingDialogs dialogs;
    EstimateClaim claim(claimWith({item("Drywall", 120, 2.5)}));
    auto f = bodyForm<RenumberingForm>(1);
    f->folder = claim.claimFolder.string();
    const report::Document doc = estimatetest::printItem(*f);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, AreaTotalsErrorText());
    EXPECT_EQ(joined(lineOf(doc, "Totals For Hallway")), joined({"Totals For Hallway", "$0.00"}));
}
