/*
 * Tests the area dimension summary of the building estimate's print form, from the summing of area
 * records to the printed pages. DimensionTotals adds up area records by kind, and
 * DimensionTotalsRows turns the sums into the labelled rows of the totals page. Each print test
 * holds a claim in an EstimateClaim and catches messages in RecordingDialogs. It then builds a
 * form through summaryForm, prints it through estimatetest::printItem and reads the recorded texts
 * page by page. lineOf rebuilds one printed line from the texts sharing its height, so label,
 * value and unit columns compare as one string.
 */
#include "DemoAreaSums.h"
#include "EstimateClaim.h"

#include "Fixture.h"
#include "FixtureRows.h"
#include "estimateprint/AreaDimensions.h"
#include "estimateprint/EstimatePrint.h"
#include "platform/ui/RecordingDialogs.h"
#include "platform/report/ReportOutput.h"

#include <QCheckBox>

#include <gtest/gtest.h>

using estimatetest::EstimateClaim;
using namespace estimateprint;
using fixture::integer;
using fixture::number;
using fixture::text;
using report::Recorded;

namespace {

// The building estimate's print form with the dimension summary alone.
std::unique_ptr<TForm_EstimatePrint> summaryForm(int id = 1)
{
    auto f = std::make_unique<TForm_EstimatePrint>(nullptr, false, 0);
    // Id picks the estimate printed: the test that empties estimates.at(2) passes 3 here.
    f->Id = id;
    f->SetupOptions();
    f->RGFormat->SetItemIndex(0);
    // Every other section is unchecked so the document holds only the dimension summary, its
    // totals page and the notes switched on below.
    for (QCheckBox* off : {f->CBEst, f->CBCover, f->CBTPage, f->CBAddons, f->CBRemprot, f->CBLessTrades, f->CBTrades,
                           f->CBAST, f->CBAST2, f->CBMold, f->CBNonmold, f->CBDisclaimer, f->CBUOMs, f->CBMain})
        off->setChecked(false);
    f->CBAreaDimSum->setChecked(true);
    // Area notes stay on because the print test looks for the kitchen's and exterior's notes text
    // on the first page.
    f->CBNotes->setChecked(true);
    f->CBGnotes->setChecked(true);
    return f;
}

std::vector<std::string> texts(const report::Page& page)
{
    return estimatetest::pageTexts(page);
}

bool has(const report::Page& page, const std::string& t)
{
    return estimatetest::pageHas(page, t);
}

// The line of the page that holds Label: its texts left to right, joined by " | ".
std::string lineOf(const report::Page& page, const std::string& label)
{
    // Finds the first text equal to Label, then takes every text on the page within 0.005 of its
    // height as the same line. It sorts them left to right, trims outer spaces and joins them. For
    // example "Main roof:", "10.80", "SQ", "(Rectangle: 36' x 30' )" become "Main roof: | 10.80 |
    // SQ | (Rectangle: 36' x 30' )", with the inner trailing space kept.
    const auto all = report::recordedTexts(page);
    for (const Recorded& l : all)
        if (l.text == label) {
            std::vector<const Recorded*> row;
            for (const Recorded& r : all)
                if (std::fabs(r.y - l.y) < 0.005)
                    row.push_back(&r);
            std::sort(row.begin(), row.end(), [](auto* a, auto* b) { return a->x < b->x; });
            std::string out;
            for (const Recorded* r : row) {
                // A text of spaces only gives npos here and adds an empty piece.
                const auto b = r->text.find_first_not_of(' ');
                const auto e = r->text.find_last_not_of(' ');
                out += (out.empty() ? "" : " | ") + (b == std::string::npos ? "" : r->text.substr(b, e - b + 1));
            }
            return out;
        }
    // A missing label yields "<no Label>", so a failed comparison names what was not printed.
    return "<no " + label + ">";
}

}  // namespace

// The first value of each record picks a roof (1), an elevation (2) or a room (3). Floor 228 is
// 168 + 60, because the room without a floor adds nothing. Roofing 22 is 20 squares plus 10 %
// waste, and the negative roof and wall are ignored.
TEST(EstimateDimensionSummary, TotalsCountRoomsWithAFloorElevationsAsExteriorAndRoofsWithWaste)
{
    DimensionTotals t;
    t.Add({1, 0, 0, 0, 0, 0, 20, 10});         // a roof of 20 squares and 10 % waste
    t.Add({1, 0, 0, 0, 0, 0, -4, 10});         // a roof with negative squares adds nothing
    t.Add({2, 0, 380, 0, 0, 0, 0, 0});         // an elevation's wall is exterior
    t.Add({2, 0, -40, 0, 0, 0, 0, 0});
    t.Add({3, 168, 416, 168, 52, 50, 0, 0});   // a room
    t.Add({3, 0, 200, 90, 30, 30, 0, 0});      // no floor: not even its walls and ceiling
    t.Add({3, 60, 0, 0, 0, 0, 5, 0});          // a room's squares are no roofing
    EXPECT_DOUBLE_EQ(t.roofingSquares, 22);
    EXPECT_DOUBLE_EQ(t.exteriorWallSqft, 380);
    EXPECT_DOUBLE_EQ(t.floorSqft, 228);
    EXPECT_DOUBLE_EQ(t.interiorWallSqft, 416);
    EXPECT_DOUBLE_EQ(t.ceilingSqft, 168);
    EXPECT_DOUBLE_EQ(t.lowerPerimeter, 52);
    EXPECT_DOUBLE_EQ(t.upperPerimeter, 50);
    EXPECT_DOUBLE_EQ(SquaresWithWaste(12.34, 15), 14.19);   // 14.191 to cents

    // Units carry a trailing space. Row 1 is 228 / 9 = 25.33 SY, and the roofing row comes last.
    const std::vector<DimensionTotalsRow> rows = DimensionTotalsRows(t);
    ASSERT_EQ(rows.size(), 11u);
    EXPECT_EQ(rows[0].label, "Total Floor Square Footage");
    EXPECT_EQ(rows[0].value + rows[0].unit, "228.00 SF ");
    EXPECT_EQ(rows[1].value + rows[1].unit, "25.33 SY ");
    EXPECT_EQ(rows[5].value, "42.22");                      // 380 / 9
    EXPECT_EQ(rows[10].value + rows[10].unit, "22.00 SQ ");
    // Empty totals have no roofing, so the roofing row is dropped and ten rows remain.
    EXPECT_EQ(DimensionTotalsRows({}).size(), 10u);         // no roofing, no roofing row
}

TEST(EstimateDimensionSummary, TheDemoAreasPrintTheirMeasuresThenATotalsPage)
{
    ui::RecordingDialogs dialogs;
    EstimateClaim claim;
    auto f = summaryForm();
    const report::Document doc = estimatetest::printItem(*f);
    // SUMMARY_KEEP_PDF=path keeps the pages to look at.
    if (const char* keep = std::getenv("SUMMARY_KEEP_PDF"))
        report::savePdf(QString::fromUtf8(keep), doc);
    // The front elevation does not fit below the roof: it starts the continued page under its
    // group; the shed, after the upper level's rooms, the next one.
    ASSERT_EQ(doc.pages.size(), 4u);
    // The pages are the first list page, two continued pages and the totals page last.
    const report::Page& list = doc.pages[0];
    const report::Page& totals = doc.pages.back();
    EXPECT_FALSE(has(list, "Area Name: Front elevation"));
    EXPECT_TRUE(has(doc.pages[1], "AREA DIMENSION SUMMARY (Continued)"));
    // A continued page repeats the grouping its first area sits under.
    EXPECT_EQ(lineOf(doc.pages[1], "Main Grouping:"), "Main Grouping: | Exterior");
    EXPECT_TRUE(has(doc.pages[1], "Area Name: Front elevation"));
    EXPECT_TRUE(has(doc.pages[2], "Area Name: Detached shed"));

    EXPECT_TRUE(has(list, "AREA DIMENSION SUMMARY"));
    for (const char* area : {"Area Name: Kitchen", "Area Name: Hallway", "Area Name: Laundry", "Area Name: Roof"})
        EXPECT_TRUE(has(list, area)) << area;
    EXPECT_FALSE(has(list, "Area Name: Main Level"));   // a group is no area ...
    EXPECT_EQ(lineOf(list, "Main Grouping:"), "Main Grouping: | Main Level");   // ... but encloses them
    EXPECT_TRUE(has(list, "Ground floor of the dwelling, fire started at the range."));
    fixture::ClaimDescription demo = fixture::demoClaim();
    const fixture::AreaDescription& kitchen = *fixture::areaNamed(*fixture::estimateOfType(demo, 2), "Kitchen");
    const fixture::AreaDescription& exterior = *fixture::areaNamed(*fixture::estimateOfType(demo, 2), "Exterior");
    for (const fixture::AreaDescription* a : {&kitchen, &exterior})
        EXPECT_TRUE(has(list, fixture::fieldValue(a->values, "notes")->blobData()));
    // The dimension lines and measured totals print although the body shows neither.
    EXPECT_EQ(lineOf(list, "Main roof:"), "Main roof: | 10.80 | SQ | (Rectangle: 36' x 30' )");
    // 10.68 squares with 10 % waste is 11.748, printed as 11.75.
    EXPECT_EQ(lineOf(list, "Total Squares:"), "Total Squares: | 11.75 | SQ | (10.68 with 10.00% waste)");
    EXPECT_EQ(lineOf(doc.pages[1], "Total Wall SQFT:"), "Total Wall SQFT: | 628.00 | SF");
    // Other columns follow the floor figure on that line, so only its start is checked.
    EXPECT_NE(lineOf(list, "Floor SF:").find("Floor SF: | 168.00"), std::string::npos) << lineOf(list, "Floor SF:");
    EXPECT_TRUE(has(list, "Page: 1"));
    EXPECT_TRUE(has(list, "UOM Summary/" + GetVersionText()));

    // The rooms' measured figures added up, the elevation's wall as exterior, the roof's
    // squares with their waste: from the demo's area records.
    EXPECT_TRUE(has(totals, "AREA DIMENSION SUMMARY TOTALS"));
    EXPECT_FALSE(has(totals, "Area Name: Kitchen"));
    // The expected sums come from the demo's area records, and the checks below make sure they are
    // not zero. Without them, an empty totals page printing 0.00 could match.
    const demosums::DimensionTotals expected = demosums::dimensionTotals();
    ASSERT_GT(expected.floor, 0);
    ASSERT_GT(expected.exterior, 0);
    ASSERT_GT(expected.squares, 0);
    // Value and unit are one printed text, so each line reads label, separator, then "value unit".
    for (const auto& [label, value] : std::vector<std::pair<std::string, std::string>>{
             {"Total Floor Square Footage", demosums::fixed(expected.floor) + " SF"},
             {"Total Floor Square Yardage", demosums::fixed(expected.floor / 9) + " SY"},
             {"Total Interior Wall Square Footage", demosums::fixed(expected.walls) + " SF"},
             {"Total Exterior Wall Square Footage", demosums::fixed(expected.exterior) + " SF"},
             {"Total Ceiling Square Footage", demosums::fixed(expected.ceiling) + " SF"},
             {"Total Lower Perimeter", demosums::fixed(expected.lowerPerimeter) + " LF"},
             {"Total Roofing Squares", demosums::fixed(expected.squares) + " SQ"}})
        EXPECT_EQ(lineOf(totals, label), label + " | " + value);
    // The totals page is numbered after the three list pages.
    EXPECT_TRUE(has(totals, "Page: 4"));
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.messages.front().text;
}

TEST(EstimateDimensionSummary, AnEstimateWithoutAreasPrintsItsHeadingAndZeroTotals)
{
    ui::RecordingDialogs dialogs;
    fixture::ClaimDescription c = fixture::demoClaim();
    // With estimate 2's areas cleared, the form printed with Id 3 has nothing to list.
    c.estimates.at(2).areas.clear();
    EstimateClaim claim(c);
    auto f = summaryForm(3);
    const report::Document doc = estimatetest::printItem(*f);
    // The result is just the heading page and the totals page.
    ASSERT_EQ(doc.pages.size(), 2u);
    EXPECT_TRUE(has(doc.pages[0], "AREA DIMENSION SUMMARY"));
    EXPECT_TRUE(has(doc.pages[1], "AREA DIMENSION SUMMARY TOTALS"));
    EXPECT_EQ(lineOf(doc.pages[1], "Total Floor Square Footage"), "Total Floor Square Footage | 0.00 SF");
    // Without roofing squares the roofing row is left out, as DimensionTotalsRows({}) gives ten
    // rows.
    EXPECT_FALSE(has(doc.pages[1], "Total Roofing Squares"));
}

TEST(EstimateDimensionSummary, AnAreaTallerThanAPageRunsOnUnderTheContinuedHeadingAndTheSectionEnds)
{
    ui::RecordingDialogs dialogs;
    fixture::ClaimDescription c = fixture::demoClaim();
    // The kitchen with 90 window openings: some two pages of dimension lines.
    std::vector<fixture::Record>& sections = c.estimates.at(0).areas.at(1).sections;
    // Ninety openings of section type 103 are added to the kitchen of the first estimate.
    for (int i = 1; i <= 90; ++i)
        sections.push_back({{"SectionType", integer(103)}, {"level", integer(2)},
                            {"Description", text("Window " + std::to_string(i))}, {"Quadrant", integer(1)},
                            {"Offset", number(1)}, {"M1", number(1)}, {"M2", number(3)}, {"M3", number(4)},
                            {"M4", number(3)}});
    EstimateClaim claim(c);
    auto f = summaryForm();
    const report::Document doc = estimatetest::printItem(*f);
    // SUMMARY_TALL_PDF=path keeps the pages to look at.
    if (const char* keep = std::getenv("SUMMARY_TALL_PDF"))
        report::savePdf(QString::fromUtf8(keep), doc);
    // The page count is bounded, not exact, because it depends on how many dimension lines fit a
    // page.
    ASSERT_GE(doc.pages.size(), 4u);
    ASSERT_LE(doc.pages.size(), 6u);

    // Every window once, in order, and every page of the list under its heading.
    int next = 1;
    // Every page except the last (the totals) must carry the list heading and its own page number.
    for (std::size_t p = 0; p + 1 < doc.pages.size(); ++p) {
        EXPECT_TRUE(has(doc.pages[p], p == 0 ? "AREA DIMENSION SUMMARY" : "AREA DIMENSION SUMMARY (Continued)")) << p;
        const auto all = report::recordedTexts(doc.pages[p]);
        const Recorded* heading = nullptr;
        for (const Recorded& r : all) {
            // rfind with position 0 is a prefix test. heading tracks the latest heading text
            // recorded on the page.
            if (r.text.rfind("AREA DIMENSION SUMMARY", 0) == 0)
                heading = &r;
            // Window lines start with three spaces and the number is followed by a space, so
            // "Window 1 " does not match "Window 10". Only the next expected number advances next,
            // which checks the order.
            if (r.text.rfind("   Window " + std::to_string(next) + " ", 0) == 0) {
                ASSERT_NE(heading, nullptr);
                // A larger y lies lower on the page, so each window must sit at least 0.25 below
                // the heading.
                EXPECT_GT(r.y, heading->y + 0.25);   // below the heading, not over it
                ++next;
            }
        }
        EXPECT_TRUE(has(doc.pages[p], "Page: " + std::to_string(p + 1))) << p;
    }
    // Reaching 91 means all ninety windows printed once each, in order.
    EXPECT_EQ(next, 91);
    // The other areas follow, and the totals close the section.
    EXPECT_TRUE(has(doc.pages[doc.pages.size() - 2], "Area Name: Detached shed"));   // the last area
    EXPECT_TRUE(has(doc.pages.back(), "AREA DIMENSION SUMMARY TOTALS"));
    EXPECT_EQ(lineOf(doc.pages.back(), "Total Floor Square Footage"),
              "Total Floor Square Footage | " + demosums::fixed(demosums::dimensionTotals().floor) + " SF");
}

TEST(EstimateDimensionSummary, AnAreaThatDoesNotFitBelowAnotherStartsAContinuedPage)
{
    ui::RecordingDialogs dialogs;
    fixture::ClaimDescription c = fixture::demoClaim();
    // The hallway with enough openings to fill most of a page after the kitchen.
    std::vector<fixture::Record>& sections = c.estimates.at(0).areas.at(2).sections;
    // The forty vents make the hallway too tall to follow the kitchen on the first page.
    for (int i = 1; i <= 40; ++i)
        sections.push_back({{"SectionType", integer(103)}, {"level", integer(2)},
                            {"Description", text("Vent " + std::to_string(i))}, {"Quadrant", integer(1)},
                            {"Offset", number(1)}, {"M1", number(1)}, {"M2", number(1)}, {"M3", number(1)},
                            {"M4", number(1)}});
    EstimateClaim claim(c);
    auto f = summaryForm();
    const report::Document doc = estimatetest::printItem(*f);
    ASSERT_GE(doc.pages.size(), 3u);
    EXPECT_TRUE(has(doc.pages[0], "Area Name: Kitchen"));
    EXPECT_FALSE(has(doc.pages[0], "Area Name: Hallway"));
    EXPECT_TRUE(has(doc.pages[1], "AREA DIMENSION SUMMARY (Continued)"));
    EXPECT_TRUE(has(doc.pages[1], "Area Name: Hallway"));
    // The whole hallway on that page.
    int vents = 0;
    // Counting all forty vents on page 1 shows the hallway moved whole instead of splitting.
    for (const std::string& t : texts(doc.pages[1]))
        vents += t.rfind("   Vent ", 0) == 0;
    EXPECT_EQ(vents, 40);
}
