// A claim mounted for the claim field catalogue: the claims row, its estimate table open as the
// global one, and the claim access hooks (claims row, phone book, claim folder) the program
// installs, with the user preferences in the claims database folder.
#pragma once

#include "MountedClaim.h"

#include "datastore/UserPrefs.h"
#include "driver/ClaimMount.h"
#include "estimate/TableStores.h"
#include "forms/ClaimFormFields.h"

#include <QFont>

#include <memory>
#include <optional>
#include <string>

namespace fieldstest {

class FieldsClaim : public mounttest::MountedClaim {
public:
    // ResolveCoverage: the coverage limits are worked out from the losses, as the estimating
    // leaves them; without it the claim's stored results are read.
    explicit FieldsClaim(const fixture::ClaimDescription& claim, bool ResolveCoverage = true)
        : mounttest::MountedClaim(claim)
    {
        DatabaseFolderPath = databaseFolder.string();
        SetClaimUser();
        if (std::filesystem::exists(claimFolder / "Estimate.db")) {
            estimates.SetDatabaseName(claimFolder.string());
            estimates.SetTableName("Estimate.db");
            estimates.Open();
            estimates.First();
            EstimateTable = &estimates;
            if (ResolveCoverage)
                estimate::ApplyClaimCoverageLimits();
        }
    }
    ~FieldsClaim()
    {
        EstimateTable = nullptr;
        if (estimates.Active())
            estimates.Close();
        common::SetClaimAccess({});
        FreeUserPrefs();
        DatabaseFolderPath.clear();
    }

    db::TTable estimates;
};

// One call of the catalogue as the form fill makes it.
struct Filled {
    std::string value;
    std::optional<std::string> block;
    bool resolved = false;
    forms::TFormIntegers integers{};

    // What the line shows: the block when one was given, else the value.
    std::string shown() const { return block ? *block : value; }
};

inline Filled fill(const std::string& name, const std::string& form = "", int line = 0,
                   forms::TFormIntegers integers = {0, 0, 0})
{
    Filled f;
    f.integers = integers;
    forms::TFormLogicals logicals{};
    forms::TFormReals reals{};
    QFont font;
    forms::GetClaimFormFieldValue(name, form, line, f.value, f.block, f.resolved, f.integers, logicals, reals,
                                  font);
    return f;
}

}  // namespace fieldstest
