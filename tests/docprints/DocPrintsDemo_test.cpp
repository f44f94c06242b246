// The demo archive mounted, its diagram, photo sheets, scanned documents and PDF attachment
// added on the print screen and printed to one PDF, checked with the poppler and qpdf tools.
#include "docprints/PhotosPrint.h"

#include "DemoMedia.h"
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

#include <QCheckBox>
#include <QComboBox>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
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

QTreeWidgetItem* findChild(QTreeWidgetItem* group, const QString& caption)
{
    for (int i = 0; group && i < group->childCount(); ++i)
        if (group->child(i)->text(0).trimmed() == caption)
            return group->child(i);
    return nullptr;
}

struct ToolRun {
    int exitCode = -1;
    std::string out;
};

ToolRun runTool(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000))
        return {};
    return {p.exitCode(), p.readAllStandardOutput().toStdString()};
}

// Runs of blanks become one space: the text tools guess spaces from glyph positions.
std::string collapsed(const std::string& s)
{
    std::string out;
    for (const char c : s) {
        const bool blank = c == ' ' || c == '\n' || c == '\t';
        if (blank && !out.empty() && out.back() == ' ')
            continue;
        out += blank ? ' ' : c;
    }
    return out;
}

TEST(DocPrintsDemo, DiagramPhotosScansAndAttachment)
{
    testsupport::ScratchDir dir;
    const fixture::DemoPaths demo = fixture::writeDemo(dir.path());
    winfs::SetProgramFolder(dir.path());
    CurrentUserSection = "MANAGER";
    ui::RecordingDialogs dialogs;
    const fs::path pdf = dir / "out" / "Demo media.PDF";
    fs::create_directories(pdf.parent_path());
    {
        TCmdLineQJTPrinter main;
        ASSERT_TRUE(main.Button1Click(demo.archive.string()));
        {
            TForm_GPrint screen(&main);
            screen.show();
            QTreeWidgetItem* kitchen = findChild(findTop(*screen.TV_Source, "Diagrams"), "Kitchen floor plan");
            ASSERT_NE(kitchen, nullptr);
            screen.AddToPrintList(kitchen, nullptr);
            screen.AddToPrintList(findTop(*screen.TV_Source, "Photo Sheets"), nullptr);
            ASSERT_EQ(screen.PrintListCount(), 2);
            auto* photos = dynamic_cast<TForm_PhotosPrint*>(screen.PrintListForm(1));
            ASSERT_NE(photos, nullptr);
            photos->List.IncludeAll();
            photos->ComboBox1->setCurrentIndex(1);
            photos->SE_BlkPhtoSht->setValue(1);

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
    if (const char* keep = std::getenv("DOCPRINTS_KEEP_PDF"))
        fs::copy_file(pdf, keep, fs::copy_options::overwrite_existing);

    const QString path = QString::fromStdString(pdf.string());
    EXPECT_EQ(runTool("qpdf", {"--check", path}).exitCode, 0);
    const std::string text = collapsed(runTool("pdftotext", {"-raw", path, "-"}).out);
    for (const char* expected : {"A R E A   C A L C U L A T I O N S", "Squares Rounded Up To Nearest 1/4 Bundle",
                                 "K I T C H E N   F L O O R   P L A N","Smoke damage above the range.", "Soot on the hallway ceiling", "IMG_0412",
                                 "(Note: Images have been downsampled to 640 x 480.)", "Picture cannot be printed:",
                                 "Annotations not shown", "Page ___ of ___"})
        EXPECT_NE(text.find(collapsed(expected)), std::string::npos) << expected;
    // The diagram and its calculations; eight photos at four a page and one blank sheet.
    EXPECT_NE(runTool("pdfinfo", {path}).out.find("Pages:           5"), std::string::npos);
}

}  // namespace
