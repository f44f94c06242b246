// Upgrades an older claim of many tables, line items and full-size photos and compares the
// time with a plain copy of the same files. Also times the thumbnails alone (decoding every
// photo), which no table work can make cheaper.
// Usage: bench_upgrade [LINE_ITEMS [PHOTOS [TABLES [PHOTO_BYTES]]]] (default 5000 200 60 3000000).
#include <QApplication>
#include <QBuffer>
#include <QImageReader>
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
    const int tables = fixture::writeLargeOlderClaim(root / "source", size);

    using clock = std::chrono::steady_clock;
    auto ms = [](clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
    auto t0 = clock::now();
    fs::copy(root / "source", root / "copy", fs::copy_options::recursive);
    auto t1 = clock::now();
    fs::remove_all(root / "copy");
    fs::copy(root / "source", root / "claim", fs::copy_options::recursive);
    auto t2 = clock::now();
    UpdateDatabaseTables((root / "claim").string(), true);
    auto t3 = clock::now();

    // What the thumbnails cost by themselves: each photo decoded and scaled once.
    double thumbsMs = 0, scaledThumbsMs = 0;
    if (size.photos > 0) {
        const QByteArray photo = QByteArray::fromStdString(fixture::photoOfSize(size.photoBytes));
        const int samples = std::min(size.photos, 10);
        auto s0 = clock::now();
        for (int i = 0; i < samples; ++i)
            (void)image::bmpThumbnail(photo);
        thumbsMs = ms(clock::now() - s0) / samples * size.photos;
        // For comparison: the same thumbnails from a JPEG decoded at an eighth of its size.
        auto s1 = clock::now();
        for (int i = 0; i < samples; ++i) {
            QBuffer buffer(const_cast<QByteArray *>(&photo));
            buffer.open(QIODevice::ReadOnly);
            QImageReader reader(&buffer, "JPEG");
            const QSize full = reader.size();
            reader.setScaledSize(QSize(std::max(256, full.width() / 8), std::max(1, full.height() * std::max(256, full.width() / 8) / std::max(1, full.width()))));
            (void)image::encodeBmp(image::thumbnail(reader.read()));
        }
        scaledThumbsMs = ms(clock::now() - s1) / samples * size.photos;
    }

    const double copyMs = ms(t1 - t0), upgradeMs = ms(t3 - t2);
    std::printf("tables %d, line items %d, photos %d, %.1f MB\n", tables, size.lineItems, size.photos,
                double(folderBytes(root / "source")) / 1e6);
    std::printf("copy        %10.1f ms\n", copyMs);
    std::printf("upgrade     %10.1f ms (%.1fx the copy)\n", upgradeMs, upgradeMs / copyMs);
    std::printf("thumbnails  %10.1f ms of it (decoding the photos)\n", thumbsMs);
    std::printf("  (decoded at an eighth of the size they would take %.1f ms)\n", scaledThumbsMs);
    std::printf("the rest    %10.1f ms (%.1fx the copy)\n", upgradeMs - thumbsMs, (upgradeMs - thumbsMs) / copyMs);
    fs::remove_all(root);
    return 0;
}
