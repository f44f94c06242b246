// The demo archive printed the way a user prints it: mounted through the command-line
// printer, items added on the print screen, the list printed to a PDF file; and the poppler
// and qpdf tools run over the result.
#pragma once

#include "Fixture.h"
#include "printbase/QUEPrint.h"

#include <QString>
#include <QStringList>

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

class QTreeWidget;
class QTreeWidgetItem;
class TForm_GPrint;

namespace demoprint {

// The top item of a tree with this caption; null when there is none.
QTreeWidgetItem* findTop(QTreeWidget& tree, const QString& caption);
// The child of a group with this caption (blanks around it ignored); null when there is none.
QTreeWidgetItem* findChild(QTreeWidgetItem* group, const QString& caption);

// Adds the top items of the available trees (the claim's, then the contractor's) with these
// captions to the print list; a missing one is a fatal failure.
void addItems(TForm_GPrint& screen, std::initializer_list<const char*> captions);

// Prints the print list to `pdf` through the PDF renderer, without the setup dialog.
void printToPdf(TForm_GPrint& screen, const std::filesystem::path& pdf);

// Writes the demo claim into `folder`, makes it the program folder, mounts the demo archive
// as the manager and shows the print screen. `compose` fills the print list; the list is
// printed to `pdf` (its folder made) and `afterPrint` runs before Done. The claim is closed
// and the globals it set cleared again, also when a step fails. Call it inside
// ASSERT_NO_FATAL_FAILURE: a fatal failure in `compose` skips the print.
void printDemo(const std::filesystem::path& folder, const std::filesystem::path& pdf,
               const std::function<void(TForm_GPrint&)>& compose,
               const std::function<void(TForm_GPrint&)>& afterPrint = {});

// Prints the demo as printDemo does, with `items` added and `eachForm` run on every form of the
// print list; the texts of the message boxes raised meanwhile.
std::vector<std::string> printItems(const std::filesystem::path& folder, const std::filesystem::path& pdf,
                                    std::initializer_list<const char*> items,
                                    const std::function<void(TForm_QUEPrint&)>& eachForm);

// The same with `setup` run on each form of the print list that is a Form.
template <class Form>
std::vector<std::string> printItems(const std::filesystem::path& folder, const std::filesystem::path& pdf,
                                    std::initializer_list<const char*> items,
                                    const std::function<void(Form&)>& setup)
{
    return printItems(folder, pdf, items, [&](TForm_QUEPrint& form) {
        if (auto* f = dynamic_cast<Form*>(&form))
            setup(*f);
    });
}

// Copies the printed file to the path the environment variable `var` names, when it is set,
// so that a developer can look at it.
void keepPdf(const std::filesystem::path& pdf, const char* var);

struct ToolRun {
    int exitCode = -1;   // -1 when the tool did not finish in time
    std::string out;
};
ToolRun runTool(const QString& program, const QStringList& arguments);

// qpdf --check accepts the file.
void expectQpdfAccepts(const std::filesystem::path& pdf);

// pdftotext's text in layout mode, the whole file.
std::string pdfText(const std::filesystem::path& pdf);

// pdftotext's text in layout mode, one entry per page (split at the form feeds).
std::vector<std::string> pdfPages(const std::filesystem::path& pdf);

// pdfimages -list, a row of words per image: page, num, type, width, height, color, comp, bpc, ...
std::vector<std::vector<std::string>> pdfImages(const std::filesystem::path& pdf);
// How many images each of the file's `pages` pages draws.
std::vector<int> imagesPerPage(const std::filesystem::path& pdf, std::size_t pages);

// Whether one line of `text` holds every one of `parts`, in that order.
bool lineHolds(const std::string& text, const std::vector<std::string>& parts);

// How often `what` stands in `text`.
int count(const std::string& text, const std::string& what);

// The page labels of a print, read from pdftotext's pages: each page's footer names its form
// (the last line) and its label ("Page: 3", "Page: 2.1", "Page: M.1.2", "Total Page", "Cover Page",
// "Summary").
// What is wrong with the labels of `pages`, one line a fault; "" when every numbered label of
// a form runs 1, 2, 3... (with area prefixes: 1.1, 1.2, 2.1... the prefixes rising) and none
// stands twice. Forms named in one entry of `shared` (by the start of their form id) count on
// one counter. A page whose last line is its label (the Simplified footer) has no form id.
std::string pageLabelFaults(const std::vector<std::string>& pages,
                            const std::vector<std::vector<std::string>>& shared = {});

// The demo building estimate's lines added up, from its rows: all of them, those without
// overhead and profit (an excluded trade's, or taken out by the adjuster), and their mold parts
// with those parts' material.
struct LineSums {
    double rcv = 0, dep = 0, acv = 0;
};
struct BuildingLines {
    LineSums all, withoutOverhead, mold;
    double moldMaterial = 0, moldMaterialAcv = 0;
    // Overhead, and profit, at 10 % of the lines that carry them.
    double overheadEach() const;
};
BuildingLines demoBuildingLines();

// An amount rounded to cents, as the totals keep it.
double cents(double v);
// Adds a line's RCV, depreciation and ACV to `sums`, to cents.
void addLine(LineSums& sums, const fixture::Record& line);

// Whether a line of the estimate carries no overhead and profit: taken out by the adjuster, or
// of a trade the estimate excludes.
bool withoutOverhead(const fixture::EstimateDescription& e, const fixture::Record& line);
bool takenOutOfOverhead(const fixture::Record& line);
bool inExcludedTrade(const fixture::EstimateDescription& e, const fixture::Record& line);

}  // namespace demoprint
