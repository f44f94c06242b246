// A 20-page claim report (paragraphs, tab-aligned figures, a table per page, merge fields) read
// from RTF, merged, laid out, each page painted into a 600-dpi recorded drawing, replayed onto
// report pages and written as PDF; beside it the same laid-out document drawn by
// QTextDocument::print into a bare QPdfWriter, in the same run.
//   bench_richtext [PAGES] [ROUNDS]
#include "platform/metafile/Metafile.h"
#include "platform/report/ReportOutput.h"
#include "platform/report/TBaseReport.h"
#include "platform/richtext/RichText.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QPdfWriter>
#include <QTextDocument>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::string reportRtf(int pages)
{
    std::string r = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\froman Times New Roman;}}"
                    "\\paperw12240\\paperh15840\\margl1296\\margr1296\\margt1440\\margb1080\n";
    for (int p = 0; p < pages; ++p) {
        if (p)
            r += "\\pard\\page\\par\n";
        r += "\\pard\\sa120{\\f0\\fs24\\b SECTION " + std::to_string(p + 1) + "}\\par\n";
        for (int para = 0; para < 3; ++para)
            r += "\\pard\\qj\\sa120{\\f0\\fs20 The inspection of room " + std::to_string(para + 1) +
                 " found smoke on the walls and ceiling; the insured {\\field{\\*\\fldinst MERGEFIELD TAG239}"
                 "{\\fldrslt \\'abInsured\\'bb}} was present. The cabinets above the range are charred and the "
                 "drywall is damaged by heat, so the whole room needs cleaning and sealing before it is painted. "
                 "Contents were moved to the garage for inventory.}\\par\n";
        for (int line = 0; line < 8; ++line)
            r += "\\pard\\tx720\\tqdec\\tx7800\\sa40{\\f0\\fs20 \\tab Line item " + std::to_string(line + 1) +
                 "\\tab $" + std::to_string(1000 + p * 37 + line * 211) + ".25}\\par\n";
        for (int row = 0; row < 6; ++row)
            r += "\\trowd\\clbrdrt\\brdrs\\brdrw10\\clbrdrb\\brdrs\\brdrw10\\cellx2880\\clbrdrt\\brdrs\\brdrw10"
                 "\\clbrdrb\\brdrs\\brdrw10\\cellx7200\\clbrdrt\\brdrs\\brdrw10\\clbrdrb\\brdrs\\brdrw10\\cellx9648"
                 "\\pard\\intbl{\\f0\\fs18 Room " + std::to_string(row) + "}\\cell\\pard\\intbl{\\f0\\fs18 Smoke and soot}"
                 "\\cell\\pard\\intbl\\qr{\\f0\\fs18 " + std::to_string(100 + row * 12) + " SF}\\cell\\row\n";
    }
    return r + "}";
}

double ms(QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e6; }

}  // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const int pages = argc > 1 ? std::atoi(argv[1]) : 20;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
    const QByteArray rtf = QByteArray::fromStdString(reportRtf(pages));

    std::vector<double> readTimes, oursTimes, bareTimes;
    int ourPages = 0, barePdfBytes = 0, ourPdfBytes = 0;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer t;
        t.start();
        richtext::RichDocument doc;
        richtext::load(doc, rtf);
        richtext::applyMerge(*doc.body, [](const QString &, const QString &) { return QStringLiteral("Dana R. Harmon"); });
        readTimes.push_back(ms(t));

        // Ours: layout, page pictures, replay onto the report, PDF.
        t.restart();
        richtext::layoutPages(doc);
        ourPages = richtext::pageCount(doc);
        report::ReportJob job;
        job.OnPrint = [&](report::TBaseReport &r) {
            for (int i = 0; i < ourPages; ++i) {
                metafile::Metafile page;
                richtext::paintPage(doc, i, page);
                metafile::replay(page, metafile::Placement::atResolution(600, 600, 0, 0), r);
                if (i < ourPages - 1)
                    r.NewPage();
            }
        };
        const QByteArray ours = report::renderPdf(job.run(), QStringLiteral("bench"));
        oursTimes.push_back(ms(t));
        ourPdfBytes = int(ours.size());

        // Bare: the same document printed by Qt into a PDF writer.
        std::unique_ptr<QTextDocument> clone(doc.body->clone());
        t.restart();
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setResolution(600);
        writer.setPageSize(QPageSize(QPageSize::Letter));
        writer.setPageMargins(QMarginsF(0.9, 1, 0.9, 0.75), QPageLayout::Inch);
        clone->print(&writer);
        buffer.close();
        bareTimes.push_back(ms(t));
        barePdfBytes = int(bytes.size());
    }
    auto best = [](std::vector<double> v) { return *std::min_element(v.begin(), v.end()); };
    const double read = best(readTimes), ours = best(oursTimes), bare = best(bareTimes);
    std::printf("pages %d (report), rounds %d\n", ourPages, rounds);
    std::printf("read + merge:                 %8.1f ms\n", read);
    std::printf("ours (layout, pictures, PDF): %8.1f ms  (%d bytes)\n", ours, ourPdfBytes);
    std::printf("bare QTextDocument::print:    %8.1f ms  (%d bytes)\n", bare, barePdfBytes);
    std::printf("ratio ours / bare:            %8.2f  (with reading: %.2f)\n", ours / bare, (ours + read) / bare);
    // The target: the whole print from the stored bytes within twice the bare drawing.
    // CLAIMPRINT_BENCH_SMOKE set: the suite's smoke run, no figure judged.
    return std::getenv("CLAIMPRINT_BENCH_SMOKE") || ours + read <= 2 * bare ? 0 : 1;
}
