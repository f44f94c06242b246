// Fakes of the mounted claim for the report tests: a claims row and a phone book in memory,
// installed through common::SetClaimAccess, with the user preferences in a scratch folder.
#pragma once

#include "datastore/UserPrefs.h"
#include "platform/fs/NoCase.h"
#include "printbase/Common.h"

#include "TestSupport.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace reporttest {

using Row = std::map<std::string, common::FieldValue>;

// Each value is kind, text and flag; only flag sets the boolean, storing "True" or "False" as its
// text.
inline common::FieldValue text(std::string s) { return {common::FieldKind::Text, std::move(s), false}; }
inline common::FieldValue memo(std::string s) { return {common::FieldKind::Memo, std::move(s), false}; }
inline common::FieldValue flag(bool b) { return {common::FieldKind::Boolean, b ? "True" : "False", b}; }

// Matches names without regard to case and returns a copy of the first hit in the map's sorted key
// order, or nullopt when none matches.
inline std::optional<common::FieldValue> lookup(const Row& row, std::string_view name)
{
    for (const auto& [key, value] : row)
        if (winfs::SameNameNoCase(key, name))
            return value;
    return std::nullopt;
}

class FakeRow : public common::RowSource {
public:
    FakeRow() = default;
    explicit FakeRow(Row r) : row(std::move(r)) {}
    std::optional<common::FieldValue> findField(std::string_view name) const override
    {
        return lookup(row, name);
    }
    Row row;
};

// A forward-only cursor over copied rows that starts at the first row. findField at eof throws
// std::out_of_range through at().
class FakeTable : public common::RowCursor {
public:
    explicit FakeTable(std::vector<Row> rows) : m_rows(std::move(rows)) {}
    std::optional<common::FieldValue> findField(std::string_view name) const override
    {
        return lookup(m_rows.at(m_pos), name);
    }
    bool eof() const override { return m_pos >= m_rows.size(); }
    void next() override { ++m_pos; }

private:
    std::vector<Row> m_rows;
    std::size_t m_pos = 0;
};

// A mounted claim: the claims row, the phone book and the preferences of "MANAGER".
class FakeClaim {
public:
    // Earlier cached preferences are freed before the MANAGER section and the scratch folder are
    // set, so the tests read preferences only from this folder.
    FakeClaim()
    {
        FreeUserPrefs();
        CurrentUserSection = "MANAGER";
        SetUserPrefsFolder(dir.path());
        claims.row = {
            {"Primary Ins First Name", text("Mary")},
            {"Primary Ins Initial", text("")},
            {"Primary Ins Last Name", text("Insured")},
            {"Claimant_First_Name", text("")},
            {"Claimant_Initial", text("")},
            {"Claimant_Last_Name", text("")},
            {"Lstreet", memo("12 Elm Street\r\nUnit 4")},
            {"lCity", text("Springfield")},
            {"lstate", text("IL")},
            {"lzip", text("62704")},
            {"Dateofloss", text("3/14/2026")},
            {"PolicyNumber", text("POL-77")},
            {"UsersClaimName", text("CLM-1")},
            {"ClaimNumber", text("F-900")},
            {"ADJFirstName", text("Ann")},
            {"ADJLastName", text("Adjuster")},
            {"Carrier", text("Carrier Mutual")},
            {"ADJCompany", text("Adjusting Co")},
            {"Contractor", text("Builder Inc")},
        };
        // The phone book holds one carrier entry and one adjuster entry, each with its own second
        // address.
        phoneBook = {
            {{"Carrier", flag(true)}, {"AdjCompany", flag(false)}, {"Adjuster", flag(false)},
             {"Contractor", flag(false)}, {"Address 2", memo("1 Carrier Plaza")},
             {"City 2", text("Chicago")}, {"State 2", text("IL")}, {"Zip 2", text("60601")}},
            {{"Carrier", flag(false)}, {"AdjCompany", flag(false)}, {"Adjuster", flag(true)},
             {"Contractor", flag(false)}, {"Address 2", memo("9 Field Road")},
             {"City 2", text("Peoria")}, {"State 2", text("IL")}, {"Zip 2", text("61602")}},
        };
        // Every accessor captures this, which is why copying is deleted: a copy's lambdas would
        // still point at the original object.
        common::ClaimAccess access;
        access.claimFolder = [this] { return dir.path(); };
        access.claimsDatabaseFolder = [this] { return dir.path(); };
        access.claimsRow = [this] { return &claims; };
        access.openPhoneBook = [this](const std::filesystem::path&) {
            // Each open makes a fresh FakeTable copy starting at the first row, so later changes
            // to phoneBook show up on the next open.
            return std::make_unique<FakeTable>(phoneBook);
        };
        common::SetClaimAccess(std::move(access));
    }
    // Clears the installed access and the cached preferences, so the next test starts without this
    // claim.
    ~FakeClaim()
    {
        common::SetClaimAccess({});
        FreeUserPrefs();
        SetUserPrefsFolderSource({});
    }
    FakeClaim(const FakeClaim&) = delete;
    FakeClaim& operator=(const FakeClaim&) = delete;

    // operator[] keys by exact spelling, so set("lcity", ...) adds a second entry. lookup then
    // still returns the old "lCity", because 'C' sorts before 'c'.
    void set(const std::string& field, const std::string& value) { claims.row[field] = text(value); }

    testsupport::ScratchDir dir;
    FakeRow claims;
    std::vector<Row> phoneBook;
};

}  // namespace reporttest
