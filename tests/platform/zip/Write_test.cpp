#include "platform/zip/Write.h"
#include "platform/zip/Extract.h"
#include "platform/zip/ZipError.h"

#include "TestSupport.h"
#include "ZipFixture.h"

#include <gtest/gtest.h>
#include <zip.h>
#include <QFile>
#include <filesystem>

namespace fs = std::filesystem;
using Kind = ziparchive::Error::Kind;

namespace {

QString q(const fs::path &p) { return QString::fromStdString(p.string()); }

class WriteTest : public ::testing::Test {
protected:
    testsupport::ScratchDir scratch;
    fs::path claim = scratch / "claim";
    fs::path archive = scratch / "upload.zip";
    void SetUp() override
    {
        testsupport::writeFile(claim / "Claims.db", "claims");
        testsupport::writeFile(claim / "Image.MB", std::string(100000, 'i'));
        testsupport::writeFile(claim / "claims.lck", "lock");
        fs::create_directory(claim / "sub");
        testsupport::writeFile(claim / "sub" / "deep.db", "not taken");
    }
};

TEST_F(WriteTest, PacksAFolderWithPrefixFilterAndComment)
{
    std::vector<ziparchive::WriteEntry> entries = ziparchive::filesOfFolder(q(claim), "claim.qje/claim.qjv/");
    testsupport::writeFile(scratch / "arcs1.db", "arcs");
    entries.push_back({q(scratch / "arcs1.db"), {}});

    ziparchive::WriteOptions options;
    options.comment = "Claim Archive";
    options.include = [](const ziparchive::WriteEntry &e) { return !e.name.endsWith(".lck", Qt::CaseInsensitive); };
    EXPECT_EQ(ziparchive::writeArchive(q(archive), entries, options), 3);

    EXPECT_EQ(ziptest::storedNames(q(archive)),
              (std::vector<QByteArray>{"claim.qje/claim.qjv/Claims.db", "claim.qje/claim.qjv/Image.MB", "arcs1.db"}));
    EXPECT_EQ(ziptest::archiveComment(q(archive)), "Claim Archive");
    EXPECT_LT(fs::file_size(archive), 10000u) << "stored, not deflated";

    const fs::path back = scratch / "back";
    fs::create_directory(back);
    ziparchive::extractFlat(q(archive), q(back));
    EXPECT_EQ(testsupport::readFile(back / "Image.MB"), std::string(100000, 'i'));
    EXPECT_EQ(testsupport::readFile(back / "arcs1.db"), "arcs");
}

TEST_F(WriteTest, NonAsciiNamesSurviveTheRoundTrip)
{
    const fs::path source = scratch / fs::u8path("Gr\u00FCn.db");
    testsupport::writeFile(source, "green");
    ziparchive::writeArchive(q(archive), {{q(source), {}}});
    const fs::path back = scratch / "back";
    fs::create_directory(back);
    EXPECT_EQ(ziparchive::extractFlat(q(archive), q(back)), QStringList{QString::fromUtf8("Gr\u00FCn.db")});
}

TEST_F(WriteTest, UnreadableFileIsSkippedOnlyWhenTheCallerSaysSo)
{
    const std::vector<ziparchive::WriteEntry> entries = {
        {q(claim / "Claims.db"), {}}, {q(claim / "missing.db"), {}}, {q(claim / "Image.MB"), {}}};

    try {
        ziparchive::writeArchive(q(archive), entries);
        FAIL() << "a missing file was not reported";
    } catch (const ziparchive::Error &e) {
        EXPECT_EQ(e.kind(), Kind::Io);
        EXPECT_EQ(e.entry(), q(claim / "missing.db"));
    }
    EXPECT_FALSE(fs::exists(archive));

    QStringList skipped;
    ziparchive::WriteOptions options;
    options.skipFailed = [&](const ziparchive::Error &e) { skipped << e.entry(); return true; };
    EXPECT_EQ(ziparchive::writeArchive(q(archive), entries, options), 2);
    EXPECT_EQ(skipped, QStringList{q(claim / "missing.db")});
    EXPECT_EQ(ziptest::storedNames(q(archive)), (std::vector<QByteArray>{"Claims.db", "Image.MB"}));
}

TEST_F(WriteTest, RefusesUnsafeStoredNamesAndKeepsTheOldArchive)
{
    testsupport::writeFile(archive, "old archive");
    for (const char *name : {"../x.db", "/x.db", "a\\x.db", "C:x.db", "a//x.db", "a/"}) {
        SCOPED_TRACE(name);
        try {
            ziparchive::writeArchive(q(archive), {{q(claim / "Claims.db"), QString::fromLatin1(name)}});
            ADD_FAILURE() << "accepted";
        } catch (const ziparchive::Error &e) {
            EXPECT_EQ(e.kind(), Kind::UnsafeName);
        }
    }
    EXPECT_EQ(testsupport::readFile(archive), "old archive");
}

TEST_F(WriteTest, AllFilesLeftOutStillGivesAReadableArchive)
{
    ziparchive::WriteOptions options;
    options.include = [](const ziparchive::WriteEntry &) { return false; };
    options.comment = "empty";
    EXPECT_EQ(ziparchive::writeArchive(q(archive), ziparchive::filesOfFolder(q(claim)), options), 0);
    EXPECT_TRUE(ziptest::storedNames(q(archive)).empty());
    EXPECT_EQ(ziptest::archiveComment(q(archive)), "empty");
}

}  // namespace
