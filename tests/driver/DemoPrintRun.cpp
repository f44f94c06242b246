/*
 * Runs the program's own print path for tests and reads back what it produced. printDemo writes
 * the demo claim, mounts its archive through the command-line printer and opens the print screen.
 * A caller's callback then fills the print list, which is printed to a PDF through the PDF
 * renderer; printItems wraps this and returns the message-box texts recorded meanwhile. The
 * finished file is examined by running qpdf, pdftotext and pdfimages through QProcess, and the
 * text helpers split, search and count their output. demoBuildingLines sums the demo building
 * estimate's rows to cents, so tests can compare printed totals against the fixture.
 */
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
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <cstdlib>

namespace fs = std::filesystem;

namespace demoprint {

// Column 0 must equal the caption exactly, with no trimming (unlike findChild). Only top-level
// items are searched, and the first match wins.
QTreeWidgetItem* findTop(QTreeWidget& tree, const QString& caption)
{
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
        if (tree.topLevelItem(i)->text(0) == caption)
            return tree.topLevelItem(i);
    return nullptr;
}

// A null group fails the loop condition and yields null, so findChild(findTop(...), ...) can be
// chained without checking the first result. Only the child's caption is trimmed; the given
// caption is compared as is.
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
        // A failed ASSERT in a void function returns from addItems only, so the remaining captions
        // are skipped; the caller has to check HasFatalFailure, as printDemo does.
        ASSERT_NE(node, nullptr) << item;
        screen.AddToPrintList(node, nullptr);
    }
}

// All of these settings must be in place before the click that starts the print. Clearing
// ssAllowSetup keeps the setup dialog from appearing, so no user is needed, and the output goes to
// the given file through the PDF renderer.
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
    // Runs when printDemo returns, including after the early return of the failed ASSERT below. It
    // resets the program folder, drops the claims database alias and its cached path, and empties
    // the database folder path.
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
    // Declared before main so that it is destroyed after it; the globals are cleared only once the
    // printer object is gone.
    ClearMountGlobals clear;
    TCmdLineQJTPrinter main;
    // When mounting fails, this returns at once and the print screen never opens.
    ASSERT_TRUE(main.Button1Click(demo.archive.string()));
    {
        // The screen lives in its own block so that it is destroyed before claim access is reset
        // and the claim is closed.
        TForm_GPrint screen(&main);
        screen.show();
        compose(screen);
        // HasFatalFailure covers the whole test so far, so a missing item in addItems stops the
        // print instead of printing a partial list.
        if (!::testing::Test::HasFatalFailure()) {
            printToPdf(screen, pdf);
            if (afterPrint)
                afterPrint(screen);
        }
        // Done is clicked whether or not the print ran, so the screen closes the same way on both
        // paths.
        screen.BB_Done->click();
    }
    common::SetClaimAccess({});
    main.CloseClaim();
}

std::vector<std::string> printItems(const fs::path& folder, const fs::path& pdf,
                                    std::initializer_list<const char*> items,
                                    const std::function<void(TForm_QUEPrint&)>& eachForm)
{
    // Declared before printDemo runs, so it records message boxes raised while mounting,
    // composing, printing and closing.
    ui::RecordingDialogs dialogs;
    printDemo(folder, pdf, [&](TForm_GPrint& screen) {
        addItems(screen, items);
        // Runs after every item has been added; entries for which PrintListForm gives null are
        // skipped.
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
    // An unset variable does nothing. copy_file throws when the PDF does not exist.
    if (const char* keep = std::getenv(var))
        fs::copy_file(pdf, keep, fs::copy_options::overwrite_existing);
}

ToolRun runTool(const QString& program, const QStringList& arguments)
{
    QProcess p;
    p.start(program, arguments);
    // Waits up to 60000 ms, i.e. one minute. On a timeout or a failed start, the default ToolRun
    // comes back with exit code -1 and empty output. Only standard output is read.
    if (!p.waitForFinished(60000))
        return {};
    return {p.exitCode(), p.readAllStandardOutput().toStdString()};
}

void expectQpdfAccepts(const fs::path& pdf)
{
    const ToolRun check = runTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), QString::fromStdString(pdf.string())});
    // The tool's output is streamed with the failure, so the reason for the rejection is visible.
    EXPECT_EQ(check.exitCode, 0) << check.out;
}

std::string pdfText(const fs::path& pdf)
{
    // The "-" output argument sends the text to standard output. The exit code is not checked
    // here, so a failed run yields an empty string.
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
    // pdftotext ends each page with a form feed, and each one closes a page. Text after the last
    // form feed is kept only when non-empty, so "A\fB\f" and "A\fB" both give {"A", "B"}.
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
        // The column header line and the dashed rule beneath it do not start with a digit, so only
        // image rows with all their columns are kept.
        if (w.size() > 8 && std::isdigit(static_cast<unsigned char>(w[0][0])))
            images.push_back(w);
    }
    return images;
}

std::vector<int> imagesPerPage(const fs::path& pdf, std::size_t pages)
{
    std::vector<int> counts(pages, 0);
    for (const auto& w : pdfImages(pdf)) {
        // The first column is the 1-based page number; it starts with a digit, as pdfImages kept
        // only such rows. A page outside 1..pages fails the test and is not counted, so counts is
        // never indexed out of range.
        const std::size_t page = std::size_t(std::stoul(w[0]));
        EXPECT_TRUE(page >= 1 && page <= pages) << page;
        if (page >= 1 && page <= pages)
            ++counts[page - 1];
    }
    return counts;
}

std::string pageLabelFaults(const std::vector<std::string>& pages,
                                   const std::vector<std::vector<std::string>>& shared)
{
    struct Last {
        // The last label seen on one counter. An area of -1 means no area prefix has been seen
        // yet, and n 0 lets a first "Page: 1" continue it.
        long area = -1, n = 0;
    };
    std::map<std::string, Last> runs;   // by form and label letter
    std::string faults;
    // Group 1 is an optional letter prefix, group 2 an optional area and group 3 the page number,
    // anchored at the line end. "Page: M.1.2" gives "M.", "1", "2"; "Page: 3" matches only group
    // 3.
    const std::regex label(R"(Page: ([A-Z]\.)?(?:(\d+)\.)?(\d+)\s*$)");
    for (std::size_t p = 0; p < pages.size(); ++p) {
        std::vector<std::string> lines;
        std::size_t start = 0;
        const std::string& page = pages[p];
        // Lines holding only spaces or CRs are dropped, so the footer is the last two non-blank
        // lines.
        while (start < page.size()) {
            const std::size_t end = std::min(page.find('\n', start), page.size());
            const std::string line = page.substr(start, end - start);
            if (line.find_first_not_of(" \r") != std::string::npos)
                lines.push_back(line);
            start = end + 1;
        }
        const std::string where = "page " + std::to_string(p + 1) + ": ";
        if (lines.size() < 2) {
            faults += where + "no footer\n";
            continue;
        }
        std::smatch m;
        // When the last line is itself the label, the form id is empty and m already holds that
        // label. Otherwise the form id is the last line without its leading blanks.
        const bool formless = std::regex_search(lines.back(), m, label);
        std::string form = formless ? "" : lines.back().substr(lines.back().find_first_not_of(' '));
        // rfind(name, 0) == 0 is a prefix test. A form id starting with any name of a group is
        // replaced by that group's first name, so all of the group share one counter.
        for (const std::vector<std::string>& group : shared)
            for (const std::string& name : group)
                if (form.rfind(name, 0) == 0)
                    form = group.front();
        if (!formless && !std::regex_search(lines[lines.size() - 2], m, label)) {
            // Pages of a kind without a counter carry its name.
            if (!std::regex_search(lines[lines.size() - 2], std::regex(R"((Total Page|Cover Page|Summary)\s*$)")))
                faults += where + "no page label\n";
            continue;
        }
        const long area = m[2].matched ? std::stol(m[2]) : -1, n = std::stol(m[3]);
        // The counter is keyed by form and letter prefix, so "M." labels of a form count apart
        // from its plain labels.
        Last& last = runs[form + " " + m[1].str()];
        // Within an area the number must rise by one; otherwise the area must rise and the number
        // restart at 1. After 1.2, both 1.3 and 2.1 pass, while 2.3 fails, and so does 1.1 after
        // 2.5. Unprefixed labels keep area -1, so a repeated "Page: 3" fails.
        const bool next = area == last.area ? n == last.n + 1 : area > last.area && n == 1;
        if (!next)
            faults += where + m[0].str() + " (" + form + ") after " +
                      (last.area >= 0 ? std::to_string(last.area) + "." : "") + std::to_string(last.n) + "\n";
        // The counter moves on even after a fault, so one skipped number is reported once and
        // checking resumes from the label seen.
        last = {area, n};
    }
    return faults;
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
            // Each part is searched after the end of the previous one on the same line, so order
            // matters and parts cannot overlap. {"Total", "12.00"} holds in "Total 12.00", while
            // {"12.00", "Total"} does not. Empty text gives false even for no parts.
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
    // The search restarts one character after each hit, so overlapping matches count: "aa" stands
    // twice in "aaa".
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// std::round rounds halves away from zero, so -0.125 gives -0.13.
double cents(double v) { return std::round(v * 100) / 100; }

namespace {

void add(LineSums& sums, const fixture::Record& line, const char* rcv, const char* dep, const char* acv)
{
    // Each running sum is rounded after every addition, matching totals kept to cents. The column
    // names are parameters, so the same routine also sums the mold columns.
    sums.rcv = cents(sums.rcv + fixture::fieldNumber(line, rcv));
    sums.dep = cents(sums.dep + fixture::fieldNumber(line, dep));
    sums.acv = cents(sums.acv + fixture::fieldNumber(line, acv));
}

}  // namespace

void addLine(LineSums& sums, const fixture::Record& line) { add(sums, line, "RCV", "Depreciation", "ACV"); }

bool withoutOverhead(const fixture::EstimateDescription& e, const fixture::Record& line)
{
    return takenOutOfOverhead(line) || inExcludedTrade(e, line);
}

bool takenOutOfOverhead(const fixture::Record& line)
{
    // A missing printgraphspec field, or one that is not logical, counts as not taken out.
    const std::optional<paradox::Value> out = fixture::fieldValue(line, "printgraphspec");
    return out && out->isLogical() && out->logical();
}

bool inExcludedTrade(const fixture::EstimateDescription& e, const fixture::Record& line)
{
    // A trade row matches when both trade and subtrade equal the line's, and only a row flagged
    // IsExcluded true excludes the line.
    for (const fixture::Record& t : e.trades)
        if (fixture::fieldInteger(t, "trade") == fixture::fieldInteger(line, "trade") &&
            fixture::fieldInteger(t, "subtrade") == fixture::fieldInteger(line, "subtrade") &&
            fixture::holds(t, "IsExcluded", fixture::logical(true)))
            return true;
    return false;
}

double BuildingLines::overheadEach() const
{
    // Ten percent of the RCV of the lines that carry overhead: with all 1000 and without-overhead
    // 200, each is 80.00.
    return cents(0.10 * (all.rcv - withoutOverhead.rcv));
}

BuildingLines demoBuildingLines()
{
    // The claim is held by value because building is a reference into it. The result of
    // estimateOfType is dereferenced without a check.
    fixture::ClaimDescription demo = fixture::demoClaim();
    const fixture::EstimateDescription& building = *fixture::estimateOfType(demo, 2);
    BuildingLines b;
    for (const fixture::AreaDescription& area : building.areas)
        for (const fixture::Record& line : area.lineItems) {
            addLine(b.all, line);
            if (withoutOverhead(building, line))
                addLine(b.withoutOverhead, line);
            // The mold sums cover every line, those without overhead included.
            add(b.mold, line, "MRCV", "MDepreciation", "MACV");
            b.moldMaterial = cents(b.moldMaterial + fixture::fieldNumber(line, "MMat_RCV"));
            b.moldMaterialAcv = cents(b.moldMaterialAcv + fixture::fieldNumber(line, "MMat_ACV"));
        }
    return b;
}

}  // namespace demoprint
