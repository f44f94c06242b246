#include "platform/zip/Extract.h"
#include "platform/zip/ZipError.h"

#include "TestSupport.h"
#include "ZipFixture.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <algorithm>
#include <filesystem>

using ziptest::RawEntry;
using Kind = ziparchive::Error::Kind;
namespace fs = std::filesystem;

namespace {

QString q(const fs::path &p) { return QString::fromStdString(p.string()); }

QStringList folderListing(const fs::path &dir)
{
    QStringList names;
    for (const auto &e : fs::directory_iterator(dir))
        names << QString::fromStdString(e.path().filename().string());
    names.sort();
    return names;
}

// Runs the extraction and returns the error it must throw.
ziparchive::Error extractError(const fs::path &archive, const fs::path &folder, const ziparchive::ExtractLimits &limits = {})
{
    try {
        ziparchive::extractFlat(q(archive), q(folder), limits);
    } catch (const ziparchive::Error &e) {
        return e;
    }
    ADD_FAILURE() << "extraction of " << archive << " did not fail";
    return ziparchive::Error(Kind::Io, {}, {}, {});
}

class ExtractTest : public ::testing::Test {
protected:
    testsupport::ScratchDir scratch;
    fs::path archive = scratch / "claim.qjt";
    fs::path folder = scratch / "claim";
    void SetUp() override { fs::create_directory(folder); }
};

TEST_F(ExtractTest, EveryFileLandsFlatUnderItsBaseName)
{
    ziptest::makeZip(q(archive), {
        {"claim.qje/claim.qjv/Claims.db", "claims row"},
        {"photos/", ""},                                  // folder entry: nothing is made
        {"Estimate.db", "estimate"},
        {"old\\tool\\Image.mb", "image blob", false, true},   // Windows separators
    });
    const QStringList names = ziparchive::extractFlat(q(archive), q(folder));

    EXPECT_EQ(names, (QStringList{"Claims.db", "Estimate.db", "Image.mb"}));
    EXPECT_EQ(folderListing(folder), (QStringList{"Claims.db", "Estimate.db", "Image.mb"}));
    EXPECT_EQ(testsupport::readFile(folder / "Claims.db"), "claims row");
    EXPECT_EQ(testsupport::readFile(folder / "Image.mb"), "image blob");
}

TEST_F(ExtractTest, NamesComeOutAsTheirWritersMeantThem)
{
    enum Stored { Cp437, FlaggedUtf8, UnflaggedUtf8 };
    const struct { QByteArray stored; Stored how; const char *want; } cases[] = {
        {"Gr\x81n.db", Cp437, "Gr\u00FCn.db"},                                   // code page 437 u-umlaut
        {"\xE1rea.db", Cp437, "\u00DFrea.db"},                                   // code page 437 sharp s
        {"Stra\xC3\x9F" "e.db", FlaggedUtf8, "Stra\u00DFe.db"},
        {"Gr\xC3\xBCn Stra\xC3\x9F" "e.txt", UnflaggedUtf8, "Gr\u00FCn Stra\u00DFe.txt"},   // macOS, Info-ZIP
        {"\xE6\x97\xA5\xE6\x9C\xAC.jpg", UnflaggedUtf8, "\u65E5\u672C.jpg"},
        {"Claims.db", Cp437, "Claims.db"},
    };
    std::vector<RawEntry> entries;
    QStringList want;
    for (const auto &c : cases) {
        entries.push_back({c.stored, c.stored + " data", c.how != Cp437});
        want << QString::fromUtf8(c.want);
    }
    ziptest::makeZip(q(archive), entries);
    for (const auto &c : cases)
        if (c.how == UnflaggedUtf8)
            ziptest::dropUtf8Flag(q(archive), c.stored);

    EXPECT_EQ(ziparchive::extractFlat(q(archive), q(folder)), want);
    for (const auto &c : cases)
        EXPECT_EQ(testsupport::readFile(folder / fs::u8path(c.want)), (c.stored + " data").toStdString()) << c.want;
}

TEST_F(ExtractTest, WhatMacOsAddsIsLeftOut)
{
    ziptest::makeZip(q(archive), {
        {"claim/Claims.db", "row"},
        {"__MACOSX/", ""},
        {"__MACOSX/claim/", ""},
        {"__MACOSX/claim/._Claims.db", "resource fork"},
        {"__MACOSX/._claim", "resource fork"},
        {".DS_Store", "finder"},
        {"claim/.DS_Store", "finder"},
        {"claim/__MACOSX.db", "a table that only looks like it"},
    });
    EXPECT_EQ(ziparchive::extractFlat(q(archive), q(folder)), (QStringList{"Claims.db", "__MACOSX.db"}));
    EXPECT_EQ(folderListing(folder), (QStringList{"Claims.db", "__MACOSX.db"}));

    // Left out, but still a hostile name.
    fs::remove_all(folder);
    fs::create_directory(folder);
    ziptest::makeZip(q(archive), {{"Claims.db", "row"}, {"__MACOSX/../../evil.db", "x"}});
    EXPECT_EQ(extractError(archive, folder).kind(), Kind::UnsafeName);
}

TEST_F(ExtractTest, RefusesUnsafeNamesBeforeWritingAnything)
{
    const struct { QByteArray name; Kind kind; } cases[] = {
        {"../evil.db", Kind::UnsafeName},
        {"claim/../../evil.db", Kind::UnsafeName},
        {"..\\..\\evil.db", Kind::UnsafeName},
        {"a\\..\\evil.db", Kind::UnsafeName},
        {"/etc/evil.db", Kind::UnsafeName},
        {"\\\\server\\share\\evil.db", Kind::UnsafeName},
        {"C:\\evil.db", Kind::UnsafeName},
        {"c:evil.db", Kind::UnsafeName},
        {"..", Kind::UnsafeName},
        {"a/.", Kind::UnsafeName},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        // A good entry first: it must not be left behind either.
        ziptest::makeZip(q(archive), {{"Claims.db", "row"}, {c.name, "x"}});
        const ziparchive::Error e = extractError(archive, folder);
        EXPECT_EQ(e.kind(), c.kind);
        EXPECT_EQ(e.entry(), QString::fromLatin1(c.name));
        EXPECT_TRUE(folderListing(folder).isEmpty());
    }
    EXPECT_FALSE(fs::exists(scratch / "evil.db"));
}

TEST_F(ExtractTest, NamesWithDotsInsideAreFine)
{
    ziptest::makeZip(q(archive), {{"claim..db", "a"}, {"x/..hidden", "b"}});
    EXPECT_EQ(ziparchive::extractFlat(q(archive), q(folder)), (QStringList{"claim..db", "..hidden"}));
}

TEST_F(ExtractTest, RefusesLinksAndOtherNonRegularEntries)
{
    const unsigned modes[] = {S_IFLNK | 0777, S_IFCHR | 0644, S_IFIFO | 0644};
    for (unsigned mode : modes) {
        SCOPED_TRACE(mode);
        ziptest::makeZip(q(archive), {{"Claims.db", "row"}, {"Image.mb", "/etc/passwd", false, false, mode}});
        const ziparchive::Error e = extractError(archive, folder);
        EXPECT_EQ(e.kind(), Kind::Link);
        EXPECT_EQ(e.entry(), "Image.mb");
        EXPECT_TRUE(folderListing(folder).isEmpty());
    }
}

TEST_F(ExtractTest, EncryptedEntryIsRefusedByName)
{
    if (!ziptest::makeEncryptedZip(q(archive), "Claims.db", "secret row"))
        GTEST_SKIP() << "this libzip cannot encrypt";
    const ziparchive::Error e = extractError(archive, folder);
    EXPECT_EQ(e.kind(), Kind::Unsupported);
    EXPECT_EQ(e.entry(), "Claims.db");
    EXPECT_TRUE(folderListing(folder).isEmpty());
}

TEST_F(ExtractTest, UnreadableCompressionIsNamedWithTheWayOut)
{
    // Stored entries with the method number changed by hand in both headers: the data never
    // gets read, the method is refused from the directory.
    const struct { unsigned method; const char *named; } cases[] = {
        {9, "Deflate64 compression (method 9)"},
        {98, "PPMd compression (method 98)"},
        {93, "Zstandard compression (method 93)"},
        {77, "compression method 77"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.method);
        ziptest::makeZip(q(archive), {{"Claims.db", "row", false, true}, {"Image.mb", "blob", false, true}});
        std::string bytes = testsupport::readFile(archive);
        const size_t local = bytes.find("PK\x03\x04", 1);
        const size_t central = bytes.find("PK\x01\x02", bytes.find("PK\x01\x02") + 4);
        ASSERT_NE(local, std::string::npos);
        ASSERT_NE(central, std::string::npos);
        bytes[local + 8] = char(c.method);
        bytes[central + 10] = char(c.method);
        testsupport::writeFile(archive, bytes);

        const ziparchive::Error e = extractError(archive, folder);
        EXPECT_EQ(e.kind(), Kind::Unsupported);
        EXPECT_EQ(e.entry(), "Image.mb");
        EXPECT_TRUE(e.detail().contains(c.named)) << e.what();
        EXPECT_TRUE(e.detail().contains("ordinary Deflate")) << e.what();
        EXPECT_TRUE(folderListing(folder).isEmpty());
    }
}

TEST_F(ExtractTest, TwoEntriesOfOneNameRefuseTheArchive)
{
    // Same base name in different folders, and a case-only difference: on the claim folder,
    // which is read without regard to case, either would let one table replace another.
    const std::vector<RawEntry> archives[] = {
        {{"a/Claims.db", "one"}, {"b/Claims.db", "two"}},
        {{"Claims.db", "one"}, {"CLAIMS.DB", "two"}},
    };
    for (const auto &entries : archives) {
        ziptest::makeZip(q(archive), entries);
        const ziparchive::Error e = extractError(archive, folder);
        EXPECT_EQ(e.kind(), Kind::Duplicate);
        EXPECT_EQ(e.entry(), QString::fromLatin1(entries[1].name));
        EXPECT_TRUE(e.message().contains(QString::fromLatin1(entries[0].name))) << e.what();
        EXPECT_TRUE(folderListing(folder).isEmpty());
    }
}

TEST_F(ExtractTest, NeverOverwritesOrFollowsWhatTheFolderHolds)
{
    const fs::path outside = scratch / "outside.db";
    fs::create_symlink(outside, folder / "claims.DB");
    testsupport::writeFile(folder / "Estimate.db", "kept");
    ziptest::makeZip(q(archive), {{"Estimate.db", "new"}});
    EXPECT_EQ(extractError(archive, folder).kind(), Kind::Exists);
    EXPECT_EQ(testsupport::readFile(folder / "Estimate.db"), "kept");

    ziptest::makeZip(q(archive), {{"Claims.db", "through the link"}});
    EXPECT_EQ(extractError(archive, folder).kind(), Kind::Exists);
    EXPECT_FALSE(fs::exists(outside));
}

TEST_F(ExtractTest, DamagedEntryFailsTheWholeClaimAndNamesTheEntry)
{
    const QByteArray payload(4000, 'P');
    ziptest::makeZip(q(archive), {{"Claims.db", "row"}, {"Image.mb", payload, false, true}});
    std::string bytes = testsupport::readFile(archive);
    const size_t at = bytes.find(payload.toStdString());
    ASSERT_NE(at, std::string::npos);
    bytes[at + 2000] = 'Q';
    testsupport::writeFile(archive, bytes);

    const ziparchive::Error e = extractError(archive, folder);
    EXPECT_EQ(e.kind(), Kind::Damaged);
    EXPECT_EQ(e.entry(), "Image.mb");
    EXPECT_TRUE(e.message().contains("Image.mb")) << e.what();
    EXPECT_TRUE(folderListing(folder).isEmpty()) << "Claims.db was unpacked before the damage";
}

TEST_F(ExtractTest, CapsStopZipBombs)
{
    ziptest::makeZip(q(archive), {{"Claims.db", "row"}, {"bomb.db", QByteArray(8 << 20, '\0')}});
    ASSERT_LT(fs::file_size(archive), 100000u);
    ziparchive::ExtractLimits small;
    small.maxTotalBytes = 1 << 20;
    const ziparchive::Error big = extractError(archive, folder, small);
    EXPECT_EQ(big.kind(), Kind::TooLarge);
    EXPECT_EQ(big.entry(), "bomb.db");
    EXPECT_TRUE(folderListing(folder).isEmpty());
    // 64 MiB of zeros in 64 KB: deflate can reach that, the total cap cannot.
    ziptest::makeZip(q(archive), {{"Claims.db", "row"}});
    ziptest::addZeroBomb(q(archive), "Photo.jpg", std::int64_t(64) << 20);
    small.maxTotalBytes = 32 << 20;
    EXPECT_EQ(extractError(archive, folder, small).entry(), "Photo.jpg");
    EXPECT_TRUE(folderListing(folder).isEmpty());

    std::vector<RawEntry> many;
    for (int i = 0; i < 5; ++i)
        many.push_back({QByteArray("f") + QByteArray::number(i), "x"});
    ziptest::makeZip(q(archive), many);
    ziparchive::ExtractLimits few;
    few.maxEntries = 4;
    EXPECT_EQ(extractError(archive, folder, few).kind(), Kind::TooLarge);
    few.maxEntries = 5;
    EXPECT_EQ(ziparchive::extractFlat(q(archive), q(folder), few).size(), 5);
}

TEST_F(ExtractTest, TablesOfEmptyBlocksUnpackAndProgressIsTold)
{
    // 5 MiB of zeros packs into a few KB, as a table or blob file of empty blocks does.
    QByteArray table(5 << 20, '\0');
    ziptest::makeZip(q(archive), {{"Claims.db", table}, {"Notes.txt", "x"}});
    ASSERT_LT(fs::file_size(archive), 10000u);
    std::vector<std::pair<std::int64_t, std::int64_t>> told;
    ziparchive::extractFlat(q(archive), q(folder), {}, [&](std::int64_t done, std::int64_t total) {
        told.emplace_back(done, total);
    });
    EXPECT_EQ(fs::file_size(folder / "Claims.db"), std::uintmax_t(table.size()));
    ASSERT_GE(told.size(), 2u);
    EXPECT_EQ(told.front(), std::make_pair(std::int64_t(0), std::int64_t(table.size() + 1)));
    EXPECT_EQ(told.back(), std::make_pair(std::int64_t(table.size() + 1), std::int64_t(table.size() + 1)));
    EXPECT_TRUE(std::is_sorted(told.begin(), told.end()));
}

TEST_F(ExtractTest, DirectoryClaimingMoreThanDeflateCanReachIsRefused)
{
    // 64 KiB of zeros deflate to some 70 bytes; the directory then says 100 MiB, far under the
    // total cap, far past what those bytes can inflate to.
    ziptest::makeZip(q(archive), {{"Claims.db", "row"}, {"Image.mb", QByteArray(64 << 10, '\0')}});
    std::string bytes = testsupport::readFile(archive);
    const size_t central = bytes.find("PK\x01\x02", bytes.find("PK\x01\x02") + 4);
    ASSERT_NE(central, std::string::npos);
    bytes.replace(central + 24, 4, std::string("\0\0\x40\x06", 4));   // uncompressed size := 100 MiB
    testsupport::writeFile(archive, bytes);
    const ziparchive::Error e = extractError(archive, folder);
    EXPECT_EQ(e.kind(), Kind::TooLarge);
    EXPECT_EQ(e.entry(), "Image.mb");
    EXPECT_TRUE(e.detail().contains("more than deflate compression can reach")) << e.what();
    EXPECT_TRUE(folderListing(folder).isEmpty());

    // The ratio is a limit like the others.
    ziptest::makeZip(q(archive), {{"Claims.db", QByteArray(1 << 20, '\0')}});
    ziparchive::ExtractLimits strict;
    strict.maxRatio = 100;
    EXPECT_EQ(extractError(archive, folder, strict).entry(), "Claims.db");
    EXPECT_EQ(ziparchive::extractFlat(q(archive), q(folder)), QStringList{"Claims.db"});
}

TEST_F(ExtractTest, SizeUnderstatedInTheDirectoryIsCaught)
{
    // The declared sizes pass the cap; the data inflates to far more. Counting the bytes as
    // they come is what stops it.
    ziptest::makeZip(q(archive), {{"Claims.db", "row"}, {"bomb.db", QByteArray(8 << 20, '\0')}});
    std::string bytes = testsupport::readFile(archive);
    const size_t central = bytes.find("PK\x01\x02", bytes.find("PK\x01\x02") + 4);   // second entry
    ASSERT_NE(central, std::string::npos);
    bytes.replace(central + 24, 4, std::string("\x64\0\0\0", 4));   // uncompressed size := 100
    testsupport::writeFile(archive, bytes);

    ziparchive::ExtractLimits small;
    small.maxTotalBytes = 1 << 20;
    const ziparchive::Error e = extractError(archive, folder, small);
    EXPECT_EQ(e.kind(), Kind::Damaged) << e.what();
    EXPECT_EQ(e.entry(), "bomb.db");
    EXPECT_TRUE(folderListing(folder).isEmpty());
}

TEST_F(ExtractTest, MissingOrForeignArchiveCannotBeOpened)
{
    EXPECT_EQ(extractError(archive, folder).kind(), Kind::CannotOpen);
    testsupport::writeFile(archive, "this is not a zip archive at all");
    const ziparchive::Error e = extractError(archive, folder);
    EXPECT_EQ(e.kind(), Kind::CannotOpen);
    EXPECT_TRUE(e.message().startsWith(q(archive))) << e.what();

    // Cut short: the central directory is gone.
    ziptest::makeZip(q(archive), {{"Claims.db", QByteArray(1000, 'x'), false, true}});
    std::string bytes = testsupport::readFile(archive);
    testsupport::writeFile(archive, bytes.substr(0, bytes.size() / 2));
    EXPECT_EQ(extractError(archive, folder).kind(), Kind::CannotOpen);
    EXPECT_TRUE(folderListing(folder).isEmpty());
}

}  // namespace
