// Every item the demo claim offers on the print screen, printed alone with its default options,
// with every check box ticked, and with each choice of its radio groups and buttons; each job's
// recorded pages written to a folder, one file per item and variant. Run it on two builds (before
// and after a change that must not alter any print) and compare the two folders:
//   demo_pages /tmp/before [--trace]
//   diff -r /tmp/before /tmp/after
// --trace names each item and variant on stderr as it prints. Exits 1 when a step of the print
// run failed (the failures are on stdout), 2 on wrong arguments.
#include "DemoPrintRun.h"
#include "TestSupport.h"

#include "docprints/DualList.h"
#include "driver/DBReportSystem.h"
#include "driver/GPrint.h"
#include "estimateprint/EstimatePrint.h"
#include "platform/report/Recording.h"
#include "platform/report/ReportStream.h"
#include "platform/ui/RecordingDialogs.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

#include <QApplication>
#include <QLocale>

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace fs = std::filesystem;

namespace {

// Keeps the job instead of writing a file.
class KeepJob : public TRenderer {
public:
    std::string DisplayName() const override { return "Recorded pages"; }
    void Render(const report::Document& doc, const QString&, const QString&) const override { jobs.push_back(doc); }
    mutable std::vector<report::Document> jobs;
};

// The leaves of the available trees, in screen order.
std::vector<QTreeWidgetItem*> printableItems(TForm_GPrint& screen)
{
    std::vector<QTreeWidgetItem*> items;
    for (QTreeWidget* tree : {static_cast<QTreeWidget*>(screen.TV_Source), static_cast<QTreeWidget*>(screen.TV_Contractor)})
        for (int i = 0; i < tree->topLevelItemCount(); ++i) {
            QTreeWidgetItem* top = tree->topLevelItem(i);
            if (top->childCount() == 0)
                items.push_back(top);
            for (int c = 0; c < top->childCount(); ++c)
                items.push_back(top->child(c));
        }
    return items;
}

std::string fileSafe(const QString& caption)
{
    std::string name;
    for (const QChar c : caption)
        name += c.isLetterOrNumber() ? char(c.toLatin1()) : '_';
    return name;
}

// A way to set the item's options up, applied after the item is in the print list.
struct Variant {
    std::string name;
    std::function<void(TForm_QUEPrint&)> apply;
};

// Every check box ticked and every pick list's entries all in the print order.
void tickAll(TForm_QUEPrint& form)
{
    for (QCheckBox* box : form.findChildren<QCheckBox*>())
        box->setChecked(true);
    for (QWidget* w : form.findChildren<QWidget*>())
        if (auto* panel = dynamic_cast<docprints::TDualListPanel*>(w))
            panel->IncAllBtn->click();
}

// TRadioGroup has no meta-object of its own: findChildren<TRadioGroup*> would hand out every
// group box.
std::vector<TRadioGroup*> radioGroups(TForm_QUEPrint& form)
{
    std::vector<TRadioGroup*> groups;
    for (QGroupBox* box : form.findChildren<QGroupBox*>())
        if (auto* g = dynamic_cast<TRadioGroup*>(box))
            groups.push_back(g);
    return groups;
}

std::vector<Variant> variantsOf(TForm_QUEPrint& form)
{
    std::vector<Variant> variants{{"default", [](TForm_QUEPrint&) {}}, {"all", tickAll}};
    const std::vector<TRadioGroup*> groups = radioGroups(form);
    for (std::size_t g = 0; g < groups.size(); ++g)
        for (int i = 0; i < groups[g]->Count(); ++i)
            variants.push_back({"all-group" + std::to_string(g) + "-" + std::to_string(i), [g, i](TForm_QUEPrint& f) {
                                    tickAll(f);
                                    radioGroups(f)[g]->SetItemIndex(i);
                                }});
    const QList<QRadioButton*> buttons = form.findChildren<QRadioButton*>();
    for (int b = 0; b < buttons.size(); ++b) {
        if (dynamic_cast<TRadioGroup*>(buttons[b]->parentWidget()))
            continue;
        variants.push_back({"all-button" + std::to_string(b), [b](TForm_QUEPrint& f) {
                                tickAll(f);
                                f.findChildren<QRadioButton*>()[b]->click();
                            }});
    }
    return variants;
}

void writePages(const fs::path& file, const std::vector<report::Document>& jobs, const std::vector<std::string>& messages)
{
    std::string out;
    for (const std::string& m : messages)
        out += "message " + m + "\n";
    for (const report::Document& doc : jobs) {
        const QByteArray stream = report::writeStream(doc);
        out += "job " + std::to_string(doc.pages.size()) + " pages, stream " + std::to_string(stream.size()) +
               " bytes, checksum " + std::to_string(qChecksum(stream)) + "\n";
        for (std::size_t p = 0; p < doc.pages.size(); ++p)
            out += "page " + std::to_string(p + 1) + "\n" + report::describePage(doc.pages[p]);
    }
    testsupport::writeFile(file, out);
}

}  // namespace

namespace {

// The print run's steps report through the test framework's assertions; outside a test they
// print and are counted here.
bool failed() { return testing::UnitTest::GetInstance()->ad_hoc_test_result().Failed(); }

void writeEveryItem(const fs::path& out, bool trace)
{
    ui::RecordingDialogs dialogs;
    KeepJob keep;
    std::size_t count = 0;
    {
        testsupport::ScratchDir dir;
        demoprint::printDemo(dir.path(), dir / "out" / "none.PDF",
                             [&](TForm_GPrint& screen) { count = printableItems(screen).size(); });
    }
    if (failed())
        return;
    // Each item on a claim of its own, as a user prints it: what one print leaves behind in the
    // claim does not reach the next.
    for (std::size_t n = 0; n < count; ++n) {
        testsupport::ScratchDir dir;
        demoprint::printDemo(dir.path(), dir / "out" / "last.PDF", [&](TForm_GPrint& screen) {
            QTreeWidgetItem* node = printableItems(screen).at(n);
            const std::string item = std::to_string(n + 1) + "-" + fileSafe(node->text(0));
            if (trace)
                std::fprintf(stderr, "%s\n", item.c_str());
            screen.AddToPrintList(node, nullptr);
            if (screen.PrintListCount() != 1 || !screen.PrintListForm(0))
                return;
            const std::vector<Variant> variants = variantsOf(*screen.PrintListForm(0));
            for (const Variant& v : variants) {
                if (trace)
                    std::fprintf(stderr, "%s %s\n", item.c_str(), v.name.c_str());
                screen.ClearPrintList();
                screen.AddToPrintList(node, nullptr);
                v.apply(*screen.PrintListForm(0));
                dialogs.messages.clear();
                keep.jobs.clear();
                screen.ReportSystem1.SystemSetups &= ~ssAllowSetup;
                screen.ReportSystem1.DefaultDest = ReportDest::File;
                screen.ReportSystem1.DoNativeOutput = false;
                screen.ReportSystem1.RenderObject = &keep;
                screen.ReportSystem1.OutputFileName = QString::fromStdString((dir / "out" / "job.PDF").string());
                screen.BitBtn_Print->click();
                std::vector<std::string> messages;
                for (const auto& m : dialogs.messages)
                    messages.push_back(m.text);
                writePages(out / item / (v.name + ".txt"), keep.jobs, messages);
            }
            screen.ClearPrintList();
        });
    }
}

}  // namespace

int main(int argc, char** argv)
{
    fs::path out;
    bool trace = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--trace") == 0)
            trace = true;
        else if (out.empty())
            out = argv[i];
        else
            out.clear();
    }
    if (out.empty()) {
        std::fprintf(stderr, "usage: demo_pages OUTPUT_FOLDER [--trace]\n");
        return 2;
    }
    // The tests' environment: the same pages on every machine.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("FONTCONFIG_FILE", CLAIMPRINT_SOURCE_DIR "/data/fonts.conf", 0);
    setenv("LC_ALL", "C", 1);
    std::setlocale(LC_ALL, "C");
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QApplication app(argc, argv);
    writeEveryItem(fs::absolute(out), trace);
    return failed() ? 1 : 0;
}
