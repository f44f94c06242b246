#include "platform/fs/NoCase.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

using testsupport::ScratchDir;
using testsupport::writeFile;

TEST(NoCase, ResolvesNamesAndFoldersWhateverTheirCase)
{
    ScratchDir dir;
    writeFile(dir / "ESTIMATE.DB", "x");
    writeFile(dir / "Help" / "Printer.CHM", "x");
    writeFile(dir / "caf\xC3\xA9.txt", "x");   // UTF-8 name on disk

    EXPECT_EQ(winfs::ResolveNoCase(dir.path(), "estimate.db"), dir / "ESTIMATE.DB");
    EXPECT_EQ(winfs::ResolveNoCase(dir.path(), "help\\printer.chm"), dir.path() / "Help" / "Printer.CHM");
    EXPECT_EQ(winfs::ResolveNoCase(dir.path(), "HELP/PRINTER.CHM"), dir.path() / "Help" / "Printer.CHM");
    EXPECT_EQ(winfs::ResolveNoCase(dir.path(), "CAF\xC3\x89.TXT"), dir / "caf\xC3\xA9.txt");
    EXPECT_FALSE(winfs::ResolveNoCase(dir.path(), "estimate.px"));
    EXPECT_FALSE(winfs::ResolveNoCase(dir.path(), "nohelp\\printer.chm"));
}

TEST(NoCase, ExactSpellingWinsOverOtherCaseVariants)
{
    ScratchDir dir;
    writeFile(dir / "claims.db", "lower");
    writeFile(dir / "CLAIMS.DB", "upper");
    EXPECT_EQ(winfs::ResolveNoCase(dir.path(), "claims.db"), dir / "claims.db");
    EXPECT_EQ(winfs::ResolveNoCase(dir.path(), "CLAIMS.DB"), dir / "CLAIMS.DB");
    EXPECT_EQ(winfs::ResolveNoCase(dir.path(), "Claims.db"), dir / "CLAIMS.DB");   // byte order
}

TEST(NoCase, PathNoCaseKeepsExistingSpellingAndAddsTheRest)
{
    ScratchDir dir;
    writeFile(dir / "EMPTY" / "x", "");
    EXPECT_EQ(winfs::PathNoCase(dir.path(), "empty\\Claims.db"), dir.path() / "EMPTY" / "Claims.db");
    EXPECT_EQ(winfs::PathNoCase(dir.path(), "New\\a.db"), dir.path() / "New" / "a.db");
    EXPECT_TRUE(winfs::SameNameNoCase("UserP.ini", "USERP.INI"));
}
