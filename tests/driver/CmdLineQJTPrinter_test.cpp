/*
 * Tests for the command-line QJT printer form, which mounts a claim archive. Each case points the
 * program folder at a scratch directory that holds a freshly written demo. It then mounts an
 * archive through Button1Click and checks four things: the messages recorded by the dialogs, the
 * global database pointers, the enclosure tree and the extracted claim folder. Unmounting, whether
 * by closing the form or by CloseClaim, is expected to clear DBRegistry, ClaimsTable and the claim
 * folder's contents.
 */
#include "driver/CmdLineQJTPrinter.h"

#include "Fixture.h"
#include "SketchFixture.h"
#include "UpgradeFixture.h"
#include "ProgramFolderFixture.h"
#include "TestSupport.h"

#include "datastore/ClaimGlobals.h"
#include "datastore/Misc_Funcs.h"
#include "datastore/Qjvdata.h"
#include "datastore/UserPrefs.h"
#include "driver/ApplicationHelp.h"
#include "driver/ClaimMount.h"
#include "platform/db/Session.h"
#include "platform/fs/ProgramFolder.h"
#include "platform/ui/RecordingDialogs.h"
#include "printbase/Common.h"

#include <QTreeWidget>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

// The demo folder with its QJTLP.ini as the program folder.
class App : public ::testing::Test {
protected:
    void SetUp() override { winfs::SetProgramFolder(dir.path()); }
    void TearDown() override { mounttest::forgetProgramFolder(); }
    // False when the folder is missing, so an unmounted claim whose folder was never made does not
    // pass as emptied.
    bool claimFolderEmpty() const
    {
        const fs::path folder = demo.databaseFolder / kClaimDir / kClaimSubdir;
        return fs::is_directory(folder) && fs::is_empty(folder);
    }

    testsupport::ScratchDir dir;
    // Initialised from dir, so dir must stay declared before demo for the scratch directory to
    // exist when the demo is written.
    fixture::DemoPaths demo = fixture::writeDemo(dir.path());
    ui::RecordingDialogs dialogs;
};

TEST_F(App, MountsTheDemoShowsItsEnclosuresAndEmptiesTheClaimFolderOnClose)
{
    TCmdLineQJTPrinter form;
    // The argument list is shaped like a command line: the archive path is the second entry, after
    // the program name.
    EXPECT_EQ(form.ChooseClaimArchive({"claimprint", QString::fromStdString(demo.archive.string())}),
              demo.archive.string());
    ASSERT_TRUE(form.Button1Click(demo.archive.string()));
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_NE(DBRegistry, nullptr);
    // While a claim is mounted, its extracted files sit in the claim folder.
    EXPECT_FALSE(claimFolderEmpty());

    QTreeWidget& tree = form.Tree();
    ASSERT_EQ(tree.topLevelItemCount(), 1);
    QTreeWidgetItem* root = tree.topLevelItem(0);
    EXPECT_EQ(root->text(0), "Claim Enclosures");
    QStringList captions;
    for (int i = 0; i < root->childCount(); ++i)
        captions << root->child(i)->text(0);
    EXPECT_EQ(captions, (QStringList{"CLAIM DATA", "NONCON BUILDING ESTIMATE", "A. P. S. ESTIMATE",
                                     "CONTENTS ESTIMATE", "A. L. E. ESTIMATE", "SQFT VALUATIONS", "REPORTS",
                                     "FORMS", "DIAGRAMS", "DIGITAL PHOTOS", "SCANNED DOCUMENTS", "NOTEBOOKS"}));

    form.show();
    // close() returning true means the form let itself close; the checks after it show that
    // closing also unmounts and empties the tree.
    EXPECT_TRUE(form.close());
    EXPECT_FALSE(form.Mounted());
    EXPECT_EQ(tree.topLevelItemCount(), 0);
    EXPECT_EQ(DBRegistry, nullptr);
    EXPECT_EQ(ClaimsTable, nullptr);
    EXPECT_TRUE(claimFolderEmpty());
}

TEST_F(App, EveryClaimTheFixtureToolMakesOpensWithoutAMessage)
{
    const struct { const char* what; fixture::ClaimDescription claim; } claims[] = {
        {"demo", fixture::demoClaim()},
        {"older release", fixture::olderClaim()},
        {"current", fixture::currentClaim()},
        {"sketch", fixture::sketchClaim()},
    };
    for (const auto& c : claims) {
        SCOPED_TRACE(c.what);
        const fs::path archive = dir / (std::string(c.what) + ".QJT");
        fixture::writeClaimArchive(archive, c.claim);
        // Messages are cleared per claim, and a fresh form is built per claim, so one archive's
        // messages are never charged to the next.
        dialogs.messages.clear();
        TCmdLineQJTPrinter form;
        EXPECT_TRUE(form.Button1Click(archive.string()));
        // Any message at all fails the case, reported with its caption and text.
        for (const ui::RecordedMessage& m : dialogs.messages)
            ADD_FAILURE() << m.caption << ": " << m.text;
        EXPECT_TRUE(form.Mounted());
    }
}

TEST_F(App, AMissingArchiveIsReportedAndNothingStaysMounted)
{
    TCmdLineQJTPrinter form;
    // A missing archive makes Button1Click return false and leaves exactly one error message, with
    // no half-mounted state.
    EXPECT_FALSE(form.Button1Click((dir / "Missing.QJT").string()));
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].icon, ui::Icon::Error);
    EXPECT_FALSE(dialogs.messages[0].text.empty());
    EXPECT_FALSE(form.Mounted());
    EXPECT_EQ(form.Tree().topLevelItemCount(), 0);
    EXPECT_EQ(DBRegistry, nullptr);
    EXPECT_EQ(ClaimsTable, nullptr);
}

TEST_F(App, AMountedClaimIsPrintedForTheManagerWithTheDatabaseFoldersHelp)
{
    testsupport::writeFile(demo.databaseFolder / "UserP.ini", "[MANAGER]\r\nPrtFNPrefix=Adjuster\r\n");
    CurrentUserSection = "GUEST";
    CurrentUserId = 7;
    // Before mounting there is no database folder, so the manager's preference in UserP.ini is not
    // seen yet.
    EXPECT_EQ(ReadUserPref("PrtFNPrefix", "none"), "none");   // no folder yet: the default

    TCmdLineQJTPrinter form;
    ASSERT_TRUE(form.Button1Click(demo.archive.string()));
    // Mounting switches to the MANAGER section with user id 0, replacing the GUEST and 7 set
    // above.
    EXPECT_EQ(CurrentUserSection, "MANAGER");
    EXPECT_EQ(CurrentUserId, 0);
    EXPECT_EQ(ReadUserPref("PrtFNPrefix", "none"), "Adjuster");
    EXPECT_EQ(ApplicationHelpFile(), HelpFileOf(demo.databaseFolder.string()));
    EXPECT_EQ(ApplicationHelpFile().filename(), "printer.chm");

    const common::ClaimAccess& access = common::claimAccess();
    const fs::path claimFolder = demo.databaseFolder / kClaimDir / kClaimSubdir;
    EXPECT_EQ(access.claimFolder(), claimFolder);
    EXPECT_EQ(access.claimsDatabaseFolder(), demo.databaseFolder);
    EXPECT_EQ(access.currentUserId(), 0);
    ASSERT_NE(access.claimsRow(), nullptr);
    EXPECT_EQ(access.claimsRow()->fieldByName("ClaimNumber").text, "CL-2024-0117");
    EXPECT_FALSE(access.openPhoneBook(claimFolder)->eof());

    // CloseClaim clears the claims row; freeing the preferences and resetting the help file keeps
    // these globals out of later tests.
    form.CloseClaim();
    EXPECT_EQ(access.claimsRow(), nullptr);
    FreeUserPrefs();
    SetApplicationHelpFile({});
}

}  // namespace
