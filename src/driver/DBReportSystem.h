// The report system every report job of the program runs through: it asks the user where the
// job goes (TMTSetupForm), runs the owner's page events into a report::Document and sends that
// to the printer, the preview, a PDF file, a report file (".QJN" report stream or ".PRN"
// printer output) or the report queue, a row of "Queue.db" whose blob is the report stream.
//
// The owner sets the page events, titles and options and calls RunReport once per job; it may
// run many jobs. The queue table is opened only when this run's dialog chose the queue, so a
// missing or locked "Queue.db" never stands in the way of the other destinations.
// UI thread only.
#pragma once

#include "platform/report/ReportOutput.h"
#include "platform/report/TBaseReport.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QTime>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QWidget;
class TMTSetupForm;

// Destinations of a run.
enum class ReportDest { Preview = 0, Printer = 1, File = 2 };

// What the setup dialog lets the user change (SystemSetups), summed.
enum : unsigned {
    ssAllowSetup = 1,
    ssAllowCopies = 2,
    ssAllowCollate = 4,
    ssAllowDuplex = 8,
    ssAllowDestPreview = 16,
    ssAllowDestPrinter = 32,
    ssAllowDestFile = 64,
    ssAllowPrinterSetup = 128,
    ssAllowPreviewSetup = 256,
    ssAllowAll = 511,
};

// SystemOptions.
enum : unsigned { soUseFiler = 1 };

enum class DuplexMode { Simplex, Vertical, Horizontal };

// The job settings of the system's printer.
struct TSystemPrinter {
    int Copies = 1;
    bool Collate = false;
    DuplexMode Duplex = DuplexMode::Simplex;
};

// A renderer registered with the engine: turns a finished job into a file of its format.
class TRenderer {
public:
    virtual ~TRenderer() = default;
    virtual std::string DisplayName() const = 0;
    virtual bool Active() const { return true; }
    // Throws report::ReportError (Io) when the file cannot be written.
    virtual void Render(const report::Document& doc, const QString& path,
                        const QString& title) const = 0;
};

// The registered renderers in registration order. Ours holds the PDF renderer, which the
// setup dialog recognises by its display name "Adobe Acrobat (PDF)" and offers as "PDF".
std::vector<TRenderer*>& RegisteredRenderers();
TRenderer& PdfRendererInstance();

// The printer the jobs go to: its list of printers, the selected one, its setup dialog, and
// the printing itself.
class TPrinterDevice {
public:
    virtual ~TPrinterDevice() = default;
    virtual std::vector<std::string> Printers() const = 0;
    virtual std::string DeviceName() const = 0;
    virtual std::string PortName() const = 0;
    // Copies the driver can make by itself.
    virtual int MaxCopies() const = 0;
    // The printer's own setup dialog; false when cancelled.
    virtual bool PrinterSetup(QWidget* parent) = 0;
    // Paper and unprintable border of the selected printer.
    virtual report::JobSettings JobSettings() const = 0;
    virtual void Print(const report::Document& doc, const report::PrintOptions& options) = 0;
    // The printer's own language into a file (".PRN"): PostScript.
    virtual void PrintToFile(const report::Document& doc, const QString& path,
                             const QString& title) = 0;
    // Why the selected printer cannot take a job now (it is not there, none is installed),
    // naming it; empty when it can.
    virtual std::string Unavailable() { return {}; }
    // The selected printer prints on both sides of the sheet.
    virtual bool PrintsBothSides() const { return true; }
};

// The message of a PDF asked for with no PDF renderer registered.
extern const char* const kNoPdfRenderer;

// The system's printers through Qt, on the system's default printer, or on the one named.
// While the selected printer is not installed (deleted, or none was there when the device
// was made) the device follows the system's default printer, when there is one.
std::unique_ptr<TPrinterDevice> MakeSystemPrinterDevice(const std::string& printerName = {});

// The status window's second line during a duplex job on a printer that prints one side only.
extern const char* const kOneSidedNote;

// --- The report queue -----------------------------------------------------------------------

enum class QueueFieldKind { Blob, String, Other };

// A new row of "Queue.db", appended and not yet posted; destroying it unposted cancels it.
class TQueueRow {
public:
    virtual ~TQueueRow() = default;
    // The kind of the named field (names match without regard to case); nothing when absent.
    virtual std::optional<QueueFieldKind> FieldKind(std::string_view name) const = 0;
    virtual void SetBlob(std::string_view name, const QByteArray& bytes) = 0;
    virtual void SetString(std::string_view name, const std::string& cp1252) = 0;
    virtual void SetDate(std::string_view name, const QDate& date) = 0;
    virtual void SetTime(std::string_view name, const QTime& time) = 0;
    virtual void SetInteger(std::string_view name, int value) = 0;
    // Throws the dataset layer's errors.
    virtual void Post() = 0;
    virtual void Cancel() = 0;
};

// Opens "Queue.db" of the claims database folder and appends a row; throws when the table
// cannot be opened or appended to. The mounting installs the one over the claim tables.
using ReportQueueOpener = std::function<std::unique_ptr<TQueueRow>()>;
void SetReportQueueOpener(ReportQueueOpener opener);
const ReportQueueOpener& ReportQueueOpenerHook();

// --- The report system ------------------------------------------------------------------

class TDBReportSystem {
public:
    // Modes of the setup handler.
    enum class SetupMode { Create, Show, Wait, Free };

    TDBReportSystem();
    virtual ~TDBReportSystem();
    TDBReportSystem(const TDBReportSystem&) = delete;
    TDBReportSystem& operator=(const TDBReportSystem&) = delete;

    // Page events of the job (report::ReportJob's order).
    std::function<void(report::TBaseReport&)> OnPrint;
    std::function<void(report::TBaseReport&)> OnNewPage;
    std::function<void(report::TBaseReport&)> OnPrintHeader;
    std::function<void(report::TBaseReport&)> OnPrintFooter;

    // Queue fields and the proposed job name; RunReport makes an empty DefaultName sixteen X.
    std::string tempfile;   // not used
    std::string BLOBDataField = "MTFile";
    std::string JobDataField = "MTName";
    std::string DefaultName;

    std::string TitleSetup = "Report Setup";
    std::string TitleStatus = "Report Status";
    std::string TitlePreview = "Report Preview";
    // The status window's texts while the pages are made and while they print; "%p" stands for
    // the page number.
    std::string StatusFormat = "Generating page %p";
    std::string PrinterStatusFormat = "Printing page %p";
    // The job's title: the printer's job name and the title of PDF and ".PRN" files.
    std::string TitlePrint = "ReportPrinter Report";

    ReportDest DefaultDest = ReportDest::Preview;
    ReportDest ReportDestination = ReportDest::Preview;
    bool DoNativeOutput = true;
    TRenderer* RenderObject = nullptr;
    QString OutputFileName;
    bool Aborted = false;
    unsigned SystemSetups = ssAllowAll;
    unsigned SystemOptions = 0;
    TSystemPrinter SystemPrinter;

    // The printer; the system's own unless replaced (tests).
    TPrinterDevice& Printer();
    void SetPrinter(std::unique_ptr<TPrinterDevice> printer);

    // Shows a finished job; the default opens a modal preview window.
    std::function<void(const report::Document&, const std::string& title)> PreviewHandler;

    // Runs one job to the destination chosen in the setup dialog (or DefaultDest when the
    // dialog is not allowed). Failures of the job, the outputs and the queue raise.
    void RunReport(const std::string& SetupSection, int UserId);
    // 1 when the job went to the queue, else 2.
    int ExecuteReport();
    // The job's report stream into the queue row's blob, the job name into its name field.
    void ExecuteToBlob(TQueueRow& row);
    // Whether the job passes through the engine's page store before its output (every job does
    // here: the Document is that store).
    bool UsesFiler() const;

    // The status window while a job makes or prints its pages, else null. The owner's new-page
    // handler brings it to the front.
    QWidget* StatusWindow() const;
    // Its text ("Generating page 2"); empty without a window.
    QString StatusText() const;

    bool QueueChosen() const { return m_queueChosen; }
    const std::string& SetupSection() const { return m_setupSection; }
    int UserId() const { return m_userId; }

protected:
    virtual void DoOverrideSetup(SetupMode mode);
    // Shows the dialog modally and returns its result (QDialog::Accepted or Rejected).
    virtual int ExecSetupForm(TMTSetupForm& form);

private:
    report::Document generate();
    void deliver(const report::Document& doc);
    void showStatus(const std::string& format, int page);
    void paintStatus();
    void closeStatus();

    std::string m_setupSection;
    int m_userId = 0;
    bool m_queueChosen = false;
    TMTSetupForm* m_setupForm = nullptr;
    std::unique_ptr<QWidget> m_status;
    // The new status window has not yet been given its time to be mapped.
    bool m_statusMapWait = false;
    std::unique_ptr<TPrinterDevice> m_printer;
};
