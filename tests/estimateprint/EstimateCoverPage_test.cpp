/*
 * Tests the estimate print's cover page by mounting a fixture claim, building the building
 * estimate's print form with only the cover and its blocks switched on, changing the estimate row,
 * and printing the one item through estimatetest::printItem. Checks read the recorded page: texts
 * are found by exact match, and a row's value is the nearest text on the same baseline right of
 * its label. Each check depends on the form's options and the posted row at the moment of
 * printing, since every printItem call prints the current state again. Some cases call the page
 * helpers directly, and the last drives the whole print screen to a PDF.
 */
#include "DemoAreaSums.h"
#include "DemoPrintRun.h"
#include "EstimateClaim.h"
#include "TestSupport.h"

#include "DemoClaimTotals.h"
#include "DemoValuationTotals.h"
#include "Fixture.h"
#include "FixtureRows.h"
#include "estimateprint/CoverLayout.h"
#include "driver/GPrint.h"
#include "estimateprint/EstimatePrint.h"
#include "platform/report/NumberFormat.h"
#include "platform/ui/RecordingDialogs.h"
#include "printbase/FittedBitmap.h"

#include <QCheckBox>
#include <QComboBox>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

using estimatetest::EstimateClaim;
using report::Recorded;

namespace {

// The building estimate's print form with the cover page alone.
std::unique_ptr<TForm_EstimatePrint> coverForm()
{
    // Built the way optionsForm builds it; SetupOptions runs before any option box is changed
    // below.
    auto f = std::make_unique<TForm_EstimatePrint>(nullptr, false, 0);
    f->Id = 1;
    f->SetupOptions();
    // Item 0 of the format group, the one the print-screen test below calls Condensed.
    f->RGFormat->SetItemIndex(0);
    // Every other section is switched off so the item prints the cover page alone.
    for (QCheckBox* off : {f->CBEst, f->CBTPage, f->CBAddons, f->CBRemprot, f->CBLessTrades, f->CBTrades, f->CBAST,
                           f->CBAST2, f->CBAreaDimSum, f->CBMold, f->CBNonmold, f->CBDisclaimer, f->CB_FMV})
        off->setChecked(false);
    // All six cover blocks on; cases switch single blocks off as they need.
    for (QCheckBox* on : {f->CBCover, f->CBInfo, f->CBVal, f->CBRecap, f->CBEnote, f->CBVital})
        on->setChecked(true);
    // No flag set, so the vitals read "Show Overrides: Off" until a case sets fCustItem.
    f->Flags.fill(false);
    return f;
}

// Changes the estimate row and posts it, as the estimate screen would have stored it.
template <class F>
void changeRow(db::TTable& e, F&& change)
{
    // Edit is called only when the row is not already being edited.
    if (e.State() != db::TDataSetState::dsEdit)
        e.Edit();
    change();
    // Posting stores the change in the same table EstimateTable points at, which the print then
    // reads.
    e.Post();
}

// All values go into one edit and one post, each through the field's SetValue.
void setFields(db::TTable& e, std::initializer_list<std::pair<const char*, db::Variant>> values)
{
    changeRow(e, [&] {
        for (const auto& [name, v] : values)
            e.FieldByName(name).SetValue(v);
    });
}

// Like setFields, but each value is stored with SetAsFloat.
void setNumbers(db::TTable& e, std::initializer_list<std::pair<const char*, double>> values)
{
    changeRow(e, [&] {
        for (const auto& [name, v] : values)
            e.FieldByName(name).SetAsFloat(v);
    });
}

// Every totals figure of the row at 0, so a case sets only what it is about.
void clearTotals(db::TTable& e)
{
    // The four own totals, then each prefix joined to each suffix (for example "MCA_" and "RCV"
    // give "MCA_RCV"): 4 + 6 x 4 = 28 fields.
    changeRow(e, [&] {
        for (const char* own : {"RCV", "Recoverable", "Nonrecoverable", "ACV"})
            e.FieldByName(own).SetAsFloat(0);
        for (const char* prefix : {"MCA_", "O_", "P_", "ADD_", "ST_", "APT_"})
            for (const char* suffix : {"RCV", "REC", "NON", "ACV"})
                e.FieldByName(std::string(prefix) + suffix).SetAsFloat(0);
    });
    // Salvage, the user's figures and the removal protection go to 0 in a second post.
    setNumbers(e, {{"Salvage", 0}, {"UserSalvage", 0}, {"RemovalProtection", 0}, {"UserDeductible", 0}});
}

// Returns the first exact match in recorded order, or nullptr when no text matches.
const Recorded* findText(const std::vector<Recorded>& texts, const std::string& t)
{
    for (const Recorded& r : texts)
        if (r.text == t)
            return &r;
    return nullptr;
}

// The text printed on the same line as Label and right of it (the value of a row).
std::string valueRightOf(const std::vector<Recorded>& texts, const std::string& label)
{
    // A missing label gives a marker string instead of a null, so a failing EXPECT_EQ shows which
    // label was absent.
    const Recorded* l = findText(texts, label);
    if (!l)
        return "<no " + label + ">";
    const Recorded* best = nullptr;
    // A candidate must lie within 0.005 in of the label's baseline and start right of the label's
    // right edge x2; the one with the smallest x wins, so a value at 2.1 beats another on the line
    // at 5.0.
    for (const Recorded& r : texts)
        if (&r != l && std::fabs(r.y - l->y) < 0.005 && r.x > l->x2 && (!best || r.x < best->x))
            best = &r;
    // With nothing right of the label, a second marker string is returned.
    return best ? best->text : "<nothing right of " + label + ">";
}

// Counts exact matches only; each bool comparison adds 0 or 1.
int countText(const std::vector<Recorded>& texts, const std::string& t)
{
    int n = 0;
    for (const Recorded& r : texts)
        n += r.text == t;
    return n;
}

}  // namespace

TEST(EstimateCoverPage, TheDemoCoverPrintsEveryBlockInOrderWithItsFigures)
{
    ui::RecordingDialogs dialogs;
    EstimateClaim claim;
    auto f = coverForm();
    const report::Document doc = estimatetest::printItem(*f);
    // With only cover options on, the item is expected to fill a single page.
    ASSERT_EQ(doc.pages.size(), 1u);
    const auto texts = report::recordedTexts(doc.pages[0]);

    const Recorded* title = findText(texts, "DWELLING");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->font.sizePt, 20);
    EXPECT_TRUE(title->font.bold);
    // The title's midpoint at 4.25 in, half of an 8.5 in page.
    EXPECT_NEAR((title->x + title->x2) / 2, 4.25, 0.01);
    double lastY = title->y;
    // Each block title must lie below the one before it and print in 16 point.
    for (const char* block : {"BUILDING INFORMATION", "BUILDING VALUATION", "ESTIMATE RECAP", "ESTIMATE COMMENTS",
                              "ESTIMATE VITALS"}) {
        const Recorded* t = findText(texts, block);
        ASSERT_NE(t, nullptr) << block;
        EXPECT_GT(t->y, lastY) << block;
        EXPECT_EQ(t->font.sizePt, 16) << block;
        lastY = t->y;
    }
    // The information block is 2.85 in, the valuation 1.05: their titles lie as far apart.
    EXPECT_NEAR(findText(texts, "BUILDING VALUATION")->y - findText(texts, "BUILDING INFORMATION")->y, 2.85, 1e-6);
    EXPECT_NEAR(findText(texts, "ESTIMATE RECAP")->y - findText(texts, "BUILDING VALUATION")->y, 1.05, 1e-6);

    EXPECT_EQ(valueRightOf(texts, "Type of Building:"), "Single family");
    EXPECT_EQ(valueRightOf(texts, "Type of Foundation:"), "Crawl space");
    EXPECT_EQ(valueRightOf(texts, "Building Age:"), "22.0");
    EXPECT_EQ(valueRightOf(texts, "Number of Baths:"), "2.0");
    // Labels start at 0.6 in and their values at 2.1 in.
    EXPECT_EQ(findText(texts, "Type of Building:")->x, 0.6);
    EXPECT_EQ(findText(texts, "Single family")->x, 2.1);

    // The one valuation of the house, as the valuation engine priced it.
    const fixture::DemoValuationFigures v = fixture::valuationFigures(fixture::demoClaim());
    char perSqFt[32];
    // %f prints six decimals, for example 85.5 as "85.500000", the form the page is expected to
    // use.
    std::snprintf(perSqFt, sizeof perSqFt, "%f", v.perSqFt);
    EXPECT_EQ(valueRightOf(texts, "Total Square Feet:"), "1450.0");
    EXPECT_EQ(valueRightOf(texts, "Value PSF:"), perSqFt);
    EXPECT_EQ(valueRightOf(texts, "PSF Source:"), "DVT Database");
    EXPECT_EQ(valueRightOf(texts, "Estimated Total Value:"), report::formatNumber("%m", v.total));
    EXPECT_EQ(valueRightOf(texts, "Depreciation:"), report::formatNumber("%m", v.depreciation));
    EXPECT_EQ(valueRightOf(texts, "Estimated Actual Cash Value:"), report::formatNumber("%m", v.acv()));
    // The total's right edge at 8.5 - 0.5 - 0.1 = 7.9 in.
    EXPECT_NEAR(findText(texts, report::formatNumber("%m", v.total))->x2, 8.5 - 0.5 - 0.1, 1e-6);

    // Vitals: baseline rows in 8 point.
    EXPECT_EQ(valueRightOf(texts, "Database:"), "Building");
    EXPECT_EQ(valueRightOf(texts, "Location Factors:"), "Linear feet of wall(100L/98M/100E)");
    EXPECT_EQ(valueRightOf(texts, "Dep Table:"), "QUELDA Building Depreciation Table");   // labour depreciated too
    EXPECT_EQ(valueRightOf(texts, "Local Mod Table:"), "None");
    EXPECT_EQ(valueRightOf(texts, "Show Overrides:"), "Off");
    EXPECT_EQ(findText(texts, "Database:")->font.sizePt, 8);

    // No diagram chosen: the dot grid fills the sketch half.
    EXPECT_EQ(countText(texts, "."), 600);
    // Read after printing, so it shows the value the footer left behind.
    EXPECT_EQ(f->EstimatePageKind, 0);   // the cover's footer has printed "Cover Page" and reset it
    EXPECT_NE(findText(texts, "Cover Page"), nullptr);
    EXPECT_TRUE(dialogs.messages.empty());
}

// The recap's rows give its final figure: the grand totals as the totals block prints them,
// then salvage, the deductible and the non-deductible items each on a row of their own.
TEST(EstimateCoverPage, TheRecapsRowsGiveItsFinalFigure)
{
    ui::RecordingDialogs dialogs;
    // Without line items the print's totals model leaves the lines' figures at 0; the case's
    // amounts stand in the additional items' figures, which it keeps.
    fixture::ClaimDescription withoutLines = fixture::demoClaim();
    // Every area's line items are removed before the claim is mounted.
    for (fixture::AreaDescription& a : withoutLines.estimates.at(0).areas)
        a.lineItems.clear();
    EstimateClaim claim(withoutLines);
    auto f = coverForm();
    db::TTable& e = claim.estimate;
    // Zeroes all totals first; the ADD_ figures then give RCV 1000, depreciation 60 + 40 = 100 and
    // ACV 900.
    clearTotals(e);
    // RCV 1,000, depreciation 100, ACV 900.
    setNumbers(e, {{"ADD_RCV", 1000}, {"ADD_REC", 60}, {"ADD_NON", 40}, {"ADD_ACV", 900}});
    // With these two flags set, the UserSalvage and UserDeductible each case stores are the
    // figures the recap prints.
    setFields(e, {{"ORSalvage", db::Variant(true)}, {"ORDeductible", db::Variant(true)}});

    struct Case {
        const char* name;
        double salvage, deductible, rp;
        bool fmv, rec, flood;
        std::vector<std::pair<std::string, std::string>> rows;   // in print order
        std::vector<std::string> absent;
    } cases[] = {
        {"900 - 200 - 100 + 50", 200, 100, 50, false, false, false,
         {{"Estimate Grand Totals:", "$1,000.00"},
          {"Total Depreciation:", "($100.00)"},
          {"A.C.V. Estimate Totals:", "$900.00"},
          {"Less Salvage:", "($200.00)"},
          {"Policy Deductible:", "($100.00)"},
          {"Non-Deductible Items:", "$50.00"},
          {"Final Totals:", "$650.00"}},
         {"Recoverable Depreciation:", "Non-Recoverable Depreciation:", "Flood Protection Items:"}},
        // The deductible takes all that is left; the non-deductible items are paid on top.
        {"floored, then + 50", 200, 1000, 50, true, true, true,
         {{"F.M.V. Estimate Totals:", "$900.00"},
          {"Less Salvage:", "($200.00)"},
          {"Policy Deductible:", "($1,000.00)"},
          {"Flood Protection Items:", "$50.00"},
          {"Final Totals:", "$50.00"}},
         {"A.C.V. Estimate Totals:", "Non-Deductible Items:"}},
        // Neither salvage nor non-deductible items: no row for them.
        {"900 - 100", 0, 100, 0, false, true, false,
         {{"A.C.V. Estimate Totals:", "$900.00"}, {"Policy Deductible:", "($100.00)"}, {"Final Totals:", "$800.00"}},
         {"Less Salvage:", "Non-Deductible Items:"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only these three figures change per case; the ADD_ totals stay as set above.
        setNumbers(e, {{"UserSalvage", c.salvage}, {"UserDeductible", c.deductible}, {"RemovalProtection", c.rp}});
        f->FloodPolicy = c.flood;
        f->CB_FMV->setChecked(c.fmv);
        // The recoverable box is enabled before it is checked.
        f->CBrec->setEnabled(true);
        f->CBrec->setChecked(c.rec);
        // The same form is printed again for each case, so the options of one case carry into the
        // next unless reset.
        const auto texts = report::recordedTexts(estimatetest::printItem(*f).pages.at(0));
        double lastY = 0;
        // The rows must appear in the listed order, each below the previous one.
        for (const auto& [label, amount] : c.rows) {
            EXPECT_EQ(valueRightOf(texts, label), amount) << label;
            if (const Recorded* l = findText(texts, label)) {
                EXPECT_GT(l->y, lastY) << label;
                lastY = l->y;
            }
        }
        for (const std::string& label : c.absent)
            EXPECT_EQ(findText(texts, label), nullptr) << label;
        // The recap's box holds its last row: the next block starts below it.
        const Recorded* next = findText(texts, "ESTIMATE COMMENTS");
        ASSERT_NE(next, nullptr);
        // The comments title, less the bar height kCoverBar, must lie more than 0.05 in below the
        // Final Totals row.
        EXPECT_GT(next->y - estimateprint::kCoverBar, findText(texts, "Final Totals:")->y + 0.05);
        if (c.rec) {
            // With the F.M.V. option the split rows say Adjustment instead of Depreciation.
            const std::string word = c.fmv ? "Adjustment" : "Depreciation";
            // The total printed twice: bracketed on the left, bare on the right, beside rows 2 to 4.
            EXPECT_EQ(countText(texts, "Total " + word + ":"), 2);
            EXPECT_EQ(valueRightOf(texts, "Recoverable " + word + ":"), "$60.00");
            EXPECT_EQ(valueRightOf(texts, "Non-Recoverable " + word + ":"), "$40.00");
            // "$100.00" appears once, as the bare right-hand total; the left one prints as
            // "($100.00)".
            EXPECT_EQ(countText(texts, "$100.00"), 1);
            // The recoverable row shares its baseline with the second, right-hand total.
            EXPECT_NEAR(findText(texts, "Recoverable " + word + ":")->y,
                        findText(texts, "Total " + word + ":")->y, 1e-9);
        }
    }
}

TEST(EstimateCoverPage, ValuationsDecideTheirBlockAndHowThePriceReads)
{
    ui::RecordingDialogs dialogs;
    EstimateClaim claim;
    auto f = coverForm();
    db::TTable& e = claim.estimate;
    struct Case {
        double cost1, cost2, cost3;
        bool user1, user2;
        std::string psf, source;
    } cases[] = {
        {85.5, 0, 0, false, false, "85.500000", "DVT Database"},
        {85.5, 0, 0, true, false, "85.500000", "User"},
        {85.5, 40, 0, true, false, "N/A - Multiple Valuations", "DVT Database/User"},
        {85.5, -3, 12, true, true, "N/A - Multiple Valuations", "User"},   // a negative price does not count
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.psf + " " + c.source);
        // Three valuation prices; VUser3 follows user2, so the last case marks both the second and
        // third as user prices.
        setNumbers(e, {{"VCost1", c.cost1}, {"VCost2", c.cost2}, {"VCost3", c.cost3}});
        // Cases: one DVT price prints its price; one user price prints "User"; a DVT and a user
        // price print "N/A - Multiple Valuations" with both sources; -3 is not counted, leaving
        // two user prices and the source "User".
        setFields(e, {{"VUser1", db::Variant(c.user1)}, {"VUser2", db::Variant(c.user2)},
                      {"VUser3", db::Variant(c.user2)}});
        const auto texts = report::recordedTexts(estimatetest::printItem(*f).pages.at(0));
        EXPECT_EQ(valueRightOf(texts, "Value PSF:"), c.psf);
        EXPECT_EQ(valueRightOf(texts, "PSF Source:"), c.source);
    }

    // No priced valuation: no block, the option stays off, and the comments take its room.
    const auto before = report::recordedTexts(estimatetest::printItem(*f).pages.at(0));
    // With every price at 0 no valuation is priced.
    setNumbers(e, {{"VCost1", 0}, {"VCost2", 0}, {"VCost3", 0}});
    const auto after = report::recordedTexts(estimatetest::printItem(*f).pages.at(0));
    EXPECT_EQ(findText(after, "BUILDING VALUATION"), nullptr);
    // Printing itself unchecks CBVal when there is nothing to value.
    EXPECT_FALSE(f->CBVal->isChecked());
    // The recap moves up by the valuation block's 1.05 in, while the vitals keep their place
    // because the comments block takes the freed room.
    EXPECT_NEAR(findText(before, "ESTIMATE RECAP")->y - findText(after, "ESTIMATE RECAP")->y, 1.05, 1e-6);
    EXPECT_NEAR(findText(before, "ESTIMATE VITALS")->y, findText(after, "ESTIMATE VITALS")->y, 1e-6);
    // The stored options text records the box as off.
    EXPECT_NE(f->OptionsText().find("CBVal=0"), std::string::npos);
}

TEST(EstimateCoverPage, CommentsShrinkToEightPointThenAreCutWithAWarning)
{
    EstimateClaim claim;
    auto f = coverForm();
    // Without the recap the block has room enough for the two sizes to differ by lines.
    f->CBRecap->setChecked(false);
    db::TTable& e = claim.estimate;
    // Builds Lines note lines, each ending in CR LF.
    auto notesOf = [](int lines) {
        std::string t;
        for (int i = 1; i <= lines; ++i)
            t += "Note line " + std::to_string(i) + "\r\n";
        return t;
    };
    // Stores the notes in the row, posts them, and returns the printed texts.
    auto print = [&](int lines, ui::RecordingDialogs& dialogs) {
        changeRow(e, [&] { e.FieldByName("Notes").SetAsString(notesOf(lines)); });
        (void)dialogs;
        return report::recordedTexts(estimatetest::printItem(*f).pages.at(0));
    };
    // The block's height from its title to the next block's.
    ui::RecordingDialogs probe;
    const auto first = print(1, probe);
    // The comments block's height, measured from a one-line print.
    const double height = findText(first, "ESTIMATE VITALS")->y - findText(first, "ESTIMATE COMMENTS")->y;
    // Lines that fit at a size: the block height less one line and 0.26 in, divided by the line
    // height and truncated; with height 3.0 and line height 0.2, (3.0 - 0.46) / 0.2 = 12.7 gives
    // 12.
    auto room = [&](double pt) {
        report::TBaseReport r;
        r.SetFont("Arial", pt);
        return int((height - (r.LineHeight() + 0.26)) / r.LineHeight());
    };
    const int at10 = room(10), at8 = room(8);
    // Needed so the case with at10 + 1 lines falls between the two limits.
    ASSERT_GT(at8, at10 + 1);

    struct Case {
        int lines;
        double size;
        int printed;
        bool warned;
    } cases[] = {{at10, 10, at10, false}, {at10 + 1, 8, at10 + 1, false}, {at8, 8, at8, false},
                 {at8 + 7, 8, at8, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        ui::RecordingDialogs dialogs;
        const auto texts = print(c.lines, dialogs);
        int printed = 0;
        double lastY = 0;
        // Only texts starting with "Note line " are counted, each below the previous one and in
        // the case's size.
        for (const Recorded& r : texts)
            if (r.text.rfind("Note line ", 0) == 0) {
                ++printed;
                EXPECT_EQ(r.font.sizePt, c.size);
                EXPECT_GT(r.y, lastY);
                lastY = r.y;
            }
        EXPECT_EQ(printed, c.printed);
        // The last note line ends at least 0.2 in above the vitals title.
        EXPECT_LT(lastY, findText(texts, "ESTIMATE VITALS")->y - 0.2);
        ASSERT_EQ(dialogs.messages.size(), c.warned ? 1u : 0u);
        if (c.warned) {
            // The warning states the note count and the 8 point room.
            EXPECT_EQ(dialogs.messages[0].text,
                      "Cover Page comment notes exceeds space available on the page.\nThere are " +
                          std::to_string(c.lines) + " note lines and " + std::to_string(at8) +
                          " lines available.\nThey will be truncated.\nThe number of lines vary with the cover page "
                          "print options and the printer used.");
            EXPECT_EQ(dialogs.messages[0].icon, ui::Icon::Warning);
        }
        // The comments and vitals end in 10 point for what follows, on the one cover page.
        EXPECT_EQ(findText(texts, "Cover Page")->font.sizePt, findText(first, "Cover Page")->font.sizePt);
    }
}

TEST(EstimateCoverPage, DepreciationTableNamesAndVitals)
{
    ui::RecordingDialogs dialogs;
    EstimateClaim claim;
    auto f = coverForm();
    db::TTable& e = claim.estimate;
    struct Case {
        const char* table;
        bool materialsOnly, fmv;
        const char* label;
        const char* value;
    } cases[] = {
        {"QUELDA Building Depreciation Table", true, false, "Dep Table:", "QUELDA Building Dep. Table (Materials Only)"},
        {"QUELDA Building Depreciation Table", false, true, "Adj Table:", "QUELDA Building Depreciation Table"},
        {"quelda building depreciation table", true, false, "Dep Table:",
         "quelda building depreciation table (Materials Only)"},
        {"Regional roofing", true, false, "Dep Table:", "Regional roofing (Materials Only)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        // Both fields change in one post before each print.
        changeRow(e, [&] {
            e.FieldByName("DepTableName").SetAsString(c.table);
            e.FieldByName("DepMatOnly").SetAsBoolean(c.materialsOnly);
        });
        f->CB_FMV->setChecked(c.fmv);
        const auto texts = report::recordedTexts(estimatetest::printItem(*f).pages.at(0));
        EXPECT_EQ(valueRightOf(texts, c.label), c.value);
    }
    // A local modifier table in the claim folder, and overrides shown.
    std::ofstream(claim.claimFolder / "lmt.db").put('x');
    // The fCustItem flag turns "Show Overrides" to On.
    f->Flags[TForm_EstimatePrint::fCustItem] = true;
    const auto texts = report::recordedTexts(estimatetest::printItem(*f).pages.at(0));
    EXPECT_EQ(valueRightOf(texts, "Local Mod Table:"), "In Use");
    EXPECT_EQ(valueRightOf(texts, "Show Overrides:"), "On");
}

TEST(EstimateCoverPage, WithNoBlockChosenThePageHoldsItsTitleAlone)
{
    ui::RecordingDialogs dialogs;
    EstimateClaim claim;
    auto f = coverForm();
    // All five blocks switched off, leaving only the cover option.
    for (QCheckBox* off : {f->CBInfo, f->CBVal, f->CBRecap, f->CBEnote, f->CBVital})
        off->setChecked(false);
    const report::Document doc = estimatetest::printItem(*f);
    ASSERT_EQ(doc.pages.size(), 1u);
    const auto texts = report::recordedTexts(doc.pages[0]);
    ASSERT_NE(findText(texts, "DWELLING"), nullptr);
    // Only the title may reach 16 point or more.
    for (const Recorded& r : texts)
        if (r.text != "DWELLING") {
            EXPECT_LT(r.font.sizePt, 16) << r.text;   // no block title ...
        }
    // Rectangles are read from the full recorded page, not only its texts.
    for (const Recorded& r : report::recordPage(doc.pages[0]))
        if (r.kind == Recorded::Kind::Rectangle) {
            EXPECT_LT(r.y, 2.0) << r.describe();   // ... and no frame lies below the header
        }
}

TEST(EstimateCoverPage, TheSketchHalfShowsTheChosenDiagramOrPicture)
{
    ui::RecordingDialogs dialogs;
    EstimateClaim claim;
    auto f = coverForm();
    const double centre = 4.25;

    // The kitchen's sketch: drawn in the right half, no dot grid.
    f->LUCB->setCurrentIndex(f->LUCB->findText("Kitchen floor plan"));
    ASSERT_EQ(f->CoverDiagramId, 1);
    {
        const report::Document doc = estimatetest::printItem(*f);
        const auto texts = report::recordedTexts(doc.pages.at(0));
        EXPECT_EQ(countText(texts, "."), 0);
        int drawn = 0;
        // Counts lines, polylines, polygons and rectangles right of the page centre and below the
        // information title; more than 3 shows a sketch was drawn there.
        for (const Recorded& r : report::recordPage(doc.pages[0]))
            if ((r.kind == Recorded::Kind::Line || r.kind == Recorded::Kind::Polyline ||
                 r.kind == Recorded::Kind::Polygon || r.kind == Recorded::Kind::Rectangle) &&
                r.x > centre + 0.05 && r.y > findText(texts, "BUILDING INFORMATION")->y)
                ++drawn;
        EXPECT_GT(drawn, 3);
    }
    // The garage plan is a picture (1400 x 1000): fitted to the height of the room, 2.39 in,
    // from the room's top-left corner.
    f->LUCB->setCurrentIndex(f->LUCB->findText("Garage plan (picture)"));
    ASSERT_EQ(f->CoverDiagramId, 2);
    {
        const report::Document doc = estimatetest::printItem(*f);
        const auto items = report::recordPage(doc.pages.at(0));
        const Recorded* image = nullptr;
        for (const Recorded& r : items)
            if (r.kind == Recorded::Kind::Image)
                image = &r;
        ASSERT_NE(image, nullptr);
        EXPECT_NEAR(image->x, centre + 0.1, 1e-6);
        EXPECT_NEAR(image->y2 - image->y, 2.39, 1e-6);
        EXPECT_NEAR(image->x2 - image->x, 2.39 * 1.4, 1e-6);
        EXPECT_EQ(countText(report::recordedTexts(doc.pages[0]), "."), 0);
    }
    // The picture row is left as stored: no sketch is made of it.
    db::TTable diags;
    diags.SetDatabaseName(claim.claimFolder.string());
    diags.SetTableName("Diags.db");
    diags.Open();
    ASSERT_TRUE(diags.Locate("UniqueTransaction", {db::Variant(2)}));
    // Row 2's DiagramBlob is expected to stay null or empty after printing.
    EXPECT_TRUE(diags.FieldByName("DiagramBlob").IsNull() || diags.FieldByName("DiagramBlob").AsString().empty());
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.messages.front().text;
}

TEST(EstimateCoverPage, ADamagedPictureLeavesTheSketchHalfEmptyAndTheCoverPrints)
{
    ui::RecordingDialogs dialogs;
    fixture::ClaimDescription c = fixture::demoClaim();
    fixture::Record* picture = fixture::rowWithId(fixture::rowsOf(c, "Diags.db"), 2);
    ASSERT_NE(picture, nullptr);
    // The explicit length of 22 keeps every byte of the literal in the blob, which does not load
    // as a picture.
    fixture::setField(*picture, "ImageData", fixture::blob(std::string("\xFF\xD8\xFF garbage, no picture", 22)));
    EstimateClaim claim(c);
    auto f = coverForm();
    f->LUCB->setCurrentIndex(f->LUCB->findText("Garage plan (picture)"));
    ASSERT_EQ(f->CoverDiagramId, 2);
    const report::Document doc = estimatetest::printItem(*f);
    ASSERT_EQ(doc.pages.size(), 1u);
    // No image is drawn, no dot grid replaces it, and the later blocks still print.
    for (const Recorded& r : report::recordPage(doc.pages[0]))
        EXPECT_NE(r.kind, Recorded::Kind::Image);
    const auto texts = report::recordedTexts(doc.pages[0]);
    EXPECT_EQ(countText(texts, "."), 0);
    EXPECT_NE(findText(texts, "ESTIMATE VITALS"), nullptr);
}

TEST(EstimateCoverPage, AFittedBitmapKeepsItsProportionsAndStaysWithinSixInches)
{
    // A 700 x 200 picture, a 3.5 to 1 ratio.
    QImage wide(700, 200, QImage::Format_RGB32);
    wide.fill(Qt::gray);
    struct Case {
        double width, height, wantWidth, wantHeight;
    } cases[] = {
        {3, 2, 3, 2},             // both given: stretched
        {3.5, 0, 3.5, 1},         // height from the width
        {0, 1, 3.5, 1},           // width from the height
        {0, 2, 5.985, 1.71},      // 7 in across would be too wide: shrunk in 0.01 in steps
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        report::TBaseReport r;
        // The picture goes at (1, 2) in every case.
        PrintFittedBitmap(r, wide, 1, 2, c.width, c.height);
        const auto items = report::recordPage(r.document().pages.at(0));
        ASSERT_EQ(items.size(), 1u);
        EXPECT_NEAR(items[0].x, 1, 1e-9);
        EXPECT_NEAR(items[0].y, 2, 1e-9);
        EXPECT_NEAR(items[0].x2 - items[0].x, c.wantWidth, 1e-6);
        EXPECT_NEAR(items[0].y2 - items[0].y, c.wantHeight, 1e-6);
    }
}

TEST(EstimateCoverPage, TheDotGridAndBottomAlignedTexts)
{
    report::TBaseReport r;
    r.SetFont("Arial", 10);
    // A 2.9 x 1.9 in box at (4.35, 2): dots 0.1 in apart give 30 columns (0 to 2.9) and 20 rows (0
    // to 1.9), 600 dots.
    estimateprint::PrintDotGrid(r, 4.35, 2, 2.9, 1.9);
    const auto texts = report::recordedTexts(r.document().pages.at(0));
    ASSERT_EQ(texts.size(), 600u);
    // Columns 0.1 in apart, rows 0.1 in apart; the last dot's bottom on the box's bottom edge.
    EXPECT_NEAR(texts.front().x, 4.35, 1e-9);
    EXPECT_NEAR(texts.back().x, 4.35 + 2.9, 1e-9);
    // The last dot's baseline plus the font descent meets the box's bottom edge at 3.9 in.
    EXPECT_NEAR(texts.back().y + r.FontDescent(), 2 + 1.9, 1e-9);
    // Dot 30 starts the second row, one 0.1 in row below dot 0.
    EXPECT_NEAR(texts[30].y - texts[0].y, 0.1, 1e-9);
    // Only as many %d as there are values are filled, in order; the third is left as written.
    EXPECT_EQ(estimateprint::FormatCounts("%d of %d, %d", {3, 4}), "3 of 4, %d");
    // 25 gives 0xBFBFBF, each channel 191 of 255, and 0 gives white.
    EXPECT_EQ(estimateprint::CoverBarGrey(25), 0xBFBFBFu);
    EXPECT_EQ(estimateprint::CoverBarGrey(0), 0xFFFFFFu);
}

using demoprint::lineHolds;

TEST(EstimateCoverPage, TheDemoBuildingEstimatePrintsItsCoverAndDimensionSummaryFromThePrintScreen)
{
    testsupport::ScratchDir dir;
    ui::RecordingDialogs dialogs;
    const std::filesystem::path pdf = dir.path() / "out" / "Cover.PDF";
    // Runs the real print screen to a PDF, setting the item's options inside the callback before
    // printing.
    ASSERT_NO_FATAL_FAILURE(demoprint::printDemo(dir.path(), pdf, [](TForm_GPrint& screen) {
        demoprint::addItems(screen, {"Building Estimate"});
        auto* f = dynamic_cast<TForm_EstimatePrint*>(screen.PrintListForm(0));
        ASSERT_NE(f, nullptr);
        // Cover blocks, the estimate and the area dimension summary on, with the kitchen sketch on
        // the cover.
        f->RGFormat->SetItemIndex(0);   // Condensed
        for (QCheckBox* on :
             {f->CBCover, f->CBInfo, f->CBVal, f->CBRecap, f->CBEnote, f->CBVital, f->CBEst, f->CBAreaDimSum})
            on->setChecked(true);
        f->LUCB->setCurrentIndex(f->LUCB->findText("Kitchen floor plan"));
    }));
    // ESTIMATE_KEEP_PDF=path keeps the printed estimate to look at.
    demoprint::keepPdf(pdf, "ESTIMATE_KEEP_PDF");
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.messages.front().text;
    const std::vector<std::string> pages = demoprint::pdfPages(pdf);
    // The cover, the estimate and the summary need at least four pages.
    ASSERT_GE(pages.size(), 4u);
    const std::string& cover = pages[0];
    EXPECT_TRUE(lineHolds(cover, {"Cover Page"})) << cover;
    // The recap's rows as the totals model gives them, and they add up to its final figure.
    const fixture::CoverageFigures b = fixture::demoClaimFigures().building;
    auto m = [](double v) { return report::formatNumber("%m", v); };
    EXPECT_TRUE(lineHolds(cover, {"Estimate Grand Totals:", m(b.rcv)})) << cover;
    EXPECT_TRUE(lineHolds(cover, {"A.C.V. Estimate Totals:", m(b.acv)})) << cover;
    // The salvage and non-deductible rows must appear exactly when their figures are non-zero.
    EXPECT_EQ(lineHolds(cover, {"Less Salvage:", "(" + m(b.salvage) + ")"}), b.salvage != 0) << cover;
    EXPECT_TRUE(lineHolds(cover, {"Policy Deductible:", "(" + m(b.deductible) + ")"})) << cover;
    EXPECT_EQ(lineHolds(cover, {"Non-Deductible Items:", m(b.removalProtection)}), b.removalProtection != 0) << cover;
    EXPECT_TRUE(lineHolds(cover, {"Final Totals:", m(b.netClaim)})) << cover;
    // The recap's rows add up to its final figure within half a cent.
    EXPECT_NEAR(b.acv - b.salvage - b.deductible + b.removalProtection, b.netClaim, 0.005);
    EXPECT_TRUE(lineHolds(cover, {"Type of Roof:", "Asphalt shingle"})) << cover;
    EXPECT_TRUE(lineHolds(cover, {"Value PSF:"})) << cover;
    EXPECT_FALSE(lineHolds(cover, {"N/A - Multiple Valuations"})) << cover;

    // The summary's totals close the ordinary run (the mold passes follow): the rooms' floors
    // and the roof's squares.
    std::string last;
    // Keeps the last page holding the summary totals heading, since later passes print after the
    // ordinary run.
    for (const std::string& page : pages)
        if (lineHolds(page, {"AREA DIMENSION SUMMARY TOTALS"}))
            last = page;
    ASSERT_FALSE(last.empty());
    // The expected floor area and roofing squares come from the demo's measured dimensions.
    const demosums::DimensionTotals measured = demosums::dimensionTotals();
    EXPECT_TRUE(lineHolds(last, {"Total Floor Square Footage", demosums::fixed(measured.floor) + " SF"})) << last;
    EXPECT_TRUE(lineHolds(last, {"Total Roofing Squares", demosums::fixed(measured.squares) + " SQ"})) << last;
    EXPECT_TRUE(lineHolds(last, {"UOM Summary/"})) << last;
}
