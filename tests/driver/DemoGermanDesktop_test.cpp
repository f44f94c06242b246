// Every item of the demo claim printed to PDF once as on an English desktop and once as on a
// German one (the C library's locale and the application's default locale both German, as
// constructing the application sets them there): the pages read the same, dates aside.
#include "DemoPrintRun.h"
#include "TestSupport.h"

#include "driver/GPrint.h"
#include "platform/ui/RecordingDialogs.h"

#include <QLocale>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <clocale>
#include <regex>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Every item both trees offer, in screen order.
void addEveryItem(TForm_GPrint& screen)
{
    for (QTreeWidget* tree : {static_cast<QTreeWidget*>(screen.TV_Source), static_cast<QTreeWidget*>(screen.TV_Contractor)})
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            screen.AddToPrintList(tree->topLevelItem(i), nullptr);
}

// A page's lines with blanks runs made one and times made alike, and dates too, but only as
// the prints write them (month/day/year): a date in the desktop's own form stays and differs.
std::vector<std::string> comparable(const std::string& page)
{
    static const std::regex date(R"(\b\d{1,2}/\d{1,2}/(\d{4}|\d{2})\b)");
    static const std::regex time(R"(\b\d{1,2}:\d{2}(:\d{2})?( ?[AP]M)?)");
    static const std::regex blanks(R"([ \t]+)");
    std::vector<std::string> lines;
    std::istringstream in(page);
    for (std::string line; std::getline(in, line);) {
        line = std::regex_replace(line, date, "<date>");
        line = std::regex_replace(line, time, "<time>");
        line = std::regex_replace(line, blanks, " ");
        if (line != " " && !line.empty())
            lines.push_back(line);
    }
    return lines;
}

std::vector<std::string> printEverything(const fs::path& folder, int& items)
{
    ui::RecordingDialogs dialogs;
    EXPECT_NO_FATAL_FAILURE(demoprint::printDemo(folder, folder / "out" / "ALL.PDF", [&](TForm_GPrint& screen) {
        addEveryItem(screen);
        items = screen.PrintListCount();
    }));
    for (const auto& m : dialogs.messages)
        ADD_FAILURE() << "message: " << m.text;
    return demoprint::pdfPages(folder / "out" / "ALL.PDF");
}

TEST(DemoGermanDesktop, EveryItemPrintsTheSameTextAsOnAnEnglishDesktop)
{
    testsupport::ScratchDir english;
    int itemCount = 0;
    std::vector<std::string> onEnglish;
    {
        testsupport::ScopedLocale plain(LC_ALL, "C.UTF-8");
        ASSERT_TRUE(plain.available());
        onEnglish = printEverything(english.path(), itemCount);
    }
    ASSERT_GT(itemCount, 0);
    ASSERT_FALSE(onEnglish.empty());

    testsupport::ScratchDir german;
    std::vector<std::string> onGerman;
    {
        testsupport::ScopedLocale locale(LC_ALL, "de_DE.UTF-8");
        if (!locale.available())
            GTEST_SKIP() << "this machine has no de_DE.UTF-8 locale";
        const QLocale before;
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        int germanItems = 0;
        onGerman = printEverything(german.path(), germanItems);
        QLocale::setDefault(before);
        EXPECT_EQ(germanItems, itemCount);
    }

    ASSERT_EQ(onGerman.size(), onEnglish.size()) << "pages";
    for (std::size_t p = 0; p < onEnglish.size(); ++p) {
        const std::vector<std::string> a = comparable(onEnglish[p]), b = comparable(onGerman[p]);
        if (a == b)
            continue;
        std::string diff;
        for (std::size_t l = 0; l < std::max(a.size(), b.size()); ++l) {
            const std::string x = l < a.size() ? a[l] : "", y = l < b.size() ? b[l] : "";
            if (x != y)
                diff += "  English: " + x + "\n  German:  " + y + "\n";
        }
        ADD_FAILURE() << "page " << p + 1 << " differs:\n" << diff;
    }
}

}  // namespace
