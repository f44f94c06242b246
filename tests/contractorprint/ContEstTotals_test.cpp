/*
 * Tests the contractor estimate print form's totals block and its sign-off. printTotals writes
 * field values straight into the shared EstimateTable and runs a report job:
 * ReportShell1ReportBefore first, then the totals tab set, an optional CountTotalsLines, then
 * PrintEstimateTotals. lines() reads the recorded texts back as rows of strings, and each case
 * compares those rows and the line count. Other tests call MasterShell1GroupAfterLast to check
 * where the block lands and when it is dropped. They call PrintSignOff to check the contact, memo
 * shading and captions, driven by the preference text given to EstimateClaim.
 */
#include "EstimateClaim.h"
#include "DemoAreaSums.h"

#include "FixtureRows.h"
#include "contractorprint/ContEstPrint.h"
#include "estimateprint/EstimateLayout.h"
#include "platform/ui/RecordingDialogs.h"

#include <QCheckBox>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <map>

using estimatetest::EstimateClaim;

namespace {

// Each test calls setUp with an estimate's UniqueTransaction to get a TForm_ContEstPrint.
const auto setUp = &estimatetest::optionsForm<TForm_ContEstPrint>;

// The printed lines of a page, top to bottom: each line's texts left to right.
std::vector<std::vector<std::string>> lines(const report::Page& page, double from = 0, double to = 1e9)
{
    // Texts are keyed by y rounded to thousandths, so y = 2.3331 and 2.3334 both map to 2333 and
    // form one row. std::map keeps the keys ascending, which gives the rows top to bottom.
    std::map<long, std::vector<std::pair<double, std::string>>> rows;
    for (const report::Recorded& r : report::recordedTexts(page))
        if (r.y >= from && r.y <= to)
            rows[std::lround(r.y * 1000)].emplace_back(r.x, r.text);
    std::vector<std::vector<std::string>> out;
    for (auto& [y, cells] : rows) {
        // Sorting the pairs orders each row's cells by x, and by text when two cells share an x.
        std::sort(cells.begin(), cells.end());
        std::vector<std::string> texts;
        // Empty texts are dropped, but their row is still pushed, so a row that held only blanks
        // comes out as an empty vector.
        for (auto& [x, t] : cells)
            if (!t.empty())
                texts.push_back(t);
        out.push_back(texts);
    }
    return out;
}

using Fields = std::vector<std::pair<const char*, double>>;

// The totals block printed alone under tab set 10, as the body leaves it.
report::Document printTotals(TForm_ContEstPrint& f, const Fields& values, int* count = nullptr)
{
    // EstimateTable is the table the form prints from; the values must be written before the job
    // runs.
    db::TTable& e = *EstimateTable;
    for (const auto& [name, value] : values) {
        db::TField& field = e.FieldByName(name);
        // Only these two fields are logical and are set true for any nonzero value; every other
        // name is set as a float.
        if (std::string(name) == "IsOpVariable" || std::string(name) == "APT_OR")
            field.SetAsBoolean(value != 0);
        else
            field.SetAsFloat(value);
    }
    report::ReportJob job;
    job.OnPrint = [&](report::TBaseReport& r) {
        r.SetMarginLeft(0.5);
        r.SetMarginRight(0.5);
        // ReportShell1ReportBefore must run first, since it prepares the report that the tab set
        // and the totals print into.
        f.ReportShell1ReportBefore(r);
        r.RestoreTabs(contractorprint::kSetTotals);
        // The lines are counted before printing, on the same report state, so a case can compare
        // the count with what then prints.
        if (count)
            *count = f.CountTotalsLines(r);
        f.PrintEstimateTotals(r);
    };
    return job.run();
}

// Zeroing the additional items, taxes, deductible and removal protection means a case shows only
// the extras it sets itself.
const Fields kNoExtras = {{"ADD_RCV", 0}, {"ADD_REC", 0}, {"ADD_NON", 0}, {"ADD_ACV", 0}, {"ST_RCV", 0},
                          {"ST_REC", 0},  {"ST_NON", 0},  {"ST_ACV", 0},  {"APT_RCV", 0}, {"UserDeductible", 0},
                          {"RemovalProtection", 0}};

// Unlike a plain append, a name already in base has its value replaced, including any duplicates
// of it, and only new names are added. For example, with(kNoExtras, {{"UserDeductible", 300}})
// changes the existing entry instead of adding a second one.
Fields with(Fields base, const Fields& more)
{
    for (const auto& m : more) {
        bool set = false;
        for (auto& b : base)
            if (std::string(b.first) == m.first) {
                b.second = m.second;
                set = true;
            }
        if (!set)
            base.push_back(m);
    }
    return base;
}

}  // namespace

TEST(ContEstTotals, EstimateRowsWalkToTheirLinesAndCount)
{
    using Lines = std::vector<std::vector<std::string>>;
    struct Case {
        const char* name;
        int estimate;
        Fields values;
        bool showDeductible;
        Lines expected;
        int count;
    };
    // The demo dwelling keeps the smoke cleaning's trade and the upstairs ceiling the adjuster
    // excluded out of overhead and profit. The column adds up as printed: the line items less
    // those, overhead and profit, those again.
    const double non = demoprint::demoBuildingLines().withoutOverhead.rcv;
    // Worked totals: the A.P.S. case gives 640 + 40 + 12.50 = 692.50, and a deductible of 2000
    // leaves 0, plus 30 non-deductible, so the final total is 30. The additional-items case gives
    // 1000 + 150 + 20 = 1170, less 500, so 670. The count can exceed the printed rows, for
    // instance 9 for 8 rows.
    const Case cases[] = {
        {"building with overhead, profit and a non-OHP trade", 1,
         with(kNoExtras, {{"RCV", 1000}, {"O_RCV", 100}, {"P_RCV", 100}, {"IsOpVariable", 1}, {"O_Percent", 10},
                          {"P_Percent", 12.5}, {"UserDeductible", 300}}),
         false,
         {{"Line Item Total", "$1,000.00"},
          {"Less Non-OHP Trades", demosums::money(-non)},
          {"SubTotal For OHP", demosums::money(1000 - non)},
          {"General Contractor's Overhead (10.0%)", "$100.00"},
          {"General Contractor's Profit (12.5%)", "$100.00"},
          {"Plus Non-OHP Trades", demosums::money(non)},
          {"Estimate Total With Overhead and Profit", "$1,200.00"},
          {"BUILDING ESTIMATE FINAL TOTAL", "$1,200.00"}},
         9},
        // Tax and the privilege tax; a deductible above the total leaves 0, and the
        // non-deductible items come on top of it.
        {"A.P.S. without overhead and profit, deductible above the total", 3,
         with(kNoExtras, {{"RCV", 640}, {"O_RCV", 0}, {"P_RCV", 0}, {"ST_RCV", 40}, {"APT_RCV", 12.5},
                          {"APT_OR", 0}, {"APT_Percent", 2.5}, {"UserDeductible", 2000}, {"RemovalProtection", 30}}),
         true,
         {{"Line Item Total", "$640.00"},
          {"Applicable Sales Tax", "$40.00"},
          {"Arizona Transaction Privilege Tax (2.500%)", "$12.50"},
          {"Estimate Grand Total", "$692.50"},
          {"Less Deductible Amount", "($2,000.00)"},
          {"Plus Non-Deductible Items", "$30.00"},
          {"APS FINAL TOTAL", "$30.00"}},
         7},
        {"building: additional items, a privilege tax amount, the deductible", 1,
         with(kNoExtras, {{"RCV", 1000}, {"O_RCV", 0}, {"P_RCV", 0}, {"ADD_RCV", 150}, {"APT_RCV", 20},
                          {"APT_OR", 1}, {"UserDeductible", 500}}),
         true,
         {{"Line Item Total", "$1,000.00"},
          {"Additional Items Total", "$150.00"},
          {"Arizona Transaction Privilege Tax ($)", "$20.00"},
          {"Estimate Grand Total", "$1,170.00"},
          {"Less Deductible Amount", "($500.00)"},
          {"BUILDING ESTIMATE FINAL TOTAL", "$670.00"}},
         6},
        // Fixed overhead only: both lines print; contents have no additional items and count
        // a grand-total line; the deductible waits for "Show Deductible".
        {"contents with fixed overhead", 2,
         with(kNoExtras, {{"RCV", 300}, {"O_RCV", 30}, {"P_RCV", 0}, {"IsOpVariable", 0}, {"ADD_RCV", 99},
                          {"UserDeductible", 100}}),
         false,
         {{"Inventory Item Total", "$300.00"},
          {"General Contractor's Overhead", "$30.00"},
          {"General Contractor's Profit", "$0.00"},
          {"Estimate Total With Overhead and Profit", "$330.00"},
          {"INVENTORY FINAL TOTAL", "$330.00"}},
         6},
        {"contents with their deductible", 2,
         with(kNoExtras, {{"RCV", 300}, {"O_RCV", 0}, {"P_RCV", 0}, {"UserDeductible", 100}}), true,
         {{"Inventory Item Total", "$300.00"},
          {"Gross Contents Loss", "$300.00"},
          {"Less Deductible/Participation", "($100.00)"},
          {"INVENTORY FINAL TOTAL", "$200.00"}},
         5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui::RecordingDialogs dialogs;
        EstimateClaim claim;
        auto f = setUp(c.estimate);
        // The box is ticked when showDeductible is true. In the first case it is clear, so the 300
        // deductible is neither printed nor subtracted.
        f->CB_NoDeduct->setChecked(c.showDeductible);
        f->RGFormat->SetItemIndex(0);   // the deductible's rule asked for Formal
        int count = 0;
        const report::Document doc = printTotals(*f, c.values, &count);
        EXPECT_EQ(lines(doc.pages.at(0)), c.expected);
        EXPECT_EQ(count, c.count);
        f->CBSOff->setChecked(true);
        const report::Document signedOff = printTotals(*f, c.values, &count);
        // Ticking CBSOff adds exactly 12 to the counted lines for each case.
        EXPECT_EQ(count, c.count + 12);
        EXPECT_TRUE(dialogs.messages.empty());
    }
}

TEST(ContEstTotals, BlanksAndLinesPrintTheGridEmptyWithItsRules)
{
    ui::RecordingDialogs dialogs;
    EstimateClaim claim;
    auto f = setUp(1);
    const Fields values = with(kNoExtras, {{"RCV", 1000}, {"O_RCV", 100}, {"P_RCV", 100}, {"IsOpVariable", 1}});
    // The priced block is printed before either mode box is ticked, giving a reference count of
    // rules.
    const report::Document costs = printTotals(*f, values);
    for (int mode : {1, 2}) {
        SCOPED_TRACE(mode);
        (mode == 1 ? f->Cop_Blanks : f->Cop_lines)->setChecked(true);
        const report::Document doc = printTotals(*f, values);
        // Every text is recorded but empty, so the grid keeps its cells without any amounts.
        for (const report::Recorded& r : report::recordedTexts(doc.pages.at(0)))
            EXPECT_EQ(r.text, "");
        // The same height as the priced block: the same rules, drawn on the same lines.
        auto rules = [](const report::Page& p) {
            int n = 0;
            for (const report::Recorded& r : report::recordPage(p))
                n += r.kind == report::Recorded::Kind::Line;
            return n;
        };
        EXPECT_EQ(rules(doc.pages.at(0)), rules(costs.pages.at(0)));
    }
}

TEST(ContEstTotals, TheBlockEndsAtThePageFootAndMovesWhenItDoesNotFit)
{
    ui::RecordingDialogs dialogs;
    EstimateClaim claim;
    auto f = setUp(1);
    f->RGFormat->SetItemIndex(0);
    // With 5 spare lines the block fits on the page; with 0 the job must produce a second page.
    for (int spare : {5, 0}) {
        SCOPED_TRACE(spare);
        int n = 0;
        report::ReportJob job;
        job.OnPrint = [&](report::TBaseReport& r) {
            f->ReportShell1ReportBefore(r);
            r.RestoreFont(contractorprint::kFontBody);
            n = f->CountTotalsLines(r);
            // NewLine is called until the lines left, as LinesLeftCounted reports them, are no
            // more than the block's count plus the spare.
            while (estimateprint::LinesLeftCounted(r) > n + spare)
                r.NewLine();
            f->MasterShell1GroupAfterLast(r);
        };
        const report::Document doc = job.run();
        ASSERT_EQ(doc.pages.size(), spare == 0 ? 2u : 1u);
        const std::vector<report::Recorded> texts = report::recordedTexts(doc.pages.back());
        ASSERT_FALSE(texts.empty());
        const report::Recorded& last = texts.back();
        // The last text on the last page is an amount starting with "$", the final total.
        EXPECT_EQ(last.text.substr(0, 1), "$");
        // One line in hand under the final total.
        EXPECT_GT(last.y, 11 - 0.5 - 3 * 0.25);
    }
}

TEST(ContEstTotals, FormalAndAnUncheckedEstimatePrintNoBlock)
{
    ui::RecordingDialogs dialogs;
    EstimateClaim claim;
    auto f = setUp(1);
    // The form is reused across the loop, so the order matters. CBCover stays unchecked
    // throughout, and CBEst is unchecked only on the last pass, format 0, which is why formats 1
    // and 2 are tested with it still ticked.
    for (int format : {1, 2, 0}) {
        f->RGFormat->SetItemIndex(format);
        f->CBCover->setChecked(false);   // the totals block alone
        if (format == 0)
            f->CBEst->setChecked(false);
        report::ReportJob job;
        job.OnPrint = [&](report::TBaseReport& r) {
            f->ReportShell1ReportBefore(r);
            f->MasterShell1GroupAfterLast(r);
        };
        EXPECT_TRUE(report::recordedTexts(job.run().pages.at(0)).empty()) << format;
    }
}

TEST(ContEstSignOff, TheContactFollowsTheAddressSettingInTheReportFont)
{
    // The demo's phone book: the adjusting company, the adjuster, and a first row of no role.
    struct Case {
        const char* prefs;
        const char* name;    // "" none
        bool phones;         // phone and fax numbers printed after their labels
    };
    // Each case gives the preference text the claim is built with; SOff-Addr chooses whose name
    // the sign-off prints.
    const Case cases[] = {
        {"SOff-Addr=1\r\n", "Lakeside Adjusting", true},
        {"SOff-Addr=2\r\n", "Chris Okafor", true},
        {"", "Chris Okafor", true},   // missing: the adjuster
        {"SOff-Addr=7\r\n", "", false},   // no role: the first row of the book
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prefs);
        ui::RecordingDialogs dialogs;
        EstimateClaim claim(fixture::demoClaim(), c.prefs);
        auto f = setUp(1);
        report::ReportJob job;
        job.OnPrint = [&](report::TBaseReport& r) {
            f->ReportShell1ReportBefore(r);
            f->PrintSignOff(r);
        };
        const report::Document doc = job.run();
        // Fonts are keyed by text, so a text printed twice keeps the font of its last occurrence.
        std::map<std::string, report::FontSpec> fonts;
        for (const report::Recorded& r : report::recordedTexts(doc.pages.at(0)))
            fonts[r.text] = r.font;
        // Exactly the expected name must print and the other must not; an empty name means neither
        // prints.
        for (const char* other : {"Lakeside Adjusting", "Chris Okafor"})
            EXPECT_EQ(fonts.count(other), std::string(c.name) == other ? 1u : 0u) << other;
        if (*c.name) {
            EXPECT_EQ(fonts[c.name].name, "Arial");
            EXPECT_EQ(fonts[c.name].sizePt, 10);
        }
        int phones = 0;
        for (const auto& [t, font] : fonts)
            for (const std::string label : {"Phone: ", "Fax:     "})
                if (t.rfind(label, 0) == 0) {
                    // A label only counts as a phone when a number follows it in the same text.
                    phones += t.size() > label.size() ? 1 : 0;
                    EXPECT_EQ(font.sizePt, 10);
                }
        EXPECT_EQ(phones, c.phones ? 2 : 0);
        if (!c.phones) {
            // With no numbers, both labels still print on their own.
            EXPECT_EQ(fonts.count("Phone: "), 1u);
            EXPECT_EQ(fonts.count("Fax:     "), 1u);
        }
    }
}

TEST(ContEstSignOff, MemosShadeTheirBoxAndCaptionsSkipAnEmptyLine)
{
    // The sign-off is printed once without a memo and once with SOff-Memo1 set.
    for (bool memos : {false, true}) {
        SCOPED_TRACE(memos);
        ui::RecordingDialogs dialogs;
        // SOff-Line1 and SOff-Line3 are set and SOff-Line2 is not, which leaves the second caption
        // empty.
        EstimateClaim claim(fixture::demoClaim(),
                            std::string(memos ? "SOff-Memo1=We agree to the repairs above.\r\n" : "") +
                                "SOff-Line1=Insured\r\nSOff-Line3=Contractor\r\n");
        auto f = setUp(1);
        // Shading option 4 is chosen, so the test can see whether a memo box gets filled.
        f->RGShading->SetItemIndex(4);
        report::ReportJob job;
        job.OnPrint = [&](report::TBaseReport& r) {
            f->ReportShell1ReportBefore(r);
            f->PrintSignOff(r);
        };
        const report::Document doc = job.run();
        int shaded = 0;
        // A fill counts as shading only when its brush is not white (0xFFFFFF).
        for (const report::Recorded& r : report::recordPage(doc.pages.at(0)))
            shaded += r.kind == report::Recorded::Kind::FillRect && r.brush.color != 0xFFFFFF;
        EXPECT_EQ(shaded > 0, memos);
        double insured = -1, contractor = -1;
        for (const report::Recorded& r : report::recordedTexts(doc.pages.at(0))) {
            if (r.text == "Insured") {
                insured = r.y;
                EXPECT_EQ(r.font.sizePt, 8);
                EXPECT_EQ(r.font.name, "Arial");
            }
            if (r.text == "Contractor")
                contractor = r.y;
        }
        ASSERT_GT(insured, 0);
        ASSERT_GT(contractor, insured);
        // The second caption's place stays empty: the third is three rows below the first.
        const double row = (contractor - insured) / 3;
        EXPECT_GT(row, 0.1);
        EXPECT_LT(row, 0.25);
    }
}
