#include "docprints/ReportPrint.h"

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
#include "printbase/Common.h"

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

QString run(const QString& program, const QStringList& arguments, int& exitCode)
{
    QProcess p;
    p.start(program, arguments);
    p.waitForFinished(30000);
    exitCode = p.exitCode();
    return QString::fromUtf8(p.readAllStandardOutput());
}

int count(const std::string& text, const std::string& what)
{
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

TEST(ReportPrintDemo, TheNarrativePrintsMergedWithHeaderAndFooterOnEveryPage)
{
    testsupport::ScratchDir dir;
    const fixture::DemoPaths demo = fixture::writeDemo(dir.path());
    winfs::SetProgramFolder(dir.path());
    CurrentUserSection = "MANAGER";
    ui::RecordingDialogs dialogs;
    const fs::path pdf = dir / "out" / "Demo report.PDF";
    fs::create_directories(pdf.parent_path());
    int documentPages = 0;
    {
        TCmdLineQJTPrinter main;
        ASSERT_TRUE(main.Button1Click(demo.archive.string()));
        {
            TForm_GPrint screen(&main);
            screen.show();
            QTreeWidgetItem* reports = findTop(*screen.TV_Source, "Reports");
            ASSERT_NE(reports, nullptr);
            ASSERT_GT(reports->childCount(), 0);
            screen.AddToPrintList(reports->child(0), nullptr);
            ASSERT_EQ(screen.PrintListCount(), 1);
            auto* form = dynamic_cast<TForm_ReportPrint*>(screen.PrintListForm(0));
            ASSERT_NE(form, nullptr);
            screen.ReportSystem1.SystemSetups &= ~ssAllowSetup;
            screen.ReportSystem1.DefaultDest = ReportDest::File;
            screen.ReportSystem1.DoNativeOutput = false;
            screen.ReportSystem1.RenderObject = &PdfRendererInstance();
            screen.ReportSystem1.OutputFileName = QString::fromStdString(pdf.string());
            screen.BitBtn_Print->click();
            documentPages = richtext::pageCount(form->WPRichText1);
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
    if (const QByteArray keep = qgetenv("CLAIMPRINT_KEEP_PDF"); !keep.isEmpty())
        fs::copy_file(pdf, keep.toStdString(), fs::copy_options::overwrite_existing);

    int code = -1;
    const QString info = run(QStringLiteral("pdfinfo"), {QString::fromStdString(pdf.string())}, code);
    ASSERT_EQ(code, 0);
    EXPECT_EQ(documentPages, 2);
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(documentPages)))) << info.toStdString();
    const std::string t =
        run(QStringLiteral("pdftotext"), {QString::fromStdString(pdf.string()), QStringLiteral("-")}, code).toStdString();
    ASSERT_EQ(code, 0);
    // Merged by number and by code, from the claims row and the computed values.
    for (const char* s : {"Dana R. Harmon", "41 Alder Lane", "Springfield, IL 62704", "HO-558812", "FIRE", "Prairie Mutual",
                          "<invalid code: \"\xc2\xab" "Second Mortgagee\xc2\xbb\">", "Kitchen", "$1,790.40", "$1,611.36", "$1,656.55", "$250,000.00"})
        EXPECT_NE(t.find(s), std::string::npos) << s << "\n" << t;
    // No merge field is left as stored.
    EXPECT_EQ(t.find("\xc2\xabInsured Name"), std::string::npos);
    // The header block and the two-line footer on every page.
    EXPECT_EQ(count(t, "DATE OF REPORT"), documentPages) << t;
    EXPECT_EQ(count(t, "OUR FILE NUMBER"), documentPages);
    EXPECT_EQ(count(t, "CL-2024-0117"), documentPages);
    EXPECT_EQ(count(t, "Form REP-1/"), documentPages);
}

}  // namespace
