// The layout kit's totals line and sign-off block, on a bare report page.
#include "EstimateClaim.h"

#include "FixtureRows.h"
#include "estimateprint/EstimateLayout.h"
#include "estimateprint/SignOff.h"
#include "estimateprint/TotalsLine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>

using namespace estimateprint;
using estimatetest::EstimateClaim;
using fixture::blob;
using fixture::integer;
using fixture::logical;
using fixture::text;

namespace {

constexpr double kEps = 1e-6;

// A bare report page with 0.5 margins on every side and Arial 10, its line cursor at home; every
// reader below looks at the document's last page only, so a block that spilled onto a new page
// would be read from there.
struct Page {
    report::TBaseReport r;
    Page()
    {
        r.SetMarginLeft(0.5);
        r.SetMarginRight(0.5);
        r.SetMarginTop(0.5);
        r.SetMarginBottom(0.5);
        r.ResetSection();
        r.SetFont("Arial", 10);
        r.Home();
    }
    // Records the page afresh on each call, so items drawn after an earlier call are included.
    std::vector<report::Recorded> items() const { return report::recordPage(r.document().pages.back()); }
    std::vector<std::string> texts() const
    {
        std::vector<std::string> out;
        for (const report::Recorded& t : report::recordedTexts(r.document().pages.back()))
            out.push_back(t.text);
        return out;
    }
    // Horizontal lines at height Y.
    std::vector<report::Recorded> rulesAt(double y) const
    {
        std::vector<report::Recorded> out;
        for (const report::Recorded& i : items())
            if (i.kind == report::Recorded::Kind::Line && std::fabs(i.y - y) < kEps && std::fabs(i.y2 - y) < kEps)
                out.push_back(i);
        return out;
    }
    // Each lookup keeps its own snapshot, so a pointer it handed out outlives later lookups.
    mutable std::deque<std::vector<report::Recorded>> kept;
    const report::Recorded* text(const std::string& what) const
    {
        // A deque keeps earlier elements where they are when a new snapshot is added, whereas a
        // vector could move them; that is why pointers from older lookups remain valid.
        const std::vector<report::Recorded>& keep = kept.emplace_back(report::recordedTexts(r.document().pages.back()));
        for (const report::Recorded& t : keep)
            if (t.text == what)
                return &t;
        return nullptr;
    }
};

}  // namespace

// --- The totals line -----------------------------------------------------------------------

TEST(EstimateTotalsBlock, TheLineFillsOneCellPerColumnWithItsAmountsFormatted)
{
    // One totals-line case: the layout and flags handed to the printer, the three amounts (an
    // empty optional leaves that amount out), and the texts expected once empty cells are dropped.
    struct Case {
        const char* name;
        TotalsLineLayout layout;
        bool blankZero, bracket;
        std::optional<double> rcv, dep, acv;
        std::vector<std::string> cells;   // non-empty texts, left to right
    };
    // Worked example for "blank zero": RCV 0 and ACV 0 give empty cells, and DEP 25 is the only
    // amount printed. In "bracketed zero" the estimate layout keeps brackets on a 0, giving
    // "($0.00)", while the Total Page layout prints the same 0 bare.
    const Case cases[] = {
        {"plain", EstimateTotalsLineLayout(false, false, false), false, false, 1234.5, 100, 1134.5,
         {"Label", "$1,234.50", "$100.00", "$1,134.50"}},
        {"zero DEP is always empty", EstimateTotalsLineLayout(false, false, false), false, false, 0, 0, 0,
         {"Label", "$0.00", "$0.00"}},
        {"blank zero empties RCV and ACV", EstimateTotalsLineLayout(false, false, false), true, false, 0, 25, 0,
         {"Label", "$25.00"}},
        {"brackets", EstimateTotalsLineLayout(true, true, false), false, true, 300, 0, 300,
         {"Label", "($300.00)", "($300.00)"}},
        {"bracketed zero keeps its brackets", EstimateTotalsLineLayout(false, false, false), false, true, 0, 0, 5,
         {"Label", "($0.00)", "($5.00)"}},
        {"Blank or Line unit costs: every cell empty", EstimateTotalsLineLayout(false, false, true), false, false,
         10, 10, 10, {}},
        {"Total Page: zeros printed, a bracketed 0 bare", TotalPageLineLayout(), false, true, 0, 0, 7,
         {"Label", "$0.00", "$0.00", "($7.00)"}},
        {"Total Page: missing middle cell", TotalPageLineLayout(), false, false, 5, std::nullopt, 5,
         {"Label", "$5.00", "$5.00"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Page p;
        // The flags come from the layout's cell count, so EstimateTotalsTabs builds as many tabs
        // as the layout has cells; the assertion below checks that the two agree.
        const LineColumns cols{false, c.layout.cells.size() > 5, c.layout.cells.size() > 6};
        // The four-cell layout used by the Total Page gets its own set: a left-justified label
        // filling the remaining width, then three right-justified columns 1.4 wide.
        ApplyTabSet(p.r, c.layout.cells.size() == 4 ? TabSetSpec{{kRest, report::Justify::Left, 0, 5},
                                                                  {1.4, report::Justify::Right, 0, 5},
                                                                  {1.4, report::Justify::Right, 0, 5},
                                                                  {1.4, report::Justify::Right, 0, 5}}
                                                    : EstimateTotalsTabs(cols),
                    10);
        ASSERT_EQ(p.r.TabCount(), int(c.layout.cells.size()));
        TotalsLinePrinter line(c.layout);
        // No rule, so only the texts differ between cases; the rule settings are tested
        // separately.
        line.TotalsRule = kRuleNone;
        line.BlankZeroAmounts = c.blankZero;
        line.BracketAmounts = c.bracket;
        const double top = p.r.LineTop();
        line.PrintTotalsLine(p.r, "Label", c.rcv, c.dep, c.acv);
        // Empty strings are filtered out, so the comparison covers only the label and the amounts
        // actually printed.
        std::vector<std::string> got;
        for (const std::string& t : p.texts())
            if (!t.empty())
                got.push_back(t);
        EXPECT_EQ(got, c.cells);
        // Each printed line must move the cursor down one line.
        EXPECT_GT(p.r.LineTop(), top);   // moved to the next line
    }
}

TEST(EstimateTotalsBlock, TheRuleSettingDrawsATopOrBottomRuleOverEveryCell)
{
    // EstimateTotalsTabs({}) gives five cells. A top or bottom rule must appear once per cell at
    // that edge and nowhere else; kRuleNone draws none.
    for (int rule : {kRuleTop, kRuleNone, kRuleBottom}) {
        SCOPED_TRACE(rule);
        Page p;
        ApplyTabSet(p.r, EstimateTotalsTabs({}), 10);
        TotalsLinePrinter line(EstimateTotalsLineLayout(false, false, false));
        line.TotalsRule = rule;
        const double top = p.r.LineTop(), bottom = p.r.LineBottom();
        line.PrintTotalsLine(p.r, "Repair Item Totals", 1, 2, 3);
        const std::size_t cells = 5;
        EXPECT_EQ(p.rulesAt(top).size(), rule == kRuleTop ? cells : 0u);
        EXPECT_EQ(p.rulesAt(bottom).size(), rule == kRuleBottom ? cells : 0u);
        // The set's own side lines stay.
        int verticals = 0;
        for (const report::Recorded& i : p.items())
            if (i.kind == report::Recorded::Kind::Line && std::fabs(i.x - i.x2) < kEps)
                ++verticals;
        EXPECT_EQ(verticals, 2);
    }
    // A bracketed line clears its brackets after it.
    Page p;
    ApplyTabSet(p.r, EstimateTotalsTabs({}), 10);
    TotalsLinePrinter line(EstimateTotalsLineLayout(false, false, false));
    // PrintBracketed turns brackets on for this one line only; the flag is false afterwards, so
    // the next line prints unbracketed.
    line.PrintBracketed(p.r, "Less Salvage", 300, 0, 300);
    EXPECT_FALSE(line.BracketAmounts);
    // PercentText1 rounds to one decimal (7.25 gives "7.3"); PercentText3 pads to three decimals
    // (2.5 gives "2.500").
    EXPECT_EQ(PercentText1(10), "10.0");
    EXPECT_EQ(PercentText1(7.25), "7.3");
    EXPECT_EQ(PercentText3(2.5), "2.500");
}

// --- The sign-off block --------------------------------------------------------------------

namespace {

// Replaces the demo's LOCALPB.DB rows with five contacts, each flagged for one role. The
// adjuster's street is too long for the column and carries a CRLF second line, and a Phone 3 that
// only the work-order style prints.
fixture::ClaimDescription phoneBookClaim()
{
    fixture::ClaimDescription c = fixture::demoClaim();
    std::vector<fixture::Record>& book = fixture::rowsOf(c, "LOCALPB.DB");
    book = {
        {{"MTIndex", integer(1)}, {"Carrier", logical(true)}, {"Company", text("Carrier Co")},
         {"First Name", text("Cara")}, {"Last Name", text("Rier")}},
        {{"MTIndex", integer(2)}, {"Adjuster", logical(true)}, {"First Name", text("Chris")}, {"MI", text("J")},
         {"Last Name", text("Okafor")}, {"Company", text("Adjuster's Firm")},
         {"Address 2", blob("118 Lakeshore Drive Suite 400 Building C East Entrance Rear\r\nSecond line")},
         {"City 2", text("Springfield")}, {"State 2", text("IL")}, {"Zip 2", text("62701")},
         {"Phone 1", text("217-555-0150")}, {"Phone 3", text("217-555-0151")}},
        {{"MTIndex", integer(3)}, {"AdjCompany", logical(true)}, {"Company", text("Lakeside Adjusting")},
         {"First Name", text("Ada")}, {"Last Name", text("Comp")}},
        {{"MTIndex", integer(4)}, {"Contractor", logical(true)}, {"Company", text("Best Build")},
         {"First Name", text("Con")}, {"Last Name", text("Tractor")}},
        {{"MTIndex", integer(5)}, {"MT Bool", logical(true)}, {"Company", text("Estimators Inc")},
         {"First Name", text("Emma")}, {"Last Name", text("Stim")}},
    };
    return c;
}

// The memo has four rows, two of them blank, so rows stay in place even when a text is empty; addr
// picks which flagged contact the block prints.
SignOffSettings settings(int addr, std::array<std::string, 3> lines = {"Adjuster", "Insured", "Contractor"})
{
    SignOffSettings s;
    s.memo = {"Reviewed with the insured.", "", "All repairs agreed.", ""};
    s.addr = addr;
    s.lines = lines;
    return s;
}

}  // namespace

TEST(EstimateTotalsBlock, SignOffPutsItsRowsRulesAndShadeInPlace)
{
    EstimateClaim claim(phoneBookClaim());
    Page p;
    const double lh = p.r.LineHeight();
    const double row0 = p.r.LineTop();
    auto rowTop = [&](int row) { return row0 + row * lh; };
    // Converts a text's recorded y into a row index counted from the block's top; returns -1 when
    // the text is missing.
    auto rowOf = [&](const std::string& t) {
        const report::Recorded* r = p.text(t);
        return r ? int(std::floor((r->y - row0) / lh + kEps)) : -1;
    };
    PrintSignOffBlock(p.r, EstimateSignOffStyle(15), settings(2));

    // Texts on rows 1 to 4 beside the left border.
    EXPECT_EQ(rowOf("Reviewed with the insured."), 1);
    EXPECT_EQ(rowOf("All repairs agreed."), 3);
    // Left margin 0.5, plus the 0.2 at which the shaded column starts, plus a 0.03 cell inset.
    EXPECT_NEAR(p.text("Reviewed with the insured.")->x, 0.5 + 0.2 + 0.03, kEps);
    // The contact: name, the first wrapped line of its street, city line, phone.
    EXPECT_EQ(rowOf("Chris J. Okafor"), 6);
    EXPECT_EQ(rowOf("Springfield, IL 62701"), 8);
    EXPECT_EQ(rowOf("217-555-0150"), 9);
    int streetRow = -1;
    for (const std::string& t : p.texts())
        if (t.rfind("118 Lakeshore Drive", 0) == 0) {
            streetRow = rowOf(t);
            // The street must fit the contact column: 7.5 - 4.2 - 0.06 = 3.24 wide.
            EXPECT_LE(p.r.TextWidth(t), 7.5 - 4.2 - 0.06 + kEps);
            EXPECT_NE(t, "118 Lakeshore Drive Suite 400 Building C East Entrance Rear");   // wrapped
        }
    EXPECT_EQ(streetRow, 7);
    // Only the first wrapped piece of the street's first line prints; the CRLF second line never
    // does.
    EXPECT_EQ(p.text("Second line"), nullptr);
    EXPECT_EQ(p.text("217-555-0151"), nullptr);   // no fax row on the estimate

    // Top border on row 0 and bottom border under row 10, six cells each.
    EXPECT_EQ(p.rulesAt(rowTop(0)).size(), 6u);
    // The bottom border lies at the top of row 11, which is the bottom of row 10.
    EXPECT_EQ(p.rulesAt(rowTop(11)).size(), 6u);
    // The shaded box behind the texts: column 2 of rows 1 to 4.
    int fills = 0;
    for (const report::Recorded& i : p.items())
        if (i.kind == report::Recorded::Kind::FillRect) {
            ++fills;
            EXPECT_NEAR(i.x, 0.7, kEps);
            EXPECT_NEAR(i.x2, 0.7 + 7.5 - 4.2, kEps);
            EXPECT_GE(i.y, rowTop(1) - kEps);
            EXPECT_LE(i.y2, rowTop(5) + kEps);
        }
    // Four fills, one for each memo row 1 to 4, blank rows included.
    EXPECT_EQ(fills, 4);

    // Signature lines on rows 2, 5, 8 with their captions under them, in Arial 8.
    EXPECT_EQ(rowOf("Adjuster"), 3);
    EXPECT_EQ(rowOf("Insured"), 6);
    EXPECT_EQ(rowOf("Contractor"), 9);
    EXPECT_EQ(p.text("Adjuster")->font.sizePt, 8);
    EXPECT_NEAR(p.text("Adjuster")->x, 0.5 + (7.5 - 3.8) + 0.03, kEps);
    int dates = 0, runs = 0;
    for (const report::Recorded& t : report::recordedTexts(p.r.document().pages.back())) {
        if (t.text == "Date")
            ++dates;
        // A text made only of underscores is a signature run. Three captions with two runs each
        // give six, each ending at 8.0, the page's right edge.
        if (!t.text.empty() && t.text.find_first_not_of('_') == std::string::npos) {
            ++runs;
            EXPECT_LE(t.x2, 8.0 + kEps);
        }
    }
    EXPECT_EQ(dates, 3);
    EXPECT_EQ(runs, 6);
    // Two lines under the last caption: row 11; the caller's font is back.
    EXPECT_NEAR(p.r.LineTop(), rowTop(11), kEps);
    EXPECT_EQ(p.r.FontSize(), 10);
    EXPECT_EQ(p.r.TabCount(), 6);
}

TEST(EstimateTotalsBlock, SignOffTextsLongerThanTheShadedBoxAreCutToIt)
{
    EstimateClaim claim(phoneBookClaim());
    Page p;
    SignOffSettings s = settings(2);
    std::string longMemo = "The scope was reviewed with the insured on site";
    longMemo += " and every repair listed here was agreed before work began.";
    s.memo[0] = longMemo;
    PrintSignOffBlock(p.r, EstimateSignOffStyle(15), s);
    std::string printed;
    for (const std::string& t : p.texts())
        if (t.rfind("The scope was reviewed", 0) == 0)
            printed = t;
    const report::Recorded* memo = p.text(printed);
    ASSERT_NE(memo, nullptr);
    // The 47-plus-59-character memo cannot fit the 3.3-wide column, so it is cut short and its
    // right edge stays inside the column.
    EXPECT_LT(memo->text.size(), longMemo.size());
    // Inside the shaded column: 0.7 to 0.7 + 3.3, less the cell margins.
    EXPECT_LE(memo->x2, 0.7 + 7.5 - 4.2 + kEps);
}

TEST(EstimateTotalsBlock, SignOffWithoutTextsOrCaptionsLeavesOutTheBoxAndEndsOnRowTwo)
{
    EstimateClaim claim(phoneBookClaim());
    Page p;
    const double row0 = p.r.LineTop(), lh = p.r.LineHeight();
    SignOffSettings s = settings(2, {"", "", ""});
    s.memo = {};
    // With no texts and no captions, no shaded box or Date runs are drawn, and the block is only
    // two rows high.
    PrintSignOffBlock(p.r, EstimateSignOffStyle(15), s);
    for (const report::Recorded& i : p.items())
        EXPECT_NE(i.kind, report::Recorded::Kind::FillRect);
    EXPECT_EQ(p.text("Date"), nullptr);
    EXPECT_NEAR(p.r.LineTop(), row0 + 2 * lh, kEps);

    // The second caption alone: one signature line, on row 2.
    Page q;
    const double q0 = q.r.LineTop();
    // A single caption in the middle slot still prints on row 3, and the block ends two rows later
    // at row 5.
    PrintSignOffBlock(q.r, EstimateSignOffStyle(15), settings(2, {"", "Insured", ""}));
    ASSERT_NE(q.text("Insured"), nullptr);
    EXPECT_EQ(int(std::floor((q.text("Insured")->y - q0) / lh)), 3);
    EXPECT_NEAR(q.r.LineTop(), q0 + 5 * lh, kEps);
}

TEST(EstimateTotalsBlock, SignOffContactFollowsTheAddressSetting)
{
    EstimateClaim claim(phoneBookClaim());
    struct Case {
        int addr;
        const char* estimate;     // the name the estimate prints
        const char* contractor;   // the name the contractor prints
    };
    // Even with the same addr, the two name styles can print differently: a person's name for the
    // adjuster (2) but the company for the other roles in one style, and the reverse in the other.
    // An unrecognised addr such as 7 takes the book's first row.
    const Case cases[] = {
        {0, "Carrier Co", "Cara Rier"},
        {1, "Lakeside Adjusting", "Lakeside Adjusting"},
        {2, "Chris J. Okafor", "Chris J. Okafor"},
        {3, "Best Build", "Con Tractor"},
        {4, "Estimators Inc", "Emma Stim"},
        {7, "Carrier Co", "Cara Rier"},   // unfiltered: the book's first row
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.addr);
        EXPECT_EQ(ReadSignOffContact(c.addr, SignOffStyle::Name::PersonForAdjuster).name, c.estimate);
        EXPECT_EQ(ReadSignOffContact(c.addr, SignOffStyle::Name::CompanyForAdjCompany).name, c.contractor);
    }
}

TEST(EstimateTotalsBlock, SignOffContactOfARoleWithNoRowIsEmpty)
{
    fixture::ClaimDescription c = phoneBookClaim();
    // Keeping only the carrier row leaves addr 2 (adjuster) with no matching contact, so every
    // field comes back empty.
    fixture::rowsOf(c, "LOCALPB.DB").resize(1);
    EstimateClaim claim(c);
    const SignOffContact none = ReadSignOffContact(2, SignOffStyle::Name::PersonForAdjuster);
    EXPECT_EQ(none.name, "");
    EXPECT_EQ(none.cityLine, "");
    EXPECT_EQ(none.phone, "");
}

TEST(EstimateTotalsBlock, TheContractorAndWorkOrderStylesAddPhoneLabelsAFaxRowAndTheirFonts)
{
    EstimateClaim claim(phoneBookClaim());
    Page p;
    p.r.SetFont("Arial", 10);
    p.r.SetBold(true);
    const double row0 = p.r.LineTop(), lh = p.r.LineHeight();
    // The caller's font is bold Arial 10. The work-order style prints the contact rows in its own
    // regular Arial 10 but leaves the memo texts in the caller's bold font.
    PrintSignOffBlock(p.r, WorkOrderSignOffStyle(20), settings(2));
    const report::Recorded* phone = p.text("Phone: 217-555-0150");
    const report::Recorded* fax = p.text("Fax:     217-555-0151");
    ASSERT_TRUE(phone && fax);
    EXPECT_FALSE(phone->font.bold);   // the contact rows in Arial 10 regular
    EXPECT_TRUE(p.text("Reviewed with the insured.")->font.bold);   // texts in the caller's font
    // The extra fax row sits on row 10, pushing the bottom border down to row 12; this is why
    // SignOffRows gives 11 for the work-order style against 10 for the estimate style.
    EXPECT_EQ(int(std::floor((fax->y - row0) / lh)), 10);
    EXPECT_EQ(p.rulesAt(row0 + 12 * lh).size(), 6u);   // bottom under the fax row
    EXPECT_TRUE(p.r.Bold());
    EXPECT_EQ(SignOffRows(WorkOrderSignOffStyle(0)), 11);
    EXPECT_EQ(SignOffRows(EstimateSignOffStyle(0)), 10);

    // The contractor style uses the given font for both the contact and the captions, with
    // captions at size 8.
    const SignOffStyle c = ContractorSignOffStyle(10, "Times New Roman");
    EXPECT_EQ(c.contactFont, "Times New Roman");
    EXPECT_EQ(c.captionFont, "Times New Roman");
    EXPECT_EQ(c.captionSize, 8);
}
