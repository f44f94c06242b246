/*
 * Checks the guarded table operations and the claim-folder helpers against small Paradox tables
 * written into a scratch folder that the QJVCLAIMSDB alias points at. Each test builds its tables
 * with TableWriter, drives db::TTable objects through the helpers, and then checks three things:
 * the returned flag, the boxes captured by RecordingDialogs, and whether NeedRbld.txt appeared in
 * the database folder. The fixture clears the session, re-adds the alias and empties the alias
 * path cache around every test. It also resets the shared globals afterwards, so a test may point
 * ClaimsTable, EstimateTable, ClaimLogo or DatabaseFolderPath at its own objects.
 */
#include "datastore/ClaimGlobals.h"
#include "datastore/ClaimLogo.h"
#include "datastore/IniData.h"
#include "datastore/Misc_Funcs.h"
#include "datastore/TableGuards.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"
#include "platform/paradox/TableWriter.h"
#include "platform/ui/RecordingDialogs.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QImage>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <optional>

namespace fs = std::filesystem;
using PF = paradox::FieldType;
using paradox::Value;

namespace {

// Builds a row of text values in field order; a null pointer becomes a default Value, which leaves
// that field empty.
paradox::Row texts(std::initializer_list<const char *> values)
{
    paradox::Row row;
    for (const char *v : values)
        row.push_back(v ? Value::text(v) : Value());
    return row;
}

// Keyed on its first field, Code, with rows A and B already present, so inserting A or B later
// fails on a duplicate key.
void makeRepairs(const fs::path &dir)
{
    paradox::TableWriter::create((dir / "repairs.db").string(),
                                 paradox::TableSpec().field("Code", PF::Alpha, 10).field("Name", PF::Alpha, 20).key(1),
                                 {texts({"A", "first"}), texts({"B", "second"})});
}

// Creates the folder first because the writer is handed a path inside it. Group and Item form the
// key, so one row exists per Group/Item pair.
void makeSettings(const fs::path &dir, std::vector<paradox::Row> rows = {})
{
    fs::create_directories(dir);
    paradox::TableWriter::create(
        (dir / "INIData.db").string(),
        paradox::TableSpec().field("Group", PF::Alpha, 20).field("Item", PF::Alpha, 20).field("Data", PF::Alpha, 40).key(2),
        rows);
}

// A table whose edit and cancel fail with something other than a database error.
class FaultyTable : public db::TTable {
public:
    // Both overrides throw a non-database exception, which sends the guards down their other
    // failure branch. Open and Insert are inherited, so the table can still reach insert state
    // before Cancel fails.
    void Edit() override { throw std::runtime_error("device not ready"); }
    void Cancel() override { throw std::runtime_error("device not ready"); }
};

class GuardsTest : public ::testing::Test {
public:
    // Clearing the path cache after re-adding the alias matters: GetAliasPath remembers the last
    // alias it resolved, and would otherwise return an earlier test's scratch folder.
    void SetUp() override
    {
        db::Session().Clear();
        db::Session().AddStandardAlias("QJVCLAIMSDB", dir.path().string());
        ClearAliasPathCache();
    }
    // The globals point at tables and images owned by the test body, which are gone after it
    // returns, so they are reset here.
    void TearDown() override
    {
        db::Session().Clear();
        ClearAliasPathCache();
        ClaimsTable = nullptr;
        EstimateTable = nullptr;
        ClaimLogo.reset();
        DatabaseFolderPath.clear();
    }

    // Opens by default. Passing open as false gives a closed table for the closed cases, or one
    // whose options, such as read-only, must be set before Open.
    std::unique_ptr<db::TTable> table(const std::string &name = "repairs.db", bool open = true)
    {
        auto t = std::make_unique<db::TTable>();
        t->SetDatabaseName("QJVCLAIMSDB");
        t->SetTableName(name);
        if (open)
            t->Open();
        return t;
    }
    // The rebuild marker that failing guards leave in the alias folder.
    bool marker() const { return fs::exists(dir / "NeedRbld.txt"); }

    testsupport::ScratchDir dir;
    ui::RecordingDialogs dialogs;
};

} // namespace

// Runs every guard against a null dataset, an idle state and a failing state, one table-driven
// case at a time.
TEST_F(GuardsTest, NineOperationsWithoutDatasetIdleAndFailing)
{
    enum class Box { None, Error, Information };
    struct Case {
        const char *name;
        // The vector keeps each case's tables alive through the checks that follow; they close
        // when the loop iteration ends, before the next case wipes the folder.
        std::function<bool(GuardsTest &, std::vector<std::unique_ptr<db::TTable>> &)> run;
        bool result;
        Box box;
        const char *text;   // the box text up to the failure's own message
    };
    using Tables = std::vector<std::unique_ptr<db::TTable>>;
    // Prefix expected on every Error box except the one whose text starts with Diagram.
    const char *G = "General Database Exception";
    const std::vector<Case> cases = {
        {"open, no dataset", [](GuardsTest &, Tables &) { return OpenTableGuarded(nullptr, 999); }, true, Box::None, ""},
        {"open, already open",
         [](GuardsTest &f, Tables &k) { k.push_back(f.table()); return OpenTableGuarded(k[0].get(), 999); },
         false, Box::None, ""},
        {"open, missing table",
         [](GuardsTest &f, Tables &k) { k.push_back(f.table("lost.db", false)); return OpenTableGuarded(k[0].get(), 999); },
         true, Box::Error, "\nOpen Table Name : lost.db\r\n"},

        {"edit, no dataset", [](GuardsTest &, Tables &) { return EditTableGuarded(nullptr, 999); }, false, Box::None, ""},
        {"edit, closed",
         [](GuardsTest &f, Tables &k) { k.push_back(f.table("repairs.db", false)); return EditTableGuarded(k[0].get(), 999); },
         false, Box::None, ""},
        {"edit, already editing",
         [](GuardsTest &f, Tables &k) {
             // A table already in edit state makes the guard return false without a box.
             k.push_back(f.table());
             k[0]->Edit();
             return EditTableGuarded(k[0].get(), 999);
         },
         false, Box::None, ""},
        {"edit, row edited elsewhere",
         [](GuardsTest &f, Tables &k) {
             // Two tables on the same file: the second holds the first row in edit, so the guard
             // on the first sees the row in use, shows the Information box and leaves no marker.
             k.push_back(f.table());
             k.push_back(f.table());
             k[1]->Edit();
             return EditTableGuarded(k[0].get(), 999);
         },
         true, Box::Information, "Table In Use On The Network, Try Again later: repairs.db"},
        {"edit, other failure",
         [](GuardsTest &, Tables &k) {
             // The next three lines repeat what table() does, because the helper always creates a
             // plain TTable.
             auto t = std::make_unique<FaultyTable>();
             t->SetDatabaseName("QJVCLAIMSDB");
             t->SetTableName("repairs.db");
             t->Open();
             k.push_back(std::move(t));
             return EditTableGuarded(k[0].get(), 2304);
         },
         true, Box::Error, "Diagram:Create:Edit TblDiagram\nEdit Table Name : repairs.db\r\n"},

        {"append, no dataset", [](GuardsTest &, Tables &) { return AppendTableGuarded(nullptr, 999); }, false, Box::None, ""},
        {"append, closed",
         [](GuardsTest &f, Tables &k) { k.push_back(f.table("repairs.db", false)); return AppendTableGuarded(k[0].get(), 999); },
         false, Box::None, ""},
        {"append, read-only",
         [](GuardsTest &f, Tables &k) {
             // Opening read-only after setting the flag makes the append itself fail.
             k.push_back(f.table("repairs.db", false));
             k[0]->SetReadOnly(true);
             k[0]->Open();
             return AppendTableGuarded(k[0].get(), 999);
         },
         true, Box::Error, "\nAppend Table Name : repairs.db\r\n"},

        {"insert, no dataset", [](GuardsTest &, Tables &) { return InsertTableGuarded(nullptr, 999); }, false, Box::None, ""},
        {"insert, closed",
         [](GuardsTest &f, Tables &k) { k.push_back(f.table("repairs.db", false)); return InsertTableGuarded(k[0].get(), 999); },
         false, Box::None, ""},
        {"insert, read-only",
         [](GuardsTest &f, Tables &k) {
             k.push_back(f.table("repairs.db", false));
             k[0]->SetReadOnly(true);
             k[0]->Open();
             return InsertTableGuarded(k[0].get(), 999);
         },
         true, Box::Error, "\nInsert Table Name : repairs.db\r\n"},

        {"post, no dataset", [](GuardsTest &, Tables &) { return PostTableGuarded(nullptr, 999); }, false, Box::None, ""},
        {"post, browsing",
         [](GuardsTest &f, Tables &k) { k.push_back(f.table()); return PostTableGuarded(k[0].get(), 999); },
         false, Box::None, ""},
        {"post, key taken",
         [](GuardsTest &f, Tables &k) {
             // Code A duplicates row A, so the post fails on the key.
             k.push_back(f.table());
             k[0]->Insert();
             k[0]->FieldByName("Code").SetAsString("A");
             return PostTableGuarded(k[0].get(), 999);
         },
         true, Box::Error, "\nPost Table Name : repairs.db\r\n"},

        {"close, no dataset", [](GuardsTest &, Tables &) { return CloseTableGuarded(nullptr, 999); }, false, Box::None, ""},
        {"close, closed",
         [](GuardsTest &f, Tables &k) { k.push_back(f.table("repairs.db", false)); return CloseTableGuarded(k[0].get(), 999); },
         false, Box::None, ""},
        {"close, key taken by the pending insert",
         [](GuardsTest &f, Tables &k) {
             // Closing a table in insert state posts first. With the duplicate key B that post
             // fails, so the close never happens.
             k.push_back(f.table());
             k[0]->Insert();
             k[0]->FieldByName("Code").SetAsString("B");
             const bool failed = CloseTableGuarded(k[0].get(), 999);
             EXPECT_TRUE(k[0]->Active());   // a failed post leaves the table open
             return failed;
         },
         true, Box::Error, "\nClose Table Name : repairs.db\r\n"},

        {"set index, no dataset", [](GuardsTest &, Tables &) { return SetIndexGuarded(nullptr, "x", 999); }, false, Box::None, ""},
        {"set index, closed table",
         [](GuardsTest &f, Tables &k) { k.push_back(f.table("repairs.db", false)); return SetIndexGuarded(k[0].get(), "", 999); },
         false, Box::None, ""},
        {"set index, unknown index",
         [](GuardsTest &f, Tables &k) { k.push_back(f.table()); return SetIndexGuarded(k[0].get(), "UserOrder", 999); },
         true, Box::Error, "Change Index Table Name : repairs.db\r\n"},

        {"cancel, no dataset", [](GuardsTest &, Tables &) { return CancelTableGuarded(nullptr, 999); }, false, Box::None, ""},
        {"cancel, browsing",
         [](GuardsTest &f, Tables &k) { k.push_back(f.table()); return CancelTableGuarded(k[0].get(), 999); },
         false, Box::None, ""},
        {"cancel, failure",
         [](GuardsTest &, Tables &k) {
             // Insert succeeds because FaultyTable overrides only Edit and Cancel; the guarded
             // Cancel then throws.
             auto t = std::make_unique<FaultyTable>();
             t->SetDatabaseName("QJVCLAIMSDB");
             t->SetTableName("repairs.db");
             t->Open();
             t->Insert();
             k.push_back(std::move(t));
             return CancelTableGuarded(k[0].get(), 999);
         },
         true, Box::Error, "Cancel Table Name : repairs.db\r\n"},

        {"delete, no dataset", [](GuardsTest &, Tables &) { return DeleteRecordGuarded(nullptr, 999); }, false, Box::None, ""},
        {"delete, closed",
         [](GuardsTest &f, Tables &k) { k.push_back(f.table("repairs.db", false)); return DeleteRecordGuarded(k[0].get(), 999); },
         false, Box::None, ""},
        {"delete, row edited elsewhere",
         [](GuardsTest &f, Tables &k) {
             // Unlike the edit case, a row held elsewhere makes the delete guard show an Error box
             // and leave the marker.
             k.push_back(f.table());
             k.push_back(f.table());
             k[1]->Edit();
             return DeleteRecordGuarded(k[0].get(), 999);
         },
         true, Box::Error, "Delete Table Name : repairs.db\r\n"},
    };

    // SCOPED_TRACE tags each failure with the case name.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Recreating the folder per case stops a marker or posted row from one case leaking into
        // the next.
        fs::remove_all(dir.path());
        fs::create_directories(dir.path());
        makeRepairs(dir.path());
        dialogs.messages.clear();
        Tables keep;
        EXPECT_EQ(c.run(*this, keep), c.result);
        // Idle cases must show nothing and leave no marker.
        if (c.box == Box::None) {
            EXPECT_TRUE(dialogs.messages.empty());
            EXPECT_FALSE(marker());
            continue;
        }
        // Each failing case must show exactly one box, with only an OK button.
        ASSERT_EQ(dialogs.messages.size(), 1u);
        const ui::RecordedMessage &m = dialogs.messages[0];
        EXPECT_EQ(m.buttons, ui::Buttons::Ok);
        // The in-use box is matched whole and never leaves a marker.
        if (c.box == Box::Information) {
            EXPECT_EQ(m.icon, ui::Icon::Information);
            EXPECT_EQ(m.text, c.text);
            EXPECT_FALSE(marker());
            continue;
        }
        EXPECT_EQ(m.icon, ui::Icon::Error);
        // A Diagram text is used as given; any other text gets G in front. For example, "\nPost
        // Table Name : repairs.db\r\n" becomes "General Database Exception\nPost Table Name :
        // repairs.db\r\n", while the set-index text is joined with no line break.
        const std::string expected = std::string(c.text).rfind("Diagram", 0) == 0 ? c.text : G + std::string(c.text);
        // Only the prefix is compared because the exception's own message follows it.
        EXPECT_EQ(m.text.substr(0, expected.size()), expected);
        EXPECT_GT(m.text.size(), expected.size());   // the failure's own message follows
        // Every Error case must leave the marker, with the content "abc".
        ASSERT_TRUE(marker());
        EXPECT_EQ(testsupport::readFile(dir / "NeedRbld.txt"), "abc");
    }
}

// A successful close in insert state writes the row to disk: a second, freshly opened table finds
// key C, and no box appears.
TEST_F(GuardsTest, CloseInInsertStatePostsToDiskThenCloses)
{
    makeRepairs(dir.path());
    auto t = table();
    ASSERT_FALSE(InsertTableGuarded(t.get(), 999));
    t->FieldByName("Code").SetAsString("C");
    ASSERT_FALSE(CloseTableGuarded(t.get(), 999));
    EXPECT_FALSE(t->Active());
    auto again = table();
    EXPECT_TRUE(again->FindKey({"C"}));
    EXPECT_TRUE(dialogs.messages.empty());
}

// A forked child holds a row in edit through a separate process, and two pipes keep the steps in
// order.
TEST_F(GuardsTest, RowEditedByAnotherProcessGivesOnlyTheInUseBox)
{
    makeRepairs(dir.path());
    int toChild[2], toParent[2];
    ASSERT_EQ(pipe(toChild), 0);
    ASSERT_EQ(pipe(toParent), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child reports '1' unless Open and Edit both succeed. After reporting '0' it blocks
        // on the read, holding the lock until the parent answers.
        char c = '1';
        try {
            db::TTable t;
            t.SetDatabaseName("QJVCLAIMSDB");
            t.SetTableName("REPAIRS");
            t.Open();
            t.Edit();
            c = '0';
            (void)!write(toParent[1], &c, 1);
            (void)!read(toChild[0], &c, 1);
        } catch (...) {
            (void)!write(toParent[1], &c, 1);
        }
        // _exit ends the child without running the test framework's exit handlers.
        _exit(0);
    }
    char ready = 0;
    // Waits until the child reports that it holds the row, so the guard below is sure to meet the
    // lock.
    ASSERT_EQ(read(toParent[0], &ready, 1), 1);
    ASSERT_EQ(ready, '0');
    auto t = table();
    // Returns true and shows the in-use box rather than an error.
    EXPECT_TRUE(EditTableGuarded(t.get(), 999));
    const char go = 'x';
    // Releases the child, and waitpid lets it end and drop its lock before the last check.
    ASSERT_EQ(write(toChild[1], &go, 1), 1);
    waitpid(child, nullptr, 0);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].icon, ui::Icon::Information);
    EXPECT_EQ(dialogs.messages[0].text, "Table In Use On The Network, Try Again later: repairs.db");
    EXPECT_FALSE(marker());
    // After the in-use failure, the guard leaves the table browsing, so it can simply be retried.
    EXPECT_EQ(t->State(), db::TDataSetState::dsBrowse);
    EXPECT_FALSE(EditTableGuarded(t.get(), 999));   // free once the other process ended
}

// The source has NAME, a null Note and Only; the destination has Name and Note. The range 0 to 99
// spans every field, yet the autoincrement Id keeps 1 and Only, which has no match, is skipped.
TEST_F(GuardsTest, CopyRecordFieldsTakesSameNamedModifiableFieldsWithNulls)
{
    paradox::TableWriter::create((dir / "src.db").string(),
                                 paradox::TableSpec().field("Id", PF::AutoInc).field("NAME", PF::Alpha, 20).field("Note", PF::Alpha, 20).field("Only", PF::Alpha, 5).key(1),
                                 {{Value::integer(7), Value::text("copied"), Value(), Value::text("x")}});
    paradox::TableWriter::create((dir / "dst.db").string(),
                                 paradox::TableSpec().field("Id", PF::AutoInc).field("Name", PF::Alpha, 20).field("Note", PF::Alpha, 20).key(1),
                                 {{Value::integer(1), Value::text("old"), Value::text("kept?")}});
    auto src = table("src.db");
    auto dst = table("dst.db");
    dst->Edit();
    CopyRecordFieldRange(*src, *dst, 0, 99);
    EXPECT_EQ(dst->FieldByName("Id").AsInteger(), 1);        // autoincrement not modifiable
    EXPECT_EQ(dst->FieldByName("Name").AsString(), "copied"); // name matched without case
    EXPECT_TRUE(dst->FieldByName("Note").IsNull());           // null copied
    dst->Cancel();
    dst->Edit();
    // A start of 2 above an end of 1 is an empty range, so Name keeps "old".
    CopyRecordFieldRange(*src, *dst, 2, 1);                   // nothing
    EXPECT_EQ(dst->FieldByName("Name").AsString(), "old");
    EXPECT_TRUE(IsTableEditing(*dst));
    dst->Cancel();
    EXPECT_FALSE(IsTableEditing(*dst));
}

// SetNeedRebuild(true) leaves an existing marker's content alone, and false deletes it. A second
// false with no file, and a true with no alias defined, must both pass without throwing.
TEST_F(GuardsTest, MarkerIsMadeOnceAndDeleted)
{
    testsupport::writeFile(dir / "NeedRbld.txt", "old");
    SetNeedRebuild(true);
    EXPECT_EQ(testsupport::readFile(dir / "NeedRbld.txt"), "old");   // an existing file is not touched
    SetNeedRebuild(false);
    EXPECT_FALSE(marker());
    SetNeedRebuild(false);
    db::Session().Clear();
    ClearAliasPathCache();
    SetNeedRebuild(true);   // no alias: swallowed
}

// A table whose database name is a folder path, rather than the alias, still gets its error box
// but no marker. Renaming the same table's database to the alias makes the marker.
TEST_F(GuardsTest, AFailureInTheTemporaryClaimFolderLeavesNoMarker)
{
    // The claim archive's tables are not the database folder's to rebuild.
    const fs::path claimFolder = dir / "claim.qje" / "claim.qjv";
    fs::create_directories(claimFolder);
    auto missing = std::make_unique<db::TTable>();
    missing->SetDatabaseName(claimFolder.string());
    missing->SetTableName("lost.db");
    EXPECT_TRUE(OpenTableGuarded(missing.get(), 999));
    EXPECT_EQ(dialogs.messages.size(), 1u);
    EXPECT_FALSE(marker());

    // Beside it, in the database folder itself, the marker is made.
    missing->SetDatabaseName("QJVCLAIMSDB");
    EXPECT_TRUE(OpenTableGuarded(missing.get(), 999));
    EXPECT_TRUE(marker());
}

TEST_F(GuardsTest, ClaimFolderFileRoutines)
{
    const fs::path empty = dir / "EMPTY";
    const fs::path claim = dir / "claim";
    fs::create_directories(claim);
    for (const char *name : {"INIData.DB", "INIData.PX", "INIDATA.VAL", "ERRORLOG.TXT", "Notes.db", "Notes.MB"})
        testsupport::writeFile(empty / name, std::string("template ") + name);

    // The table's .db is there: nothing is copied even though its companions are missing.
    testsupport::writeFile(claim / "inidata.db", "own");
    // The existing "inidata.db" counts as present for the INIData.* mask although it differs in
    // case, so nothing is copied and the call still returns true.
    EXPECT_TRUE(CopyEmptyClaimComponent(claim.string(), "INIData.*"));
    EXPECT_FALSE(fs::exists(claim / "INIData.PX"));
    fs::remove(claim / "inidata.db");
    testsupport::writeFile(claim / "INIData.PX", "own index");
    // Once the .db is gone, only missing files come in: INIData.DB and INIDATA.VAL are copied,
    // while the existing INIData.PX is kept.
    EXPECT_TRUE(CopyEmptyClaimComponent(claim.string(), "INIData.*"));
    EXPECT_EQ(testsupport::readFile(claim / "INIData.DB"), "template INIData.DB");
    EXPECT_EQ(testsupport::readFile(claim / "INIData.PX"), "own index");   // missing files only
    EXPECT_TRUE(fs::exists(claim / "INIDATA.VAL"));

    // Template files under a new name; the never-copied names stay behind.
    EXPECT_TRUE(MakeTempEmptyCopy(claim.string(), "notes", "mtroofs"));
    EXPECT_EQ(testsupport::readFile(claim / "mtroofs.db"), "template Notes.db");
    EXPECT_TRUE(fs::exists(claim / "mtroofs.MB"));
    // Copies every template file over existing ones, except ERRORLOG.TXT, which stays behind.
    EXPECT_TRUE(CopyClaimComponents(empty.string(), claim.string(), "*.*"));
    EXPECT_FALSE(fs::exists(claim / "ERRORLOG.TXT"));
    EXPECT_EQ(testsupport::readFile(claim / "INIData.PX"), "template INIData.PX");   // overwritten
    EXPECT_TRUE(dialogs.messages.empty());

    // A failed copy: one error box with the routine's words.
    EXPECT_FALSE(CopyClaimComponents(empty.string(), (dir / "nowhere" / "deeper").string(), "Notes.*"));
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].icon, ui::Icon::Error);
    EXPECT_NE(dialogs.messages[0].text.find("\r\nCoy Claim Component Failed"), std::string::npos);

    // Deleting stops at the first file that cannot go.
    const fs::path del = dir / "del";
    for (const char *name : {"a.tmp", "b.tmp", "c.tmp"})
        testsupport::writeFile(del / name, "x");
    // Removing the write bits from b.tmp makes DeleteClaimFiles fail on it. a.tmp is already gone,
    // and c.tmp is never reached.
    fs::permissions(del / "b.tmp", fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    EXPECT_FALSE(DeleteClaimFiles(del.string(), "*.tmp"));
    EXPECT_FALSE(fs::exists(del / "a.tmp"));
    EXPECT_TRUE(fs::exists(del / "b.tmp"));
    EXPECT_TRUE(fs::exists(del / "c.tmp"));
    // A mask that matches nothing counts as success.
    EXPECT_TRUE(DeleteClaimFiles(del.string(), "*.none"));
}

// Only the last alias asked is cached, and it is matched without regard to case.
TEST_F(GuardsTest, AliasPathIsCachedForTheLastAliasAsked)
{
    db::Session().AddAlias("NOPATH", "PARADOX", {"DRIVER=x"});
    EXPECT_EQ(GetAliasPath("QJVCLAIMSDB"), dir.path().string());
    // Redefining the alias is not seen while its old path stays cached.
    db::Session().AddStandardAlias("QJVCLAIMSDB", "/elsewhere");
    EXPECT_EQ(GetAliasPath("qjvClaimsDb"), dir.path().string());   // cache hit, any case
    EXPECT_EQ(GetAliasPath("NOPATH"), "");
    // An unknown alias throws EDatabaseError and leaves the cache as it was; an alias without a
    // path resolves to an empty string.
    EXPECT_THROW(GetAliasPath("UNKNOWN"), db::EDatabaseError);
    EXPECT_EQ(GetAliasPath("nopath"), "");                          // the empty folder is kept
    // Asking NOPATH replaced the cached entry, so QJVCLAIMSDB is looked up again and gives the new
    // path.
    EXPECT_EQ(GetAliasPath("QJVCLAIMSDB"), "/elsewhere");
}

TEST_F(GuardsTest, ClaimFolderAndEstimateKindFollowTheClaimTables)
{
    // With no claim or estimate table set, the folder is empty, the estimate counts as not
    // contents, and it is not APS.
    EXPECT_EQ(GetClaimFolder(), "");
    EXPECT_TRUE(IsNotContentsEstimate());
    EXPECT_FALSE(IsAPSEstimate());

    paradox::TableWriter::create((dir / "claims.db").string(),
                                 paradox::TableSpec().field("ClaimDir", PF::Alpha, 20).field("ClaimSubDir", PF::Alpha, 20),
                                 {texts({"TMP", "C0001"})});
    paradox::TableWriter::create((dir / "estimate.db").string(),
                                 paradox::TableSpec().field("UniqueTransaction", PF::AutoInc).field("OrigEstType", PF::Short).key(1),
                                 {{Value::integer(1), Value::integer(9)}, {Value::integer(2), Value::integer(8)}});
    auto claims = table("claims.db", false);
    ClaimsTable = claims.get();
    // A closed claims table also gives an empty folder.
    EXPECT_EQ(GetClaimFolder(), "");   // closed
    claims->Open();
    // When open, the folder is the alias path joined with ClaimDir and ClaimSubDir by '/'; here
    // that is scratch/TMP/C0001.
    EXPECT_EQ(GetClaimFolder(), dir.path().string() + "/TMP/C0001");

    auto estimate = table("estimate.db");
    EstimateTable = estimate.get();
    // The kind is read from the current estimate row. Row 1, with OrigEstType 9, gives false for
    // both checks; after Next, row 2, with 8, gives true for both.
    EXPECT_FALSE(IsNotContentsEstimate());
    EXPECT_FALSE(IsAPSEstimate());
    estimate->Next();
    EXPECT_TRUE(IsNotContentsEstimate());
    EXPECT_TRUE(IsAPSEstimate());
}

TEST_F(GuardsTest, SettingsTableReadsWritesAndComesFromTheTemplate)
{
    makeSettings(dir / "EMPTY");
    const fs::path folder = dir / "claim";
    fs::create_directories(folder);
    {
        // TIniData copies INIData.db from the EMPTY template into the folder when the folder lacks
        // it.
        TIniData data(folder.string());   // copies the empty table in
        EXPECT_TRUE(fs::exists(folder / "INIData.db"));
        data.Open();
        EXPECT_EQ(data.ReadInteger("RoofType2", "A", 42), 42);
        EXPECT_TRUE(data.WriteInteger("RoofType2", "A", 3));
        // Writing the same Group and Item again overwrites the row, so only two rows exist after
        // three writes.
        EXPECT_TRUE(data.WriteInteger("RoofType2", "A", 4));   // replaces
        EXPECT_TRUE(data.WriteInteger("Est", "EL1", 5));
        EXPECT_EQ(data.Table().RecordCount(), 2);
        EXPECT_EQ(data.ReadInteger("RoofType2", "A", 0), 4);
        // ReadString returns the stored text; a missing item returns the given default.
        EXPECT_EQ(data.ReadString("Est", "EL1", "x"), "5");
        EXPECT_EQ(data.ReadString("Est", "EL2", "100.00"), "100.00");
    }   // the destructor closes
    // The free functions open and close the table per call, and the Group name is matched with
    // case: "roofType2" misses and returns the default.
    EXPECT_EQ(ReadIniDataInteger(folder.string(), "roofType2", "A", 0), 0);   // keys compare with case
    EXPECT_EQ(ReadIniDataInteger(folder.string(), "RoofType2", "A", 0), 4);
    EXPECT_TRUE(WriteIniDataInteger(folder.string(), "RoofType2", "B", 1));
    EXPECT_EQ(ReadIniDataInteger(folder.string(), "RoofType2", "B", 0), 1);

    {
        TIniData data(folder.string());
        data.Open();
        data.Table().Append();
        data.Table().FieldByName("Group").SetAsString("Est");
        data.Table().FieldByName("Item").SetAsString("EM1");
        data.Table().FieldByName("Data").SetAsString("100.00");
        data.Table().Post();
        // "100.00" is stored but is not a whole number, so ReadInteger falls back to 7.
        EXPECT_EQ(data.ReadInteger("Est", "EM1", 7), 7);   // not a whole number
        data.Close();
        // Reading from a closed table returns the default without a box.
        EXPECT_EQ(data.ReadString("Est", "EM1", "closed"), "closed");
    }
    EXPECT_TRUE(dialogs.messages.empty());

    // A folder without the table and without templates: the open box, then false.
    fs::remove_all(dir / "EMPTY");
    // With neither the table nor the templates present, the open fails: exactly one box, whose
    // text starts with the open-failure text, and WriteIniDataInteger returns false.
    EXPECT_FALSE(WriteIniDataInteger((dir / "bare").string(), "G", "I", 1));
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text.rfind("General Database Exception\nOpen Table Name : INIData.db\r\n", 0), 0u);
}

TEST_F(GuardsTest, ClaimLogoLoadsTheStandingBitmap)
{
    // LoadClaimLogo looks for the logo file in DatabaseFolderPath.
    DatabaseFolderPath = dir.path().string();
    // With no file present, the logo stays null and no box appears.
    LoadClaimLogo();   // no file
    EXPECT_EQ(ClaimLogo, nullptr);

    testsupport::writeFile(dir / "CL.dat", "not a picture");
    // A file that is not an image leaves the logo null and shows one box.
    LoadClaimLogo();
    EXPECT_EQ(ClaimLogo, nullptr);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "Could not load Company Logo");

    QImage picture(3, 2, QImage::Format_RGB32);
    picture.fill(Qt::red);
    // The file is saved as cl.DAT while the earlier name is CL.dat, and the load still finds it,
    // so the name is matched without regard to case.
    ASSERT_TRUE(picture.save(QString::fromStdString((dir / "cl.DAT").string()), "BMP"));
    fs::remove(dir / "CL.dat");
    LoadClaimLogo();
    ASSERT_NE(ClaimLogo, nullptr);
    EXPECT_EQ(ClaimLogo->size(), QSize(3, 2));
    EXPECT_FALSE(IsWin9x());
}
