#include "DemoClaimTotals.h"
#include "FixtureRows.h"
#include "platform/report/NumberFormat.h"
#include "docprints/LossControlPrint.h"

#include "DocPrintRun.h"

#include <gtest/gtest.h>

using namespace docprinttest;
using fixture::blob;
using fixture::integer;
using fixture::logical;
using fixture::number;
using fixture::text;

namespace {

report::Page printSheet(const fixture::ClaimDescription& c)
{
    Claim claim(c);
    TForm_LossControlPrint form;
    report::Document doc = runItem(form);
    EXPECT_TRUE(claim.dialogs.messages.empty()) << claim.dialogs.messages.front().text;
    EXPECT_EQ(doc.pages.size(), 1u);
    return doc.pages.front();
}

int count(const report::Page& page, const std::string& text)
{
    const std::vector<std::string> all = texts(page);
    return int(std::count(all.begin(), all.end(), text));
}

// The text printed on the label's line right after it; empty when none.
std::string valueOf(const report::Page& page, const std::string& label)
{
    const std::vector<report::Recorded> all = report::recordedTexts(page);
    for (std::size_t i = 0; i + 1 < all.size(); ++i)
        if (all[i].text == label)
            return std::abs(all[i + 1].y - all[i].y) < 1e-6 && !all[i + 1].font.bold ? all[i + 1].text
                                                                                      : std::string();
    return "<no label>";
}

TEST(LossControlPrint, TheDemoSheetShowsEveryBlockOnOnePageWithNotesToTheLastLine)
{
    // The demo's loss of use has no deductible; a percent one there shows the third kind.
    fixture::ClaimDescription c = fixture::demoClaim();
    for (fixture::Record& r : rowsOf(c, "Coverage.db"))
        if (r.front().second == integer(3)) {
            mounttest::setValue(r, "DeductibleType", integer(2));
            mounttest::setValue(r, "DeductiblePercent", number(1));
        }
    const report::Page page = printSheet(c);
    EXPECT_EQ(valueOf(page, "Our File #:"), "CL-2024-0117");
    EXPECT_EQ(valueOf(page, "Client Phone:"), "309-555-0100");
    EXPECT_EQ(valueOf(page, "Client Fax:"), "309-555-0101");
    EXPECT_EQ(valueOf(page, "Agent:"), "Brandt, Lee K.");
    EXPECT_EQ(valueOf(page, "Agent Fax:"), "217-555-0189");
    EXPECT_EQ(valueOf(page, "Adjuster:"), "Okafor, Chris");
    EXPECT_EQ(valueOf(page, "Adjuster Phone:"), "217-555-0150");
    EXPECT_EQ(valueOf(page, "Business Phone:"), "217-555-0175 Ext: 36");
    EXPECT_EQ(valueOf(page, "Date Received:"), "3/10/2024");
    EXPECT_EQ(valueOf(page, "Date Contacted:"), "3/10/2024");
    EXPECT_EQ(valueOf(page, "Date Inspected:"), "3/12/2024");
    // The insured's mail goes to the dwelling: the "(if different)" lines stay empty. A street of
    // its own is printed there.
    EXPECT_EQ(valueOf(page, "Mailing Address:"), "");
    EXPECT_EQ(count(page, "Springfield, IL 62704"), 1);
    {
        fixture::ClaimDescription other = c;
        mounttest::setValue(other.claim, "Primary Ins Street", fixture::blob("PO Box 1187"));
        const report::Page sheet = printSheet(other);
        EXPECT_EQ(valueOf(sheet, "Mailing Address:"), "PO Box 1187");
        EXPECT_EQ(count(sheet, "Springfield, IL 62704"), 2);
    }
    // Deductibles of each kind.
    // The dwelling's deductible, the one the building estimate takes.
    EXPECT_EQ(valueOf(page, "Deductible:"), report::formatNumber("%m", fixture::demoClaimFigures().building.deductible));
    EXPECT_EQ(valueOf(page, "Incl. In Coverage"), "Dwelling");
    EXPECT_EQ(valueOf(page, "Deductible %:"), "1");
    // The footer stands where the prints with a claim header have it, clear of the paper's
    // edge: 0.35 and 0.45 in below a bottom margin of 0.5 + 0.3.
    const auto form = findText(page, "Loss Control-1/5.1");
    ASSERT_TRUE(form);
    EXPECT_NEAR(form->y, 11 - 0.8 + 0.45, 1e-9);
    for (const report::Recorded& r : report::recordedTexts(page))
        EXPECT_LE(r.y, 11 - 0.35 + 1e-9) << r.describe();

    // The note lines reach the page's last line above the bottom margin.
    double last = 0;
    int notes = 0;
    for (const report::Recorded& r : report::recordedTexts(page))
        if (r.text.starts_with("__________________________________")) {
            last = std::max(last, r.y);
            ++notes;
        }
    EXPECT_GT(notes, 5);
    EXPECT_GT(last, 11 - 0.5 - 0.25);
    EXPECT_LT(last, 11 - 0.5);
}

TEST(LossControlPrint, ValuesThatAreNotSetPrintEmptyOrAsLinesToFillIn)
{
    fixture::ClaimDescription c = fixture::demoClaim();
    mounttest::setValue(c.claim, "Primary Ins Home Phone", text("(   )   -"));
    mounttest::setValue(c.claim, "Primary Ins Work Ext", text(""));
    mounttest::setValue(c.claim, "Primary Ins Work Phone", text("(   )   -"));
    mounttest::setValue(c.claim, "DContacted", paradox::Value());
    mounttest::setValue(c.claim, "DInspected", paradox::Value());
    mounttest::setValue(c.claim, "DReceived", paradox::Value());
    mounttest::setValue(c.claim, "Primary Ins Street", blob("41 Alder Lane"));
    // No agent in the phone book.
    std::erase_if(rowsOf(c, "LOCALPB.DB"), [](const fixture::Record& r) {
        return std::any_of(r.begin(), r.end(), [](const auto& v) { return v.first == "Agent"; });
    });
    const report::Page page = printSheet(c);
    EXPECT_EQ(valueOf(page, "Home Phone:"), "");
    EXPECT_EQ(valueOf(page, "Business Phone:"), "");
    EXPECT_EQ(valueOf(page, "Date Received:"), "");
    EXPECT_EQ(valueOf(page, "Date Contacted:"), std::string(19, '_'));
    EXPECT_EQ(valueOf(page, "Date Inspected:"), std::string(19, '_'));
    EXPECT_EQ(valueOf(page, "Agent:"), "");
    EXPECT_EQ(valueOf(page, "Agent Phone:"), "");
    EXPECT_FALSE(hasText(page, "(   )   -"));
    // The same addresses: no mailing lines.
    EXPECT_EQ(valueOf(page, "Mailing Address:"), "");
    EXPECT_EQ(count(page, "Springfield, IL 62704"), 1);
    EXPECT_EQ(count(page, "41 Alder Lane"), 1);
}

TEST(LossControlPrint, SixCoveragesAtMostAndAMissingParentLeavesItsCellEmpty)
{
    fixture::ClaimDescription c = fixture::demoClaim();
    std::vector<fixture::Record>& coverage = rowsOf(c, "Coverage.db");
    for (fixture::Record& r : coverage)
        if (r.front().second == integer(2))
            mounttest::setValue(r, "deductibleparent", integer(42));
    for (int id = 5; id <= 7; ++id)
        coverage.push_back({{"UniqueTransaction", integer(id)},
                            {"Description", text("Extra " + std::to_string(id))},
                            {"LimitAmount", number(1000 * id)},
                            {"DeductibleType", integer(0)}});
    const report::Page page = printSheet(c);
    for (const char* shown : {"Dwelling", "Personal Property", "Loss of Use", "Other Structures", "Extra 5", "Extra 6"})
        EXPECT_TRUE(hasText(page, shown)) << shown;
    EXPECT_FALSE(hasText(page, "Extra 7"));
    EXPECT_FALSE(hasText(page, "$7,000.00"));
    EXPECT_EQ(valueOf(page, "Incl. In Coverage"), "");
    EXPECT_EQ(count(page, "Dwelling"), 1);
    EXPECT_EQ(count(page, "Loss of Use"), 1);
    EXPECT_EQ(valueOf(page, "Extra 5"), "$5,000.00");
}

// On pages shorter than the sheet the blocks run on over several pages and the note lines
// stop on the last line of the last one.
TEST(LossControlPrint, APageTooSmallForTheSheetEnds)
{
    for (const double height : {3.0, 5.0}) {
        SCOPED_TRACE(height);
        Claim claim(fixture::demoClaim());
        TForm_LossControlPrint form;
        report::JobSettings small;
        small.pageHeightIn = height;
        const report::Document doc = runItem(form, small);
        EXPECT_GT(doc.pages.size(), 1u);
        EXPECT_LT(doc.pages.size(), 40u);
        int notes = 0;
        for (const report::Page& page : doc.pages)
            notes += count(page, "Adjuster Notes:");
        EXPECT_EQ(notes, 1);
    }
}

}  // namespace
