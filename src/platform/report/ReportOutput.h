// The back ends that turn a report's pages into something outside the program. Each one draws
// every page with paintPage(); failures throw ReportError (Io) naming the file or device.
#pragma once

#include "platform/report/PageModel.h"
#include "platform/report/TBaseReport.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <functional>

class QPrinter;

namespace report {

// A PDF document: one page per page of the job at its size, fonts embedded, text extractable.
QByteArray renderPdf(const Document &doc, const QString &title = {});
void savePdf(const QString &path, const Document &doc, const QString &title = {});

// PostScript, for the ".PRN" printer output: the job's PDF converted by poppler's PostScript
// converter, so it is the same drawing as the PDF.
void savePostScript(const QString &path, const Document &doc, const QString &title = {});

// One page as a picture on white at `dpi` dots per inch.
QImage renderPageImage(const Page &page, double dpi);

struct PrintOptions {
    int copies = 1;
    bool collate = false;
    bool duplex = false;
    QString title;
    // Called before each page goes to the printer (1-based), for a status display.
    std::function<void(int page)> onPage;
};

// A job laid out for `printer`: its paper size and orientation, and its unprintable border
// (the printer's minimum margins) as the waste the margins are clamped to.
JobSettings printerJobSettings(const QPrinter &printer);

// Sends the pages to `printer` (already chosen and set up by the caller) with these options.
void printDocument(const Document &doc, QPrinter &printer, const PrintOptions &options = {});

}  // namespace report
