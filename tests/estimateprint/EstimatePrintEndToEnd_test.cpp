#include "DemoEstimatePrint.h"
#include "DemoPrintRun.h"
#include "Fixture.h"
#include "TestSupport.h"

#include "datastore/Misc_Funcs.h"
#include "driver/GPrint.h"
#include "estimateprint/EstimatePrint.h"
#include "platform/ui/RecordingDialogs.h"

#include <QCheckBox>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

using demoprint::count;

TEST(EstimatePrintEndToEnd, TheDemoEstimatesShowTheirOptionsAndPrintTheirPageFrame)
{
    testsupport::ScratchDir dir;
    ui::RecordingDialogs dialogs;
    const fs::path pdf = dir / "out" / "Estimates.PDF";
    std::vector<std::string> formClasses;
    std::string moldCaption;
    TForm_EstimatePrint* building = nullptr;
    ASSERT_NO_FATAL_FAILURE(demoprint::printDemo(
        dir.path(), pdf,
        [&](TForm_GPrint& screen) {
            ASSERT_NO_FATAL_FAILURE(
                demoprint::addItems(screen, {"Building Estimate", "Contents Estimate", "A.P.S Estimate"}));
            ASSERT_EQ(screen.PrintListCount(), 3);
            for (int i = 0; i < 3; ++i) {
                auto* form = dynamic_cast<TForm_EstimatePrint*>(screen.PrintListForm(i));
                ASSERT_NE(form, nullptr) << i;
                formClasses.push_back(form->objectName().toStdString());
            }
            building = dynamic_cast<TForm_EstimatePrint*>(screen.PrintListForm(0));
            moldCaption = building->CBMold->text().toStdString();
            EXPECT_TRUE(building->CBrec->isChecked());   // coinsurance met
            EXPECT_EQ(dynamic_cast<TForm_EstimatePrint*>(screen.PrintListForm(1))->CBLessTrades->text(),
                      "Salvage Report");
        },
        [&](TForm_GPrint& screen) {
            // The one-button print takes its fixed profiles through the forms' own options.
            screen.BitBtn3Click();
            EXPECT_EQ(building->RGFormat->ItemIndex(), 1);
            for (QCheckBox* on : {building->CBCover, building->CBInfo, building->CBVal, building->CBTPage})
                EXPECT_TRUE(on->isChecked()) << on->text().toStdString();
            for (QCheckBox* off : {building->CBMold, building->CBNonmold, building->CBAddons, building->CBRemprot})
                EXPECT_FALSE(off->isChecked()) << off->text().toStdString();
            EXPECT_TRUE(building->Flags[TForm_EstimatePrint::fWall] && building->Flags[TForm_EstimatePrint::fDep]);
        }));
    EXPECT_TRUE(dialogs.messages.empty()) << (dialogs.messages.empty() ? "" : dialogs.messages[0].text);
    EXPECT_EQ(formClasses, std::vector<std::string>(3, "Form_EstimatePrint"));
    EXPECT_EQ(moldCaption, "MOLD Estimate");
    ASSERT_TRUE(fs::exists(pdf));

    const demoprint::ToolRun run =
        demoprint::runTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QString::fromStdString(pdf.string()), QStringLiteral("-")});
    EXPECT_EQ(run.exitCode, 0);
    const std::string& text = run.out;
    EXPECT_GE(count(text, "CL-2024-0117"), 3) << text;
    EXPECT_NE(text.find("3/14/2024"), std::string::npos) << text;   // the building's estimate date
    EXPECT_NE(text.find("3/15/2024"), std::string::npos) << text;   // the A.P.S. estimate's
    EXPECT_GE(count(text, "Form EST-1/" + GetVersionText()), 3) << text;
    EXPECT_GE(count(text, fixture::kDemoDisclaimer), 3) << text;
    // Rows and totals come with the line items: no amount yet.
    EXPECT_EQ(text.find('$'), std::string::npos) << text;
}
