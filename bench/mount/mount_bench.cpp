// Mounts a large claim archive (60 tables, 5,000 line items, 200 camera photos of 3 MB by
// default) the way the program does, claim table upgrade included, and prints the time beside
// `unzip` and `cat` of the same archive, measured in turn in the same runs. Once with photos
// that carry the camera's EXIF preview (a few without, as edited photos come), once with none.
// Usage: bench_mount [LINE_ITEMS [PHOTOS [PHOTO_MB [TABLES [RUNS]]]]] (default 5000 200 3 60 5).
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Fixture.h"
#include "UpgradeFixture.h"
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

// Elapsed steady-clock time in milliseconds as a double, so sub-millisecond fractions are kept and
// wall-clock changes during a run do not affect it.
double msSince(clock_type::time_point t0)
{
    return std::chrono::duration<double, std::milli>(clock_type::now() - t0).count();
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    // Takes the vector by value, so sorting leaves the caller's figures in run order. Empty gives
    // 0, odd size takes the middle value, and even size averages the two middle ones: {5,1,3}
    // gives 3, and {4,1,3,2} gives (2+3)/2 = 2.5.
    return v.empty() ? 0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// Camera photos: all but the last `withoutPreview` carry an EXIF preview.
fixture::ClaimDescription bigClaim(int lines, int photos, std::size_t photoBytesEach, int withoutPreview)
{
    // Both payloads are built once and shared by every Image.db row: the camera form for rows with
    // a preview, the plain form for the rest.
    const std::string camera = fixture::photoOfSize(photoBytesEach, true);
    const std::string plain = fixture::photoOfSize(photoBytesEach, false);
    fixture::ClaimDescription c = fixture::demoClaim();
    for (fixture::EstimateDescription &e : c.estimates)
        for (fixture::AreaDescription &a : e.areas)
            if (!a.lineItems.empty()) {
                const fixture::Record first = a.lineItems.front();
                // The first area that has items is padded with copies of its first item up to
                // `lines`, or left as it is if it already has that many. Setting `lines` to 0
                // makes the loop condition false for every later area. Example: 5000 with an area
                // of 3 items appends 4997 copies.
                while (int(a.lineItems.size()) < lines)
                    a.lineItems.push_back(first);
                lines = 0;   // all of them in the first area that has any
            }
    for (auto &[name, rows] : c.tables)
        if (name == "Image.db" && !rows.empty()) {
            // The first row is copied before clear() and used as the template for `photos` rows
            // numbered 1 to `photos`. If there is no Image.db or it has no rows, the claim keeps
            // no photos.
            const fixture::Record first = rows.front();
            rows.clear();
            for (int i = 0; i < photos; ++i) {
                fixture::Record r = first;
                for (auto &[field, value] : r) {
                    if (field == "UniqueTransaction")
                        value = fixture::integer(i + 1);
                    if (field == "ImageData")
                        value = fixture::blob(i < photos - withoutPreview ? camera : plain);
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
    // Lowercasing the extension makes ".DB" and ".db" count alike, so only tables count toward
    // `tables`.
    for (const auto &e : fs::directory_iterator(staging)) {
        std::string ext = e.path().extension().string();
        for (char &ch : ext)
            ch = char(std::tolower(static_cast<unsigned char>(ch)));
        present += ext == ".db";
    }
    // With 18 tables present and `tables` 60, this adds Extra18.db to Extra59.db. If `tables` is
    // already reached, nothing is added. Each extra table is keyed on its Long field and holds one
    // row.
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
    // main calls this twice with the same staging path. Removing the folder keeps the second call
    // from counting or zipping files left by the first.
    fs::remove_all(staging);
}

// One entry per measured run. overUnzip and overCat hold per-run ratios, so their medians are
// medians of ratios, not ratios of medians.
struct Figures {
    std::vector<double> unzip, cat, mount, upgrade, close, overUnzip, overCat;
};

Figures measure(const fs::path &root, const fs::path &archive, int runs)
{
    const fs::path unzipped = root / "unzipped";
    // -j flattens the stored paths, -o overwrites without asking, and -q keeps output quiet. The
    // cat command reads every byte of the archive and discards it, as a reference for plain
    // reading.
    const std::string unzip = "unzip -q -o -j '" + archive.string() + "' -d '" + unzipped.string() + "'";
    const std::string cat = "cat '" + archive.string() + "' > /dev/null";
    Figures f;
    double upgradeMs = 0;
    // MountClaim receives this step. Each time it is called, the time spent in
    // UpdateDatabaseTables is added to upgradeMs, which is zeroed before each mount so it holds
    // that mount's share.
    const UpgradeStep upgrade = [&](const std::string &folder, bool claimMode) {
        const auto u = clock_type::now();
        UpdateDatabaseTables(folder, claimMode);
        upgradeMs += msSince(u);
    };
    // One tree widget is reused by every mount and close. It needs the QApplication created in
    // main.
    QTreeWidget odet;
    // One warm-up of each, then the three in turn: the archive is in the disk cache for all.
    for (int run = -1; run < runs; ++run) {
        // A fresh, empty folder each run makes every unzip write all files anew.
        fs::remove_all(unzipped);
        fs::create_directories(unzipped);
        auto t = clock_type::now();
        if (std::system(unzip.c_str()) != 0)
            std::fprintf(stderr, "unzip failed\n");
        const double unzipMs = msSince(t);
        fs::remove_all(unzipped);
        t = clock_type::now();
        if (std::system(cat.c_str()) != 0)
            std::fprintf(stderr, "cat failed\n");
        const double catMs = msSince(t);
        upgradeMs = 0;
        t = clock_type::now();
        MountClaim(archive.string(), upgrade, odet);
        const double mountMs = msSince(t);
        t = clock_type::now();
        CloseClaim(odet);
        const double closeMs = msSince(t);
        if (run < 0)
            continue;
        f.unzip.push_back(unzipMs);
        f.cat.push_back(catMs);
        f.mount.push_back(mountMs);
        f.upgrade.push_back(upgradeMs);
        f.close.push_back(closeMs);
        // Example: a 450 ms mount against a 300 ms unzip gives 1.5.
        f.overUnzip.push_back(mountMs / unzipMs);
        f.overCat.push_back(mountMs / catMs);
    }
    return f;
}

void print(const char *label, const Figures &f)
{
    // The vectors are never empty because main clamps runs to at least 1. front() is the first
    // stored run, the one right after the warm-up.
    std::printf("%s (medians of %zu runs; first run in brackets)\n", label, f.mount.size());
    std::printf("  unzip            %10.1f ms (%.1f)\n", median(f.unzip), f.unzip.front());
    std::printf("  cat              %10.1f ms (%.1f)\n", median(f.cat), f.cat.front());
    std::printf("  mount            %10.1f ms (%.1f), upgrade included\n", median(f.mount), f.mount.front());
    std::printf("    of it upgrade  %10.1f ms\n", median(f.upgrade));
    std::printf("  close            %10.1f ms\n", median(f.close));
    std::printf("  mount / unzip    %10.2fx (target under 1.5x)\n", median(f.overUnzip));
    std::printf("  mount / cat      %10.2fx\n", median(f.overCat));
}

}  // namespace

int main(int argc, char **argv)
{
    // Set before QApplication is built, so widgets need no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // atoi gives 0 for text that is not a number. Only runs is clamped, to at least 1.
    const int lines = argc > 1 ? std::atoi(argv[1]) : 5000;
    const int photos = argc > 2 ? std::atoi(argv[2]) : 200;
    const int photoMb = argc > 3 ? std::atoi(argv[3]) : 3;
    const int tables = argc > 4 ? std::atoi(argv[4]) : 60;
    const int runs = argc > 5 ? std::max(1, std::atoi(argv[5])) : 5;

    // A folder of this run's own: two runs at once must not share one.
    QTemporaryDir rootDir(QDir::tempPath() + "/claimprint-bench-mount-XXXXXX");
    if (!rootDir.isValid()) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }
    const fs::path root = rootDir.path().toStdString();
    const fs::path archive = root / "Big.QJT";
    const fs::path databaseFolder = root / "ClaimsDB";
    fixture::writeDatabaseFolder(databaseFolder);
    fixture::writeProgramIni(root / "QJTLP.ini", databaseFolder);
    // The program folder points at root, where the database folder and ini were just written. It
    // is reset to empty before exit.
    winfs::SetProgramFolder(root);

    const struct {
        const char *label;
        int withoutPreview;
    } kinds[] = {{"photos with camera previews (a twentieth without)", photos / 20},
                 {"photos without camera previews", photos}};
    for (const auto &kind : kinds) {
        auto t = clock_type::now();
        writeArchive(archive, root / "staging",
                     bigClaim(lines, photos, std::size_t(photoMb) * 1'000'000, kind.withoutPreview), tables);
        std::printf("made the archive (%.1f MB: %d tables, %d line items, %d photos of %d MB) in %.1f s\n",
                    double(fs::file_size(archive)) / (1 << 20), tables, lines, photos, photoMb, msSince(t) / 1000);
        print(kind.label, measure(root, archive, runs));
        // Both kinds write to the same archive path. Removing the file here lets the next kind
        // start from nothing.
        fs::remove(archive);
    }
    winfs::SetProgramFolder({});
    return 0;
}
