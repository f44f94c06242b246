/*
 * Prints demo claims whose building kitchen and hallway are given chosen line items, then checks
 * the recorded page output for line rows, area totals and area headers. item builds a line whose
 * RCV, depreciation and ACV agree to the cent, claimWith places such lines in the two areas and
 * empties the rest, and buildingForm switches every optional section off so only the estimate body
 * prints. Tests then find recorded texts by exact value or prefix and compare their positions,
 * fonts and pages, and count the dialog messages raised. A few small form subclasses hook a single
 * step of the print (a row, the start of the item, an area header) to skew a sum, renumber an area
 * or record the lines left.
 */
#include "EstimateClaim.h"

#include "DemoMedia.h"
#include "Fixture.h"
#include "FixtureRows.h"
#include "estimateprint/AreaDimensions.h"
#include "estimateprint/EstimatePrint.h"
#include "datastore/Qjvdata.h"
#include "estimate/PricingDatabase.h"
#include "platform/ui/RecordingDialogs.h"

#include <QCheckBox>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using estimatetest::EstimateClaim;
using fixture::integer;
using fixture::logical;
using fixture::number;
using fixture::Record;
using fixture::text;

namespace {

// Rounds to the cent so expected texts match, e.g. 300.004 becomes 300.00.
double cents(double v)
{
    return std::round(v * 100) / 100;
}

// A material line whose parts add up as the recalculation leaves them.
Record item(const std::string& name, double qty, double unit, int depPercent, Record extra = {})
{
    // RCV and depreciation are rounded separately and ACV is their difference: 120 × 2.5 = 300.00,
    // 10 % of it 30.00, ACV 270.00; material and total fields carry the same values.
    const double rcv = cents(qty * unit), dep = cents(rcv * depPercent / 100);
    Record r{{"name", text(name)},       {"trade", integer(4)},           {"subtrade", integer(1)},
             {"Quantity", number(qty)},  {"UOM", text("sf")},             {"UCMaterial", number(unit)},
             {"UCTotal", number(unit)},  {"Mat_RCV", number(rcv)},        {"RCV", number(rcv)},
             {"Mat_DEP", number(dep)},   {"Depreciation", number(dep)},   {"Mat_ACV", number(rcv - dep)},
             {"ACV", number(rcv - dep)}, {"Recoverable", logical(true)},  {"DepreciationPercent", integer(depPercent)}};
    // Each extra field overwrites every field of the same name, or is appended when there is none,
    // so callers can both change and add fields.
    for (auto& [n, v] : extra) {
        bool replaced = false;
        for (auto& [m, w] : r)
            if (m == n) {
                w = v;
                replaced = true;
            }
        if (!replaced)
            r.emplace_back(n, v);
    }
    return r;
}

// The demo claim with the building's kitchen holding Lines, the hallway Hall and its other
// areas none.
fixture::ClaimDescription claimWith(std::vector<Record> lines, std::vector<Record> hall = {})
{
    // Area 0 keeps its demo content; every area after the hallway loses its lines, so only the two
    // given lists print.
    fixture::ClaimDescription c = fixture::demoClaim();
    c.estimates.at(0).areas.at(1).lineItems = std::move(lines);
    c.estimates.at(0).areas.at(2).lineItems = std::move(hall);
    for (std::size_t a = 3; a < c.estimates.at(0).areas.size(); ++a)
        c.estimates.at(0).areas[a].lineItems.clear();
    return c;
}

// The building estimate with format 0 and costs 0, Estimate on, every closing section, pass,
// picture and disclaimer off and all Flags cleared, so each test turns on only what it examines.
std::unique_ptr<TForm_EstimatePrint> buildingForm()
{
    auto f = std::make_unique<TForm_EstimatePrint>(nullptr, false, 0);
    f->Id = 1;
    f->SetupOptions();
    f->RGFormat->SetItemIndex(0);
    f->RGCosts->SetItemIndex(0);
    f->CBEst->setChecked(true);
    for (QCheckBox* off : {f->CBCover, f->CBTPage, f->CBAddons, f->CBRemprot, f->CBLessTrades, f->CBTrades, f->CBAST,
                           f->CBAST2, f->CBAreaDimSum, f->CBMold, f->CBNonmold, f->CBAreaPics, f->CBDisclaimer})
        off->setChecked(false);
    f->Flags.fill(false);
    return f;
}

// Texts of all pages in page order, for lookups that do not care which page holds a text.
std::vector<report::Recorded> allTexts(const report::Document& doc)
{
    std::vector<report::Recorded> out;
    for (const report::Page& p : doc.pages)
        for (const report::Recorded& r : report::recordedTexts(p))
            out.push_back(r);
    return out;
}

// The first text equal to What (or, with Prefix, starting with it).
const report::Recorded* find(const std::vector<report::Recorded>& texts, const std::string& what, bool prefix = false)
{
    // Returns null when nothing matches; callers check before using the result.
    for (const report::Recorded& r : texts)
        if (prefix ? r.text.rfind(what, 0) == 0 : r.text == what)
            return &r;
    return nullptr;
}

// Zero-based index of the first page holding what, or -1; tests use -1 to show a text was not
// printed at all.
int pageOf(const report::Document& doc, const std::string& what)
{
    for (std::size_t i = 0; i < doc.pages.size(); ++i)
        if (estimatetest::pageHas(doc.pages[i], what))
            return int(i);
    return -1;
}

}  // namespace

// --- Line items ----------------------------------------------------------------------------

TEST(EstimateLineRows, AWrappedDescriptionHasItsQuantityFirstAndItsMoneyLast)
{
    ui::RecordingDialogs dialogs;
    // 118 characters, three lines of the description column.
    const std::string longName =
        "Remove and replace the water-damaged drywall of the north and east walls up to four feet with bead, tape "
        "and compound";
    // One line of 120 sf at 2.50 with 10 % depreciation: RCV 300.00, DEP 30.00, ACV 270.00.
    EstimateClaim claim(claimWith({item(longName, 120, 2.5, 10)}));
    auto f = buildingForm();
    const report::Document doc = estimatetest::printItem(*f);
    const auto texts = allTexts(doc);
    // The quantity prints with one decimal and the unit in capitals.
    const report::Recorded* qty = find(texts, "120.0 SF");
    const report::Recorded* rcv = find(texts, "$300.00");
    const report::Recorded* first = find(texts, "Remove and replace", true);
    ASSERT_TRUE(qty && rcv && first);
    // The quantity shares the first description line's y.
    EXPECT_NEAR(qty->y, first->y, 1e-6);
    // Three lines: the money on the third.
    std::vector<double> lines;
    // Gathers texts in the description's column from its first line down to the money row; three
    // of them means the money sits on the third wrapped line.
    for (const report::Recorded& r : texts)
        if (r.x >= first->x - 1e-6 && r.x <= first->x + 1e-6 && r.y >= first->y - 1e-6 && r.y < rcv->y + 1e-6)
            lines.push_back(r.y);
    EXPECT_EQ(lines.size(), 3u);
    // The money row is more than 0.2 in below the first line.
    EXPECT_GT(rcv->y, first->y + 0.2);
    EXPECT_NE(find(texts, "$30.00"), nullptr);
    EXPECT_NE(find(texts, "$270.00"), nullptr);
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.messages.front().text;
}

TEST(EstimateLineRows, UnitCostOptionsDecideTheMoneyCells)
{
    // Per unit-cost option, texts that must and must not appear: 0 prints the figures, 1 none of
    // them, 2 runs of 14 and 8 underscores and no unit cost or RCV.
    const struct {
        int costs;
        std::vector<std::string> present, absent;
    } cases[] = {
        {0, {"$2.50", "$300.00", "$270.00", "$40.00", "10.0%"}, {std::string(14, '_')}},
        {1, {}, {"$2.50", "$300.00", "$270.00", "10.0%"}},
        {2, {std::string(14, '_'), std::string(8, '_')}, {"$2.50", "$300.00"}},
    };
    for (const auto& c : cases) {
        ui::RecordingDialogs dialogs;
        // A line without depreciation shows an empty DEP cell and its ACV.
        EstimateClaim claim(claimWith({item("Drywall", 120, 2.5, 10), item("Primer", 16, 2.5, 0)}));
        auto f = buildingForm();
        f->RGCosts->SetItemIndex(c.costs);
        // fDep is set in every case so the case 0 list can check the 10.0% text.
        f->Flags[TForm_EstimatePrint::fDep] = true;
        const auto texts = allTexts(estimatetest::printItem(*f));
        for (const std::string& p : c.present)
            EXPECT_NE(find(texts, p), nullptr) << c.costs << " " << p;
        for (const std::string& a : c.absent)
            EXPECT_EQ(find(texts, a), nullptr) << c.costs << " " << a;
        if (c.costs == 0) {
            // The line without depreciation: its ACV, no DEP of 0, no % of 0.
            const report::Recorded* acv = find(texts, "$40.00");
            ASSERT_NE(acv, nullptr);
            // On Primer's row neither a zero DEP amount nor a zero percentage is printed.
            for (const report::Recorded& r : texts)
                if (std::fabs(r.y - acv->y) < 1e-6) {
                    EXPECT_TRUE(r.text != "$0.00" && r.text != "0.0%") << r.text;
                }
        }
        // Each case has its own RecordingDialogs, so messages do not carry over between cases.
        EXPECT_TRUE(dialogs.messages.empty()) << c.costs;
    }
}

TEST(EstimateLineRows, NonRecoverableDepreciationIsBoldWhenAsked)
{
    ui::RecordingDialogs dialogs;
    // Drywall's 30.00 depreciation is non-recoverable; Primer's 16 × 2.50 at 20 % gives a
    // recoverable 8.00.
    EstimateClaim claim(claimWith({item("Drywall", 120, 2.5, 10, {{"Recoverable", logical(false)}}),
                                   item("Primer", 16, 2.5, 20)}));
    auto f = buildingForm();
    f->CBrec->setChecked(true);
    const auto texts = allTexts(estimatetest::printItem(*f));
    ASSERT_NE(find(texts, "$30.00"), nullptr);
    ASSERT_NE(find(texts, "$8.00"), nullptr);
    // With CBrec on only the non-recoverable amount is bold.
    EXPECT_TRUE(find(texts, "$30.00")->font.bold);
    EXPECT_FALSE(find(texts, "$8.00")->font.bold);
}

TEST(EstimateLineRows, WallTextsFollowTheUnitCodeAndTheArea)
{
    ui::RecordingDialogs dialogs;
    // The three kitchen lines share Walls 50 and Height 8 and differ only in UOMCode; the fourth,
    // with 40 and 9, goes to the hallway.
    Record walls = item("Paint", 10, 1, 0, {{"UOMCode", integer(3)}, {"Walls", number(50)}, {"Height", number(8)}});
    Record percent = item("Trim", 10, 1, 0, {{"UOMCode", integer(1)}, {"Walls", number(50)}, {"Height", number(8)}});
    Record none = item("Prime", 10, 1, 0, {{"UOMCode", integer(5)}, {"Walls", number(50)}, {"Height", number(8)}});
    Record elevation = item("Siding", 10, 1, 0, {{"UOMCode", integer(3)}, {"Walls", number(40)}, {"Height", number(9)}});
    fixture::ClaimDescription c = claimWith({walls, percent, none}, {elevation});
    // Marks the hallway as both roof and elevation.
    c.estimates.at(0).areas.at(2).values.insert(c.estimates.at(0).areas.at(2).values.end(),
                                                {{"IsRoof", logical(true)}, {"IsElevation", logical(true)}});
    EstimateClaim claim(c);
    auto f = buildingForm();
    f->Flags[TForm_EstimatePrint::fWall] = true;
    const auto texts = allTexts(estimatetest::printItem(*f));
    // Code 3 appends the percentage and height, code 1 the percentage alone and code 5 nothing; in
    // the roof-and-elevation hallway code 3 shows only its percentage.
    EXPECT_NE(find(texts, "Paint (50.0% / 8.0')"), nullptr);
    EXPECT_NE(find(texts, "Trim (50.0%)"), nullptr);
    EXPECT_NE(find(texts, "Prime"), nullptr);
    EXPECT_NE(find(texts, "Siding (40.0%)"), nullptr);
}

TEST(EstimateLineRows, MarkersShowCustomItemsAndOverrides)
{
    ui::RecordingDialogs dialogs;
    // Custom and Listed differ only in Unique; Override's DBUCMaterial 8 differs from its unit
    // cost 10, while Kept's 10 equals it.
    EstimateClaim claim(claimWith({item("Custom", 1, 10, 0, {{"Unique", integer(150000)}}),
                                   item("Listed", 1, 10, 0, {{"Unique", integer(200000)}}),
                                   item("Override", 1, 10, 0, {{"Unique", integer(1200)}, {"DBUCMaterial", number(8)}}),
                                   item("Kept", 1, 10, 0, {{"Unique", integer(1201)}, {"DBUCMaterial", number(10)}})}));
    auto f = buildingForm();
    f->Flags[TForm_EstimatePrint::fCustItem] = true;
    f->Flags[TForm_EstimatePrint::fOr] = true;
    const report::Document doc = estimatetest::printItem(*f);
    const auto texts = allTexts(doc);
    // Markers on the money line of their item.
    auto markerOf = [&](const std::string& name) {
        const report::Recorded* n = find(texts, name);
        // out keeps the last marker found on the name's row, with a b suffix when bold, and stays
        // empty if the name or a marker is missing.
        std::string out;
        for (const report::Recorded& r : texts)
            if (n && std::fabs(r.y - n->y) < 1e-6 && (r.text == "C" || r.text == "*"))
                out = r.text + (r.font.bold ? "b" : "");
        return out;
    };
    // Only the custom item and the overridden price are marked, both in bold.
    EXPECT_EQ(markerOf("Custom"), "Cb");
    EXPECT_EQ(markerOf("Listed"), "");
    EXPECT_EQ(markerOf("Override"), "*b");
    EXPECT_EQ(markerOf("Kept"), "");
}

namespace {

// The demo's pricing databases in the claim's database folder, the registry over them for as
// long as it lives.
struct DemoPriceLists {
    // Writes each demo pricing database into the folder and points the global DBRegistry at a new
    // registry over it.
    explicit DemoPriceLists(const std::filesystem::path& databaseFolder)
    {
        for (const fixture::PricingDatabaseDescription& d : fixture::demoPricingDatabases())
            fixture::writePricingDatabase(databaseFolder, d);
        DBRegistry = new TQJVDBRegistry(databaseFolder.string(), "QUELDA", "QUELDA", "QUELDA", "QUELDA");
    }
    // Frees the pricing objects before the registry and resets the global, so later tests find no
    // registry.
    ~DemoPriceLists()
    {
        estimate::FreePricingObjects();
        delete DBRegistry;
        DBRegistry = nullptr;
    }
};

}  // namespace

TEST(EstimateLineRows, ThePriceListAuditMarksUnitCostsAboveAndBelowTheList)
{
    ui::RecordingDialogs dialogs;
    // The list's unit costs at the demo estimate's factors (labour 100 %, material 98 %): 101
    // remove 0.011 h at the crew's 48.50, so 0.53; 102 replace 0.022 h and 0.52 material, so
    // 1.58; 103 replace 0.012 h and 0.21, so 0.79.
    EstimateClaim claim(claimWith({item("Same as listed", 10, 0.53, 0, {{"Unique", integer(101)}, {"Scope", integer(1)}}),
                                   item("Below the list", 10, 1.50, 0, {{"Unique", integer(102)}, {"Scope", integer(2)}}),
                                   item("Above the list", 10, 0.90, 0, {{"Unique", integer(103)}, {"Scope", integer(2)}}),
                                   item("Not listed", 10, 2, 0, {{"Unique", integer(999)}, {"Scope", integer(2)}}),
                                   item("Custom", 10, 2, 0, {{"Unique", integer(150000)}})}));
    // The lists must exist before the print so the audit can look the items up; they are freed
    // when lists leaves scope at the end of the test.
    const DemoPriceLists lists(claim.databaseFolder);
    auto f = buildingForm();
    f->CBGMT->setChecked(true);
    f->Flags[TForm_EstimatePrint::fCustItem] = true;   // the audit takes the column over
    const auto texts = allTexts(estimatetest::printItem(*f));
    // The print loaded a non-empty pricing tree from the demo lists.
    ASSERT_TRUE(estimate::PricingTree && estimate::PricingTree->Count() > 0);
    auto markerOf = [&](const std::string& name) {
        const report::Recorded* n = find(texts, name);
        std::string out;
        for (const report::Recorded& r : texts)
            if (n && std::fabs(r.y - n->y) < 1e-6 && (r.text == "+" || r.text == "-" || r.text == "C"))
                out = r.text + (r.font.bold ? "b" : "");
        return out;
    };
    // At its list price of 0.53 a line gets no mark; 1.50 under the listed 1.58 gets a bold minus
    // and 0.90 over 0.79 a bold plus; an unlisted Unique and a custom item get none, the custom C
    // included.
    EXPECT_EQ(markerOf("Same as listed"), "");
    EXPECT_EQ(markerOf("Below the list"), "-b");
    EXPECT_EQ(markerOf("Above the list"), "+b");
    EXPECT_EQ(markerOf("Not listed"), "");
    EXPECT_EQ(markerOf("Custom"), "");
    EXPECT_TRUE(find(texts, "*") != nullptr);   // the column's caption
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.messages.front().text;
}

TEST(EstimateLineRows, AnItemThatDoesNotFitMovesWholeUnderCaptionsAndTheContinuedHeader)
{
    ui::RecordingDialogs dialogs;
    // Sixty one-dollar lines, each with three printed note lines, more than one page holds.
    std::vector<Record> lines;
    for (int i = 1; i <= 60; ++i)
        lines.push_back(item("Line " + std::to_string(i), 1, 1, 0,
                             {{"notes", fixture::blob("First note line\r\nSecond note line\r\nThird note line")},
                              {"PrintNotes", logical(true)}}));
    EstimateClaim claim(claimWith(lines));
    auto f = buildingForm();
    f->Flags[TForm_EstimatePrint::fUNotes] = true;
    const report::Document doc = estimatetest::printItem(*f);
    ASSERT_GE(doc.pages.size(), 2u);
    // Every item stands on one page with its three notes lines.
    for (int i = 1; i <= 60; ++i) {
        // An item's name and its notes within 0.6 in below it share a page, so no item is split
        // across a break.
        const int page = pageOf(doc, "Line " + std::to_string(i));
        ASSERT_GE(page, 0) << i;
        const auto texts = report::recordedTexts(doc.pages[std::size_t(page)]);
        const report::Recorded* name = find(texts, "Line " + std::to_string(i));
        int notes = 0;
        for (const report::Recorded& r : texts)
            if (r.text.find("note line") != std::string::npos && r.y > name->y && r.y < name->y + 0.6)
                ++notes;
        EXPECT_GE(notes, 3) << i;
    }
    // The second page starts with the continued header and the captions.
    EXPECT_TRUE(estimatetest::pageHas(doc.pages[1], "Main Level : Kitchen - Continued..."));
    EXPECT_TRUE(estimatetest::pageHas(doc.pages[1], "Quantity"));
    // Its box is closed on top: a rule across the header's cells just above its line.
    const auto second = report::recordedTexts(doc.pages[1]);
    const report::Recorded* continued = find(second, "Main Level : Kitchen - Continued...");
    ASSERT_NE(continued, nullptr);
    bool topRule = false;
    for (const report::Recorded& r : report::recordPage(doc.pages[1]))
        topRule = topRule || (r.kind == report::Recorded::Kind::Line && std::fabs(r.y - r.y2) < 1e-6 &&
                              r.y < continued->y - 0.1 && r.y > continued->y - 0.4 && std::min(r.x, r.x2) < 0.6 &&
                              std::max(r.x, r.x2) > 7.9);
    EXPECT_TRUE(topRule);
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.messages.front().text;
}

TEST(EstimateLineRows, TheFirstItemOfEachAreaHasCaptionsAboveIt)
{
    ui::RecordingDialogs dialogs;
    // Two kitchen lines and one hallway line, all on the first page.
    EstimateClaim claim(claimWith({item("Kitchen line", 1, 1, 0), item("Second kitchen line", 1, 1, 0)},
                                  {item("Hall line", 1, 1, 0)}));
    auto f = buildingForm();
    const report::Document doc = estimatetest::printItem(*f);
    ASSERT_EQ(pageOf(doc, "Kitchen line"), 0);
    ASSERT_EQ(pageOf(doc, "Hall line"), 0);
    const auto texts = report::recordedTexts(doc.pages[0]);
    std::vector<double> captions;
    // Collects the y of each Description caption; one per area is expected.
    for (const report::Recorded& r : texts)
        if (r.text == "Description")
            captions.push_back(r.y);
    ASSERT_EQ(captions.size(), 2u);
    const double kitchen = find(texts, "Kitchen line")->y, second = find(texts, "Second kitchen line")->y,
                 hall = find(texts, "Hall line")->y;
    // The first captions sit above the kitchen's first line; the second come after its second line
    // and above the hallway's, so the second kitchen line had none of its own.
    EXPECT_LT(captions[0], kitchen);
    EXPECT_GT(captions[1], second);
    EXPECT_LT(captions[1], hall);
    EXPECT_LT(find(texts, "Hallway")->y, captions[1]);   // below the area's header
}

TEST(EstimateLineRows, OverlongNotesOfAPagesFirstItemAreCutWithOneWarning)
{
    ui::RecordingDialogs dialogs;
    // 150 note lines on one item, more than a page holds under it.
    std::string notes;
    for (int i = 1; i <= 150; ++i)
        notes += "Note line " + std::to_string(i) + "\r\n";
    EstimateClaim claim(claimWith({item("Long notes", 1, 1, 0, {{"notes", fixture::blob(notes)}, {"PrintNotes", logical(true)}})}));
    auto f = buildingForm();
    f->Flags[TForm_EstimatePrint::fUNotes] = true;
    const report::Document doc = estimatetest::printItem(*f);
    // One warning, the last note line dropped, and the item's name on the same page as its first
    // note.
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "Notes on a single item too long, truncated.");
    EXPECT_EQ(pageOf(doc, "Note line 150"), -1);
    EXPECT_EQ(pageOf(doc, "Long notes"), pageOf(doc, "Note line 1"));
}

TEST(EstimateLineRows, TheNonMoldPassSkipsANearlyWholeMoldItemOnlyAtTheStartOfAnArea)
{
    // 10 against 10.0005: within the first item's tolerance, outside the later items'.
    auto mold = [](const std::string& name) {
        return item(name, 10, 1, 0, {{"MQuantity", number(10.0005)}});
    };
    ui::RecordingDialogs dialogs;
    EstimateClaim claim(claimWith({mold("First"), item("Plain", 5, 1, 0), mold("Later")}));
    auto f = buildingForm();
    // Estimate off and the non-mold pass on, so only the pass prints lines.
    f->CBEst->setChecked(false);
    f->CBNonmold->setChecked(true);
    const report::Document doc = estimatetest::printItem(*f);
    // The first item, whose mold quantity 10.0005 counts as its whole 10, is left out; the later
    // item with the same figures prints, as does the plain one.
    EXPECT_EQ(pageOf(doc, "First"), -1);
    EXPECT_GE(pageOf(doc, "Plain"), 0);
    EXPECT_GE(pageOf(doc, "Later"), 0);
}

TEST(EstimateLineRows, WithoutEstimateTheOrdinaryRunPrintsNoLineItem)
{
    // The contents estimate starts with a room, not a group: its items are in range at once.
    ui::RecordingDialogs dialogs;
    EstimateClaim claim(fixture::demoClaim());
    // The contents estimate with Estimate off and the total page on, so the document has pages but
    // no body lines.
    auto f = std::make_unique<TForm_EstimatePrint>(nullptr, false, 0);
    f->Id = 2;
    f->SetupOptions();
    f->CBEst->setChecked(false);
    f->CBTPage->setChecked(true);
    const report::Document doc = estimatetest::printItem(*f);
    ASSERT_FALSE(doc.pages.empty());   // the Total Page
    // A demo contents item is not printed.
    EXPECT_EQ(pageOf(doc, "Microwave oven"), -1);
}

TEST(EstimateLineRows, ContentsItemsListTheirIdentificationInOrder)
{
    ui::RecordingDialogs dialogs;
    fixture::ClaimDescription c = fixture::demoClaim();
    // One contents item carrying make, model, serial, year, source, the replaced model and year,
    // notes and features, with print flags for notes and features.
    Record tv{{"name", text("Television")},        {"Quantity", number(1)},        {"UCMaterial", number(500)},
              {"UCTotal", number(500)},            {"Mat_RCV", number(500)},       {"RCV", number(500)},
              {"ACV", number(500)},                {"Mat_ACV", number(500)},       {"Make", text("Vistra")},
              {"Model", text("V55")},              {"Serial", text("SN123")},      {"isRXD", logical(true)},
              {"Year", integer(2022)},             {"Source", text("Outlet")},     {"OrigModel", text("V50")},
              {"OrigYear", integer(2018)},         {"notes", fixture::blob("Wall mounted")}, {"PrintNotes", logical(true)},
              {"Features", fixture::blob("Smart, 4K")},     {"PrintFeatures", logical(true)}};
    c.estimates.at(1).areas.at(0).lineItems = {tv};
    EstimateClaim claim(c);
    auto f = std::make_unique<TForm_EstimatePrint>(nullptr, false, 0);
    f->Id = 2;
    f->SetupOptions();
    for (QCheckBox* off : {f->CBCover, f->CBTPage, f->CBAddons, f->CBRemprot, f->CBLessTrades, f->CBTrades, f->CBAST,
                           f->CBAST2, f->CBAreaDimSum, f->CBDisclaimer})
        off->setChecked(false);
    f->CBEst->setChecked(true);
    // The two flags let the notes and the features print.
    f->Flags[TForm_EstimatePrint::fUNotes] = true;
    f->Flags[TForm_EstimatePrint::fRXDFeatures] = true;
    const auto texts = allTexts(estimatetest::printItem(*f));
    const std::vector<std::string> expected = {"MAKE : Vistra",  "MODEL # :V55", "SERIAL # : SN123", "YEAR : 2022",
                                               "SOURCE : Outlet", "REPLACES : ",  "MODEL # : V50",    "YEAR : 2018",
                                               "NOTES : ",       "Wall mounted", "FEATURES : ",     "Smart, 4K"};
    double lastY = -1;
    // Each expected text must exist and sit below the previous one, so the list fixes the print
    // order.
    for (const std::string& e : expected) {
        const report::Recorded* r = find(texts, e);
        ASSERT_NE(r, nullptr) << e;
        EXPECT_GT(r->y, lastY) << e;
        lastY = r->y;
    }
    // The REPLACES label stands out in bold.
    EXPECT_TRUE(find(texts, "REPLACES : ")->font.bold);
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.messages.front().text;
}

// --- Area totals ---------------------------------------------------------------------------

TEST(EstimateAreaTotals, TheTotalsLineFollowsTheUnitCostOptionAndTheFormat)
{
    // Format and unit-cost option per case, and whether the kitchen's totals line appears: only
    // with costs 0, in format 0 and in format 2.
    const struct {
        int format, costs;
        bool totals;
    } cases[] = {{0, 0, true}, {0, 1, false}, {0, 2, false}, {2, 0, true}, {2, 1, false}};
    for (const auto& c : cases) {
        ui::RecordingDialogs dialogs;
        EstimateClaim claim(claimWith({item("Drywall", 120, 2.5, 10)}));
        auto f = buildingForm();
        f->RGFormat->SetItemIndex(c.format);
        f->RGCosts->SetItemIndex(c.costs);
        const auto texts = allTexts(estimatetest::printItem(*f));
        EXPECT_EQ(find(texts, "Totals For Kitchen") != nullptr, c.totals) << c.format << " " << c.costs;
        EXPECT_TRUE(dialogs.messages.empty()) << c.format << " " << c.costs;
    }
}

namespace {

// A form whose lines add Offset to the printed RCV of every area.
class OffsetForm : public TForm_EstimatePrint {
public:
    OffsetForm() : TForm_EstimatePrint(nullptr, false, 0) {}
    // Zero leaves the printed sum as the rows made it.
    double offset = 0;

protected:
    // Runs the real row printer first, then adds offset to the area's running RCV, so the printed
    // sum drifts from the totals by offset per line.
    void DetailShell1RowPrint(report::TBaseReport& r) override
    {
        TForm_EstimatePrint::DetailShell1RowPrint(r);
        AreaRCVSum += offset;
    }
};

}  // namespace

TEST(EstimateAreaTotals, TheCheckAllowsLessThanATenthOfACent)
{
    // Offsets of 0.0005 and 0.002 for the ordinary run and for the non-mold pass; only the larger
    // one, above a tenth of a cent, may raise the check's message.
    const struct {
        bool nonMold;
        double offset;
        std::string message;
    } cases[] = {
        {false, 0.0005, ""},
        {false, 0.002, "Please check the Quantity and Unit Cost for all line items in area : Kitchen"},
        {true, 0.0005, ""},
        {true, 0.002, "Please Exit "},
    };
    for (const auto& c : cases) {
        ui::RecordingDialogs dialogs;
        // The drywall line has 20 of its 120 in mold, so it also prints in the non-mold pass,
        // where its offset applies too.
        EstimateClaim claim(claimWith({item("Drywall", 120, 2.5, 10, {{"MQuantity", number(20)},
                                                                     {"MRCV", number(50)},
                                                                     {"MMat_RCV", number(50)},
                                                                     {"MACV", number(50)},
                                                                     {"MMat_ACV", number(50)}})}));
        OffsetForm f;
        f.Id = 1;
        f.SetupOptions();
        for (QCheckBox* off : {f.CBCover, f.CBTPage, f.CBAddons, f.CBRemprot, f.CBLessTrades, f.CBTrades, f.CBAST,
                               f.CBAST2, f.CBAreaDimSum, f.CBMold, f.CBNonmold})
            off->setChecked(false);
        // Each case runs exactly one of the two: the ordinary body or the non-mold pass.
        f.CBEst->setChecked(!c.nonMold);
        f.CBNonmold->setChecked(c.nonMold);
        f.offset = c.offset;
        estimatetest::printItem(f);
        if (c.message.empty()) {
            // The streamed front() is only evaluated when the expectation fails, so an empty
            // message list is never read.
            EXPECT_TRUE(dialogs.messages.empty()) << c.offset << " " << dialogs.messages.front().text;
        } else {
            // Once for the kitchen (the hallway has no lines and no offset).
            ASSERT_EQ(dialogs.messages.size(), 1u) << c.offset;
            EXPECT_NE(dialogs.messages[0].text.find(c.message), std::string::npos) << dialogs.messages[0].text;
        }
    }
}

namespace {

// A form whose totals model is built before the hallway is renumbered, so that the model has no
// totals for the area the body prints.
class RenumberingForm : public TForm_EstimatePrint {
public:
    explicit RenumberingForm(std::string Folder) : TForm_EstimatePrint(nullptr, false, 0), folder(std::move(Folder)) {}
    std::string folder;
    // After the base BeginItem, sets the hallway's UniqueTransaction to 99 through a separate
    // table; ASSERT_TRUE returns from this method early if the hallway is not found.
    void BeginItem() override
    {
        TForm_EstimatePrint::BeginItem();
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

TEST(EstimateAreaTotals, AnAreaTheTotalsModelLacksFailsItsCheckOnceAndPrintsItsSums)
{
    ui::RecordingDialogs dialogs;
    EstimateClaim claim(claimWith({item("Drywall", 120, 2.5, 10)}));
    RenumberingForm f(claim.claimFolder.string());
    f.Id = 1;
    f.SetupOptions();
    for (QCheckBox* off : {f.CBCover, f.CBTPage, f.CBAddons, f.CBRemprot, f.CBLessTrades, f.CBTrades, f.CBAST,
                           f.CBAST2, f.CBAreaDimSum, f.CBMold, f.CBNonmold})
        off->setChecked(false);
    f.CBEst->setChecked(true);
    const auto texts = allTexts(estimatetest::printItem(f));
    // One message, naming the hallway.
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_NE(dialogs.messages[0].text.find("area : Hallway"), std::string::npos) << dialogs.messages[0].text;
    // The kitchen's totals and the hallway's printed sums follow.
    EXPECT_NE(find(texts, "Totals For Kitchen"), nullptr);
    const report::Recorded* label = find(texts, "Totals For Hallway");
    ASSERT_NE(label, nullptr);
    // The hallway has no lines, so its totals row shows its printed sums as three $0.00 cells.
    int zeros = 0;
    for (const report::Recorded& r : texts)
        if (std::fabs(r.y - label->y) < 1e-6 && r.text == "$0.00")
            ++zeros;
    EXPECT_EQ(zeros, 3);
}

// --- Area headers --------------------------------------------------------------------------

TEST(EstimateAreaHeader, DimensionAndShapeTextsOfEachWording)
{
    using namespace estimateprint;
    // The three wordings are compared on the same measures.
    const DimensionWording est = EstimateDimensionWording(), cont = ContractorDimensionWording(),
                           work = WorkOrderDimensionWording();
    // Builds measures of a section type with up to five values in m and a vaulted flag.
    auto room = [](int type, std::array<double, 5> m, bool vaulted = false) {
        SectionMeasures s;
        s.type = type;
        s.m = m;
        s.vaulted = vaulted;
        return s;
    };
    // Each case gives the line count and the first and second lines' texts; a fractional foot
    // shows inches, e.g. 12.5 becomes 12' 6.0", while a zero leading measure, all-zero measures or
    // type 99 give no lines.
    const struct {
        SectionMeasures s;
        const DimensionWording* w;
        int lines;
        std::string first, second;
    } cases[] = {
        {room(100, {12.5, 10, 8}), &est, 1, "12' 6.0\" x 10' x 8'", ""},
        {room(100, {12.5, 10, 8, 10, 6}, true), &est, 2, "12' 6.0\" x 10' x 8'", "(10' High at 6' )"},
        {room(100, {12.5, 10, 8, 10, 6}, true), &cont, 1, "12' 6.0\" x 10' x 8' - (10' High At 6' )", ""},
        {room(101, {12, 10, 8}), &est, 1, "12' x 10' x 8'", ""},
        {room(102, {3, 6.5, 0.5, 3, 6}), &est, 2, "3' x 6' 6.0\" x 0' 6.0\"", "Opening: 3' x 6'"},
        {room(102, {3, 6.5, 0.5}), &est, 1, "3' x 6' 6.0\" x 0' 6.0\"", ""},
        {room(102, {3, 6, 1, 2, 4}), &cont, 1, "3' x 6' x 1'", "2' x 4'"},
        {room(103, {3, 3, 4, 2.5}), &est, 1, "3 @ 3' x 4' (Sill @ 2' 6.0\")", ""},
        {room(103, {1, 3, 4, 2.5}), &est, 1, "3' x 4' (Sill @ 2' 6.0\")", ""},
        {room(103, {2, 3, 4, 2.5}), &cont, 1, "2 @ 3' x 4' (Sill Height: 2' 6.0\" )", ""},
        {room(104, {2, 3, 7}), &est, 1, "2 @ 3' x 7'", ""},
        {room(105, {6, 4}), &est, 1, "6' x 4'", ""},
        {room(106, {6, 4, 2}), &est, 1, "6' x 4' x 2'", ""},
        {room(106, {6, 4, 2}), &cont, 1, "6' x 2' x 4'", ""},
        {room(106, {6, 4}), &est, 1, "6' x 4'", ""},
        {room(107, {120, 300, 120, 44, 44}), &est, 2, "120.0 FSF, 300.0 WSF, 120.0 CSF", "44.0 LLF, 44.0 ULF"},
        {room(107, {120, 0, 120, 0, 0}), &cont, 1, "120.0 Floor SF, 120.0 Ceiling SF", ""},
        {room(107, {0, 0, 0, 0, 0}), &est, 0, "", ""},
        {room(101, {0, 10, 8}), &est, 0, "", ""},
        {room(99, {10, 10, 8}), &est, 0, "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DimensionLineCount(c.s, *c.w), c.lines) << c.first;
        EXPECT_EQ(AreaDimensionText(c.s, 1, *c.w), c.first);
        EXPECT_EQ(AreaDimensionText(c.s, 2, *c.w), c.second) << c.first;
    }
    // Each figure is cut to 20 characters; the composed line never is.
    const std::string wide = AreaDimensionText(room(101, {1e12, 1e12, 1e12}), 1, est);
    // Each 1e12 figure prints as 13 digits and a foot mark, 14 characters, and the two " x " add
    // 6: 48 in all.
    EXPECT_EQ(wide.size(), 3 * 14u + 6);
    // 1e15 + 0.5 would print as 16 digits, a foot mark and " 6.0\"", 22 characters; cut to 20 it
    // ends at "6.".
    EXPECT_EQ(AreaDimensionText(room(101, {1e15 + 0.5, 1, 1}), 1, est), "1000000000000000' 6. x 1' x 1'");

    // Measures for the roof and elevation texts: two dimensions of 40 and 25, 10 squares and 120
    // wall sf.
    SectionMeasures roof;
    roof.type = 1;
    roof.m = {40, 25};
    roof.roofingSquares = 10;
    roof.wallSqft = 120;
    const ElevationDimensions r = ElevationDimensionText(roof, false, est);
    // The value is right-aligned in ten characters with two decimals, and the unit is padded to
    // five.
    EXPECT_EQ(r.value, "     10.00");
    EXPECT_EQ(r.unit, " SQ  ");
    EXPECT_EQ(r.shape, "(Rectangle: 40' x 25' )");
    // With the second argument true the text switches from squares to wall sf.
    const ElevationDimensions e = ElevationDimensionText(roof, true, est);
    EXPECT_EQ(e.value, "    120.00");
    EXPECT_EQ(e.unit, " SF  ");
    roof.type = 9;
    EXPECT_EQ(ElevationDimensionText(roof, false, est).shape, "(Silo: 40' Diameter, 25' High)");
    EXPECT_EQ(ElevationDimensionText(roof, false, work).shape, "");   // no silo on the work order
    roof.type = 12;
    EXPECT_EQ(ElevationDimensionText(roof, true, est).shape, "(Opening: 40' x 25' )");
    roof.type = 4;
    // On the work order the triangle's shape text is preceded by the squares and their unit.
    EXPECT_EQ(ElevationDimensionText(roof, false, work).shape, "10.00 SQ  (Triangle: 40' x 25' High)");
    // The work-order wording indents by two spaces and keeps 78 characters, 80 in all; the
    // estimate wording leaves a short line as it is.
    EXPECT_EQ(DimensionLine(std::string(100, 'x'), work), "  " + std::string(78, 'x'));
    EXPECT_EQ(DimensionLine("abc", est), "abc");
}

TEST(EstimateAreaHeader, TheFullHeaderShowsGroupsNotesDimensionsAndTheFloorShape)
{
    ui::RecordingDialogs dialogs;
    fixture::ClaimDescription c = claimWith({item("Drywall", 120, 2.5, 10)});
    // Notes on the kitchen and on its group, area 0, both printed with CBNotes and CBGnotes.
    c.estimates.at(0).areas.at(1).values.emplace_back("notes", fixture::blob("Smoke damage on all walls."));
    c.estimates.at(0).areas.at(0).values.emplace_back("notes", fixture::blob("Ground floor of the house."));
    EstimateClaim claim(c);
    auto f = buildingForm();
    f->CBMain->setChecked(true);
    f->CBNotes->setChecked(true);
    f->CBGnotes->setChecked(true);
    f->CBUOMs->setChecked(true);
    f->ckbx_Include_Diagram->setChecked(true);
    const report::Document doc = estimatetest::printItem(*f);
    const report::Page& page = doc.pages.at(0);
    // The floor figures follow the kitchen's 14' x 12': 168.00 sf and 168 / 9 = 18.67 sy.
    for (const char* t : {"Main Grouping:", "Main Level", "Estimate Section:", "Kitchen", "Smoke damage on all walls.",
                          "Ground floor of the house.", "14' x 12' x 8'", "Floor SF:", "168.00", "Floor SY:", "18.67"})
        EXPECT_TRUE(estimatetest::pageHas(page, t)) << t;
    // The floor shape: drawn right of the dimension lines, left margin + 5 on, below the
    // "Estimate Section:" line and above the line items.
    const auto texts = report::recordedTexts(page);
    const double section = find(texts, "Estimate Section:")->y;
    const double items = find(texts, "Drywall")->y;
    int shapeLines = 0;
    // Counts lines, polylines and polygons from x = 5.5 (left margin 0.5 + 5) between the section
    // line and the first item.
    for (const report::Recorded& r : report::recordPage(page))
        if ((r.kind == report::Recorded::Kind::Line || r.kind == report::Recorded::Kind::Polyline ||
             r.kind == report::Recorded::Kind::Polygon) &&
            std::min(r.x, r.x2) >= 5.5 - 1e-6 && r.y > section && r.y < items)
            ++shapeLines;
    EXPECT_GT(shapeLines, 0);
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.messages.front().text;
}

TEST(EstimateAreaHeader, InTheDetailedFormatAHeaderNeverEndsAPageWithoutItsFirstRow)
{
    ui::RecordingDialogs dialogs;
    // A Detailed row is a block of about two inches: the kitchen grows a block at a time, so
    // that the hallway's header meets the foot of the first page; wherever it lands, its one
    // line is on its page.
    bool crossed = false;
    // The kitchen grows from one to six Detailed items; in every run the hallway's header and its
    // only line must share a page.
    for (int n = 1; n <= 6; ++n) {
        std::vector<Record> lines;
        for (int i = 1; i <= n; ++i)
            lines.push_back(item("Kitchen line " + std::to_string(i), 10, 1, 10));
        EstimateClaim claim(claimWith(std::move(lines), {item("Hall line", 40, 0.4, 10)}));
        auto f = buildingForm();
        f->RGFormat->SetItemIndex(2);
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

// The demo's first area stands under a group, whose two empty closing lines put nothing on the
// page: the first area's header, however tall, is not sent on from a page that holds nothing
// but the page header.
TEST(EstimateAreaHeader, TheDetailedEstimateStartsOnItsFirstPage)
{
    ui::RecordingDialogs dialogs;
    EstimateClaim claim;
    auto f = buildingForm();
    f->RGFormat->SetItemIndex(2);
    // Every header extra on, so the first area's header is tall.
    for (QCheckBox* on : {f->CBMain, f->CBUOMs, f->CBAreaPics, f->CBNotes, f->CBGnotes})
        on->setChecked(true);
    const report::Document doc = estimatetest::printItem(*f);
    ASSERT_GE(doc.pages.size(), 2u);
    EXPECT_TRUE(estimatetest::pageHas(doc.pages[0], "Estimate Section:"));
    EXPECT_TRUE(estimatetest::pageHas(doc.pages[0], "Quality"));   // with its first row's captions
    // Each page carries a header or a row's captions, so no page holds only the page header.
    for (std::size_t p = 0; p < doc.pages.size(); ++p)
        EXPECT_TRUE(estimatetest::pageHas(doc.pages[p], "Estimate Section:") ||
                    estimatetest::pageHas(doc.pages[p], "Quality"))
            << "page " << p + 1 << " holds no part of the estimate";
}

TEST(EstimateAreaHeader, TheFloorShapeFillsItsBoxBesideTheDimensionLines)
{
    // A vaulted kitchen with a door and a pair of windows (five dimension lines, fewer than the
    // box's), and the same with twenty more doors, whose lines outgrow the 1.5 in box. Its door
    // swings out, so that its leaf stands in the room the outline keeps on that side for it:
    // the drawing then reaches the edges of the extent it is scaled to.
    for (const int windows : {0, 20}) {
        // SCOPED_TRACE labels each failure with the number of extra doors.
        SCOPED_TRACE(windows);
        ui::RecordingDialogs dialogs;
        fixture::ClaimDescription c = claimWith({item("Drywall", 120, 2.5, 10)});
        // A vaulted room, a door and a windows section; the loop below appends the extra closet
        // doors.
        c.estimates.at(0).areas.at(1).sections = {
            {{"SectionType", integer(100)}, {"level", integer(1)}, {"M1", number(14)}, {"M2", number(12)},
             {"M3", number(8)}, {"M4", number(10)}, {"M5", number(6)}, {"IsVaulted", logical(true)}},
            {{"SectionType", integer(104)}, {"level", integer(2)}, {"Description", text("Door to hallway")},
             {"Quadrant", integer(3)}, {"Offset", number(2)}, {"M1", number(1)}, {"M2", number(3)},
             {"M3", number(20.0 / 3)}, {"Swings", integer(1)}},
            {{"SectionType", integer(103)}, {"level", integer(2)}, {"Description", text("Windows")},
             {"Quadrant", integer(1)}, {"Offset", number(4)}, {"M1", number(2)}, {"M2", number(3)},
             {"M3", number(4)}, {"M4", number(3)}}};
        for (int i = 0; i < windows; ++i)
            c.estimates.at(0).areas.at(1).sections.push_back(
                {{"SectionType", integer(104)}, {"level", integer(2)}, {"Description", text("Closet door")},
                 {"Quadrant", integer(0)}, {"Offset", number(0.5 * i)}, {"M1", number(1)}, {"M2", number(0.4)},
                 {"M3", number(7)}});
        EstimateClaim claim(c);
        auto f = buildingForm();
        f->CBMain->setChecked(true);
        f->CBUOMs->setChecked(true);
        f->ckbx_Include_Diagram->setChecked(true);
        const report::Document doc = estimatetest::printItem(*f);
        const report::Page& page = doc.pages.at(0);
        const auto texts = report::recordedTexts(page);
        const report::Recorded* section = find(texts, "Estimate Section:");
        // The first dimension line is found by its area-name prefix.
        const report::Recorded* firstDim = find(texts, "Kitchen ", true);
        const report::Recorded* secondDim = find(texts, "(10' High at 6' )");
        const report::Recorded* below = find(texts, "Lower Perimeter:");
        ASSERT_TRUE(section && firstDim && secondDim && below);
        // The line spacing is measured between the first two dimension lines.
        const double lineHeight = secondDim->y - firstDim->y;
        const int dimensionLines = 5 + windows;   // the vaulted room 2, the door 2, the windows 1
        // The shape: what is drawn from left margin + 5 on, but the cells' right-hand rules.
        double x1 = 1e9, y1 = 1e9, x2 = -1e9, y2 = -1e9;
        for (const report::Recorded& r : report::recordPage(page)) {
            // Vertical rules at x = 8 are the cells' right sides, not part of the drawing.
            const bool rule = r.kind == report::Recorded::Kind::Line && std::fabs(r.x - 8) < 1e-6 &&
                              std::fabs(r.x2 - 8) < 1e-6;
            // Grows the bounding box over everything drawn right of 5.5 between the section line
            // and the Lower Perimeter line.
            if (!rule &&
                (r.kind == report::Recorded::Kind::Line || r.kind == report::Recorded::Kind::Polyline ||
                 r.kind == report::Recorded::Kind::Polygon || r.kind == report::Recorded::Kind::Rectangle ||
                 r.kind == report::Recorded::Kind::Arc) &&
                std::min(r.x, r.x2) >= 5.5 - 1e-6 && r.y > section->y && r.y < below->y) {
                x1 = std::min({x1, r.x, r.x2});
                x2 = std::max({x2, r.x, r.x2});
                y1 = std::min({y1, r.y, r.y2});
                y2 = std::max({y2, r.y, r.y2});
            }
        }
        ASSERT_LT(x1, x2);
        // The box: left margin + 5 to the right margin less 0.1 (W - 5.1 wide), from the top of
        // the dimension block (a spacer above the first line), 1.5 in high or as tall as the
        // dimension lines less one.
        const double boxLeft = 0.5 + 5, boxRight = 0.5 + 7.5 - 0.1;
        // K = the dimension lines or the 1.5 in box's lines, whichever is more; K - 1 lines high.
        const int boxLines = std::max(dimensionLines, int(1.5 / lineHeight + 1e-6) + 1);
        // The 1e-6 keeps a quotient that should be whole from flooring one short: with lineHeight
        // 0.25, 1.5 / 0.25 = 6 gives 7 lines and a 1.5 in box, while 25 dimension lines give 24 ×
        // 0.25 = 6 in.
        const double height = lineHeight * (boxLines - 1);
        // The box runs from 5.5 to 7.9, 2.4 in wide.
        EXPECT_GE(x1, boxLeft - 0.01);
        EXPECT_LE(x2, boxRight + 0.01);
        // The drawing begins between one line and half a line above the first dimension line.
        EXPECT_GT(y1, firstDim->y - lineHeight - 0.1);
        EXPECT_LT(y1, firstDim->y - lineHeight / 2);
        EXPECT_LE(y2, y1 + height + 0.01);
        // Scaled to fit: it reaches across the box one way or the other.
        EXPECT_TRUE(x2 - x1 > 0.9 * (boxRight - boxLeft) || y2 - y1 > 0.9 * height)
            << x1 << " " << x2 << " " << y1 << " " << y2 << " " << height;
        // The block is as tall as the box, and what follows stands below it.
        EXPECT_GT(below->y, y1 + height);
        EXPECT_TRUE(dialogs.messages.empty()) << dialogs.messages.front().text;
    }
}

TEST(EstimateAreaHeader, GroupAndAreaLevelsOutsideTheArraysAreSafe)
{
    ui::RecordingDialogs dialogs;
    fixture::ClaimDescription c = claimWith({item("Drywall", 120, 2.5, 10)});
    // Rewrites the Level field of the group (area 0) and then of the kitchen (area 1) in place.
    for (auto& [n, v] : c.estimates.at(0).areas.at(0).values)
        if (n == "Level")
            v = integer(16);   // a group too deep: not stored
    for (auto& [n, v] : c.estimates.at(0).areas.at(1).values)
        if (n == "Level")
            v = integer(40);   // an area too deep: its path takes the 15 levels there are
    EstimateClaim claim(c);
    auto f = buildingForm();
    const report::Document doc = estimatetest::printItem(*f);
    // The print still succeeds and the line item prints; the group's name does not appear.
    EXPECT_GE(pageOf(doc, "Drywall"), 0);
    EXPECT_EQ(pageOf(doc, "Main Level"), -1);
}

TEST(EstimateAreaHeader, PassesTitleTheirPagesAndTintTheHeaderCells)
{
    ui::RecordingDialogs dialogs;
    // Drywall with 20 of 120 in mold, so it prints in both passes.
    EstimateClaim claim(claimWith({item("Drywall", 120, 2.5, 10, {{"MQuantity", number(20)},
                                                                 {"MRCV", number(50)},
                                                                 {"MMat_RCV", number(50)},
                                                                 {"MACV", number(50)},
                                                                 {"MMat_ACV", number(50)}})}));
    auto f = buildingForm();
    // Estimate off and both passes on, so each pass has pages of its own.
    f->CBEst->setChecked(false);
    f->CBMold->setChecked(true);
    f->CBNonmold->setChecked(true);
    const report::Document doc = estimatetest::printItem(*f);
    const int mold = pageOf(doc, "Estimate - MOLD Related Items");
    const int rest = pageOf(doc, "Estimate - Non-MOLD Related Items");
    ASSERT_GE(mold, 0);
    ASSERT_GT(rest, mold);
    // The shaded cells of the "Estimate Section:" line: green in the mold pass, aqua in the other.
    auto tintAt = [&](int page) {
        const report::Page& p = doc.pages[std::size_t(page)];
        const std::vector<report::Recorded> texts = report::recordedTexts(p);
        const report::Recorded* label = find(texts, "Estimate Section:");
        // Keeps the colour of the last filled rectangle spanning the Estimate Section label's y, 0
        // when the label or a fill is missing.
        report::Rgb tint = 0;
        for (const report::Recorded& r : report::recordPage(p))
            if (label && r.kind == report::Recorded::Kind::FillRect && r.y <= label->y && r.y2 >= label->y)
                tint = r.brush.color;
        return tint;
    };
    const report::Rgb green = tintAt(mold), aqua = tintAt(rest);
    // The colour is unpacked as 0xRRGGBB: red from bits 16 to 23, green 8 to 15, blue 0 to 7.
    const auto r = [](report::Rgb c) { return int((c >> 16) & 0xFF); };
    const auto g = [](report::Rgb c) { return int((c >> 8) & 0xFF); };
    const auto b = [](report::Rgb c) { return int(c & 0xFF); };
    // Green dominates the mold pass's tint; the other pass's tint has both green and blue above
    // red.
    EXPECT_GT(g(green), r(green));
    EXPECT_GT(g(green), b(green));
    EXPECT_GT(b(aqua), r(aqua));
    EXPECT_GT(g(aqua), r(aqua));
    // The mold pass also names the area with its mold suffix.
    EXPECT_TRUE(estimatetest::pageHas(doc.pages[std::size_t(mold)], "Kitchen ( MOLD Related Items )"));
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.messages.front().text;
}

namespace {

// A form that notes the lines left on the page as each area's header begins.
class HeaderRoomForm : public TForm_EstimatePrint {
public:
    HeaderRoomForm() : TForm_EstimatePrint(nullptr, false, 0) {}
    // One entry per non-group area header: its description and the lines left just before it
    // prints.
    std::vector<std::pair<std::string, int>> linesLeft;   // area, lines left
    double lineHeight = 0;

protected:
    // Only first prints of non-group areas are noted, and the base method then prints the header
    // as usual.
    void MasterShell1RowPrint(report::TBaseReport& r, bool Reprinting) override
    {
        if (!Reprinting && estimate::AreasTable && !estimate::AreasTable->FieldByName("IsGroup").AsBoolean()) {
            r.RestoreFont(estimateprint::kFontBody);   // as the header counts its lines
            linesLeft.emplace_back(estimate::AreasTable->FieldByName("Description").AsString(),
                                   estimateprint::LinesLeftCounted(r));
            lineHeight = r.LineHeight();
        }
        TForm_EstimatePrint::MasterShell1RowPrint(r, Reprinting);
    }
};

}  // namespace

TEST(EstimateAreaHeader, AnAreaStartsANewPageWhenItsHeaderAndFiveLinesDoNotFitBelowItems)
{
    // The hallway after the kitchen's lines, with its header's extras off, and on: its group's
    // notes, its own notes, its dimension line and its measurements, beside the floor shape or
    // above a picture. The kitchen's own header is kept short.
    enum class Header { Bare, Shape, Picture };
    // Each header kind gets its own sweep over kitchen sizes.
    for (const Header kind : {Header::Bare, Header::Shape, Header::Picture}) {
        SCOPED_TRACE(int(kind));
        struct Outcome {
            int left = -1, kitchenPage = -1, hallPage = -1;
            double lineHeight = 0;
        };
        // Prints n one-line kitchen items before the hallway and returns the lines left before its
        // header and the pages of the kitchen's totals and the hallway's header.
        auto print = [kind](int kitchenItems) {
            ui::RecordingDialogs dialogs;
            std::vector<Record> lines;
            for (int i = 1; i <= kitchenItems; ++i)
                lines.push_back(item("Line " + std::to_string(i), 1, 1, 0));
            fixture::ClaimDescription c = claimWith(lines, {item("Hall line", 1, 1, 0)});
            fixture::AreaDescription& kitchen = c.estimates.at(0).areas.at(1);
            // The kitchen keeps no sections, pictures, floor size or notes, so its own header
            // stays short.
            kitchen.sections.clear();
            for (const char* field : {"DrawMe", "Pic1", "Pic2", "FloorSQFT", "notes"})
                std::erase_if(kitchen.values, [&](const auto& v) { return v.first == field; });
            fixture::AreaDescription& hall = c.estimates.at(0).areas.at(2);
            // The hallway measured by its room section alone.
            std::erase_if(hall.sections, [](const Record& r) {
                for (const auto& [field, value] : r)
                    if (field == "SectionType")
                        return value.isInteger() && value.integer() == 107;
                return false;
            });
            fixture::setField(hall.values, "notes", fixture::blob("Soot on the walls."));
            fixture::setField(hall.values, "DrawMe", logical(kind == Header::Shape));
            fixture::setField(hall.values, "Pic1", integer(kind == Header::Picture ? 1 : 0));
            EstimateClaim claim(c);
            HeaderRoomForm f;
            f.Id = 1;
            f.SetupOptions();
            for (QCheckBox* off : {f.CBCover, f.CBTPage, f.CBAddons, f.CBRemprot, f.CBLessTrades, f.CBTrades, f.CBAST,
                                   f.CBAST2, f.CBAreaDimSum, f.CBMold, f.CBNonmold, f.CBDisclaimer, f.CBBreak})
                off->setChecked(false);
            // Header extras on for Shape and Picture, off for Bare.
            for (QCheckBox* extra : {f.CBMain, f.CBUOMs, f.CBNotes, f.CBGnotes, f.CBAreaPics, f.ckbx_Include_Diagram})
                extra->setChecked(kind != Header::Bare);
            f.CBEst->setChecked(true);
            f.RGFormat->SetItemIndex(0);
            f.Flags.fill(false);
            const report::Document doc = estimatetest::printItem(f);
            Outcome o;
            for (const auto& [area, l] : f.linesLeft)
                if (area == "Hallway")
                    o.left = l;
            o.lineHeight = f.lineHeight;
            o.kitchenPage = pageOf(doc, "Totals For Kitchen");
            // The full header names the area alone under its group; the condensed one, its path.
            o.hallPage = pageOf(doc, "Hallway");
            // The condensed path never appears, so the full header is printed in every run.
            EXPECT_EQ(pageOf(doc, "Main Level : Hallway"), -1) << kitchenItems;
            if (kind != Header::Bare && o.hallPage >= 0) {
                EXPECT_TRUE(estimatetest::pageHas(doc.pages[std::size_t(o.hallPage)], "Soot on the walls."));
            }
            EXPECT_TRUE(dialogs.messages.empty()) << kitchenItems << " " << dialogs.messages.front().text;
            return o;
        };
        // Where the hallway begins after 5 kitchen lines; each more line takes one line of the page.
        const Outcome first = print(5);
        ASSERT_GT(first.lineHeight, 0);
        // The header's lines: 1; its group 1, and its notes' line and a spacer; its section 1,
        // and its notes' line and a spacer; the dimension block (the one line, or the 1.5 in of
        // the shape box) and a line; 3 of measurements; the picture band of 1.7 in and a line.
        const int shapeBox = int(1.5 / first.lineHeight) + 1, band = int(1.7 / first.lineHeight) + 1;
        const int header = kind == Header::Bare      ? 3
                           : kind == Header::Shape   ? 1 + 3 + 3 + shapeBox + 1 + 3
                                                     : 1 + 3 + 3 + 1 + 1 + 3 + band;
        const int start = 5;
        // Needs more than header + 7 lines left so the sweep's first count stays above the five
        // items of the probe run.
        ASSERT_GT(first.left, header + 7);
        // Each item beyond five takes one line, so lines left at n items are first.left - (n - 5),
        // and the break comes once that is at most header + 5: with 40 left and a header of 3,
        // edge = 5 + 40 - 8 = 37, where 8 lines remain.
        const int edge = start + first.left - (header + 5);
        bool broke = false, stayed = false;
        // Tries one count below, at and above edge; both outcomes must show up.
        for (int n = edge - 1; n <= edge + 1; ++n) {
            const Outcome o = print(n);
            ASSERT_GE(o.kitchenPage, 0) << n;
            ASSERT_GE(o.hallPage, 0) << n;
            // With at most header + 5 lines left the hallway must start the next page; with more
            // it stays on the kitchen's page.
            if (o.left <= header + 5) {
                EXPECT_EQ(o.hallPage, o.kitchenPage + 1) << n << " lines, " << o.left << " left";
                broke = true;
            } else {
                EXPECT_EQ(o.hallPage, o.kitchenPage) << n << " lines, " << o.left << " left";
                stayed = true;
            }
        }
        EXPECT_TRUE(broke && stayed);
    }
}

TEST(EstimateAreaHeader, AHeaderTallerThanAPageIsCondensedWithAWarning)
{
    ui::RecordingDialogs dialogs;
    // 120 note lines make the kitchen header taller than a page.
    std::string notes;
    for (int i = 1; i <= 120; ++i)
        notes += "Area note " + std::to_string(i) + "\r\n";
    fixture::ClaimDescription c = claimWith({item("Drywall", 120, 2.5, 10)});
    c.estimates.at(0).areas.at(1).values.emplace_back("notes", fixture::blob(notes));
    EstimateClaim claim(c);
    auto f = buildingForm();
    f->CBNotes->setChecked(true);
    const report::Document doc = estimatetest::printItem(*f);
    // One warning, the header printed in condensed form with the area's path, none of the notes,
    // and the item still printed.
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text,
              "Header Larger Than Printable Area, Printing Condensed Header.\nEstimate Section: Main Level : Kitchen");
    EXPECT_GE(pageOf(doc, "Main Level : Kitchen"), 0);
    EXPECT_EQ(pageOf(doc, "Area note 1"), -1);
    EXPECT_GE(pageOf(doc, "Drywall"), 0);
}

TEST(EstimateAreaHeader, PicturesKeepTheirAspectInTheirBoxesAndAnUnreadableOneLeavesItsPlaceEmpty)
{
    ui::RecordingDialogs dialogs;
    fixture::ClaimDescription c = claimWith({item("Drywall", 120, 2.5, 10)});
    for (auto& [name, rows] : c.tables)
        if (name == "Image.db") {
            // Two added images: 77 with bytes that are not a picture and 78 a 1200 × 1600 portrait
            // photo.
            rows.push_back({{"UniqueTransaction", integer(77)}, {"Description", text("Not a picture")},
                            {"ImageData", fixture::blob("these bytes are no image")}});
            rows.push_back({{"UniqueTransaction", integer(78)}, {"Description", text("Portrait")},
                            {"ImageData", fixture::blob(fixture::demoPhotoJpeg(1200, 1600, "Portrait"))}});
        }
    for (auto& [n, v] : c.estimates.at(0).areas.at(1).values) {
        if (n == "Pic1")
            v = integer(78);   // a portrait photo in the first place
        if (n == "Pic2")
            v = integer(77);   // the demo's second picture swapped for the unreadable one
    }
    EstimateClaim claim(c);
    auto f = buildingForm();
    f->CBAreaPics->setChecked(true);
    const report::Document doc = estimatetest::printItem(*f);
    const report::Page& page = doc.pages.at(0);
    std::vector<report::Recorded> images;
    for (const report::Recorded& r : report::recordPage(page))
        if (r.kind == report::Recorded::Kind::Image)
            images.push_back(r);
    // Only the portrait is drawn; the unreadable one leaves nothing but its caption.
    ASSERT_EQ(images.size(), 1u);
    // The frame: the first third of the band, inset, 1.45 in tall. The 3 : 4 photo takes the
    // frame's height, 1.0875 in wide, centred across the 2.4 in frame.
    const double left = 0.5, w = 7.5;   // the demo's margins on letter paper
    // The frame runs from 0.55 to 0.5 + 2.5 - 0.05 = 2.95.
    const double frameLeft = left + 0.05, frameRight = left + w / 3 - 0.05;
    const std::vector<report::Recorded> texts = report::recordedTexts(page);
    const report::Recorded* caption = find(texts, "Portrait");
    ASSERT_NE(caption, nullptr);
    const double dw = images[0].x2 - images[0].x, dh = images[0].y2 - images[0].y;
    EXPECT_NEAR(dh, 1.45, 0.02);
    EXPECT_NEAR(dw / dh, 0.75, 0.01);
    // Equal gaps either side, (2.4 - 1.0875) / 2 ≈ 0.656 each, hence more than 0.5 from the
    // frame's left.
    EXPECT_NEAR(images[0].x - frameLeft, frameRight - images[0].x2, 0.02);
    EXPECT_GT(images[0].x, frameLeft + 0.5);
    // The caption stands above the image.
    EXPECT_LT(caption->y, images[0].y);
    // The unreadable picture's caption still names its place.
    EXPECT_TRUE(estimatetest::pageHas(page, "Not a picture"));
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.messages.front().text;
}

TEST(EstimateLineRows, TheDetailedFormatPrintsEachItemsPartsAndItsTotalsRow)
{
    ui::RecordingDialogs dialogs;
    Record drywall = item("Drywall", 120, 2.5, 10);
    EstimateClaim claim(claimWith({drywall}));
    auto f = buildingForm();
    f->RGFormat->SetItemIndex(2);
    const auto texts = allTexts(estimatetest::printItem(*f));
    // Detailed rows add Labor, Material and Equipment parts and age and depreciation details
    // around the usual figures and the area's totals.
    for (const char* t : {"Labor", "Material", "Equipment", "Drywall", "$300.00", "$30.00", "$270.00",
                          "Material Age:", "Total Depreciation %:", "10 % (Material Only)", "Totals For Kitchen"})
        EXPECT_NE(find(texts, t), nullptr) << t;
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.messages.front().text;
}

TEST(EstimateLineRows, DetailedItemsStackTheirRowsAndTakeCaptionsOncePerPage)
{
    ui::RecordingDialogs dialogs;
    // Nine Detailed items, each with a specification, more than one page holds.
    std::vector<Record> lines;
    for (int i = 1; i <= 9; ++i)
        lines.push_back(item("Item " + std::to_string(i), 10, 1, 10,
                             {{"SpecDesc", fixture::blob("Specification of item " + std::to_string(i))}}));
    EstimateClaim claim(claimWith(lines));
    auto f = buildingForm();
    f->RGFormat->SetItemIndex(2);
    const report::Document doc = estimatetest::printItem(*f);
    ASSERT_GE(doc.pages.size(), 2u);
    int items = 0;
    for (const report::Page& page : doc.pages) {
        const auto texts = report::recordedTexts(page);
        int captions = 0;
        for (const report::Recorded& r : texts)
            captions += r.text == "Quality";
        std::vector<const report::Recorded*> names, labor, material, equipment, specs;
        for (const report::Recorded& r : texts) {
            if (r.text.rfind("Item ", 0) == 0)
                names.push_back(&r);
            else if (r.text == "Labor")
                labor.push_back(&r);
            else if (r.text == "Material")
                material.push_back(&r);
            else if (r.text == "Equipment")
                equipment.push_back(&r);
            else if (r.text.rfind("Specification of", 0) == 0)
                specs.push_back(&r);
        }
        if (names.empty())
            continue;
        // Each page with items has exactly one caption row.
        EXPECT_EQ(captions, 1);
        ASSERT_EQ(labor.size(), names.size());
        ASSERT_EQ(specs.size(), names.size());
        for (std::size_t i = 0; i < names.size(); ++i) {
            // Item row 0.37, three part rows 0.26 and the notes row 0.2, one below the other.
            EXPECT_NEAR(labor[i]->y - names[i]->y, (0.37 + 0.26) / 2, 0.01) << names[i]->text;
            EXPECT_NEAR(material[i]->y - labor[i]->y, 0.26, 0.01) << names[i]->text;
            EXPECT_NEAR(equipment[i]->y - material[i]->y, 0.26, 0.01) << names[i]->text;
            EXPECT_NEAR(specs[i]->y - equipment[i]->y, (0.26 + 0.2) / 2, 0.01) << names[i]->text;
            if (i > 0) {
                // Each item starts more than 0.1 in below the previous item's specification.
                EXPECT_GT(names[i]->y, specs[i - 1]->y + 0.1);
            }
        }
        items += int(names.size());
    }
    EXPECT_EQ(items, 9);
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.messages.front().text;

    // The table left at the first page's foot is closed under its last row: the side rules of
    // that row end on the closing rule.
    double sideBottom = 0;
    std::vector<report::Recorded> rules;
    // Vertical lines at x = 0.5 give the lowest point of the left side; horizontal lines are kept
    // as candidates for the closing rule.
    for (const report::Recorded& l : report::recordPage(doc.pages[0])) {
        if (l.kind != report::Recorded::Kind::Line)
            continue;
        if (std::fabs(l.x - 0.5) < 1e-9 && std::fabs(l.x2 - 0.5) < 1e-9)
            sideBottom = std::max(sideBottom, std::max(l.y, l.y2));
        else if (std::fabs(l.y - l.y2) < 1e-9)
            rules.push_back(l);
    }
    ASSERT_GT(sideBottom, 0);
    bool closed = false;
    // Closed when some rule at that bottom y spans from 0.5 to 8.0.
    for (const report::Recorded& r : rules)
        closed = closed || (std::fabs(r.y - sideBottom) < 1e-6 && r.x <= 0.5 + 1e-9 && r.x2 >= 8.0 - 1e-9);
    EXPECT_TRUE(closed) << "no rule across the table at " << sideBottom;
}
