// The demo archive mounted, its diagram, photo sheets, scanned documents and PDF attachment
// added on the print screen and printed to one PDF, checked with the poppler and qpdf tools.
#include "docprints/PhotosPrint.h"
#include "docprints/ScanDocPrint.h"

#include "DemoMedia.h"
#include "DemoPrintRun.h"
#include "Fixture.h"
#include "TestSupport.h"

#include "driver/GPrint.h"
#include "platform/ui/RecordingDialogs.h"

#include <QComboBox>
#include <QSpinBox>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cstdlib>

namespace fs = std::filesystem;

namespace {

using demoprint::findChild;
using demoprint::findTop;
using demoprint::runTool;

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
    ui::RecordingDialogs dialogs;
    const fs::path pdf = dir / "out" / "Demo media.PDF";
    ASSERT_NO_FATAL_FAILURE(demoprint::printDemo(dir.path(), pdf, [](TForm_GPrint& screen) {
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
    }));
    EXPECT_TRUE(dialogs.messages.empty()) << (dialogs.messages.empty() ? "" : dialogs.messages[0].text);
    ASSERT_TRUE(fs::exists(pdf));
    demoprint::keepPdf(pdf, "DOCPRINTS_KEEP_PDF");

    const QString path = QString::fromStdString(pdf.string());
    demoprint::expectQpdfAccepts(pdf);
    const std::string text = collapsed(runTool("pdftotext", {"-raw", path, "-"}).out);
    for (const char* expected : {"A R E A   C A L C U L A T I O N S", "Computed Area", "Effective Area",
                                 "K I T C H E N   F L O O R   P L A N","Smoke damage above the range.", "Soot on the hallway ceiling", "IMG_0412",
                                 "(Note: Images have been downsampled to 640 x 480.)",
                                 "Annotations not shown", "Page ___ of ___", "POLICY NUMBER:", "Mitigation papers", "Signed estimate"})
        EXPECT_NE(text.find(collapsed(expected)), std::string::npos) << expected;
    // The diagram and its calculations; seven photos at four a page and one blank sheet; three
    // pages of the TIFF scan and one of the JPEG scan; three pages of the bid.
    EXPECT_NE(runTool("pdfinfo", {path}).out.find("Pages:           12"), std::string::npos);

    const std::vector<std::vector<std::string>> images = demoprint::pdfImages(pdf);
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
