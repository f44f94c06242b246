// A mounted claim on real tables for the recalculation tests and benchmark: the claims
// database folder with the claim folder below it, the claims row and the estimate row open as
// the program's globals, and the estimate totals built over them.
#pragma once

#include "Fixture.h"
#include "datastore/ClaimGlobals.h"
#include "datastore/Misc_Funcs.h"
#include "estimate/QJVTotals.h"
#include "estimate/TableStores.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"

#include "TestSupport.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

namespace estimate::testing {

class MountedClaim {
public:
    // Writes the claim into Root/C1/S1 and opens its claims row and the estimate EstimateID.
    MountedClaim(const std::filesystem::path& Root, const fixture::ClaimDescription& Claim,
                 int EstimateID = 1)
        : folder(Root / "C1" / "S1")
    {
        fixture::ClaimDescription c = Claim;
        c.claim.emplace_back("ClaimDir", fixture::text("C1"));
        c.claim.emplace_back("ClaimSubDir", fixture::text("S1"));
        // Only the tables with rows are written here; the empty ones come from one template.
        c.onlyTablesWithRows = true;
        fixture::writeClaimFolder(folder, c);
        for (const auto& f : std::filesystem::directory_iterator(EmptyClaimFolder())) {
            const bool left = std::find(c.leaveOut.begin(), c.leaveOut.end(),
                                        f.path().stem().string() + ".db") != c.leaveOut.end();
            if (!left && !std::filesystem::exists(folder / f.path().filename()))
                std::filesystem::copy_file(f.path(), folder / f.path().filename());
        }
        db::Session().AddStandardAlias("QJVCLAIMSDB", Root.string());
        ClearAliasPathCache();
        claims.SetDatabaseName(folder.string());
        claims.SetTableName("Claims.db");
        claims.Open();
        estimates.SetDatabaseName(folder.string());
        estimates.SetTableName("Estimate.db");
        estimates.Open();
        estimates.FindKey({db::Variant(EstimateID)});
        ClaimsTable = &claims;
        EstimateTable = &estimates;
    }
    // Every claim table without rows, written once per run.
    static const std::filesystem::path& EmptyClaimFolder()
    {
        static const testsupport::ScratchDir dir;
        static const std::filesystem::path folder = [] {
            fixture::ClaimDescription empty;
            fixture::writeClaimFolder(dir / "empty", empty);
            std::filesystem::remove(dir / "empty" / "Claims.db");
            return dir / "empty";
        }();
        return folder;
    }

    ~MountedClaim()
    {
        EstimateTotals = nullptr;
        totals.reset();
        ClaimsTable = nullptr;
        EstimateTable = nullptr;
        db::Session().DeleteAlias("QJVCLAIMSDB");
        ClearAliasPathCache();
    }

    // Builds EstimateTotals over the estimate row (which writes the line totals back).
    TQJVEstimate& BuildTotals()
    {
        store = std::make_unique<TableTotalsStore>(&estimates);
        totals = std::make_unique<TQJVEstimate>(*store);
        EstimateTotals = totals.get();
        return *totals;
    }

    // A fresh read of one field of a table of the claim folder, row found by its key.
    double Read(const std::string& Table, const db::Row& Key, const std::string& Field) const
    {
        db::TTable t;
        t.SetDatabaseName(folder.string());
        t.SetTableName(Table);
        t.Open();
        if (!t.FindKey(Key))
            throw std::runtime_error("no such row in " + Table);
        return t.FieldByName(Field).AsFloat();
    }

    std::filesystem::path folder;
    db::TTable claims;
    db::TTable estimates;
    std::unique_ptr<TableTotalsStore> store;
    std::unique_ptr<TQJVEstimate> totals;
};

}  // namespace estimate::testing
