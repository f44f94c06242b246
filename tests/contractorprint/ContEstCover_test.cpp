/*
 * Checks the contractor estimate cover page through the recorded texts of a printed page. Each
 * test builds an EstimateClaim from fixture rows, then a sections form with every cover block
 * ticked, then prints the cover. It prints either alone on a page with known margins or through
 * the print screen under the claim header. Assertions find a label, read the text printed to its
 * right, and compare vertical positions in inches. A RecordingDialogs made before printing
 * collects any warning the cover raises.
 */
#include "ContSectionsClaim.h"

#include "FixtureRows.h"
#include "estimateprint/CoverLayout.h"
#include "platform/report/NumberFormat.h"
#include "platform/ui/RecordingDialogs.h"

#include <gtest/gtest.h>


using conttest::findText;
using conttest::valueRightOf;
using estimatetest::EstimateClaim;
using report::Recorded;

namespace {

// Ticks the cover and all six block options, so each block is asked for and a test can untick or
// inspect one afterwards.
std::unique_ptr<conttest::SectionsForm> coverForm()
{
    auto f = conttest::sectionsForm(1);
    for (QCheckBox* on : {f->CBCover, f->CBInfo, f->CBIns, f->CBVal, f->CBRecap, f->CBEnote, f->CBVital})
        on->setChecked(true);
    return f;
}

// The cover alone on a page whose margins leave 9.75 in (less with a deeper top margin): the
// figures as the row holds them.
std::vector<Recorded> printCover(conttest::SectionsForm& f, double top = 0.75)
{
    report::ReportJob job;
    job.OnPrint = [&](report::TBaseReport& r) {
        r.SetMarginLeft(0.5);
        r.SetMarginRight(0.5);
        r.SetMarginTop(top);
        r.SetMarginBottom(0.5);
        // The section is reset after the margins are set, so the cover lays out against these
        // margins.
        r.ResetSection();
        f.PrintCoverPage(r);
    };
    const report::Document doc = job.run();
    EXPECT_EQ(doc.pages.size(), 1u);
    // The one-page check is reported but not fatal, so an empty page list returns no texts instead
    // of indexing past the end.
    return doc.pages.empty() ? std::vector<Recorded>{} : report::recordedTexts(doc.pages[0]);
}

// The cover as the print screen prints it, under the claim's page header.
std::vector<Recorded> printCoverItem(conttest::SectionsForm& f)
{
    const report::Document doc = estimatetest::printItem(f);
    EXPECT_EQ(doc.pages.size(), 1u);
    return doc.pages.empty() ? std::vector<Recorded>{} : report::recordedTexts(doc.pages[0]);
}

// Writes all the given fields between a single Edit and Post, so the row is posted once with every
// value set; an unknown field name is left to FieldByName.
void setNumbers(db::TTable& e, std::initializer_list<std::pair<const char*, double>> values)
{
    e.Edit();
    for (const auto& [name, v] : values)
        e.FieldByName(name).SetAsFloat(v);
    e.Post();
}

// Same as setNumbers, but writes booleans with SetAsBoolean.
void setFlags(db::TTable& e, std::initializer_list<std::pair<const char*, bool>> values)
{
    e.Edit();
    for (const auto& [name, v] : values)
        e.FieldByName(name).SetAsBoolean(v);
    e.Post();
}

// The demo claim without line items: the print's totals model leaves the line figures at 0 and
// a case's amounts stand in the additional items, which it keeps.
fixture::ClaimDescription withoutLines()
{
    fixture::ClaimDescription c = fixture::demoClaim();
    for (fixture::AreaDescription& a : c.estimates.at(0).areas)
        a.lineItems.clear();
    return c;
}

}  // namespace

TEST(ContEstCover, TheDemoCoverStacksSixBlocksAndGivesCommentsTheRest)
{
    ui::RecordingDialogs dialogs;
    // A shed valued by hand in line 3, line 2 left empty.
    fixture::ClaimDescription c = fixture::demoClaim();
    // The shed costs 80 sq ft × 45 = 3600, and VRCV is raised by the same 3600 so the valuation
    // total stays consistent with its lines.
    fixture::Record& e = c.estimates.at(0).values;
    const double valuation = fixture::fieldValue(e, "VRCV")->number();
    for (const auto& [name, v] : fixture::Record{{"VID3", fixture::integer(0)}, {"VDescription3", fixture::text("Detached shed")},
                                                 {"VUser3", fixture::logical(true)}, {"VSQFT3", fixture::number(80)},
                                                 {"VCost3", fixture::number(45)}, {"VTotal3", fixture::number(3600)},
                                                 {"VRCV", fixture::number(valuation + 3600)}})
        fixture::setField(e, name, v);
    // The claim is built before the form and lives to the end of the test, so the form prints from
    // these rows.
    EstimateClaim claim(c);
    auto f = coverForm();
    const std::vector<Recorded> texts = printCover(*f);

    const Recorded* title = findText(texts, "DWELLING");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->font.sizePt, 20);
    // Usable height on an 11 in Letter page with 0.75 top and 0.5 bottom margins: 9.75 in.
    const double H = 11 - 0.75 - 0.5;
    const char* blocks[] = {"BUILDING INFORMATION", "INSURANCE INFORMATION", "BUILDING VALUATION",
                            "ESTIMATE RECAP",       "ESTIMATE COMMENTS",     "ESTIMATE VITALS"};
    // Distances from each block heading to the next. The comments block gets what is left after
    // 8.4 in: 9.75 - 8.4 = 1.35 in.
    const double heights[] = {2.85, 1.05, 1.35, 1.9, H - 8.4};
    for (int i = 0; i < 5; ++i) {
        const Recorded* a = findText(texts, blocks[i]);
        const Recorded* b = findText(texts, blocks[i + 1]);
        ASSERT_TRUE(a && b) << blocks[i];
        EXPECT_NEAR(b->y - a->y, heights[i], 1e-6) << blocks[i];
    }

    EXPECT_EQ(valueRightOf(texts, "Interior Walls:"), "Drywall, painted");
    EXPECT_EQ(valueRightOf(texts, "Age of Roof:"), "12");
    EXPECT_EQ(valueRightOf(texts, "Carrier:"), "Prairie Mutual");
    EXPECT_EQ(valueRightOf(texts, "Claim Number:"), fixture::fieldText(fixture::demoClaim().claim, "UsersClaimName"));
    EXPECT_EQ(valueRightOf(texts, "Adjuster Phone:"), "217-555-0150 Ext 214");

    // Line 2 is empty: the shed prints right under the dwelling, the total stays four rows down.
    const double step = 10.0 / 72 + 0.07;
    // One row is a 10 pt line (10/72 ≈ 0.139 in) plus 0.07 in, about 0.209 in. The tolerance is
    // 0.01.
    const Recorded* heading = findText(texts, "Cost Per SF");
    const Recorded* dwelling = findText(texts, "Dwelling");
    const Recorded* shed = findText(texts, "Detached shed");
    const Recorded* total = findText(texts, "Building Valuation Total :");
    ASSERT_TRUE(heading && dwelling && shed && total);
    EXPECT_NEAR(dwelling->y - heading->y, step, 0.01);
    EXPECT_NEAR(shed->y - dwelling->y, step, 0.01);
    EXPECT_NEAR(total->y - heading->y, 4 * step, 0.01);
    EXPECT_EQ(valueRightOf(texts, "Detached shed"), "80.0");
    // The cost per square foot prints as the raw "%f" text 45.000000, while the total goes through
    // the "%m" money format.
    EXPECT_NE(findText(texts, "45.000000"), nullptr);
    EXPECT_EQ(valueRightOf(texts, "Building Valuation Total :"), report::formatNumber("%m", valuation + 3600));

    // The claim's own factors and mark-ups.
    EXPECT_EQ(valueRightOf(texts, "Location Factors:"), "Linear feet of wall (100L/98M/100E)");
    EXPECT_EQ(valueRightOf(texts, "Mark-Up:"), "(100L/105M/100E)");
    EXPECT_EQ(valueRightOf(texts, "Local Pricing Table:"), "None");
    EXPECT_EQ(valueRightOf(texts, "Show Overrides:"), "Off");
    EXPECT_EQ(findText(texts, "Database:")->font.sizePt, 8);
    // EstimatePageKind is a global set by the cover print; after this cover it reads 1.
    EXPECT_EQ(contractorprint::EstimatePageKind, 1);
    EXPECT_TRUE(dialogs.messages.empty());
}

// Prints through estimatetest::printItem, so the claim's page header takes space above the cover.
TEST(ContEstCover, UnderTheClaimHeaderTheCoverIsOnePageWithItsFooter)
{
    ui::RecordingDialogs dialogs;
    EstimateClaim claim;
    auto f = coverForm();
    const std::vector<Recorded> texts = printCoverItem(*f);
    EXPECT_NE(findText(texts, "ESTIMATE VITALS"), nullptr);
    EXPECT_NE(findText(texts, "Cover Page"), nullptr);
    // The print's totals: the recap's first line holds the estimate with overhead and profit.
    EXPECT_NE(findText(texts, "Estimate Final Totals:"), nullptr);
    // Under the claim header the other blocks leave the notes no line on Letter: the cover says so.
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "Notes exceed space on cover page, they will be truncated.");
}

TEST(ContEstCover, WithoutAPricedValuationTheBlocksMoveUpAndTheOptionGoesOff)
{
    ui::RecordingDialogs dialogs;
    EstimateClaim claim;
    auto f = coverForm();
    // No line has a positive cost (0, -5, 0), which counts as no priced valuation.
    setNumbers(claim.estimate, {{"VCost1", 0}, {"VCost2", -5}, {"VCost3", 0}});
    const std::vector<Recorded> texts = printCover(*f);
    EXPECT_EQ(findText(texts, "BUILDING VALUATION"), nullptr);
    // Without the valuation block the recap takes its place, 1.05 in under the insurance heading,
    // as valuation did in the first test.
    EXPECT_NEAR(findText(texts, "ESTIMATE RECAP")->y - findText(texts, "INSURANCE INFORMATION")->y, 1.05, 1e-6);
    // The cover unticks the valuation option itself, so the form state records that the block was
    // dropped.
    EXPECT_FALSE(f->CBVal->isChecked());
}

TEST(ContEstCover, TheRecapAddsTaxesNetsTheShownDeductibleAndKeepsRemovalProtection)
{
    // One recap scenario: APT_OR picks the dollar or percent tax label, showDeductible drives
    // CB_NoDeduct, rows must appear in order with their values, and absent labels must not print.
    struct Case {
        const char* name;
        bool aptOr, showDeductible;
        double add, apt, deductible, rp;
        std::vector<std::pair<std::string, std::string>> rows;
        std::vector<std::string> absent;
    } cases[] = {
        {"privilege tax in dollars, deductible shown", true, true, 1000, 25, 300, 0,
         {{"Building Estimate Total:", "$0.00"},
          {"Additional Items:", "$1,000.00"},
          {"AZ Transaction Privelege Tax ($)", "$25.00"},
          {"Estimate Grand Total:", "$1,025.00"},
          {"Less Deductible:", "($300.00)"},
          {"Estimate Final Totals:", "$725.00"}},
         {}},
        {"privilege tax as a rate, deductible not shown", false, false, 1000, 56, 300, 0,
         {{"AZ Transaction Privelege Tax (5.600%)", "$56.00"}, {"Estimate Final Totals:", "$1,056.00"}},
         {"Estimate Grand Total:", "Less Deductible:"}},
        {"a deductible above the total leaves the removal protection", true, true, 100, 0, 500, 40,
         {{"Less Deductible:", "($500.00)"}, {"Non-Deductible Items:", "$40.00"}, {"Estimate Final Totals:", "$40.00"}},
         {"AZ Transaction Privelege Tax ($)"}},
        // The lines give the final figure: 1,000 - 300 + 240, every line present.
        {"every line", false, true, 1000, 56, 300, 240,
         {{"Building Estimate Total:", "$0.00"},
          {"Additional Items:", "$1,000.00"},
          {"AZ Transaction Privelege Tax (5.600%)", "$56.00"},
          {"Estimate Grand Total:", "$1,056.00"},
          {"Less Deductible:", "($300.00)"},
          {"Non-Deductible Items:", "$240.00"},
          {"Estimate Final Totals:", "$996.00"}},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui::RecordingDialogs dialogs;
        // Each case starts from a fresh claim without line items, so the building estimate line
        // stays at $0.00 and the additional items carry the amount.
        EstimateClaim claim(withoutLines());
        auto f = coverForm();
        db::TTable& e = claim.estimate;
        // APT_Percent is always 5.6, which prints as "5.600%" in the rate label. ST_RCV is zeroed
        // so no other amount enters the totals.
        setNumbers(e, {{"ADD_RCV", c.add}, {"APT_RCV", c.apt}, {"APT_Percent", 5.6}, {"UserDeductible", c.deductible},
                       {"RemovalProtection", c.rp}, {"ST_RCV", 0}});
        setFlags(e, {{"APT_OR", c.aptOr}, {"ORDeductible", true}});
        f->CB_NoDeduct->setChecked(c.showDeductible);
        const std::vector<Recorded> texts = printCover(*f);
        // Rows are listed top to bottom. Each found label must print lower on the page (larger y)
        // than the one before it.
        double lastY = 0;
        for (const auto& [label, amount] : c.rows) {
            EXPECT_EQ(valueRightOf(texts, label), amount) << label;
            if (const Recorded* l = findText(texts, label)) {
                EXPECT_GT(l->y, lastY) << label;   // in this order
                lastY = l->y;
            }
        }
        for (const std::string& label : c.absent)
            EXPECT_EQ(findText(texts, label), nullptr) << label;
        // The non-deductible line prints exactly when removal protection is non-zero, as in cases
        // three and four.
        EXPECT_EQ(findText(texts, "Non-Deductible Items:") != nullptr, c.rp != 0);
        // The recap's box holds its last line: the comments block starts below it.
        const Recorded* next = findText(texts, "ESTIMATE COMMENTS");
        ASSERT_NE(next, nullptr);
        // The comments heading minus the bar height must sit more than 0.05 in below the final
        // totals line, so the recap box closes under its last line.
        EXPECT_GT(next->y - estimateprint::kCoverBar, findText(texts, "Estimate Final Totals:")->y + 0.05);
    }
}

TEST(ContEstCover, MissingFactorsReadAHundredAndAMissingAdjusterLeavesThePhoneEmpty)
{
    ui::RecordingDialogs dialogs;
    fixture::ClaimDescription c = fixture::demoClaim();
    // Emptying INIData.db leaves no factor or mark-up values, and each of L, M and E prints as
    // 100.
    fixture::rowsOf(c, "INIData.db").clear();
    // Clearing the Adjuster flag leaves the claim without a contact marked as adjuster.
    if (fixture::Record* adjuster = fixture::contactWithRole(c, "Adjuster"))
        fixture::setField(*adjuster, "Adjuster", fixture::logical(false));
    EstimateClaim claim(c);
    auto f = coverForm();
    const std::vector<Recorded> texts = printCover(*f);
    EXPECT_EQ(valueRightOf(texts, "Location Factors:"), "Linear feet of wall (100L/100M/100E)");
    EXPECT_EQ(valueRightOf(texts, "Mark-Up:"), "(100L/100M/100E)");
    // The phone's place is empty; the page goes on.
    EXPECT_EQ(valueRightOf(texts, "Adjuster Phone:"), "Date Of Loss:");
    EXPECT_NE(findText(texts, "ESTIMATE VITALS"), nullptr);
}

TEST(ContEstCover, NotesBeyondTheCommentsBlockWarnAndAreCut)
{
    ui::RecordingDialogs dialogs;
    EstimateClaim claim;
    std::string notes;
    // 120 CRLF-ended lines, far more than the 1.35 in comments block holds at 8 pt.
    for (int i = 1; i <= 120; ++i)
        notes += "Note line " + std::to_string(i) + "\r\n";
    claim.estimate.Edit();
    claim.estimate.FieldByName("Notes").SetAsString(notes);
    claim.estimate.Post();
    auto f = coverForm();
    const std::vector<Recorded> texts = printCover(*f);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "Notes exceed space on cover page, they will be truncated.");
    ASSERT_NE(findText(texts, "Note line 1"), nullptr);
    EXPECT_EQ(findText(texts, "Note line 1")->font.sizePt, 8);
    EXPECT_EQ(findText(texts, "Note line 120"), nullptr);
    // Nothing runs into the vitals block.
    const double vitals = findText(texts, "ESTIMATE VITALS")->y - 0.26;
    for (const Recorded& r : texts) {
        if (r.text.rfind("Note line", 0) == 0) {
            EXPECT_LT(r.y, vitals) << r.text;
        }
    }

    // A page the other blocks fill leaves no comments block: notes warn that none of them
    // prints; without notes there is nothing to say.
    for (const bool withNotes : {true, false}) {
        // The form from the first print is reused with all boxes still ticked; only the notes text
        // changes between passes.
        SCOPED_TRACE(withNotes ? "notes" : "no notes");
        claim.estimate.Edit();
        claim.estimate.FieldByName("Notes").SetAsString(withNotes ? "Smoke film throughout." : "");
        claim.estimate.Post();
        // A fresh recorder per pass, so the earlier truncation warning is not counted again.
        ui::RecordingDialogs full;
        // A 3.0 in top margin leaves 11 - 3 - 0.5 = 7.5 in, less than the 8.4 in the other blocks
        // need, so no comments block fits.
        const std::vector<Recorded> cut = printCover(*f, 3.0);
        EXPECT_EQ(full.messages.size(), withNotes ? 1u : 0u);
        EXPECT_EQ(findText(cut, "ESTIMATE COMMENTS"), nullptr);
        EXPECT_EQ(findText(cut, "Smoke film throughout."), nullptr);
        EXPECT_NE(findText(cut, "ESTIMATE VITALS"), nullptr);
    }
}
