// Prints a claim's photo sheets, 16 camera-sized JPEGs (4000 x 3000, about 3 MB) a page with
// downsampling on, to a PDF, and times djpeg decoding the same files at 1/4 scale (the scale the
// loader picks to still cover 640 x 480) in the same run. The print may take at most 1.5 times
// djpeg's time. Reports the peak memory of the process.
// Usage: bench_photo_sheets [PHOTOS [PHOTO_BYTES]] (default 200 3000000).
#include <QApplication>
#include <QFile>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <malloc.h>

#include "MountedClaim.h"
#include "ReportFakes.h"
#include "UpgradeFixture.h"
#include "docprints/PhotosPrint.h"
#include "platform/report/ReportOutput.h"
#include "platform/report/TBaseReport.h"

#include <QComboBox>
#include <QCheckBox>

namespace fs = std::filesystem;

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int photos = argc > 1 ? std::atoi(argv[1]) : 200;
    const std::size_t bytes = argc > 2 ? std::size_t(std::atoll(argv[2])) : 3'000'000;

    // Eight different pictures, each stored by several rows and written to several files.
    std::vector<std::string> pictures;
    for (int i = 0; i < 8; ++i)
        pictures.push_back(fixture::photoOfSize(bytes + std::size_t(i) * 1000));
    fixture::ClaimDescription claim;
    claim.claim = {{"ClaimID", fixture::integer(1)}, {"ClaimNumber", fixture::text("BENCH-1")}};
    std::vector<fixture::Record> rows;
    for (int i = 1; i <= photos; ++i)
        rows.push_back({{"UniqueTransaction", fixture::integer(i)},
                        {"Description", fixture::text("Photo " + std::to_string(i))},
                        {"ImageData", fixture::blob(pictures[std::size_t(i) % pictures.size()])},
                        {"Comment", fixture::blob("Bench photo")}});
    claim.tables = {{"Image.db", rows}};

    mounttest::MountedClaim mounted(claim);
    reporttest::FakeClaim fakes;
    const fs::path files = mounted.dir / "jpegs";
    fs::create_directories(files);
    std::uintmax_t total = 0;
    for (int i = 1; i <= photos; ++i) {
        const std::string &p = pictures[std::size_t(i) % pictures.size()];
        QFile f(QString::fromStdString((files / ("photo" + std::to_string(i) + ".jpg")).string()));
        f.open(QIODevice::WriteOnly);
        f.write(p.data(), qint64(p.size()));
        total += p.size();
    }
    std::printf("%d photos, %.1f MB of JPEG\n", photos, double(total) / 1e6);
    // Only the mounted tables and the files hold the photos from here on.
    claim = {};
    rows = {};
    pictures = {};
    malloc_trim(0);

    using clock = std::chrono::steady_clock;
    const auto ms = [](clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };

    const auto runDjpeg = [&] {
        const auto t0 = clock::now();
        for (int i = 1; i <= photos; ++i) {
            const std::string cmd =
                "djpeg -scale 1/4 '" + (files / ("photo" + std::to_string(i) + ".jpg")).string() + "' > /dev/null";
            if (std::system(cmd.c_str()) != 0) {
                std::fprintf(stderr, "djpeg failed (apt-get install libjpeg-turbo-progs)\n");
                std::exit(2);
            }
        }
        return ms(clock::now() - t0);
    };
    const auto runPrint = [&] {
        const auto t0 = clock::now();
        TForm_PhotosPrint form;
        form.List.IncludeAll();
        form.ComboBox1->setCurrentIndex(3);   // 16 a page
        form.CheckBox1->setChecked(true);
        form.BeginItem();
        report::ReportJob job;
        job.OnPrint = [&](report::TBaseReport &r) { form.PrintBody(r); };
        const report::Document doc = job.run();
        form.EndItem();
        const auto t1 = clock::now();
        report::savePdf(QString::fromStdString((mounted.dir / "photos.pdf").string()), doc, "Photo sheets");
        std::printf("  pages drawn %.0f ms, PDF written %.0f ms\n", ms(t1 - t0), ms(clock::now() - t1));
        return std::pair{ms(clock::now() - t0), doc.pages.size()};
    };

    // The peak memory of the print and djpeg runs only, not of building the claim.
    if (FILE *f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        std::fclose(f);
    }
    // Warm the disk cache for both, then the best of three of each.
    runDjpeg();
    double djpegMs = 1e300, printMs = 1e300;
    std::size_t pages = 0;
    for (int i = 0; i < 3; ++i) {
        djpegMs = std::min(djpegMs, runDjpeg());
        const auto [t, n] = runPrint();
        printMs = std::min(printMs, t);
        pages = n;
    }
    // VmHWM, which the reset above cleared (getrusage's peak is never reset).
    double peakMb = 0;
    if (FILE *f = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, f))
            if (std::sscanf(line, "VmHWM: %lf kB", &peakMb) == 1)
                peakMb /= 1024;
        std::fclose(f);
    }
    std::printf("djpeg -scale 1/4:   %8.0f ms\n", djpegMs);
    std::printf("photo sheets (PDF): %8.0f ms, %zu pages, %.1f MB PDF\n", printMs, pages,
                double(fs::file_size(mounted.dir / "photos.pdf")) / 1e6);
    std::printf("ratio %.2f (target at most 1.50); peak memory of the runs %.0f MB\n", printMs / djpegMs, peakMb);
    // CLAIMPRINT_BENCH_SMOKE set: the suite's smoke run, no figure judged.
    return std::getenv("CLAIMPRINT_BENCH_SMOKE") || printMs <= 1.5 * djpegMs ? 0 : 1;
}
