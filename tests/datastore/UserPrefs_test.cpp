#include "datastore/UserPrefs.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

using testsupport::readFile;
using testsupport::ScratchDir;
using testsupport::writeFile;

// Each test is a new run: no copy yet, the "MANAGER" section, the scratch folder.
class UserPrefs : public ::testing::Test {
protected:
    void SetUp() override
    {
        FreeUserPrefs();
        CurrentUserSection = "MANAGER";
        SetUserPrefsFolder(dir.path());
    }
    void TearDown() override
    {
        FreeUserPrefs();
        SetUserPrefsFolderSource({});
    }
    ScratchDir dir;
};

TEST_F(UserPrefs, TypedReads)
{
    writeFile(dir / "UserP.ini",
              "[manager]\r\nA=true\r\nB=False\r\nC=yes\r\nD=\r\nE=12abc\r\nF= 12\r\nG=$10\r\nH=x\r\n");
    EXPECT_TRUE(ReadUserPrefBool("a", false));
    EXPECT_FALSE(ReadUserPrefBool("B", true));
    EXPECT_TRUE(ReadUserPrefBool("C", true));     // not a Boolean text: default
    EXPECT_FALSE(ReadUserPrefBool("C", false));
    EXPECT_TRUE(ReadUserPrefBool("D", true));     // empty: default
    EXPECT_TRUE(ReadUserPrefBool("Missing", true));
    EXPECT_EQ(ReadUserPrefInt("E", 7), 7);
    EXPECT_EQ(ReadUserPrefInt("F", 7), 12);       // a leading blank is skipped
    EXPECT_EQ(ReadUserPrefInt("G", 7), 16);
    EXPECT_EQ(ReadUserPrefInt("D", 7), 7);
    EXPECT_EQ(ReadUserPref("D", "default"), "");  // an empty value is a value
    std::string v;
    ReadUserPref("H", "default", v);
    EXPECT_EQ(v, "x");
}

TEST_F(UserPrefs, CopyIsMadeOnceAndNeverReloaded)
{
    writeFile(dir / "UserP.ini", "[MANAGER]\r\nK=first\r\n");
    EXPECT_EQ(ReadUserPref("K", ""), "first");
    writeFile(dir / "UserP.ini", "[MANAGER]\r\nK=changed by another program\r\n");
    EXPECT_EQ(ReadUserPref("K", ""), "first");
    FreeUserPrefs();                                   // the next run
    EXPECT_EQ(ReadUserPref("K", ""), "changed by another program");
}

TEST_F(UserPrefs, WritesGoToDiskThenToTheCopy)
{
    EXPECT_EQ(ReadUserPref("K", "default"), "default");   // no file: defaults
    WriteUserPref("  K \t", " x\r\n");                    // the first write creates the file
    EXPECT_EQ(readFile(dir / "UserP.ini"), "[MANAGER]\r\nK=x\r\n");
    std::filesystem::remove(dir / "UserP.ini");
    EXPECT_EQ(ReadUserPref("k", ""), "x");                // from the copy, not the disk

    WriteUserPrefBool("AutoCreateFN", true);
    EXPECT_TRUE(ReadUserPrefBool("AutoCreateFN", false));
    EXPECT_EQ(readFile(dir / "UserP.ini"), "[MANAGER]\r\nAutoCreateFN=TRUE\r\n");
    DeleteUserPref("autocreatefn");
    EXPECT_FALSE(ReadUserPrefBool("AutoCreateFN", false));
    EXPECT_EQ(readFile(dir / "UserP.ini"), "[MANAGER]\r\n");
}

TEST_F(UserPrefs, WritesKeepTheRestOfTheFile)
{
    writeFile(dir / "USERP.INI", "[OTHER]\r\nK=o\r\n\r\n[Manager]\r\nA=1\r\nB=2\r\n");
    WriteUserPref("A", "changed");
    EXPECT_EQ(readFile(dir / "USERP.INI"), "[OTHER]\r\nK=o\r\n\r\n[Manager]\r\nA=changed\r\nB=2\r\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "UserP.ini"));
}

TEST_F(UserPrefs, SectionFollowsTheCurrentUserAtEachCall)
{
    writeFile(dir / "UserP.ini", "[MANAGER]\r\nK=m\r\n[CLERK]\r\nK=c\r\n");
    EXPECT_EQ(ReadUserPref("K", ""), "m");
    CurrentUserSection = "Clerk";
    EXPECT_EQ(ReadUserPref("K", ""), "c");
}

TEST_F(UserPrefs, FailedDiskWriteChangesNothing)
{
    writeFile(dir / "UserP.ini", "[MANAGER]\r\nK=old\r\n");
    EXPECT_EQ(ReadUserPref("K", ""), "old");
    SetUserPrefsFolder(dir / "gone");                     // the folder is no longer there
    WriteUserPref("K", "new");
    EXPECT_EQ(ReadUserPref("K", ""), "old");
    SetUserPrefsFolder(dir.path());
    WriteUserPref("Memo", "line 1\r\n[Injected]\r\nx=y");
    EXPECT_EQ(ReadUserPref("Memo", "none"), "none");
    EXPECT_EQ(readFile(dir / "UserP.ini"), "[MANAGER]\r\nK=old\r\n");
}

TEST_F(UserPrefs, WritesFollowTheFolderWhileTheCopyStays)
{
    ScratchDir other;
    writeFile(dir / "UserP.ini", "[MANAGER]\r\nK=a\r\n");
    EXPECT_EQ(ReadUserPref("K", ""), "a");
    SetUserPrefsFolder(other.path());
    WriteUserPref("N", "n");
    EXPECT_EQ(readFile(other / "UserP.ini"), "[MANAGER]\r\nN=n\r\n");
    EXPECT_EQ(ReadUserPref("K", ""), "a");
    EXPECT_EQ(ReadUserPref("N", ""), "n");
}

TEST_F(UserPrefs, NoFolderMeansDefaultsAndNoFile)
{
    SetUserPrefsFolderSource([]() -> std::filesystem::path { throw std::runtime_error("no alias"); });
    EXPECT_EQ(ReadUserPref("K", "d"), "d");
    WriteUserPref("K", "v");
    EXPECT_EQ(ReadUserPref("K", "d"), "d");
    SetUserPrefsFolder({});
    FreeUserPrefs();
    WriteUserPref("K", "v");
    EXPECT_EQ(ReadUserPref("K", "d"), "d");
}

TEST_F(UserPrefs, DeleteWithDuplicateKeysOnTheFirstUse)
{
    writeFile(dir / "UserP.ini", "[MANAGER]\r\nK=1\r\nK=2\r\n");
    DeleteUserPref("K");                                  // first use of the run
    EXPECT_EQ(readFile(dir / "UserP.ini"), "[MANAGER]\r\nK=2\r\n");
    EXPECT_EQ(ReadUserPref("K", ""), "2");                // copy and disk agree
}
