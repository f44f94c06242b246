// The demo archive printed the way a user prints it: mounted through the command-line
// printer, items added on the print screen, the list printed to a PDF file; and the poppler
// and qpdf tools run over the result.
#pragma once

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

struct ToolRun {
    int exitCode = -1;   // -1 when the tool did not finish in time
    std::string out;
};
ToolRun runTool(const QString& program, const QStringList& arguments);

// qpdf --check accepts the file.
void expectQpdfAccepts(const std::filesystem::path& pdf);

// pdftotext's text in layout mode, one entry per page (split at the form feeds).
std::vector<std::string> pdfPages(const std::filesystem::path& pdf);

// How often `what` stands in `text`.
int count(const std::string& text, const std::string& what);

}  // namespace demoprint
