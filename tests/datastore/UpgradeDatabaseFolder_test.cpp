#include <gtest/gtest.h>

#include <map>

#include "ErrorLogLines.h"
#include "Fixture.h"
#include "OldDatabaseFolder.h"
#include "TestSupport.h"
#include "datastore/Update_QKX_Tables.h"
#include "platform/db/Table.h"
#include "platform/db/TableSource.h"
#include "platform/paradox/Table.h"
#include "platform/paradox/TableWriter.h"
#include "platform/ui/RecordingDialogs.h"

namespace fs = std::filesystem;
using fixture::blob;
using fixture::integer;
using fixture::logical;
using fixture::text;

namespace {

const paradox::Field *field(const fs::path &table, const std::string &name)
{
    static std::vector<paradox::Field> fields;
    fields = paradox::Table(table.string()).info().fields;
    for (const auto &f : fields)
        if (db::sameNameNoCase(f.name, name))
            return &f;
    return nullptr;
}

bool hasFields(const fs::path &table, const std::vector<TMyFieldType> &list)
{
    for (const TMyFieldType &f : list)
        if (!field(table, f.Name)) {
            ADD_FAILURE() << table << " lacks " << f.Name;
            return false;
        }
    return true;
}

// Rows of a table as text, one line per row: "a|b|c".
std::vector<std::string> rows(const fs::path &folder, const std::string &table, const std::vector<std::string> &fields)
{
    db::TTable t;
    t.SetDatabaseName(folder.string());
    t.SetTableName(table);
    t.Open();
    std::vector<std::string> out;
    for (t.First(); !t.Eof(); t.Next()) {
        std::string line;
        for (const std::string &f : fields)
            line += (line.empty() ? "" : "|") + (t.FieldByName(f).IsNull() ? std::string("null") : t.FieldByName(f).AsString());
        out.push_back(line);
    }
    return out;
}

struct Keys {
    int keyFields = 0;
    std::vector<paradox::IndexInfo> secondary;
};

Keys keysOf(const fs::path &table)
{
    paradox::Table t(table.string());
    return {t.info().keyFieldCount, t.secondaryIndexes()};
}

// Every file below the folder with its bytes.
std::map<std::string, std::string> snapshot(const fs::path &folder)
{
    std::map<std::string, std::string> files;
    for (const auto &e : fs::recursive_directory_iterator(folder))
        if (e.is_regular_file())
            files[fs::relative(e.path(), folder).string()] = testsupport::readFile(e.path());
    return files;
}

std::vector<std::string> logged(const fs::path &folder)
{
    return upgradetest::errorLogWhats(testsupport::readFile(folder / "errorlog.txt"));
}

const std::string kNbsp = "\xA0";

}  // namespace

TEST(DatabaseFolderUpgrade, OldFolderIsBroughtUpToDateOnce)
{
    testsupport::ScratchDir dir;
    const fs::path f = dir / "ClaimsDB";
    fixture::writeOldDatabaseFolder(f);
    ui::RecordingDialogs boxes;

    ASSERT_EQ(UpdateDatabaseTables(f.string(), false), 0);
    EXPECT_EQ(logged(f), std::vector<std::string>{});
    EXPECT_TRUE(boxes.messages.empty()) << boxes.messages.front().text;

    // The system tables, in NewSetup and in the folder alike.
    for (const fs::path &folder : {f / "NewSetup", f}) {
        SCOPED_TRACE(folder);
        EXPECT_TRUE(hasFields(folder / "Mtadds.db", upgradefields::PhoneBook()));
        EXPECT_TRUE(hasFields(folder / "Custom.db", upgradefields::Custom()));
        EXPECT_EQ(paradox::Table((folder / "Custom.db").string()).info().fields.size(), 4u + 30u);
        EXPECT_TRUE(hasFields(folder / "MTAddons.db", upgradefields::Addons()));
        EXPECT_TRUE(hasFields(folder / "DiagLib.db", {{"NewDiagramBlob"}, {"ImageData"}, {"VersionID"}}));
        EXPECT_TRUE(hasFields(folder / "DiagLibCat.db", {{"VersionID"}}));
        EXPECT_TRUE(hasFields(folder / "Messages.db", {{"HasFlagChanged"}}));
        EXPECT_EQ(field(folder / "MacroN.db", "MacroName")->size, 60);
        const Keys pgt = keysOf(folder / "PGT.db");
        EXPECT_EQ(pgt.keyFields, 1);
        ASSERT_EQ(pgt.secondary.size(), 1u);
        EXPECT_EQ(pgt.secondary[0].name, "DescrIndex");
        EXPECT_EQ(pgt.secondary[0].fields, std::vector<std::string>{"Description"});
        EXPECT_TRUE(pgt.secondary[0].caseInsensitive);
        EXPECT_TRUE(hasFields(folder / (folder == f ? "claims.db" : "Claims.db"), upgradefields::Claims()));
    }
    EXPECT_EQ(rows(f, "PGT.db", {"PGTID", "Description"}),
              (std::vector<std::string>{"1|full claim", "2|Adjuster pack", "3|Estimate only"}));
    EXPECT_EQ(rows(f, "MacroN.db", {"MacroName"}), std::vector<std::string>{"Water damage opening"});
    EXPECT_EQ(rows(f, "Custom.db", {"Description", "CustomCat"}),
              (std::vector<std::string>{"Oak table|0", "Lamp|0"}));

    // The templates of claim tables, by the claim pass.
    EXPECT_TRUE(hasFields(f / "EMPTY" / "Claims.db", upgradefields::Claims()));
    EXPECT_EQ(field(f / "EMPTY" / "Claims.db", "Est_LastName"), nullptr);
    EXPECT_TRUE(hasFields(f / "EMPTY" / "Repairs.db", upgradefields::Repairs()));
    EXPECT_TRUE(hasFields(f / "EMPTY" / "Areas.db", upgradefields::Areas()));

    // The claims table: no estimator fields or index, version 0, owners from their boxes.
    EXPECT_EQ(field(f / "claims.db", "Est_LastName"), nullptr);
    EXPECT_TRUE(keysOf(f / "claims.db").secondary.empty());
    EXPECT_EQ(rows(f, "claims.db", {"ClaimID", "boxid", "userid", "DB_Version"}),
              (std::vector<std::string>{"1|10|7|0", "2|11|8|0", "3|99|3|0"}));

    // Each price list's items.
    for (const char *list : {"db.Building/gmt.IL2024", "db.Contents/gmt.Contents2024"}) {
        SCOPED_TRACE(list);
        EXPECT_TRUE(hasFields(f / list / "Items.db", {{"LifeExpectancy"}, {"PrintLifeExpectancy"}}));
    }
    EXPECT_EQ(rows(f / "db.Building/gmt.IL2024", "Items.db", {"Unique", "LifeExpectancy", "PrintLifeExpectancy"}),
              (std::vector<std::string>{"101|null|False", "102|null|False", "103|null|False", "104|null|False"}));

    // Template groups: the old standard group renamed in place, the missing ones added, the
    // client groups marked as the system's.
    EXPECT_EQ(rows(f, "Rpttmpgr.db", {"Group Name", "Group Index", "Allow Delete", "Quelda Only"}),
              (std::vector<std::string>{"Client 1 Templates|7|False|True", "Client 2 Templates|5|True|True",
                                        "Standard Templates|1|False|True", "Ungrouped Templates|6|True|False",
                                        "User Templates|2|False|False"}));
    // Templates: the standard group replaced by its package, the old table gone, the client
    // packages imported, the templates of the vanished group 4 moved to group 2.
    EXPECT_EQ(rows(f, "RPTTMPL2.DB", {"TemplateGroupIndex", "TemplateName", "QUELDA Standard Header", "Contents"}),
              (std::vector<std::string>{"1|Flood Cover|True|flood cover", "1|Letterhead|True|letterhead v2",
                                        "2|4:Cover Memo|False|lost memo", "2|Cover Memo|False|user memo",
                                        "2|Lonely|False|lost lonely", "5|Client Two Letter|False|new client two",
                                        "7|Client One Letter|False|client one"}));
    EXPECT_FALSE(fs::exists(f / "RPTTMPL1.DB"));

    // Fee schedules: only the new one, with its own rows under its new number.
    EXPECT_EQ(rows(f, "MTSCHIDX.DB", {"Index", "Schedule Name"}),
              (std::vector<std::string>{"1|Standard Fees", "2|Flood Fees"}));
    EXPECT_EQ(rows(f, "Mtschdat.DB", {"Index", "Range", "Fee", "Display"}),
              (std::vector<std::string>{"1|1000|150|Up to 1,000", "2|5000|250|Up to 5,000",
                                        "2|10000|400|Up to 10,000"}));
    // The packages are used up.
    EXPECT_TRUE(fs::is_empty(f / "Updates"));

    // Blank names are no-break spaces.
    EXPECT_EQ(rows(f, "Mtadds.db", {"Last Name", "First Name", "Company", "Branch"}),
              (std::vector<std::string>{"Baker|Ann|Baker Roofing|North", kNbsp + "|" + kNbsp + "|City Bank|" + kNbsp,
                                        "Cole|Tim|" + kNbsp + "|" + kNbsp}));

    // Once brought up to date, the folder stays as it is.
    const auto before = snapshot(f);
    ASSERT_EQ(UpdateDatabaseTables(f.string(), false), 0);
    EXPECT_EQ(logged(f), std::vector<std::string>{});
    EXPECT_TRUE(boxes.messages.empty());
    const auto after = snapshot(f);
    for (const auto &[name, bytes] : after) {
        const auto it = before.find(name);
        EXPECT_TRUE(it != before.end() && it->second == bytes) << name << " changed";
    }
    EXPECT_EQ(before.size(), after.size());
}

namespace {

void create(const fs::path &folder, const std::string &file, const paradox::TableSpec &desc,
            const std::vector<fixture::Record> &records)
{
    std::vector<paradox::Row> stored;
    for (const fixture::Record &r : records)
        stored.push_back(fixture::makeRow(desc, file, r));
    paradox::TableWriter::create((folder / file).string(), desc, stored);
}

fixture::Record group(const char *name, int index)
{
    return {{"Group Name", text(name)}, {"Group Index", integer(index)}, {"Allow Delete", logical(false)},
            {"Quelda Only", logical(false)}};
}

fixture::Record stored(int group, const char *name)
{
    return {{"TemplateGroupIndex", integer(group)}, {"TemplateName", text(name)}, {"Contents", blob(name)}};
}

}  // namespace

TEST(DatabaseFolderUpgrade, TemplateGroupsFromAnyStartingPoint)
{
    struct Case {
        const char *what;
        std::vector<fixture::Record> groups;
        std::vector<fixture::Record> oldTemplates;   // RPTTMPL1.DB; none when empty
        std::vector<fixture::Record> templates;
        std::vector<std::string> expectedGroups;
        std::vector<std::string> expectedTemplates;
    };
    const Case cases[] = {
        {"empty group table: the standard groups are made, the old templates join the standard one",
         {},
         {{{"TemplateName", text("Letterhead")}, {"Contents", blob("old")}},
          {{"TemplateName", text("Memo")}, {"Contents", blob("memo")}}},
         {stored(3, "Letterhead")},
         {"Standard Templates|3", "Ungrouped Templates|1", "User Templates|2"},
         {"3|Letterhead|Letterhead", "3|Memo|memo"}},
        {"old and new standard group both there: neither is renamed",
         {group("QUELDA Templates", 1), group("User Templates", 2), group("Standard Templates", 3),
          group("Ungrouped Templates", 4)},
         {},
         {stored(1, "Letterhead")},
         {"QUELDA Templates|1", "Standard Templates|3", "Ungrouped Templates|4", "User Templates|2"},
         {"1|Letterhead|Letterhead"}},
        {"no group 2: loose templates move there once, renamed once",
         {group("Standard Templates", 1), group("Ungrouped Templates", 3), group("User Templates", 5)},
         {},
         {stored(2, "A"), stored(9, "A"), stored(9, "B")},
         {"Standard Templates|1", "Ungrouped Templates|3", "User Templates|5"},
         {"2|9:A|A", "2|A|A", "2|B|B"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::ScratchDir dir;
        create(dir.path(), "Rpttmpgr.db", fixture::olderdb::templateGroups(), c.groups);
        create(dir.path(), "RPTTMPL2.DB", fixture::olderdb::templates(), c.templates);
        if (!c.oldTemplates.empty())
            create(dir.path(), "RPTTMPL1.DB", fixture::olderdb::templateUpdate(), c.oldTemplates);
        TForm_Update u;
        u.SetLogPath((dir / "errorlog.txt").string());
        for (int run = 0; run < 2; ++run) {
            SCOPED_TRACE(run);
            u.AddTemplateGroups(dir.path().string());
            u.FixTemplateGroups(dir.path().string());
            EXPECT_EQ(rows(dir.path(), "Rpttmpgr.db", {"Group Name", "Group Index"}), c.expectedGroups);
            EXPECT_EQ(rows(dir.path(), "RPTTMPL2.DB", {"TemplateGroupIndex", "TemplateName", "Contents"}),
                      c.expectedTemplates);
            EXPECT_FALSE(fs::exists(dir / "RPTTMPL1.DB"));
        }
        EXPECT_TRUE(u.Success());
    }
}

TEST(DatabaseFolderUpgrade, IndexesThatCannotBeMadeAreShownNotLogged)
{
    testsupport::ScratchDir dir;
    create(dir.path(), "PGT.db", fixture::olderdb::pgt(),
           {{{"PGTID", integer(1)}, {"Description", text("one")}}, {{"PGTID", integer(1)}, {"Description", text("two")}}});
    ui::RecordingDialogs boxes;
    TForm_Update u;
    u.SetLogPath((dir / "errorlog.txt").string());
    u.ResetErrorLog();
    EXPECT_TRUE(u.AddPGTIndexes(dir.path().string()));
    ASSERT_EQ(boxes.messages.size(), 2u);
    EXPECT_EQ(boxes.messages[0].text.rfind(dir.path().string() + " PGTID Index - ", 0), 0u) << boxes.messages[0].text;
    EXPECT_EQ(boxes.messages[1].text.rfind(dir.path().string() + " Description Index - ", 0), 0u);
    EXPECT_EQ(logged(dir.path()), std::vector<std::string>{});
    EXPECT_EQ(rows(dir.path(), "PGT.db", {"PGTID", "Description"}), (std::vector<std::string>{"1|one", "1|two"}));
    // The table is free again for everyone.
    db::TTable t;
    t.SetDatabaseName(dir.path().string());
    t.SetTableName("PGT.db");
    t.SetExclusive(true);
    EXPECT_NO_THROW(t.Open());
}

TEST(DatabaseFolderUpgrade, FolderOfTheCurrentReleaseLogsWhatItLacks)
{
    // No NewSetup, no address book, custom items, boxes or template groups: the first missing
    // table the folder pass needs stops its guarded steps, and the system steps that need a
    // table log their failure; the rest find nothing to do.
    testsupport::ScratchDir dir;
    const fs::path f = dir / "ClaimsDB";
    fixture::writeDatabaseFolder(f);
    ui::RecordingDialogs boxes;
    ASSERT_EQ(UpdateDatabaseTables(f.string(), false), 0);
    EXPECT_EQ(logged(f), (std::vector<std::string>{"File Not Found when updating custom items", "Failed - CFix",
                                                   "Failed to change all blanks to #160"}));
    EXPECT_TRUE(boxes.messages.empty());
}
