#include "docprints/ActLogPrint.h"

#include "DocPrintRun.h"

#include "datastore/UserPrefs.h"
#include "platform/db/Table.h"

#include <QCheckBox>

#include <gtest/gtest.h>

using namespace docprinttest;
using fixture::blob;
using fixture::date;
using fixture::logical;
using fixture::number;
using fixture::text;

namespace {

fixture::Record entry(int day, const std::string& what, double hours, double miles = 0, double photos = 0)
{
    return {{"Date", date(2024, 4, day)}, {"SecIndex", number(1)},   {"Description", blob(what)},
            {"Hours", number(hours)},     {"Miles", number(miles)}, {"Photos", number(photos)},
            {"Billable", logical(true)},  {"Print in Notes", logical(false)}};
}

// The demo claim with its own time sheet and invoice rates.
fixture::ClaimDescription withLog(std::vector<fixture::Record> entries)
{
    fixture::ClaimDescription c = fixture::demoClaim();
    rowsOf(c, "MTTS.DB") = std::move(entries);
    rowsOf(c, "MTINV.DB") = {{{"Hourly", number(85)}, {"Mileage", number(0.655)}, {"Photo", number(2.5)}}};
    return c;
}

report::Document printLog(const fixture::ClaimDescription& description, bool twoColumns = false,
                          bool comments = false)
{
    Claim claim(description);
    TForm_ActLogPrint form;
    form.CB_2Col->setChecked(twoColumns);
    form.CB_Print->setChecked(comments);
    report::Document doc = runItem(form);
    EXPECT_TRUE(claim.dialogs.messages.empty());
    return doc;
}

std::vector<report::Recorded> textsAt(const report::Page& page, double y)
{
    std::vector<report::Recorded> out;
    for (report::Recorded& r : report::recordedTexts(page))
        if (std::abs(r.y - y) < 0.001)
            out.push_back(std::move(r));
    return out;
}

int verticalRules(const report::Page& page)
{
    int n = 0;
    for (const report::Recorded& r : report::recordPage(page))
        if (r.kind == report::Recorded::Kind::Line && r.x == r.x2 && r.y2 - r.y > 5)
            ++n;
    return n;
}

TEST(ActLogPrint, TheFullLogPutsBillableFiguresInTheirColumnsAndPricesTheTotals)
{
    const report::Document doc = printLog(withLog({
        entry(1, "Inspection", 3, 42, 18),
        entry(2, "Meeting", 12.5),
        [] {
            fixture::Record r = entry(3, "Lunch with the contractor", 1, 12, 4);
            mounttest::setValue(r, "Billable", logical(false));
            mounttest::setValue(r, "Phone", number(9));
            return r;
        }(),
        [] {
            fixture::Record r = entry(4, "Report ordered", 0.25);
            mounttest::setValue(r, "Official Reports", number(1234.5));
            return r;
        }(),
    }));
    ASSERT_EQ(doc.pages.size(), 1u);
    const report::Page& page = doc.pages[0];
    for (const char* heading : {"Date", "Description of Activity", "Hours", "Miles", "Photos", "Phone", "Tolls",
                                "Parking", "Reports", "Other"})
        EXPECT_TRUE(hasText(page, heading)) << heading;
    // The frame's date rule, the description rule and seven between the figures.
    EXPECT_EQ(verticalRules(page), 9);
    EXPECT_TRUE(hasText(page, "page 1"));

    // Figures aligned on their decimal point at the margin + (W - 5.2) + 1.05 for hours.
    const auto three = findText(page, "3.00");
    const auto twelve = findText(page, "12.50");
    ASSERT_TRUE(three && twelve);
    EXPECT_NEAR(three->x2, twelve->x2, 1e-6);
    EXPECT_LT(twelve->x, 3.85);
    EXPECT_GT(three->x2, 3.85);
    EXPECT_TRUE(hasText(page, "42.00"));
    EXPECT_TRUE(hasText(page, "18"));
    EXPECT_TRUE(hasText(page, "1,234.50"));
    // The lunch is not billable: its figures neither print nor count.
    const auto lunch = findText(page, "Lunch with the contractor");
    ASSERT_TRUE(lunch);
    EXPECT_EQ(textsAt(page, lunch->y).size(), 2u);
    EXPECT_FALSE(hasText(page, "9.00"));

    // 15.75 h at 85, 42 miles at 0.655, 18 photos at 2.50, reports 1,234.50.
    EXPECT_TRUE(hasText(page, "Employee Activity / Time Sheet Totals"));
    EXPECT_TRUE(hasText(page, "15.75"));
    EXPECT_TRUE(hasText(page, "$85.0000"));
    EXPECT_TRUE(hasText(page, "$1,338.75"));
    EXPECT_TRUE(hasText(page, "$0.6550"));
    EXPECT_TRUE(hasText(page, "$27.51"));
    EXPECT_TRUE(hasText(page, "$45.00"));
    EXPECT_TRUE(hasText(page, "Report Charges"));
    EXPECT_FALSE(hasText(page, "Phone Charges"));
    EXPECT_TRUE(hasText(page, "$2,645.76"));
    const auto grand = findText(page, "Grand Totals");
    ASSERT_TRUE(grand);
    EXPECT_TRUE(grand->font.bold);
    // The totals tabs start 1.8 in from the device's left border.
    EXPECT_NEAR(grand->x, 0.25 + 1.8, 1e-6);
}

TEST(ActLogPrint, TheTwoColumnLogHasDatesAndDescriptionsOnly)
{
    const report::Document doc = printLog(withLog({entry(1, "Inspection", 3, 42, 18)}), true);
    ASSERT_EQ(doc.pages.size(), 1u);
    const report::Page& page = doc.pages[0];
    EXPECT_TRUE(hasText(page, "Description of Activity"));
    EXPECT_TRUE(hasText(page, "Inspection"));
    for (const char* absent : {"Hours", "Other", "3.00", "42.00", "Employee Activity / Time Sheet Totals"})
        EXPECT_FALSE(hasText(page, absent)) << absent;
    EXPECT_EQ(verticalRules(page), 1);
}

TEST(ActLogPrint, ANegativeFigureIsShownAndItsTotalAddsUp)
{
    fixture::Record credit = entry(2, "Hours credited back", -0.5);
    mounttest::setValue(credit, "Other", number(-10));
    const report::Document doc = printLog(withLog({entry(1, "Inspection", 2), credit}));
    const report::Page& page = doc.pages[0];
    EXPECT_TRUE(hasText(page, "-0.50"));
    EXPECT_TRUE(hasText(page, "-10.00"));
    // 2 - 0.5 hours at 85, and the negative other charge in the box as well.
    EXPECT_TRUE(hasText(page, "1.50"));
    EXPECT_TRUE(hasText(page, "$127.50"));
    EXPECT_TRUE(hasText(page, "Other Charges"));
    EXPECT_TRUE(hasText(page, "($10.00)"));
    EXPECT_TRUE(hasText(page, "$117.50"));
}

TEST(ActLogPrint, CommentsFollowAfterAnEmptyLineOnlyWhenAskedForAndMarked)
{
    fixture::Record marked = entry(1, "Advance requested", 0.5);
    mounttest::setValue(marked, "Comments", blob("Carrier approved it the same day."));
    mounttest::setValue(marked, "Print in Notes", logical(true));
    fixture::Record unmarked = entry(2, "Statement sent", 1);
    mounttest::setValue(unmarked, "Comments", blob("Internal note."));
    const fixture::ClaimDescription c = withLog({marked, unmarked});

    const report::Document with = printLog(c, false, true);
    const auto description = findText(with.pages[0], "Advance requested");
    const auto comment = findText(with.pages[0], "Carrier approved it the same day.");
    ASSERT_TRUE(description && comment);
    const auto next = findText(with.pages[0], "Statement sent");
    ASSERT_TRUE(next);
    const double line = (comment->y - description->y) / 2;
    EXPECT_NEAR(comment->x, description->x, 1e-6);
    EXPECT_GT(line, 0.1);
    EXPECT_LT(line, 0.25);
    EXPECT_FALSE(hasText(with.pages[0], "Internal note."));

    const report::Document without = printLog(c, false, false);
    EXPECT_FALSE(hasText(without.pages[0], "Carrier approved it the same day."));
}

TEST(ActLogPrint, AMemoTallerThanAPageGoesOnOverThePagesWithItsDate)
{
    std::string memo;
    for (int i = 1; i <= 120; ++i)
        memo += (i > 1 ? "\r\n" : "") + std::string("Line ") + std::to_string(i);
    const report::Document doc = printLog(withLog({entry(1, "Inspection", 1), entry(2, memo, 2)}));
    ASSERT_GE(doc.pages.size(), 3u);
    std::vector<std::string> all;
    for (const report::Page& p : doc.pages)
        for (std::string& t : texts(p))
            all.push_back(std::move(t));
    for (int i = 1; i <= 120; ++i)
        EXPECT_EQ(std::count(all.begin(), all.end(), "Line " + std::to_string(i)), 1) << i;
    // Each page the memo reaches shows its date again and the log's own page number.
    for (std::size_t p = 1; p < doc.pages.size(); ++p) {
        EXPECT_TRUE(hasText(doc.pages[p], "page " + std::to_string(p + 1)));
        if (!hasText(doc.pages[p], "Line 120") || p + 1 < doc.pages.size()) {
            EXPECT_TRUE(hasText(doc.pages[p], "4/2/2024")) << p;
        }
    }
    EXPECT_TRUE(hasText(doc.pages.back(), "Employee Activity / Time Sheet Totals"));
    // Nothing printed below the page frame.
    for (const report::Page& p : doc.pages)
        for (const report::Recorded& r : report::recordedTexts(p))
            if (r.text.starts_with("Line ")) {
                EXPECT_LT(r.y, 11 - 0.8 - 0.1);
            }
}

TEST(ActLogPrint, TotalsThatDoNotFitAboveTheLimitGoOnTheNextPage)
{
    // The demo's ten entries end within 2.1 in of the bottom margin.
    fixture::ClaimDescription c = fixture::demoClaim();
    rowsOf(c, "MTINV.DB") = {{{"Hourly", number(85)}, {"Mileage", number(0.575)}, {"Photo", number(1.25)}}};
    const report::Document demo = printLog(c);
    ASSERT_EQ(demo.pages.size(), 2u);
    const auto notice = findText(demo.pages[0], "Total On Next Page");
    ASSERT_TRUE(notice);
    EXPECT_TRUE(notice->font.bold);
    EXPECT_FALSE(hasText(demo.pages[0], "Employee Activity / Time Sheet Totals"));
    const auto title = findText(demo.pages[1], "Employee Activity / Time Sheet Totals");
    ASSERT_TRUE(title);
    // The next page's top margin (0.5 + 1.21 of claim header) + 1.45, and the title 0.2 below.
    EXPECT_NEAR(title->y, 0.5 + 1.21 + 1.45 + 0.2, 0.001);
    // 6.5 h, 84 miles and 24 photos priced, 62.25 of charges.
    EXPECT_TRUE(hasText(demo.pages[1], "$552.50"));
    EXPECT_TRUE(hasText(demo.pages[1], "$48.30"));
    EXPECT_TRUE(hasText(demo.pages[1], "$30.00"));
    EXPECT_TRUE(hasText(demo.pages[1], "$693.05"));
    EXPECT_TRUE(hasText(demo.pages[1], "page 2"));

    // A short log keeps its totals on its page.
    const report::Document shortLog = printLog(withLog({entry(1, "Inspection", 3)}));
    ASSERT_EQ(shortLog.pages.size(), 1u);
    EXPECT_FALSE(hasText(shortLog.pages[0], "Total On Next Page"));
    EXPECT_TRUE(hasText(shortLog.pages[0], "Employee Activity / Time Sheet Totals"));
}

TEST(ActLogPrint, AMissingInvoiceRowIsMadeFromTheUsersBasisAndMemoAndAnEmptyLogPrintsZero)
{
    fixture::ClaimDescription c = fixture::demoClaim();
    rowsOf(c, "MTINV.DB").clear();
    rowsOf(c, "MTTS.DB").clear();
    Claim claim(c);
    WriteUserPrefBool("R-Basis", false);
    WriteUserPref("R-Memo", "Thank you for the assignment.");
    TForm_ActLogPrint form;
    const report::Document doc = runItem(form);
    EXPECT_TRUE(claim.dialogs.messages.empty());
    db::TTable inv;
    inv.SetDatabaseName(claim.claimFolder.string());
    inv.SetTableName("MTINV.DB");
    inv.Open();
    ASSERT_EQ(inv.RecordCount(), 1);
    EXPECT_FALSE(inv.FieldByName("TandE Boolean").AsBoolean());
    EXPECT_EQ(inv.FieldByName("Comment").AsString(), "Thank you for the assignment.");
    // One empty entry row, then a box with only its grand total.
    ASSERT_EQ(doc.pages.size(), 1u);
    EXPECT_TRUE(hasText(doc.pages[0], "Grand Totals"));
    EXPECT_TRUE(hasText(doc.pages[0], "$0.00"));
    EXPECT_FALSE(hasText(doc.pages[0], "Hours "));
    EXPECT_FALSE(hasText(doc.pages[0], "Phone Charges"));
    EXPECT_FALSE(form.Table_TS.Active());
    EXPECT_FALSE(form.Table_MTInv.Active());
}

TEST(ActLogPrint, OptionsAreStoredAsTrueOrFalseAndOnlyTheExactTrueTicks)
{
    Claim claim(fixture::demoClaim());
    db::TTable books;
    books.SetDatabaseName(claim.claimFolder.string());
    books.SetTableName("Books.db");
    books.Open();
    books.Edit();
    TForm_ActLogPrint saved;
    saved.CB_2Col->setChecked(true);
    saved.SaveOptions(books.FieldByName("bookdata"));
    const std::string stored = books.FieldByName("bookdata").AsString();
    EXPECT_NE(stored.find("CB_Print=FALSE"), std::string::npos) << stored;
    EXPECT_NE(stored.find("CB_2Col=TRUE"), std::string::npos) << stored;
    TForm_ActLogPrint loaded;
    loaded.CB_Print->setChecked(true);
    loaded.LoadOptions(books.FieldByName("bookdata"));
    EXPECT_FALSE(loaded.CB_Print->isChecked());
    EXPECT_TRUE(loaded.CB_2Col->isChecked());

    books.FieldByName("bookdata").SetAsString("[QUEPrint]\r\nCB_Print=true\r\n");
    loaded.LoadOptions(books.FieldByName("bookdata"));
    EXPECT_FALSE(loaded.CB_Print->isChecked());
    EXPECT_FALSE(loaded.CB_2Col->isChecked());
    books.Cancel();
}

}  // namespace
