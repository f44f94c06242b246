/*
 * Checks the building valuation print form: it fills a valuation through the global estimate
 * engine and prints a detailed or summary report with a title block, components, additions, a
 * value summary and a disclaimer on every page. ValClaim mounts a claim with cost data, a
 * disclaimer and user preferences, and points the global ValueTable at the claim's Value.db. Its
 * print method runs Id, BeginItem, a report job whose header and body call the form, and EndItem,
 * in that order. The tests inspect the recorded texts and lines, the dialogs raised, whether
 * estimate::VCostForm1 is left set, and what the valuation file holds afterwards.
 */
#include "docprints/ValPrint.h"

#include "MountedClaim.h"
#include "ValuationFixture.h"
#include "DemoInvoice.h"

#include "datastore/UserPrefs.h"
#include "estimate/VCostForm1.h"
#include "platform/db/Table.h"
#include "platform/fs/NoCase.h"
#include "platform/report/FontMetrics.h"
#include "platform/report/Recording.h"
#include "platform/report/TBaseReport.h"
#include "platform/ui/RecordingDialogs.h"

#include <QCheckBox>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <optional>

namespace {

using fixture::integer;
using fixture::logical;
using fixture::number;
using fixture::text;
using report::Recorded;

// Finds a fixture table by file name ignoring case, so "Value.db" and "VALUE.DB" match; a name
// that is absent throws std::logic_error.
std::vector<fixture::Record>& rowsOf(fixture::ClaimDescription& claim, const std::string& file)
{
    for (auto& [name, rows] : claim.tables)
        if (winfs::SameNameNoCase(name, file))
            return rows;
    throw std::logic_error("no table " + file);
}

// The demo valuation in a mounted claim with its cost data, the disclaimer and the global
// valuation table; WithDatabaseFolder adds the template folder the scratch tables come from.
class ValClaim : public mounttest::MountedClaim {
public:
    // Cost data and the disclaimer are written before the preferences folder is set, so
    // preferences and valuation code find them there. Any preferences already loaded are freed
    // first, so they are read again for this claim.
    explicit ValClaim(const fixture::ClaimDescription& claim, bool WithDatabaseFolder = false)
        : MountedClaim(claim, WithDatabaseFolder)
    {
        fixture::writeCostData(databaseFolder, fixture::demoCostData());
        fixture::writeValuationDisclaimer(databaseFolder);
        FreeUserPrefs();
        CurrentUserSection = "MANAGER";
        SetUserPrefsFolder(databaseFolder);
        value.SetDatabaseName(claimFolder.string());
        value.SetTableName("Value.db");
        ValueTable = &value;
    }
    ~ValClaim()
    {
        // Undoes the constructor's global settings: ValueTable is cleared before the table it
        // points at is closed, then the preferences and their folder source are reset.
        ValueTable = nullptr;
        value.Close();
        FreeUserPrefs();
        SetUserPrefsFolderSource({});
    }

    report::Document print(TForm_ValPrint& form, const report::JobSettings& paper = {})
    {
        // BeginItem needs Id already set; PrintHeader and PrintBody run inside job.run(), between
        // BeginItem and EndItem, while the item's data is filled.
        form.Id = 1;
        form.BeginItem();
        report::ReportJob job;
        job.settings = paper;
        job.OnPrintHeader = [&](report::TBaseReport& r) { form.PrintHeader(r); };
        job.OnPrint = [&](report::TBaseReport& r) { form.PrintBody(r); };
        report::Document doc = job.run();
        form.EndItem();
        return doc;
    }

    // A field of the valuation row as the file holds it now.
    double storedValue(const char* field)
    {
        // Opens a fresh table on Value.db rather than reading the held one, so the result shows
        // what was written to disk.
        db::TTable t;
        t.SetDatabaseName(claimFolder.string());
        t.SetTableName("Value.db");
        t.Open();
        return t.FieldByName(field).AsFloat();
    }

    db::TTable value;
};

std::vector<std::string> texts(const report::Document& doc)
{
    std::vector<std::string> out;
    for (const report::Page& p : doc.pages)
        for (const Recorded& r : report::recordedTexts(p))
            out.push_back(r.text);
    return out;
}

bool has(const std::vector<std::string>& all, const std::string& t)
{
    return std::find(all.begin(), all.end(), t) != all.end();
}

bool hasPart(const std::vector<std::string>& all, const std::string& t)
{
    return std::any_of(all.begin(), all.end(), [&](const std::string& s) { return s.find(t) != std::string::npos; });
}

// Calls a text getter on the global engine; the engine must exist, so this is only valid between
// BeginItem and EndItem.
std::string engineText(void (estimate::TVCostForm1::*getter)(std::string&))
{
    std::string t;
    (estimate::VCostForm1->*getter)(t);
    return t;
}

// A zero-cost component and an adjustment factor of 5 on the roof cover.
fixture::ClaimDescription adjustedClaim()
{
    fixture::ClaimDescription claim = fixture::demoClaim();
    auto& components = rowsOf(claim, "StruValu.db");
    // components[1] is the roof cover, so its factor of 5 should print as "Component Adjustment
    // Factor: 5%." under it.
    mounttest::setValue(components[1], "BaseAdjustment", number(5));
    components.push_back({{"UniqueTransaction", integer(1)}, {"ComponentIndex", integer(4)},
                          {"ComponentName", text("Porch")}, {"ComponentQuality", number(3)},
                          {"ComponentFraction", number(0)}, {"ComponentCost", number(0)},
                          {"BaseAdjustment", number(0)}, {"ComponentText", fixture::blob("Porch text.")}});
    // A construction addition; the demo's dwelling has none.
    rowsOf(claim, "STADDON.DB")
        .push_back({{"DBKey", integer(1)}, {"AddonBuiltinType", integer(1)}, {"GroupIndex", integer(1)},
                    {"ItemIndex", integer(1)}, {"Description", text("Attached carport")}, {"Quantity", integer(1)},
                    {"UnitCost", number(18000)}, {"TotalCost", number(18000)}, {"Override", logical(false)},
                    {"Dim1", number(480)}});
    // The scratch tables come from the template folder.
    claim.leaveOut = {"STRPTTMP.DB", "RPTXXX01.DB"};
    return claim;
}

TEST(ValPrint, TheDetailedReportPrintsEveryPartOfTheValuation)
{
    ValClaim claim(adjustedClaim(), true);
    ui::RecordingDialogs dialogs;
    TForm_ValPrint form;
    form.Id = 1;
    form.BeginItem();
    ASSERT_TRUE(form.Printable());
    // BeginItem must have copied both scratch tables into the claim folder.
    EXPECT_TRUE(winfs::ResolveNoCase(claim.claimFolder, "STRPTTMP.DB"));
    EXPECT_TRUE(winfs::ResolveNoCase(claim.claimFolder, "RPTXXX01.DB"));
    // The totals are read from the engine while the item is open, then compared with the printed
    // lines after EndItem.
    const std::string components = engineText(&estimate::TVCostForm1::GetComponentsTotalText);
    const std::string total = engineText(&estimate::TVCostForm1::GetTotalCostText);
    const std::string addons = engineText(&estimate::TVCostForm1::GetAddonsTotalText);
    form.EndItem();
    const report::Document doc = claim.print(form);
    const std::vector<std::string> all = texts(doc);
    // Any dialog during fill or print is a failure; the first message is shown to explain it.
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.messages.at(0).text;

    for (const char* t : {"Building Valuation Report", "Property Owner:", "Dana R. Harmon", "Policy Number:",
                          "HO-558812", "41 Alder Lane", "Date:", "3/15/2024", "Springfield, IL 62704", "Appraiser:",
                          "Chris Okafor", "217-555-0141", "217-555-0190", "Building Description", "Category:",
                          "Residential", "Type:", "Single Family Residence", "Sub-Type:", "Two Story", "Year Built:",
                          "2002", "Area:", "1450 Sq. Ft.", "Economic Age:", "20", "Foundation",
                          "Foundation of average quality.", "Roof cover", "Roof cover of average quality.",
                          "Component Adjustment Factor: 5%.", "Construction Additions to the Building",
                          "Building Systems and Equipment", "Replacement Value:", "Replacement Sq. Ft. Value:",
                          "Depreciation (15.00 %):", "Actual Cash Value:", "Actual Cash Sq. Ft. Value:"})
        EXPECT_TRUE(has(all, t)) << t;
    EXPECT_TRUE(has(all, "Total Components Value:  " + components));
    EXPECT_TRUE(has(all, "Total Construction Additions:  " + addons));
    EXPECT_TRUE(has(all, total));
    EXPECT_TRUE(hasPart(all, "Attached carport"));
    // The zero-cost component is left out.
    EXPECT_FALSE(has(all, "Porch"));
    // The disclaimer, spread over the line: the data year in place of its "%s".
    EXPECT_TRUE(has(all, "priced"));
    EXPECT_TRUE(has(all, "2024"));
    EXPECT_FALSE(hasPart(all, "%s"));
}

TEST(ValPrint, TheSummaryReportHasNoDescriptionsAndTheFactorLineFollowsItsBox)
{
    ValClaim claim(adjustedClaim(), true);
    TForm_ValPrint form;
    form.SummaryRadioButton->setChecked(true);
    std::vector<std::string> all = texts(claim.print(form));
    EXPECT_TRUE(has(all, "Building Valuation Summary Report"));
    EXPECT_TRUE(has(all, "Roof cover"));
    EXPECT_FALSE(has(all, "Roof cover of average quality."));
    // The summary report leaves out both the component descriptions and the adjustment factor
    // line.
    EXPECT_FALSE(has(all, "Component Adjustment Factor: 5%."));
    EXPECT_TRUE(hasPart(all, "Total Components Value:  $"));

    TForm_ValPrint plain;
    // With the factor box cleared the detailed report keeps the descriptions but drops the factor
    // line, so that line depends on the box alone.
    plain.ChkBox_BaseAdj->setChecked(false);
    all = texts(claim.print(plain));
    EXPECT_TRUE(has(all, "Roof cover of average quality."));
    EXPECT_FALSE(hasPart(all, "Component Adjustment Factor"));
}

TEST(ValPrint, WithoutAddOnsThereIsNoAdditionsTableAndWithoutInsuranceValuesTwoSummaryLines)
{
    fixture::ClaimDescription description = fixture::demoClaim();
    // With STADDON.DB emptied, both the additions table and the systems and equipment heading must
    // disappear.
    rowsOf(description, "STADDON.DB").clear();
    // Depreciation is printed with two decimals, so 25 appears as "25.00 %".
    mounttest::setValue(rowsOf(description, "Value.db")[0], "Building Depreciation", number(25));
    ValClaim claim(description);
    {
        TForm_ValPrint form;
        const std::vector<std::string> all = texts(claim.print(form));
        EXPECT_FALSE(has(all, "Construction Additions to the Building"));
        EXPECT_FALSE(hasPart(all, "Total Construction Additions:"));
        EXPECT_FALSE(has(all, "Building Systems and Equipment"));
        EXPECT_TRUE(has(all, "Depreciation (25.00 %):"));
    }
    TForm_ValPrint form;
    // Without insurance values the replacement, depreciation and actual cash lines are replaced by
    // two estimated value lines.
    form.InsuranceValuesCheckBox->setChecked(false);
    const std::vector<std::string> all = texts(claim.print(form));
    EXPECT_TRUE(has(all, "Total Building Estimated Value:"));
    EXPECT_TRUE(has(all, "Total Building Estimated Sq. Ft. Value:"));
    EXPECT_FALSE(has(all, "Replacement Value:"));
    EXPECT_FALSE(hasPart(all, "Depreciation ("));
    EXPECT_FALSE(has(all, "Actual Cash Value:"));
}

TEST(ValPrint, LaterPagesRepeatTheTitleBlockContinuedWithARule)
{
    fixture::ClaimDescription description = fixture::demoClaim();
    auto& components = rowsOf(description, "StruValu.db");
    // Twenty-six extra components (indices 4 to 29), each with a description longer than one line,
    // push the body onto a second page.
    for (int i = 4; i < 30; ++i)
        components.push_back({{"UniqueTransaction", integer(1)}, {"ComponentIndex", integer(i)},
                              {"ComponentName", text("Component " + std::to_string(i))},
                              {"ComponentFraction", number(0.01)}, {"ComponentCost", number(100 + i)},
                              {"BaseAdjustment", number(0)},
                              {"ComponentText", fixture::blob("A component whose description runs over more than "
                                                              "one line of the general description column.")}});
    ValClaim claim(description);
    TForm_ValPrint form;
    const report::Document doc = claim.print(form);
    ASSERT_GE(doc.pages.size(), 2u);
    const std::vector<Recorded> second = report::recordPage(doc.pages[1]);
    std::vector<std::string> secondTexts;
    std::optional<double> ruleY, ownerY;
    for (const Recorded& r : second) {
        if (r.kind == Recorded::Kind::Text) {
            secondTexts.push_back(r.text);
            if (r.text == "Phone Number:")
                ownerY = r.y;
        }
        // The rule is taken as the first line on the page thicker than 0.01 in within 3 in of the
        // top, so thinner table rules are not counted.
        if (r.kind == Recorded::Kind::Line && r.pen.widthIn > 0.01 && !ruleY && r.y < 3)
            ruleY = r.y;
    }
    EXPECT_TRUE(has(secondTexts, "Building Valuation Report (Cont.)"));
    EXPECT_TRUE(has(secondTexts, "Property Owner:"));
    EXPECT_FALSE(has(secondTexts, "Building Description"));
    EXPECT_TRUE(hasPart(secondTexts, "Component "));
    ASSERT_TRUE(ruleY && ownerY);
    // Recorded y grows down the page, so the rule must lie below the owner block's "Phone Number:"
    // row.
    EXPECT_GT(*ruleY, *ownerY);
    // Every page ends with the disclaimer.
    for (const report::Page& p : doc.pages) {
        std::vector<std::string> t;
        for (const Recorded& r : report::recordedTexts(p))
            t.push_back(r.text);
        // The data year is the disclaimer's mark; finding it on each page shows the footer
        // repeats.
        EXPECT_TRUE(has(t, "2024"));
    }
}

// The value summary is pushed to the foot of the page and the disclaimer fills the page
// footer: on every paper the summary's last line stays above the disclaimer's first line.
TEST(ValPrint, TheValueSummaryStaysAboveTheDisclaimerOnEveryPaper)
{
    ValClaim claim(adjustedClaim(), true);
    const struct {
        const char* name;
        double width, height, waste;
    } papers[] = {{"Letter", 8.5, 11, 0.25}, {"A4", 8.27, 11.69, 0}, {"Legal", 8.5, 14, 0.25}};
    for (const auto& p : papers) {
        SCOPED_TRACE(p.name);
        report::JobSettings paper;
        paper.pageWidthIn = p.width;
        paper.pageHeightIn = p.height;
        paper.leftWaste = paper.topWaste = paper.rightWaste = paper.bottomWaste = p.waste;
        TForm_ValPrint form;
        const report::Document doc = claim.print(form, paper);
        ASSERT_FALSE(doc.pages.empty());
        const report::Page& last = doc.pages.back();
        // The summary's last line and the first line of the disclaimer (Arial 8).
        std::optional<double> summaryBottom, noteTop;
        for (const Recorded& r : report::recordedTexts(last)) {
            // Recorded y is the text baseline, so a line's top is y minus the ascent and its
            // bottom is y plus the descent.
            const double up = report::FontMetrics::ascentIn(r.font), down = report::FontMetrics::descentIn(r.font);
            if (r.text == "Actual Cash Sq. Ft. Value:")
                summaryBottom = r.y + down;
            // The first 8-point text on the page is taken as the disclaimer's first line, since
            // the other report texts in this test are larger.
            if (r.font.sizePt == 8 && !noteTop)
                noteTop = r.y - up;
        }
        ASSERT_TRUE(summaryBottom && noteTop);
        EXPECT_LT(*summaryBottom, *noteTop);
        // Nothing prints below the sheet's unprintable border.
        for (const Recorded& r : report::recordedTexts(last))
            EXPECT_LE(r.y + report::FontMetrics::descentIn(r.font), p.height - p.waste) << r.text;
    }
}

// The title box and the rules run between the margins; every text of the report stays
// between them too, on Letter, on A4 printed to its edge and on a printer with a wide border:
// the title block's right-hand values end at the box's right edge, and the table's captions
// keep inside its rules.
TEST(ValPrint, EveryTextStaysBetweenTheTitleBoxsEdgesOnEveryPaper)
{
    ValClaim claim(adjustedClaim(), true);
    const struct {
        const char* name;
        double width, height, waste;
    } papers[] = {{"Letter", 8.5, 11, 0.25}, {"A4", 8.27, 11.69, 0}, {"Letter, 1 in border", 8.5, 11, 1}};
    for (const auto& p : papers) {
        for (const bool summary : {false, true}) {
            SCOPED_TRACE(std::string(p.name) + (summary ? ", summary" : ", detailed"));
            report::JobSettings paper;
            paper.pageWidthIn = p.width;
            paper.pageHeightIn = p.height;
            paper.leftWaste = paper.topWaste = paper.rightWaste = paper.bottomWaste = p.waste;
            TForm_ValPrint form;
            form.SummaryRadioButton->setChecked(summary);
            const report::Document doc = claim.print(form, paper);
            ASSERT_FALSE(doc.pages.empty());
            // The margin is 0.75 in unless the printer border is wider: 0.75 on Letter and A4, and
            // 1 in for the 1 in border.
            const double left = std::max(0.75, p.waste), right = p.width - left;
            int rightValues = 0;
            std::string header;
            for (const report::Page& page : doc.pages)
                for (const Recorded& r : report::recordedTexts(page)) {
                    EXPECT_GE(r.x, left - 1e-6) << r.describe();
                    EXPECT_LE(r.x2, right + 1e-6) << r.describe();
                    for (const char* value : {"HO-558812", "Chris Okafor"})
                        if (r.text == value && std::abs(r.x2 - right) < 1e-6)
                            ++rightValues;
                    if (r.text.rfind("Building Component", 0) == 0)
                        header = r.text;
                }
            EXPECT_EQ(rightValues, 2);
            // On Letter the captions stand as they always have.
            if (std::string(p.name) == "Letter") {
                // On Letter the caption is one string with 32 spaces after the first column name
                // and 30 after the second.
                EXPECT_EQ(header, "Building Component" + std::string(32, ' ') + "General Description" +
                                      std::string(30, ' ') + "Approximate Value");
            } else {
                EXPECT_NE(header.find("General Description"), std::string::npos) << header;
                EXPECT_NE(header.find("Approximate Value"), std::string::npos) << header;
            }
        }
    }
}

TEST(ValPrint, ARejectedValuationSaysWhyAndPrintsNothing)
{
    fixture::ClaimDescription description = fixture::demoClaim();
    // This data year makes the item refuse the valuation: one message is shown, nothing prints,
    // and no engine is left behind.
    mounttest::setValue(rowsOf(description, "Value.db")[0], "DataYear", text("2024ABC"));
    ValClaim claim(description);
    ui::RecordingDialogs dialogs;
    TForm_ValPrint form;
    const report::Document doc = claim.print(form);
    EXPECT_FALSE(form.Printable());
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_NE(dialogs.messages[0].text.find("This Valuation was not created by "), std::string::npos);
    EXPECT_TRUE(texts(doc).empty());
    EXPECT_EQ(estimate::VCostForm1, nullptr);
}

TEST(ValPrint, AFillThatFailsAfterAGoodOnePrintsNoRowsOfTheEarlierValuation)
{
    ValClaim claim(fixture::demoClaim());
    ui::RecordingDialogs dialogs;
    TForm_ValPrint form;
    EXPECT_TRUE(has(texts(claim.print(form)), "Roof cover"));
    EXPECT_EQ(estimate::VCostForm1, nullptr);

    // The component scratch table cannot be opened any more.
    std::ofstream(winfs::ResolveNoCase(claim.claimFolder, "STRPTTMP.DB").value(), std::ios::trunc) << "damaged";
    const report::Document doc = claim.print(form);
    EXPECT_FALSE(form.Printable());
    EXPECT_EQ(dialogs.messages.size(), 1u);
    // The failed fill must print nothing, not the rows left from the earlier valuation.
    EXPECT_TRUE(texts(doc).empty());
    EXPECT_EQ(estimate::VCostForm1, nullptr);
}

TEST(ValPrint, AClaimNotFoundLeavesPolicyAppraiserAndPhoneEmpty)
{
    ValClaim claim(fixture::demoClaim());
    // Pointing the claim at an ID that does not exist blanks the policy, appraiser and phone
    // values, while the owner name still prints.
    claim.claims.FieldByName("ClaimID").SetAsInteger(999);
    TForm_ValPrint form;
    const std::vector<std::string> all = texts(claim.print(form));
    EXPECT_TRUE(has(all, "Policy Number:"));
    EXPECT_FALSE(has(all, "HO-558812"));
    EXPECT_FALSE(has(all, "Chris Okafor"));
    EXPECT_FALSE(has(all, "217-555-0190"));
    EXPECT_TRUE(has(all, "Dana R. Harmon"));
}

TEST(ValPrint, OnlyAnEngineTheItemMadeIsFreedAndWritesTheValuationBack)
{
    fixture::ClaimDescription description = fixture::demoClaim();
    mounttest::setValue(rowsOf(description, "Value.db")[0], "Building TC", number(1));
    ValClaim claim(description);
    {
        // Made elsewhere: it stays, and nothing is written back yet.
        auto* engine = new estimate::TVCostForm1(&claim.value);
        estimate::VCostForm1 = engine;
        TForm_ValPrint form;
        EXPECT_TRUE(has(texts(claim.print(form)), "Replacement Value:"));
        EXPECT_EQ(estimate::VCostForm1, engine);
        EXPECT_EQ(claim.storedValue("Building TC"), 1);
        estimate::VCostForm1 = nullptr;
        delete engine;
    }
    // The second print runs with no engine set, so the item makes its own, frees it, and writes a
    // total over 1000 into Building TC.
    claim.value.Close();
    TForm_ValPrint form;
    claim.print(form);
    EXPECT_EQ(estimate::VCostForm1, nullptr);
    EXPECT_GT(claim.storedValue("Building TC"), 1000);
}

TEST(ValPrint, OptionsReadBackWithTradeAsSummaryAndInsuranceValuesOnlyForTRUE)
{
    ValClaim claim(fixture::demoClaim());
    db::TTable blobs;
    blobs.SetDatabaseName(claim.claimFolder.string());
    blobs.SetTableName("Books.db");
    blobs.Open();
    blobs.Edit();
    db::TField& blob = blobs.FieldByName("bookdata");
    TForm_ValPrint form;
    form.SummaryRadioButton->setChecked(true);
    form.SaveOptions(blob);
    // Summary is saved as RadioGroup1=0, and the insurance box is saved as the exact upper-case
    // TRUE.
    EXPECT_NE(blob.AsString().find("RadioGroup1=0"), std::string::npos);
    EXPECT_NE(blob.AsString().find("InsuranceValuesCheckBox=TRUE"), std::string::npos);

    struct Case {
        const char* text;
        bool summary, detailed, insurance;
    };
    // When loading, RadioGroup1=2 selects summary, and 1 or a missing key selects detailed. Only
    // the exact text "TRUE" checks the insurance box, so "True" leaves it clear. Trade is never
    // selected.
    for (const Case& c : {Case{"[QUEPrint]\r\nRadioGroup1=2\r\nInsuranceValuesCheckBox=TRUE\r\n", true, false, true},
                          Case{"[QUEPrint]\r\nRadioGroup1=1\r\nInsuranceValuesCheckBox=True\r\n", false, true, false},
                          Case{"[QUEPrint]\r\n", false, true, false}}) {
        SCOPED_TRACE(c.text);
        TForm_ValPrint other;
        // Summary is set first so each case shows that loading replaces the earlier choice.
        other.SummaryRadioButton->setChecked(true);
        blob.SetAsString(c.text);
        other.LoadOptions(blob);
        EXPECT_EQ(other.SummaryRadioButton->isChecked(), c.summary);
        EXPECT_EQ(other.DetailedRadioButton->isChecked(), c.detailed);
        EXPECT_FALSE(other.TradeRadioButton->isChecked());
        EXPECT_EQ(other.InsuranceValuesCheckBox->isChecked(), c.insurance);
    }
    blobs.Cancel();
}

TEST(ValPrint, FeetAndInchesAndTheDisclaimersDataYear)
{
    const std::pair<double, const char*> feet[] = {
        {8.5, "8Ft.6In."}, {9, "9Ft."}, {8.3333, "8Ft.4In."}, {10.25, "10Ft.3In."}, {0.99, "0Ft.11In."}};
    for (const auto& [value, expected] : feet)
        EXPECT_EQ(ValFeetInchesText(value), expected) << value;

    const struct {
        const char* text;
        const char* year;
        const char* expected;
    } disclaimers[] = {
        {"Data of %s.", "2024Z2E", "Data of 2024."},
        {"%s and %s", "2024Z2E", "2024 and %s"},
        {"100% of %d and %n for %s", "2024Z2E", "100% of %d and %n for 2024"},
        {"No year here.", "2024Z2E", "No year here."},
        {"Data of %s.", "98", "Data of 98."},
    };
    for (const auto& d : disclaimers)
        EXPECT_EQ(ValDisclaimerText(d.text, d.year), d.expected) << d.text;
}

}  // namespace
