// The demo archive mounted, the claim's fill-in forms added on the print screen and printed to
// one PDF: the unlocked form refilled from the claim with the user's typed line kept, the locked
// one as stored.
#include "Fixture.h"
#include "TestSupport.h"

#include "datastore/ClaimGlobals.h"
#include "datastore/Misc_Funcs.h"
#include "datastore/UserPrefs.h"
#include "driver/CmdLineQJTPrinter.h"
#include "driver/DBReportSystem.h"
#include "driver/GPrint.h"
#include "platform/db/Session.h"
#include "platform/fs/ProgramFolder.h"
#include "platform/ui/RecordingDialogs.h"
#include "platform/report/NumberFormat.h"
#include "printbase/Common.h"

#include <QProcess>
#include <cstdlib>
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

// The PDF's text, one entry per page.
std::vector<std::string> pdfPages(const fs::path& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QString::fromStdString(pdf.string()),
                                          QStringLiteral("-")});
    EXPECT_TRUE(p.waitForFinished(30000));
    const std::string text = p.readAllStandardOutput().toStdString();
    std::vector<std::string> pages;
    std::size_t from = 0;
    for (std::size_t at; (at = text.find('\f', from)) != std::string::npos; from = at + 1)
        pages.push_back(text.substr(from, at - from));
    if (from < text.size())
        pages.push_back(text.substr(from));
    return pages;
}

bool has(const std::string& page, const std::string& text) { return page.find(text) != std::string::npos; }

}  // namespace

TEST(FormsPrintDemo, TheClaimsFormsPrintRefilledAndTheLockedOneAsStored)
{
    testsupport::ScratchDir dir;
    const fixture::DemoPaths demo = fixture::writeDemo(dir.path());
    winfs::SetProgramFolder(dir.path());
    CurrentUserSection = "MANAGER";
    ui::RecordingDialogs dialogs;
    const fs::path pdf = dir / "out" / "Demo forms.PDF";
    fs::create_directories(pdf.parent_path());
    {
        TCmdLineQJTPrinter main;
        ASSERT_TRUE(main.Button1Click(demo.archive.string()));
        {
            TForm_GPrint screen(&main);
            screen.show();
            QTreeWidgetItem* node = findTop(*screen.TV_Source, QStringLiteral("Forms"));
            ASSERT_NE(node, nullptr);
            screen.AddToPrintList(node, nullptr);
            ASSERT_EQ(screen.PrintListCount(), 2);
            screen.ReportSystem1.SystemSetups &= ~ssAllowSetup;
            screen.ReportSystem1.DefaultDest = ReportDest::File;
            screen.ReportSystem1.DoNativeOutput = false;
            screen.ReportSystem1.RenderObject = &PdfRendererInstance();
            screen.ReportSystem1.OutputFileName = QString::fromStdString(pdf.string());
            screen.BitBtn_Print->click();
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
    ASSERT_TRUE(fs::exists(pdf));
    if (const char* keep = std::getenv("FORMS_DEMO_PDF"))
        fs::copy_file(pdf, keep, fs::copy_options::overwrite_existing);

    const std::vector<std::string> pages = pdfPages(pdf);
    ASSERT_EQ(pages.size(), 2u);
    // The proof of loss, refilled: the claim's policy, insured and date of loss (in the claim's
    // own format, so the stored "03/09/2024" is gone), the building deductible of the claim's
    // coverage and what the form computes from it.
    const std::string& proof = pages[0];
    for (const char* want : {"SWORN STATEMENT IN PROOF OF LOSS", "HO-558812", "Dana R. Harmon", "3/9/2024",
                             "$1,000.00", "$1,611.36", "$611.36"})
        EXPECT_TRUE(has(proof, want)) << want << "\n" << proof;
    EXPECT_FALSE(has(proof, "03/09/2024")) << proof;
    // The address line the adjuster typed stays as typed, not the claim's.
    EXPECT_TRUE(has(proof, "Dana R. Harmon, c/o Birch Court Rentals, Springfield, IL 62704")) << proof;
    EXPECT_FALSE(has(proof, "Alder Lane")) << proof;

    // The locked request keeps the former policy number it was sent with.
    const std::string& request = pages[1];
    EXPECT_TRUE(has(request, "REQUEST FOR ADVANCE PAYMENT")) << request;
    EXPECT_TRUE(has(request, "HO-401177")) << request;
    EXPECT_FALSE(has(request, "HO-558812")) << request;
    EXPECT_TRUE(has(request, "$2,500.00")) << request;
}
