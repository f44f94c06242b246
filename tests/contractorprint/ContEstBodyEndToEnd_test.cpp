#include "DemoPrintRun.h"
#include "FixtureRows.h"
#include "TestSupport.h"

#include "contractorprint/ContEstPrint.h"
#include "datastore/Misc_Funcs.h"
#include "driver/GPrint.h"
#include "platform/report/NumberFormat.h"
#include "platform/ui/RecordingDialogs.h"

#include <QCheckBox>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace fs = std::filesystem;

using demoprint::lineHolds;

namespace {
std::string money(double v) { return report::formatNumber("%m", v); }
}  // namespace

namespace {

// The demo's contractor building and contents items printed from the print screen in Format
// (0 Condensed, 1 Formal) with "Wall/Height Information" on; the PDF's text.
std::string printBodies(const fs::path& folder, int format, const char* keepVariable)
{
    ui::RecordingDialogs dialogs;
    const fs::path pdf = folder / "out" / "ContractorBody.PDF";
    demoprint::printDemo(folder, pdf, [&](TForm_GPrint& screen) {
        demoprint::addItems(screen, {"Bldg Single column (RCV) Estimate", "Contents Single column (RCV) Estimate"});
        ASSERT_EQ(screen.PrintListCount(), 2);
        for (int i = 0; i < 2; ++i) {
            auto* f = dynamic_cast<TForm_ContEstPrint*>(screen.PrintListForm(i));
            ASSERT_NE(f, nullptr) << i;
            f->RGFormat->SetItemIndex(format);
            f->CBCover->setChecked(false);
            f->CBWall->setChecked(true);
        }
    });
    EXPECT_TRUE(dialogs.messages.empty()) << (dialogs.messages.empty() ? "" : dialogs.messages[0].text);
    demoprint::expectQpdfAccepts(pdf);
    // CONTRACTOR_BODY_PDF / CONTRACTOR_FORMAL_PDF = path keeps the print to look at.
    demoprint::keepPdf(pdf, keepVariable);
    return demoprint::pdfText(pdf);
}

}  // namespace

TEST(ContEstBodyEndToEnd, TheDemoBodiesPrintTheirAreasItemsAndTotals)
{
    testsupport::ScratchDir dir;
    const std::string text = printBodies(dir.path(), 0, "CONTRACTOR_BODY_PDF");
    fixture::ClaimDescription demo = fixture::demoClaim();
    fixture::EstimateDescription& building = *fixture::estimateOfType(demo, 2);
    fixture::AreaDescription& kitchen = *fixture::areaNamed(building, "Kitchen");
    fixture::AreaDescription& hallway = *fixture::areaNamed(building, "Hallway");
    // The linen closet's walls as measured on site.
    const fixture::Record* closet = fixture::rowWith(hallway.sections, "Description", fixture::text("Linen closet"));
    ASSERT_NE(closet, nullptr);
    char closetWalls[32];
    std::snprintf(closetWalls, sizeof closetWalls, "%.1f Wall SF", fixture::fieldNumber(*closet, "M2"));
    for (const std::string& part : std::vector<std::string>{"Main Grouping:", "Area Name:", "Kitchen", "14' x 12' x 8'",
                                                            "(100.0%/8.0')", "MAKE:", closetWalls})
        EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
    // The roof: 20 squares and 10 % waste, 20 x 1.10 = 22.00.
    EXPECT_TRUE(lineHolds(text, {"Total Squares:", "11.75", "SQ", "(10.68 with 10.00% waste)"})) << text;
    // The kitchen's and the hallway's lines as the demo rows hold them.
    const fixture::Record& paint = *fixture::rowWith(kitchen.lineItems, "name", fixture::text("Paint walls, two coats"));
    EXPECT_TRUE(lineHolds(text, {"Paint walls, two coats (100.0%/8.0')", "$0.83", money(fixture::fieldNumber(paint, "RCV"))}))
        << text;
    EXPECT_TRUE(lineHolds(text, {"Totals For Kitchen", money(fixture::areaRcv(kitchen))})) << text;
    EXPECT_TRUE(lineHolds(text, {"Totals For Hallway", money(fixture::areaRcv(hallway))})) << text;
    // The contents: the microwave 189.99 and the dish set 2 x 54.50 = 109.00: 298.99.
    EXPECT_TRUE(lineHolds(text, {"MAKE:", "Ovenline"})) << text;
    EXPECT_TRUE(lineHolds(text, {"Total For Kitchen contents", "$298.99"})) << text;
    EXPECT_NE(text.find("Form CEST-1/" + GetVersionText()), std::string::npos) << text;
    EXPECT_TRUE(lineHolds(text, {"Page: 1"})) << text;
}

TEST(ContEstBodyEndToEnd, TheFormalBodyCarriesTheEstimateFormId)
{
    testsupport::ScratchDir dir;
    const std::string text = printBodies(dir.path(), 1, "CONTRACTOR_FORMAL_PDF");
    fixture::ClaimDescription demo = fixture::demoClaim();
    const double kitchen = fixture::areaRcv(*fixture::areaNamed(*fixture::estimateOfType(demo, 2), "Kitchen"));
    EXPECT_TRUE(lineHolds(text, {"Totals For Kitchen", money(kitchen)})) << text;
    EXPECT_NE(text.find("Form EST-1/" + GetVersionText()), std::string::npos) << text;
    EXPECT_TRUE(lineHolds(text, {"Page: 1"})) << text;
    EXPECT_EQ(text.find("Form CEST-1/"), std::string::npos) << text;
}

// Every page of a whole contractor print carries its own label: with page breaks between areas
// the body pages count within each area's page prefix, the appendices from 1 under their
// letters, and no label stands twice.
TEST(ContEstBodyEndToEnd, EveryPageLabelRunsInOrderAndNoneStandsTwice)
{
    const struct {
        const char* item;
        int format;   // 0 Condensed, 1 Formal, 2 Simplified
        bool areaBreaks;
    } cases[] = {{"Bldg Single column (RCV) Estimate", 0, true},
                 {"Bldg Single column (RCV) Estimate", 0, false},
                 {"Bldg Single column (RCV) Estimate", 2, false},
                 {"Contents Single column (RCV) Estimate", 1, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.item) + " format " + std::to_string(c.format) +
                     (c.areaBreaks ? ", page breaks between areas" : ""));
        testsupport::ScratchDir dir;
        const fs::path pdf = dir.path() / "out" / "Labels.PDF";
        const std::vector<std::string> messages =
            demoprint::printItems<TForm_ContEstPrint>(dir.path(), pdf, {c.item}, [&](TForm_ContEstPrint& f) {
                f.RGFormat->SetItemIndex(c.format);
                for (QCheckBox* on : {f.CBCover, f.CBEst, f.CBTPage, f.CBAddons, f.CBRemprot, f.CBLessTrades,
                                      f.CBTrades, f.CBAST, f.CBAreaDimSum})
                    if (on->isEnabled())
                        on->setChecked(true);
                f.CBBreak->setChecked(c.areaBreaks);
            });
        // Page breaks between areas ask for the Formal format, which the user confirms.
        for (const std::string& m : messages)
            EXPECT_NE(m.find("Page Break Areas"), std::string::npos) << m;
        // CONTRACTOR_LABELS_PDF=path keeps the last print to look at.
        demoprint::keepPdf(pdf, "CONTRACTOR_LABELS_PDF");
        const std::vector<std::string> pages = demoprint::pdfPages(pdf);
        ASSERT_GE(pages.size(), 2u);
        // The area summary and the dimension summary continue one counter.
        EXPECT_EQ(demoprint::pageLabelFaults(pages, {{"EST. Summary/", "EST. Dimen. Summary/"}}), "");
    }
}
