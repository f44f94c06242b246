// The Total Page: its walk, spacing, depreciation box, notes area and sign-off.
#include "TotalsTestSupport.h"
#include "DemoAreaSums.h"

#include "TestSupport.h"
#include "platform/ui/RecordingDialogs.h"

#include <gtest/gtest.h>

using estimatetest::EstimateClaim;
using namespace totalstest;

namespace {

// Holds the printed document plus the heights of a 12 pt and a 6 pt line, so spacing can be
// checked in exact line units.
struct Printed {
    report::Document doc;
    double lineHeight = 0;   // Arial 12
    double halfHeight = 0;   // Arial 6
};

// Prints only the Total Page into a fresh Page for f. It then measures both line heights on a
// separate report, so the measuring draws nothing into the document it returns.
Printed totalPage(Form& f)
{
    Page p(f);
    // The form is marked as starting on an empty page before printing, as the short-page test does
    // too.
    f.PageIsEmpty = true;
    f.PrintTotalPage(p.r);
    Printed out;
    report::TBaseReport m;
    m.SetFont("Arial", 12);
    out.lineHeight = m.LineHeight();
    m.SetFont("Arial", 6);
    out.halfHeight = m.LineHeight();
    out.doc = p.r.takeDocument();
    return out;
}

// Returns the first text whose string matches exactly, or nullptr. The pointer refers into texts
// and is valid only while that vector lives.
const report::Recorded* findText(const std::vector<report::Recorded>& texts, const std::string& what)
{
    for (const report::Recorded& t : texts)
        if (t.text == what)
            return &t;
    return nullptr;
}

}  // namespace

TEST(EstimateTotalPage, TheBuildingWalkWithItsSpacingAndRateLine)
{
    ui::RecordingDialogs dialogs;
    EstimateClaim claim;
    auto f = form();
    // Traced: 1000 plus 98.40 overhead plus 98.40 profit gives 1,196.80. Adding 150 add-ons, 20
    // tax and 10 transaction tax gives 1,376.80. Less 300 salvage and 1000 deductible, plus 50
    // removal, gives 126.80 RCV. On ACV, 1,276.80 less 1,300 floors at 0, then the 50 removal
    // makes 50.00.
    setRow(*EstimateTable,
           {{"RCV", 1000},      {"ACV", 900},       {"Recoverable", 80}, {"Nonrecoverable", 20}, {"IsOpVariable", 1},
            {"O_Percent", 10},  {"P_Percent", 10},  {"O_RCV", 98.4},     {"O_ACV", 98.4},        {"P_RCV", 98.4},
            {"P_ACV", 98.4},    {"ADD_RCV", 150},   {"ADD_ACV", 150},    {"ST_RCV", 20},         {"ST_ACV", 20},
            {"APT_RCV", 10},    {"APT_ACV", 10},    {"APT_Percent", 2.5}, {"UseRate", 1},        {"IncMat", 1},
            {"IncLab", 1},      {"IncEquip", 0},    {"IncO", 0},         {"IncP", 0},            {"IncAddon", 0},
            {"SalesTaxRate", 8.25}, {"UserSalvage", 300}, {"UserDeductible", 1000}, {"RemovalProtection", 50}});
    f->FloodPolicy = true;
    const Printed out = totalPage(*f);
    ASSERT_EQ(out.doc.pages.size(), 1u);
    const report::Page& page = out.doc.pages[0];
    // The demo's cleaning lines and the bath's ceiling are excluded from O&P.
    const demoprint::LineSums non = demoprint::demoBuildingLines().withoutOverhead;
    using demosums::money;
    EXPECT_EQ(lines(page),
              (Lines{{"ESTIMATE TOTALS"},
                     {"ESTIMATE TOTAL PAGE ITEMS", "RCV", "DIFF", "ACV"},
                     {"Repair Item Totals", "$1,000.00", "$100.00", "$900.00"},
                     {"Less Excluded O&P Trade(s)", money(-non.rcv), money(-non.dep), money(-non.acv)},
                     {"Subtotal For O&P %", money(1000 - non.rcv), money(100 - non.dep), money(900 - non.acv)},
                     {"General Contractor Overhead (10.0%)", "$98.40", "$0.00", "$98.40"},
                     {"General Contractor Profit (10.0%)", "$98.40", "$0.00", "$98.40"},
                     {"Plus Excluded O&P Trades", money(non.rcv), money(non.dep), money(non.acv)},
                     {"Estimate Totals With O&P", "$1,196.80", "$100.00", "$1,096.80"},
                     {"Additional Items Totals (1)", "$150.00", "$0.00", "$150.00"},
                     {"Applicable Sales Tax", "$20.00", "$0.00", "$20.00"},
                     {"Rate: 8.25% (Includes M,L)"},
                     {"AZ Transaction Privilege Tax (2.500%)", "$10.00", "$10.00"},
                     {"Estimate Grand Totals", "$1,376.80", "$100.00", "$1,276.80"},
                     {"Less Salvage", "($300.00)", "($300.00)"},
                     {"Less Deductible", "($1,000.00)", "($1,000.00)"},
                     {"Plus Removal / Protection", "$50.00", "$50.00"},
                     {"BUILDING FINAL TOTALS", "$126.80", "$100.00", "$50.00"}}));
    // One half line after the additions, none between them.
    const std::vector<report::Recorded> texts = report::recordedTexts(page);
    const double lh = out.lineHeight, half = out.halfHeight;
    const double taxY = findText(texts, "AZ Transaction Privilege Tax (2.500%)")->y;
    EXPECT_NEAR(findText(texts, "Estimate Grand Totals")->y - taxY, lh + half, 1e-6);
    // The rate line is one full line above the transaction tax row. "M,L" appears because only
    // IncMat and IncLab are set.
    EXPECT_NEAR(taxY - findText(texts, "Rate: 8.25% (Includes M,L)")->y, lh, 1e-6);
    EXPECT_NEAR(findText(texts, "Less Salvage")->y - findText(texts, "Estimate Grand Totals")->y, lh + half, 1e-6);
    // The final row boxed and shaded, bold.
    EXPECT_TRUE(findText(texts, "BUILDING FINAL TOTALS")->font.bold);
    EXPECT_FALSE(findText(texts, "Estimate Grand Totals")->font.bold);
    EXPECT_EQ(findText(texts, "ESTIMATE TOTALS")->font.sizePt, 20);
    // After printing the Total Page, the form's page kind is expected to be 3.
    EXPECT_EQ(f->EstimatePageKind, 3);
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.messages.front().text;
}

TEST(EstimateTotalPage, NoOPRowsWithoutAmountsAndTheAdjustmentWording)
{
    ui::RecordingDialogs dialogs;
    // Without excluded trades and with no O&P amounts, the whole O&P section is left out.
    EstimateClaim claim(withoutExcludedTrades());
    auto f = form();
    setRow(*EstimateTable, {{"RCV", 800}, {"ACV", 600}, {"Recoverable", 150}, {"Nonrecoverable", 50},
                            {"UserSalvage", 300}, {"UserDeductible", 1000}});
    f->CBrec->setChecked(true);
    // FMV relabels the columns ADJ and FMV. The ticked CBrec adds the adjustment rows and the two
    // note lines.
    f->CB_FMV->setChecked(true);
    const Printed out = totalPage(*f);
    const Lines got = lines(out.doc.pages.at(0));
    EXPECT_EQ(got, (Lines{{"ESTIMATE TOTALS"},
                          {"ESTIMATE TOTAL PAGE ITEMS", "RCV", "ADJ", "FMV"},
                          {"Repair Item Totals", "$800.00", "$200.00", "$600.00"},
                          {"Estimate Grand Totals", "$800.00", "$200.00", "$600.00"},
                          {"Less Salvage", "($300.00)", "($300.00)"},
                          {"Less Deductible", "($1,000.00)", "($1,000.00)"},
                          // Floored at 0; the depreciation column keeps the whole of it.
                          {"BUILDING FINAL TOTALS", "$0.00", "$200.00", "$0.00"},
                          {"RECOVERABLE ADJUSTMENT *", "$150.00"},
                          {"NON-RECOVERABLE ADJUSTMENT", "$50.00"},
                          {"*This amount represents the total recoverable adjustment for this estimate. Any payable "
                           "recoverable adjustment is subject to policy coverage limit."},
                          {"   Please check policy coverage limit prior to issuing any recoverable adjustment "
                           "reimbursements."}}));
    // No half lines for the missing O&P section: item totals and grand totals a line and a half apart.
    const std::vector<report::Recorded> texts = report::recordedTexts(out.doc.pages.at(0));
    // The gap is one line and a half, the same gap that follows the additions in the full walk.
    EXPECT_NEAR(findText(texts, "Estimate Grand Totals")->y - findText(texts, "Repair Item Totals")->y,
                out.lineHeight + out.halfHeight, 1e-6);
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.messages.front().text;
}

TEST(EstimateTotalPage, TheContentsPageTaxInUnitCosts)
{
    ui::RecordingDialogs dialogs;
    EstimateClaim claim;
    auto f = form(2);
    // With NewSTMethod 5 the tax row prints zeros, followed by the included-in-unit-cost line. The
    // final row is 300 + 10 = 310 RCV and 250 + 10 = 260 ACV.
    setRow(*EstimateTable, {{"RCV", 300}, {"ACV", 250}, {"Recoverable", 50}, {"NewSTMethod", 5}, {"ORST", 0},
                            {"RemovalProtection", 10}});
    f->FloodPolicy = true;
    const Lines got = lines(totalPage(*f).doc.pages.at(0));
    EXPECT_EQ(got, (Lines{{"INVENTORY TOTALS"},
                          {"INVENTORY SUMMARY ITEMS", "RCV", "DIFF", "ACV"},
                          {"Inventory Item Totals", "$300.00", "$50.00", "$250.00"},
                          {"Applicable Sales Tax", "$0.00", "$0.00", "$0.00"},
                          {"  <All Sales Tax included in Unit Cost>"},
                          {"Gross Contents Loss", "$300.00", "$50.00", "$250.00"},
                          {"Plus Removal", "$10.00", "$10.00"},
                          {"INVENTORY FINAL TOTALS", "$310.00", "$260.00"}}));
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.messages.front().text;
}

TEST(EstimateTotalPage, NotesRunDownToTheSignOffAtTheFootOfThePage)
{
    ui::RecordingDialogs dialogs;
    // The second argument supplies the sign-off memo and line texts that are checked below.
    EstimateClaim claim(withoutExcludedTrades(), "SOff-Memo1=Reviewed on site.\r\nSOff-Line1=Adjuster\r\n");
    // The flood notes file sits in the claim's database folder and prints at 8 pt, smaller than
    // the 10 pt total page notes.
    testsupport::writeFile(claim.databaseFolder / "FNOTES.DAT", "Flood notes from the program's own file.\r\n");
    auto f = form();
    setRow(*EstimateTable, {{"RCV", 100}, {"ACV", 100}, {"UserDeductible", 25}});
    EstimateTable->FieldByName("TNotes").SetAsString("Total page note one.\r\nTotal page note two.");
    EstimateTable->FieldByName("WhyORDeductible").SetAsString("Deductible agreed with the carrier.");
    EstimateTable->FieldByName("ORSalvage").SetAsBoolean(false);
    f->FloodPolicy = true;
    f->CBSOff->setChecked(true);
    const Printed out = totalPage(*f);
    ASSERT_EQ(out.doc.pages.size(), 1u);
    const report::Page& page = out.doc.pages[0];
    const std::vector<report::Recorded> texts = report::recordedTexts(page);
    for (const char* t : {"Total page note one.", "Total page note two.", "Flood notes from the program's own file.",
                          " Notes on Deductible", "Deductible agreed with the carrier.", "Reviewed on site.",
                          "Adjuster"})
        EXPECT_NE(findText(texts, t), nullptr) << t;
    EXPECT_EQ(findText(texts, "Total page note one.")->font.sizePt, 10);
    EXPECT_EQ(findText(texts, "Flood notes from the program's own file.")->font.sizePt, 8);
    EXPECT_EQ(findText(texts, " Notes on Deductible")->font.sizePt, 10);
    // The frame ends 2.05 in above the bottom margin.
    const double bottom = 11 - 0.5;
    int frames = 0;
    for (const report::Recorded& i : report::recordPage(page))
        if (i.kind == report::Recorded::Kind::Rectangle) {
            ++frames;
            EXPECT_NEAR(i.y2, bottom - 2.05, 1e-6);
            EXPECT_NEAR(i.x, 0.5, 1e-6);
            EXPECT_NEAR(i.x2, 8.0, 1e-6);
        }
    EXPECT_EQ(frames, 1);
    // The sign-off's top border one line under PH - B - 2.0.
    const report::Recorded* memo = findText(texts, "Reviewed on site.");
    ASSERT_NE(memo, nullptr);
    bool border = false;
    // Looks for a horizontal line between 8.5 and just above the memo text, which would be the
    // sign-off's top border.
    for (const report::Recorded& i : report::recordPage(page))
        if (i.kind == report::Recorded::Kind::Line && std::fabs(i.y - i.y2) < 1e-9 && i.y > bottom - 2.0 &&
            i.y < memo->y - 0.05)
            border = true;
    EXPECT_TRUE(border);
    EXPECT_GT(memo->y, bottom - 2.0);
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.messages.front().text;
}

TEST(EstimateTotalPage, TotalsReachingTheSignOffLeaveNoNotesAreaAndPushTheSignOffOn)
{
    ui::RecordingDialogs dialogs;
    EstimateClaim claim(withoutExcludedTrades(), "SOff-Line1=Adjuster\r\n");
    auto f = form();
    setRow(*EstimateTable, {{"RCV", 100}, {"ACV", 100}});
    EstimateTable->FieldByName("TNotes").SetAsString("A note with no room.");
    f->CBSOff->setChecked(true);
    // A page so short the walk ends inside the sign-off's place.
    Page p(*f);
    // A top margin of 7.3 in leaves too little room, so the totals walk runs into the space the
    // sign-off needs. ResetSection applies the new margin.
    p.r.SetMarginTop(7.3);
    p.r.ResetSection();
    f->PageIsEmpty = true;
    f->PrintTotalPage(p.r);
    const report::Document& doc = p.r.document();
    // The totals stay on page 1 with no notes frame and no note text, and the sign-off moves to
    // page 2.
    ASSERT_EQ(doc.pages.size(), 2u);
    for (const report::Recorded& i : report::recordPage(doc.pages[0]))
        EXPECT_NE(i.kind, report::Recorded::Kind::Rectangle);
    EXPECT_EQ(findText(report::recordedTexts(doc.pages[0]), "A note with no room."), nullptr);
    EXPECT_NE(findText(report::recordedTexts(doc.pages[0]), "BUILDING FINAL TOTALS"), nullptr);
    EXPECT_NE(findText(report::recordedTexts(doc.pages[1]), "Date"), nullptr) << "sign-off on the next page";
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.messages.front().text;
}
