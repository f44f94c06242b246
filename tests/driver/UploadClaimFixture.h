// A mounted flood claim for the upload road tests: a claims database folder with the
// attachment-type lists and XML templates, the temporary claim folder with the claim's form
// tables, the "QJVCLAIMSDB" alias, the user preferences, and ClaimsTable open on the claim's
// row (in edit state with the claim-folder fields set, as the mounting leaves it).
#pragma once

#include "datastore/ClaimGlobals.h"
#include "datastore/Misc_Funcs.h"
#include "datastore/UserPrefs.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"

#include "Fixture.h"
#include "StoredAnswers.h"
#include "TestSupport.h"
#include "UploadFixture.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace uploadtest {

namespace sfs = std::filesystem;

inline fixture::Record formItem(int form, const std::string &prompt, const std::string &stored)
{
    return {{"Index", fixture::integer(form)}, {"Prompt", fixture::blob(prompt)}, {"Text", fixture::blob(stored)},
            {"ItemType", fixture::integer(1)}};
}

struct ClaimSetup {
    std::string claimNumber = "FL-2026-0042";
    std::string typeOfPolicy = "Flood Dwelling";
    std::string extraClm = "[Wirelink]\r\nClaimTask_TaskID=4711\r\n";
    // Form.db rows (id, description) and FormItem.db rows.
    std::vector<std::pair<int, std::string>> forms;
    std::vector<fixture::Record> items;
};

class MountedClaim {
public:
    explicit MountedClaim(const ClaimSetup &setup = {})
    {
        const fixture::Record row = {
            {"ClaimID", fixture::integer(77)},
            {"ClaimNumber", fixture::text(setup.claimNumber)},
            {"UsersClaimName", fixture::text("UC-" + setup.claimNumber)},
            {"PolicyNumber", fixture::text("POL-9")},
            {"TypeOfPolicy", fixture::text(setup.typeOfPolicy)},
            {"DateOfLoss", fixture::date(2026, 8, 29)},
            {"Primary Ins First Name", fixture::text("Ann")},
            {"Primary Ins Initial", fixture::text("B")},
            {"Primary Ins Last Name", fixture::text("Lee")},
            {"Lstreet", fixture::blob("12 Levee Rd\r\nUnit 3")},
            {"LCity", fixture::text("Houma")},
            {"LState", fixture::text("LA")},
            {"LZip", fixture::text("70360")},
        };
        fixture::DatabaseFolderDescription folder;
        folder.claims = {row};
        fixture::writeDatabaseFolder(databaseFolder(), folder);
        fixture::writeUploadFiles(databaseFolder());

        fixture::ClaimDescription claim;
        claim.claim = row;
        claim.extraClm = setup.extraClm;
        claim.onlyTablesWithRows = true;
        std::vector<fixture::Record> forms;
        for (const auto &[id, description] : setup.forms)
            forms.push_back({{"UniqueTransaction", fixture::integer(id)}, {"Description", fixture::text(description)}});
        claim.tables = {{"Form.db", forms}, {"FormItem.db", setup.items}};
        fixture::writeClaimFolder(claimFolder(), claim);

        db::Session().AddStandardAlias("QJVCLAIMSDB", databaseFolder().string());
        ClearAliasPathCache();
        SetUserPrefsFolder(databaseFolder());
        FreeUserPrefs();

        m_claims = std::make_unique<db::TTable>();
        m_claims->SetDatabaseName(databaseFolder().string());
        m_claims->SetTableName("claims.db");
        m_claims->Open();
        m_claims->Edit();
        m_claims->FieldByName("Claimdir").SetAsString("claim.qje");
        m_claims->FieldByName("ClaimSubdir").SetAsString("claim.qjv");
        ClaimsTable = m_claims.get();
    }
    ~MountedClaim()
    {
        ClaimsTable = nullptr;
        m_claims.reset();
        FreeUserPrefs();
        SetUserPrefsFolderSource({});
        db::Session().DeleteAlias("QJVCLAIMSDB");
        ClearAliasPathCache();
    }
    MountedClaim(const MountedClaim &) = delete;
    MountedClaim &operator=(const MountedClaim &) = delete;

    sfs::path databaseFolder() const { return m_dir / "ClaimsDB"; }
    sfs::path claimFolder() const { return databaseFolder() / "claim.qje" / "claim.qjv"; }
    sfs::path edsFolder() const { return databaseFolder() / "EDS"; }
    db::TTable &claims() { return *m_claims; }
    // Opens the database folder's upload queue "WLPrintQueue.DB" on Queue.
    void openQueue(db::TTable &Queue) const
    {
        Queue.SetDatabaseName(databaseFolder().string());
        Queue.SetTableName("WLPrintQueue.DB");
        Queue.Open();
    }

private:
    testsupport::ScratchDir m_dir;
    std::unique_ptr<db::TTable> m_claims;
};

}  // namespace uploadtest
