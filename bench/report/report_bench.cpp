// A 200-page job of dense tabular text (60 lines of 8 cells a page) to PDF through the report
// engine, beside bare QPdfWriter drawing the same text runs at the same places, in turn in the
// same runs. The bare side measures its text as the engine does, from a table of character
// widths made once, so it is a fair peer. Prints the medians of RUNS and the ratio.
//   bench_report [PAGES] [OUTPUT_FOLDER] [RUNS]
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
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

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
    // Widths from the same cached table of character advances the engine uses.
    const std::array<double, 256> advances = report::FontMetrics::advancesIn(desc);
    const double dpi = writer.resolution();
    const double lineHeight = 9.0 / kLines;
    for (int p = 0; p < pages; ++p) {
        if (p > 0)
            writer.newPage();
        for (int line = 0; line < kLines; ++line) {
            const double y = (1 + line * lineHeight + lineHeight * 0.7) * dpi;
            for (int cell = 0; cell < kCells; ++cell) {
                const std::string text = cellText(p, line, cell);
                double width = 0;
                for (unsigned char ch : text)
                    width += advances[ch];
                const double right = (0.5 + (cell + 1) * kCellWidth - 0.05) * dpi;
                painter.drawText(QPointF(right - width * dpi, y), text::toQString(text));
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

    const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;
    engineJob(2);   // warm the font caches of both paths
    barePdf(2);

    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
    };
    std::vector<double> jobs, pdfs, engines, bares, ratios, writes, reads;
    report::Document doc, back;
    QByteArray enginePdf, bare, stream;
    QElapsedTimer t;
    for (int run = 0; run < runs; ++run) {
        t.start();
        doc = engineJob(pages);
        const double jobMs = t.nsecsElapsed() / 1e6;
        t.restart();
        enginePdf = report::renderPdf(doc);
        const double pdfMs = t.nsecsElapsed() / 1e6;
        t.restart();
        bare = barePdf(pages);
        const double bareMs = t.nsecsElapsed() / 1e6;
        t.restart();
        stream = report::writeStream(doc);
        writes.push_back(t.nsecsElapsed() / 1e6);
        t.restart();
        back = report::readStream(stream);
        reads.push_back(t.nsecsElapsed() / 1e6);
        jobs.push_back(jobMs);
        pdfs.push_back(pdfMs);
        engines.push_back(jobMs + pdfMs);
        bares.push_back(bareMs);
        ratios.push_back((jobMs + pdfMs) / bareMs);
    }
    const double engineMs = median(engines), bareMs = median(bares);
    std::printf("pages %d, %d text runs a page, medians of %d runs\n", pages, kLines * kCells, runs);
    std::printf("engine: job %.0f ms + PDF %.0f ms = %.0f ms, %.0f pages/s, PDF %lld bytes\n", median(jobs),
                median(pdfs), engineMs, pages / (engineMs / 1000), static_cast<long long>(enginePdf.size()));
    std::printf("report stream: %lld bytes, write %.0f ms, read %.0f ms\n", static_cast<long long>(stream.size()),
                median(writes), median(reads));
    std::printf("bare QPdfWriter, widths cached as the engine caches them: %.0f ms, %.0f pages/s, PDF %lld bytes\n",
                bareMs, pages / (bareMs / 1000), static_cast<long long>(bare.size()));
    std::printf("engine / bare: %.2fx (median of the runs' ratios; target at most 1.2x)\n", median(ratios));
    if (!out.isEmpty()) {
        QFile a(out + "/engine.pdf"), b(out + "/bare.pdf");
        if (a.open(QIODevice::WriteOnly))
            a.write(enginePdf);
        if (b.open(QIODevice::WriteOnly))
            b.write(bare);
    }
    return back.pages.size() == doc.pages.size() ? 0 : 1;
}
