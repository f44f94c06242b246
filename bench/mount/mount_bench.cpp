// Mounts a large claim archive (60 tables, 5,000 line items, 200 photos of 3 MB by default)
// the way the program does and prints the time beside `unzip` of the same archive. The mount
// includes the claim table upgrade, timed on its own as well, so the figure to hold against
// unzip is the mount without the upgrade. Each side is the best of three runs.
// Usage: bench_mount [LINE_ITEMS [PHOTOS [PHOTO_MB [TABLES]]]] (default 5000 200 3 60).
#include <QApplication>
#include <QTreeWidget>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "Fixture.h"
#include "datastore/ClaimGlobals.h"
#include "datastore/Update_QKX_Tables.h"
#include "driver/ClaimMount.h"
#include "platform/fs/ProgramFolder.h"
#include "platform/paradox/TableSpec.h"
#include "platform/paradox/TableWriter.h"
#include "platform/zip/Write.h"

namespace fs = std::filesystem;
using clock_type = std::chrono::steady_clock;

namespace {

double msSince(clock_type::time_point t0)
{
    return std::chrono::duration<double, std::milli>(clock_type::now() - t0).count();
}

// Photo bytes that do not compress, as JPEG data does not.
std::string photoBytes(std::size_t size, unsigned seed)
{
    std::mt19937_64 random(seed);
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i + 8 <= size; i += 8) {
        const std::uint64_t v = random();
        for (int b = 0; b < 8; ++b)
            bytes[i + std::size_t(b)] = char(v >> (8 * b));
    }
    return bytes;
}

fixture::ClaimDescription bigClaim(int lines, int photos, std::size_t photoBytesEach)
{
    fixture::ClaimDescription c = fixture::demoClaim();
    for (fixture::EstimateDescription &e : c.estimates)
        for (fixture::AreaDescription &a : e.areas)
            if (!a.lineItems.empty()) {
                const fixture::Record first = a.lineItems.front();
                while (int(a.lineItems.size()) < lines)
                    a.lineItems.push_back(first);
                lines = 0;   // all of them in the first area that has any
            }
    for (auto &[name, rows] : c.tables)
        if (name == "Image.db" && !rows.empty()) {
            const fixture::Record first = rows.front();
            rows.clear();
            for (int i = 0; i < photos; ++i) {
                fixture::Record r = first;
                for (auto &[field, value] : r) {
                    if (field == "UniqueTransaction")
                        value = fixture::integer(i + 1);
                    if (field == "ImageData")
                        value = fixture::blob(photoBytes(photoBytesEach, unsigned(i + 1)));
                }
                rows.push_back(std::move(r));
            }
        }
    return c;
}

// The claim's folder zipped flat, with tables of no catalogue beside the catalogued ones (as
// claims of some years carry) up to `tables` in all.
void writeArchive(const fs::path &archive, const fs::path &staging, const fixture::ClaimDescription &claim, int tables)
{
    fixture::writeClaimFolder(staging, claim);
    int present = 0;
    for (const auto &e : fs::directory_iterator(staging)) {
        std::string ext = e.path().extension().string();
        for (char &ch : ext)
            ch = char(std::tolower(static_cast<unsigned char>(ch)));
        present += ext == ".db";
    }
    for (int i = present; i < tables; ++i) {
        paradox::TableSpec desc;
        desc.fields = {paradox::makeField("UniqueTransaction", paradox::FieldType::Long, 0),
                       paradox::makeField("Description", paradox::FieldType::Alpha, 60)};
        desc.keyFieldCount = 1;
        paradox::TableWriter::create((staging / ("Extra" + std::to_string(i) + ".db")).string(), desc,
                                     {{paradox::Value::integer(1), paradox::Value::text("x")}});
    }
    ziparchive::writeArchive(QString::fromStdString(archive.string()),
                             ziparchive::filesOfFolder(QString::fromStdString(staging.string())));
    fs::remove_all(staging);
}

}  // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int lines = argc > 1 ? std::atoi(argv[1]) : 5000;
    const int photos = argc > 2 ? std::atoi(argv[2]) : 200;
    const int photoMb = argc > 3 ? std::atoi(argv[3]) : 3;
    const int tables = argc > 4 ? std::atoi(argv[4]) : 60;

    const fs::path root = fs::temp_directory_path() / "claimprint-bench-mount";
    fs::remove_all(root);
    fs::create_directories(root);
    const fs::path archive = root / "Big.QJT";
    const fs::path databaseFolder = root / "ClaimsDB";
    auto t = clock_type::now();
    writeArchive(archive, root / "staging", bigClaim(lines, photos, std::size_t(photoMb) << 20), tables);
    fixture::writeDatabaseFolder(databaseFolder);
    fixture::writeProgramIni(root / "QJTLP.ini", databaseFolder);
    winfs::SetProgramFolder(root);
    std::printf("made the archive (%.1f MB) and the database folder in %.1f s\n",
                double(fs::file_size(archive)) / (1 << 20), msSince(t) / 1000);

    // unzip of the same archive, flat into an empty folder, as the mount unpacks it.
    const fs::path unzipped = root / "unzipped";
    const std::string command = "unzip -q -o -j '" + archive.string() + "' -d '" + unzipped.string() + "'";
    // Best of three, so neither side pays for reading the archive into the cache first.
    double unzipMs = 0;
    for (int run = 0; run < 3; ++run) {
        fs::remove_all(unzipped);
        fs::create_directories(unzipped);
        t = clock_type::now();
        if (std::system(command.c_str()) != 0) {
            std::fprintf(stderr, "unzip failed\n");
            return 1;
        }
        const double ms = msSince(t);
        unzipMs = run == 0 ? ms : std::min(unzipMs, ms);
    }
    int files = 0, dbTables = 0;
    for (const auto &e : fs::directory_iterator(unzipped)) {
        ++files;
        std::string ext = e.path().extension().string();
        for (char &ch : ext)
            ch = char(std::tolower(static_cast<unsigned char>(ch)));
        dbTables += ext == ".db";
    }
    fs::remove_all(unzipped);

    double upgradeMs = 0;
    const UpgradeStep upgrade = [&](const std::string &folder, bool claimMode) {
        const auto u = clock_type::now();
        UpdateDatabaseTables(folder, claimMode);
        upgradeMs += msSince(u);
    };
    QTreeWidget odet;
    double mountMs = 0, closeMs = 0, mountUpgradeMs = 0;
    for (int run = 0; run < 3; ++run) {
        upgradeMs = 0;
        t = clock_type::now();
        MountClaim(archive.string(), upgrade, odet);
        const double ms = msSince(t);
        t = clock_type::now();
        CloseClaim(odet);
        closeMs = msSince(t);
        if (run == 0 || ms - upgradeMs < mountMs - mountUpgradeMs) {
            mountMs = ms;
            mountUpgradeMs = upgradeMs;
        }
    }
    upgradeMs = mountUpgradeMs;
    const double ownMs = mountMs - upgradeMs;
    std::printf("archive: %d files, %d tables, %d line items, %d photos of %d MB\n", files, dbTables, lines, photos,
                photoMb);
    std::printf("unzip            %10.1f ms\n", unzipMs);
    std::printf("mount            %10.1f ms\n", mountMs);
    std::printf("  of it upgrade  %10.1f ms\n", upgradeMs);
    std::printf("  without it     %10.1f ms (%.2fx unzip; target under 1.5x)\n", ownMs, ownMs / unzipMs);
    std::printf("close            %10.1f ms\n", closeMs);
    winfs::SetProgramFolder({});
    fs::remove_all(root);
    return 0;
}
