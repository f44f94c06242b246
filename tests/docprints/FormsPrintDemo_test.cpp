// The demo archive mounted, the claim's fill-in forms added on the print screen and printed to
// one PDF: the unlocked form refilled from the claim with the user's typed line kept, the locked
// one as stored.
#include "DemoClaimTotals.h"
#include "DemoPrintRun.h"
#include "Fixture.h"
#include "TestSupport.h"

#include "driver/GPrint.h"
#include "forms/FormFamilyValues.h"
#include "platform/ui/RecordingDialogs.h"

#include <cstdlib>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

bool has(const std::string& page, const std::string& text) { return page.find(text) != std::string::npos; }

}  // namespace

TEST(FormsPrintDemo, TheClaimsFormsPrintRefilledAndTheLockedOneAsStored)
{
    testsupport::ScratchDir dir;
    ui::RecordingDialogs dialogs;
    const fs::path pdf = dir / "out" / "Demo forms.PDF";
    ASSERT_NO_FATAL_FAILURE(demoprint::printDemo(dir.path(), pdf, [](TForm_GPrint& screen) {
        demoprint::addItems(screen, {"Forms"});
        ASSERT_EQ(screen.PrintListCount(), 2);
    }));
    EXPECT_TRUE(dialogs.messages.empty()) << (dialogs.messages.empty() ? "" : dialogs.messages[0].text);
    ASSERT_TRUE(fs::exists(pdf));
    demoprint::keepPdf(pdf, "FORMS_DEMO_PDF");

    const std::vector<std::string> pages = demoprint::pdfPages(pdf);
    ASSERT_EQ(pages.size(), 2u);
    const fixture::CoverageFigures building = fixture::demoClaimFigures().building;
    // The proof of loss, refilled: the claim's policy, insured and date of loss (in the claim's
    // own format, so the stored "03/09/2024" is gone), the building's deductible and what the
    // form computes: the building estimate's final ACV.
    const std::string& proof = pages[0];
    for (const std::string& want : {std::string("SWORN STATEMENT IN PROOF OF LOSS"), std::string("HO-558812"),
                                    std::string("Dana R. Harmon"), std::string("3/9/2024"),
                                    forms::FormMoney(building.deductible), forms::FormMoney(building.acv),
                                    forms::FormMoney(building.netClaim)})
        EXPECT_TRUE(has(proof, want)) << want << "\n" << proof;
    EXPECT_FALSE(has(proof, "03/09/2024")) << proof;
    // The address line the adjuster typed stays as typed, not the claim's.
    EXPECT_TRUE(has(proof, "Dana R. Harmon, 41 Alder Ln., Springfield IL 62704")) << proof;
    EXPECT_FALSE(has(proof, "Alder Lane")) << proof;

    // The locked request prints as it was sent: the claim's policy and the advance the
    // statement of loss deducts.
    const std::string& request = pages[1];
    EXPECT_TRUE(has(request, "REQUEST FOR ADVANCE PAYMENT")) << request;
    EXPECT_TRUE(has(request, "HO-558812")) << request;
    EXPECT_TRUE(has(request, forms::FormMoney(building.advance))) << request;
}
