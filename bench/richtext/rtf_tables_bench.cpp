// Reading a document of many small tables (a report pasted from a word processor), the heading
// after each one spaced from it: the time to load one of 8N tables against one of N tables, per
// table. Reading should grow with the file, so the ratio (big / small / 8) stays near 1.
//   bench_rtf_tables [TABLES] [ROUNDS]
#include "platform/richtext/RichText.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::string tablesRtf(int tables)
{
    std::string r = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}"
                    "\\paperw12240\\paperh15840\\margl1440\\margr1440\n";
    for (int t = 0; t < tables; ++t) {
        r += "\\pard\\sb120\\sa120{\\f0\\fs20\\b Room " + std::to_string(t + 1) + "}\\par\n";
        for (int row = 0; row < 4; ++row) {
            const std::string rowDef = "\\trowd\\trgaph108\\clbrdrt\\brdrs\\brdrw10\\clbrdrb\\brdrs\\brdrw10\\cellx2880"
                                       "\\clbrdrt\\brdrs\\brdrw10\\clbrdrb\\brdrs\\brdrw10\\cellx7200\\cellx9360";
            r += rowDef + "\\pard\\intbl{\\f0\\fs18 Item " + std::to_string(row + 1) + "}\\cell"
                 "\\pard\\intbl{\\f0\\fs18 Clean and seal the walls, paint two coats}\\cell"
                 "\\pard\\intbl\\qr{\\f0\\fs18 " + std::to_string(100 + row * 37 + t) + ".50}\\cell"
                 "{" + rowDef + "\\row}\n";
        }
    }
    return r + "}";
}

// The best of `rounds` loads, in milliseconds.
double loadMs(const QByteArray &bytes, int rounds)
{
    double best = 1e300;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer t;
        t.start();
        richtext::RichDocument doc;
        richtext::load(doc, bytes);
        best = std::min(best, double(t.nsecsElapsed()) / 1e6);
    }
    return best;
}

}  // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const int small = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    const int big = small * 8;
    const QByteArray smallRtf = QByteArray::fromStdString(tablesRtf(small));
    const QByteArray bigRtf = QByteArray::fromStdString(tablesRtf(big));
    loadMs(smallRtf, 1);   // warm the font database
    const double smallMs = loadMs(smallRtf, rounds);
    const double bigMs = loadMs(bigRtf, rounds);
    const double ratio = bigMs / smallMs / 8.0;
    std::printf("%5d tables: %8.1f ms (%lld bytes)\n", small, smallMs, static_cast<long long>(smallRtf.size()));
    std::printf("%5d tables: %8.1f ms (%lld bytes)\n", big, bigMs, static_cast<long long>(bigRtf.size()));
    std::printf("ratio per table (big / small / 8): %.2f\n", ratio);
    // The target: at most 1.3 times the proportional time.
    // CLAIMPRINT_BENCH_SMOKE set: the suite's smoke run, no figure judged.
    return std::getenv("CLAIMPRINT_BENCH_SMOKE") || ratio <= 1.3 ? 0 : 1;
}
