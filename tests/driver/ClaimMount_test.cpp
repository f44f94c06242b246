#include "driver/ClaimMount.h"

#include "Fixture.h"
#include "ProgramFolderFixture.h"
#include "TestSupport.h"

#include "datastore/ClaimGlobals.h"
#include "datastore/Misc_Funcs.h"
#include "driver/EnclosureTree.h"
#include "platform/db/DbError.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"
#include "platform/fs/NoCase.h"
#include "platform/fs/ProgramFolder.h"
#include "platform/ui/RecordingDialogs.h"
#include "platform/zip/Write.h"
#include "printbase/Common.h"

#include <QTreeWidget>

#include <gtest/gtest.h>

#include <set>

namespace fs = std::filesystem;
using testsupport::readFile;

namespace {

// A program folder with QJTLP.ini naming a claims database folder whose claims table is the
// previous claim's.
class Mount : public mounttest::ProgramFolderTest {
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        fixture::writeClaimArchive(archive, fixture::demoClaim());
    }

    std::set<std::string> claimFolderFiles() const
    {
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(claimFolder))
            names.insert(e.path().filename().string());
        return names;
    }
    bool claimFolderEmpty() const { return claimFolderFiles().empty(); }
};

TEST_F(Mount, UnpacksUpgradesAndReplacesTheClaimsTable)
{
    fs::create_directories(claimFolder);
    testsupport::writeFile(claimFolder / "Old.db", "left from the last claim");
    std::vector<std::string> upgraded;
    PrepareClaim(archive.string(), [&](const std::string& folder, bool claimMode) {
        EXPECT_TRUE(claimMode);
        upgraded.push_back(folder);
    });
    EXPECT_EQ(upgraded, std::vector<std::string>{claimFolder.string()});
    const std::set<std::string> files = claimFolderFiles();
    EXPECT_FALSE(files.count("Old.db"));
    EXPECT_TRUE(winfs::ResolveNoCase(claimFolder, "Estimate.db"));
    EXPECT_EQ(readFile(*winfs::ResolveNoCase(databaseFolder, "claims.db")),
              readFile(*winfs::ResolveNoCase(claimFolder, "Claims.db")));
    EXPECT_NE(readFile(*winfs::ResolveNoCase(databaseFolder, "claims.db")), claimsBefore);
    EXPECT_TRUE(fs::is_directory(databaseFolder / "Network"));
    EXPECT_EQ(db::Session().NetFileDir(), (databaseFolder / "Network").string());
    EXPECT_EQ(DatabaseFolderPath, databaseFolder.string());
    EXPECT_TRUE(dialogs.messages.empty());

    EmptyTemporaryClaimFolder(claimFolder);
    EXPECT_TRUE(claimFolderEmpty());
}

TEST_F(Mount, RefusesToStartWithoutAFolder)
{
    for (const char* ini : {"", "[BDEAlias]\r\nQJVCLAIMSDB=\r\n", "[Other]\r\nQJVCLAIMSDB=/x\r\n"}) {
        if (*ini)
            testsupport::writeFile(dir / "QJTLP.ini", ini);
        else
            fs::remove(dir / "QJTLP.ini");
        EXPECT_THROW(PrepareClaim(archive.string(), {}), EMountError) << ini;
    }
    EXPECT_FALSE(db::Session().IsAlias("QJVCLAIMSDB"));
    EXPECT_FALSE(fs::exists(claimFolder));
}

TEST_F(Mount, FailuresLeaveTheClaimsTableAndAnEmptyFolder)
{
    // Two entries landing on one file name: refused before anything is written.
    const fs::path staging = dir / "staging";
    fixture::writeClaimFolder(staging, fixture::demoClaim());
    std::vector<ziparchive::WriteEntry> entries = ziparchive::filesOfFolder(QString::fromStdString(staging.string()));
    const fs::path estimate = *winfs::ResolveNoCase(staging, "Estimate.db");
    entries.push_back({QString::fromStdString(estimate.string()), QStringLiteral("old/ESTIMATE.DB")});
    const fs::path hostile = dir / "Hostile.QJT";
    ziparchive::writeArchive(QString::fromStdString(hostile.string()), entries);

    struct Case {
        const char* name;
        fs::path archive;
        UpgradeStep upgrade;
    };
    const Case cases[] = {
        {"duplicate entry", hostile, {}},
        {"missing archive", dir / "Missing.QJT", {}},
        {"upgrade fails", archive, [](const std::string&, bool) { throw std::runtime_error("upgrade failed"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_ANY_THROW(PrepareClaim(c.archive.string(), c.upgrade));
        EXPECT_EQ(readFile(*winfs::ResolveNoCase(databaseFolder, "claims.db")), claimsBefore);
        EXPECT_TRUE(claimFolderEmpty());
    }
}

TEST_F(Mount, AnythingLeftInTheTemporaryFolderStopsTheMount)
{
    fs::create_directories(claimFolder / "stuck");
    testsupport::writeFile(claimFolder / "stuck" / "Estimate.db", "an old claim's table");
    testsupport::writeFile(claimFolder / "Repairs.db", "deleted");
    try {
        PrepareClaim(archive.string(), {});
        FAIL() << "mounted over a leftover";
    } catch (const EMountError& e) {
        EXPECT_NE(std::string(e.what()).find("stuck"), std::string::npos);
    }
    EXPECT_EQ(claimFolderFiles(), std::set<std::string>{"stuck"});
    EXPECT_EQ(readFile(*winfs::ResolveNoCase(databaseFolder, "claims.db")), claimsBefore);
}

TEST_F(Mount, MountsOpensBuildsTheTreeAndClosesAgain)
{
    QTreeWidget odet;
    MountClaim(archive.string(), {}, odet);
    ASSERT_NE(ClaimsTable, nullptr);
    EXPECT_EQ(ClaimsTable->State(), db::TDataSetState::dsEdit);
    EXPECT_EQ(GetClaimFolder(), databaseFolder.string() + "/claim.qje/claim.qjv");
    ASSERT_NE(EstimateTable, nullptr);
    EXPECT_TRUE(EstimateTable->Active());
    ASSERT_NE(RepairsTable, nullptr);
    EXPECT_FALSE(RepairsTable->Active());
    ASSERT_NE(ValueTable, nullptr);
    EXPECT_NE(GenericBuffer, nullptr);
    EXPECT_EQ(EnclosureTree, &odet);
    ASSERT_EQ(odet.topLevelItemCount(), 1);
    EXPECT_EQ(odet.topLevelItem(0)->childCount(), 12);   // CLAIM DATA and eleven enclosures

    CloseClaim(odet);
    EXPECT_EQ(ClaimsTable, nullptr);
    EXPECT_EQ(EstimateTable, nullptr);
    EXPECT_EQ(GenericBuffer, nullptr);
    EXPECT_EQ(TaggedBlockList, nullptr);
    EXPECT_EQ(EnclosureTree, nullptr);
    EXPECT_EQ(odet.topLevelItemCount(), 0);
    EXPECT_TRUE(claimFolderEmpty());
    // The claims table stays the claim's own copy; the edit of its folder fields is never posted.
    db::TTable claims;
    claims.SetDatabaseName(databaseFolder.string());
    claims.SetTableName("claims.db");
    claims.Open();
    EXPECT_EQ(claims.FieldByName("ClaimNumber").AsString(), "CL-2024-0117");
    EXPECT_EQ(claims.FieldByName("Claimdir").AsString(), "");
}

TEST_F(Mount, AClaimWithoutEstimatesHasNoEstimateTable)
{
    fixture::ClaimDescription claim = fixture::demoClaim();
    claim.leaveOut = {"Estimate.db"};
    fixture::writeClaimArchive(archive, claim);
    // The templates would otherwise add an empty one.
    for (const auto& e : fs::directory_iterator(*winfs::ResolveNoCase(databaseFolder, "EMPTY")))
        if (winfs::SameNameNoCase(e.path().stem().string(), "Estimate"))
            fs::remove(e.path());
    QTreeWidget odet;
    MountClaim(archive.string(), {}, odet);
    EXPECT_EQ(EstimateTable, nullptr);
    EXPECT_TRUE(IsNotContentsEstimate());
    CloseClaim(odet);
    EXPECT_TRUE(claimFolderEmpty());
}

TEST_F(Mount, AFailureWhileOpeningPutsTheClaimsTableBack)
{
    QTreeWidget odet;
    // An estimate table the engine cannot read: the chain repair's open fails after its box.
    auto spoil = [](const std::string& folder, bool) {
        testsupport::writeFile(*winfs::ResolveNoCase(folder, "Estimate.db"), "not a table");
    };
    EXPECT_THROW(MountClaim(archive.string(), spoil, odet), db::EDatabaseError);
    EXPECT_FALSE(dialogs.messages.empty());
    EXPECT_EQ(readFile(*winfs::ResolveNoCase(databaseFolder, "claims.db")), claimsBefore);
    EXPECT_TRUE(claimFolderEmpty());
    EXPECT_EQ(ClaimsTable, nullptr);
    EXPECT_EQ(TaggedBlockList, nullptr);
    EXPECT_EQ(odet.topLevelItemCount(), 0);
}

}  // namespace
