// A program folder whose QJTLP.ini names a claims database folder, with the temporary claim
// folder and the archive a mount reads below it. Keeps the claims table's bytes as they were
// before the test, and clears the program folder, the alias and the database folder after it.
#pragma once

#include "Fixture.h"
#include "TestSupport.h"

#include "datastore/ClaimGlobals.h"
#include "datastore/Misc_Funcs.h"
#include "platform/db/Session.h"
#include "platform/fs/NoCase.h"
#include "platform/fs/ProgramFolder.h"
#include "platform/ui/RecordingDialogs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace mounttest {

// Forgets what a start-up set: the program folder, the claims database alias and folder.
inline void forgetProgramFolder()
{
    winfs::SetProgramFolder({});
    db::Session().DeleteAlias("QJVCLAIMSDB");
    ClearAliasPathCache();
    DatabaseFolderPath.clear();
}

class ProgramFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fixture::writeDatabaseFolder(databaseFolder);
        fixture::writeProgramIni(dir / "QJTLP.ini", databaseFolder);
        winfs::SetProgramFolder(dir.path());
        claimsBefore = testsupport::readFile(*winfs::ResolveNoCase(databaseFolder, "claims.db"));
    }
    void TearDown() override { forgetProgramFolder(); }

    testsupport::ScratchDir dir;
    std::filesystem::path databaseFolder = dir / "ClaimsDB";
    std::filesystem::path claimFolder = databaseFolder / "claim.qje" / "claim.qjv";
    std::filesystem::path archive = dir / "Claim.QJT";
    std::string claimsBefore;
    ui::RecordingDialogs dialogs;
};

}  // namespace mounttest
