/*
 * Checks the estimate body's printing at two levels. First come the pure layout helpers: tab-set
 * widths, the detailed row printer's column positions and heights, money cells and spacer rows.
 * Then the body frame is driven through RecordingForm, a TForm_EstimatePrint whose row and section
 * printers only note their calls and print a line. Each note carries the pass (ordinary, mold or
 * non-mold), the page and the body page number, so tests can compare the call sequence with one
 * derived from the demo claim by demoBuildingRuns and see each pass begin on a fresh page. Later
 * tests set tables to a known state, force a throw inside the mold pass and check what is put
 * back, and compare the non-mold pass's sub-estimate rows with the demo lines' mold parts.
 */
#include "DemoPrintRun.h"
#include "EstimateClaim.h"
#include "FixtureRows.h"

#include "estimateprint/AReportPrint.h"
#include "estimateprint/EstimateLayout.h"
#include "estimateprint/EstimatePrint.h"
#include "platform/ui/RecordingDialogs.h"

#include <QCheckBox>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace estimateprint;
using estimatetest::EstimateClaim;

namespace {

// Lays the set out from x = 0.5 across w and rounds each placed width to thousandths, so a derived
// width such as 7.5 - 5.6 compares exactly with a literal like 1.9 instead of failing on
// floating-point residue.
std::vector<double> widths(const TabSetSpec& set, double w)
{
    std::vector<double> out;
    for (const PlacedTab& t : PlaceTabs(set, 0.5, w))
        out.push_back(std::round(t.spec.width * 1000) / 1000);
    return out;
}

}  // namespace

TEST(EstimateBodyLayout, LineItemSetsTakeTheOptionalColumnsAndTheDescriptionTheRest)
{
    // All three optional columns on: the fixed cells add up to 0.35 + 0.75 + 0.75 + 0.15 + 1 + 1 +
    // 0.6 + 1 = 5.6, which is where the description's 1.9 comes from.
    const LineColumns all{true, true, true};
    // T #, Quantity, Description, Unit Cost, *, RCV, DEP, %, ACV.
    EXPECT_EQ(widths(LineItemTabs(false, all), 7.5),
              (std::vector<double>{0.35, 0.75, 1.9, 0.75, 0.15, 1, 1, 0.6, 1}));   // W - 5.6
    // With no optional columns the fixed cells take 0.75 + 0.75 + 1 + 1 + 1 = 4.5, leaving 3.0 for
    // the description.
    EXPECT_EQ(widths(LineItemTabs(false, {}), 7.5), (std::vector<double>{0.75, 3.0, 0.75, 1, 1, 1}));
    // The contents layout (first argument true) fixes 0.35 + 0.45 + 0.75 + 0.75 + 1 + 1 + 1 = 5.3,
    // so its description gets 2.2; the split variant below fixes 6.05, leaving 1.45 for its last
    // description tab.
    EXPECT_EQ(widths(LineItemTabs(true, {}), 7.5), (std::vector<double>{0.35, 2.2, 0.45, 0.75, 0.75, 1, 1, 1}));
    // Contents split description: three tabs in place of one, the last taking the rest.
    EXPECT_EQ(widths(ContentsSplitTabs({}), 7.5),
              (std::vector<double>{0.35, 0.05, 0.7, 1.45, 0.45, 0.75, 0.75, 1, 1, 1}));

    // The captions: same widths, centred and boxed, Quantity right-justified under T #.
    const TabSetSpec captions = ColumnCaptionTabs(false, all);
    // Captions reuse the line-item widths exactly, so each caption box stands over its own column.
    EXPECT_EQ(widths(captions, 7.5), widths(LineItemTabs(false, all), 7.5));
    EXPECT_EQ(captions[1].justify, report::Justify::Right);
    EXPECT_EQ(captions[2].justify, report::Justify::Center);
    EXPECT_EQ(captions[2].box, 15);
    // With the optional columns off there is no T # column, so the first caption is Quantity
    // itself and is centred rather than right-justified.
    EXPECT_EQ(ColumnCaptionTabs(false, {})[0].justify, report::Justify::Center);

    // Totals: the label takes the rest; the estimate totals draw only the outer sides.
    EXPECT_EQ(widths(AreaTotalsTabs({false, true, true}), 7.5), (std::vector<double>{3.0, 0.75, 0.15, 1, 1, 0.6, 1}));
    const TabSetSpec totals = EstimateTotalsTabs({});
    // The first and last tabs carry different box values and the inner tab shown has 0.
    EXPECT_EQ(totals.front().box, 1);
    EXPECT_EQ(totals.back().box, 2);
    EXPECT_EQ(totals[1].box, 0);
    EXPECT_EQ(totals.front().margin, 5);
    EXPECT_TRUE(totals.front().shaded);
}

TEST(EstimateBodyLayout, TabSetsFollowTheMarginsAndTheShade)
{
    // A report on default settings with margins of 1 and 0.75; the tab set is laid out between
    // them rather than from a fixed origin.
    report::JobSettings letter;
    report::TBaseReport r(letter);
    r.SetMarginLeft(1);
    r.SetMarginRight(0.75);
    // The third argument is the shade that tab 1 of the totals set takes on.
    ApplyTabSet(r, AreaTotalsTabs({}), 15);
    ASSERT_EQ(r.TabCount(), 5);
    EXPECT_DOUBLE_EQ(r.TabStart(1), 1);
    // The bare totals set's four figure tabs fix 3.75 in, so the label gets the 6.75 in between
    // the margins less that.
    EXPECT_NEAR(r.GetTab(1).width, 6.75 - 3.75, 1e-9);
    // The last tab ends on the right margin, 1 + 6.75 = 7.75 from the page edge.
    EXPECT_NEAR(r.TabEnd(5), 7.75, 1e-9);
    EXPECT_EQ(r.GetTab(1).shade, 15);
    // The same shade argument leaves the dimension set's first tab at 0, so not every set takes
    // the shade.
    ApplyTabSet(r, DimensionTabs(), 15);
    EXPECT_EQ(r.GetTab(1).shade, 0);
}

TEST(EstimateBodyLayout, TheDetailedRowPrinterKeepsItsColumnsFromThePageEdge)
{
    report::ReportJob job;
    TAReportPrint printer;
    // The printer is set up after the 1 in margins and ResetSection, yet the positions checked
    // below are measured from the page edge and ignore those margins.
    job.OnPrint = [&](report::TBaseReport& r) {
        r.SetMarginLeft(1);
        r.SetMarginRight(1);
        r.ResetSection();
        printer.Setup(r);
        printer.PrintColumnHeader();
        printer.SetItemRow("Std", "Drywall", "$1.10", "$457.60", "$45.76", "$411.84");
        printer.SetLaborRow("$0.55", "$228.80", "", "$228.80");
        printer.SetExtra1("Walls:", "416 SF");
        printer.PrintItem();
        printer.SetTotalsRow("Kitchen totals", "$457.60", "$45.76", "$411.84");
        printer.PrintTotalsRow();
    };
    const report::Document doc = job.run();
    ASSERT_EQ(doc.pages.size(), 1u);
    const auto texts = report::recordedTexts(doc.pages[0]);
    // Returns the first recorded text equal to t, or null, so each ASSERT_NE can stop the test
    // before a dereference.
    auto textIn = [](const std::vector<report::Recorded>& list, const std::string& t) -> const report::Recorded* {
        for (const report::Recorded& r : list)
            if (r.text == t)
                return &r;
        return nullptr;
    };
    auto find = [&](const std::string& t) { return textIn(texts, t); };
    ASSERT_NE(find("Quality"), nullptr);
    EXPECT_LT(find("Quality")->x, 1.0);        // inside the 0.5 in column, left of the margin
    ASSERT_NE(find("Drywall"), nullptr);
    // Text sits 0.06 in inside its cell, so the description cell starting at 1.25 places its text
    // at 1.31.
    EXPECT_NEAR(find("Drywall")->x, 1.25 + 0.06, 0.01);
    ASSERT_NE(find("Labor"), nullptr);
    EXPECT_NEAR(find("Labor")->x, 4.2 + 0.06, 0.01);
    ASSERT_NE(find("Kitchen totals"), nullptr);
    // The totals label starts at 0.5, left of both the 1 in margin and the description column.
    EXPECT_NEAR(find("Kitchen totals")->x, 0.5 + 0.06, 0.01);
    // The extra line sits in the first cells of the labour row.
    ASSERT_NE(find("Walls:"), nullptr);
    EXPECT_NEAR(find("Walls:")->y, find("Labor")->y, 0.2);
    // Right-aligned figures end 0.06 in short of their cell's right edge at 8.0.
    EXPECT_NEAR(find("$411.84")->x2, 8.0 - 0.06, 0.01);

    // On A4 the description gives up what the sheet lacks: the figures end 0.5 in from its edge.
    report::ReportJob a4;
    // On the 8.27 in sheet the figures' right edge moves to 8.27 - 0.5 = 7.77, 0.23 in left of the
    // 8.0 above.
    a4.settings.pageWidthIn = 8.27;
    a4.settings.pageHeightIn = 11.69;
    // Reuses the same lambda, which holds printer by reference, so the one TAReportPrint is set up
    // again on the A4 report.
    a4.OnPrint = job.OnPrint;
    const report::Document narrow = a4.run();
    ASSERT_EQ(narrow.pages.size(), 1u);
    const auto a4Texts = report::recordedTexts(narrow.pages[0]);
    auto onA4 = [&](const std::string& t) { return textIn(a4Texts, t); };
    ASSERT_NE(onA4("$411.84"), nullptr);
    EXPECT_NEAR(onA4("$411.84")->x2, 8.27 - 0.5 - 0.06, 0.01);
    // The description's left edge stays at 1.25; only the columns right of it move.
    EXPECT_NEAR(onA4("Drywall")->x, 1.25 + 0.06, 0.01);
    // The labour cell moves left by the same 0.23 in, so the description column alone is narrowed.
    EXPECT_NEAR(onA4("Labor")->x, 4.2 - 0.23 + 0.06, 0.01);
    EXPECT_NEAR(onA4("Kitchen totals")->x, 0.5 + 0.06, 0.01);
}

TEST(EstimateBodyLayout, DetailedHeightsGrowByItem)
{
    // Counts of zero or below give the 1 in minimum; from one to four items the height climbs by
    // 1.03, 1.15, 1.35 and 1.35 in.
    const std::pair<int, double> cases[] = {{-1, 1}, {0, 1}, {1, 2.03}, {2, 3.18}, {3, 4.53}, {4, 5.88}};
    for (const auto& [count, inches] : cases)
        EXPECT_NEAR(TAReportPrint::Height(count), inches, 1e-9) << count;
}

TEST(EstimateBodyLayout, MoneyCellsAndSpacerRows)
{
    // Amounts get a dollar sign, thousands separators and two decimals; negatives are shown in
    // parentheses instead of with a minus sign.
    EXPECT_EQ(MoneyCell(1234.5), "$1,234.50");
    EXPECT_EQ(MoneyCell(-12), "($12.00)");
    // The third argument blanks a zero amount; without it zero prints as $0.00.
    EXPECT_EQ(MoneyCell(0, MoneyStyle::Amount, true), "");
    EXPECT_EQ(MoneyCell(0), "$0.00");
    // The Blank and Line styles ignore the amount they are given.
    EXPECT_EQ(MoneyCell(5, MoneyStyle::Blank), "");
    EXPECT_EQ(MoneyCell(5, MoneyStyle::Line), kMoneyLine);
    // DeductionCell shows a positive amount in the parenthesised negative form.
    EXPECT_EQ(DeductionCell(1000), "($1,000.00)");
    EXPECT_EQ(kEmptyCells, std::string(18, '\t'));

    report::ReportJob job;
    int linesLeft = 0, counted = 0;
    // Prints a header row with its box, then a four-line spacer, and samples both line counts
    // right after the spacer.
    job.OnPrint = [&](report::TBaseReport& r) {
        r.SetFont("Arial", 9);
        ApplyTabSet(r, AreaHeaderTabs(), 10);
        r.NewLine();
        r.PrintTab("Kitchen");
        r.NewLine();
        PrintSpacerRow(r, 4);
        linesLeft = r.LinesLeft();
        counted = LinesLeftCounted(r);
    };
    const report::Document doc = job.run();
    // At the same point LinesLeftCounted reports one line more than the report's own LinesLeft.
    EXPECT_EQ(counted, linesLeft + 1);
    // The spacer draws the set's box again without text, at 9 point afterwards.
    int boxes = 0;
    // Counts outlined and filled rectangles: the header row's box plus at least the one the spacer
    // draws again.
    for (const report::Recorded& r : report::recordPage(doc.pages.at(0)))
        if (r.kind == report::Recorded::Kind::Rectangle || r.kind == report::Recorded::Kind::FillRect)
            ++boxes;
    EXPECT_GE(boxes, 2);
}

// --- The body frame ------------------------------------------------------------------------

namespace {

// The row and section printers record what they are asked to print and put a line on the
// page, as the real ones do.
class RecordingForm : public TForm_EstimatePrint {
public:
    RecordingForm() : TForm_EstimatePrint(nullptr, false, 0) {}

    // One noted printer call; page is the report's page number and bodyPageNo the form's body
    // counter, which the tests expect back at 1 at each pass.
    struct Call {
        std::string what;
        int pass = 0;   // 0 ordinary, 1 mold, 2 non-mold
        int page = 0;
        int bodyPageNo = 0;
    };
    // Calls in print order, compared against whole expected sequences.
    std::vector<Call> calls;
    // When set, RunShells throws during the mold pass so a test can check what the form restores
    // after a failure.
    bool failInMold = false;

    // Returns the noted texts starting with prefix, in order; the default empty prefix matches
    // every call because rfind of an empty string at 0 returns 0.
    std::vector<std::string> whats(const std::string& prefix = {}) const
    {
        std::vector<std::string> out;
        for (const Call& c : calls)
            if (c.what.rfind(prefix, 0) == 0)
                out.push_back(c.what);
        return out;
    }

protected:
    // The pass is 1 when MoldPass is set (it wins if both are), else 2 for NonMoldPass, else 0;
    // printing at the left margin and clearing PageIsEmpty gives the page real content, so page
    // breaks and page numbers advance as under real output.
    void note(report::TBaseReport& r, std::string what)
    {
        calls.push_back({what, MoldPass ? 1 : NonMoldPass ? 2 : 0, r.CurrentPage(), BodyPageNo()});
        r.NewLine();
        r.PrintLeft(what, r.MarginLeft());
        PageIsEmpty = false;
    }
    // Notes an area only on a first print with a current area row, and outside the passes only
    // when Estimate is checked, so the ordinary run lists no areas with Estimate off.
    void MasterShell1RowPrint(report::TBaseReport& r, bool reprinting) override
    {
        if (reprinting || !estimate::AreasTable || estimate::AreasTable->Eof() ||
            (!CBEst->isChecked() && !MoldPass && !NonMoldPass))
            return;
        note(r, "area " + estimate::AreasTable->FieldByName("Description").AsString());
    }
    // Every detail row is noted, named by the repairs row's name field.
    void DetailShell1RowPrint(report::TBaseReport& r) override
    {
        note(r, "line " + RepairsTable->FieldByName("name").AsString());
    }
    // The area totals check the printed sums, which the recorded rows leave at 0.
    void DetailShell1BodyFooter(report::TBaseReport&) override {}
    void MasterShell1GroupAfterLast(report::TBaseReport& r) override { note(r, "totals"); }
    void PrintCoverPage(report::TBaseReport& r) override { note(r, "cover"); }
    void PrintTotalPage(report::TBaseReport& r) override { note(r, "section total page"); }
    void PrintAdditionalItems(report::TBaseReport& r, int form) override
    {
        note(r, form == 0 ? "section additional items" : "section non-deductible items");
    }
    void PrintExcludedTrades(report::TBaseReport& r, const std::string& t1, const std::string& t2) override
    {
        note(r, "section " + t1 + " " + t2);
    }
    void PrintSalvage(report::TBaseReport& r) override { note(r, "section salvage"); }
    void PrintTradeBreakdown(report::TBaseReport& r, bool, const std::string& title) override
    {
        note(r, "section " + title);
    }
    void PrintAreaSummary(report::TBaseReport& r) override { note(r, "section summary"); }
    void PrintAreaSummaryDetails(report::TBaseReport& r) override { note(r, "section summary details"); }
    void PrintAreaDimensionSummary(report::TBaseReport& r) override { note(r, "section dimension summary"); }
    // The throw comes before the base class runs the shells, so recovery is left entirely to the
    // form's own handling.
    void RunShells(report::TBaseReport& r) override
    {
        if (failInMold && MoldPass)
            throw std::runtime_error("injected");
        TForm_EstimatePrint::RunShells(r);
    }
};

// What the recording form notes for the demo building estimate's runs, from the demo's rows.
struct DemoRuns {
    // Expected call sequences for the ordinary run, the mold pass and the non-mold pass; areas
    // counts the areas visited.
    std::vector<std::string> all, mold, nonMold;
    std::size_t areas = 0;
};
// Builds the three sequences from the fixture alone: each area of the type 2 estimate adds its
// name to all three, then its lines in ascending Unique order (stable_sort keeps equal ones in
// fixture order), and each sequence ends with "totals".
DemoRuns demoBuildingRuns()
{
    fixture::ClaimDescription demo = fixture::demoClaim();
    const fixture::EstimateDescription& building = *fixture::estimateOfType(demo, 2);
    DemoRuns runs;
    for (const fixture::AreaDescription& area : building.areas) {
        const std::string name = "area " + fixture::fieldText(area.values, "Description");
        for (auto* run : {&runs.all, &runs.mold, &runs.nonMold})
            run->push_back(name);
        ++runs.areas;
        std::vector<const fixture::Record*> lines;
        for (const fixture::Record& line : area.lineItems)
            lines.push_back(&line);
        std::stable_sort(lines.begin(), lines.end(), [](const fixture::Record* a, const fixture::Record* b) {
            return fixture::fieldInteger(*a, "Unique") < fixture::fieldInteger(*b, "Unique");
        });
        for (const fixture::Record* line : lines) {
            const std::string what = "line " + fixture::fieldText(*line, "name");
            const double moldQuantity = fixture::fieldNumber(*line, "MQuantity");
            runs.all.push_back(what);
            // A line with any mold quantity joins the mold pass; one whose mold quantity is below
            // its whole quantity also joins the non-mold pass, so 3 of 10 in mold appears in both.
            if (moldQuantity > 0)
                runs.mold.push_back(what);
            if (moldQuantity < fixture::fieldNumber(*line, "Quantity"))
                runs.nonMold.push_back(what);
        }
    }
    for (auto* run : {&runs.all, &runs.mold, &runs.nonMold})
        run->push_back("totals");
    return runs;
}

// Creates a form for estimate id and unchecks four closing sections after SetupOptions so they
// stay out of the expected sequences.
std::unique_ptr<RecordingForm> recordingForm(int id)
{
    auto f = std::make_unique<RecordingForm>();
    f->Id = id;
    f->SetupOptions();
    for (QCheckBox* c : {f->CBAddons, f->CBRemprot, f->CBAST2, f->CBLessTrades})
        c->setChecked(false);
    return f;
}

}  // namespace

TEST(EstimateBodyLayout, MoldAndNonMoldPassesEachRunOnAFreshPageWithCountersReset)
{
    ui::RecordingDialogs dialogs;
    EstimateClaim claim;
    auto f = recordingForm(1);
    // Both passes are on after SetupOptions here, so the run prints the ordinary body, the total
    // page, then each pass.
    ASSERT_TRUE(f->CBMold->isChecked() && f->CBNonmold->isChecked());
    f->CBTPage->setChecked(true);
    const report::Document doc = estimatetest::printItem(*f);

    // The demo building's areas in their order, each with its lines in screen order (price-list
    // item, then the user's order); the mold pass prints the lines with a mold quantity only, the
    // non-mold pass every line whose mold quantity is not its whole quantity.
    const DemoRuns runs = demoBuildingRuns();
    ASSERT_LT(runs.mold.size(), runs.nonMold.size());   // some lines have a mold part
    // The mold sequence holds more than its area names and totals, so at least one line has a mold
    // part.
    ASSERT_GT(runs.mold.size(), runs.areas + 1);
    std::vector<std::string> expected = runs.all;
    expected.push_back("section total page");
    expected.insert(expected.end(), runs.mold.begin(), runs.mold.end());
    expected.insert(expected.end(), runs.nonMold.begin(), runs.nonMold.end());
    EXPECT_EQ(f->whats(), expected);

    // Each pass starts on a page of its own with its counters back at 1.
    int lastPage = 0, lastPass = -1;
    // At each change of pass the page must be past the previous call's page and the body page
    // number back at 1; lastPass starts at -1 so the first call counts as a change too.
    for (const RecordingForm::Call& c : f->calls) {
        if (c.pass != lastPass) {
            EXPECT_GT(c.page, lastPage) << c.what;
            EXPECT_EQ(c.bodyPageNo, 1) << c.what;
            lastPass = c.pass;
        }
        lastPage = c.page;
    }
    // After the run both pass flags are off again.
    EXPECT_FALSE(f->MoldPass || f->NonMoldPass);
    EXPECT_EQ(estimate::AreasTable, nullptr);   // made for the body and freed again
    EXPECT_FALSE(claim.repairs.Active());
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.messages.front().text;
    // The document ends on the page of the last noted call, so nothing is printed after the
    // non-mold pass.
    EXPECT_EQ(int(doc.pages.size()), f->calls.back().page);
}

TEST(EstimateBodyLayout, AnEstimateWithoutAreasPrintsNoBodyAndNoPassesButItsSections)
{
    ui::RecordingDialogs dialogs;
    fixture::ClaimDescription c = fixture::demoClaim();
    // Empties the third estimate's areas and sets TrackMold and ClmBrkOut on it, so the passes
    // have no body to print from.
    c.estimates.at(2).areas.clear();
    mounttest::setValue(c.estimates.at(2).values, "TrackMold", fixture::logical(true));
    mounttest::setValue(c.estimates.at(2).values, "ClmBrkOut", fixture::text("MOLD"));
    EstimateClaim claim(c);
    auto f = recordingForm(3);
    ASSERT_TRUE(f->CBMold->isChecked());
    f->CBTPage->setChecked(true);
    f->CBAreaDimSum->setChecked(true);
    estimatetest::printItem(*f);
    // Only the group-after-last totals call and the two chosen sections appear: no area, line or
    // pass entries.
    EXPECT_EQ(f->whats(), (std::vector<std::string>{"totals", "section total page", "section dimension summary"}));
    // The print also leaves the Estimate box unchecked.
    EXPECT_FALSE(f->CBEst->isChecked());
}

TEST(EstimateBodyLayout, ClosingSectionsFollowTheirOrderGatedByTheirOptionAlone)
{
    ui::RecordingDialogs dialogs;
    EstimateClaim claim;
    auto f = recordingForm(1);
    // Estimate off and every closing section on, disabled or not.
    f->CBEst->setChecked(false);
    f->CBCover->setChecked(true);
    for (QCheckBox* b : {f->CBTPage, f->CBAddons, f->CBRemprot, f->CBLessTrades, f->CBTrades, f->CBAST, f->CBAST2,
                         f->CBAreaDimSum}) {
        b->setChecked(true);
        b->setEnabled(false);   // as after loading stored options: still printed
    }
    f->RBDetailed->setChecked(true);
    estimatetest::printItem(*f);
    // The closing sections appear in this fixed order, each named as printed.
    EXPECT_EQ(f->whats("section"),
              (std::vector<std::string>{"section total page", "section additional items",
                                        "section non-deductible items",
                                        "section ITEMS EXCLUDED FROM CONTRACTOR OVERHEAD AND PROFIT",
                                        "section DETAILED TRADE BREAKDOWN", "section summary",
                                        "section summary details", "section dimension summary"}));
    // "Estimate" off: no area rows in the ordinary run; the passes still print theirs.
    EXPECT_EQ(f->whats("cover").size(), 1u);
    // Area calls come only from the two passes and section calls only from the ordinary run.
    for (const RecordingForm::Call& call : f->calls)
        if (call.what.rfind("area", 0) == 0) {
            EXPECT_NE(call.pass, 0) << call.what;
        } else if (call.what.rfind("section", 0) == 0) {
            EXPECT_EQ(call.pass, 0) << call.what;
        }
}

TEST(EstimateBodyLayout, ContentsClosingSectionsUseTheirOwnTitles)
{
    ui::RecordingDialogs dialogs;
    EstimateClaim claim;
    auto f = recordingForm(2);
    f->CBLessTrades->setChecked(true);
    f->CBTrades->setChecked(true);
    f->RBSummary->setChecked(true);
    estimatetest::printItem(*f);
    // On the contents estimate the less-trades option prints the salvage section and the trades
    // option a breakdown titled CONTENTS SUMMARY.
    EXPECT_EQ(f->whats("section"), (std::vector<std::string>{"section salvage", "section CONTENTS SUMMARY"}));
}

TEST(EstimateBodyLayout, AFailureInAPassPutsTheTablesBackAsTheyWere)
{
    ui::RecordingDialogs dialogs;
    EstimateClaim claim;
    auto f = recordingForm(1);
    f->failInMold = true;

    // The areas and repairs tables as another part of the program left them.
    estimate::TAreaTable areas;
    // Opens Areas.db directly, filters it to estimate 1 and steps to its second row; the global is
    // pointed at this table below.
    areas.SetDatabaseName(claim.claimFolder.string());
    areas.SetTableName("Areas.db");
    areas.Open();
    areas.SetFilter("EstimateID = 1");
    areas.SetFiltered(true);
    areas.First();
    areas.Next();
    const int areaRow = areas.FieldByName("UniqueTransaction").AsInteger();
    estimate::AreasTable = &areas;
    // The repairs table is left open on the TradeOrder index at its last row.
    claim.repairs.Open();
    claim.repairs.SetIndexName("TradeOrder");
    claim.repairs.Last();
    const std::string repairRow = claim.repairs.FieldByName("name").AsString();

    EXPECT_THROW(estimatetest::printItem(*f), std::runtime_error);
    EXPECT_EQ(estimate::AreasTable, &areas);
    // After the throw the areas table keeps its empty index name, its filter and its current row.
    EXPECT_EQ(areas.IndexName(), "");
    EXPECT_TRUE(areas.Filtered());
    EXPECT_EQ(areas.Filter(), "EstimateID = 1");
    EXPECT_EQ(areas.FieldByName("UniqueTransaction").AsInteger(), areaRow);
    EXPECT_TRUE(claim.repairs.Active());
    EXPECT_EQ(claim.repairs.IndexName(), "TradeOrder");
    EXPECT_EQ(claim.repairs.FieldByName("name").AsString(), repairRow);
    EXPECT_FALSE(f->MoldPass || f->NonMoldPass);
    EXPECT_EQ(f->MoldEstimate, nullptr);
    // Clears the global, which still points at this local table, before the table goes out of
    // scope.
    estimate::AreasTable = nullptr;
}

TEST(EstimateBodyLayout, AMissingOrderIsAGuardedFailure)
{
    ui::RecordingDialogs dialogs;
    EstimateClaim claim;
    claim.repairs.Open();
    // An unknown order throws EDatabaseError after showing exactly one message that names
    // repairs.db.
    EXPECT_THROW(SelectRepairsOrder(claim.repairs, "NoSuchOrder"), db::EDatabaseError);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_NE(dialogs.messages[0].text.find("repairs.db"), std::string::npos);
    // Area 2 is the kitchen.
    fixture::ClaimDescription demo = fixture::demoClaim();
    // The kitchen's line count in the fixture, the expected size of each range below.
    const int kitchenLines = int(fixture::areaNamed(*fixture::estimateOfType(demo, 2), "Kitchen")->lineItems.size());
    for (const char* order : {"UserOrder", "ScreenOrder", "TradeOrder"}) {
        // Each order is selected in turn; the range on area 2 then depends on the area being its
        // first key.
        SelectRepairsOrder(claim.repairs, order);
        // Each order leads with the area: a range on it holds one area's lines.
        claim.repairs.SetRange({db::Variant(2)}, {db::Variant(2)});
        claim.repairs.First();
        EXPECT_EQ(claim.repairs.RecordCount(), kitchenLines) << order;
        EXPECT_EQ(claim.repairs.FieldByName("Area").AsInteger(), 2) << order;
    }
}

TEST(EstimateBodyLayout, TheNonMoldPassAloneReadsAFreshRemainderRow)
{
    ui::RecordingDialogs dialogs;
    EstimateClaim claim;
    auto f = recordingForm(1);
    // Mold pass off, non-mold pass on: the ordinary body prints, then the non-mold pass alone.
    f->CBMold->setChecked(false);
    ASSERT_TRUE(f->CBNonmold->isChecked());
    estimatetest::printItem(*f);
    // The ordinary run and the non-mold pass, each with its lines.
    const DemoRuns runs = demoBuildingRuns();
    // Counts the line entries of the ordinary and non-mold sequences; the form must have noted
    // exactly as many.
    std::size_t lines = 0;
    for (const auto* run : {&runs.all, &runs.nonMold})
        lines += std::size_t(std::count_if(run->begin(), run->end(),
                                           [](const std::string& w) { return w.rfind("line ", 0) == 0; }));
    EXPECT_EQ(f->whats("line").size(), lines);

    db::TTable sub;
    sub.SetDatabaseName(claim.claimFolder.string());
    sub.SetTableName("subest.db");
    sub.Open();
    // Both start at -1, so a missing sub-estimate row makes the comparisons below fail.
    double mold = -1, rest = -1;
    // Reads the RCV of estimate 1's sub-estimate rows of type 1 and type 2.
    for (sub.First(); !sub.Eof(); sub.Next()) {
        if (sub.FieldByName("EstimateID").AsInteger() != 1)
            continue;
        if (sub.FieldByName("SubEstimateType").AsInteger() == 1)
            mold = sub.FieldByName("RCV").AsFloat();
        if (sub.FieldByName("SubEstimateType").AsInteger() == 2)
            rest = sub.FieldByName("RCV").AsFloat();
    }
    // Refresh rereads the estimate row so the RCV compared is its current stored value.
    claim.estimate.Refresh();
    const double whole = claim.estimate.FieldByName("RCV").AsFloat();
    const double moldParts = demoprint::demoBuildingLines().mold.rcv;   // the lines' mold parts
    ASSERT_GT(moldParts, 0);
    EXPECT_NEAR(mold, moldParts, 0.005);
    EXPECT_GT(whole, mold);
    // The type 2 row holds the estimate's RCV less the mold part, to within half a cent.
    EXPECT_NEAR(rest, whole - mold, 0.005);
}
