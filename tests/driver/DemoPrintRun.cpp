#include "DemoPrintRun.h"

#include "Fixture.h"
#include "FixtureRows.h"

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

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>
#include <sstream>
#include <cstdlib>

namespace fs = std::filesystem;

namespace demoprint {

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

void addItems(TForm_GPrint& screen, std::initializer_list<const char*> captions)
{
    for (const char* item : captions) {
        QTreeWidgetItem* node = findTop(*screen.TV_Source, QString::fromLatin1(item));
        if (!node)   // the contractor prints have a tree of their own
            node = findTop(*screen.TV_Contractor, QString::fromLatin1(item));
        ASSERT_NE(node, nullptr) << item;
        screen.AddToPrintList(node, nullptr);
    }
}

void printToPdf(TForm_GPrint& screen, const fs::path& pdf)
{
    screen.ReportSystem1.SystemSetups &= ~ssAllowSetup;
    screen.ReportSystem1.DefaultDest = ReportDest::File;
    screen.ReportSystem1.DoNativeOutput = false;
    screen.ReportSystem1.RenderObject = &PdfRendererInstance();
    screen.ReportSystem1.OutputFileName = QString::fromStdString(pdf.string());
    screen.BitBtn_Print->click();
}

namespace {

// Clears what mounting the demo set, whichever step the run stopped at.
struct ClearMountGlobals {
    ~ClearMountGlobals()
    {
        winfs::SetProgramFolder({});
        db::Session().DeleteAlias("QJVCLAIMSDB");
        ClearAliasPathCache();
        DatabaseFolderPath.clear();
    }
};

}  // namespace

void printDemo(const fs::path& folder, const fs::path& pdf, const std::function<void(TForm_GPrint&)>& compose,
               const std::function<void(TForm_GPrint&)>& afterPrint)
{
    const fixture::DemoPaths demo = fixture::writeDemo(folder);
    winfs::SetProgramFolder(folder);
    CurrentUserSection = "MANAGER";
    fs::create_directories(pdf.parent_path());
    ClearMountGlobals clear;
    TCmdLineQJTPrinter main;
    ASSERT_TRUE(main.Button1Click(demo.archive.string()));
    {
        TForm_GPrint screen(&main);
        screen.show();
        compose(screen);
        if (!::testing::Test::HasFatalFailure()) {
            printToPdf(screen, pdf);
            if (afterPrint)
                afterPrint(screen);
        }
        screen.BB_Done->click();
    }
    common::SetClaimAccess({});
    main.CloseClaim();
}

std::vector<std::string> printItems(const fs::path& folder, const fs::path& pdf,
                                    std::initializer_list<const char*> items,
                                    const std::function<void(TForm_QUEPrint&)>& eachForm)
{
    ui::RecordingDialogs dialogs;
    printDemo(folder, pdf, [&](TForm_GPrint& screen) {
        addItems(screen, items);
        for (int i = 0; i < screen.PrintListCount(); ++i)
            if (TForm_QUEPrint* form = screen.PrintListForm(i))
                eachForm(*form);
    });
    std::vector<std::string> messages;
    for (const auto& m : dialogs.messages)
        messages.push_back(m.text);
    return messages;
}

void keepPdf(const fs::path& pdf, const char* var)
{
    if (const char* keep = std::getenv(var))
        fs::copy_file(pdf, keep, fs::copy_options::overwrite_existing);
}

ToolRun runTool(const QString& program, const QStringList& arguments)
{
    QProcess p;
    p.start(program, arguments);
    if (!p.waitForFinished(60000))
        return {};
    return {p.exitCode(), p.readAllStandardOutput().toStdString()};
}

void expectQpdfAccepts(const fs::path& pdf)
{
    const ToolRun check = runTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), QString::fromStdString(pdf.string())});
    EXPECT_EQ(check.exitCode, 0) << check.out;
}

std::string pdfText(const fs::path& pdf)
{
    return runTool(QStringLiteral("pdftotext"),
                   {QStringLiteral("-layout"), QString::fromStdString(pdf.string()), QStringLiteral("-")})
        .out;
}

std::vector<std::string> pdfPages(const fs::path& pdf)
{
    const ToolRun run = runTool(QStringLiteral("pdftotext"),
                                {QStringLiteral("-layout"), QString::fromStdString(pdf.string()), QStringLiteral("-")});
    EXPECT_EQ(run.exitCode, 0);
    const std::string& text = run.out;
    std::vector<std::string> pages;
    std::size_t from = 0;
    for (std::size_t at; (at = text.find('\f', from)) != std::string::npos; from = at + 1)
        pages.push_back(text.substr(from, at - from));
    if (from < text.size())
        pages.push_back(text.substr(from));
    return pages;
}

std::vector<std::vector<std::string>> pdfImages(const fs::path& pdf)
{
    const ToolRun run = runTool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), QString::fromStdString(pdf.string())});
    EXPECT_EQ(run.exitCode, 0);
    std::vector<std::vector<std::string>> images;
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string word; words >> word;)
            w.push_back(word);
        if (w.size() > 8 && std::isdigit(static_cast<unsigned char>(w[0][0])))
            images.push_back(w);
    }
    return images;
}

std::vector<int> imagesPerPage(const fs::path& pdf, std::size_t pages)
{
    std::vector<int> counts(pages, 0);
    for (const auto& w : pdfImages(pdf)) {
        const std::size_t page = std::size_t(std::stoul(w[0]));
        EXPECT_TRUE(page >= 1 && page <= pages) << page;
        if (page >= 1 && page <= pages)
            ++counts[page - 1];
    }
    return counts;
}

std::vector<std::string> pageLabels(const std::vector<std::string>& pages, const std::string& marker)
{
    std::vector<std::string> labels;
    for (const std::string& p : pages) {
        const std::size_t at = p.find(marker);
        if (at == std::string::npos)
            continue;
        std::size_t from = at + marker.size();
        while (from < p.size() && p[from] == ' ')
            ++from;
        std::size_t to = from;
        while (to < p.size() && !std::isspace(static_cast<unsigned char>(p[to])))
            ++to;
        labels.push_back(p.substr(from, to - from));
    }
    return labels;
}

bool inOrderOnce(const std::vector<std::string>& labels)
{
    // Each part a number, or -1 and its text.
    using Key = std::vector<std::pair<long, std::string>>;
    std::vector<Key> keys;
    for (const std::string& l : labels) {
        Key key;
        std::istringstream parts(l);
        for (std::string part; std::getline(parts, part, '.');) {
            const bool number = !part.empty() && std::all_of(part.begin(), part.end(), [](unsigned char c) {
                return std::isdigit(c);
            });
            key.push_back(number ? std::pair{std::atol(part.c_str()), std::string()} : std::pair{-1L, part});
        }
        keys.push_back(std::move(key));
    }
    return std::is_sorted(keys.begin(), keys.end()) && std::adjacent_find(keys.begin(), keys.end()) == keys.end();
}

bool lineHolds(const std::string& text, const std::vector<std::string>& parts)
{
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        const std::string line = text.substr(start, end - start);
        std::size_t at = 0;
        bool all = true;
        for (const std::string& p : parts) {
            at = line.find(p, at);
            if (at == std::string::npos) {
                all = false;
                break;
            }
            at += p.size();
        }
        if (all)
            return true;
        start = end + 1;
    }
    return false;
}

int count(const std::string& text, const std::string& what)
{
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

namespace {

double cents(double v) { return std::round(v * 100) / 100; }

void add(LineSums& sums, const fixture::Record& line, const char* rcv, const char* dep, const char* acv)
{
    sums.rcv = cents(sums.rcv + fixture::fieldNumber(line, rcv));
    sums.dep = cents(sums.dep + fixture::fieldNumber(line, dep));
    sums.acv = cents(sums.acv + fixture::fieldNumber(line, acv));
}

bool withoutOverhead(const fixture::EstimateDescription& e, const fixture::Record& line)
{
    const std::optional<paradox::Value> out = fixture::fieldValue(line, "printgraphspec");
    if (out && out->isLogical() && out->logical())
        return true;
    for (const fixture::Record& t : e.trades)
        if (fixture::fieldInteger(t, "trade") == fixture::fieldInteger(line, "trade") &&
            fixture::fieldInteger(t, "subtrade") == fixture::fieldInteger(line, "subtrade") &&
            fixture::holds(t, "IsExcluded", fixture::logical(true)))
            return true;
    return false;
}

}  // namespace

double BuildingLines::overheadEach() const
{
    return cents(0.10 * (all.rcv - withoutOverhead.rcv));
}

BuildingLines demoBuildingLines()
{
    fixture::ClaimDescription demo = fixture::demoClaim();
    const fixture::EstimateDescription& building = *fixture::estimateOfType(demo, 2);
    BuildingLines b;
    for (const fixture::AreaDescription& area : building.areas)
        for (const fixture::Record& line : area.lineItems) {
            add(b.all, line, "RCV", "Depreciation", "ACV");
            if (withoutOverhead(building, line))
                add(b.withoutOverhead, line, "RCV", "Depreciation", "ACV");
            add(b.mold, line, "MRCV", "MDepreciation", "MACV");
            b.moldMaterial = cents(b.moldMaterial + fixture::fieldNumber(line, "MMat_RCV"));
            b.moldMaterialAcv = cents(b.moldMaterialAcv + fixture::fieldNumber(line, "MMat_ACV"));
        }
    return b;
}

}  // namespace demoprint
