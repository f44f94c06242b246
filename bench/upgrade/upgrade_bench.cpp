// Upgrades an older claim of many tables, line items and camera photos and compares the time
// with a plain copy of the same files, each done the same number of times in turn; then the
// same claim without photos, and one thumbnail alone, from the camera's preview and decoded.
// The upgrade's peak memory is measured in a process of its own (this one holds the fixture).
// Usage: bench_upgrade [LINE_ITEMS [PHOTOS [TABLES [PHOTO_BYTES [RUNS]]]]]
//        (default 5000 200 60 3000000 3)
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "UpgradeFixture.h"
#include "datastore/Update_QKX_Tables.h"
#include "platform/image/ImageLoader.h"
#include "platform/image/Thumbnail.h"

namespace fs = std::filesystem;

namespace {

using clock_type = std::chrono::steady_clock;

double msSince(clock_type::time_point t0)
{
    return std::chrono::duration<double, std::milli>(clock_type::now() - t0).count();
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

std::uintmax_t folderBytes(const fs::path &folder)
{
    std::uintmax_t n = 0;
    for (const auto &e : fs::directory_iterator(folder))
        if (e.is_regular_file())
            n += e.file_size();
    return n;
}

// The upgrade of `folder` in a process of its own; its peak resident memory in MB.
double upgradePeakMb(const char *self, const fs::path &folder)
{
    const pid_t pid = fork();
    if (pid == 0) {
        execl(self, self, "--upgrade-only", folder.c_str(), static_cast<char *>(nullptr));
        _exit(127);
    }
    int status = 0;
    rusage usage {};
    wait4(pid, &status, 0, &usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        std::fprintf(stderr, "the upgrade in its own process failed\n");
    return double(usage.ru_maxrss) / 1024.0;
}

}  // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc == 3 && std::string(argv[1]) == "--upgrade-only") {
        UpdateDatabaseTables(argv[2], true);
        return 0;
    }
    fixture::LargeClaimSize size;
    if (argc > 1)
        size.lineItems = std::atoi(argv[1]);
    if (argc > 2)
        size.photos = std::atoi(argv[2]);
    if (argc > 3)
        size.tables = std::atoi(argv[3]);
    if (argc > 4)
        size.photoBytes = std::size_t(std::atoll(argv[4]));
    const int runs = argc > 5 ? std::max(1, std::atoi(argv[5])) : 3;

    // A folder of this run's own: two runs at once must not share one.
    QTemporaryDir rootDir(QDir::tempPath() + "/claimprint-bench-upgrade-XXXXXX");
    if (!rootDir.isValid()) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }
    const fs::path root = rootDir.path().toStdString();

    // Copy and upgrade in turn, each `runs` times from the same source (the disk cache warm
    // for both after the first copy); the median of each and of the ratio run by run.
    auto measure = [&](const fixture::LargeClaimSize &claim, const char *label) {
        const fs::path source = root / "source";
        const int tables = fixture::writeLargeOlderClaim(source, claim);
        std::vector<double> copies, upgrades, ratios;
        for (int i = 0; i < runs; ++i) {
            fs::remove_all(root / "claim");
            auto t = clock_type::now();
            fs::copy(source, root / "claim", fs::copy_options::recursive);
            copies.push_back(msSince(t));
            t = clock_type::now();
            UpdateDatabaseTables((root / "claim").string(), true);
            upgrades.push_back(msSince(t));
            ratios.push_back(upgrades.back() / copies.back());
        }
        fs::remove_all(root / "claim");
        fs::copy(source, root / "claim", fs::copy_options::recursive);
        const double peak = upgradePeakMb(argv[0], root / "claim");
        std::printf("%s: tables %d, line items %d, photos %d (%d without a camera preview), %.1f MB, %d runs\n",
                    label, tables, claim.lineItems, claim.photos,
                    std::min(claim.photos, claim.photosWithoutPreview), double(folderBytes(source)) / 1e6, runs);
        std::printf("  copy    %10.1f ms (first %.1f)\n", median(copies), copies.front());
        std::printf("  upgrade %10.1f ms (first %.1f); %.2fx the copy, median of the runs' ratios\n",
                    median(upgrades), upgrades.front(), median(ratios));
        std::printf("  upgrade peak memory, own process: %.0f MB (target under 250)\n", peak);
        fs::remove_all(source);
        fs::remove_all(root / "claim");
        return median(upgrades);
    };
    const double whole = measure(size, "claim");
    fixture::LargeClaimSize noPreviews = size;
    noPreviews.photosWithoutPreview = size.photos;
    if (size.photos > 0)
        measure(noPreviews, "the same, no photo with a camera preview");
    fixture::LargeClaimSize noPhotos = size;
    noPhotos.photos = 0;
    const double tablesOnly = measure(noPhotos, "the same without photos");
    std::printf("photos' share of the upgrade: %.1f ms\n", whole - tablesOnly);

    // What one thumbnail costs, from the camera's preview and decoded.
    if (size.photos > 0) {
        const QByteArray camera = QByteArray::fromStdString(fixture::photoOfSize(size.photoBytes, true));
        const QByteArray plain = QByteArray::fromStdString(fixture::photoOfSize(size.photoBytes, false));
        auto each = [](const QByteArray &photo) {
            std::vector<double> ms;
            for (int i = 0; i < 5; ++i) {
                const auto t = clock_type::now();
                (void)image::bmpThumbnail(photo);
                ms.push_back(msSince(t));
            }
            return median(ms);
        };
        const double fromPreview = each(camera), decoded = each(plain);
        std::printf("one thumbnail: %.2f ms from the camera preview, %.1f ms decoded (%.0fx); %d cores\n",
                    fromPreview, decoded, decoded / fromPreview, QThread::idealThreadCount());
    }
    return 0;
}
