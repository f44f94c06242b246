// The demo archive mounted, its diagram, photo sheets, scanned documents and PDF attachment
// added on the print screen and printed to one PDF, checked with the poppler and qpdf tools.
#include "docprints/PhotosPrint.h"
#include "docprints/ScanDocPrint.h"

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

#include <cctype>
#include <sstream>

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
            screen.AddToPrintList(findTop(*screen.TV_Source, "Scanned Document"), nullptr);
            auto* scans = dynamic_cast<TForm_ScanDocPrint*>(screen.PrintListForm(2));
            ASSERT_NE(scans, nullptr);
            scans->List.IncludeAll();
            QTreeWidgetItem* bid = findChild(findTop(*screen.TV_Source, "Attachments"), "Contractor bid.PDF");
            ASSERT_NE(bid, nullptr);
            screen.AddToPrintList(bid, nullptr);
            ASSERT_EQ(screen.PrintListCount(), 4);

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
                                 "Annotations not shown", "Page ___ of ___", "POLICY NUMBER:", "Mitigation papers", "Signed estimate"})
        EXPECT_NE(text.find(collapsed(expected)), std::string::npos) << expected;
    // The diagram and its calculations; eight photos at four a page and one blank sheet; three
    // pages of the TIFF scan and one of the JPEG scan; three pages of the bid.
    EXPECT_NE(runTool("pdfinfo", {path}).out.find("Pages:           12"), std::string::npos);

    // pdfimages -list: page, num, type, width, height, color, comp, bpc, ...
    std::vector<std::vector<std::string>> images;
    std::istringstream lines(runTool("pdfimages", {"-list", path}).out);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string word; words >> word;)
            w.push_back(word);
        if (w.size() > 8 && std::isdigit(static_cast<unsigned char>(w[0][0])))
            images.push_back(w);
    }
    const auto onPage = [&](int page) {
        std::vector<std::vector<std::string>> out;
        for (const auto& w : images)
            if (std::stoi(w[0]) == page)
                out.push_back(w);
        return out;
    };
    ASSERT_EQ(onPage(6).size(), 1u);   // the fax page
    EXPECT_EQ(onPage(6)[0][7], "1");
    for (int page : {10, 11, 12}) {
        SCOPED_TRACE(page);
        ASSERT_EQ(onPage(page).size(), 1u);
        EXPECT_EQ(onPage(page)[0][3], "816");
        EXPECT_EQ(onPage(page)[0][4], "1056");
    }
}

}  // namespace
