// The totals blocks of the mold and non-mold passes.
#include "TotalsTestSupport.h"
#include "DemoAreaSums.h"

#include "platform/ui/RecordingDialogs.h"

#include <gtest/gtest.h>

using estimatetest::EstimateClaim;
using fixture::number;
using namespace totalstest;

namespace {

// The demo with a part of the smoke cleaning (excluded from O&P) done as mold work:
// 10 of its 40 SF, 4.00 of its 16.00.
fixture::ClaimDescription moldCleaning()
{
    fixture::ClaimDescription c = fixture::demoClaim();
    fixture::Record& clean = c.estimates.at(0).areas.at(2).lineItems.at(0);
    // The mold figures are consistent with each other: RCV 4 = labour 3.5 + material 0.5,
    // depreciation 0.4 = 0.35 + 0.05, and ACV 3.6 = 4 - 0.4.
    for (const auto& [name, v] : std::initializer_list<std::pair<const char*, double>>{
             {"MQuantity", 10}, {"MLab_RCV", 3.5}, {"MMat_RCV", 0.5}, {"MRCV", 4}, {"MLab_DEP", 0.35},
             {"MMat_DEP", 0.05}, {"MDepreciation", 0.4}, {"MLab_ACV", 3.15}, {"MMat_ACV", 0.45}, {"MACV", 3.6}})
        mounttest::setValue(clean, name, number(v));
    return c;
}

std::unique_ptr<Form> passesForm()
{
    // Both passes are turned on and the other sections off, so the document holds the ordinary run
    // and the two passes.
    auto f = form();
    f->CBMold->setChecked(true);
    f->CBNonmold->setChecked(true);
    for (QCheckBox* off : {f->CBCover, f->CBTPage, f->CBAddons, f->CBRemprot, f->CBLessTrades, f->CBTrades, f->CBAST,
                           f->CBAST2, f->CBAreaDimSum, f->CBAreaPics, f->CBDisclaimer})
        off->setChecked(false);
    return f;
}

// The line of the document whose first text is Label; empty when none.
std::vector<std::string> lineOf(const report::Document& doc, const std::string& label)
{
    // Searches every page and returns the first line whose first cell equals Label.
    for (const report::Page& p : doc.pages)
        for (const std::vector<std::string>& l : lines(p))
            if (!l.empty() && l.front() == label)
                return l;
    return {};
}

// The colour filling the cells of the line holding Label.
report::Rgb tintOf(const report::Document& doc, const std::string& label)
{
    // Finds the Label text, then the first filled rectangle whose span from y to y2 covers that
    // text's height. It returns 0 when there is none, which the checks on green and aqua rely on.
    for (const report::Page& p : doc.pages)
        for (const report::Recorded& t : report::recordedTexts(p))
            if (t.text == label)
                for (const report::Recorded& i : report::recordPage(p))
                    if (i.kind == report::Recorded::Kind::FillRect && i.y <= t.y && i.y2 >= t.y)
                        return i.brush.color;
    return 0;
}

}  // namespace

TEST(EstimateMoldTotals, EachPassEndsWithItsBlockInItsColour)
{
    ui::RecordingDialogs dialogs;
    EstimateClaim claim(moldCleaning());
    auto f = passesForm();
    f->RGShading->SetItemIndex(4);   // 20 %
    const report::Document doc = estimatetest::printItem(*f);

    for (const char* label : {"Estimate Grand Totals", "BUILDING FINAL TOTALS", "MOLD Grand Totals",
                              "BUILDING MOLD TOTALS", "Non-MOLD Grand Totals", "BUILDING NON-MOLD TOTALS"})
        EXPECT_FALSE(lineOf(doc, label).empty()) << label;
    // No salvage, deductible or removal protection in the passes.
    int deductibles = 0;
    for (const report::Page& p : doc.pages)
        for (const std::vector<std::string>& l : lines(p))
            if (!l.empty() && (l.front() == "Policy Deductible" || l.front() == "Non-Deductible Items"))
                ++deductibles;
    EXPECT_LE(deductibles, 2);   // the ordinary block's only

    // The excluded part (the smoke cleaning and the bath's ceiling) splits between the passes:
    // 4.00 mold, the rest not.
    int lessLines = 0;
    for (const report::Page& p : doc.pages)
        for (const std::vector<std::string>& l : lines(p))
            if (!l.empty() && l.front() == "Less Non-OHP Trades") {
                ++lessLines;
                ASSERT_GE(l.size(), 2u);
            }
    // One line each comes from the ordinary block, the mold pass and the non-mold pass.
    EXPECT_EQ(lessLines, 3);
    std::vector<std::string> amounts;
    for (const report::Page& p : doc.pages)
        for (const std::vector<std::string>& l : lines(p))
            if (!l.empty() && l.front() == "Less Non-OHP Trades")
                amounts.push_back(l[1]);
    const double non = demoprint::demoBuildingLines().withoutOverhead.rcv;
    // Negative amounts print in parentheses. The mold pass takes the 4.00 of mold cleaning, and
    // the non-mold pass takes the rest of the ordinary amount.
    EXPECT_EQ(amounts, (std::vector<std::string>{demosums::money(-non), "($4.00)", demosums::money(-(non - 4))}));

    // Green in the mold pass, aqua in the other, grey in the ordinary run.
    const report::Rgb grey = tintOf(doc, "BUILDING FINAL TOTALS");
    const report::Rgb green = tintOf(doc, "BUILDING MOLD TOTALS");
    const report::Rgb aqua = tintOf(doc, "BUILDING NON-MOLD TOTALS");
    // Colours are packed as 0xRRGGBB, so red is bits 16 to 23, green 8 to 15 and blue 0 to 7.
    const auto r = [](report::Rgb c) { return int((c >> 16) & 0xFF); };
    const auto g = [](report::Rgb c) { return int((c >> 8) & 0xFF); };
    const auto b = [](report::Rgb c) { return int(c & 0xFF); };
    ASSERT_NE(green, 0u);
    ASSERT_NE(aqua, 0u);
    // Equal red and green in the grey block shows a neutral fill.
    EXPECT_EQ(r(grey), g(grey));
    EXPECT_GT(g(green), r(green));
    EXPECT_GT(g(green), b(green));
    EXPECT_GT(b(aqua), r(aqua));
    EXPECT_EQ(b(aqua), g(aqua));
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.messages.front().text;
}

TEST(EstimateMoldTotals, NoSubEstimateRowGivesNoBlockAndTheColourComesBack)
{
    ui::RecordingDialogs dialogs;
    EstimateClaim claim;
    auto f = passesForm();
    Page p(*f);
    // A known tab colour makes it visible whether the totals calls change it.
    p.r.SetTabColor(0x123456);
    f->MoldPass = true;
    EXPECT_EQ(f->CountMoldTotalsLines(p.r), 0);
    EXPECT_EQ(f->CountNonMoldTotalsLines(p.r), 0);
    f->PrintMoldTotals(p.r);
    f->PrintNonMoldTotals(p.r);
    EXPECT_TRUE(report::recordPage(p.r.document().pages.back()).empty());
    EXPECT_EQ(p.r.TabColor(), 0x123456u);
    // The placing still runs the box down to the foot of the page.
    f->MasterShell1GroupAfterLast(p.r);
    EXPECT_FALSE(report::recordPage(p.r.document().pages.back()).empty());
    EXPECT_EQ(estimateprint::LinesLeftCounted(p.r), 1);
    // MoldPass is reset so it does not carry into other calls on the form.
    f->MoldPass = false;
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.messages.front().text;
}

TEST(EstimateMoldTotals, TheBlockOfARowReadsTheRowAndTheBreakOutName)
{
    ui::RecordingDialogs dialogs;
    fixture::ClaimDescription c = withoutExcludedTrades();
    // A single sub-estimate row of type 1 is enough to produce a mold block.
    c.estimates.at(0).subEstimates = {
        {{"SubEstimateType", fixture::integer(1)}, {"RCV", number(-50)}, {"ACV", number(-60)},
         {"Recoverable", number(10)}, {"ST_RCV", number(5)}, {"ST_ACV", number(5)}},
    };
    EstimateClaim claim(c);
    auto f = passesForm();
    f->CBrec->setChecked(true);
    f->CBSOff->setChecked(true);
    Page p(*f);
    f->MoldPass = true;
    // 1, sales tax 1, depreciation 1 + 2, final 1, sign-off 12.
    EXPECT_EQ(f->CountMoldTotalsLines(p.r), 18);
    f->PrintMoldTotals(p.r);
    f->MoldPass = false;
    const Lines got = lines(p.r.document().pages.back());
    ASSERT_GE(got.size(), 6u);
    EXPECT_EQ(got[0], (std::vector<std::string>{"Repair Item Totals", "($50.00)", "$10.00", "($60.00)"}));
    EXPECT_EQ(got[1], (std::vector<std::string>{"Applicable Sales Tax", "$5.00", "$5.00"}));
    // Negative on the grand totals, 0 on the final line.
    EXPECT_EQ(got[2], (std::vector<std::string>{"MOLD Grand Totals", "($45.00)", "$10.00", "($55.00)"}));
    EXPECT_EQ(got[3], (std::vector<std::string>{"BUILDING MOLD TOTALS", "$0.00", "$0.00"}));
    EXPECT_EQ(got[4], (std::vector<std::string>{"Recoverable Depreciation", "$10.00"}));
    EXPECT_EQ(got[5], (std::vector<std::string>{"Non-Recoverable Depreciation"}));
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.messages.front().text;
}
