#include "driver/ApplicationHelp.h"

#include "TestSupport.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

TEST(ApplicationHelp, TheOldHelpFileWinsWhenThereIsOne)
{
    const struct {
        const char* why;
        std::vector<const char*> files;
        const char* want;
    } cases[] = {
        {"neither file: the new one all the same", {}, "help/printer.chm"},
        {"only the new one", {"help/printer.chm"}, "help/printer.chm"},
        {"the old one beside the new one", {"help/printer.chm", "help/printer.hlp"}, "help/printer.hlp"},
        {"names in another case", {"Help/PRINTER.HLP"}, "Help/PRINTER.HLP"},
        {"a Help folder without the old file", {"Help/qjvhelp.db"}, "Help/printer.chm"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        testsupport::ScratchDir dir;
        for (const char* f : c.files)
            testsupport::writeFile(dir / f, "help");
        EXPECT_EQ(HelpFileOf(dir.path().string()), dir / c.want);
    }
}

TEST(ApplicationHelp, F1OpensTheHelpFileWithTheDesktopViewer)
{
    std::vector<QUrl> opened;
    SetHelpViewer([&](const QUrl& url) {
        opened.push_back(url);
        return true;
    });
    InstallHelpKey(*qApp);
    InstallHelpKey(*qApp);   // twice: still one viewer per key press
    testsupport::ScratchDir dir;
    QLineEdit edit;
    edit.show();

    SetApplicationHelpFile(dir / "help" / "printer.chm");   // not there: nothing opens
    QTest::keyClick(&edit, Qt::Key_F1);
    EXPECT_TRUE(opened.empty());

    testsupport::writeFile(dir / "help" / "printer.chm", "help");
    QTest::keyClick(&edit, Qt::Key_F1);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], QUrl::fromLocalFile(QString::fromStdString((dir / "help" / "printer.chm").string())));
    EXPECT_TRUE(edit.text().isEmpty());

    SetHelpViewer({});
    SetApplicationHelpFile({});
}

}  // namespace
