#include "platform/fs/AtomicFile.h"
#include "platform/fs/ProgramFolder.h"
#include "platform/fs/TempFile.h"

#include "TestSupport.h"

#include <gtest/gtest.h>
#include <set>
#include <sys/stat.h>

using testsupport::readFile;
using testsupport::ScratchDir;
using testsupport::writeFile;

TEST(AtomicFile, ReplacesContentKeepsModeAndLeavesNoSiblings)
{
    ScratchDir dir;
    const auto p = dir / "a.ini";
    writeFile(p, "old");
    ::chmod(p.c_str(), 0640);
    winfs::WriteFileAtomic(p, "new");
    EXPECT_EQ(readFile(p), "new");
    struct stat st {};
    ASSERT_EQ(::stat(p.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    int entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path()))
        ++entries;
    EXPECT_EQ(entries, 1);
}

TEST(AtomicFile, WritesThroughALinkAndReadsMissingAsNothing)
{
    ScratchDir dir;
    writeFile(dir / "target.ini", "t");
    std::filesystem::create_symlink(dir / "target.ini", dir / "link.ini");
    winfs::WriteFileAtomic(dir / "link.ini", "via link");
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "link.ini"));
    EXPECT_EQ(readFile(dir / "target.ini"), "via link");
    EXPECT_FALSE(winfs::ReadWholeFile(dir / "none"));
    EXPECT_THROW(winfs::CopyFileAtomic(dir / "none", dir / "x"), std::filesystem::filesystem_error);
}

TEST(TempFile, EachCallMakesANewEmptyFileWithThePrefix)
{
    ScratchDir dir;
    std::set<std::filesystem::path> seen;
    for (int i = 0; i < 50; ++i) {
        const auto p = winfs::MakeTempFile("QJV", ".tmp", dir.path());
        EXPECT_TRUE(seen.insert(p).second);
        EXPECT_EQ(p.parent_path(), dir.path());
        EXPECT_EQ(p.filename().string().substr(0, 3), "QJV");
        EXPECT_EQ(p.extension(), ".tmp");
        EXPECT_EQ(std::filesystem::file_size(p), 0u);
    }
    EXPECT_THROW(winfs::MakeTempFile("QJV", ".tmp", dir / "missing"), std::filesystem::filesystem_error);
}

TEST(ProgramFolder, IsTheFolderOfTheRunningExecutable)
{
    const auto folder = winfs::ProgramFolder();
    EXPECT_TRUE(std::filesystem::exists(folder / "fs_tests"));
    winfs::SetProgramFolder("/somewhere");
    EXPECT_EQ(winfs::ProgramFolder(), "/somewhere");
    winfs::SetProgramFolder({});
    EXPECT_EQ(winfs::ProgramFolder(), folder);
}
