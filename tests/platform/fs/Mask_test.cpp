#include "platform/fs/Mask.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

using testsupport::readFile;
using testsupport::ScratchDir;
using testsupport::writeFile;

TEST(Mask, WindowsMaskRules)
{
    struct Case { const char* name; const char* mask; bool match; };
    const Case cases[] = {
        {"Claims.db", "*.*", true}, {"README", "*.*", true}, {".hidden", "*.*", true},
        {"CLAIMS.DB", "Claims.*", true}, {"claims.px", "Claims.*", true}, {"Claims", "Claims.*", true},
        {"ClaimsX.db", "Claims.*", false}, {"Claim.db", "Claims.*", false},
        {"INIDATA.DB", "INIData.*", true}, {"2019Z2E", "????Z2E*", true},
        {"2019z2eDATA", "????Z2E*", true}, {"19Z2E", "????Z2E*", false}, {"20190Z2E", "????Z2E*", false},
        {"db.Building", "db.*", true}, {"DB", "db.*", true}, {"dbx.1", "db.*", false},
        {"gmt.2020", "gmt.*", true}, {"a.b.c", "*.c", true}, {"abc", "a*b*c", true}, {"abx", "a*b*c", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(winfs::MatchesMask(c.name, c.mask), c.match) << c.name << " ~ " << c.mask;
}

class MaskFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        writeFile(dir / "CLAIMS.DB", "db");
        writeFile(dir / "claims.PX", "px");
        writeFile(dir / "Claims", "bare");
        writeFile(dir / "estimate.db", "e");
        writeFile(dir / "db.Building" / "id.db", "i");
        std::filesystem::create_directories(dir / "Claims.dir");
    }
    ScratchDir dir;
};

TEST_F(MaskFolder, ListsFilesOrFoldersByMask)
{
    EXPECT_EQ(winfs::ListByMask(dir.path(), "claims.*"),
              (std::vector<std::filesystem::path>{dir / "CLAIMS.DB", dir / "Claims", dir / "claims.PX"}));
    EXPECT_EQ(winfs::ListByMask(dir.path(), "DB.*", winfs::EntryKind::Folders),
              (std::vector<std::filesystem::path>{dir / "db.Building"}));
    EXPECT_EQ(winfs::ListByMask(dir.path(), "*.*", winfs::EntryKind::Any).size(), 6u);
    EXPECT_TRUE(winfs::ListByMask(dir / "missing", "*.*").empty());
}

TEST_F(MaskFolder, CopyByMaskReplacesFilesOfAnyCase)
{
    ScratchDir dest;
    writeFile(dest / "claims.db", "old");
    EXPECT_EQ(winfs::CopyByMask(dir.path(), "Claims.*", dest.path()), 3);
    EXPECT_EQ(readFile(dest / "claims.db"), "db");            // replaced, not a second file
    EXPECT_FALSE(std::filesystem::exists(dest / "CLAIMS.DB"));
    EXPECT_EQ(readFile(dest / "claims.PX"), "px");
    EXPECT_EQ(readFile(dest / "Claims"), "bare");
    EXPECT_THROW(winfs::CopyByMask(dir.path(), "*.*", dir / "missing"), std::filesystem::filesystem_error);
}

TEST_F(MaskFolder, DeleteByMaskDeletesFilesAndLinksOnly)
{
    ScratchDir outside;
    writeFile(outside / "keep.db", "k");
    std::filesystem::create_symlink(outside / "keep.db", dir / "link.db");
    EXPECT_EQ(winfs::DeleteByMask(dir.path(), "*.db"), 3);    // CLAIMS.DB, estimate.db, link.db
    EXPECT_TRUE(std::filesystem::exists(outside / "keep.db"));
    EXPECT_TRUE(std::filesystem::exists(dir / "claims.PX"));
    EXPECT_EQ(winfs::DeleteByMask(dir.path(), "*.*"), 2);     // claims.PX, Claims; folders stay
    EXPECT_TRUE(std::filesystem::is_directory(dir / "db.Building"));
    EXPECT_EQ(winfs::DeleteByMask(dir / "missing", "*.*"), 0);
}
