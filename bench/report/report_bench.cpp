// A 200-page job of dense tabular text (60 lines of 8 cells a page) to PDF through the report
// engine, beside bare QPdfWriter drawing the same text runs at the same places, in one run.
//   bench_report [PAGES] [OUTPUT_FOLDER]
#include "platform/report/FontMetrics.h"
#include "platform/report/ReportOutput.h"
#include "platform/report/ReportStream.h"
#include "platform/report/TBaseReport.h"
#include "platform/text/Cp1252.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr int kLines = 60;
constexpr int kCells = 8;
constexpr double kCellWidth = 7.5 / kCells;

std::string cellText(int page, int line, int cell)
{
    return cell == 0 ? "Item " + std::to_string(page * kLines + line)
                     : std::to_string((page * 7919 + line * 104729 + cell * 31) % 100000) + ".25";
}

report::Document engineJob(int pages)
{
    report::ReportJob job;
    job.OnPrint = [pages](report::TBaseReport &r) {
        r.SetFont("Arial", 8);
        r.SetLineHeight(9.0 / kLines);
        for (int p = 0; p < pages; ++p) {
            if (p > 0)
                r.NewPage();
            r.SetLineTop(1);
            for (int line = 0; line < kLines; ++line) {
                for (int cell = 0; cell < kCells; ++cell)
                    r.PrintRight(cellText(p, line, cell), 0.5 + (cell + 1) * kCellWidth - 0.05);
                r.SetLineTop(r.LineTop() + r.LineHeight());
            }
        }
    };
    return job.run();
}

QByteArray barePdf(int pages)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(1200);
    writer.setPageSize(QPageSize(QPageSize::Letter));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter(&writer);
    report::FontSpec desc{"Arial", 8};
    QFont font = report::FontMetrics::qfont(desc);
    painter.setFont(font);
    const QFontMetricsF fm(font, &writer);
    const double dpi = writer.resolution();
    const double lineHeight = 9.0 / kLines;
    for (int p = 0; p < pages; ++p) {
        if (p > 0)
            writer.newPage();
        for (int line = 0; line < kLines; ++line) {
            const double y = (1 + line * lineHeight + lineHeight * 0.7) * dpi;
            for (int cell = 0; cell < kCells; ++cell) {
                const QString s = QString::fromStdString(cellText(p, line, cell));
                const double right = (0.5 + (cell + 1) * kCellWidth - 0.05) * dpi;
                painter.drawText(QPointF(right - fm.horizontalAdvance(s), y), s);
            }
        }
    }
    painter.end();
    return bytes;
}

}  // namespace

int main(int argc, char **argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("FONTCONFIG_FILE", CLAIMPRINT_SOURCE_DIR "/data/fonts.conf", 0);
    QApplication app(argc, argv);
    const int pages = argc > 1 ? std::atoi(argv[1]) : 200;
    const QString out = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();

    engineJob(2);   // warm the font caches of both paths
    barePdf(2);

    QElapsedTimer t;
    t.start();
    const report::Document doc = engineJob(pages);
    const double jobMs = t.nsecsElapsed() / 1e6;
    t.restart();
    const QByteArray stream = report::writeStream(doc);
    const double writeMs = t.nsecsElapsed() / 1e6;
    t.restart();
    const report::Document back = report::readStream(stream);
    const double readMs = t.nsecsElapsed() / 1e6;
    t.restart();
    const QByteArray enginePdf = report::renderPdf(doc);
    const double pdfMs = t.nsecsElapsed() / 1e6;

    t.restart();
    const QByteArray bare = barePdf(pages);
    const double bareMs = t.nsecsElapsed() / 1e6;

    const double engineMs = jobMs + pdfMs;
    std::printf("pages %d, %d text runs a page\n", pages, kLines * kCells);
    std::printf("engine: job %.0f ms + PDF %.0f ms = %.0f ms, %.0f pages/s, PDF %lld bytes\n", jobMs, pdfMs, engineMs,
                pages / (engineMs / 1000), static_cast<long long>(enginePdf.size()));
    std::printf("report stream: %lld bytes, write %.0f ms, read %.0f ms\n", static_cast<long long>(stream.size()),
                writeMs, readMs);
    std::printf("bare QPdfWriter: %.0f ms, %.0f pages/s, PDF %lld bytes\n", bareMs, pages / (bareMs / 1000),
                static_cast<long long>(bare.size()));
    std::printf("engine / bare: %.2fx\n", engineMs / bareMs);
    if (!out.isEmpty()) {
        QFile a(out + "/engine.pdf"), b(out + "/bare.pdf");
        if (a.open(QIODevice::WriteOnly))
            a.write(enginePdf);
        if (b.open(QIODevice::WriteOnly))
            b.write(bare);
    }
    return back.pages.size() == doc.pages.size() ? 0 : 1;
}
