#include "driver/DBReportSystem.h"

#include "driver/MTSetupForm.h"
#include "platform/report/PreviewWidget.h"
#include "platform/report/ReportError.h"
#include "platform/report/ReportStream.h"
#include "platform/text/Cp1252.h"
#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDialog>
#include <QLabel>
#include <QLayout>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QThread>
#include <QVBoxLayout>
#include <QWindow>

const char* const kNoPdfRenderer = "PDF output is not available: no PDF renderer is installed.";
const char* const kOneSidedNote = "(one-sided: the printer cannot print duplex)";

namespace {

// How long the first page waits for the display server to map the status window.
constexpr int kStatusMapWaitMs = 500;

class PdfRenderer : public TRenderer {
public:
    std::string DisplayName() const override { return "Adobe Acrobat (PDF)"; }
    void Render(const report::Document& doc, const QString& path,
                const QString& title) const override
    {
        report::savePdf(path, doc, title);
    }
};

class QtPrinterDevice : public TPrinterDevice {
public:
    explicit QtPrinterDevice(const std::string& name) : m_name(text::toQString(name))
    {
        if (m_name.isEmpty()) {
            const QPrinterInfo info = QPrinterInfo::defaultPrinter();
            if (!info.isNull())
                m_name = info.printerName();
        }
        // Qt keeps no name of a printer that is not installed: ours is what the user chose.
        m_printer.setPrinterName(m_name);
    }

    std::vector<std::string> Printers() const override
    {
        std::vector<std::string> names;
        for (const QString& name : QPrinterInfo::availablePrinterNames())
            names.push_back(text::fromQString(name));
        return names;
    }
    std::string DeviceName() const override
    {
        follow();
        return text::fromQString(m_name);
    }
    std::string PortName() const override
    {
        follow();
        return text::fromQString(QPrinterInfo::printerInfo(m_name).location());
    }
    int MaxCopies() const override { return m_printer.supportsMultipleCopies() ? 9999 : 1; }
    bool PrinterSetup(QWidget* parent) override
    {
        follow();
        QPrintDialog dialog(&m_printer, parent);
        const bool accepted = dialog.exec() == QDialog::Accepted;
        if (accepted)
            m_name = m_printer.printerName();
        return accepted;
    }
    report::JobSettings JobSettings() const override
    {
        return report::printerJobSettings(m_printer);
    }
    void Print(const report::Document& doc, const report::PrintOptions& options) override
    {
        report::printDocument(doc, m_printer, options);
    }
    void PrintToFile(const report::Document& doc, const QString& path,
                     const QString& title) override
    {
        report::savePostScript(path, doc, title);
    }
    // The printer the user saw chosen is not swapped for another here: gone, it is named.
    std::string Unavailable() override
    {
        if (m_name.isEmpty())
            follow();
        if (m_name.isEmpty())
            return "Cannot print: no printer is installed.";
        if (!QPrinterInfo::availablePrinterNames().contains(m_name))
            return "Cannot print: the printer \"" + text::fromQString(m_name) + "\" is not installed.";
        return {};
    }
    bool PrintsBothSides() const override
    {
        const QPrinterInfo info = QPrinterInfo::printerInfo(m_name);
        if (info.isNull())
            return true;   // nothing known: the request stands
        for (const QPrinter::DuplexMode mode : info.supportedDuplexModes())
            if (mode != QPrinter::DuplexNone)
                return true;
        return false;
    }

private:
    // The selection as shown to the user: the chosen printer while it is installed, else the
    // system's default (a queue deleted meanwhile, or one installed after the program started).
    void follow() const
    {
        if (!m_name.isEmpty() && QPrinterInfo::availablePrinterNames().contains(m_name))
            return;
        const QPrinterInfo fallback = QPrinterInfo::defaultPrinter();
        if (fallback.isNull() || fallback.printerName() == m_name)
            return;
        m_name = fallback.printerName();
        m_printer.setPrinterName(m_name);
    }

    mutable QString m_name;
    mutable QPrinter m_printer;
};

ReportQueueOpener& queueOpener()
{
    static ReportQueueOpener opener;
    return opener;
}

void showPreview(const report::Document& doc, const std::string& title)
{
    QDialog window(QApplication::activeWindow());
    window.setWindowTitle(text::toQString(title));
    auto* preview = new report::PreviewWidget(&window);
    preview->setDocument(doc);
    (new QVBoxLayout(&window))->addWidget(preview);
    report::PreviewWidget::fitWindow(window, QSize(900, 1000));
    window.exec();
}

}  // namespace

std::vector<TRenderer*>& RegisteredRenderers()
{
    static std::vector<TRenderer*> renderers{&PdfRendererInstance()};
    return renderers;
}

TRenderer& PdfRendererInstance()
{
    static PdfRenderer renderer;
    return renderer;
}

std::unique_ptr<TPrinterDevice> MakeSystemPrinterDevice(const std::string& printerName)
{
    return std::make_unique<QtPrinterDevice>(printerName);
}

void SetReportQueueOpener(ReportQueueOpener opener)
{
    queueOpener() = std::move(opener);
}

const ReportQueueOpener& ReportQueueOpenerHook()
{
    return queueOpener();
}

TDBReportSystem::TDBReportSystem() : PreviewHandler(showPreview) {}

TDBReportSystem::~TDBReportSystem()
{
    delete m_setupForm;
}

QWidget* TDBReportSystem::StatusWindow() const
{
    return m_status.get();
}

QString TDBReportSystem::StatusText() const
{
    const auto* label = m_status ? m_status->findChild<QLabel*>() : nullptr;
    return label ? label->text() : QString();
}

void TDBReportSystem::showStatus(const std::string& format, int page)
{
    if (!m_status) {
        // The job runs on the user-interface thread: this window is its only feedback.
        auto* window = new QDialog(QApplication::activeWindow());
        window->setWindowTitle(text::toQString(TitleStatus));
        window->setModal(false);
        auto* label = new QLabel(window);
        label->setMinimumWidth(240);
        label->setAlignment(Qt::AlignCenter);
        (new QVBoxLayout(window))->addWidget(label);
        m_status.reset(window);
        m_statusMapWait = true;
    }
    QString status = text::toQString(format);
    status.replace(QLatin1String("%p"), QString::number(page));
    m_status->findChild<QLabel*>()->setText(status);
    // The window takes the size its text needs: a longer text than the one it was made for (a
    // note, a page number of more digits) widens it. It never shrinks during a job, so it does
    // not jump about from page to page.
    QLayout* layout = m_status->layout();
    layout->activate();
    const bool fresh = !m_status->isVisible();
    const QSize hint = layout->totalSizeHint();
    const QSize need = fresh ? hint : m_status->size().expandedTo(hint);
    if (need != m_status->size())
        m_status->resize(need);
    if (fresh)
        m_status->show();
    paintStatus();
}

void TDBReportSystem::paintStatus()
{
    // The job keeps the event loop until it ends, so a display server would never see the
    // window mapped or painted. Its window-system events (expose, paint) are let through here;
    // user input waits, so nothing re-enters the run.
    constexpr auto kWindowEvents = QEventLoop::ExcludeUserInputEvents;
    QCoreApplication::processEvents(kWindowEvents);
    QWindow* handle = m_status->windowHandle();
    if (m_statusMapWait && handle && !handle->isExposed()) {
        // A new window is mapped by the display server: wait a little for it, once a job. A
        // window minimised or covered later is not waited for: it would cost every page.
        QDeadlineTimer deadline(kStatusMapWaitMs);
        while (!handle->isExposed() && !deadline.hasExpired()) {
            QThread::msleep(2);
            QCoreApplication::processEvents(kWindowEvents);
        }
    }
    m_statusMapWait = false;
    m_status->repaint();
    QCoreApplication::processEvents(kWindowEvents);
}

void TDBReportSystem::closeStatus()
{
    m_status.reset();
}

TPrinterDevice& TDBReportSystem::Printer()
{
    if (!m_printer)
        m_printer = MakeSystemPrinterDevice();
    return *m_printer;
}

void TDBReportSystem::SetPrinter(std::unique_ptr<TPrinterDevice> printer)
{
    m_printer = std::move(printer);
}

void TDBReportSystem::RunReport(const std::string& SetupSection, int UserId)
{
    m_setupSection = SetupSection;
    m_userId = UserId;
    if (DefaultName.empty())
        DefaultName = "XXXXXXXXXXXXXXXX";
    ExecuteReport();
}

int TDBReportSystem::ExecuteReport()
{
    ReportDestination = DefaultDest;
    Aborted = false;
    m_queueChosen = false;
    if (SystemSetups & ssAllowSetup) {
        DoOverrideSetup(SetupMode::Create);
        try {
            DoOverrideSetup(SetupMode::Show);
            DoOverrideSetup(SetupMode::Wait);
        } catch (...) {
            DoOverrideSetup(SetupMode::Free);
            throw;
        }
        DoOverrideSetup(SetupMode::Free);
    }
    if (Aborted)
        return 2;

    if (ReportDestination == ReportDest::File && m_queueChosen) {
        // The queue table is opened here and nowhere else: only a queued job needs it.
        const ReportQueueOpener& opener = queueOpener();
        if (!opener) {
            ui::showError("Must have a valid DataSource.");
            return 2;
        }
        std::unique_ptr<TQueueRow> row = opener();
        if (!row) {
            ui::showError("Must have a valid DataSource.");
            return 2;
        }
        if (row->FieldKind(BLOBDataField) != QueueFieldKind::Blob) {
            row->Cancel();
            ui::showError("BlobDataField must have a valid BlobField.");
            return 2;
        }
        try {
            ExecuteToBlob(*row);
        } catch (...) {
            row->Cancel();
            throw;
        }
        if (Aborted) {
            row->Cancel();
            return 2;
        }
        const QDateTime now = QDateTime::currentDateTime();
        row->SetDate("MTDate", now.date());
        row->SetTime("MTTime", now.time());
        row->SetInteger("UserID", m_userId);
        row->Post();
        return 1;
    }

    if (ReportDestination == ReportDest::Printer) {
        // Looked up before anything is built: a printer that is not there fails the job now,
        // by name, not after every page has been made.
        if (const std::string why = Printer().Unavailable(); !why.empty())
            throw report::ReportError(report::ReportError::Kind::Io, why);
    }
    const report::Document doc = generate();
    deliver(doc);
    return 2;
}

void TDBReportSystem::ExecuteToBlob(TQueueRow& row)
{
    Aborted = true;
    const report::Document doc = generate();
    closeStatus();
    row.SetBlob(BLOBDataField, report::writeStream(doc));
    if (row.FieldKind(JobDataField) == QueueFieldKind::String)
        row.SetString(JobDataField, text::fromQString(OutputFileName));
    Aborted = false;
}

bool TDBReportSystem::UsesFiler() const
{
    const bool printerCannotCopy =
        m_printer && m_printer->MaxCopies() <= 1 && SystemPrinter.Copies > 1;
    return ReportDestination == ReportDest::Preview || (SystemOptions & soUseFiler) ||
           printerCannotCopy || (ReportDestination == ReportDest::File && !DoNativeOutput);
}

void TDBReportSystem::DoOverrideSetup(SetupMode mode)
{
    switch (mode) {
    case SetupMode::Create:
        delete m_setupForm;
        m_setupForm = new TMTSetupForm(QApplication::activeWindow(), m_setupSection, m_userId,
                                       DefaultName, *this);
        break;
    case SetupMode::Show:
        m_setupForm->PreviewSetup = false;
        Aborted = ExecSetupForm(*m_setupForm) != QDialog::Accepted;
        m_queueChosen = m_setupForm->QueueChosen;
        break;
    case SetupMode::Wait:
        break;
    case SetupMode::Free:
        delete m_setupForm;
        m_setupForm = nullptr;
        break;
    }
}

int TDBReportSystem::ExecSetupForm(TMTSetupForm& form)
{
    return form.exec();
}

report::Document TDBReportSystem::generate()
{
    report::ReportJob job;
    // Laid out for the selected printer wherever it goes, so the preview shows the print.
    if (!Printer().Printers().empty())
        job.settings = Printer().JobSettings();
    job.OnPrint = OnPrint;
    job.OnNewPage = [this](report::TBaseReport& report) {
        showStatus(StatusFormat, report.CurrentPage());
        if (OnNewPage)
            OnNewPage(report);
    };
    job.OnPrintHeader = OnPrintHeader;
    job.OnPrintFooter = OnPrintFooter;
    try {
        return job.run();
    } catch (...) {
        closeStatus();
        throw;
    }
}

void TDBReportSystem::deliver(const report::Document& doc)
{
    const QString title = text::toQString(TitlePrint);
    struct CloseStatus {
        TDBReportSystem& system;
        ~CloseStatus() { system.closeStatus(); }
    } closeAfter{*this};
    switch (ReportDestination) {
    case ReportDest::Preview:
        closeStatus();
        if (PreviewHandler)
            PreviewHandler(doc, TitlePreview);
        break;
    case ReportDest::Printer: {
        report::PrintOptions options;
        options.copies = SystemPrinter.Copies < 1 ? 1 : SystemPrinter.Copies;
        options.collate = SystemPrinter.Collate;
        options.duplex = SystemPrinter.Duplex != DuplexMode::Simplex;
        std::string status = PrinterStatusFormat;
        if (options.duplex && !Printer().PrintsBothSides()) {
            options.duplex = false;
            // Once, on a line of its own under the page count.
            status += std::string("\n") + kOneSidedNote;
        }
        options.title = title;
        options.onPage = [this, status](int page) { showStatus(status, page); };
        Printer().Print(doc, options);
        break;
    }
    case ReportDest::File:
        if (DoNativeOutput)
            Printer().PrintToFile(doc, OutputFileName, title);
        else if (RenderObject)
            RenderObject->Render(doc, OutputFileName, title);
        else if (OutputFileName.endsWith(".pdf", Qt::CaseInsensitive))
            // A report stream under a PDF name would pass for a broken PDF.
            ui::showError(kNoPdfRenderer);
        else
            report::saveReportFile(OutputFileName, doc);
        break;
    }
}
