#include "DemoEstimatePrint.h"
#include "DemoPrintRun.h"
#include "Fixture.h"
#include "FixtureRows.h"
#include "TestSupport.h"

#include "datastore/Misc_Funcs.h"
#include "driver/GPrint.h"
#include "estimateprint/EstimatePrint.h"
#include "platform/report/NumberFormat.h"
#include "platform/ui/RecordingDialogs.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <regex>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// The demo archive printed from the print screen with Items added and Setup run on each added
// estimate form; the PDF's text. The message boxes raised are left in Messages.
std::string printDemo(const fs::path& dir, std::initializer_list<const char*> items,
                      const std::function<void(TForm_EstimatePrint&)>& setup, std::vector<std::string>& messages)
{
    const fs::path pdf = dir / "out" / "Body.PDF";
    for (std::string& m : demoprint::printItems(dir, pdf, items, setup))
        messages.push_back(std::move(m));
    // ESTIMATE_KEEP_PDF=path keeps the printed estimate to look at.
    demoprint::keepPdf(pdf, "ESTIMATE_KEEP_PDF");
    return demoprint::pdfText(pdf);
}

// A demo row's number field; the amounts of an area's lines added up.
double amount(const fixture::Record& r, const char* field) { return fixture::fieldNumber(r, field); }
double total(const fixture::AreaDescription& area, const char* field)
{
    double sum = 0;
    for (const fixture::Record& line : area.lineItems)
        sum += amount(line, field);
    return std::round(sum * 100) / 100;
}
std::string money(double v) { return report::formatNumber("%m", v); }
// A quantity of square feet as the body prints it: "56.0 SF".
std::string squareFeet(double v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f SF", v);
    return text;
}

using demoprint::count;
using demoprint::lineHolds;
using demoprint::pdfText;

// What is wrong with the area numbers of the body pages, one line a fault: a label with an
// area number ("Page: 2.1", "Page: M.2.1") names the prefix of an area whose header (or
// continued header) stands on its page.
std::string areaLabelFaults(const std::vector<std::string>& pages, const fixture::EstimateDescription& estimate)
{
    std::string faults;
    const std::regex label(R"(Page: (?:[MN]\.)?(\d+)\.\d+\s*$)");
    const std::regex section(R"(Estimate Section:\s*(.*?)(?:\s+-\s+Continued\.\.\.|\s+\( .*\)|\s*$))");
    for (std::size_t p = 0; p < pages.size(); ++p) {
        std::smatch m;
        std::string number;
        std::vector<std::string> prefixes;
        std::istringstream in(pages[p]);
        for (std::string line; std::getline(in, line);) {
            if (std::regex_search(line, m, label))
                number = m[1];
            if (!std::regex_search(line, m, section))
                continue;
            // The path's last part is the area.
            std::string name = m[1];
            if (const std::size_t colon = name.rfind(" : "); colon != std::string::npos)
                name = name.substr(colon + 3);
            for (const fixture::AreaDescription& a : estimate.areas)
                if (fixture::fieldText(a.values, "Description") == name)
                    prefixes.push_back(fixture::fieldText(a.values, "PagePrefix"));
        }
        if (number.empty() || prefixes.empty())
            continue;
        if (std::find(prefixes.begin(), prefixes.end(), number) == prefixes.end())
            faults += "page " + std::to_string(p + 1) + ": area " + number + " is not on the page\n";
    }
    return faults;
}

}  // namespace

TEST(EstimatePrintEndToEnd, TheDemoEstimatesShowTheirOptionsAndPrintTheirPageFrame)
{
    testsupport::ScratchDir dir;
    ui::RecordingDialogs dialogs;
    const fs::path pdf = dir / "out" / "Estimates.PDF";
    std::vector<std::string> formClasses;
    std::string moldCaption;
    TForm_EstimatePrint* building = nullptr;
    ASSERT_NO_FATAL_FAILURE(demoprint::printDemo(
        dir.path(), pdf,
        [&](TForm_GPrint& screen) {
            demoprint::addItems(screen, {"Building Estimate", "Contents Estimate", "A.P.S Estimate"});
            ASSERT_EQ(screen.PrintListCount(), 3);
            for (int i = 0; i < 3; ++i) {
                auto* form = dynamic_cast<TForm_EstimatePrint*>(screen.PrintListForm(i));
                ASSERT_NE(form, nullptr) << i;
                formClasses.push_back(form->objectName().toStdString());
            }
            building = dynamic_cast<TForm_EstimatePrint*>(screen.PrintListForm(0));
            moldCaption = building->CBMold->text().toStdString();
            EXPECT_TRUE(building->CBrec->isChecked());   // coinsurance met
            EXPECT_EQ(dynamic_cast<TForm_EstimatePrint*>(screen.PrintListForm(1))->CBLessTrades->text(),
                      "Salvage Report");
        },
        [&](TForm_GPrint& screen) {
            // The one-button print takes its fixed profiles through the forms' own options.
            screen.BitBtn3Click();
            EXPECT_EQ(building->RGFormat->ItemIndex(), 1);
            for (QCheckBox* on : {building->CBCover, building->CBInfo, building->CBVal, building->CBTPage})
                EXPECT_TRUE(on->isChecked()) << on->text().toStdString();
            for (QCheckBox* off : {building->CBMold, building->CBNonmold, building->CBAddons, building->CBRemprot})
                EXPECT_FALSE(off->isChecked()) << off->text().toStdString();
            EXPECT_TRUE(building->Flags[TForm_EstimatePrint::fWall] && building->Flags[TForm_EstimatePrint::fDep]);
        }));
    EXPECT_TRUE(dialogs.messages.empty()) << (dialogs.messages.empty() ? "" : dialogs.messages[0].text);
    EXPECT_EQ(formClasses, std::vector<std::string>(3, "Form_EstimatePrint"));
    EXPECT_EQ(moldCaption, "MOLD Estimate");
    ASSERT_TRUE(fs::exists(pdf));

    const std::string text = pdfText(pdf);
    EXPECT_GE(count(text, "CL-2024-0117"), 3) << text;
    EXPECT_NE(text.find("3/14/2024"), std::string::npos) << text;   // the building's estimate date
    EXPECT_NE(text.find("3/15/2024"), std::string::npos) << text;   // the A.P.S. estimate's
    // Body pages carry the form id of their format.
    EXPECT_GE(count(text, "EST-1/" + GetVersionText()), 3) << text;
    EXPECT_GE(count(text, fixture::kDemoDisclaimer), 3) << text;
}

TEST(EstimateBodyEndToEnd, TheBuildingEstimatePrintsItsLinesAndAreaTotalsInEachPass)
{
    testsupport::ScratchDir dir;
    std::vector<std::string> messages;
    const std::string text = printDemo(dir.path(), {"Building Estimate"}, [](TForm_EstimatePrint& f) {
        f.RGFormat->SetItemIndex(0);   // Condensed
        f.CBCover->setChecked(false);
        f.CBEst->setChecked(true);
        f.CBMain->setChecked(true);
        f.CBUOMs->setChecked(true);
        f.CBNotes->setChecked(true);
        f.CBGnotes->setChecked(true);
        f.CBAreaPics->setChecked(true);
        f.ckbx_Include_Diagram->setChecked(true);
        f.CBMold->setChecked(true);
        f.CBNonmold->setChecked(true);
        f.Flags[TForm_EstimatePrint::fUNotes] = true;
        f.Flags[TForm_EstimatePrint::fWall] = true;
        f.Flags[TForm_EstimatePrint::fShowWaste] = true;
        f.Flags[TForm_EstimatePrint::fShowAge] = true;
        f.Flags[TForm_EstimatePrint::fCustItem] = true;
        f.Flags[TForm_EstimatePrint::fOr] = true;
    }, messages);
    EXPECT_TRUE(messages.empty()) << messages.front();

    // Kitchen: each line's quantity, unit cost and amounts as the demo rows hold them.
    fixture::ClaimDescription demo = fixture::demoClaim();
    fixture::AreaDescription& kitchen = *fixture::areaNamed(*fixture::estimateOfType(demo, 2), "Kitchen");
    auto kitchenLine = [&](const char* name) -> const fixture::Record& {
        return *fixture::rowWith(kitchen.lineItems, "name", fixture::text(name));
    };
    const fixture::Record& removal = kitchenLine("Remove drywall");
    const fixture::Record& hanging = kitchenLine("Hang, tape and finish drywall");
    const fixture::Record& painting = kitchenLine("Paint walls, two coats");
    EXPECT_TRUE(lineHolds(text, {squareFeet(amount(removal, "Quantity")), "Remove drywall", money(amount(removal, "UCLabor")),
                                 money(amount(removal, "RCV")), money(amount(removal, "Depreciation")),
                                 money(amount(removal, "ACV"))}))
        << text;
    for (const fixture::Record* line : {&hanging, &painting})
        EXPECT_TRUE(lineHolds(text, {money(amount(*line, "UCTotal")), money(amount(*line, "RCV")),
                                     money(amount(*line, "Depreciation")), money(amount(*line, "ACV"))}))
            << text;
    // The extras of the description, the notes and the specification with the material life.
    EXPECT_TRUE(lineHolds(text, {"Remove drywall (Age: 12)"})) << text;
    // (Wrapped in the narrower column the markers leave.)
    EXPECT_TRUE(lineHolds(text, {"Hang, tape and finish drywall"})) << text;
    EXPECT_TRUE(lineHolds(text, {"(Includes 10%"})) << text;
    EXPECT_TRUE(lineHolds(text, {"Paint walls, two coats (Age: 12) (100.0% / 8.0')"})) << text;
    EXPECT_TRUE(lineHolds(text, {"Cut out to four feet above the floor"})) << text;
    EXPECT_TRUE(lineHolds(text, {"1/2\" gypsum board, level 4 finish"})) << text;
    EXPECT_TRUE(lineHolds(text, {"Average Material Life:", "50 Years"})) << text;
    EXPECT_TRUE(lineHolds(text, {"Totals For Kitchen", money(total(kitchen, "RCV")), money(total(kitchen, "Depreciation")),
                                 money(total(kitchen, "ACV"))}))
        << text;
    // Hallway: its walls and ceilings cleaned at 0.35 + 0.05, the linen closet's with them.
    fixture::AreaDescription& hallway = *fixture::areaNamed(*fixture::estimateOfType(demo, 2), "Hallway");
    const fixture::Record& cleaning = *fixture::rowWith(hallway.lineItems, "name", fixture::text("Clean smoke residue"));
    const std::vector<std::string> hallwayAmounts = {money(total(hallway, "RCV")), money(total(hallway, "Depreciation")),
                                                     money(total(hallway, "ACV"))};
    EXPECT_DOUBLE_EQ(amount(cleaning, "Quantity"),
                     fixture::fieldNumber(hallway.values, "WallSQFT") + fixture::fieldNumber(hallway.values, "CeilingSQFT"));
    EXPECT_TRUE(lineHolds(text, {squareFeet(amount(cleaning, "Quantity")), "Clean smoke residue",
                                 money(amount(cleaning, "UCTotal")), money(amount(cleaning, "RCV")),
                                 money(amount(cleaning, "Depreciation")), money(amount(cleaning, "ACV"))}))
        << text;
    auto withLabel = [](std::string label, std::vector<std::string> cells) {
        cells.insert(cells.begin(), std::move(label));
        return cells;
    };
    EXPECT_TRUE(lineHolds(text, withLabel("Totals For Hallway", hallwayAmounts))) << text;
    // Laundry: a cabinet at 850.00, a washer box at 95.00 + 40.00, 60 SF of flooring at 1.25 +
    // 2.75 with a fifth of it not recoverable.
    EXPECT_TRUE(lineHolds(text, {"Custom wall cabinet, 36 in", "$850.00", "C", "$850.00", "$85.00", "$765.00"}))
        << text;
    EXPECT_TRUE(lineHolds(text, {"Washer outlet box", "$135.00", "*", "$135.00", "$13.50", "$121.50"})) << text;
    EXPECT_TRUE(lineHolds(text, {"60.0 SF", "Vinyl plank flooring", "$4.00", "$240.00", "$48.00", "$192.00"})) << text;
    EXPECT_TRUE(lineHolds(text, {"Totals For Laundry", "$1,225.00", "$146.50", "$1,078.50"})) << text;

    // The mold pass: the mold parts of the drywall removal and of the new drywall.
    EXPECT_NE(text.find("Estimate - MOLD Related Items"), std::string::npos) << text;
    EXPECT_TRUE(lineHolds(text, {squareFeet(amount(removal, "MQuantity")), "Remove drywall", money(amount(removal, "MRCV")),
                                 money(amount(removal, "MDepreciation")), money(amount(removal, "MACV"))}))
        << text;
    EXPECT_TRUE(lineHolds(text, {money(amount(hanging, "MRCV")), money(amount(hanging, "MDepreciation")),
                                 money(amount(hanging, "MACV"))}))
        << text;
    EXPECT_TRUE(lineHolds(text, {"MOLD Related Totals For Kitchen", money(total(kitchen, "MRCV")),
                                 money(total(kitchen, "MDepreciation")), money(total(kitchen, "MACV"))}))
        << text;
    EXPECT_NE(text.find("Page: M.1"), std::string::npos) << text;
    // The non-mold pass: the rest of those lines and the other lines whole.
    auto rest = [](const fixture::Record& line, const char* whole, const char* mold) {
        return money(std::round((amount(line, whole) - amount(line, mold)) * 100) / 100);
    };
    EXPECT_NE(text.find("Estimate - Non-MOLD Related Items"), std::string::npos) << text;
    EXPECT_TRUE(lineHolds(text, {squareFeet(amount(removal, "Quantity") - amount(removal, "MQuantity")), "Remove drywall",
                                 rest(removal, "RCV", "MRCV"), rest(removal, "Depreciation", "MDepreciation"),
                                 rest(removal, "ACV", "MACV")}))
        << text;
    EXPECT_TRUE(lineHolds(text, {rest(hanging, "RCV", "MRCV"), rest(hanging, "Depreciation", "MDepreciation"),
                                 rest(hanging, "ACV", "MACV")}))
        << text;
    auto restOfKitchen = [&](const char* whole, const char* mold) {
        return money(std::round((total(kitchen, whole) - total(kitchen, mold)) * 100) / 100);
    };
    EXPECT_TRUE(lineHolds(text, {"Non-MOLD Related Totals For Kitchen", restOfKitchen("RCV", "MRCV"),
                                 restOfKitchen("Depreciation", "MDepreciation"), restOfKitchen("ACV", "MACV")}))
        << text;
    EXPECT_TRUE(lineHolds(text, withLabel("Non-MOLD Related Totals For Hallway", hallwayAmounts))) << text;
    EXPECT_NE(text.find("Page: N.1"), std::string::npos) << text;

    // The kitchen's vaulted room, its door and its windows; the roof with a chimney deducted and
    // 10 % waste on 20 squares; the front elevation less its door.
    EXPECT_TRUE(lineHolds(text, {"Kitchen ....", "14' x 12' x 8'"})) << text;
    EXPECT_TRUE(lineHolds(text, {"(10' High at 6' )"})) << text;
    EXPECT_TRUE(lineHolds(text, {"Door to hallway ...", "3' x 6' 8.0\""})) << text;
    EXPECT_TRUE(lineHolds(text, {"Windows ...", "2 @ 3' x 4' (Sill @ 3')"})) << text;
    EXPECT_TRUE(lineHolds(text, {"Main roof:", "10.80", "SQ", "(Rectangle: 36' x 30' )"})) << text;
    EXPECT_TRUE(lineHolds(text, {"Chimney (DEDUCT):", "-0.12", "SQ", "(Rectangle: 4' x 3' )"})) << text;
    EXPECT_TRUE(lineHolds(text, {"Total Squares:", "11.75", "SQ", "(10.68 with 10.00% waste)"})) << text;
    EXPECT_TRUE(lineHolds(text, {"Front door (DEDUCT):", "-20.00", "SF", "(Opening: 3' x 6' 8.0\" )"})) << text;
    EXPECT_TRUE(lineHolds(text, {"Total Wall SQFT:", "628.00", "SF"})) << text;
}

TEST(EstimateBodyEndToEnd, TheContentsEstimatePrintsItsItemsWithTheirIdentification)
{
    testsupport::ScratchDir dir;
    std::vector<std::string> messages;
    const std::string text = printDemo(dir.path(), {"Contents Estimate"}, [](TForm_EstimatePrint& f) {
        f.RGFormat->SetItemIndex(0);
        f.CBCover->setChecked(false);
        f.CBEst->setChecked(true);
        f.Flags[TForm_EstimatePrint::fUNotes] = true;
        f.Flags[TForm_EstimatePrint::fRXDFeatures] = true;
        f.Flags[TForm_EstimatePrint::fTrackNum] = true;
    }, messages);
    EXPECT_TRUE(messages.empty()) << messages.front();
    // The item counter, then the tag number the adjuster gave each item.
    EXPECT_TRUE(std::regex_search(text, std::regex(R"(#  +T ?#  +Description  +Age  +Quantity)"))) << text;
    EXPECT_TRUE(std::regex_search(text, std::regex(R"(\n *1 +1001 +Microwave oven)"))) << text;
    EXPECT_TRUE(std::regex_search(text, std::regex(R"(\n *2 +1002 +Dish set, 12 pieces)"))) << text;
    EXPECT_TRUE(lineHolds(text, {"NOTES :"})) << text;
    EXPECT_TRUE(lineHolds(text, {"FEATURES :"})) << text;
    // 1 at 189.99, 30 % off; 2 at 54.50, 20 % off.
    EXPECT_TRUE(lineHolds(text, {"Microwave oven", "1.0", "$189.99", "$189.99", "$57.00", "$132.99"})) << text;
    for (const char* line : {"MAKE : Ovenline", "MODEL # :MW-900", "SERIAL # : OV19-44821", "YEAR : 2019",
                             "SOURCE : Appliance Depot", "REPLACES :", "MODEL # : MW-700", "YEAR : 2012"})
        EXPECT_TRUE(lineHolds(text, {line})) << line << "\n" << text;
    EXPECT_TRUE(lineHolds(text, {"Dish set, 12 pieces", "$54.50", "$109.00", "$21.80", "$87.20"})) << text;
    EXPECT_TRUE(lineHolds(text, {"Totals For Kitchen contents", "$298.99", "$78.80", "$220.19"})) << text;
}

TEST(EstimateBodyEndToEnd, TheApsEstimatePrintsItsPartsInTheDetailedFormat)
{
    testsupport::ScratchDir dir;
    std::vector<std::string> messages;
    const std::string text = printDemo(dir.path(), {"A.P.S Estimate"}, [](TForm_EstimatePrint& f) {
        f.RGFormat->SetItemIndex(2);   // Detailed
        f.CBCover->setChecked(false);
        f.CBEst->setChecked(true);
        f.CBMain->setChecked(true);
        f.CBUOMs->setChecked(true);
    }, messages);
    EXPECT_TRUE(messages.empty()) << messages.front();
    // 2 EA at 120.00 labour and 200.00 material, a tenth depreciated, shared as the parts are.
    EXPECT_TRUE(lineHolds(text, {"2.0 EA", "Replace overhead door panel", "$320.00", "$640.00", "$64.00", "$576.00"}))
        << text;
    EXPECT_TRUE(lineHolds(text, {"Labor", "$120.00", "$240.00", "$24.00", "$216.00"})) << text;
    EXPECT_TRUE(lineHolds(text, {"Material", "$200.00", "$400.00", "$40.00", "$360.00"})) << text;
    EXPECT_TRUE(lineHolds(text, {"Material Age:", "8 Years"})) << text;
    EXPECT_TRUE(lineHolds(text, {"Total Depreciation %:", "10 %"})) << text;
    EXPECT_TRUE(lineHolds(text, {"Totals For Garage", "$640.00", "$64.00", "$576.00"})) << text;
    EXPECT_TRUE(lineHolds(text, {"Garage ....", "20' x 12' x 8'"})) << text;
    EXPECT_TRUE(lineHolds(text, {"Lower Perimeter:", "64.00", "LF", "Floor SF:", "240.00", "SF", "Wall SF:", "512.00"}))
        << text;
}

// Every page of a whole print carries its own label: with page breaks between areas the body
// pages count within each area's page prefix, the passes and appendices from 1 under their
// letters, and no label stands twice.
TEST(EstimateBodyEndToEnd, EveryPageLabelRunsInOrderAndNoneStandsTwice)
{
    fixture::ClaimDescription demo = fixture::demoClaim();
    const struct {
        const char* item;
        bool areaBreaks;
    } cases[] = {{"Building Estimate", true}, {"Building Estimate", false}, {"A.P.S Estimate", true},
                 {"Contents Estimate", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.item) + (c.areaBreaks ? ", page breaks between areas" : ""));
        testsupport::ScratchDir dir;
        const fs::path pdf = dir.path() / "out" / "Labels.PDF";
        const std::vector<std::string> messages =
            demoprint::printItems<TForm_EstimatePrint>(dir.path(), pdf, {c.item}, [&](TForm_EstimatePrint& f) {
                f.RGFormat->SetItemIndex(0);   // Condensed
                for (QCheckBox* on : {f.CBCover, f.CBEst, f.CBTPage, f.CBAddons, f.CBRemprot, f.CBLessTrades,
                                      f.CBTrades, f.CBAST, f.CBAST2, f.CBAreaDimSum, f.CBMold, f.CBNonmold})
                    if (on->isEnabled())
                        on->setChecked(true);
                f.CBBreak->setChecked(c.areaBreaks);
            });
        // Page breaks between areas ask for the Formal format, which the user confirms.
        ASSERT_EQ(messages.size(), c.areaBreaks ? 1u : 0u);
        if (c.areaBreaks) {
            EXPECT_NE(messages[0].find("Page Break Areas"), std::string::npos) << messages[0];
        }
        // ESTIMATE_KEEP_PDF=path keeps the last print to look at.
        demoprint::keepPdf(pdf, "ESTIMATE_KEEP_PDF");
        const std::vector<std::string> pages = demoprint::pdfPages(pdf);
        ASSERT_GE(pages.size(), 3u);
        EXPECT_EQ(demoprint::pageLabelFaults(pages), "");
        if (c.areaBreaks && std::string(c.item) == "Building Estimate") {
            // The body's labels carry the areas' prefixes.
            std::string text;
            for (const std::string& p : pages)
                text += p;
            EXPECT_TRUE(std::regex_search(text, std::regex(R"(Page: 1\.1\s)"))) << text;
            EXPECT_TRUE(std::regex_search(text, std::regex(R"(Page: 2\.1\s)"))) << text;
            // In the passes too, a page's area number is that of an area on it.
            EXPECT_TRUE(std::regex_search(text, std::regex(R"(Page: M\.\d+\.1\s)"))) << text;
            EXPECT_EQ(areaLabelFaults(pages, *fixture::estimateOfType(demo, 2)), "");
        }
    }
}

// The A.P.S. estimate's one area has no level: the summaries count it as a top-level area, and
// the details' rounding line keeps no more than cents.
TEST(EstimateBodyEndToEnd, TheApsSummariesCountItsAreaWithoutALevel)
{
    fixture::ClaimDescription demo = fixture::demoClaim();
    const fixture::EstimateDescription& aps = *fixture::estimateOfType(demo, 8);
    double rcv = 0, dep = 0, acv = 0;
    for (const fixture::AreaDescription& a : aps.areas) {
        rcv += total(a, "RCV");
        dep += total(a, "Depreciation");
        acv += total(a, "ACV");
    }
    testsupport::ScratchDir dir;
    std::vector<std::string> messages;
    const std::string text = printDemo(dir.path(), {"A.P.S Estimate"}, [](TForm_EstimatePrint& f) {
        for (QCheckBox* on : {f.CBCover, f.CBEst, f.CBTPage, f.CBAddons, f.CBRemprot, f.CBLessTrades, f.CBTrades,
                              f.CBAreaDimSum, f.CBMold, f.CBNonmold})
            if (on->isEnabled())
                on->setChecked(true);
        // The summaries print whenever asked for.
        f.CBAST->setChecked(true);
        f.CBAST2->setChecked(true);
    }, messages);
    EXPECT_TRUE(lineHolds(text, {"ESTIMATE TOTALS:", money(rcv), money(dep), money(acv)})) << text;
    EXPECT_TRUE(lineHolds(text, {"Totals for Ungrouped Areas", money(rcv), money(dep), money(acv)})) << text;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(text, m, std::regex(R"(Rounding Adjustments :\s+(\S+)\s+(\S+)\s+(\S+))"))) << text;
    for (int i = 1; i <= 3; ++i)
        EXPECT_LT(std::fabs(MoneyTextToFloat(m[i].str(), 2)), 1.0) << m[0].str();
}
