// A claim mounted the way the program leaves it for the prints: the claim's tables in
// ClaimsDB/claim.qje/claim.qjv, its claims table copied into ClaimsDB and open in edit state as
// ClaimsTable, the alias pointing at ClaimsDB and a tagged-block list.
#pragma once

#include "Fixture.h"
#include "TestSupport.h"

#include "datastore/ClaimGlobals.h"
#include "datastore/Misc_Funcs.h"
#include "datastore/TableGuards.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"
#include "printbase/Common.h"

#include <filesystem>

namespace mounttest {

inline void setValue(fixture::Record& r, const std::string& name, paradox::Value v)
{
    for (auto& [n, value] : r)
        if (n == name) {
            value = std::move(v);
            return;
        }
    r.emplace_back(name, std::move(v));
}

class MountedClaim {
public:
    explicit MountedClaim(const fixture::ClaimDescription& claim) : MountedClaim(claim, false) {}
    ~MountedClaim()
    {
        ClaimsTable = nullptr;
        claims.Close();
        FreeTaggedBlockList();
        db::Session().DeleteAlias("QJVCLAIMSDB");
        ClearAliasPathCache();
    }
    MountedClaim(const MountedClaim&) = delete;
    MountedClaim& operator=(const MountedClaim&) = delete;

    testsupport::ScratchDir dir;
    std::filesystem::path databaseFolder;
    std::filesystem::path claimFolder;
    db::TTable claims;

protected:
    // WithDatabaseFolder: ClaimsDB is first made a full database folder (help topics,
    // templates, preferences) for the claim to be mounted in.
    MountedClaim(const fixture::ClaimDescription& claim, bool WithDatabaseFolder)
        : databaseFolder(dir / "ClaimsDB"), claimFolder(databaseFolder / "claim.qje" / "claim.qjv")
    {
        if (WithDatabaseFolder)
            fixture::writeDatabaseFolder(databaseFolder);
        fixture::writeClaimFolder(claimFolder, claim);
        CopyClaimComponents(claimFolder.string(), databaseFolder.string(), "Claims.*");
        db::Session().AddStandardAlias("QJVCLAIMSDB", databaseFolder.string());
        ClearAliasPathCache();
        claims.SetDatabaseName(databaseFolder.string());
        claims.SetTableName("claims.db");
        claims.Open();
        claims.Edit();
        claims.FieldByName("Claimdir").SetAsString("claim.qje");
        claims.FieldByName("ClaimSubdir").SetAsString("claim.qjv");
        ClaimsTable = &claims;
        CreateTaggedBlockList();
    }
};

}  // namespace mounttest
