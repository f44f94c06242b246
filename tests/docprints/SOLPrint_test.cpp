/*
 * Tests statement-of-loss printing from the demo claim's SOL.DB rows. Helpers find a row by
 * EstimateType, zero a section and flatten the recorded texts of every page. printStatement mounts
 * a claim, runs one TForm_SOLPrint item and expects no dialog. Table-driven cases edit the
 * description before mounting, then check which texts appear. Other tests check column positions
 * and fonts, page numbering when another item prints first, continuation titles at page breaks,
 * and the table state left by BeginItem and EndItem.
 */
#include "DemoClaimTotals.h"
#include "platform/report/NumberFormat.h"
#include "docprints/SOLPrint.h"

#include "DocPrintRun.h"

#include "datastore/Qjvdata.h"

#include <gtest/gtest.h>

#include <functional>

using namespace docprinttest;
using fixture::blob;
using fixture::integer;
using fixture::logical;
using fixture::number;
using fixture::text;

namespace {

// Returns a pointer into the description, or null when no row has that type; the callers below
// dereference it directly.
fixture::Record* solRow(fixture::ClaimDescription& c, int type)
{
    for (fixture::Record& r : rowsOf(c, "SOL.DB"))
        for (const auto& [n, v] : r)
            if (winfs::SameNameNoCase(n, "EstimateType") && v == integer(type))
                return &r;
    return nullptr;
}

// A section with nothing to print: every amount zero and no settlement type.
void clearSection(fixture::Record& r)
{
    // Zeroing every amount and setting "Not Applicable" is what lets a section be left out, as the
    // second case shows for row 8.
    for (const char* f : {"CoverageAmount", "CoverageDeductible", "RCV", "DEP", "REC", "NON", "ACV", "Salvage",
                          "RemProt", "Payable", "Excess", "Advance1", "Advance2", "PayableNow"})
        mounttest::setValue(r, f, number(0));
    mounttest::setValue(r, "Replacement", text("Not Applicable"));
}

std::vector<std::string> allTexts(const report::Document& doc)
{
    std::vector<std::string> out;
    for (const report::Page& p : doc.pages)
        for (std::string& t : texts(p))
            out.push_back(std::move(t));
    return out;
}

// Matches a whole recorded text, not a substring.
bool contains(const std::vector<std::string>& all, const std::string& t)
{
    return std::find(all.begin(), all.end(), t) != all.end();
}

report::Document printStatement(const fixture::ClaimDescription& description)
{
    // The mounted claim stays alive until its dialogs have been checked.
    Claim claim(description);
    TForm_SOLPrint form;
    report::Document doc = runItem(form);
    EXPECT_TRUE(claim.dialogs.messages.empty());
    return doc;
}

TEST(SOLPrint, SectionsPrintWhatTheirRowsHold)
{
    struct Case {
        const char* name;
        std::function<void(fixture::ClaimDescription&)> change;
        std::vector<std::string> shown;
        std::vector<std::string> absent;
    };
    const fixture::DemoClaimFigures figures = fixture::demoClaimFigures();
    auto money = [](double v) { return report::formatNumber("%m", v); };
    // The claim payable less the building and loss-of-use advances, in the same "%m" money format
    // the statement uses.
    const std::string recapNow = money(figures.claimPayable() - figures.building.advance - figures.ale.advance);
    const std::string buildingNow = money(figures.building.payableNow());
    // Each case gives a label, an edit to the description, texts that must appear and texts that
    // must not.
    const Case cases[] = {
        {"the demo: every coverage, the recap, the subcoverage band",
         [](fixture::ClaimDescription&) {},
         {"Coverage A - Dwelling", "Coverage B - Other Structures", "Subcoverage of Coverage C - Personal Property",
          "Coverage D - Loss of Use", money(figures.ale.limit), "Recap of Coverages", "Less Advance on 3/15/2024:",
          "Less Advance on 3/11/2024:", "Total Advances:", recapNow, "Property Valuation", "Valuation Comments:",
          "Recap Comments:"},
         {"Unlimited", "Total Adjustments:"}},
        {"B all zero and not applicable is left out; D without limit; a recap adjustment",
         [](fixture::ClaimDescription& c) {
             clearSection(*solRow(c, 8));
             mounttest::setValue(*solRow(c, 10), "CoverageAmount", number(0));
             mounttest::setValue(*solRow(c, 100), "Advance2", number(250));
         },
         {"Coverage D - Loss of Use", "Unlimited", "Total Adjustments:", "$250.00"},
         {"Coverage B", "Coverage B - Other Structures", "Less Salvage: "}},
        {"replacement in lower case splits the depreciation",
         [](fixture::ClaimDescription& c) {
             mounttest::setValue(*solRow(c, 9), "Replacement", text("yes"));
             mounttest::setValue(*solRow(c, 9), "REC", number(78.8));
         },
         {"$78.80"},
         {}},
        {"a recap without coverage amount prints nothing of the recapitulation",
         [](fixture::ClaimDescription& c) { mounttest::setValue(*solRow(c, 100), "CoverageAmount", number(0)); },
         {"Coverage D - Loss of Use"},
         {"Recap of Coverages", "Total Advances:", recapNow}},
        {"only the second advance: its line and the amount now payable",
         [](fixture::ClaimDescription& c) {
             mounttest::setValue(*solRow(c, 2), "Advance1", number(0));
             mounttest::setValue(*solRow(c, 2), "Advance2", number(120));
             mounttest::setValue(*solRow(c, 2), "AdvanceD2", fixture::date(2024, 3, 19));
         },
         {"Less Advance on 3/19/2024:", "$120.00", buildingNow},
         {"Less Advance on 3/15/2024:"}},
        {"no advance anywhere: no amount now payable",
         [](fixture::ClaimDescription& c) {
             for (int t : {2, 10, 100}) {
                 mounttest::setValue(*solRow(c, t), "Advance1", number(0));
                 mounttest::setValue(*solRow(c, t), "Advance2", number(0));
             }
         },
         {"Claim Payable:"},
         {"CLAIM NOW PAYABLE:", "Total Advances:"}},
        {"a row with a figure left to print is kept",
         [](fixture::ClaimDescription& c) { mounttest::setValue(*solRow(c, 8), "Excess", number(0.01)); },
         {"Coverage B - Other Structures", "Excess Over Limit:", "$0.01"},
         {}},
        {"without estimate.db every section has its default title",
         [](fixture::ClaimDescription& c) { c.leaveOut.push_back("Estimate.db"); },
         {"Coverage A", "Coverage C", "Coverage D"},
         {"Coverage A - Dwelling", "Subcoverage of Coverage C - Personal Property"}},
        {"an estimate not used on forms gives the default title",
         [](fixture::ClaimDescription& c) {
             mounttest::setValue(c.estimates[1].values, "UseOnForms", logical(false));
         },
         {"Coverage A - Dwelling", "Coverage C"},
         {"Subcoverage of Coverage C - Personal Property"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fixture::ClaimDescription description = fixture::demoClaim();
        c.change(description);
        const std::vector<std::string> all = allTexts(printStatement(description));
        for (const std::string& t : c.shown)
            EXPECT_TRUE(contains(all, t)) << t;
        for (const std::string& t : c.absent)
            EXPECT_FALSE(contains(all, t)) << t;
        // Only the replacement case also counts how often the depreciation labels occur.
        if (std::string(c.name).starts_with("replacement")) {
            // The contents section now splits its depreciation as the building does.
            EXPECT_EQ(std::count(all.begin(), all.end(), "**Depreciation:"), 6);
            EXPECT_EQ(std::count(all.begin(), all.end(), "Recoverable:"), 3);
        }
    }
}

// The label and its figure share a baseline. The label is bold Arial 10 and the figure is not
// bold. The title is bold at 20 pt.
TEST(SOLPrint, FiguresLineUpInTheirColumnsAndTheBodyIsArialTen)
{
    const fixture::CoverageFigures building = fixture::demoClaimFigures().building;
    const report::Document doc = printStatement(fixture::demoClaim());
    const report::Page& page = doc.pages.front();
    const auto label = findText(page, "Estimate of Loss:");
    const auto rcv = findText(page, report::formatNumber("%m", building.rcv));
    const auto payable = findText(page, report::formatNumber("%m", building.payableNow()));
    ASSERT_TRUE(label && rcv && payable);
    EXPECT_TRUE(label->font.bold);
    EXPECT_EQ(label->font.name, "Arial");
    EXPECT_EQ(label->font.sizePt, 10);
    EXPECT_FALSE(rcv->font.bold);
    EXPECT_DOUBLE_EQ(label->y, rcv->y);
    // Right-justified in the third tab: 0.5 + 2 + 2 + 1.5 less the inset.
    EXPECT_NEAR(rcv->x2, 5.98, 0.005);
    EXPECT_NEAR(payable->x2, 5.98, 0.005);
    const auto title = findText(page, "STATEMENT OF LOSS");
    ASSERT_TRUE(title);
    EXPECT_EQ(title->font.sizePt, 20);
    EXPECT_TRUE(title->font.bold);
}

// A form that prints one page of its own before the statement.
class OnePage : public TForm_QUEPrint {
public:
    // Prints one text, so the statement that follows has to start on a new page.
    void PrintBody(report::TBaseReport& Report) override { Report.Print("first item"); }
};

// Page numbers run across the whole job, so the statement's first page is "Page: 2". The policy
// band prints only on that first statement page.
TEST(SOLPrint, ASecondItemOpensWithThePolicyBandAndCountsTheJobsPages)
{
    Claim claim(fixture::demoClaim());
    OnePage first;
    TForm_SOLPrint statement;
    const report::Document doc = runItems({&first, &statement});
    ASSERT_GE(doc.pages.size(), 3u);
    EXPECT_FALSE(hasText(doc.pages[0], "Policy Information"));
    EXPECT_TRUE(hasText(doc.pages[1], "STATEMENT OF LOSS"));
    EXPECT_TRUE(hasText(doc.pages[1], "Policy Information"));
    EXPECT_TRUE(hasText(doc.pages[1], "Page: 2"));
    EXPECT_FALSE(hasText(doc.pages[2], "Policy Information"));
    EXPECT_TRUE(hasText(doc.pages[2], "Page: 3"));
}

// The texts printed in the page header's band of each page (its first bold text after the
// titles).
std::string headerBand(const report::Page& page)
{
    // Returns the first text after "CLAIM RECAPITULATION" if it is bold, or empty otherwise; a
    // page without the title gives empty.
    bool afterTitle = false;
    for (const report::Recorded& r : report::recordedTexts(page)) {
        if (r.text == "CLAIM RECAPITULATION") {
            afterTitle = true;
            continue;
        }
        if (afterTitle)
            return r.font.bold ? r.text : std::string();
    }
    return {};
}

// lines(3, "Note") gives "Note 1\r\nNote 2\r\nNote 3".
std::string lines(int n, const char* what)
{
    std::string s;
    for (int i = 1; i <= n; ++i)
        s += (i > 1 ? "\r\n" : "") + std::string(what) + " " + std::to_string(i);
    return s;
}

TEST(SOLPrint, ABreakInsideASectionRepeatsItsTitleButASectionThatOpensAPageDoesNot)
{
    {
        // Building comments longer than the first page: the next page carries the title.
        fixture::ClaimDescription c = fixture::demoClaim();
        mounttest::setValue(*solRow(c, 2), "cnotes", blob(lines(45, "Comment line")));
        const report::Document doc = printStatement(c);
        ASSERT_GE(doc.pages.size(), 2u);
        // 45 comment lines push the building section past page 1, so page 2's band repeats its
        // title with "(continued)".
        EXPECT_EQ(headerBand(doc.pages[1]), "Coverage A - Dwelling (continued)");
    }
    // Building estimate comments of n lines leave the contents section too few lines: it opens
    // the next page right below the header, with no continuation band.
    bool seen = false;
    // The other structures left out (nothing to print), so the contents follow the building.
    fixture::ClaimDescription demo = fixture::demoClaim();
    clearSection(*solRow(demo, 8));
    // Tries 1 to 40 note lines until the contents section no longer fits on page 1 and opens page
    // 2 as its band.
    for (int n = 1; n <= 40 && !seen; ++n) {
        fixture::ClaimDescription c = demo;
        mounttest::setValue(*solRow(c, 2), "enotes", blob(lines(n, "Note")));
        const report::Document doc = printStatement(c);
        // Skips note lengths that keep everything on one page or that start the contents on page
        // 1.
        if (doc.pages.size() < 2 || hasText(doc.pages[0], "Subcoverage of Coverage C - Personal Property"))
            continue;
        if (headerBand(doc.pages[1]) != "Subcoverage of Coverage C - Personal Property")
            continue;
        seen = true;
        const auto band = findText(doc.pages[1], "Subcoverage of Coverage C - Personal Property");
        const auto title = findText(doc.pages[1], "CLAIM RECAPITULATION");
        // Right below the title's line and the blank one after it.
        EXPECT_LT(band->y - title->y, 0.75);
    }
    EXPECT_TRUE(seen);
}

// BeginItem opens SOLTbl and CoverageTable, sets the help topic and computes actual limits and
// deductibles; EndItem closes both tables.
TEST(SOLPrint, BeginItemBringsTheCoverageLimitsUpToDateAndEndItemClosesTheTables)
{
    // A percent deductible on the loss-of-use coverage, which in the demo has none.
    fixture::ClaimDescription c = fixture::demoClaim();
    for (fixture::Record& r : rowsOf(c, "Coverage.db"))
        if (r.front().second == integer(3)) {
            mounttest::setValue(r, "DeductibleType", integer(2));
            mounttest::setValue(r, "DeductiblePercent", number(1));
        }
    Claim claim(c);
    TForm_SOLPrint form;
    form.BeginItem();
    EXPECT_TRUE(form.SOLTbl.Active());
    EXPECT_TRUE(form.CoverageTable.Active());
    EXPECT_FALSE(form.NoEstimate);
    EXPECT_EQ(form.HelpContext, GetHelpTopic("Statement of Loss Gen"));
    ASSERT_TRUE(form.CoverageTable.FindKey({db::Variant(1)}));
    EXPECT_EQ(form.CoverageTable.FieldByName("ActualLimit").AsFloat(), 250000);
    // The percent deductible of the loss-of-use coverage: 1 % of 50,000.
    ASSERT_TRUE(form.CoverageTable.FindKey({db::Variant(3)}));
    // A type 2 deductible of 1 percent on a 50,000 limit gives 500.
    EXPECT_EQ(form.CoverageTable.FieldByName("ActualDeductible").AsFloat(), 500);
    form.EndItem();
    EXPECT_FALSE(form.SOLTbl.Active());
    EXPECT_FALSE(form.CoverageTable.Active());
}

}  // namespace
