#include "DemoEstimatePrint.h"
#include "Fixture.h"
#include "TestSupport.h"

#include "datastore/ClaimGlobals.h"
#include "datastore/Misc_Funcs.h"
#include "datastore/UserPrefs.h"
#include "driver/CmdLineQJTPrinter.h"
#include "driver/DBReportSystem.h"
#include "driver/GPrint.h"
#include "estimateprint/EstimatePrint.h"
#include "platform/db/Session.h"
#include "platform/fs/ProgramFolder.h"
#include "platform/ui/RecordingDialogs.h"
#include "printbase/Common.h"

#include <QCheckBox>
#include <QProcess>
#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

QTreeWidgetItem* findTop(QTreeWidget& tree, const QString& caption)
{
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
        if (tree.topLevelItem(i)->text(0) == caption)
            return tree.topLevelItem(i);
    return nullptr;
}

std::string pdfText(const fs::path& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QString::fromStdString(pdf.string()),
                                          QStringLiteral("-")});
    EXPECT_TRUE(p.waitForFinished(30000));
    return p.readAllStandardOutput().toStdString();
}

int count(const std::string& text, const std::string& what)
{
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

}  // namespace

TEST(EstimatePrintEndToEnd, TheDemoEstimatesShowTheirOptionsAndPrintTheirPageFrame)
{
    testsupport::ScratchDir dir;
    const fixture::DemoPaths demo = fixture::writeDemo(dir.path());
    winfs::SetProgramFolder(dir.path());
    CurrentUserSection = "MANAGER";
    ui::RecordingDialogs dialogs;
    const fs::path pdf = dir / "out" / "Estimates.PDF";
    fs::create_directories(pdf.parent_path());
    std::vector<std::string> formClasses;
    std::string moldCaption;
    {
        TCmdLineQJTPrinter main;
        ASSERT_TRUE(main.Button1Click(demo.archive.string()));
        {
            TForm_GPrint screen(&main);
            screen.show();
            for (const char* item : {"Building Estimate", "Contents Estimate", "A.P.S Estimate"})
                screen.AddToPrintList(findTop(*screen.TV_Source, item), nullptr);
            ASSERT_EQ(screen.PrintListCount(), 3);
            for (int i = 0; i < 3; ++i) {
                auto* form = dynamic_cast<TForm_EstimatePrint*>(screen.PrintListForm(i));
                ASSERT_NE(form, nullptr) << i;
                formClasses.push_back(form->objectName().toStdString());
            }
            auto* building = dynamic_cast<TForm_EstimatePrint*>(screen.PrintListForm(0));
            moldCaption = building->CBMold->text().toStdString();
            EXPECT_TRUE(building->CBrec->isChecked());   // coinsurance met
            EXPECT_EQ(dynamic_cast<TForm_EstimatePrint*>(screen.PrintListForm(1))->CBLessTrades->text(),
                      "Salvage Report");
            screen.ReportSystem1.SystemSetups &= ~ssAllowSetup;
            screen.ReportSystem1.DefaultDest = ReportDest::File;
            screen.ReportSystem1.DoNativeOutput = false;
            screen.ReportSystem1.RenderObject = &PdfRendererInstance();
            screen.ReportSystem1.OutputFileName = QString::fromStdString(pdf.string());
            screen.BitBtn_Print->click();

            // The one-button print takes its fixed profiles through the forms' own options.
            screen.BitBtn3Click();
            EXPECT_EQ(building->RGFormat->ItemIndex(), 1);
            for (QCheckBox* on : {building->CBCover, building->CBInfo, building->CBVal, building->CBTPage})
                EXPECT_TRUE(on->isChecked()) << on->text().toStdString();
            for (QCheckBox* off : {building->CBMold, building->CBNonmold, building->CBAddons, building->CBRemprot})
                EXPECT_FALSE(off->isChecked()) << off->text().toStdString();
            EXPECT_TRUE(building->Flags[TForm_EstimatePrint::fWall] && building->Flags[TForm_EstimatePrint::fDep]);
            screen.BB_Done->click();
        }
        common::SetClaimAccess({});
        main.CloseClaim();
    }
    winfs::SetProgramFolder({});
    db::Session().DeleteAlias("QJVCLAIMSDB");
    ClearAliasPathCache();
    DatabaseFolderPath.clear();
    EXPECT_TRUE(dialogs.messages.empty()) << (dialogs.messages.empty() ? "" : dialogs.messages[0].text);
    EXPECT_EQ(formClasses, std::vector<std::string>(3, "Form_EstimatePrint"));
    EXPECT_EQ(moldCaption, "MOLD Estimate");
    ASSERT_TRUE(fs::exists(pdf));

    const std::string text = pdfText(pdf);
    EXPECT_GE(count(text, "CL-2024-0117"), 3) << text;
    EXPECT_NE(text.find("3/14/2024"), std::string::npos) << text;   // the building's estimate date
    EXPECT_NE(text.find("3/15/2024"), std::string::npos) << text;   // the A.P.S. estimate's
    EXPECT_GE(count(text, "Form EST-1/" + GetVersionText()), 3) << text;
    EXPECT_GE(count(text, fixture::kDemoDisclaimer), 3) << text;
    // Rows and totals come with the line items: no amount yet.
    EXPECT_EQ(text.find('$'), std::string::npos) << text;
}
