#include "DemoPrintRun.h"
#include "TestSupport.h"

#include "driver/GPrint.h"
#include "estimateprint/EstimatePrint.h"
#include "platform/ui/RecordingDialogs.h"

#include <QCheckBox>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

namespace fs = std::filesystem;

namespace {

// The demo archive printed from the print screen with Items added and Setup run on each
// estimate form; the PDF's pages as text.
std::vector<std::string> printDemo(const fs::path& dir, std::initializer_list<const char*> items,
                                   const std::function<void(TForm_EstimatePrint&)>& setup,
                                   std::vector<std::string>& messages)
{
    const fs::path pdf = dir / "out" / "Appendices.PDF";
    for (std::string& m : demoprint::printItems(dir, pdf, items, setup))
        messages.push_back(std::move(m));
    // ESTIMATE_KEEP_PDF=path keeps the printed estimate to look at.
    demoprint::keepPdf(pdf, "ESTIMATE_KEEP_PDF");
    return demoprint::pdfPages(pdf);
}

void everyAppendix(TForm_EstimatePrint& f)
{
    f.CBCover->setChecked(false);
    f.CBEst->setChecked(false);
    f.CBTPage->setChecked(true);
    f.CBAddons->setChecked(true);
    f.CBRemprot->setChecked(true);
    f.CBLessTrades->setChecked(true);
    f.CBTrades->setChecked(true);
    f.RBDetailed->setChecked(true);
    f.CBAST->setChecked(true);
    f.CBAST2->setEnabled(true);
    f.CBAST2->setChecked(true);
    f.CBMold->setChecked(false);
    f.CBNonmold->setChecked(false);
}

using demoprint::lineHolds;

}  // namespace

TEST(EstimateAppendixEndToEnd, TheBuildingEstimatePrintsEveryAppendixAndBothSummaries)
{
    testsupport::ScratchDir dir;
    std::vector<std::string> messages;
    const std::vector<std::string> pages = printDemo(dir.path(), {"A.L.E Estimate", "Building Estimate"}, everyAppendix, messages);
    std::string text;
    for (const std::string& p : pages)
        text += p + "\f";
    EXPECT_TRUE(messages.empty()) << messages.front();
    // The worksheet first, in the same job.
    EXPECT_TRUE(lineHolds(text, {"A.L.E. Claim Amount:", "$500.00"})) << text;
    EXPECT_LT(text.find("A.L.E. Claim Amount:"), text.find("ESTIMATE ADDITIONAL ITEMS"));

    // By hand from the demo rows. Lines: kitchen 1,248.00 (dep 124.80), hallway 16.00 (1.60),
    // laundry 1,225.00 (146.50, 48.00 of it not recoverable), bedroom 48.00 (4.80) + 249.00
    // (24.90), bath 35.00 (3.50), shed 180.00 (18.00), and the work order's guest bedroom
    // 806.36 (80.63): 3,807.36, 404.73, 3,402.63.
    // Excluded 20/1: the hallway's and the bedroom's cleaning, 64.00 (6.40); the bath's
    // ceiling excluded by the adjuster outside it, 35.00 (3.50).
    EXPECT_TRUE(lineHolds(text, {"20.0 Cleaning", "$64.00", "$6.40", "$57.60"})) << text;
    EXPECT_TRUE(lineHolds(text, {"Clean smoke residue (Primary bedroom)", "INCL*", "INCL*", "INCL*"})) << text;
    EXPECT_TRUE(lineHolds(text, {"Paint ceiling (Upstairs bath)", "$35.00", "$3.50", "$31.50"})) << text;
    EXPECT_TRUE(lineHolds(text, {"TOTAL AMOUNT EXCLUDED FROM O&P", "$99.00", "$9.90", "$89.10"})) << text;
    EXPECT_TRUE(lineHolds(text, {"* Cost Included in Trades Excluded Above"})) << text;
    // Trades: the shed's haul-off first; drywall 1,248.00 - 345.28 + 207.36; the laundry's
    // cabinet 850.00, vinyl 240.00 (48.00 depreciated) and washer box 135.00 each under its own
    // trade; painting 345.28 + 249.00 + 35.00 + 332.00 and the guest bedroom's trim 42.00; its
    // fan 225.00. They add up to the line item total.
    EXPECT_TRUE(lineHolds(text, {"2.0", "General Demolition", "$180.00", "$18.00", "$162.00"})) << text;
    EXPECT_TRUE(lineHolds(text, {"4.0", "Drywall", "$1,110.08", "$111.00", "$999.08"})) << text;
    EXPECT_TRUE(lineHolds(text, {"6.1", "Wall Cabinets", "$850.00", "$85.00", "$765.00"})) << text;
    EXPECT_TRUE(lineHolds(text, {"11.2", "Vinyl", "$240.00", "$48.00", "$192.00"})) << text;
    EXPECT_TRUE(lineHolds(text, {"12.1", "Light Fixtures", "$225.00", "$22.50", "$202.50"})) << text;
    EXPECT_TRUE(lineHolds(text, {"14.1", "Walls", "$961.28", "$96.13", "$865.15"})) << text;
    EXPECT_TRUE(lineHolds(text, {"14.2", "Trim", "$42.00", "$4.20", "$37.80"})) << text;
    EXPECT_TRUE(lineHolds(text, {"17.1", "Rough-in", "$135.00", "$13.50", "$121.50"})) << text;
    EXPECT_EQ(text.find("Unknown"), std::string::npos) << text;
    EXPECT_EQ(text.find("UNCLASSIFIED"), std::string::npos) << text;
    EXPECT_TRUE(lineHolds(text, {"ALL TRADES TOTAL", "$3,807.36", "$404.73", "$3,402.63"})) << text;
    // Additional items: the debris removal with its notes; the flood vent non-deductible.
    EXPECT_TRUE(lineHolds(text, {"1", "Debris removal", "$150.00", "$0.00", "$150.00"})) << text;
    EXPECT_TRUE(lineHolds(text, {"Two 20-yard dumpsters"})) << text;
    EXPECT_TRUE(lineHolds(text, {"ADDITIONAL ITEMS TOTAL", "$150.00", "$0.00", "$150.00"})) << text;
    EXPECT_TRUE(lineHolds(text, {"NON-DEDUCTIBLE ITEMS TOTAL", "$240.00", "$0.00", "$240.00"})) << text;
    EXPECT_TRUE(lineHolds(text, {"Page: E.1"})) << text;
    // Summary totals over the top-level rows: Main Level, Upper Level, the shed.
    EXPECT_TRUE(lineHolds(text, {"Upper Level", "$1,138.36", "$113.83", "$1,024.53"})) << text;
    EXPECT_TRUE(lineHolds(text, {"ESTIMATE TOTALS:", "$3,807.36", "$404.73", "$3,402.63"})) << text;
    // Details. Main Level: O&P 10 % + 10 % of 2,489.00 less the excluded 16.00; sales tax
    // 6.25 % of its material, 1,360.68 (ACV 1,208.11). Upper Level: of 332.00 less 48.00
    // and 35.00, with the guest bedroom's 806.36 (O and P 105.54 each); material 79.00 + 298.96.
    // Ungrouped: the shed, no material.
    EXPECT_TRUE(lineHolds(text, {"Contractor O & P for <Main Level>", "$494.60", "$0.00", "$494.60"})) << text;
    EXPECT_TRUE(lineHolds(text, {"Sales Tax for <Main Level>", "$85.04", "$9.53", "$75.51"})) << text;
    EXPECT_TRUE(lineHolds(text, {"Grand Totals for <Main Level>", "$3,068.64", "$282.43", "$2,786.21"})) << text;
    EXPECT_TRUE(lineHolds(text, {"Contractor O & P for <Upper Level>", "$211.08", "$0.00", "$211.08"})) << text;
    EXPECT_TRUE(lineHolds(text, {"Grand Totals for <Upper Level>", "$1,373.06", "$116.19", "$1,256.87"})) << text;
    EXPECT_TRUE(lineHolds(text, {"Ungrouped Areas"})) << text;
    EXPECT_TRUE(lineHolds(text, {"Grand Totals for Ungrouped Areas", "$216.00", "$18.00", "$198.00"})) << text;
    EXPECT_TRUE(lineHolds(text, {"Estimate Additional Items (Including Tax) :", "$150.00", "$0.00", "$150.00"})) << text;
    // Stored: the estimate row's totals, which the blocks' own roundings miss by a cent.
    EXPECT_TRUE(lineHolds(text, {"Rounding Adjustments :", "$0.01", "$0.01", "$0.00"})) << text;
    EXPECT_TRUE(lineHolds(text, {"ESTIMATE GRAND TOTALS:", "$4,807.71", "$416.63", "$4,391.08"})) << text;
    EXPECT_GE(demoprint::count(text, "EST. Summary/"), 2);
}
