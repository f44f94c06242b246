#include "ContSectionsClaim.h"
#include "DemoAreaSums.h"

#include "FixtureRows.h"
#include "platform/report/FontMetrics.h"
#include "platform/ui/RecordingDialogs.h"

#include <QRadioButton>

#include <gtest/gtest.h>

#include <algorithm>

using estimatetest::EstimateClaim;
using estimatetest::PrintedRow;
using estimatetest::printedRows;
using Lines = std::vector<std::vector<std::string>>;

namespace {

struct Value {
    const char* name;
    double value;
};

void setRow(db::TTable& e, const std::vector<Value>& values)
{
    e.Edit();
    for (const Value& v : values) {
        db::TField& f = e.FieldByName(v.name);
        if (f.DataType() == db::FieldType::Logical)
            f.SetAsBoolean(v.value != 0);
        else
            f.SetAsFloat(v.value);
    }
    e.Post();
}

void setText(db::TTable& e, const char* name, const std::string& text)
{
    e.Edit();
    e.FieldByName(name).SetAsString(text);
    e.Post();
}

// The Total Page alone, on a page with these margins.
report::Document printTotalPage(conttest::SectionsForm& f, double top = 0.75, double bottom = 0.5)
{
    report::ReportJob job;
    job.OnPrint = [&](report::TBaseReport& r) {
        r.SetMarginLeft(0.5);
        r.SetMarginRight(0.5);
        r.SetMarginTop(top);
        r.SetMarginBottom(bottom);
        r.ResetSection();
        f.PageFresh = true;
        f.PrintTotalPage(r);
    };
    return job.run();
}

// The printed lines between the heading row and the final row, the final row included.
Lines walk(const report::Document& doc)
{
    Lines out;
    bool in = false;
    for (const PrintedRow& r : printedRows(doc)) {
        const std::vector<std::string> t = r.texts();
        if (!in) {
            in = !t.empty() && t.front() == "ESTIMATE TOTAL PAGE ITEMS";
            in = in || (!t.empty() && t.front() == "INVENTORY SUMMARY ITEMS");
            continue;
        }
        out.push_back(t);
        if (t.front().find("FINAL TOTAL") != std::string::npos)
            break;
    }
    return out;
}

// The demo claim with a second additional item beside the removal / protection item.
fixture::ClaimDescription twoAdditionalItems()
{
    fixture::ClaimDescription c = fixture::demoClaim();
    fixture::EstimateDescription* building = fixture::estimateOfType(c, 2);
    building->addons.push_back({{"Description", fixture::text("Dumpster rental")},
                                {"RCV", fixture::number(75)},
                                {"remprot", fixture::logical(false)}});
    return c;
}

const std::vector<Value> kQuiet = {{"ADD_RCV", 0}, {"ADD_REC", 0}, {"ADD_NON", 0}, {"ADD_ACV", 0},
                                   {"ST_RCV", 0},  {"ST_REC", 0},  {"ST_NON", 0},  {"ST_ACV", 0},
                                   {"APT_RCV", 0}, {"O_REC", 0},   {"O_NON", 0},   {"O_ACV", 0},
                                   {"P_REC", 0},   {"P_NON", 0},   {"P_ACV", 0},   {"ORDeductible", 1},
                                   {"RemovalProtection", 0}};

std::vector<Value> with(std::vector<Value> base, const std::vector<Value>& more)
{
    base.insert(base.end(), more.begin(), more.end());
    return base;
}

}  // namespace

TEST(ContEstTotalPage, EstimateRowsWalkToTheirLines)
{
    struct Case {
        const char* name;
        int estimate;
        std::vector<Value> values;
        bool showDeductible, totalCost;
        Lines expected;
    };
    // The demo dwelling keeps its smoke cleaning and the bath's ceiling the adjuster excluded
    // out of overhead and profit.
    const double non = demoprint::demoBuildingLines().withoutOverhead.rcv;
    using demosums::money;
    const Case cases[] = {
        {"overhead and profit, two additional items, the tax rate, the deductible", 1,
         with(kQuiet, {{"RCV", 1000}, {"O_RCV", 100}, {"P_RCV", 100}, {"IsOpVariable", 1}, {"O_Percent", 10},
                       {"P_Percent", 10}, {"ADD_RCV", 225}, {"ST_RCV", 40}, {"UseRate", 1}, {"SalesTaxRate", 7.25},
                       {"IncMat", 1}, {"IncLab", 1}, {"IncEquip", 0}, {"IncO", 0}, {"IncP", 0}, {"IncAddon", 0},
                       {"UserDeductible", 300}}),
         true, false,
         {{"Line Item Total", "$1,000.00"},
          {"Less Non-OHP Trades", money(-non)},
          {"SubTotal For OHP %", money(1000 - non)},
          {"General Contractor's Overhead (10.0%)", "$100.00"},
          {"General Contractor's Profit (10.0%)", "$100.00"},
          {"Plus Non-OHP Trades", money(non)},
          {"Estimate Total With Overhead and Profit", "$1,200.00"},
          {"Additional Items Total (2)", "$225.00"},
          {"Applicable Sales Tax", "$40.00"},
          {"Rate: 7.25% (Includes M,L)"},
          {"Estimate Grand Total", "$1,465.00"},
          {"Less Deductible Amount", "($300.00)"},
          {"BUILDING ESTIMATE FINAL TOTAL", "$1,165.00"}}},
        // A negative overhead still counts, so its line prints; the deductible above the total
        // leaves 0, and the non-deductible items are paid on top; a privilege tax in dollars.
        {"negative overhead, deductible above the total", 1,
         with(kQuiet, {{"RCV", 500}, {"O_RCV", -20}, {"P_RCV", 0}, {"IsOpVariable", 0}, {"APT_RCV", 10},
                       {"APT_OR", 1}, {"UserDeductible", 2000}, {"RemovalProtection", 40}}),
         true, false,
         {{"Line Item Total", "$500.00"},
          {"Less Non-OHP Trades", money(-non)},
          {"SubTotal For OHP %", money(500 - non)},
          {"General Contractor's Overhead", "($20.00)"},
          {"Plus Non-OHP Trades", money(non)},
          {"Estimate Total With Overhead and Profit", "$480.00"},
          {"AZ Transaction Privilege Tax ($)", "$10.00"},
          {"Estimate Grand Total", "$490.00"},
          {"Less Deductible Amount", "($2,000.00)"},
          {"Plus Non-Deductible Items", "$40.00"},
          {"BUILDING ESTIMATE FINAL TOTAL", "$40.00"}}},
        // Total cost: labour, material and equipment under the line items; the deductible not
        // shown.
        {"total cost, deductible not shown", 1,
         with(kQuiet, {{"RCV", 800}, {"O_RCV", 0}, {"P_RCV", 0}, {"Lab_RCV", 300}, {"Mat_RCV", 450},
                       {"Equip_RCV", 50}, {"UserDeductible", 300}}),
         false, true,
         {{"Line Item Total", "$800.00"},
          {"Labor Total", "$300.00"},
          {"Material Total", "$450.00"},
          {"Equipment Total", "$50.00"},
          {"Less Non-OHP Trades", money(-non)},
          {"SubTotal For OHP %", money(800 - non)},
          {"Plus Non-OHP Trades", money(non)},
          {"Estimate Total With Overhead and Profit", "$800.00"},
          {"BUILDING ESTIMATE FINAL TOTAL", "$800.00"}}},
        {"contents", 2,
         with(kQuiet, {{"RCV", 298.99}, {"O_RCV", 0}, {"P_RCV", 0}, {"ST_RCV", 12}, {"UseRate", 1},
                       {"UserDeductible", 100}, {"RemovalProtection", 25}}),
         true, false,
         {{"Inventory Item Total", "$298.99"},
          {"Estimate Total With Overhead and Profit", "$298.99"},
          {"Applicable Sales Tax", "$12.00"},
          {"Gross Contents Loss", "$310.99"},
          {"Less Deductible/Participation", "($100.00)"},
          {"Plus Non-Deductible Items", "$25.00"},
          {"INVENTORY FINAL TOTAL", "$235.99"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui::RecordingDialogs dialogs;
        EstimateClaim claim(twoAdditionalItems());
        auto f = conttest::sectionsForm(c.estimate);
        f->CB_NoDeduct->setChecked(c.showDeductible);
        (c.totalCost ? f->RBTC : f->RBUC)->setChecked(true);
        claim.estimate.Locate("UniqueTransaction", {db::Variant(c.estimate)});
        setRow(claim.estimate, c.values);
        const report::Document doc = printTotalPage(*f);
        Lines got = walk(doc);
        // Labels print with their leading blanks; compare them trimmed.
        for (auto& l : got) {
            if (!l.empty())
                l.front().erase(0, l.front().find_first_not_of(' '));
        }
        EXPECT_EQ(got, c.expected);
        EXPECT_EQ(contractorprint::EstimatePageKind, 3);
        EXPECT_EQ(doc.pages.size(), 1u);
    }
}

TEST(ContEstTotalPage, BlankLinesSpaceTheContentsAndBuildingDeductiblesApart)
{
    // The deductible stands two lines under the grand total (or the gross loss) on both pages;
    // the final row three lines under it on the building page, two on the contents page.
    for (const auto& [id, gross, deductible, final, lines] :
         {std::tuple{1, "Estimate Grand Total", "Less Deductible Amount", "BUILDING ESTIMATE FINAL TOTAL", 3},
          {2, "Gross Contents Loss", "Less Deductible/Participation", "INVENTORY FINAL TOTAL", 2}}) {
        EstimateClaim claim;
        auto f = conttest::sectionsForm(id);
        f->CB_NoDeduct->setChecked(true);
        claim.estimate.Locate("UniqueTransaction", {db::Variant(id)});
        setRow(claim.estimate, with(kQuiet, {{"UserDeductible", 50}}));
        const std::vector<PrintedRow> rows = printedRows(printTotalPage(*f));
        const PrintedRow* g = estimatetest::rowStarting(rows, gross);
        const PrintedRow* d = estimatetest::rowStarting(rows, deductible);
        const PrintedRow* t = estimatetest::rowStarting(rows, final);
        ASSERT_TRUE(g && d && t) << deductible;
        const double lh = (d->y - g->y) / 2;
        EXPECT_NEAR(t->y - d->y, lines * lh, 0.01) << deductible;
    }
}

// The notes box: its page, top and bottom (the lowest rectangle of the last page that draws
// one); page -1 when none is drawn.
struct NotesBox {
    int page = -1;
    double top = 0, bottom = 0;
};

NotesBox notesBox(const report::Document& doc)
{
    NotesBox box;
    for (std::size_t p = 0; p < doc.pages.size(); ++p)
        for (const report::Recorded& r : report::recordPage(doc.pages[p]))
            if (r.kind == report::Recorded::Kind::Rectangle && (int(p) > box.page || r.y2 > box.bottom))
                box = {int(p), r.y, r.y2};
    return box;
}

TEST(ContEstTotalPage, NotesFillTheBoxInOrderAndStopAtItsBottomAboveTheSignOff)
{
    ui::RecordingDialogs dialogs;
    // The estimate's notes, then each heading with its text; a heading stands one blank line
    // under what comes before it. Two lines of notes, as estimates usually have, and notes
    // longer than any box.
    const std::vector<std::string> shortNotes = {"Totals reviewed with the insured.", "Depreciation is recoverable."};
    std::vector<std::string> longNotes;
    for (int i = 1; i <= 80; ++i)
        longNotes.push_back("Total page note " + std::to_string(i));
    const std::string deductibleWhy = "The insured chose the higher deductible.";
    const std::string salvageWhy = "The insured keeps the range hood.";

    const std::vector<std::string>* const noteSets[] = {&shortNotes, &longNotes};
    for (const std::vector<std::string>* notes : noteSets) {
        EstimateClaim claim;
        std::string memo;
        for (const std::string& n : *notes)
            memo += n + "\r\n";
        setText(claim.estimate, "TNotes", memo);
        setText(claim.estimate, "WhyORDeductible", deductibleWhy);
        setText(claim.estimate, "WhyORSalvage", salvageWhy);
        setRow(claim.estimate, with(kQuiet, {{"UserDeductible", 500}, {"ORSalvage", 1}}));
        // Every line the box could hold, in order; "" for a heading's blank line.
        std::vector<std::string> sequence = *notes;
        for (const std::string& line : {std::string(), std::string(" Notes on Deductible"), deductibleWhy,
                                        std::string(), std::string(" Notes on Salvage"), salvageWhy})
            sequence.push_back(line);

        // From a roomy page down to one whose totals take the sign-off's place; with the
        // sign-off, without it and on the letterhead form.
        for (const auto& [signOff, letterhead] : {std::pair{true, false}, {false, false}, {false, true}}) {
            for (double top = 0.75; top < 8.0; top += 0.09) {
                SCOPED_TRACE(testing::Message() << "notes " << notes->size() << " sign-off " << signOff
                                                << " letterhead " << letterhead << " top " << top);
                auto f = conttest::sectionsForm(1);
                f->CBSOff->setChecked(signOff);
                f->Letterhead = letterhead;
                const report::Document doc = printTotalPage(*f, top);
                const std::vector<PrintedRow> rows = printedRows(doc);
                // Totals that run past the page: lower tops say nothing more.
                const PrintedRow* final = estimatetest::rowStarting(rows, "BUILDING ESTIMATE FINAL TOTAL");
                ASSERT_NE(final, nullptr);
                if (final->page != 0)
                    break;
                const PrintedRow* contact = nullptr;
                for (const PrintedRow& r : rows)
                    if (r.cells.front().text.rfind("Phone: ", 0) == 0)
                        contact = &r;
                EXPECT_EQ(contact != nullptr, signOff);
                const NotesBox box = notesBox(doc);
                if (box.page > 0)
                    break;   // the box alone on the next page
                const double boxTop = box.top, boxBottom = box.bottom;
                const double bottom = 11 - 0.5;
                if (boxBottom > 0) {
                    EXPECT_NEAR(boxBottom, bottom - (signOff ? 2.0 : 0) - 0.05, signOff ? 0.5 : 0.01);
                }

                // What the box printed, top down: the lines of the sequence, each where the
                // sequence puts it, cut only at the end.
                std::vector<const PrintedRow*> printed;
                for (const PrintedRow& r : rows)
                    if (std::find(sequence.begin(), sequence.end(), r.cells.front().text) != sequence.end())
                        printed.push_back(&r);
                if (box.page < 0) {
                    // No room for a box: no notes, and the sign-off in its place unless the
                    // totals took it.
                    EXPECT_TRUE(printed.empty()) << "no box, no notes";
                    if (contact) {
                        EXPECT_TRUE(contact->page == 1 || final->y < bottom - 2.0) << contact->page;
                    }
                    continue;
                }
                if (printed.empty()) {
                    EXPECT_LT(boxBottom - boxTop, 0.6) << "a box too low for a line under its first";
                    continue;
                }
                const report::FontSpec& font = printed[0]->cells.front().font;
                const double lh = report::FontMetrics::lineSpacingIn(font);
                std::size_t at = 0;
                for (const PrintedRow* r : printed) {
                    while (at < sequence.size() && sequence[at].empty())
                        ++at;
                    ASSERT_LT(at, sequence.size());
                    EXPECT_EQ(r->cells.front().text, sequence[at]);
                    EXPECT_NEAR(r->y, printed[0]->y + double(at) * lh, 0.005) << sequence[at];
                    EXPECT_LE(r->y + report::FontMetrics::descentIn(font), boxBottom) << sequence[at] << " stands in the box";
                    ++at;
                }
                // Cut only for want of room: the next line would stand in the box's last lines
                // (the very last is left when the box runs down to the page's foot: the line
                // after it would start a page).
                if (at < sequence.size()) {
                    EXPECT_GT(printed[0]->y + double(at + (sequence[at].empty() ? 1 : 0)) * lh, boxBottom - 2 * lh)
                        << "cut before " << sequence[at];
                }

                // The sign-off stands under the box on the Total Page; there is no page more.
                ASSERT_EQ(doc.pages.size(), 1u);
                if (contact) {
                    EXPECT_GT(contact->y, boxBottom);
                }
            }
        }
    }
}
