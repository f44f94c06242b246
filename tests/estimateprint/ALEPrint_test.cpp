/*
 * Tests the A.L.E. worksheet print: the claim-block arithmetic of ALEClaimBlock on its own, then
 * TForm_ALEPrint printed against variants of the demo claim. Each variant is mounted as a claim
 * folder through EstimateClaim and printed into a recorded report::Document. The tests check
 * texts, positions, fonts and boxes on the pages, and they reopen Estimate.db, ALEAdvances.db and
 * Coverage.db to see what the print wrote back. aleClaim sets the stored totals to 1 and leaves
 * out the advances table, so that the print's own totals and its first advance row can be seen.
 * RecordingDialogs collects every message shown, so tests can require that there were none.
 */
#include "DemoClaimTotals.h"
#include "EstimateClaim.h"

#include "FixtureRows.h"
#include "FormFieldsFixture.h"

#include "datastore/Misc_Funcs.h"
#include "estimateprint/ALEPrint.h"
#include "platform/report/NumberFormat.h"
#include "platform/report/Recording.h"
#include "platform/ui/RecordingDialogs.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>

namespace fs = std::filesystem;
using estimatetest::EstimateClaim;
using estimatetest::pageHas;
using estimatetest::pageTexts;
using fixture::kDemoAleCoverage;
using fixture::kDemoAleEstimate;

namespace {

// Returns a reference so callers can edit the claim description in place. The throw makes setup
// fail loudly if the demo has no worksheet estimate, instead of silently changing nothing.
fixture::EstimateDescription& worksheetEstimate(fixture::ClaimDescription& c)
{
    for (fixture::EstimateDescription& e : c.estimates)
        for (const auto& [n, v] : e.values)
            if (n == "UniqueTransaction" && v == fixture::integer(kDemoAleEstimate))
                return e;
    throw std::logic_error("no worksheet estimate");
}

// The demo claim with the worksheet estimate's stored totals out of date, so the print's own
// totals show.
// The demo worksheet before its first print: no advances table yet, which that print makes
// to record the payment it deducts.
fixture::ClaimDescription aleClaim()
{
    fixture::ClaimDescription c = fixture::demoClaim();
    // After a full print these fields read 1200, 400 and 800. A stored value of 1 shows that
    // nothing was posted.
    for (const char* f : {"RCV", "Nonrecoverable", "ACV"})
        fixture::setField(worksheetEstimate(c).values, f, fixture::number(1));
    // Clearing the rows and listing the table in leaveOut means the mounted folder has no
    // ALEAdvances.db file at all, which is a different case from an empty table.
    fixture::rowsOf(c, "ALEAdvances.db").clear();
    c.leaveOut.push_back("ALEAdvances.db");
    return c;
}

// The first text starting with Start; y < 0 when there is none.
report::Recorded textStarting(const report::Page& page, const std::string& start)
{
    // rfind with position 0 only matches at the start of the text, so this is a prefix test. Texts
    // are searched in drawing order, so the first match drawn is the one returned.
    for (const report::Recorded& r : report::recordedTexts(page))
        if (r.text.rfind(start, 0) == 0)
            return r;
    // A default Recorded with y = -1 marks "not found". Callers ASSERT_GT on y before they use the
    // position.
    report::Recorded none;
    none.y = -1;
    return none;
}

// Sets only Id; the form is not begun. Tests pass another id to reach an estimate the tables do
// not hold.
std::unique_ptr<TForm_ALEPrint> worksheet(int id = kDemoAleEstimate)
{
    auto form = std::make_unique<TForm_ALEPrint>();
    form->Id = id;
    return form;
}

// Every file of the folder with its bytes.
std::map<std::string, std::string> snapshot(const fs::path& folder)
{
    std::map<std::string, std::string> files;
    // Reads only top-level regular files, compared byte for byte. Any change to a table file, or
    // any new file, makes two snapshots unequal.
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.is_regular_file())
            files[entry.path().filename().string()] = testsupport::readFile(entry.path());
    return files;
}

// The rows of a claim table, each as lower-case field name -> text.
std::vector<std::map<std::string, std::string>> rowsOf(const fs::path& folder, const std::string& table)
{
    // Reads the folder's table directly, so tests see what the print wrote and not the fixture.
    // Values come through AsString, so they compare as texts such as "1200" or "True".
    db::TTable t;
    t.SetDatabaseName(folder.string());
    t.SetTableName(table);
    t.Open();
    std::vector<std::map<std::string, std::string>> rows;
    for (t.First(); !t.Eof(); t.Next()) {
        std::map<std::string, std::string> row;
        for (int i = 0; i < t.FieldCount(); ++i)
            row[QString::fromStdString(t.Fields(i).FieldName()).toLower().toStdString()] = t.Fields(i).AsString();
        rows.push_back(row);
    }
    return rows;
}

std::map<std::string, std::string> rowWith(const fs::path& folder, const std::string& table, int id)
{
    // An empty map means no row matched; a later .at() on it throws out_of_range, which fails the
    // test.
    for (const auto& row : rowsOf(folder, table))
        if (row.at("uniquetransaction") == std::to_string(id))
            return row;
    return {};
}

// The x and y of the first text that equals Text on the page; y < 0 when there is none.
report::Recorded textAt(const report::Page& page, const std::string& text)
{
    // Needs an exact match, unlike textStarting.
    for (const report::Recorded& r : report::recordedTexts(page))
        if (r.text == text)
            return r;
    report::Recorded none;
    none.y = -1;
    return none;
}

// The page's texts as one list, in drawing order, for messages.
std::string joined(const report::Page& page)
{
    std::string out;
    // Each text is followed by " | ", the last one included.
    for (const std::string& t : pageTexts(page))
        out += t + " | ";
    return out;
}

}  // namespace

TEST(ALEWorksheet, TheClaimBlockDeductsNormalExpensesDeductibleAndAdvances)
{
    using L = std::vector<ALEClaimLine>;
    // Amounts are in dollars, and want is the exact line list. "Deduct Normal Expenses:" shows
    // "$0.00", not "($0.00)", when normal is zero. The deductible and advance lines appear only
    // when those amounts are non-zero. Both totals stop at zero. In the second case, 600 - 900
    // gives an additional total of $0.00, and 0 - 300 gives a claim of $0.00. In the last case,
    // 200 - 50 - 500 = -350 gives a claim of $0.00.
    const struct {
        const char* why;
        double normal, actual, deductible, payment;
        L want;
    } cases[] = {
        {"actual less normal, less the advance", 400, 1200, 0, 300,
         L{{"Normal vs. Actual Expense Totals:", "$400.00", "$1,200.00"},
           {"Deduct Normal Expenses:", "", "($400.00)"},
           {"Additional Living Expense Total:", "", "$800.00"},
           {"Less Previously Paid Advances:", "", "($300.00)"},
           {"A.L.E. Claim Amount:", "", "$500.00"}}},
        // Normal above actual: nothing additional, and the claim does not go below 0.
        {"normal above actual", 900, 600, 0, 300,
         L{{"Normal vs. Actual Expense Totals:", "$900.00", "$600.00"},
           {"Deduct Normal Expenses:", "", "($900.00)"},
           {"Additional Living Expense Total:", "", "$0.00"},
           {"Less Previously Paid Advances:", "", "($300.00)"},
           {"A.L.E. Claim Amount:", "", "$0.00"}}},
        {"a deductible, no advance", 0, 2500.5, 250, 0,
         L{{"Normal vs. Actual Expense Totals:", "$0.00", "$2,500.50"},
           {"Deduct Normal Expenses:", "", "$0.00"},
           {"Additional Living Expense Total:", "", "$2,500.50"},
           {"Less Deductible:", "", "($250.00)"},
           {"A.L.E. Claim Amount:", "", "$2,250.50"}}},
        {"advances above the expense", 100, 300, 50, 500,
         L{{"Normal vs. Actual Expense Totals:", "$100.00", "$300.00"},
           {"Deduct Normal Expenses:", "", "($100.00)"},
           {"Additional Living Expense Total:", "", "$200.00"},
           {"Less Deductible:", "", "($50.00)"},
           {"Less Previously Paid Advances:", "", "($500.00)"},
           {"A.L.E. Claim Amount:", "", "$0.00"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // Comparing whole vectors requires the same order, the same count and the same empty
        // middle columns.
        EXPECT_EQ(ALEClaimBlock(c.normal, c.actual, c.deductible, c.payment), c.want);
    }
}

TEST(ALEWorksheet, TheDemoWorksheetPrintsItsHouseholdCategoriesAndClaim)
{
    ui::RecordingDialogs dialogs;
    EstimateClaim claim(aleClaim());
    // The advances table must start absent so that the print's creation of it can be seen at the
    // end.
    ASSERT_FALSE(fs::exists(claim.claimFolder / "ALEAdvances.db"));
    auto form = worksheet();
    const report::Document doc = estimatetest::printItem(*form);
    // gtest evaluates the streamed text only on failure, which is when messages[0] exists.
    ASSERT_TRUE(dialogs.messages.empty()) << dialogs.messages[0].text;
    ASSERT_EQ(doc.pages.size(), 1u);
    const report::Page& page = doc.pages[0];

    // Title and household.
    const report::Recorded title = textAt(page, "Temporary Housing and Meals");
    EXPECT_EQ(title.font.sizePt, 20);
    EXPECT_TRUE(title.font.bold);
    // The midpoint of the title's extent must sit at 4.25 in, the centre of an 8.5 in page.
    EXPECT_NEAR((title.x + title.x2) / 2, 4.25, 0.01);
    // Clear of the claim header's box (0.5 + 1.2), and the first row clear of the title.
    report::TBaseReport titleMetrics;
    titleMetrics.SetFont("Arial", 20);
    titleMetrics.SetBold(true);
    // The recorded y is the baseline: subtracting the ascent gives the title's top, and adding the
    // descent gives its bottom.
    const double titleTop = title.y - titleMetrics.FontAscent(), titleBottom = title.y + titleMetrics.FontDescent();
    EXPECT_GE(titleTop, 1.7 + 0.1);
    titleMetrics.SetFont("Arial", 10);
    titleMetrics.SetBold(false);
    // The metrics switch to the row font, Arial 10 regular, so the first row's top can be found
    // and compared with the title's bottom.
    EXPECT_GE(textAt(page, "Insured Annual Income").y - titleMetrics.FontAscent(), titleBottom + 0.05);
    // The cost of repairs is the building estimate's.
    const std::string repairs = report::formatNumber("%m", fixture::demoClaimFigures().building.rcv);
    for (const std::string text : {"Insured Annual Income", "$86,500.00", "Family Members Residing at Location", "4",
                             "Estimated Cost of Repairs to Risk", repairs.c_str(), "6 weeks", "Dana R. Harmon, insured",
                             "Monthly Fair Rental Value", "$1,850.00", "Three-bedroom house, comparable rentals",
                             "Springfield rental listings, March 2024"})
        EXPECT_TRUE(pageHas(page, text)) << text << "\n" << joined(page);

    // Categories with an amount, their items with an amount; the all-zero ones left out.
    for (const char* text : {"Lodging", "Meals", "NORMAL", "ACTUAL", "Lakeview Suites, 6 nights at $95.00", "$570.00",
                             "Laundry service", "Restaurant meals, 6 days", "Groceries", "$380.00", "$90.00"})
        EXPECT_TRUE(pageHas(page, text)) << text;
    // Items that are all zero are dropped, and so is a category whose items are all zero.
    for (const char* text : {"Transportation", "Extra mileage to school", "Kitchen supplies"})
        EXPECT_FALSE(pageHas(page, text)) << text;
    const report::Recorded lodging = textAt(page, "Lodging");
    EXPECT_TRUE(lodging.font.bold);
    // An item with nothing normal prints its 0.00, right-aligned under NORMAL.
    const report::Recorded hotel = textAt(page, "Lakeview Suites, 6 nights at $95.00");
    // Searches for a $0.00 drawn on the hotel row's baseline, within 0.001 in.
    bool zeroBeside = false;
    for (const report::Recorded& r : report::recordedTexts(page))
        if (r.text == "$0.00" && std::abs(r.y - hotel.y) < 0.001)
            zeroBeside = true;
    EXPECT_TRUE(zeroBeside);
    // A smaller y is higher on the page, so Lodging prints before Meals.
    EXPECT_LT(textAt(page, "Lodging").y, textAt(page, "Meals").y);

    // The advance made from the previous payment, then the claim block.
    EXPECT_TRUE(pageHas(page, "Previous Advance"));
    // "-$300.00" is the listed advance line; "($300.00)" below is the same payment deducted in the
    // claim block.
    EXPECT_TRUE(pageHas(page, "-$300.00"));
    EXPECT_TRUE(pageHas(page, "$1,200.00"));
    EXPECT_TRUE(pageHas(page, "($400.00)"));
    EXPECT_TRUE(pageHas(page, "$800.00"));
    EXPECT_TRUE(pageHas(page, "($300.00)"));
    const report::Recorded amountLabel = textAt(page, "A.L.E. Claim Amount:");
    ASSERT_GT(amountLabel.y, 0);
    EXPECT_TRUE(amountLabel.font.bold);
    bool amountBeside = false;
    for (const report::Recorded& r : report::recordedTexts(page))
        if (r.text == "$500.00" && std::abs(r.y - amountLabel.y) < 0.001)
            amountBeside = true;
    EXPECT_TRUE(amountBeside);
    EXPECT_FALSE(pageHas(page, "Less Deductible:"));   // the coverage has none
    // The frame: the claim header and the worksheet's footer.
    EXPECT_TRUE(pageHas(page, "Page: 1"));
    EXPECT_TRUE(pageHas(page, "ALE-1/" + GetVersionText()));
    EXPECT_TRUE(pageHas(page, ": 3/16/2024")) << joined(page);   // the estimate's date

    // The signature line on the second line from the foot of the body (the section ends at the
    // bottom margin 0.5 plus the header's 0.3).
    const report::Recorded adjuster = textAt(page, "ADJUSTER: ___________________________________");
    const report::Recorded date = textAt(page, "DATE: ___________________");
    ASSERT_GT(adjuster.y, 0);
    // The signature texts sit 0.01 in inside the 0.5 in side margins, at x 0.51 on the left and
    // 7.99 on the right.
    EXPECT_NEAR(adjuster.x, 0.51, 0.001);
    EXPECT_NEAR(date.x2, 8.5 - 0.51, 0.001);
    EXPECT_NEAR(date.y, adjuster.y, 0.001);
    report::TBaseReport metrics;
    metrics.SetFont("Arial", 10);
    metrics.SetBold(false);
    metrics.GotoXY(0, adjuster.y);
    // 11 - 0.8 = 10.2 in is the foot of the body. The gap from the signature line's bottom to that
    // foot, divided by the line height and truncated (1e-6 absorbs rounding), must be 1. So
    // exactly one more line would fit.
    const double below = 11 - 0.8 - metrics.LineBottom();
    EXPECT_EQ(int(below / metrics.LineHeight() + 1e-6), 1) << below;

    // A box outlines the notes, between the claim block and the signature line.
    const report::Recorded notes = textStarting(page, "Family of four placed at Lakeview Suites");
    ASSERT_GT(notes.y, amountLabel.y);
    bool notesBox = false;
    // recordPage also returns shapes, unlike recordedTexts. The box must span 0.5 to 8.0 in, start
    // below the claim amount and above the notes, and end below the notes but above the signature.
    for (const report::Recorded& r : report::recordPage(page))
        if (r.kind == report::Recorded::Kind::Rectangle && std::abs(r.x - 0.5) < 0.001 &&
            std::abs(r.x2 - 8.0) < 0.001 && r.y > amountLabel.y && r.y < notes.y && r.y2 > notes.y &&
            r.y2 < adjuster.y)
            notesBox = true;
    EXPECT_TRUE(notesBox) << report::describePage(page);

    // What the print wrote: the totals, the advance and the coverage mark.
    const auto estimate = rowWith(claim.claimFolder, "Estimate.db", kDemoAleEstimate);
    // The print posts actual, normal and their difference into rcv, nonrecoverable and acv,
    // replacing the 1s set by aleClaim.
    EXPECT_EQ(estimate.at("rcv"), "1200");
    EXPECT_EQ(estimate.at("nonrecoverable"), "400");
    EXPECT_EQ(estimate.at("acv"), "800");
    const auto advances = rowsOf(claim.claimFolder, "ALEAdvances.db");
    ASSERT_EQ(advances.size(), 1u);
    EXPECT_EQ(advances[0].at("estid"), std::to_string(kDemoAleEstimate));
    EXPECT_EQ(advances[0].at("description"), "Previous Advance");
    EXPECT_EQ(advances[0].at("amount"), "300");
    // The date is stamped when the print runs, so the test only checks that one is present.
    EXPECT_FALSE(advances[0].at("advdate").empty());
    EXPECT_EQ(rowWith(claim.claimFolder, "Coverage.db", kDemoAleCoverage).at("inuse"), "True");
}

// On pages too short for the worksheet the rows run on and the adjuster's line still closes
// it once.
TEST(ALEWorksheet, APageTooSmallForTheWorksheetEnds)
{
    // At either height the worksheet needs more than one page. The limit of 40 pages fails a run
    // that keeps adding pages without placing the rows. The adjuster line must appear exactly once
    // across all pages.
    for (const double height : {3.0, 5.0}) {
        SCOPED_TRACE(height);
        ui::RecordingDialogs dialogs;
        EstimateClaim claim(aleClaim());
        auto form = worksheet();
        report::JobSettings small;
        small.pageHeightIn = height;
        const report::Document doc = estimatetest::printItem(*form, small);
        EXPECT_GT(doc.pages.size(), 1u);
        EXPECT_LT(doc.pages.size(), 40u);
        int adjuster = 0;
        for (const report::Page& page : doc.pages)
            for (const report::Recorded& r : report::recordedTexts(page))
                adjuster += r.text.rfind("ADJUSTER:", 0) == 0;
        EXPECT_EQ(adjuster, 1);
    }
}

TEST(ALEWorksheet, OnlyTheFirstPrintRecordsThePreviousPayment)
{
    ui::RecordingDialogs dialogs;
    EstimateClaim claim(aleClaim());
    auto form = worksheet();
    // The first print creates the table with the payment. The second print finds that row and must
    // not add another.
    estimatetest::printItem(*form);
    const report::Document second = estimatetest::printItem(*form);
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(rowsOf(claim.claimFolder, "ALEAdvances.db").size(), 1u);
    int advances = 0;
    for (const std::string& t : pageTexts(second.pages.at(0)))
        advances += t == "Previous Advance";
    EXPECT_EQ(advances, 1);
    // Each job counts its own pages.
    EXPECT_TRUE(pageHas(second.pages.at(0), "Page: 1"));
}

// Mounting gives a claim without the advances table an empty one from the templates: the
// payment the claim block deducts is listed as an advance all the same, once.
TEST(ALEWorksheet, AnEmptyAdvancesTableFromTheTemplatesListsThePaymentItDeducts)
{
    ui::RecordingDialogs dialogs;
    EstimateClaim claim(aleClaim());
    // The folder now holds an empty advances table, not no file. Printing twice must still leave
    // exactly one row.
    ASSERT_TRUE(CopyEmptyClaimComponent(claim.claimFolder.string(), "ALEAdvances.*"));
    ASSERT_TRUE(rowsOf(claim.claimFolder, "ALEAdvances.db").empty());
    auto form = worksheet();
    estimatetest::printItem(*form);
    const report::Document doc = estimatetest::printItem(*form);
    EXPECT_TRUE(dialogs.messages.empty());
    const auto advances = rowsOf(claim.claimFolder, "ALEAdvances.db");
    ASSERT_EQ(advances.size(), 1u);
    EXPECT_EQ(advances[0].at("description"), "Previous Advance");
    EXPECT_EQ(advances[0].at("amount"), "300");
    // Listed as -$300.00 on its line, deducted as ($300.00): 1,200.00 - 400.00 - 300.00 = 500.00.
    const report::Page& page = doc.pages.at(0);
    const report::Recorded advance = textAt(page, "Previous Advance");
    ASSERT_GT(advance.y, 0);
    // Texts on the same printed line share one baseline, so the y values are compared exactly.
    EXPECT_EQ(textAt(page, "-$300.00").y, advance.y);
    EXPECT_EQ(textAt(page, "($300.00)").y, textAt(page, "Less Previously Paid Advances:").y);
    EXPECT_EQ(textAt(page, "$500.00").y, textAt(page, "A.L.E. Claim Amount:").y);
}

TEST(ALEWorksheet, ACategoryRunningOntoANewPageRepeatsItsRowThere)
{
    ui::RecordingDialogs dialogs;
    fixture::ClaimDescription c = aleClaim();
    std::vector<fixture::Record>& items = fixture::rowsOf(c, "ALEITEMS.DB");
    // Seventy more Lodging items, each 0 normal and 10 actual, overflow the first page inside the
    // category and add 700.00 to the actual total.
    for (int i = 0; i < 70; ++i)
        items.push_back({{"Estid", fixture::integer(kDemoAleEstimate)}, {"catid", fixture::integer(1)},
                         {"ItemNo", fixture::integer(100 + i)},
                         {"Title", fixture::text("Receipt " + std::to_string(i + 1))},
                         {"normal", fixture::number(0)}, {"actual", fixture::number(10)}});
    EstimateClaim claim(c);
    auto form = worksheet();
    const report::Document doc = estimatetest::printItem(*form);
    EXPECT_TRUE(dialogs.messages.empty());
    ASSERT_GE(doc.pages.size(), 2u);
    const report::Page& second = doc.pages[1];
    const report::Recorded continued = textAt(second, "Lodging (Continued)");
    ASSERT_GT(continued.y, 0) << joined(second);
    EXPECT_TRUE(continued.font.bold);
    EXPECT_TRUE(pageHas(second, "NORMAL"));
    // The continued heading repeats the bold category row and its NORMAL column and comes above
    // the last receipt.
    EXPECT_LT(continued.y, textAt(second, "Receipt 70").y);
    EXPECT_FALSE(pageHas(doc.pages[0], "Lodging (Continued)"));
    EXPECT_TRUE(pageHas(second, "Page: 2"));
    // The title and household print once, on the first page.
    EXPECT_FALSE(pageHas(second, "Temporary Housing and Meals"));
    // 1,200.00 of the demo and 700.00 of receipts.
    EXPECT_TRUE(pageHas(doc.pages.back(), "$1,900.00"));
}

TEST(ALEWorksheet, NoCategoryRowStandsOverNothingAtAPageEnd)
{
    // Whichever item count puts the page end after a category's row or after its last item,
    // every category row on a page is followed by one of its items on that page.
    ui::RecordingDialogs dialogs;
    fixture::ClaimDescription c = aleClaim();
    EstimateClaim claim(c);
    db::TTable items;
    items.SetDatabaseName(claim.claimFolder.string());
    items.SetTableName("ALEITEMS.DB");
    items.Open();
    auto form = worksheet();
    // Appends items straight into the mounted table and reprints after each one. The growing count
    // moves the first page's end across the category rows and items, and every count must keep
    // each heading with an item below it.
    for (int n = 0; n < 12; ++n) {
        items.Append();
        items.FieldByName("Estid").SetAsInteger(kDemoAleEstimate);
        items.FieldByName("catid").SetAsInteger(1);
        items.FieldByName("ItemNo").SetAsInteger(200 + n);
        items.FieldByName("Title").SetAsString("Extra night " + std::to_string(n + 1));
        items.FieldByName("actual").SetAsFloat(95);
        items.Post();
        // Pad so that the range of counts tried crosses the first page's end.
        if (n == 0)
            for (int k = 0; k < 26; ++k) {
                items.Append();
                items.FieldByName("Estid").SetAsInteger(kDemoAleEstimate);
                items.FieldByName("catid").SetAsInteger(1);
                items.FieldByName("ItemNo").SetAsInteger(300 + k);
                items.FieldByName("Title").SetAsString("Receipt " + std::to_string(k + 1));
                items.FieldByName("actual").SetAsFloat(1);
                items.Post();
            }
        // The same form prints again each round; each print is a separate job that reads the table
        // afresh.
        const report::Document doc = estimatetest::printItem(*form);
        for (std::size_t p = 0; p < doc.pages.size(); ++p) {
            const std::vector<std::string> texts = pageTexts(doc.pages[p]);
            for (std::size_t i = 0; i < texts.size(); ++i) {
                if (texts[i] != "Lodging" && texts[i] != "Lodging (Continued)" && texts[i] != "Meals")
                    continue;
                // The row's NORMAL and ACTUAL, then an item's title.
                bool itemFollows = i + 3 < texts.size() && texts[i + 1] == "NORMAL" && texts[i + 2] == "ACTUAL";
                if (itemFollows) {
                    itemFollows = false;
                    // These are title prefixes of the demo items and of the items added above.
                    for (const char* title : {"Extra night", "Receipt", "Lakeview", "Laundry", "Restaurant", "Groceries"})
                        itemFollows = itemFollows || texts[i + 3].rfind(title, 0) == 0;
                }
                EXPECT_TRUE(itemFollows) << "items " << n << " page " << p + 1 << ": " << texts[i] << "\n"
                                         << joined(doc.pages[p]);
            }
        }
    }
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST(ALEWorksheet, AnEstimateWithNothingSpentPrintsOnlyItsClosingPart)
{
    ui::RecordingDialogs dialogs;
    fixture::ClaimDescription c = aleClaim();
    // With every item zeroed the worksheet omits the title, household and categories, and prints
    // only the advance, the claim block and the signature.
    for (fixture::Record& item : fixture::rowsOf(c, "ALEITEMS.DB")) {
        fixture::setField(item, "normal", fixture::number(0));
        fixture::setField(item, "actual", fixture::number(0));
    }
    // And one item with nothing normal and 25.00 actual in another estimate's list.
    fixture::rowsOf(c, "ALEITEMS.DB")
        .push_back({{"Estid", fixture::integer(kDemoAleEstimate + 1)}, {"catid", fixture::integer(1)},
                    {"ItemNo", fixture::integer(1)},
                    {"Title", fixture::text("Not this estimate's")}, {"normal", fixture::number(0)},
                    {"actual", fixture::number(25)}});
    EstimateClaim claim(c);
    auto form = worksheet();
    const report::Document doc = estimatetest::printItem(*form);
    EXPECT_TRUE(dialogs.messages.empty());
    ASSERT_EQ(doc.pages.size(), 1u);
    const report::Page& page = doc.pages[0];
    for (const char* text : {"Temporary Housing and Meals", "Insured Annual Income", "Lodging", "Meals", "NORMAL",
                             "Not this estimate's"})
        EXPECT_FALSE(pageHas(page, text)) << text;
    EXPECT_TRUE(pageHas(page, "Previous Advance"));
    EXPECT_TRUE(pageHas(page, "A.L.E. Claim Amount:"));
    EXPECT_TRUE(pageHas(page, "ADJUSTER: ___________________________________"));
    const auto estimate = rowWith(claim.claimFolder, "Estimate.db", kDemoAleEstimate);
    // With nothing spent the posted totals are 0.
    EXPECT_EQ(estimate.at("rcv"), "0");
    EXPECT_EQ(estimate.at("acv"), "0");
}

TEST(ALEWorksheet, AnItemOfNothingNormalAndSomeActualPrints)
{
    ui::RecordingDialogs dialogs;
    fixture::ClaimDescription c = aleClaim();
    // A catid 3 item with an amount brings the Transportation heading back, while that category's
    // zero item still stays off the page.
    fixture::rowsOf(c, "ALEITEMS.DB")
        .push_back({{"Estid", fixture::integer(kDemoAleEstimate)}, {"catid", fixture::integer(3)},
                    {"ItemNo", fixture::integer(2)}, {"Title", fixture::text("Bus passes")},
                    {"normal", fixture::number(0)}, {"actual", fixture::number(25)}});
    EstimateClaim claim(c);
    auto form = worksheet();
    const report::Page page = estimatetest::printItem(*form).pages.at(0);
    EXPECT_TRUE(pageHas(page, "Transportation"));
    EXPECT_TRUE(pageHas(page, "Bus passes"));
    EXPECT_TRUE(pageHas(page, "$25.00"));
    EXPECT_FALSE(pageHas(page, "Extra mileage to school"));
}

TEST(ALEWorksheet, AnEstimateTheTablesDoNotHoldIsReportedAndNothingIsWritten)
{
    const struct {
        const char* why;
        int id;
        bool dropFromFile;   // gone from estimate.db after the global table read it
    } cases[] = {
        {"no such estimate", 99, false},
        {"row gone from the file", kDemoAleEstimate, true},
    };
    // One case is an id that was never in the claim. The other is the demo id whose row is deleted
    // from Estimate.db on disk. Both must show one message, leave the form not printable, draw
    // nothing, leave the folder's bytes unchanged and create no advances file.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        ui::RecordingDialogs dialogs;
        EstimateClaim claim(aleClaim());
        if (c.dropFromFile) {
            db::TTable t;
            t.SetDatabaseName(claim.claimFolder.string());
            t.SetTableName("Estimate.db");
            t.Open();
            // Locate must find the row first, so the deletion is sure to remove the demo estimate.
            ASSERT_TRUE(t.Locate("UniqueTransaction", {db::Variant(c.id)}));
            t.Delete();
        }
        // The snapshot is taken after the deletion, so only changes made by the print are
        // compared.
        const auto before = snapshot(claim.claimFolder);
        auto form = worksheet(c.id);
        const report::Document doc = estimatetest::printItem(*form);
        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_EQ(dialogs.messages[0].text, "Can not find ALE " + std::to_string(c.id));
        EXPECT_FALSE(form->Printable());
        EXPECT_TRUE(report::recordedTexts(doc.pages.at(0)).empty());
        EXPECT_EQ(snapshot(claim.claimFolder), before);
        EXPECT_FALSE(fs::exists(claim.claimFolder / "ALEAdvances.db"));
    }
}

TEST(ALEWorksheet, AJobFailingInTheBodyLeavesTheCoverageMarkAsItWas)
{
    ui::RecordingDialogs dialogs;
    EstimateClaim claim(aleClaim());
    const std::string coverage = testsupport::readFile(claim.claimFolder / "Coverage.db");
    {
        auto form = worksheet();
        form->BeginItem();
        report::ReportJob job;
        // The body is fully drawn before the throw, so any write done while drawing the body would
        // show in the tables.
        job.OnPrint = [&](report::TBaseReport& r) {
            form->PrintBody(r);
            throw std::runtime_error("printer gone");
        };
        // run passes on the exception thrown from OnPrint.
        EXPECT_THROW(job.run(), std::runtime_error);
        // The print driver skips EndItem after a failed job; the form goes with the list.
    }
    EXPECT_EQ(testsupport::readFile(claim.claimFolder / "Coverage.db"), coverage);
    EXPECT_EQ(rowWith(claim.claimFolder, "Coverage.db", kDemoAleCoverage).at("inuse"), "True");
    // The totals were never posted.
    EXPECT_EQ(rowWith(claim.claimFolder, "Estimate.db", kDemoAleEstimate).at("rcv"), "1");
    // A later job starts afresh and ends with everything written.
    auto again = worksheet();
    // A fresh form with a fresh job posts the totals that the failed job left at 1.
    estimatetest::printItem(*again);
    EXPECT_EQ(rowWith(claim.claimFolder, "Estimate.db", kDemoAleEstimate).at("rcv"), "1200");
    EXPECT_EQ(rowWith(claim.claimFolder, "Coverage.db", kDemoAleCoverage).at("inuse"), "True");
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST(ALEWorksheet, TheEndStateOfTheCoverageLink)
{
    // Each case sets the estimate's coverage link and the demo coverage row's InUse before the
    // print, then checks applycoverage on the estimate and inuse on that row afterward.
    const struct {
        const char* why;
        int coverage;
        bool inUseBefore;
        bool wantApply;
        bool wantInUse;
    } cases[] = {
        {"a free row becomes used", kDemoAleCoverage, false, true, true},
        {"a used row stays used", kDemoAleCoverage, true, true, true},
        {"a link to no row switches coverage off", 77, true, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        ui::RecordingDialogs dialogs;
        fixture::ClaimDescription claim = aleClaim();
        fixture::setField(worksheetEstimate(claim).values, "coverage", fixture::integer(c.coverage));
        // rowWithId is dereferenced without a check, since the demo always holds this coverage
        // row.
        fixture::setField(*fixture::rowWithId(fixture::rowsOf(claim, "Coverage.db"), kDemoAleCoverage), "InUse",
                          fixture::logical(c.inUseBefore));
        EstimateClaim mounted(claim);
        auto form = worksheet();
        estimatetest::printItem(*form);
        EXPECT_TRUE(dialogs.messages.empty());
        const auto estimate = rowWith(mounted.claimFolder, "Estimate.db", kDemoAleEstimate);
        EXPECT_EQ(estimate.at("applycoverage"), c.wantApply ? "True" : "False");
        EXPECT_EQ(rowWith(mounted.claimFolder, "Coverage.db", kDemoAleCoverage).at("inuse"),
                  c.wantInUse ? "True" : "False");
    }
}

TEST(ALEWorksheet, ADeductibleOfTheCoverageIsTakenOff)
{
    ui::RecordingDialogs dialogs;
    fixture::ClaimDescription c = aleClaim();
    // A deductible of 150 on the coverage adds the Less Deductible line and lowers the claim from
    // 500.00 to 350.00.
    fixture::setField(*fixture::rowWithId(fixture::rowsOf(c, "Coverage.db"), kDemoAleCoverage),
                      "DeductibleAmount", fixture::number(150));
    EstimateClaim claim(c);
    auto form = worksheet();
    const report::Page page = estimatetest::printItem(*form).pages.at(0);
    EXPECT_TRUE(pageHas(page, "Less Deductible:"));
    EXPECT_TRUE(pageHas(page, "($150.00)"));
    EXPECT_TRUE(pageHas(page, "$350.00"));   // 800.00 less 150.00 less 300.00
    // The form keeps the deductible it read from the coverage.
    EXPECT_EQ(form->CoverageDeductible, 150);
}

TEST(ALEWorksheet, NotesRunningOntoANewPageAreOutlinedOnEachPage)
{
    ui::RecordingDialogs dialogs;
    fixture::ClaimDescription c = aleClaim();
    std::string notes;
    // Ninety CRLF-ended lines make the notes run past one page.
    for (int i = 1; i <= 90; ++i)
        notes += "Note line " + std::to_string(i) + "\r\n";
    fixture::setField(worksheetEstimate(c).values, "Notes", fixture::blob(notes));
    EstimateClaim claim(c);
    auto form = worksheet();
    const report::Document doc = estimatetest::printItem(*form);
    EXPECT_TRUE(dialogs.messages.empty());
    int pagesWithNotes = 0;
    for (const report::Page& page : doc.pages) {
        // The sentinels leave last below 0 on a page with no notes lines, and such pages are
        // skipped.
        double first = 1e9, last = -1;
        for (const report::Recorded& r : report::recordedTexts(page))
            if (r.text.rfind("Note line ", 0) == 0) {
                first = std::min(first, r.y);
                last = std::max(last, r.y);
            }
        if (last < 0)
            continue;
        ++pagesWithNotes;
        // One box on the page holds every notes line printed there, and stays above the foot
        // of the body.
        int boxes = 0;
        // Counts the boxes at x 0.5 that start above the page's first notes line, end below its
        // last, and stay within the body's foot at 10.2 in.
        for (const report::Recorded& r : report::recordPage(page))
            if (r.kind == report::Recorded::Kind::Rectangle && std::abs(r.x - 0.5) < 0.001 && r.y < first &&
                r.y2 > last && r.y2 <= 11 - 0.8 + 0.001)
                ++boxes;
        EXPECT_EQ(boxes, 1) << report::describePage(page);
    }
    EXPECT_GE(pagesWithNotes, 2);
    // The signature closes the last page.
    EXPECT_TRUE(pageHas(doc.pages.back(), "ADJUSTER: ___________________________________"));
}
