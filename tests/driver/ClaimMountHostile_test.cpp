// Hostile and broken claim archives mounted end to end: whatever the archive holds, the mount
// refuses it with a message naming the entry, writes nothing outside the temporary claim folder,
// leaves the database folder's claims table as it was and the temporary folder empty.
#include "driver/ClaimMount.h"

#include "../platform/zip/ZipFixture.h"
#include "Fixture.h"
#include "ProgramFolderFixture.h"
#include "TestSupport.h"

#include "datastore/ClaimGlobals.h"
#include "datastore/Misc_Funcs.h"
#include "datastore/Update_QKX_Tables.h"
#include "driver/EnclosureTree.h"
#include "platform/db/Session.h"
#include "platform/fs/NoCase.h"
#include "platform/fs/ProgramFolder.h"
#include "platform/ui/RecordingDialogs.h"

#include <QProcess>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <map>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using fixture::integer;
using fixture::text;
using testsupport::readFile;

namespace {

// Every regular file below `folder` with its bytes.
std::map<std::string, std::string> filesBelow(const fs::path& folder)
{
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(folder))
        if (e.is_regular_file())
            files[fs::relative(e.path(), folder).string()] = readFile(e.path());
    return files;
}

class HostileMount : public mounttest::ProgramFolderTest {
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        const fs::path staging = dir / "staging";
        fixture::writeClaimFolder(staging, fixture::demoClaim());
        for (const auto& e : fs::directory_iterator(staging))
            claimFiles.push_back({QByteArray::fromStdString(e.path().filename().string()),
                                  QByteArray::fromStdString(readFile(e.path()))});
    }
    // The demo claim's files followed by `extra`.
    void writeArchive(const std::vector<ziptest::RawEntry>& extra)
    {
        std::vector<ziptest::RawEntry> entries = claimFiles;
        entries.insert(entries.end(), extra.begin(), extra.end());
        ziptest::makeZip(QString::fromStdString(archive.string()), entries);
    }

    // The demo claim's files but those for which `drop` says so, and with `change` applied.
    void writeArchiveWithout(const std::function<bool(const QByteArray&)>& drop,
                             const std::function<void(ziptest::RawEntry&)>& change = {})
    {
        std::vector<ziptest::RawEntry> entries;
        for (ziptest::RawEntry e : claimFiles) {
            if (drop(e.name))
                continue;
            if (change)
                change(e);
            entries.push_back(e);
        }
        ziptest::makeZip(QString::fromStdString(archive.string()), entries);
    }

    // Mounts and returns the message of the refusal; the mount must leave no trace: every file
    // of the database folder as it was (no rebuild marker, no lock file).
    std::string refusal()
    {
        const auto before = filesBelow(databaseFolder);
        QTreeWidget odet;
        std::string message;
        try {
            MountClaim(archive.string(), {}, odet);
            ADD_FAILURE() << "mounted";
            CloseClaim(odet);
        } catch (const EMountError& e) {
            message = e.what();
        }
        EXPECT_EQ(readFile(*winfs::ResolveNoCase(databaseFolder, "claims.db")), claimsBefore);
        EXPECT_TRUE(fs::is_empty(claimFolder));
        EXPECT_EQ(ClaimsTable, nullptr);
        EXPECT_EQ(odet.topLevelItemCount(), 0);
        EXPECT_FALSE(fs::exists(dir / "evil.db"));
        EXPECT_TRUE(filesBelow(databaseFolder) == before) << "the database folder changed";
        return message;
    }

    std::vector<ziptest::RawEntry> claimFiles;
};

TEST_F(HostileMount, EntriesThatWouldLandOutsideTheClaimFolderAreRefused)
{
    // "../../Claims.db" from the claim folder is the database folder's claims table itself.
    const char* names[] = {
        "../../Claims.db", "..\\..\\Claims.db", "x/../../../evil.db", "/tmp/evil.db",
        "\\\\server\\share\\evil.db", "C:\\evil.db", "c:evil.db",
    };
    for (const char* name : names) {
        SCOPED_TRACE(name);
        writeArchive({{name, "a claims table of someone else"}});
        const std::string message = refusal();
        EXPECT_NE(message.find("cannot be unpacked"), std::string::npos) << message;
        EXPECT_NE(message.find(name), std::string::npos) << message;
    }
}

TEST_F(HostileMount, LinksAndOtherNonRegularEntriesAreRefused)
{
    for (const unsigned mode : {unsigned(S_IFLNK | 0777), unsigned(S_IFIFO | 0644)}) {
        SCOPED_TRACE(mode);
        writeArchive({{"Notes.db", "../../Claims.db", false, false, mode}});
        EXPECT_NE(refusal().find("Notes.db"), std::string::npos);
    }
}

TEST_F(HostileMount, TwoEntriesOfOneBaseNameAreRefused)
{
    // The base name is what lands in the folder, compared without regard to case: a second
    // Estimate.db would silently replace the claim's own.
    writeArchive({{"old/ESTIMATE.DB", "another estimate"}});
    EXPECT_NE(refusal().find("ESTIMATE.DB"), std::string::npos);
}

TEST_F(HostileMount, ZipBombsAreRefusedBeforeAnythingIsWritten)
{
    // More entries than the cap.
    std::vector<ziptest::RawEntry> many;
    for (int i = 0; i <= 10000; ++i)
        many.push_back({"f" + QByteArray::number(i), ""});
    writeArchive(many);
    EXPECT_FALSE(refusal().empty());

    // Two entries declaring 3 GiB each: the directory is believed only to refuse.
    writeArchive({{"a.bin", "x", false, true}, {"b.bin", "y", false, true}});
    std::string bytes = readFile(archive);
    int patched = 0;
    for (std::size_t at = bytes.find("PK\x01\x02"); at != std::string::npos; at = bytes.find("PK\x01\x02", at + 4)) {
        const std::uint16_t nameLength = std::uint8_t(bytes[at + 28]) | std::uint8_t(bytes[at + 29]) << 8;
        const std::string name = bytes.substr(at + 46, nameLength);
        if (name == "a.bin" || name == "b.bin") {
            bytes.replace(at + 24, 4, std::string("\x00\x00\x00\xc0", 4));
            ++patched;
        }
    }
    ASSERT_EQ(patched, 2);
    testsupport::writeFile(archive, bytes);
    EXPECT_FALSE(refusal().empty());
}

TEST_F(HostileMount, AnArchiveWithoutASoundClaimsTableIsRefusedNamingTheArchivesFile)
{
    const auto isFile = [](const char* want) {
        return [want](const QByteArray& name) { return name.compare(want, Qt::CaseInsensitive) == 0; };
    };
    const auto none = [](const QByteArray&) { return false; };
    ASSERT_TRUE(std::any_of(claimFiles.begin(), claimFiles.end(),
                            [&](const ziptest::RawEntry& e) { return isFile("Claims.px")(e.name); }));
    struct Case {
        const char* what;
        std::function<bool(const QByteArray&)> drop;
        std::function<void(ziptest::RawEntry&)> change;
        std::vector<std::string> said;
    };
    const std::vector<Case> cases = {
        {"no claims table", isFile("Claims.db"), {}, {"holds no claims table"}},
        {"truncated claims table", none,
         [&](ziptest::RawEntry& e) {
             if (isFile("Claims.db")(e.name))
                 e.data.truncate(e.data.size() / 2);
         },
         {"is damaged", "Claims.db"}},
        {"claims table of nonsense", none,
         [&](ziptest::RawEntry& e) {
             if (isFile("Claims.db")(e.name))
                 e.data.fill('\x7f');
         },
         {"is damaged", "Claims.db"}},
        {"primary index missing", isFile("Claims.px"), {}, {"is damaged", "Claims.PX", "primary index"}},
        {"primary index of another table", none,
         [&](ziptest::RawEntry& e) {
             if (isFile("Claims.px")(e.name))
                 e.data.fill('\0', 2048);
         },
         {"is damaged", "Claims.px"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeArchiveWithout(c.drop, c.change);
        const std::string message = refusal();
        EXPECT_NE(message.find(archive.string()), std::string::npos) << message;
        for (const std::string& part : c.said)
            EXPECT_NE(message.find(part), std::string::npos) << message;
        EXPECT_EQ(message.find(databaseFolder.string()), std::string::npos) << message;
        EXPECT_TRUE(dialogs.messages.empty());
    }
    // A zip of no entries at all: its end record only.
    testsupport::writeFile(archive, std::string("PK\x05\x06", 4) + std::string(18, '\0'));
    EXPECT_NE(refusal().find("holds no claims table"), std::string::npos);
}

TEST_F(HostileMount, ADamagedClaimTableFailsTheMountWithoutMarkingTheDatabaseFolder)
{
    // Found by the upgrade (its box told the user) or, without one, when the estimate is
    // opened after the claims row is being edited: either way the database folder keeps no
    // rebuild marker and no record lock file, having nothing to rebuild.
    writeArchiveWithout([](const QByteArray&) { return false; },
                        [](ziptest::RawEntry& e) {
                            if (e.name.compare("Estimate.db", Qt::CaseInsensitive) == 0)
                                e.data.truncate(e.data.size() / 2);
                        });
    const UpgradeStep upgrade = [](const std::string& folder, bool claimMode) { UpdateDatabaseTables(folder, claimMode); };
    for (const bool upgrading : {false, true}) {
        SCOPED_TRACE(upgrading);
        const auto before = filesBelow(databaseFolder);
        QTreeWidget odet;
        EXPECT_THROW(MountClaim(archive.string(), upgrading ? upgrade : UpgradeStep(), odet), std::exception);
        EXPECT_TRUE(filesBelow(databaseFolder) == before) << "the database folder changed";
        EXPECT_TRUE(fs::is_empty(claimFolder));
        EXPECT_EQ(ClaimsTable, nullptr);
    }
}

TEST_F(HostileMount, ASecondProgramOnTheSameDatabaseFolderIsRefusedUntilTheFirstEnds)
{
    writeArchive({});
    const auto runSecond = [&](const QString& how) {
        QProcess second;
        QStringList args = {QString::fromStdString(dir.path().string()), QString::fromStdString(archive.string())};
        if (!how.isEmpty())
            args << how;
        second.start(QStringLiteral(SECOND_MOUNT), args);
        EXPECT_TRUE(second.waitForFinished(60000));
        return std::make_pair(second.exitCode(), second.readAllStandardOutput().toStdString());
    };

    QTreeWidget odet;
    MountClaim(archive.string(), {}, odet);
    const auto mounted = filesBelow(databaseFolder);
    ASSERT_FALSE(fs::is_empty(claimFolder));
    const auto [code, said] = runSecond({});
    EXPECT_EQ(code, 3) << said;
    EXPECT_NE(said.find("Another claim printer"), std::string::npos) << said;
    EXPECT_TRUE(filesBelow(databaseFolder) == mounted) << "the first program's claim was touched";
    CloseClaim(odet);
    EXPECT_TRUE(fs::is_empty(claimFolder));

    // The claim folder is free again once its holder has ended, even without closing.
    const auto [crashed, crashSaid] = runSecond(QStringLiteral("end-without-closing"));
    EXPECT_EQ(crashed, 0) << crashSaid;
    EXPECT_FALSE(fs::is_empty(claimFolder));
    MountClaim(archive.string(), {}, odet);
    EXPECT_EQ(odet.topLevelItemCount(), 1);
    CloseClaim(odet);
    EXPECT_TRUE(fs::is_empty(claimFolder));
}

TEST_F(HostileMount, ALeftoverThatCannotBeDeletedStopsTheMount)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root deletes files of a read-only folder";
    writeArchive({});
    fs::create_directories(claimFolder);
    testsupport::writeFile(claimFolder / "Repairs.db", "an old claim's line items");
    fs::permissions(claimFolder, fs::perms::owner_read | fs::perms::owner_exec);
    QTreeWidget odet;
    try {
        MountClaim(archive.string(), {}, odet);
        ADD_FAILURE() << "mounted over a leftover";
    } catch (const EMountError& e) {
        EXPECT_NE(std::string(e.what()).find("Repairs.db"), std::string::npos) << e.what();
    }
    fs::permissions(claimFolder, fs::perms::owner_all);
    EXPECT_EQ(readFile(*winfs::ResolveNoCase(databaseFolder, "claims.db")), claimsBefore);
    EXPECT_EQ(readFile(claimFolder / "Repairs.db"), "an old claim's line items");
}

TEST_F(HostileMount, ACyclicSupplementChainMountsAndClosesWithoutEnd)
{
    auto estimate = [](int id, const char* description, int type, int parent) {
        fixture::EstimateDescription e;
        e.values = {{"UniqueTransaction", integer(id)}, {"Description", text(description)},
                    {"EstimateType", integer(type)}, {"ParentID", integer(parent)}};
        return e;
    };
    fixture::ClaimDescription claim = fixture::demoClaim();
    claim.estimates = {estimate(1, "Dwelling", 2, 7), estimate(7, "Loop A", 1000, 8),
                       estimate(8, "Loop B", 1000, 7)};
    fixture::writeClaimArchive(archive, claim);

    QTreeWidget odet;
    MountClaim(archive.string(), {}, odet);
    ASSERT_EQ(odet.topLevelItemCount(), 1);
    int nodes = 0;
    for (QTreeWidgetItemIterator it(&odet); *it; ++it)
        ++nodes;
    EXPECT_LT(nodes, 200);
    CloseClaim(odet);
    EXPECT_TRUE(fs::is_empty(claimFolder));
}

}  // namespace
