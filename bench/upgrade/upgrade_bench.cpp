// Upgrades an older claim of many tables, line items and full-size photos and compares the
// time with a plain copy of the same files; then the same claim without photos, and one
// thumbnail alone (decoding a photo), which no table work can make cheaper.
// Usage: bench_upgrade [LINE_ITEMS [PHOTOS [TABLES [PHOTO_BYTES]]]] (default 5000 200 60 3000000).
#include <QApplication>
#include <QBuffer>
#include <QImageReader>
#include <QThread>
#include <chrono>
#include <cstdio>
#include <filesystem>

#include "UpgradeFixture.h"
#include "datastore/Update_QKX_Tables.h"
#include "platform/image/Thumbnail.h"

namespace fs = std::filesystem;

namespace {

std::uintmax_t folderBytes(const fs::path &folder)
{
    std::uintmax_t n = 0;
    for (const auto &e : fs::directory_iterator(folder))
        if (e.is_regular_file())
            n += e.file_size();
    return n;
}

}  // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    fixture::LargeClaimSize size;
    if (argc > 1)
        size.lineItems = std::atoi(argv[1]);
    if (argc > 2)
        size.photos = std::atoi(argv[2]);
    if (argc > 3)
        size.tables = std::atoi(argv[3]);
    if (argc > 4)
        size.photoBytes = std::size_t(std::atoll(argv[4]));

    const fs::path root = fs::temp_directory_path() / "claimprint-bench-upgrade";
    fs::remove_all(root);
    using clock = std::chrono::steady_clock;
    auto ms = [](clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };

    // Copy (best of three, the disk cache being warm for both) and upgrade of one claim.
    auto measure = [&](const fixture::LargeClaimSize &claim, const char *label) {
        const fs::path source = root / "source";
        const int tables = fixture::writeLargeOlderClaim(source, claim);
        double copyMs = 1e300;
        for (int i = 0; i < 3; ++i) {
            auto t0 = clock::now();
            fs::copy(source, root / "copy", fs::copy_options::recursive);
            copyMs = std::min(copyMs, ms(clock::now() - t0));
            fs::remove_all(root / "copy");
        }
        fs::copy(source, root / "claim", fs::copy_options::recursive);
        auto t0 = clock::now();
        UpdateDatabaseTables((root / "claim").string(), true);
        const double upgradeMs = ms(clock::now() - t0);
        std::printf("%s: tables %d, line items %d, photos %d, %.1f MB\n", label, tables, claim.lineItems, claim.photos,
                    double(folderBytes(source)) / 1e6);
        std::printf("  copy    %10.1f ms\n  upgrade %10.1f ms (%.1fx the copy)\n", copyMs, upgradeMs, upgradeMs / copyMs);
        fs::remove_all(root);
        return upgradeMs;
    };
    const double whole = measure(size, "claim");
    fixture::LargeClaimSize noPhotos = size;
    noPhotos.photos = 0;
    const double tablesOnly = measure(noPhotos, "the same without photos");
    std::printf("photos' share of the upgrade: %.1f ms\n", whole - tablesOnly);

    // What one thumbnail costs: decoding a photo is nearly all of it.
    if (size.photos > 0) {
        const QByteArray photo = QByteArray::fromStdString(fixture::photoOfSize(size.photoBytes));
        const int samples = 5;
        auto s0 = clock::now();
        for (int i = 0; i < samples; ++i)
            (void)image::bmpThumbnail(photo);
        const double one = ms(clock::now() - s0) / samples;
        // For comparison: the same thumbnail from a JPEG decoded at an eighth of its size.
        auto s1 = clock::now();
        for (int i = 0; i < samples; ++i) {
            QBuffer buffer(const_cast<QByteArray *>(&photo));
            buffer.open(QIODevice::ReadOnly);
            QImageReader reader(&buffer, "JPEG");
            const QSize full = reader.size();
            const int w = std::max(256, full.width() / 8);
            reader.setScaledSize(QSize(w, std::max(1, full.height() * w / std::max(1, full.width()))));
            (void)image::encodeBmp(image::thumbnail(reader.read()));
        }
        const double scaled = ms(clock::now() - s1) / samples;
        std::printf("one thumbnail: %.1f ms (%.1f ms from a JPEG decoded at an eighth of its size); %d cores\n", one,
                    scaled, QThread::idealThreadCount());
    }
    fs::remove_all(root);
    return 0;
}
