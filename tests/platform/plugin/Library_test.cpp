#include "platform/plugin/Library.h"
#include "platform/plugin/PluginError.h"

#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <gtest/gtest.h>
#include <filesystem>
#include <functional>

namespace fs = std::filesystem;
using Kind = plugin::Error::Kind;

namespace {

QString q(const fs::path &p) { return QString::fromStdString(p.string()); }

plugin::Error errorOf(const std::function<void()> &call)
{
    try {
        call();
    } catch (const plugin::Error &e) {
        return e;
    }
    ADD_FAILURE() << "no plugin::Error thrown";
    return plugin::Error(Kind::NotFound, {}, {}, {}, {});
}

// A program folder of its own per test, holding what the test puts there.
class LibraryTest : public ::testing::Test {
protected:
    testsupport::ScratchDir scratch;
    fs::path programDir = scratch / "program";
    void SetUp() override
    {
        fs::create_directory(programDir);
        plugin::setProgramFolder(q(programDir));
    }
    void TearDown() override { plugin::setProgramFolder({}); }
    void install(const std::string &fileName) { fs::copy_file(STANDIN_FILE, programDir / fileName); }
};

TEST(PluginNames, WindowsNameToLibraryFile)
{
    const struct { const char *name; const char *file; } cases[] = {
        {"EDS_Encrypt.dll", "libEDS_Encrypt.so"},
        {"metaconvert.DLL", "libmetaconvert.so"},
        {"Wirelink", "libWirelink.so"},
        {"my.tool.dll", "libmy.tool.so"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(plugin::nativeFileName(c.name), c.file);
    for (const char *bad : {"", ".dll", "..", "../x.dll", "sub/x.dll", "C:\\x.dll", "c:x.dll", "\\\\srv\\x.dll"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(errorOf([&] { plugin::nativeFileName(bad); }).kind(), Kind::BadName);
    }
}

TEST(PluginNames, ProgramFolderIsTheExecutablesFolder)
{
    EXPECT_EQ(plugin::programFolder(), QCoreApplication::applicationDirPath());
}

TEST_F(LibraryTest, LoadsFromTheProgramFolderAndCalls)
{
    install("libStandIn.so");
    plugin::Library lib("StandIn.dll");
    EXPECT_EQ(lib.path(), q(programDir / "libStandIn.so"));
    const auto add = lib.function<int (*)(int, int)>("AddNumbers");
    EXPECT_EQ(add(2, 3), 5);
}

TEST_F(LibraryTest, NameIsMatchedWithoutRegardToCase)
{
    install("libStandIn.so");
    plugin::Library lib("standin.dll");
    EXPECT_EQ(lib.path(), q(programDir / "libStandIn.so"));
    EXPECT_EQ(lib.function<int (*)(int, int)>("AddNumbers")(1, 1), 2);
}

TEST_F(LibraryTest, NeverLoadsFromTheWorkingFolder)
{
    // The library sits in the working folder, not in the program folder: it must not be found.
    const fs::path elsewhere = scratch / "elsewhere";
    fs::create_directory(elsewhere);
    fs::copy_file(STANDIN_FILE, elsewhere / "libStandIn.so");
    const QString previous = QDir::currentPath();
    QDir::setCurrent(q(elsewhere));
    const plugin::Error e = errorOf([] { plugin::Library lib("StandIn.dll"); });
    QDir::setCurrent(previous);

    EXPECT_EQ(e.kind(), Kind::NotFound);
    EXPECT_EQ(e.library(), "StandIn.dll");
    EXPECT_EQ(e.file(), q(programDir / "libStandIn.so"));
    EXPECT_TRUE(e.message().contains("StandIn.dll")) << e.what();
    EXPECT_TRUE(plugin::findLibrary("StandIn.dll").isEmpty());
}

TEST_F(LibraryTest, MissingFunctionNamesLibraryAndFunction)
{
    install("libStandIn.so");
    plugin::Library lib("StandIn.dll");
    const plugin::Error e = errorOf([&] { lib.resolve("Encrypt_Everything"); });
    EXPECT_EQ(e.kind(), Kind::NoSymbol);
    EXPECT_EQ(e.symbol(), "Encrypt_Everything");
    EXPECT_TRUE(e.message().contains("StandIn.dll")) << e.what();
    EXPECT_TRUE(e.message().contains("Encrypt_Everything")) << e.what();
}

TEST_F(LibraryTest, FileThatIsNoLibraryCannotBeLoaded)
{
    testsupport::writeFile(programDir / "libBroken.so", "MZ this is not a shared object");
    const plugin::Error e = errorOf([] { plugin::Library lib("Broken.dll"); });
    EXPECT_EQ(e.kind(), Kind::CannotLoad);
    EXPECT_EQ(e.file(), q(programDir / "libBroken.so"));
    EXPECT_FALSE(e.detail().isEmpty());
}

TEST_F(LibraryTest, UnloadReleasesTheLibrary)
{
    install("libStandIn.so");
    plugin::Library lib("StandIn.dll");
    lib.function<int (*)(int, int)>("AddNumbers")(1, 2);
    EXPECT_EQ(lib.function<int (*)()>("CallCount")(), 1);
    lib.unload();
    lib.unload();
    EXPECT_FALSE(lib.isLoaded());
    EXPECT_EQ(errorOf([&] { lib.resolve("CallCount"); }).kind(), Kind::NotLoaded);

    // Loaded afresh, its state starts over: the first load really went away.
    plugin::Library again("StandIn.dll");
    EXPECT_EQ(again.function<int (*)()>("CallCount")(), 0);

    plugin::Library moved = std::move(again);
    EXPECT_FALSE(again.isLoaded());
    EXPECT_TRUE(moved.isLoaded());
}

}  // namespace
