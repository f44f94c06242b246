#include "platform/report/ReportOutput.h"

#include "platform/report/PagePainter.h"
#include "platform/report/ReportError.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QSaveFile>
#include <cmath>
#include <poppler-qt6.h>

namespace report {
namespace {

// Fine enough that a hairline and a text position are exact to a thousandth of an inch.
constexpr int kPdfResolution = 1200;

QPageLayout pageLayout(const Page &page)
{
    const QPageSize size(QSizeF(page.widthIn, page.heightIn), QPageSize::Inch, QString(), QPageSize::ExactMatch);
    return QPageLayout(size, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0));
}

[[noreturn]] void ioError(const QString &what)
{
    throw ReportError(ReportError::Kind::Io, what.toStdString());
}

}  // namespace

QByteArray renderPdf(const Document &doc, const QString &title)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(kPdfResolution);
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("claimprint"));
        if (!doc.pages.empty())
            writer.setPageLayout(pageLayout(doc.pages.front()));
        QPainter painter;
        if (!painter.begin(&writer))
            ioError(QStringLiteral("cannot start the PDF document"));
        for (std::size_t i = 0; i < doc.pages.size(); ++i) {
            if (i > 0) {
                writer.setPageLayout(pageLayout(doc.pages[i]));
                writer.newPage();
            }
            paintPage(doc.pages[i], painter);
        }
        painter.end();
    }
    return bytes;
}

void savePdf(const QString &path, const Document &doc, const QString &title)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        ioError("cannot write " + path + ": " + file.errorString());
    file.write(renderPdf(doc, title));
    if (!file.commit())
        ioError("cannot write " + path + ": " + file.errorString());
}

void savePostScript(const QString &path, const Document &doc, const QString &title)
{
    if (doc.pages.empty())
        ioError("cannot write " + path + ": the report has no pages");
    std::unique_ptr<Poppler::Document> pdf = Poppler::Document::loadFromData(renderPdf(doc, title));
    if (!pdf || pdf->isLocked())
        ioError(QStringLiteral("cannot convert the report to PostScript"));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        ioError("cannot write " + path + ": " + file.errorString());
    std::unique_ptr<Poppler::PSConverter> ps = pdf->psConverter();
    ps->setOutputDevice(&file);
    QList<int> pages;
    for (int i = 1; i <= pdf->numPages(); ++i)
        pages << i;
    ps->setPageList(pages);
    ps->setTitle(title);
    ps->setPaperWidth(int(std::lround(doc.pages.front().widthIn * 72)));
    ps->setPaperHeight(int(std::lround(doc.pages.front().heightIn * 72)));
    ps->setPSOptions(Poppler::PSConverter::Printing);
    if (!ps->convert())
        ioError("cannot write " + path + ": the PostScript conversion failed");
    if (!file.commit())
        ioError("cannot write " + path + ": " + file.errorString());
}

QImage renderPageImage(const Page &page, double dpi)
{
    const int w = std::max(1, int(std::lround(page.widthIn * dpi)));
    const int h = std::max(1, int(std::lround(page.heightIn * dpi)));
    QImage image(w, h, QImage::Format_RGB32);
    const int dpm = int(std::lround(dpi / 0.0254));
    image.setDotsPerMeterX(dpm);
    image.setDotsPerMeterY(dpm);
    image.fill(Qt::white);
    QPainter painter(&image);
    paintPage(page, painter);
    painter.end();
    return image;
}

JobSettings printerJobSettings(const QPrinter &printer)
{
    QPageLayout layout = printer.pageLayout();
    layout.setUnits(QPageLayout::Inch);
    JobSettings settings;
    const QSizeF paper = layout.pageSize().size(QPageSize::Inch);
    settings.pageWidthIn = paper.width();
    settings.pageHeightIn = paper.height();
    settings.orientation = layout.orientation() == QPageLayout::Landscape ? Orientation::Landscape : Orientation::Portrait;
    const QMarginsF waste = layout.minimumMargins();
    settings.leftWaste = waste.left();
    settings.topWaste = waste.top();
    settings.rightWaste = waste.right();
    settings.bottomWaste = waste.bottom();
    return settings;
}

void printDocument(const Document &doc, QPrinter &printer, const PrintOptions &options)
{
    if (doc.pages.empty())
        return;
    printer.setFullPage(true);   // the page model measures from the paper's corner
    printer.setDocName(options.title);
    printer.setCopyCount(std::max(1, options.copies));
    printer.setCollateCopies(options.collate);
    printer.setDuplex(options.duplex ? QPrinter::DuplexAuto : QPrinter::DuplexNone);
    printer.setPageLayout(pageLayout(doc.pages.front()));
    QPainter painter;
    if (!painter.begin(&printer))
        ioError("cannot print to " + printer.printerName());
    for (std::size_t i = 0; i < doc.pages.size(); ++i) {
        if (i > 0) {
            printer.setPageLayout(pageLayout(doc.pages[i]));
            if (!printer.newPage())
                ioError("printing stopped at page " + QString::number(i + 1));
        }
        if (options.onPage)
            options.onPage(int(i) + 1);
        paintPage(doc.pages[i], painter);
    }
    painter.end();
}

}  // namespace report
