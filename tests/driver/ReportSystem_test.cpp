/*
 * Tests the report system's setup dialog and the run that follows it, without a real user, printer
 * or database. TestSystem derives from TDBReportSystem and installs a FakePrinter, a preview
 * handler that only records, and a `user` function that clicks the dialog's controls in place of
 * its modal run. The ReportSystemTest fixture points the program folder at a scratch directory, so
 * PrtDeflts.ini starts empty for each test. It installs a queue opener that hands out FakeQueueRow
 * objects writing into one shared QueueLog, and it uses RecordingDialogs to capture message boxes
 * and supply their answers. ReportQueueTableTest swaps that opener for a Paradox table on disk,
 * and the last test runs a probe program under xvfb-run.
 */
#include "driver/DBReportSystem.h"
#include "driver/MTSetupForm.h"
#include "driver/ReportQueueTable.h"

#include "platform/fs/ProgramFolder.h"
#include "platform/ini/IniFiles.h"
#include "platform/paradox/Error.h"
#include "platform/paradox/Table.h"
#include "platform/paradox/TableWriter.h"
#include "platform/report/ReportStream.h"
#include "platform/text/Cp1252.h"
#include "platform/ui/RecordingDialogs.h"

#include "TestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QToolButton>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QProcess>
#include <QRadioButton>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

// Readable QString values in failure messages.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

using testsupport::readFile;
using testsupport::ScratchDir;
using testsupport::writeFile;

namespace {

class FakePrinter : public TPrinterDevice {
public:
    explicit FakePrinter(std::vector<std::string> names) : names(std::move(names)) {}
    std::vector<std::string> Printers() const override { return names; }
    // An empty name list yields an empty device name, which is the case NoPrintersInstalled sets
    // up.
    std::string DeviceName() const override { return names.empty() ? "" : names.front(); }
    std::string PortName() const override { return "LPT1:"; }
    int MaxCopies() const override { return maxCopies; }
    bool PrinterSetup(QWidget*) override { return true; }
    report::JobSettings JobSettings() const override { return {}; }
    // Pages are reported 1-based and in order, with onPage called before onPagePrinted for each
    // page. A three-page document gives onPage(1), hook, onPage(2), hook, onPage(3), hook, so a
    // hook can read the status text the report system set for that page.
    void Print(const report::Document& doc, const report::PrintOptions& options) override
    {
        printed.push_back(doc);
        lastOptions = options;
        for (std::size_t page = 1; page <= doc.pages.size(); ++page) {
            if (options.onPage)
                options.onPage(int(page));
            if (onPagePrinted)
                onPagePrinted();
        }
    }
    // Test hook run once per page after options.onPage, used to sample StatusText while a page is
    // printing.
    std::function<void()> onPagePrinted;
    bool PrintsBothSides() const override { return bothSides; }
    bool bothSides = true;
    // Writes a fixed marker in place of real printer data, so the tests can tell native (.PRN)
    // output from a renderer's output.
    void PrintToFile(const report::Document&, const QString& path, const QString&) override
    {
        writeFile(path.toStdString(), "%!PS fake");
    }

    std::vector<std::string> names;
    int maxCopies = 99;
    std::vector<report::Document> printed;
    report::PrintOptions lastOptions;
};

// What reached "Queue.db".
struct QueueLog {
    // opened counts calls to the fixture's opener, including ones that throw; posted counts Post
    // calls; cancelled counts rows that were cancelled or destroyed without being posted.
    int opened = 0;
    int posted = 0;
    int cancelled = 0;
    // Field kinds reported by FieldKind. A test changes MTFile to String to mimic a queue table
    // without a blob field, and names not in the map report no field at all.
    std::map<std::string, QueueFieldKind> kinds = {{"MTFile", QueueFieldKind::Blob},
                                                   {"MTName", QueueFieldKind::String},
                                                   {"MTDate", QueueFieldKind::Other},
                                                   {"MTTime", QueueFieldKind::Other},
                                                   {"UserID", QueueFieldKind::Other}};
    // These fields keep the values of the most recently posted row only.
    QByteArray blob;
    std::string name;
    QDate date;
    // Stays -1 until a row is posted, so a check of 7 proves the user id reached the row.
    int userId = -1;
};

class FakeQueueRow : public TQueueRow {
public:
    explicit FakeQueueRow(QueueLog& log) : m_log(log) {}
    ~FakeQueueRow() override
    {
        if (!m_done)
            ++m_log.cancelled;
    }
    // Lookup is by exact field name; a missing name gives nullopt, as a table without that field
    // would.
    std::optional<QueueFieldKind> FieldKind(std::string_view name) const override
    {
        const auto it = m_log.kinds.find(std::string(name));
        if (it == m_log.kinds.end())
            return std::nullopt;
        return it->second;
    }
    void SetBlob(std::string_view, const QByteArray& bytes) override { m_blob = bytes; }
    void SetString(std::string_view, const std::string& s) override { m_name = s; }
    void SetDate(std::string_view, const QDate& d) override { m_date = d; }
    // The time value is dropped, so no test can check MTTime through this fake.
    void SetTime(std::string_view, const QTime&) override {}
    void SetInteger(std::string_view, int v) override { m_userId = v; }
    // m_done is set first so the later destructor does not also count this row as cancelled.
    void Post() override
    {
        m_done = true;
        ++m_log.posted;
        m_log.blob = m_blob;
        m_log.name = m_name;
        m_log.date = m_date;
        m_log.userId = m_userId;
    }
    // Only the first of Cancel or the destructor increments the count; a second Cancel does
    // nothing.
    void Cancel() override
    {
        if (!m_done)
            ++m_log.cancelled;
        m_done = true;
    }

private:
    // Refers to the fixture's log, which outlives every row the fixture's opener creates.
    QueueLog& m_log;
    bool m_done = false;
    QByteArray m_blob;
    std::string m_name;
    QDate m_date;
    int m_userId = -1;
};

// A report system whose dialog is driven by the test instead of a user.
class TestSystem : public TDBReportSystem {
public:
    // By default there is one printer. The report body prints two pages, "Hello queue" and "Page
    // two", and preview appends the document to `previewed` instead of showing a window.
    explicit TestSystem(std::vector<std::string> printers = {"Office Laser"})
    {
        auto p = std::make_unique<FakePrinter>(std::move(printers));
        // The raw pointer is taken before ownership moves into SetPrinter, and it stays valid
        // while the system holds the printer.
        printer = p.get();
        SetPrinter(std::move(p));
        // Two pages here is what QueueRowOnlyWhenTheQueueIsChosen counts when it reads the .QJN
        // stream back.
        OnPrint = [](report::TBaseReport& r) {
            r.Print("Hello queue");
            r.NewPage();
            r.Print("Page two");
        };
        PreviewHandler = [this](const report::Document& doc, const std::string&) {
            previewed.push_back(doc);
        };
    }

    // Runs once the dialog has been shown; returns the dialog's result.
    std::function<int(TMTSetupForm&)> user;
    // The queue name edit's text right after FormShow, before the test's `user` changes anything.
    std::string shownDefaultName;
    FakePrinter* printer = nullptr;
    std::vector<report::Document> previewed;

protected:
    // Replaces the dialog's modal run. FormShow fills the controls from the stored defaults first,
    // then `user` drives the form. Without a `user` the dialog counts as rejected, so a test that
    // forgets to set one sees a cancelled job.
    int ExecSetupForm(TMTSetupForm& form) override
    {
        form.FormShow();
        shownDefaultName = text::fromQString(form.FileNameED->text());
        return user ? user(form) : QDialog::Rejected;
    }
};

// The user picks a destination, types into its box and presses OK.
std::function<int(TMTSetupForm&)> choose(const char* radio, QString path = {}, int format = 0)
{
    // The closure copies radio, path and format, so the returned function stays usable after the
    // call. An unknown radio name clicks nothing and only presses OK. The value returned is the
    // form's result after OKBBClick, which is Accepted only when OK actually closed the dialog.
    return [=](TMTSetupForm& f) {
        const std::string which = radio;
        if (which == "printer") f.PrinterRB->click();
        if (which == "preview") f.PreviewRB->click();
        // The radio is clicked before the text is typed, the order a user would follow, so the
        // text lands in the box belonging to the chosen destination.
        if (which == "queue") { f.FileRB->click(); f.FileNameED->setText(path); }
        if (which == "pdf") { f.RB_PDF->click(); f.Edit_PDF->setText(path); }
        if (which == "file") {
            f.RadioButton1->click();
            f.editFileName->setText(path);
            f.cboxFormat->setCurrentIndex(format);
        }
        f.OKBBClick();
        return f.result();
    };
}

class ReportSystemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // With the program folder set to a fresh scratch directory, PrtDeflts.ini is read and
        // written there, and each test starts with no stored defaults.
        winfs::SetProgramFolder(programDir.path());
        // The count is raised before queueBroken is checked, so `opened` records attempts even
        // when the opener throws.
        SetReportQueueOpener([this]() -> std::unique_ptr<TQueueRow> {
            ++queue.opened;
            if (queueBroken)
                throw std::runtime_error("Table is busy: Queue.db");
            return std::make_unique<FakeQueueRow>(queue);
        });
    }
    void TearDown() override
    {
        // Both globals are reset so that later tests, including those without this fixture, see no
        // opener and no program folder from this one.
        SetReportQueueOpener({});
        winfs::SetProgramFolder({});
    }

    // Absolute path of a file inside the scratch output directory, as a QString for the dialog's
    // edits.
    QString out(const std::string& name) const
    {
        return QString::fromStdString((outDir.path() / name).string());
    }
    std::string defaults(const char* key) const
    {
        return ini::TIniFile(programDir.path() / "PrtDeflts.ini").ReadString("MANAGER", key, "<none>");
    }

    ScratchDir programDir;
    ScratchDir outDir;
    QueueLog queue;
    bool queueBroken = false;
    // Records each message box shown and answers question boxes from its `answers` list.
    ui::RecordingDialogs dialogs;
};

// A renderer that is listed in the format list (its name is not one of the PDF names).
class TextRenderer : public TRenderer {
public:
    // Its name is not one of the PDF names, so the dialog lists it in the format box, at index 2
    // after the QJN and PRN entries.
    std::string DisplayName() const override { return "Text Export (TXT)"; }
    void Render(const report::Document&, const QString& path, const QString&) const override
    {
        writeFile(path.toStdString(), "text");
    }
};

// Registers a renderer for the life of a test.
class RegisteredRenderer {
public:
    // Adds the renderer to the global list for this object's lifetime. The destructor removes
    // every entry equal to the pointer, so the list is restored even when an ASSERT ends the test
    // early. The renderer must outlive this object.
    explicit RegisteredRenderer(TRenderer* r) : m_r(r) { RegisteredRenderers().push_back(r); }
    ~RegisteredRenderer()
    {
        auto& list = RegisteredRenderers();
        list.erase(std::remove(list.begin(), list.end(), m_r), list.end());
    }

private:
    TRenderer* m_r;
};

}  // namespace

// Table-driven check of when OK is enabled and what OutputFileName, ReportDestination,
// DoNativeOutput and RenderObject become for each destination and typed text.
TEST_F(ReportSystemTest, OkRuleAndOutputNamePerDestination)
{
    TextRenderer textRenderer;
    RegisteredRenderer registered(&textRenderer);

    // The five destinations the dialog offers; Queue, Pdf and File all run as ReportDest::File.
    enum class Pick { Printer, Preview, Queue, Pdf, File };
    struct Case {
        const char* why;
        Pick pick;
        QString input;
        int format;
        bool okEnabled;
        // An empty outputName, as for printer and preview, means the "stale" value set before the
        // dialog must have been cleared.
        QString outputName;        // after OK
        bool native;
        TRenderer* render;
    };
    // The registered PDF renderer, which the PDF cases expect as RenderObject.
    TRenderer* pdf = &PdfRendererInstance();
    // Worked examples of the rules these cases pin down. " /no/such/a.b.txt " is trimmed and only
    // its last extension is replaced, giving "/no/such/a.b.PDF". Report-file format 0 forces
    // ".QJN", and format 1 adds ".PRN" only when there is no extension. A queue name keeps its
    // surrounding blanks, while PDF paths are trimmed.
    const Case cases[] = {
        {"printer needs nothing typed", Pick::Printer, {}, 0, true, {}, true, nullptr},
        {"preview needs nothing typed", Pick::Preview, {}, 0, true, {}, true, nullptr},
        {"queue without a name", Pick::Queue, "", 0, false, {}, false, nullptr},
        {"queue name of blanks", Pick::Queue, "   ", 0, false, {}, false, nullptr},
        {"queue name kept as typed", Pick::Queue, " Job 1 ", 0, true, " Job 1 ", false, nullptr},
        {"pdf without a path", Pick::Pdf, "", 0, false, {}, false, nullptr},
        {"pdf folder without a name", Pick::Pdf, "/no/such/dir/", 0, false, {}, false, nullptr},
        {"pdf blanks", Pick::Pdf, "  ", 0, false, {}, false, nullptr},
        {"pdf gets its extension", Pick::Pdf, "/no/such/dir/claim", 0, true,
         "/no/such/dir/claim.PDF", false, pdf},
        {"pdf extension upper-cased", Pick::Pdf, "/no/such/dir/claim.pdf", 0, true,
         "/no/such/dir/claim.PDF", false, pdf},
        {"pdf trimmed, last extension replaced", Pick::Pdf, " /no/such/a.b.txt ", 0, true,
         "/no/such/a.b.PDF", false, pdf},
        {"report file without a name", Pick::File, "/no/such/dir/", 0, false, {}, false, nullptr},
        {"report file gets .QJN", Pick::File, "/no/such/dir/claim", 0, true,
         "/no/such/dir/claim.QJN", false, nullptr},
        {"report file extension replaced", Pick::File, "/no/such/dir/claim.dat", 0, true,
         "/no/such/dir/claim.QJN", false, nullptr},
        {"printer output gets .PRN", Pick::File, "/no/such/dir/claim", 1, true,
         "/no/such/dir/claim.PRN", true, nullptr},
        {"printer output with an extension", Pick::File, "/no/such/claim.out", 1, true,
         "/no/such/claim.out", true, nullptr},
        {"printer output, point in the folder", Pick::File, "/no/such.dir/claim", 1, true,
         "/no/such.dir/claim", true, nullptr},
        {"listed renderer keeps the name", Pick::File, " /no/such/claim ", 2, true,
         "/no/such/claim", false, &textRenderer},
    };
    // A fresh system per case, with OutputFileName preset to "stale" so that a case expecting an
    // empty name proves the dialog cleared it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        TestSystem sys;
        sys.OutputFileName = "stale";
        // "MANAGER" is the defaults section, the same one `defaults` reads; the empty last
        // argument gives no proposed queue name.
        TMTSetupForm form(nullptr, "MANAGER", 0, "", sys);
        form.FormShow();
        // Three formats: QJN, PRN and the TextRenderer registered above.
        ASSERT_EQ(form.cboxFormat->count(), 3);
        switch (c.pick) {
        case Pick::Printer: form.PrinterRB->click(); break;
        case Pick::Preview: form.PreviewRB->click(); break;
        case Pick::Queue: form.FileRB->click(); form.FileNameED->setText(c.input); break;
        case Pick::Pdf: form.RB_PDF->click(); form.Edit_PDF->setText(c.input); break;
        case Pick::File:
            form.RadioButton1->click();
            form.editFileName->setText(c.input);
            form.cboxFormat->setCurrentIndex(c.format);
            break;
        }
        // OK's enabled state is checked before it is pressed; disabled cases end here.
        EXPECT_EQ(form.OKBB->isEnabled(), c.okEnabled);
        if (!c.okEnabled)
            continue;
        form.OKBBClick();
        EXPECT_EQ(form.result(), QDialog::Accepted);
        EXPECT_EQ(sys.OutputFileName, c.outputName);
        // Only the queue choice sets QueueChosen, although its destination is File like PDF and
        // report files.
        EXPECT_EQ(form.QueueChosen, c.pick == Pick::Queue);
        const ReportDest dest = c.pick == Pick::Printer   ? ReportDest::Printer
                                : c.pick == Pick::Preview ? ReportDest::Preview
                                                          : ReportDest::File;
        EXPECT_EQ(sys.ReportDestination, dest);
        // DoNativeOutput and RenderObject are compared only for file destinations; printer and
        // preview do not use them.
        if (dest == ReportDest::File) {
            EXPECT_EQ(sys.DoNativeOutput, c.native);
            EXPECT_EQ(sys.RenderObject, c.render);
        }
    }
    // No case asks to overwrite, because none of the /no/such paths exist.
    EXPECT_TRUE(dialogs.messages.empty());
}

// Checks the control states of a fresh dialog and how they follow each destination radio.
TEST_F(ReportSystemTest, ControlsFollowTheChosenDestination)
{
    TestSystem sys;
    TMTSetupForm form(nullptr, "MANAGER", 0, "", sys);
    form.FormShow();
    EXPECT_EQ(form.windowTitle(), "Report Setup");
    EXPECT_EQ(form.PrinterLabel->text(), "Office Laser on LPT1:");
    // With no stored defaults, the dialog opens on preview.
    EXPECT_TRUE(form.PreviewRB->isChecked());   // the default destination
    EXPECT_TRUE(form.OKBB->isEnabled());
    EXPECT_TRUE(form.RB_PDF->isEnabled());      // the PDF renderer is registered
    EXPECT_EQ(form.cboxFormat->itemText(0), "Quelda Format (QJN)");
    EXPECT_EQ(form.cboxFormat->itemText(1), "Native Printer Output (PRN)");
    // The PDF renderer is offered through its own radio, so the format box holds only the two
    // built-in formats.
    EXPECT_EQ(form.cboxFormat->count(), 2);     // the PDF renderer is "PDF", not a format
    EXPECT_TRUE(form.RangeGB->isHidden());

    form.PrinterRB->click();
    EXPECT_TRUE(form.SetupBB->isEnabled());
    EXPECT_TRUE(form.CopiesED->isEnabled());
    EXPECT_FALSE(form.editFileName->isEnabled());
    EXPECT_FALSE(form.Edit_PDF->isEnabled());

    form.PreviewRB->click();
    EXPECT_FALSE(form.SetupBB->isEnabled());
    EXPECT_FALSE(form.CollateCK->isEnabled());

    form.FileRB->click();
    EXPECT_TRUE(form.FileNameED->isEnabled());
    EXPECT_FALSE(form.cboxFormat->isEnabled());

    form.RadioButton1->click();
    EXPECT_TRUE(form.editFileName->isEnabled());
    EXPECT_TRUE(form.SpeedButton1->isEnabled());
    EXPECT_TRUE(form.cboxFormat->isEnabled());
    EXPECT_FALSE(form.FileNameED->isEnabled());

    // A browse button puts the chosen file into its edit and starts in the edit's folder.
    QString startedIn;
    // Replaces the save dialog, capturing the folder it would start in and returning a fixed
    // choice.
    form.SaveDialog1 = [&](QWidget*, const QString& folder) {
        startedIn = folder;
        return QString("/picked/file.qjn");
    };
    form.editFileName->setText("/some/folder/name");
    form.SpeedButton1->click();
    // The starting folder is the edit text up to and including the last slash: "/some/folder/name"
    // gives "/some/folder/".
    EXPECT_EQ(startedIn, "/some/folder/");
    EXPECT_EQ(form.editFileName->text(), "/picked/file.qjn");
}

// With no printers, a requested printer destination falls back to preview. Both the printer and
// queue radios are disabled, while PDF and report files stay available.
TEST_F(ReportSystemTest, NoPrintersInstalled)
{
    TestSystem sys(std::vector<std::string>{});
    TMTSetupForm form(nullptr, "MANAGER", 0, "", sys);
    sys.ReportDestination = ReportDest::Printer;
    form.FormShow();
    EXPECT_EQ(form.PrinterLabel->text(), "No printers installed!");
    EXPECT_FALSE(form.PrinterRB->isEnabled());
    EXPECT_FALSE(form.FileRB->isEnabled());
    EXPECT_TRUE(form.PreviewRB->isEnabled());
    EXPECT_TRUE(form.PreviewRB->isChecked());
    EXPECT_TRUE(form.RB_PDF->isEnabled());
    EXPECT_TRUE(form.RadioButton1->isEnabled());
    EXPECT_FALSE(form.CopiesED->isEnabled());
    EXPECT_FALSE(form.SetupBB->isEnabled());
    // The copies box shows 1 even though it is disabled.
    EXPECT_EQ(form.CopiesED->text(), "1");
}

// Existing PDF and report files bring up a yes/no overwrite question; PRN output does not.
TEST_F(ReportSystemTest, OverwriteQuestionForPdfAndReportFiles)
{
    writeFile(outDir / "old.PDF", "x");
    writeFile(outDir / "old.QJN", "x");
    writeFile(outDir / "old.PRN", "x");
    struct Case {
        std::function<int(TMTSetupForm&)> pick;
        bool asks;
    };
    // "old.pdf" is normalised to "old.PDF" and "old" with format 0 to "old.QJN", and both match
    // the files written above, so the check runs on the normalised name.
    const Case cases[] = {
        {choose("pdf", out("old.pdf")), true},
        {choose("file", out("old"), 0), true},
        {choose("file", out("old.PRN"), 1), false},   // printer output is never asked about
    };
    for (const Case& c : cases) {
        // Each asking case runs once with No and once with Yes. The non-asking case stops after
        // one pass and clears the unused answer so it cannot leak into a later dialog.
        for (const ui::Answer answer : {ui::Answer::No, ui::Answer::Yes}) {
            dialogs.messages.clear();
            dialogs.answers = {answer};
            TestSystem sys;
            TMTSetupForm form(nullptr, "MANAGER", 0, "", sys);
            form.FormShow();
            const int result = c.pick(form);
            if (!c.asks) {
                EXPECT_TRUE(dialogs.messages.empty());
                EXPECT_EQ(result, QDialog::Accepted);
                dialogs.answers.clear();
                break;
            }
            ASSERT_EQ(dialogs.messages.size(), 1u);
            EXPECT_EQ(dialogs.messages[0].buttons, ui::Buttons::YesNo);
            // The question names the full path, starting "File " plus the output folder and ending
            // with the overwrite prompt.
            EXPECT_NE(dialogs.messages[0].text.find("  exists,\r\nDo you want to overwrite the file?"),
                      std::string::npos);
            EXPECT_EQ(dialogs.messages[0].text.rfind("File " + outDir.path().string(), 0), 0u);
            // No keeps the dialog open with nothing chosen.
            EXPECT_EQ(result == QDialog::Accepted, answer == ui::Answer::Yes);
        }
    }
}

// Each OK writes the chosen destination to PrtDeflts.ini, with 1 printer, 2 preview, 3 PDF, 4
// report file and 5 queue. The next dialog then opens on that destination, keeping only the folder
// of a file path.
TEST_F(ReportSystemTest, PrintDefaultsRoundTrip)
{
    // Each OK stores the choice; the next dialog opens on it.
    struct Case {
        std::function<int(TMTSetupForm&)> pick;
        const char* output;
        std::function<void(TMTSetupForm&)> check;
    };
    const Case cases[] = {
        {choose("printer"), "1", [](TMTSetupForm& f) { EXPECT_TRUE(f.PrinterRB->isChecked()); }},
        {choose("preview"), "2", [](TMTSetupForm& f) { EXPECT_TRUE(f.PreviewRB->isChecked()); }},
        {choose("pdf", "/no/such/pdfs/claim"), "3",
         [](TMTSetupForm& f) {
             EXPECT_TRUE(f.RB_PDF->isChecked());
             EXPECT_EQ(f.Edit_PDF->text(), "/no/such/pdfs/");   // only the folder is kept
             EXPECT_FALSE(f.OKBB->isEnabled());                   // no file name yet
         }},
        {choose("file", "/no/such/files/claim", 1), "4",
         [](TMTSetupForm& f) {
             EXPECT_TRUE(f.RadioButton1->isChecked());
             EXPECT_EQ(f.editFileName->text(), "/no/such/files/");
             EXPECT_EQ(f.cboxFormat->currentIndex(), 1);
         }},
        {choose("queue", "Tuesday"), "5", [](TMTSetupForm& f) {
             EXPECT_TRUE(f.FileRB->isChecked());
             EXPECT_TRUE(f.FileNameED->isEnabled());
             // The queue name box shows the proposed name passed to the form, not the name typed
             // last time.
             EXPECT_EQ(f.FileNameED->text(), "Proposed");   // the owner's name, not the last one
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output);
        // The fixture's ini persists across iterations, so each case also overwrites the previous
        // case's defaults.
        TestSystem sys;
        {
            // This form is scoped so it is destroyed before the stored defaults are read and the
            // next form opens.
            TMTSetupForm form(nullptr, "MANAGER", 0, "Proposed", sys);
            form.FormShow();
            ASSERT_EQ(c.pick(form), QDialog::Accepted);
        }
        EXPECT_EQ(defaults("PrintDefault_Output"), c.output);
        TMTSetupForm next(nullptr, "MANAGER", 0, "Proposed", sys);
        next.FormShow();
        c.check(next);
    }
    // The folder keys were last written by the PDF and file cases and are not changed by the later
    // queue case.
    EXPECT_EQ(defaults("PrintDefault_PDFFile"), "/no/such/pdfs/");
    EXPECT_EQ(defaults("PrintDefault_OutFile"), "/no/such/files/");
    EXPECT_EQ(defaults("PrintDefault_OF_Index"), "1");

    // The print screen's proposed file name follows the remembered folder.
    ini::TIniFile ini(programDir.path() / "PrtDeflts.ini");
    // The proposed name is joined to the remembered folder with a slash added: "/no/such/files"
    // and "Claim 12" give "/no/such/files/Claim 12".
    ini.WriteString("MANAGER", "PrintDefault_OutFileName", "Claim 12");
    ini.WriteString("MANAGER", "PrintDefault_OutFile", "/no/such/files");
    TestSystem sys;
    TMTSetupForm form(nullptr, "MANAGER", 0, "", sys);
    form.FormShow();
    EXPECT_EQ(form.editFileName->text(), "/no/such/files/Claim 12");
    // Without a remembered folder the proposed name is not used.
    ini.WriteString("MANAGER", "PrintDefault_OutFile", "");
    TMTSetupForm fresh(nullptr, "MANAGER", 0, "", sys);
    fresh.FormShow();
    // With an empty remembered folder, the edit falls back to the home directory plus "/".
    EXPECT_EQ(fresh.editFileName->text(), QDir::homePath() + "/");
    // Another user's section is not touched.
    EXPECT_EQ(ini.ReadString("OTHER", "PrintDefault_Output", "<none>"), "<none>");
}

// A QJN file and a queued job of the same report must hold identical bytes, and a queue row is
// opened only when the queue is chosen.
TEST_F(ReportSystemTest, QueueRowOnlyWhenTheQueueIsChosen)
{
    // The same job to a ".QJN" file and to the queue: the blob is the file's bytes.
    TestSystem sys;
    sys.user = choose("file", out("job"), 0);
    // The second RunReport argument becomes the row's UserID, as the run with 7 shows.
    sys.RunReport("MANAGER", 0);
    EXPECT_EQ(queue.opened, 0);
    const std::string qjn = readFile(outDir / "job.QJN");
    ASSERT_FALSE(qjn.empty());
    EXPECT_EQ(report::readStream(QByteArray::fromStdString(qjn)).pages.size(), 2u);

    sys.user = choose("queue", "Estimate for Smith");
    sys.RunReport("MANAGER", 7);
    EXPECT_EQ(sys.shownDefaultName, "XXXXXXXXXXXXXXXX");
    ASSERT_EQ(queue.posted, 1);
    EXPECT_EQ(queue.cancelled, 0);
    EXPECT_EQ(queue.blob.toStdString(), qjn);
    EXPECT_EQ(queue.name, "Estimate for Smith");
    EXPECT_EQ(queue.userId, 7);
    EXPECT_EQ(queue.date, QDate::currentDate());
    // The queue keeps no printer settings of its own.
    EXPECT_EQ(sys.SystemPrinter.Copies, 0);
    EXPECT_FALSE(sys.SystemPrinter.Collate);

    // A later run without the dialog goes to its own destination, not to the queue.
    sys.SystemSetups &= ~ssAllowSetup;
    sys.DefaultDest = ReportDest::File;
    sys.DoNativeOutput = false;
    sys.RenderObject = &PdfRendererInstance();
    sys.OutputFileName = out("upload.PDF");
    sys.RunReport("MANAGER", 0);
    EXPECT_EQ(queue.posted, 1);
    // The count stays at 1 because the dialog-less PDF run never calls the queue opener.
    EXPECT_EQ(queue.opened, 1);
    EXPECT_EQ(readFile(outDir / "upload.PDF").rfind("%PDF", 0), 0u);
}

// While the opener throws, printer, preview, PDF and PRN runs all complete without calling it.
TEST_F(ReportSystemTest, BrokenQueueDoesNotStopOtherDestinations)
{
    queueBroken = true;
    TestSystem sys;
    sys.user = choose("printer");
    sys.RunReport("MANAGER", 0);
    EXPECT_EQ(sys.printer->printed.size(), 1u);
    sys.user = choose("preview");
    sys.RunReport("MANAGER", 0);
    EXPECT_EQ(sys.previewed.size(), 1u);
    sys.user = choose("pdf", out("claim"));
    sys.RunReport("MANAGER", 0);
    EXPECT_EQ(readFile(outDir / "claim.PDF").rfind("%PDF", 0), 0u);
    sys.user = choose("file", out("claim"), 1);
    sys.RunReport("MANAGER", 0);
    EXPECT_EQ(readFile(outDir / "claim.PRN"), "%!PS fake");
    EXPECT_EQ(queue.opened, 0);

    // Chosen, a broken queue is the job's failure, and no row is left behind.
    sys.user = choose("queue", "Job");
    // Choosing the queue lets the opener's exception escape RunReport, and nothing is posted.
    EXPECT_THROW(sys.RunReport("MANAGER", 0), std::runtime_error);
    EXPECT_EQ(queue.posted, 0);
}

// Checks the messages for a queue without a blob field and for no queue opener, and that neither
// case throws.
TEST_F(ReportSystemTest, QueueWithoutATableOrBlobField)
{
    TestSystem sys;
    sys.user = choose("queue", "Job");

    // A string-typed MTFile makes the row unusable; the row is counted cancelled once and never
    // posted.
    queue.kinds["MTFile"] = QueueFieldKind::String;
    sys.RunReport("MANAGER", 0);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "BlobDataField must have a valid BlobField.");
    EXPECT_EQ(queue.posted, 0);
    EXPECT_EQ(queue.cancelled, 1);

    // With no opener at all, the run shows a message instead of throwing.
    SetReportQueueOpener({});
    sys.RunReport("MANAGER", 0);
    ASSERT_EQ(dialogs.messages.size(), 2u);
    EXPECT_EQ(dialogs.messages[1].text, "Must have a valid DataSource.");
}

// Removes all renderers, leaving PDF disabled, while the stored default still asks for PDF (3).
TEST_F(ReportSystemTest, PdfWithoutRendererIsRefused)
{
    auto& list = RegisteredRenderers();
    // The list is restored right after RunReport and before any ASSERT, so an early return cannot
    // leave later tests with no renderers.
    const auto saved = list;
    list.clear();
    ini::TIniFile(programDir.path() / "PrtDeflts.ini").WriteInteger("MANAGER", "PrintDefault_Output", 3);

    TestSystem sys;
    sys.user = [&](TMTSetupForm& f) {
        EXPECT_FALSE(f.RB_PDF->isEnabled());
        EXPECT_FALSE(f.RB_PDF->isChecked());   // the remembered choice is not offered
        // Checked all the same (from code), OK still refuses it.
        f.RB_PDF->setChecked(true);
        f.Edit_PDF->setText(out("claim"));
        f.OKBBClick();
        // A refused OK leaves the result unaccepted; this function then rejects, so the run ends
        // without output.
        EXPECT_NE(f.result(), QDialog::Accepted);   // the dialog stays open
        return QDialog::Rejected;
    };
    sys.RunReport("MANAGER", 0);
    list = saved;
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].icon, ui::Icon::Error);
    EXPECT_EQ(dialogs.messages[0].text, kNoPdfRenderer);
    EXPECT_FALSE(std::filesystem::exists(outDir / "claim.PDF"));

    // Nor does a run without the dialog put the report stream under a PDF name.
    sys.SystemSetups &= ~ssAllowSetup;
    sys.DefaultDest = ReportDest::File;
    sys.DoNativeOutput = false;
    sys.RenderObject = nullptr;
    sys.OutputFileName = out("upload.pdf");
    sys.RunReport("MANAGER", 0);
    ASSERT_EQ(dialogs.messages.size(), 2u);
    EXPECT_EQ(dialogs.messages[1].text, kNoPdfRenderer);
    EXPECT_FALSE(std::filesystem::exists(outDir / "upload.pdf"));
}

// A rejected dialog marks the job aborted, and nothing is previewed, printed or queued.
TEST_F(ReportSystemTest, CancelRunsNothing)
{
    TestSystem sys;
    sys.user = [](TMTSetupForm& f) {
        f.reject();
        return f.result();
    };
    sys.RunReport("MANAGER", 0);
    EXPECT_TRUE(sys.Aborted);
    EXPECT_TRUE(sys.previewed.empty());
    EXPECT_TRUE(sys.printer->printed.empty());
    EXPECT_EQ(queue.opened, 0);
}

// Copies, collate and duplex from the dialog reach the printer's options; checking duplex on a
// simplex setting picks Vertical.
TEST_F(ReportSystemTest, PrinterSettingsFromTheDialog)
{
    TestSystem sys;
    sys.user = [](TMTSetupForm& f) {
        f.PrinterRB->click();
        f.CopiesED->setText("3");
        f.CollateCK->setChecked(true);
        f.DuplexCK->setChecked(true);
        f.OKBBClick();
        return f.result();
    };
    sys.RunReport("MANAGER", 0);
    ASSERT_EQ(sys.printer->printed.size(), 1u);
    EXPECT_EQ(sys.printer->lastOptions.copies, 3);
    EXPECT_TRUE(sys.printer->lastOptions.collate);
    EXPECT_TRUE(sys.printer->lastOptions.duplex);
    EXPECT_EQ(sys.SystemPrinter.Duplex, DuplexMode::Vertical);

    // Checked duplex keeps a duplex mode other than simplex.
    sys.SystemPrinter.Duplex = DuplexMode::Horizontal;
    sys.RunReport("MANAGER", 0);
    EXPECT_EQ(sys.SystemPrinter.Duplex, DuplexMode::Horizontal);

    // A printer that prints one side only: the job goes one-sided and the status says so.
    sys.printer->bothSides = false;
    QStringList seen;
    sys.printer->onPagePrinted = [&] { seen << sys.StatusText(); };
    sys.RunReport("MANAGER", 0);
    ASSERT_EQ(sys.printer->printed.size(), 3u);
    EXPECT_FALSE(sys.printer->lastOptions.duplex);
    EXPECT_EQ(sys.printer->lastOptions.copies, 3);
    ASSERT_FALSE(seen.isEmpty());
    EXPECT_EQ(seen.front(), QString("Printing page 1\n") + kOneSidedNote);
}

// Whether the status window shows the whole of its text: every line inside the label, the
// label inside the window.
::testing::AssertionResult showsAllOfItsText(const TDBReportSystem& sys)
{
    // Takes the first QLabel child of the status window and measures the text's bounding box with
    // the label's own alignment inside its contents rect. It fails if that box does not fit the
    // label or the label does not fit the window, and the failure message gives both sizes.
    QWidget* window = sys.StatusWindow();
    const auto* label = window ? window->findChild<QLabel*>() : nullptr;
    if (!label)
        return ::testing::AssertionFailure() << "no status window";
    const QRect room = label->contentsRect();
    const QRect need = label->fontMetrics().boundingRect(room, int(label->alignment()), label->text());
    if (!room.contains(need) || !window->rect().contains(label->geometry()))
        return ::testing::AssertionFailure()
               << label->text().toStdString() << ": needs " << need.width() << "x" << need.height() << " at "
               << need.x() << "," << need.y() << ", the label has " << room.width() << "x" << room.height()
               << ", the window " << window->width() << "x" << window->height();
    return ::testing::AssertionSuccess();
}

// 119 NewPage calls make a 120-page job, so page numbers run through one, two and three digits.
// The check runs once per generated page through OnNewPage and once per printed page, 120 + 120 =
// 240 times.
TEST_F(ReportSystemTest, EveryStatusTextFitsTheStatusWindow)
{
    // Page numbers of one to three digits, and the one-sided note of a duplex job on a
    // printer that prints one side only.
    TestSystem sys;
    sys.printer->bothSides = false;
    sys.OnPrint = [](report::TBaseReport& r) {
        for (int page = 1; page < 120; ++page)
            r.NewPage();
    };
    int checked = 0;
    QStringList texts;
    auto check = [&] {
        ++checked;
        texts << sys.StatusText();
        EXPECT_TRUE(showsAllOfItsText(sys));
    };
    sys.OnNewPage = [&](report::TBaseReport&) { check(); };
    sys.printer->onPagePrinted = check;
    sys.user = [](TMTSetupForm& f) {
        f.PrinterRB->click();
        f.DuplexCK->setChecked(true);
        f.OKBBClick();
        return f.result();
    };
    sys.RunReport("MANAGER", 0);
    EXPECT_EQ(checked, 240);
    EXPECT_TRUE(texts.contains("Generating page 120"));
    // The note once, on a line of its own under the page count.
    EXPECT_TRUE(texts.contains(QString("Printing page 24\n") + kOneSidedNote));
    // The last status text, for page 120, carries the one-sided note exactly once.
    EXPECT_EQ(texts.back().count(kOneSidedNote), 1);
}

// Three pages give three "Generating" texts in OnNewPage, then three "Printing" texts from the
// printer hook, in that order.
TEST_F(ReportSystemTest, StatusWindowCountsThePagesWhileTheJobIsMadeAndPrinted)
{
    TestSystem sys;
    sys.OnPrint = [](report::TBaseReport& r) {
        r.Print("one");
        r.NewPage();
        r.Print("two");
        r.NewPage();
        r.Print("three");
    };
    QStringList seen;
    QString windowTitle;
    sys.OnNewPage = [&](report::TBaseReport&) {
        seen << sys.StatusText();
        if (sys.StatusWindow())
            windowTitle = sys.StatusWindow()->windowTitle();
    };
    sys.printer->onPagePrinted = [&] { seen << sys.StatusText(); };
    sys.user = choose("printer");
    sys.RunReport("MANAGER", 0);
    ASSERT_EQ(sys.printer->printed.size(), 1u);
    EXPECT_EQ(sys.printer->printed[0].pages.size(), 3u);
    // "Generating page 1" appears, so OnNewPage also fires for the first page and not only on
    // NewPage calls.
    EXPECT_EQ(seen, (QStringList{"Generating page 1", "Generating page 2", "Generating page 3", "Printing page 1",
                                 "Printing page 2", "Printing page 3"}));
    EXPECT_EQ(windowTitle, "Report Status");
    EXPECT_EQ(sys.printer->lastOptions.title, "ReportPrinter Report");
    // Gone once the job is done.
    EXPECT_EQ(sys.StatusWindow(), nullptr);
}

// A renderer receives the job's title as its third argument; this one captures it in pdfTitle.
TEST_F(ReportSystemTest, FilesCarryTheJobsTitle)
{
    TestSystem sys;
    QString pdfTitle;
    // The local renderer stores a reference, so pdfTitle must outlive the run, which it does
    // within this test.
    class TitleRenderer : public TRenderer {
    public:
        explicit TitleRenderer(QString& t) : title(t) {}
        std::string DisplayName() const override { return "Adobe Acrobat (PDF)"; }
        void Render(const report::Document&, const QString& path, const QString& t) const override
        {
            title = t;
            writeFile(path.toStdString(), "%PDF");
        }
        QString& title;
    } renderer(pdfTitle);
    sys.RenderObject = &renderer;
    sys.DoNativeOutput = false;
    // Zero setup flags also clear ssAllowSetup, so no dialog is shown and the File destination is
    // used directly.
    sys.SystemSetups = 0;
    sys.DefaultDest = ReportDest::File;
    sys.OutputFileName = out("job.pdf");
    sys.RunReport("MANAGER", 0);
    EXPECT_EQ(pdfTitle, "ReportPrinter Report");
}

// UsesFiler is true for preview, for printer output only with soUseFiler or when the copies exceed
// the printer's maximum (2 > 1; 1 of 1 is not), and for files only when the output is not native.
TEST(ReportSystemRules, UsesFiler)
{
    struct Case {
        ReportDest dest;
        unsigned options;
        bool native;
        int copies, maxCopies;
        bool expected;
    };
    const Case cases[] = {
        {ReportDest::Preview, 0, true, 1, 99, true},
        {ReportDest::Printer, 0, true, 1, 99, false},
        {ReportDest::Printer, soUseFiler, true, 1, 99, true},
        {ReportDest::Printer, 0, true, 2, 1, true},    // the printer cannot make the copies
        {ReportDest::Printer, 0, true, 1, 1, false},
        {ReportDest::File, 0, true, 1, 99, false},
        {ReportDest::File, 0, false, 1, 99, true},
    };
    for (const Case& c : cases) {
        TestSystem sys;
        sys.printer->maxCopies = c.maxCopies;
        sys.ReportDestination = c.dest;
        sys.SystemOptions = c.options;
        sys.DoNativeOutput = c.native;
        sys.SystemPrinter.Copies = c.copies;
        EXPECT_EQ(sys.UsesFiler(), c.expected);
    }
}

// --- "Queue.db" on disk -----------------------------------------------------------------

class ReportQueueTableTest : public ReportSystemTest {
protected:
    // The base SetUp runs first, so the program folder is set and the fake opener is replaced; the
    // base TearDown later clears this opener too.
    void SetUp() override
    {
        ReportSystemTest::SetUp();
        SetReportQueueOpener(ParadoxReportQueue([this] { return dbDir.path(); }));
    }
    void createQueue()
    {
        // Column order fixes the row indices the tests read: QueueID 0, MTDate 1, MTTime 2, UserID
        // 3, MTFile 4 and MTName 5, with MTName 10 characters wide.
        paradox::TableWriter::create(
            (dbDir.path() / "QUEUE.DB").string(),
            paradox::TableSpec()
                .field("QueueID", paradox::FieldType::AutoInc)
                .field("MTDate", paradox::FieldType::Date)
                .field("MTTime", paradox::FieldType::Time)
                .field("UserID", paradox::FieldType::Long)
                .field("MTFile", paradox::FieldType::Binary, 1)
                .field("MTName", paradox::FieldType::Alpha, 10)
                .key(1));
    }
    ScratchDir dbDir;
};

// The queued row's blob equals the QJN written by the same report, the name is cut to MTName's 10
// characters, and the date is stored as a day number.
TEST_F(ReportQueueTableTest, QueuedJobIsARowOfTheTable)
{
    createQueue();
    TestSystem sys;
    sys.user = choose("file", out("job"), 0);
    sys.RunReport("MANAGER", 0);
    sys.user = choose("queue", "Estimate for Smith");
    sys.RunReport("MANAGER", 3);

    const paradox::Table table((dbDir.path() / "QUEUE.DB").string());
    ASSERT_EQ(table.rowCount(), 1u);
    const paradox::Row row = table.row(0);
    EXPECT_EQ(table.readBlob(4, row[4]), readFile(outDir / "job.QJN"));
    EXPECT_EQ(row[5].text(), "Estimate f");   // cut to the field's width
    EXPECT_EQ(row[3].integer(), 3);
    const QDate today = QDate::currentDate();
    EXPECT_EQ(row[1].integer(), paradox::dayNumberFromCivil(today.year(), today.month(), today.day()));
    EXPECT_FALSE(row[2].isNull());
}

// A missing or locked queue table fails only the queued job: PDF and preview runs still complete.
TEST_F(ReportQueueTableTest, MissingOrLockedQueueOnlyMattersForTheQueue)
{
    TestSystem sys;
    sys.user = choose("pdf", out("claim"));
    sys.RunReport("MANAGER", 0);                     // no Queue.db at all
    EXPECT_EQ(readFile(outDir / "claim.PDF").rfind("%PDF", 0), 0u);
    sys.user = choose("queue", "Job");
    // With no QUEUE.DB at all, a queued job throws paradox::Error.
    EXPECT_THROW(sys.RunReport("MANAGER", 0), paradox::Error);

    createQueue();
    // This writer holds the table open as another user would, for the rest of the test.
    paradox::TableWriter otherUser((dbDir.path() / "QUEUE.DB").string());
    sys.user = choose("preview");
    sys.RunReport("MANAGER", 0);                     // locked by another writer
    EXPECT_EQ(sys.previewed.size(), 1u);
    sys.user = choose("queue", "Job");
    try {
        sys.RunReport("MANAGER", 0);
        ADD_FAILURE() << "a locked queue must fail the queued job";
    } catch (const paradox::Error& e) {
        EXPECT_EQ(e.kind(), paradox::Error::Kind::Locked);
    }
    // The failed queued job left no row, counted through the other writer's open table.
    EXPECT_EQ(otherUser.table().rowCount(), 0u);
}

// The tests' offscreen platform shows a window at once; a display server maps and exposes it
// only through the event loop, which the job holds.
TEST(ReportSystemDisplay, TheStatusWindowShowsThePageCountOnARealDisplay)
{
    // The test is skipped where xvfb-run cannot be found on the PATH.
    const QString xvfbRun = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
    if (xvfbRun.isEmpty())
        GTEST_SKIP() << "xvfb-run is missing: the status window is not checked on a real display";
    QProcess probe;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Forcing xcb and dropping WAYLAND_DISPLAY makes the probe use the X server that xvfb-run
    // starts; "-a" picks a free display number and "-s" passes the screen size to that server.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    probe.setProcessEnvironment(env);
    probe.setProcessChannelMode(QProcess::MergedChannels);
    probe.start(xvfbRun, {QStringLiteral("-a"), QStringLiteral("-s"), QStringLiteral("-screen 0 1024x768x24"),
                          QStringLiteral(STATUS_WINDOW_PROBE)});
    // The probe gets up to two minutes; a hang fails the test here.
    ASSERT_TRUE(probe.waitForFinished(120000));
    const QString output = QString::fromLocal8Bit(probe.readAll());
    EXPECT_EQ(probe.exitStatus(), QProcess::NormalExit);
    // A non-zero exit fails the test and prints the probe's merged output.
    EXPECT_EQ(probe.exitCode(), 0) << output.toStdString();
}
