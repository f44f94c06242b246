/*
 * Runs TFloodAudit over claim folders written from a Scenario. The tests check which result flags
 * each situation trips, whether RunFloodAudit reports something to show, and how building line
 * items are joined with a gypsum-board table kept in a separate database folder. FloodClaim writes
 * the folder and opens its Estimate.db, then hands the audit a select callback that logs the
 * database and price list it is asked for. The report tests set flags by hand through
 * MutableResults, call Btn_FloodClick on a CapturingSystem that keeps each previewed document, and
 * inspect the recorded texts, item numbering, page breaks and the print list events left after a
 * failure.
 */
#include "driver/FloodAudit.h"

#include "driver/DBReportSystem.h"
#include "forms/Interp2.h"
#include "platform/db/Table.h"
#include "platform/paradox/TableWriter.h"
#include "platform/report/Recording.h"
#include "platform/ui/RecordingDialogs.h"

#include "Fixture.h"
#include "ReportFakes.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>

using namespace driver;
using fixture::integer;
using fixture::logical;
using fixture::number;
using fixture::text;

namespace {

namespace sfs = std::filesystem;

// Joins the answers of a form item whose prompt holds two GETs.
const std::string kCrLf = "\r\n";
// Unique id of the building estimate. The A.P.S. and contents estimates use 20 and 30.
constexpr int kBuildingId = 10;

// A line item for the kitchen or the roof. unique and scope form the pair looked up in
// FloodGypsum.db, and height and walls decide the wallboard finding in the gypsum cases.
fixture::Record line(int unique, int scope, double height, double walls)
{
    return {{"Unique", integer(unique)}, {"Scope", integer(scope)}, {"name", text("Drywall")},
            {"Height", number(height)}, {"Walls", number(walls)}, {"Quantity", number(100)}};
}

// An area that is a roof or an ordinary room, never an elevation, with height 8.
fixture::Record area(const std::string &name, bool roof = false)
{
    return {{"Description", text(name)}, {"IsRoof", logical(roof)}, {"IsElevation", logical(false)},
            {"Height", number(8)}};
}

// The item belongs to the form whose UniqueTransaction equals form. The prompt and the answers are
// both written as blobs.
fixture::Record formItem(int form, const std::string &prompt, const std::string &answers)
{
    return {{"Index", integer(form)}, {"Prompt", fixture::blob(prompt)}, {"Text", fixture::blob(answers)},
            {"ItemType", integer(1)}};
}

// One claim: its estimates by kind, the two flood forms and the gypsum-board table.
struct Scenario {
    // With these defaults, the gypsum cases and the unticked case expect no flag from the building
    // values alone.
    double vrcv = 100000, rcv = 0, vacv = 100000, acv = 0;
    std::optional<std::pair<double, double>> aps;        // total RCV, its VRCV
    std::optional<std::pair<double, double>> contents;   // total ACV, its VACV
    bool applyCoverage = false, rccApplies = false, forceRcc = false;
    double coinsurance = 80, actualLimit = 0;
    // These add forms named for the proof of loss and the preliminary report. The two answers fill
    // the preliminary report's boxes.
    bool proofOfLoss = false, preliminary = false;
    std::string seasonalAnswer, genPropAnswer;
    std::vector<fixture::Record> lines;                  // of the kitchen
    std::vector<fixture::Record> roofLines;              // of a roof area
    std::optional<std::vector<std::pair<int, int>>> gypsum;   // RUnique, Rscope; none: no table
};

class FloodClaim {
public:
    explicit FloodClaim(const Scenario &s)
    {
        fixture::ClaimDescription claim;
        fixture::EstimateDescription building;
        // rcv is split 0.75 / 0.25 between RCV and O_RCV, so a scenario rcv of 60000 writes 45000
        // and 15000. DatabaseName and GMTName are what the select callback later logs as "Flood
        // Building/IL 2026".
        building.values = {{"UniqueTransaction", integer(kBuildingId)},
                           {"Description", text("Dwelling")},
                           {"EstimateType", integer(2)},
                           {"DatabaseName", text("Flood Building")},
                           {"GMTName", text("IL 2026")},
                           {"VRCV", number(s.vrcv)},
                           {"RCV", number(s.rcv * 0.75)},
                           {"O_RCV", number(s.rcv * 0.25)},
                           {"VACV", number(s.vacv)},
                           {"ACV", number(s.acv)},
                           {"ApplyCoverage", logical(s.applyCoverage)},
                           {"coverage", integer(3)},
                           {"RccApplies", logical(s.rccApplies)},
                           {"ForceRCC", logical(s.forceRcc)},
                           {"coinsurance", number(s.coinsurance)}};
        // The kitchen carries s.lines, and the roof, marked IsRoof, carries s.roofLines. Their
        // third member is left empty.
        fixture::AreaDescription kitchen{area("Kitchen"), s.lines, {}};
        fixture::AreaDescription roof{area("Roof", true), s.roofLines, {}};
        building.areas = {kitchen, roof};
        claim.estimates.push_back(building);
        if (s.aps) {
            fixture::EstimateDescription aps;
            // A VACV of 1e9 keeps the A.P.S. ACV comparison far from tripping, so only its RCV
            // pair matters.
            aps.values = {{"UniqueTransaction", integer(20)}, {"EstimateType", integer(8)},
                          {"RCV", number(s.aps->first)}, {"VRCV", number(s.aps->second)}, {"VACV", number(1e9)}};
            claim.estimates.push_back(aps);
        }
        if (s.contents) {
            fixture::EstimateDescription contents;
            // Likewise, a VRCV of 1e9 leaves only the contents ACV pair in play.
            contents.values = {{"UniqueTransaction", integer(30)}, {"EstimateType", integer(9)},
                               {"ACV", number(s.contents->first)}, {"VACV", number(s.contents->second)},
                               {"VRCV", number(1e9)}};
            claim.estimates.push_back(contents);
        }
        // Row 3 matches the coverage number 3 on the building estimate and carries the actual
        // limit used by the limit cases.
        claim.tables.push_back({"Coverage.db",
                                {{{"UniqueTransaction", integer(3)}, {"ActualLimit", number(s.actualLimit)}}}});
        // Form 1 is always written, so the stray item added for form 1 below has a form to belong
        // to.
        std::vector<fixture::Record> forms = {{{"UniqueTransaction", integer(1)}, {"Description", text("Notes")}}};
        std::vector<fixture::Record> items;
        if (s.proofOfLoss)
            forms.push_back({{"UniqueTransaction", integer(2)}, {"Description", text("NFIP RC Proof of Loss")}});
        if (s.preliminary) {
            forms.push_back({{"UniqueTransaction", integer(5)}, {"Description", text("NFIP Preliminary Report")}});
            // The first answer, "Owner", goes with Occupancy. The seasonal box's answer follows
            // after the backslash and CR LF.
            items.push_back(formItem(5, "GET('Occupancy') & GET('Seasonal Residence X')",
                                     "Owner\\" + kCrLf + s.seasonalAnswer));
            items.push_back(formItem(5, "GET('Gen Prop Form X')", s.genPropAnswer));
            // An item of another form with a ticked box counts for nothing.
            items.push_back(formItem(1, "GET('SEASONAL RESIDENCE X')", "X"));
        }
        claim.tables.push_back({"Form.db", forms});
        claim.tables.push_back({"FormItem.db", items});
        fixture::writeClaimFolder(claimDir(), claim);

        if (s.gypsum) {
            sfs::create_directories(databaseDir());
            paradox::TableSpec desc;
            // Both fields make up the key. The cases expect a line to match only when unique and
            // scope both agree.
            desc.field("RUnique", paradox::FieldType::Long).field("Rscope", paradox::FieldType::Long).key(2);
            std::vector<paradox::Row> rows;
            for (auto [unique, scope] : *s.gypsum)
                rows.push_back(fixture::makeRow(desc, "FloodGypsum.db",
                                                {{"RUnique", integer(unique)}, {"Rscope", integer(scope)}}));
            // The table goes in the db.Flood folder, which the select callback returns, not in the
            // claim folder.
            paradox::TableWriter::create((databaseDir() / "FloodGypsum.db").string(), desc, rows);
        }
        // estimates stays open as long as the FloodClaim lives, and each audit gets a pointer to
        // it.
        estimates.SetDatabaseName(claimDir().string());
        estimates.SetTableName("Estimate.db");
        estimates.Open();
    }

    sfs::path claimDir() const { return dir.path() / "Claim"; }
    sfs::path databaseDir() const { return dir.path() / "db.Flood"; }

    // Builds a fresh audit over this folder. The callback appends "name/priceList" to selected and
    // returns the database folder, or an empty string when selectFound is false.
    TFloodAudit audit()
    {
        return TFloodAudit(claimDir().string(), &estimates,
                           [this](const std::string &name, const std::string &priceList) {
                               selected.push_back(name + "/" + priceList);
                               return selectFound ? databaseDir().string() : std::string();
                           });
    }

    // Members are destroyed in reverse order, so estimates goes before dir.
    testsupport::ScratchDir dir;
    db::TTable estimates;
    std::vector<std::string> selected;
    bool selectFound = true;
};

// One row of the flag table: the scenario, whether RunFloodAudit should return true, and the flags
// expected.
struct FlagCase {
    const char *name;
    Scenario scenario;
    bool shown;
    FloodAuditResults expected;
};

// Compares each flag on its own, so a failure names the flag and, through SCOPED_TRACE, the case.
// Amounts such as BldgTotalRCV are not compared.
void expectFlags(const FloodAuditResults &got, const FloodAuditResults &want, const char *name)
{
    SCOPED_TRACE(name);
    EXPECT_EQ(got.PDARequired, want.PDARequired);
    EXPECT_EQ(got.BldgRCVOver, want.BldgRCVOver);
    EXPECT_EQ(got.BldgACVOver, want.BldgACVOver);
    EXPECT_EQ(got.APSRCVOver, want.APSRCVOver);
    EXPECT_EQ(got.APSACVOver, want.APSACVOver);
    EXPECT_EQ(got.ContentsRCVOver, want.ContentsRCVOver);
    EXPECT_EQ(got.ContentsACVOver, want.ContentsACVOver);
    EXPECT_EQ(got.RccApplies, want.RccApplies);
    EXPECT_EQ(got.LimitQualifies, want.LimitQualifies);
    EXPECT_EQ(got.SeasonalChecked, want.SeasonalChecked);
    EXPECT_EQ(got.GenPropChecked, want.GenPropChecked);
    EXPECT_EQ(got.CoverageIssue, want.CoverageIssue);
    EXPECT_EQ(got.RCAdvisory, want.RCAdvisory);
    EXPECT_EQ(got.WallboardIssue, want.WallboardIssue);
}

// Starts from default results and lets the lambda set just the expected flags.
template <typename F>
FloodAuditResults flags(F set)
{
    FloodAuditResults r;
    set(r);
    return r;
}

}  // namespace

TEST(FloodAudit, EachCheckTripsItsFlag)
{
    Scenario pda;
    // A building RCV of 60000 against a VRCV of 100000 trips only PDARequired and is shown.
    pda.rcv = 60000;
    Scenario tinyValue;
    // A VRCV of 0.1 against the same 60000 trips BldgRCVOver instead, and nothing is shown.
    tinyValue.vrcv = 0.1;
    tinyValue.rcv = 60000;
    Scenario acvByACent;
    acvByACent.vacv = 500;
    // ACV above VACV by one cent is enough to trip BldgACVOver.
    acvByACent.acv = 500.01;
    Scenario apsAlone;
    // A total RCV of 2000 against a VRCV of 1000 trips APSRCVOver, and the contents pair trips
    // ContentsACVOver. Neither is shown on its own.
    apsAlone.aps = {{2000, 1000}};
    Scenario contentsAlone;
    contentsAlone.contents = {{2000, 1000}};
    Scenario seasonal;
    seasonal.proofOfLoss = seasonal.preliminary = true;
    // A lowercase "x" counts as a tick. With proof of loss present, it also raises CoverageIssue
    // and is shown.
    seasonal.seasonalAnswer = "x";
    Scenario seasonalNoProof = seasonal;
    seasonalNoProof.proofOfLoss = false;
    Scenario advisory = seasonal;
    advisory.seasonalAnswer = "";
    // A ticked general property box, with coverage applied and replacement cost applying, against
    // a limit of 80 % of 100000 (coinsurance 80).
    advisory.genPropAnswer = "X";
    advisory.applyCoverage = advisory.rccApplies = true;
    advisory.vrcv = 100000;
    advisory.actualLimit = 80000;   // exactly the 80 % share
    Scenario forced = advisory;
    // One cent short of 80000 fails the share, but ForceRCC still gives LimitQualifies and
    // RCAdvisory.
    forced.actualLimit = 79999.99;
    forced.forceRcc = true;
    Scenario shortLimit = advisory;
    // Without ForceRCC the same short limit drops both, leaving GenPropChecked, CoverageIssue and
    // RccApplies.
    shortLimit.actualLimit = 79999.99;
    Scenario notTicked = seasonal;
    // "Y" is not a tick, so no flag trips.
    notTicked.seasonalAnswer = "Y";

    const std::vector<FlagCase> cases = {
        {"PDA", pda, true, flags([](auto &r) { r.PDARequired = true; })},
        {"value of 0.1", tinyValue, false, flags([](auto &r) { r.BldgRCVOver = true; })},
        {"ACV over by a cent", acvByACent, true, flags([](auto &r) { r.BldgACVOver = true; })},
        {"A.P.S. alone", apsAlone, false, flags([](auto &r) { r.APSRCVOver = true; })},
        {"contents alone", contentsAlone, false, flags([](auto &r) { r.ContentsACVOver = true; })},
        {"seasonal", seasonal, true, flags([](auto &r) { r.SeasonalChecked = r.CoverageIssue = true; })},
        {"seasonal without proof of loss", seasonalNoProof, false,
         flags([](auto &r) { r.SeasonalChecked = true; })},
        {"advisory", advisory, true, flags([](auto &r) {
             r.GenPropChecked = r.CoverageIssue = r.RCAdvisory = r.RccApplies = r.LimitQualifies = true;
         })},
        {"forced replacement cost", forced, true, flags([](auto &r) {
             r.GenPropChecked = r.CoverageIssue = r.RCAdvisory = r.RccApplies = r.LimitQualifies = true;
         })},
        {"limit short of the share", shortLimit, true,
         flags([](auto &r) { r.GenPropChecked = r.CoverageIssue = r.RccApplies = true; })},
        {"box not ticked", notTicked, false, flags([](auto &) {})},
    };
    // Each case writes its own claim folder and builds its own audit.
    for (const auto &c : cases) {
        FloodClaim claim(c.scenario);
        auto audit = claim.audit();
        // The return value, whether anything is to be shown, is checked apart from the flags.
        EXPECT_EQ(audit.RunFloodAudit(), c.shown) << c.name;
        expectFlags(audit.Results(), c.expected, c.name);
    }
}

TEST(FloodAudit, GypsumLinesJoinedWithTheFloodTable)
{
    struct Case {
        const char *name;
        std::vector<fixture::Record> lines;
        std::vector<fixture::Record> roofLines;
        std::optional<std::vector<std::pair<int, int>>> gypsum;
        bool selectFound;
        bool wallboard;
    };
    const std::vector<Case> cases = {
        {"8 and 50", {line(1, 1, 8, 100), line(2, 2, 8, 50)}, {}, {{{1, 1}, {2, 2}}}, true, true},
        {"8 and 100", {line(1, 1, 8, 100)}, {}, {{{1, 1}}}, true, false},
        {"not a gypsum item", {line(2, 2, 8, 50)}, {}, {{{3, 2}}}, true, false},
        {"scope differs", {line(2, 2, 8, 50)}, {}, {{{2, 3}}}, true, false},
        {"scope 4", {line(2, 4, 8, 50)}, {}, {{{2, 4}}}, true, false},
        {"excluded range", {line(150000, 1, 8, 50)}, {}, {{{150000, 1}}}, true, false},
        {"above the range", {line(250000, 1, 8, 50)}, {}, {{{250000, 1}}}, true, true},
        {"roof area", {}, {line(2, 2, 8, 50)}, {{{2, 2}}}, true, false},
        {"no gypsum table", {line(2, 2, 8, 50)}, {}, std::nullopt, true, false},
        {"database not selected", {line(2, 2, 8, 50)}, {}, {{{2, 2}}}, false, false},
    };
    for (const auto &c : cases) {
        Scenario s;
        s.lines = c.lines;
        s.roofLines = c.roofLines;
        s.gypsum = c.gypsum;
        FloodClaim claim(s);
        // Set after construction; only the audit's callback reads it.
        claim.selectFound = c.selectFound;
        auto audit = claim.audit();
        EXPECT_EQ(audit.RunFloodAudit(), c.wallboard) << c.name;
        EXPECT_EQ(audit.Results().WallboardIssue, c.wallboard) << c.name;
        // The database is asked for exactly once per run, even when no table or folder is found.
        EXPECT_EQ(claim.selected, std::vector<std::string>{"Flood Building/IL 2026"}) << c.name;
        // The mounted estimate table is given back unfiltered, on its first row.
        EXPECT_FALSE(claim.estimates.Filtered()) << c.name;
        EXPECT_EQ(claim.estimates.RecNo(), 1) << c.name;
    }
}

TEST(FloodAudit, ClaimWithoutEstimatesFindsNothing)
{
    testsupport::ScratchDir dir;
    // A null estimate table and an empty callback.
    TFloodAudit audit(dir.path().string(), nullptr, {});
    audit.MutableResults().PDARequired = true;
    EXPECT_FALSE(audit.RunFloodAudit());
    // The preset flag survives, so the run returns false before the results are reset.
    EXPECT_TRUE(audit.Results().PDARequired);   // not even cleared: the audit never ran
}

namespace {

// A report system that shows its job to the test instead of a window.
class CapturingSystem : public TDBReportSystem {
public:
    // Clears the ssAllowSetup bit and defaults to preview. The preview handler copies each
    // finished document into documents instead of showing it.
    CapturingSystem()
    {
        SystemSetups &= ~ssAllowSetup;
        DefaultDest = ReportDest::Preview;
        PreviewHandler = [this](const report::Document &doc, const std::string &) { documents.push_back(doc); };
    }
    std::vector<report::Document> documents;
};

// Every recorded text on the page, in recording order, without positions.
std::vector<std::string> pageTexts(const report::Page &page)
{
    std::vector<std::string> texts;
    for (const auto &r : report::recordedTexts(page))
        texts.push_back(r.text);
    return texts;
}

// The numbers printed inside the item column (left 0.5 in of the table), in order.
std::vector<std::string> itemColumn(const report::Page &page)
{
    std::vector<std::string> numbers;
    for (const auto &r : report::recordedTexts(page)) {
        // Only all-digit texts count, so "Item" and "Page: 1" are left out.
        const bool digits = !r.text.empty() && r.text.find_first_not_of("0123456789") == std::string::npos;
        if (r.x >= 0.5 && r.x2 <= 1.0 && digits)
            numbers.push_back(r.text);
    }
    return numbers;
}

bool contains(const std::vector<std::string> &texts, const std::string &text)
{
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

double yOf(const report::Page &page, const std::string &text)
{
    for (const auto &r : report::recordedTexts(page))
        if (r.text == text)
            return r.y;
    return -1;
}

}  // namespace

TEST(FloodAuditReport, ItemsAreNumberedWithoutGaps)
{
    reporttest::FakeClaim mounted;
    TFloodAudit audit("", nullptr, {});
    audit.MutableResults().CoverageIssue = true;
    audit.MutableResults().SeasonalChecked = true;
    audit.MutableResults().WallboardIssue = true;
    // Three flags are set, yet only two item texts are expected.
    ASSERT_EQ(audit.ItemTexts().size(), 2u);
    // The literal is split so that the first hex escape ends before the 0 that follows it.
    EXPECT_NE(audit.ItemTexts()[1].find("8\x92" "0\x94"), std::string::npos);

    CapturingSystem system;
    audit.Btn_FloodClick(system, "MANAGER", 0);
    ASSERT_EQ(system.documents.size(), 1u);
    const auto &page = system.documents[0].pages.at(0);
    const auto texts = pageTexts(page);
    EXPECT_TRUE(contains(texts, "Flood Claim Electronic Audit"));
    EXPECT_TRUE(contains(texts, "Description"));
    EXPECT_TRUE(contains(texts, "Page: 1"));
    // The printed numbers run 1 and 2 with no gap.
    EXPECT_EQ(itemColumn(page), (std::vector<std::string>{"1", "2"}));
    EXPECT_TRUE(contains(texts, "The system has detected a possible coverage discrepancy in this claim file."));

    // The heading row is boxed and shaded; its texts are bold.
    for (const auto &r : report::recordedTexts(page)) {
        if (r.text == "Item" || r.text == "Description") {
            EXPECT_TRUE(r.font.bold) << r.text;
        }
    }
    // A solid brush in the page description is the shading behind the heading row.
    EXPECT_NE(report::describePage(page).find("brush=solid"), std::string::npos);
}

TEST(FloodAuditReport, LongAuditBreaksAcrossPagesWithTheHeadingAgain)
{
    reporttest::FakeClaim mounted;
    TFloodAudit audit("", nullptr, {});
    auto &r = audit.MutableResults();
    // These twelve flags yield eight item texts, enough to run past the first page.
    r.PDARequired = r.CoverageIssue = r.SeasonalChecked = r.GenPropChecked = r.RCAdvisory = true;
    r.BldgACVOver = r.BldgRCVOver = r.RccApplies = r.LimitQualifies = true;
    r.APSRCVOver = r.ContentsACVOver = r.WallboardIssue = true;
    r.BldgTotalRCV = 123456.78;
    r.BldgVRCV = 100000;
    ASSERT_EQ(audit.ItemTexts().size(), 8u);

    CapturingSystem system;
    audit.Btn_FloodClick(system, "MANAGER", 0);
    ASSERT_EQ(system.documents.size(), 1u);
    const auto &pages = system.documents[0].pages;
    ASSERT_GE(pages.size(), 2u);

    // Item numbers are gathered across all pages and must run 1 to 8 with no repeats or gaps.
    std::vector<std::string> numbers;
    for (std::size_t p = 0; p < pages.size(); ++p) {
        const auto texts = pageTexts(pages[p]);
        SCOPED_TRACE("page " + std::to_string(p + 1));
        EXPECT_TRUE(contains(texts, "Page: " + std::to_string(p + 1)));
        EXPECT_TRUE(contains(texts, "Item"));
        EXPECT_TRUE(contains(texts, "Description"));
        for (const auto &n : itemColumn(pages[p]))
            numbers.push_back(n);
        if (p > 0) {
            // The heading row comes first on the continued page, below the claim header.
            double firstBody = 1e9;
            // firstBody ends as the topmost text right of 1.0 in that lies below the Description
            // heading.
            for (const auto &t : report::recordedTexts(pages[p])) {
                if (t.x >= 1.0 && t.text != "Description" && t.y > yOf(pages[p], "Description"))
                    firstBody = std::min(firstBody, t.y);
            }
            EXPECT_LT(yOf(pages[p], "Description"), firstBody);
        }
    }
    EXPECT_EQ(numbers, (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7", "8"}));
    // BldgTotalRCV of 123456.78 is printed on the first page as a dollar amount with digit
    // grouping.
    EXPECT_NE(report::describePage(pages[0]).find("$123,456.78"), std::string::npos);
}

TEST(FloodAuditReport, NothingFoundSaysSoAndPrintsNothing)
{
    ui::RecordingDialogs dialogs;
    TFloodAudit audit("", nullptr, {});
    audit.MutableResults().APSRCVOver = true;   // printed only beside another finding
    CapturingSystem system;
    // With only that flag no document is made. A single information message is shown instead.
    audit.Btn_FloodClick(system, "MANAGER", 0);
    EXPECT_TRUE(system.documents.empty());
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "No Flood Audit item issues found at this time");
    EXPECT_EQ(dialogs.messages[0].icon, ui::Icon::Information);
}

TEST(FloodAuditReport, FailingRunLeavesThePrintListEventsInPlace)
{
    reporttest::FakeClaim mounted;
    TFloodAudit audit("", nullptr, {});
    audit.MutableResults().PDARequired = true;
    CapturingSystem system;
    // These counters stand in for the print list's own events, installed before the audit runs.
    int printListBodies = 0, printListPages = 0;
    system.OnPrint = [&](report::TBaseReport &) { ++printListBodies; };
    system.OnNewPage = [&](report::TBaseReport &) { ++printListPages; };
    system.PreviewHandler = [](const report::Document &, const std::string &) {
        throw std::runtime_error("preview failed");
    };
    // The preview failure propagates out of Btn_FloodClick.
    EXPECT_THROW(audit.Btn_FloodClick(system, "MANAGER", 0), std::runtime_error);
    // Even on that path, OnPrint and OnNewPage are back in place and the header and footer
    // handlers are empty.
    ASSERT_TRUE(system.OnPrint && system.OnNewPage);
    EXPECT_FALSE(system.OnPrintHeader);
    EXPECT_FALSE(system.OnPrintFooter);

    // The print list's next job runs its own events again.
    system.PreviewHandler = [&](const report::Document &, const std::string &) {};
    // The next job runs each print list event exactly once.
    system.RunReport("MANAGER", 0);
    EXPECT_EQ(printListBodies, 1);
    EXPECT_EQ(printListPages, 1);
}

TEST(FloodAudit, InterpreterMessagesReachTheDialogs)
{
    ui::RecordingDialogs dialogs;
    // Routes interpreter messages to the recording dialogs for this test.
    InitFormInterpreterMessages();
    forms::TInterpreter2 interpreter;
    std::string result;
    // An amount that is not currency raises one error message that quotes the value.
    interpreter.Evaluate(result, "GETMONEY('Amount')", "lots");
    // Clearing the hook keeps later tests from sending messages to these dialogs.
    forms::SetInterpreterMessageHook({});
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].icon, ui::Icon::Error);
    EXPECT_EQ(dialogs.messages[0].text, "\"lots\" is not a valid currency amount.");
}
