/*
 * Checks that the upgrade pass leaves a claim already in the current layout untouched. It
 * snapshots the claim folder's files, and a logical dump of each table, then runs
 * UpdateDatabaseTables. It then requires an empty error log, no file added or removed, and
 * identical dumps and bytes for each file.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

#include "Fixture.h"
#include "TestSupport.h"
#include "UpgradeFixture.h"
#include "datastore/Misc_Funcs.h"
#include "datastore/Update_QKX_Tables.h"
#include "platform/db/Session.h"
#include "platform/paradox/Table.h"

namespace fs = std::filesystem;

namespace {

std::map<std::string, std::string> filesOf(const fs::path &folder)
{
    // Maps each regular file's name to its whole contents.
    std::map<std::string, std::string> files;
    for (const auto &e : fs::directory_iterator(folder))
        // The log, and the record locks' file that editing leaves (empty, never removed).
        if (e.is_regular_file() && e.path().filename() != "errorlog.txt" && e.path().filename() != "RECLOCKS.LCK")
            files[e.path().filename().string()] = testsupport::readFile(e.path());
    return files;
}

// A table as a reader sees it: field list, key and every row with its blobs' bytes.
std::string contentOf(const fs::path &db)
{
    // Reads through paradox::Table directly: the key field count, then each field's name, numeric
    // type and size, then the rows in primary-key order with each value tagged. Blob references
    // are expanded through readBlob, so blob contents count, not just their references.
    const paradox::Table t(db.string());
    std::ostringstream out;
    out << "key " << t.info().keyFieldCount << "\n";
    for (const auto &f : t.info().fields)
        out << f.name << " " << int(f.type) << " " << f.size << "\n";
    for (const paradox::Row &r : t.readAll(paradox::Table::Order::PrimaryKey)) {
        for (std::size_t i = 0; i < r.size(); ++i) {
            const paradox::Value &v = r[i];
            if (v.isNull())
                out << "|null";
            else if (v.isBlobRef())
                out << "|blob:" << t.readBlob(int(i), v);
            else if (v.isText())
                out << "|" << v.text();
            else if (v.isInteger())
                out << "|" << v.integer();
            else if (v.isNumber())
                out << "|" << v.number();
            else if (v.isLogical())
                out << "|" << v.logical();
        }
        out << "\n";
    }
    return out.str();
}

}  // namespace

TEST(ClaimUpgrade, CurrentClaimIsLeftAsItIs)
{
    testsupport::ScratchDir dir;
    const fs::path claim = dir / "claim";
    const fs::path claimsDb = dir / "ClaimsDB";
    fixture::writeClaimFolder(claim, fixture::currentClaim());
    fixture::writeDatabaseFolder(claimsDb);
    db::Session().AddStandardAlias("QJVCLAIMSDB", claimsDb.string());
    ClearAliasPathCache();
    const auto before = filesOf(claim);
    std::map<std::string, std::string> tablesBefore;
    for (const auto &[name, bytes] : before)
        if ((name.ends_with(".db") || name.ends_with(".DB")) && name != "ExtraClm.db")   // that one is INI text
            tablesBefore[name] = contentOf(claim / name);

    EXPECT_EQ(UpdateDatabaseTables(claim.string(), true), 0);
    EXPECT_EQ(testsupport::readFile(claim / "errorlog.txt"), "");
    const auto after = filesOf(claim);
    // The map keys come out sorted, which set_difference requires.
    std::vector<std::string> names, namesAfter;
    for (const auto &[name, bytes] : before)
        names.push_back(name);
    for (const auto &[name, bytes] : after)
        namesAfter.push_back(name);
    std::vector<std::string> added, gone;
    std::set_difference(namesAfter.begin(), namesAfter.end(), names.begin(), names.end(), std::back_inserter(added));
    std::set_difference(names.begin(), names.end(), namesAfter.begin(), namesAfter.end(), std::back_inserter(gone));
    EXPECT_EQ(added, std::vector<std::string>{});
    EXPECT_EQ(gone, std::vector<std::string>{});
    // Names that vanished are already reported by gone. Each remaining table must match its dump,
    // and every file its raw bytes.
    for (const auto &[name, bytes] : before) {
        SCOPED_TRACE(name);
        if (!after.count(name))
            continue;
        if (tablesBefore.count(name)) {
            EXPECT_EQ(contentOf(claim / name), tablesBefore.at(name));
        }
        EXPECT_TRUE(after.at(name) == bytes) << "file changed";
    }
}
