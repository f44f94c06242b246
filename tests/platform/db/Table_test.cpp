/*
 * Tests the TTable dataset against table files built with paradox::TableWriter. The tests cover
 * opening through a session alias or a folder, key order, FindKey/SetRange/Locate, filters,
 * editing, record locks across tables and processes, held (cached) posts, a secondary index and
 * blobs. Each test writes its fixture files into a scratch folder that SetUp registers under an
 * alias, then drives one or more TTable objects. Results are checked both through the dataset and
 * by reading the file back with paradox::Table. Small helpers build text rows, read one column by
 * walking the whole dataset, and turn an engine exception into its error code.
 */
#include "platform/db/ParadoxTable.h"
#include "platform/db/Query.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"
#include "platform/paradox/Table.h"
#include "platform/paradox/TableWriter.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

using namespace db;
using PF = paradox::FieldType;
using paradox::Value;

namespace {

// Builds a row of text values in the order given; a null pointer becomes a default Value, which
// the tests later read back as a null field.
paradox::Row texts(std::initializer_list<const char *> values)
{
    paradox::Row row;
    for (const char *v : values)
        row.push_back(v ? Value::text(v) : Value());
    return row;
}

// Settings-like table with a two-field key, rows deliberately given out of order.
std::string makeSettings(const std::filesystem::path &dir, const std::string &file = "INIData.db")
{
    const std::string path = (dir / file).string();
    // key(2) makes Group and Item the key, so reading in key order gives Est/EL1, Est/EM1,
    // RoofType2/A, RoofType2/B whatever order the rows are passed in; the path is returned so
    // tests can reopen the file with paradox::Table.
    paradox::TableWriter::create(
        path, paradox::TableSpec().field("Group", PF::Alpha, 20).field("Item", PF::Alpha, 20).field("Data", PF::Alpha, 40).key(2),
        {texts({"RoofType2", "B", "2"}), texts({"Est", "EL1", "100.00"}), texts({"RoofType2", "A", "1"}),
         texts({"Est", "EM1", nullptr})});
    return path;
}

// A numbered table without key of its own order, with a memo.
std::string makeNotes(const std::filesystem::path &dir)
{
    const std::string path = (dir / "NOTES.DB").string();
    // Created with no rows; key(1) puts the key on the AutoInc field, so rows come back in the
    // order their numbers were assigned.
    paradox::TableWriter::create(path,
                                 paradox::TableSpec()
                                     .field("UniqueTransaction", PF::AutoInc)
                                     .field("Name", PF::Alpha, 20)
                                     .field("Amount", PF::Money)
                                     .field("Done", PF::Logical)
                                     .field("Note", PF::Memo, 10)
                                     .key(1));
    return path;
}

// Walks from First until Eof, so it leaves the cursor past the last row; callers that need a
// position must move again. Values are read with AsString, so numeric fields come back as text
// such as "4".
std::vector<std::string> column(TTable &t, const char *field)
{
    std::vector<std::string> out;
    for (t.First(); !t.Eof(); t.Next())
        out.push_back(t.FieldByName(field).AsString());
    return out;
}

// Returns the code carried by an EDBEngineError. If the work does not throw, General is returned,
// so an expected specific code still fails the check; exceptions of other types propagate to the
// test.
EngineError codeOf(const std::function<void()> &work)
{
    try {
        work();
    } catch (const EDBEngineError &e) {
        return e.errorCode();
    }
    return EngineError::General;
}

class TableTest : public ::testing::Test {
protected:
    // Clearing first drops aliases left by an earlier test, then the alias used throughout is
    // pointed at this test's own scratch folder.
    void SetUp() override
    {
        Session().Clear();
        Session().AddStandardAlias("QJVCLAIMSDB", dir.path().string());
    }
    void TearDown() override { Session().Clear(); }

    // Folder that each test writes its tables into and that the alias resolves to.
    testsupport::ScratchDir dir;
};

} // namespace

TEST_F(TableTest, OpensThroughAnAliasOrAFolderWhateverTheCaseOfTheNames)
{
    makeSettings(dir.path());
    TTable byAlias;
    // Alias and table name are given in another case and without the extension; both still
    // resolve, and all four rows are counted.
    byAlias.SetDatabaseName("qjvclaimsdb");
    byAlias.SetTableName("inidata");
    byAlias.Open();
    EXPECT_EQ(byAlias.RecordCount(), 4);

    // A Windows-style folder in the wrong case still finds the folder and the file.
    std::string upper = dir.path().string();
    for (char &c : upper)
        c = char(std::toupper((unsigned char)c));
    for (char &c : upper)
        if (c == '/')
            c = '\\';
    TTable byFolder;
    byFolder.SetDatabaseName(upper);
    byFolder.SetTableName("INIDATA.DB");
    byFolder.Open();
    // FieldByName matches the name without regard to case and reports the field's name as stored
    // in the table.
    EXPECT_EQ(byFolder.FieldByName("DATA").FieldName(), "Data");
    // FindField reports a missing field as nullptr, while FieldByName throws for the same name.
    EXPECT_EQ(byFolder.FindField("nothing"), nullptr);
    EXPECT_THROW(byFolder.FieldByName("nothing"), EDatabaseError);
    EXPECT_THROW(byFolder.SetTableName("x"), EDatabaseError);   // not while open

    TTable missing;
    missing.SetDatabaseName("QJVCLAIMSDB");
    missing.SetTableName("repairs.db");
    // A failed Open reports NotFound through the engine error and leaves the dataset inactive
    // rather than half open.
    EXPECT_EQ(codeOf([&] { missing.Open(); }), EngineError::NotFound);
    EXPECT_EQ(missing.State(), TDataSetState::dsInactive);
    std::vector<std::string> params;
    // Asking for the parameters of an unknown alias throws instead of returning an empty list.
    EXPECT_THROW(Session().GetAliasParams("NOSUCH", params), EDatabaseError);
}

TEST_F(TableTest, CompositeKeyOrderFindKeyRangeAndLocate)
{
    makeSettings(dir.path());
    TTable t;
    t.SetDatabaseName("QJVCLAIMSDB");
    t.SetTableName("INIData.db");
    t.Open();
    // Est sorts before RoofType2 in the first key field, so the items come out EL1, EM1, A, B
    // rather than in file order.
    EXPECT_EQ(column(t, "Item"), (std::vector<std::string>{"EL1", "EM1", "A", "B"}));

    ASSERT_TRUE(t.FindKey({"RoofType2", "B"}));
    // Data is an alpha field holding "2"; AsInteger converts the text.
    EXPECT_EQ(t.FieldByName("Data").AsInteger(), 2);
    EXPECT_FALSE(t.FindKey({"RoofType2", "C"}));
    EXPECT_EQ(t.FieldByName("Item").AsString(), "B");   // stays put
    // A key shorter than the index matches on the leading field and lands on the first such row,
    // Est/EL1.
    ASSERT_TRUE(t.FindKey({"Est"}));                     // leading field only
    EXPECT_EQ(t.FieldByName("Item").AsString(), "EL1");

    // Both range bounds are inclusive, and a one-field bound covers every row with that Group.
    t.SetRange({"RoofType2"}, {"RoofType2"});
    EXPECT_EQ(t.RecordCount(), 2);
    EXPECT_EQ(column(t, "Item"), (std::vector<std::string>{"A", "B"}));
    // Bounds may be partial: {"Est","EM"} sorts before Est/EM1, so the range starts there, and the
    // upper bound RoofType2/A is included, giving EM1 then A.
    t.SetRange({"Est", "EM"}, {"RoofType2", "A"});
    EXPECT_EQ(column(t, "Item"), (std::vector<std::string>{"EM1", "A"}));
    t.CancelRange();
    EXPECT_EQ(t.RecordCount(), 4);

    // With no options the match is case sensitive, so the mixed-case values find nothing.
    EXPECT_FALSE(t.Locate("Group;Item", {"roofTYPE2", "b"}));
    // The field list is matched with spaces and lower-case names, and the first option makes the
    // comparison ignore case.
    ASSERT_TRUE(t.Locate("group; item", {"roofTYPE2", "b"}, {true, false}));
    EXPECT_EQ(t.FieldByName("Data").AsString(), "2");
    // The second option allows a partial match: "100" is a prefix of "100.00" and so finds the EL1
    // row.
    ASSERT_TRUE(t.Locate("Data", {"100"}, {false, true}));
    EXPECT_EQ(t.FieldByName("Item").AsString(), "EL1");

    // The empty alpha is null on disk and reads as null; "" finds it.
    ASSERT_TRUE(t.FindKey({"Est", "EM1"}));
    // The field was written from a null pointer in texts and so stays null on disk, yet AsString
    // reports it as an empty string.
    EXPECT_TRUE(t.FieldByName("Data").IsNull());
    EXPECT_EQ(t.FieldByName("Data").AsString(), "");
    ASSERT_TRUE(t.Locate("Data", {""}));
    EXPECT_EQ(t.FieldByName("Item").AsString(), "EM1");
}

TEST_F(TableTest, FilterNarrowsRowsAndMovesKeepEofAndBof)
{
    makeSettings(dir.path());
    TTable t;
    t.SetDatabaseName("QJVCLAIMSDB");
    t.SetTableName("INIData");
    // An unquoted lower-case field name and a double-quoted name are both accepted. The filter
    // keeps three rows: RoofType2/A, RoofType2/B and Est/EL1.
    t.SetFilter("group = 'RoofType2' OR \"Item\" = 'EL1'");
    t.SetFiltered(true);
    t.Open();
    EXPECT_EQ(t.RecordCount(), 3);
    // After Open the cursor is on the first visible row, so Bof is set.
    EXPECT_TRUE(t.Bof());
    t.Last();
    // Last sets Eof while the cursor still sits on the last visible row, which reads B.
    EXPECT_TRUE(t.Eof());
    EXPECT_EQ(t.FieldByName("Item").AsString(), "B");
    t.Prior();
    EXPECT_FALSE(t.Eof());
    EXPECT_EQ(t.FieldByName("Item").AsString(), "A");

    // Changing the filter while filtering is on applies it at once.
    t.SetFilter("Item = 'nothing'");
    EXPECT_EQ(t.RecordCount(), 0);
    // With no visible rows Eof and Bof are both set, and fields read as null.
    EXPECT_TRUE(t.Eof() && t.Bof());
    EXPECT_TRUE(t.FieldByName("Item").IsNull());
    t.SetFiltered(false);
    // Turning filtering off shows all rows again while the filter text is kept.
    EXPECT_EQ(t.RecordCount(), 4);
    t.SetFilter("Group = 'Est'");
    t.SetFiltered(true);
    // A filter that does not parse throws, and the previous filter stays in force.
    EXPECT_THROW(t.SetFilter("Item ="), EDatabaseError);
    EXPECT_EQ(t.Filter(), "Group = 'Est'");   // the old filter still holds
    EXPECT_EQ(t.RecordCount(), 2);
}

TEST_F(TableTest, EditAppendDeleteReachTheFileAtOnce)
{
    const std::string path = makeSettings(dir.path());
    TTable t;
    t.SetDatabaseName("QJVCLAIMSDB");
    t.SetTableName("INIData.db");
    t.Open();
    ASSERT_TRUE(t.FindKey({"RoofType2", "A"}));
    // Field values can be set only in an edit or insert state; in browse the setter throws.
    EXPECT_THROW(t.FieldByName("Data").SetAsString("x"), EDatabaseError);   // browse state
    t.Edit();
    EXPECT_EQ(t.State(), TDataSetState::dsEdit);
    t.FieldByName("Data").SetAsInteger(7);
    // Post writes the change to the file straight away and returns to browse on the same row.
    t.Post();
    EXPECT_EQ(t.State(), TDataSetState::dsBrowse);
    EXPECT_EQ(t.FieldByName("Item").AsString(), "A");   // still on the row
    {
        paradox::Table disk(path);
        // On disk the rows are in key order, so index 2 is RoofType2/A; Data is alpha, so the
        // integer 7 is stored as the text "7".
        EXPECT_EQ(disk.row(2).at(2).text(), "7");
    }

    t.Append();
    t.FieldByName("Group").SetAsString("Est");
    t.FieldByName("Item").SetAsString("EL0");
    t.FieldByName("Data").SetAsString("5");
    t.Post();
    // EL0 sorts before EL1, so the appended row becomes the first row in key order, and RecNo
    // counts from 1.
    EXPECT_EQ(t.FieldByName("Item").AsString(), "EL0");   // on the new row, in key order
    EXPECT_EQ(t.RecNo(), 1);
    EXPECT_EQ(paradox::Table(path).rowCount(), 5u);

    // A second row with the same key is refused and the insert stays open.
    t.Insert();
    t.FieldByName("Group").SetAsString("Est");
    t.FieldByName("Item").SetAsString("EL0");
    // The duplicate key is refused with KeyViolation, and the dataset stays in insert so the
    // caller can change the key or cancel.
    EXPECT_EQ(codeOf([&] { t.Post(); }), EngineError::KeyViolation);
    EXPECT_EQ(t.State(), TDataSetState::dsInsert);
    t.Cancel();
    // Cancel drops the pending insert and returns to the row that was current before it.
    EXPECT_EQ(t.FieldByName("Item").AsString(), "EL0");

    ASSERT_TRUE(t.FindKey({"Est", "EL1"}));
    t.Delete();
    // After Delete the cursor moves to the row that followed the deleted one in key order.
    EXPECT_EQ(t.FieldByName("Item").AsString(), "EM1");   // the row that followed
    EXPECT_EQ(paradox::Table(path).rowCount(), 4u);

    // Moving away from an edit posts it; Close discards an unposted one.
    t.Edit();
    t.FieldByName("Data").SetAsString("moved");
    // Moving the cursor while editing posts the edit first, as the FindKey below confirms.
    t.Next();
    ASSERT_TRUE(t.FindKey({"Est", "EM1"}));
    EXPECT_EQ(t.FieldByName("Data").AsString(), "moved");
    t.Edit();
    t.FieldByName("Data").SetAsString("dropped");
    // Close discards the unposted "dropped" value, so after reopening the row still reads "moved".
    t.Close();
    t.Open();
    ASSERT_TRUE(t.FindKey({"Est", "EM1"}));
    EXPECT_EQ(t.FieldByName("Data").AsString(), "moved");
}

// The recalculation before each print posts rows as they stand: such a post leaves the file
// alone, while a real change beside it is still written.
TEST_F(TableTest, APostOfAnUnchangedRowWritesNothing)
{
    const std::string path = makeSettings(dir.path());
    TTable t;
    t.SetDatabaseName("QJVCLAIMSDB");
    t.SetTableName("INIData.db");
    t.Open();
    ASSERT_TRUE(t.FindKey({"Est", "EL1"}));
    const auto stamp = std::filesystem::last_write_time(path);
    const auto bytes = testsupport::readFile(path);
    t.Edit();
    // Both assignments repeat the values already stored, so the post finds no change. The file's
    // timestamp and bytes must stay as they were.
    t.FieldByName("Data").SetAsString("100.00");
    t.FieldByName("Item").SetAsString("EL1");
    t.Post();
    EXPECT_EQ(t.State(), TDataSetState::dsBrowse);
    EXPECT_EQ(t.FieldByName("Item").AsString(), "EL1");
    EXPECT_EQ(std::filesystem::last_write_time(path), stamp);
    EXPECT_EQ(testsupport::readFile(path), bytes);

    t.Edit();
    t.FieldByName("Data").SetAsString("100.01");
    t.Post();
    // Row 0 on disk is Est/EL1, the row being edited, so the real change is written there.
    EXPECT_EQ(paradox::Table(path).row(0).at(2).text(), "100.01");
}

// Posting reopens the table; the dataset must land on the row written whatever the width
// of the table (16 fields once left it on the wrong row) and whether or not it has a key.
TEST_F(TableTest, AppendAndEditLandOnTheRowWrittenWhateverTheWidth)
{
    // Widths on either side of 16 fields, each with and without a key. Each combination gets its
    // own file, named from the width and key count.
    for (const int width : {2, 15, 16, 17, 40}) {
        for (const int keys : {0, 1}) {
            SCOPED_TRACE("fields " + std::to_string(width) + " key " + std::to_string(keys));
            const std::string file = "W" + std::to_string(width) + "K" + std::to_string(keys) + ".db";
            paradox::TableSpec spec;
            spec.field("Code", PF::Alpha, 10);
            // Code plus width-1 further fields makes the table exactly width fields wide, and the
            // last field, F(width-1), is checked after each post.
            for (int f = 1; f < width; ++f)
                spec.field("F" + std::to_string(f), PF::Alpha, 12);
            spec.key(keys);
            paradox::TableWriter::create((dir.path() / file).string(), spec);

            TTable t;
            t.SetDatabaseName("QJVCLAIMSDB");
            t.SetTableName(file);
            t.Open();
            for (const char *code : {"M", "C", "X", "A"}) {
                t.Append();
                t.FieldByName("Code").SetAsString(code);
                t.FieldByName("F" + std::to_string(width - 1)).SetAsString(std::string("last ") + code);
                t.Post();
                // After each post the current row must be the one just written, checked on both
                // the first field and the last.
                EXPECT_EQ(t.FieldByName("Code").AsString(), code);
                EXPECT_EQ(t.FieldByName("F" + std::to_string(width - 1)).AsString(), std::string("last ") + code);
            }
            // An edit that moves the row in key order.
            ASSERT_TRUE(t.Locate("Code", {"C"}));
            t.Edit();
            t.FieldByName("Code").SetAsString("Z");
            t.Post();
            EXPECT_EQ(t.FieldByName("Code").AsString(), "Z");
            EXPECT_EQ(t.RecordCount(), 4);
            if (keys == 1) {
                // Only the keyed table has a defined order; with key 0 the rows keep the order
                // they were written in, so only the count is checked.
                EXPECT_EQ(column(t, "Code"), (std::vector<std::string>{"A", "M", "X", "Z"}));
            }
        }
    }
}

TEST_F(TableTest, AutoIncrementBlobsAndTypedValues)
{
    makeNotes(dir.path());
    TTable t;
    t.SetDatabaseName("QJVCLAIMSDB");
    t.SetTableName("notes.db");
    t.Open();
    // makeNotes writes no rows, so the table opens empty.
    EXPECT_TRUE(t.IsEmpty());
    t.Edit();   // an empty table goes into insert
    EXPECT_EQ(t.State(), TDataSetState::dsInsert);
    // The AutoInc field cannot be modified in an insert, and setting it throws; the engine assigns
    // it at the post.
    EXPECT_FALSE(t.FieldByName("UniqueTransaction").CanModify());
    EXPECT_TRUE(t.FieldByName("Name").CanModify());
    EXPECT_THROW(t.FieldByName("UniqueTransaction").SetAsInteger(5), EDatabaseError);
    t.FieldByName("Name").SetAsString("first");
    t.FieldByName("Amount").SetAsFloat(12.5);
    t.FieldByName("Done").SetAsBoolean(true);
    std::istringstream memo(std::string(3000, 'm'));
    // A 3000-byte memo is loaded from a stream, well past the field's size in the spec, and must
    // come back whole after reopening.
    t.FieldByName("Note").LoadFromStream(memo);
    t.Post();
    // The first auto-increment value given to an empty table is 1, and the next append gets 2.
    EXPECT_EQ(t.FieldByName("UniqueTransaction").AsInteger(), 1);

    t.Append();
    t.FieldByName("Name").SetAsString("second");
    t.Post();
    EXPECT_EQ(t.FieldByName("UniqueTransaction").AsInteger(), 2);
    // Fields left unset on append read as null for the memo and as false for the logical field.
    EXPECT_TRUE(t.FieldByName("Note").IsNull());
    EXPECT_FALSE(t.FieldByName("Done").AsBoolean());

    // Changing another field keeps the memo as it was.
    ASSERT_TRUE(t.FindKey({1}));
    t.Edit();
    t.FieldByName("Name").SetAsString("renamed");
    t.Post();
    t.Close();
    t.Open();
    ASSERT_TRUE(t.FindKey({1}));
    EXPECT_EQ(t.FieldByName("Name").AsString(), "renamed");
    // The Money field holding 12.5 reads back through AsCurrency after a close and reopen.
    EXPECT_DOUBLE_EQ(t.FieldByName("Amount").AsCurrency(), 12.5);
    EXPECT_TRUE(t.FieldByName("Done").AsBoolean());
    std::ostringstream out;
    t.FieldByName("Note").SaveToStream(out);
    EXPECT_EQ(out.str(), std::string(3000, 'm'));

    // A bookmark taken on row 1 returns the cursor there after moving to the last row.
    const TBookmark first = t.GetBookmark();
    t.Last();
    EXPECT_EQ(t.FieldByName("Name").AsString(), "second");
    t.GotoBookmark(first);
    EXPECT_EQ(t.FieldByName("Name").AsString(), "renamed");
    t.Delete();
    // After its row is deleted the bookmark is no longer valid, and going to it throws.
    EXPECT_FALSE(t.BookmarkValid(first));
    EXPECT_THROW(t.GotoBookmark(first), EDatabaseError);
}

TEST_F(TableTest, ReadOnlyAndExclusiveRefuseOthers)
{
    makeSettings(dir.path());
    TTable ro;
    ro.SetDatabaseName("QJVCLAIMSDB");
    ro.SetTableName("INIData.db");
    ro.SetReadOnly(true);
    ro.Open();
    // A read-only table reports that neither it nor its fields can be modified, and every edit
    // entry point throws.
    EXPECT_FALSE(ro.CanModify());
    EXPECT_FALSE(ro.FieldByName("Data").CanModify());
    EXPECT_THROW(ro.Edit(), EDatabaseError);
    EXPECT_THROW(ro.Append(), EDatabaseError);
    EXPECT_THROW(ro.Delete(), EDatabaseError);

    TTable a, b;
    for (TTable *t : {&a, &b}) {
        t->SetDatabaseName("QJVCLAIMSDB");
        t->SetTableName("INIData.db");
        t->SetExclusive(true);
    }
    a.Open();
    // Both tables ask for exclusive use, so while a is open b's Open fails with TableInUse.
    EXPECT_EQ(codeOf([&] { b.Open(); }), EngineError::TableInUse);
    // Without positioning, a edits the first row in key order, Est/EL1, which b reads on opening
    // after a closes.
    a.Edit();
    a.FieldByName("Data").SetAsString("mine");
    a.Post();   // through the writer it holds
    a.Close();
    b.Open();
    EXPECT_EQ(b.FieldByName("Data").AsString(), "mine");
}

TEST_F(TableTest, InternationalOrderFindsKeysWithoutRegardToCase)
{
    paradox::TableSpec desc = paradox::TableSpec().field("Name", PF::Alpha, 20).field("Phone", PF::Alpha, 20).key(1);
    // The ANSIINTL sort order makes key order ignore case, so "smith" sorts after "Brown" and
    // FindKey with "SMITH" finds it.
    desc.sortOrder = "ANSIINTL";
    paradox::TableWriter::create((dir.path() / "Phone.db").string(), desc,
                                 {texts({"smith", "1"}), texts({"Adams", "2"}), texts({"Brown", "3"})});
    TTable t;
    t.SetDatabaseName("QJVCLAIMSDB");
    t.SetTableName("phone");
    t.Open();
    EXPECT_EQ(column(t, "Name"), (std::vector<std::string>{"Adams", "Brown", "smith"}));
    ASSERT_TRUE(t.FindKey({"SMITH"}));
    EXPECT_EQ(t.FieldByName("Phone").AsString(), "1");
    // The range bounds also ignore case: "b" to "SMITH" holds Brown and smith but not Adams.
    t.SetRange({"b"}, {"SMITH"});
    EXPECT_EQ(column(t, "Name"), (std::vector<std::string>{"Brown", "smith"}));
}

TEST_F(TableTest, IndexNameMustNameAnIndex)
{
    makeSettings(dir.path());
    TTable t;
    t.SetDatabaseName("QJVCLAIMSDB");
    t.SetTableName("INIData.db");
    t.Open();
    // This table has no secondary index, so no index names are listed.
    EXPECT_TRUE(t.IndexNames().empty());
    // Naming an index that does not exist throws and leaves IndexName empty; the empty name
    // selects the primary key.
    EXPECT_THROW(t.SetIndexName("UserOrder"), EDatabaseError);
    EXPECT_EQ(t.IndexName(), "");
    t.SetIndexName("");
    EXPECT_EQ(t.RecordCount(), 4);
}

TEST_F(TableTest, SecondEditOfARowIsRefusedUntilTheFirstEnds)
{
    makeSettings(dir.path());
    TTable a, b;
    for (TTable *t : {&a, &b}) {
        t->SetDatabaseName("QJVCLAIMSDB");
        t->SetTableName("INIData.db");
        t->Open();
        ASSERT_TRUE(t->FindKey({"RoofType2", "A"}));
    }
    a.Edit();
    // While a holds the row in edit, another table's Edit or Delete of the same row fails with
    // RecordLocked, and b stays in browse.
    EXPECT_EQ(codeOf([&] { b.Edit(); }), EngineError::RecordLocked);
    EXPECT_EQ(b.State(), TDataSetState::dsBrowse);
    EXPECT_EQ(codeOf([&] { b.Delete(); }), EngineError::RecordLocked);
    // Another row is free.
    ASSERT_TRUE(b.FindKey({"RoofType2", "B"}));
    // The lock covers only the row a is editing; b can edit the neighbouring row freely.
    b.Edit();
    b.Cancel();
    ASSERT_TRUE(b.FindKey({"RoofType2", "A"}));
    a.FieldByName("Data").SetAsString("a");
    a.Post();
    // a's post releases the lock, and b's Edit starts from the row as a wrote it.
    b.Edit();   // free again, and sees a's change
    EXPECT_EQ(b.FieldByName("Data").AsString(), "a");
    b.Cancel();
}

TEST_F(TableTest, RowEditedInAnotherProcessIsLocked)
{
    makeSettings(dir.path());
    // Two pipes: the child reports on toParent whether it holds the edit, and waits on toChild
    // until the parent has checked the lock.
    int toChild[2], toParent[2];
    ASSERT_EQ(pipe(toChild), 0);
    ASSERT_EQ(pipe(toParent), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child reports '0' only if it reached Edit; '1' means the row was not found, and '9'
        // means an exception.
        int status = 1;
        try {
            TTable t;
            t.SetDatabaseName("QJVCLAIMSDB");
            t.SetTableName("INIData.db");
            t.Open();
            if (t.FindKey({"RoofType2", "A"})) {
                t.Edit();
                status = 0;
            }
            char c = char('0' + status);
            (void)!write(toParent[1], &c, 1);
            (void)!read(toChild[0], &c, 1);   // hold the edit until told
        } catch (...) {
            char c = '9';
            (void)!write(toParent[1], &c, 1);
        }
        // _exit ends the child without running atexit handlers or flushing stdio buffers copied
        // from the parent.
        _exit(status);
    }
    char ready = 0;
    ASSERT_EQ(read(toParent[0], &ready, 1), 1);
    // The parent goes on only once the child says it holds the edit, so the RecordLocked check
    // below cannot run before the lock exists.
    ASSERT_EQ(ready, '0');
    TTable t;
    t.SetDatabaseName("QJVCLAIMSDB");
    t.SetTableName("INIData.db");
    t.Open();
    ASSERT_TRUE(t.FindKey({"RoofType2", "A"}));
    EXPECT_EQ(codeOf([&] { t.Edit(); }), EngineError::RecordLocked);
    const char go = 'x';
    ASSERT_EQ(write(toChild[1], &go, 1), 1);
    int status = 0;
    // Waiting for the child to exit ensures its lock is gone before the parent edits again.
    waitpid(child, &status, 0);
    t.Edit();   // the lock ended with the process
    EXPECT_EQ(t.State(), TDataSetState::dsEdit);
}

TEST_F(TableTest, LocalSqlReadsAndWritesTheTablesOfAFolder)
{
    const std::string path = makeSettings(dir.path());
    makeNotes(dir.path());
    {
        TTable n;
        n.SetDatabaseName("QJVCLAIMSDB");
        n.SetTableName("notes");
        n.Open();
        // Three notes rows are added: one for RoofType2 and two for Est, with AutoInc numbers 1 to
        // 3.
        for (const char *name : {"RoofType2", "Est", "Est"}) {
            n.Append();
            n.FieldByName("Name").SetAsString(name);
            n.FieldByName("Amount").SetAsFloat(2.5);
            n.Post();
        }
    }
    TQuery q(databaseResolver("QJVCLAIMSDB"));
    // The second table is named through the :alias: prefix, and "Group" is quoted in SQL. For Est
    // both EL1 and EM1 join the two Est notes, so two rows come back, each with Cnt 2, EL1 first.
    q.SQL = {"SELECT i.Item, COUNT(n.UniqueTransaction) AS Cnt FROM INIDATA.DB i",
             "JOIN :qjvclaimsdb:Notes n ON n.Name = i.\"Group\"",
             "WHERE i.\"Group\" = :g GROUP BY i.Item ORDER BY i.Item"};
    q.ParamByName("g").SetAsString("Est");
    q.Open();
    ASSERT_EQ(q.RecordCount(), 2);
    EXPECT_EQ(q.FieldByName("Item").AsString(), "EL1");
    EXPECT_EQ(q.FieldByName("Cnt").AsInteger(), 2);

    // This query is resolved from the folder path rather than the alias, and names the table
    // without its extension.
    TQuery u(databaseResolver(dir.path().string()));
    u.SQL = {"UPDATE inidata SET Data = :d WHERE \"Group\" = 'RoofType2'"};
    u.ParamByName("d").SetAsString("9");
    u.ExecSQL();
    EXPECT_EQ(u.RowsAffected(), 2);
    paradox::Table disk(path);
    // Rows 2 and 3 on disk are RoofType2/A and RoofType2/B, the two rows the UPDATE touched.
    EXPECT_EQ(disk.row(2).at(2).text(), "9");
    EXPECT_EQ(disk.row(3).at(2).text(), "9");

    // A row being edited cannot be written by a statement either.
    TTable t;
    t.SetDatabaseName("QJVCLAIMSDB");
    t.SetTableName("INIData.db");
    t.Open();
    ASSERT_TRUE(t.FindKey({"RoofType2", "A"}));
    t.Edit();
    u.ParamByName("d").SetAsString("10");
    // The UPDATE would touch the row t is editing, so it fails with RecordLocked like a second
    // table would.
    EXPECT_EQ(codeOf([&] { u.ExecSQL(); }), EngineError::RecordLocked);
    t.Cancel();

    TQuery d(databaseResolver("QJVCLAIMSDB"));
    d.SQL = {"DELETE FROM notes WHERE Name = 'Est'"};
    d.ExecSQL();
    // Two of the three notes rows have Name 'Est', so one row remains.
    EXPECT_EQ(d.RowsAffected(), 2);
    EXPECT_EQ(paradox::Table((dir.path() / "NOTES.DB").string()).rowCount(), 1u);
}

TEST_F(TableTest, CaseInsensitiveCompositeSecondaryIndexOrdersFindsAndRanges)
{
    const std::string path = (dir.path() / "PEOPLE.DB").string();
    // Primary key on Id, with last names that differ only in case between rows 1 and 3.
    paradox::TableWriter::create(path,
                                 paradox::TableSpec().field("Id", PF::Long).field("Last", PF::Alpha, 10).field("First", PF::Alpha, 10).key(1),
                                 {{Value::integer(1), Value::text("smith"), Value::text("Ann")},
                                  {Value::integer(2), Value::text("Brown"), Value::text("zed")},
                                  {Value::integer(3), Value::text("Smith"), Value::text("bob")},
                                  {Value::integer(4), Value::text("adams"), Value::text("Cy")}});
    // The index file is a table of its own (index fields, key, hint); its sort order differing
    // from the table's marks a composite index that ignores case.
    paradox::TableWriter::create((dir.path() / "ByName.DB").string(), paradox::TableSpec()
                                                                          .field("Last", PF::Alpha, 10)
                                                                          .field("First", PF::Alpha, 10)
                                                                          .field("Id", PF::Long)
                                                                          .field("Hint", PF::Short));
    std::string bytes = testsupport::readFile(dir.path() / "ByName.DB");
    bytes[4] = 6;       // composite secondary index
    bytes[0x23] = 3;    // two index fields and one more
    bytes[0x29] ^= 1;   // a sort order other than the table's
    // The modified bytes are saved as the index file beside PEOPLE.DB; the temporary ByName.DB is
    // then removed so the folder holds only the people table and its index.
    testsupport::writeFile(dir.path() / "PEOPLE.XG0", bytes);
    std::filesystem::remove(dir.path() / "ByName.DB");

    TTable t;
    t.SetDatabaseName("QJVCLAIMSDB");
    t.SetTableName("people");
    t.Open();
    ASSERT_EQ(t.IndexNames().size(), 1u);
    // The index is opened by the one name the table reports rather than by a name written in the
    // test.
    const std::string index = t.IndexNames()[0];
    t.SetIndexName(index);
    // adams, Brown, then smith/Ann before Smith/bob: the first names decide, case ignored.
    EXPECT_EQ(column(t, "Id"), (std::vector<std::string>{"4", "2", "1", "3"}));
    ASSERT_TRUE(t.FindKey({"SMITH"}));
    EXPECT_EQ(t.FieldByName("First").AsString(), "Ann");
    // A full two-field key finds Smith/bob, id 3, again without regard to case.
    ASSERT_TRUE(t.FindKey({"SMITH", "BOB"}));
    EXPECT_EQ(t.FieldByName("Id").AsInteger(), 3);
    // Under the index the range bounds apply to Last, and "b" to "c" admits only Brown.
    t.SetRange({"b"}, {"c"});
    EXPECT_EQ(column(t, "Last"), (std::vector<std::string>{"Brown"}));
    t.SetIndexName("");   // back to the key, the range gone
    EXPECT_EQ(column(t, "Id"), (std::vector<std::string>{"1", "2", "3", "4"}));
}

namespace {

// Forty numbered rows with a memo on every fifth.
std::string makeLedger(const std::filesystem::path &dir, const std::string &file)
{
    // Rows 1 to 40 alternate odd and even Kind, Amount is i*1.5, and a 300-byte memo of one letter
    // is set on each multiple of 5. For example, i = 5 gives 300 'f' and i = 40 gives 300 'o'.
    const std::string path = (dir / file).string();
    std::vector<paradox::Row> rows;
    for (int i = 1; i <= 40; ++i)
        rows.push_back({Value::integer(i), Value::text(i % 2 ? "odd" : "even"), Value::number(i * 1.5),
                        i % 5 ? Value() : Value::blobData(std::string(300, char('a' + i % 26)))});
    paradox::TableWriter::create(path,
                                 paradox::TableSpec()
                                     .field("Id", PF::Long)
                                     .field("Kind", PF::Alpha, 10)
                                     .field("Amount", PF::Number)
                                     .field("Note", PF::Memo, 10)
                                     .key(1),
                                 rows);
    return path;
}

// Every row with its memo's bytes, as a reader of the files sees it.
std::vector<std::string> rowsOnDisk(const std::string &path)
{
    // Reads the file directly in primary key order. A null text shows as "-" and a null number as
    // -1, and each memo is read through readBlob by its field index 3.
    const paradox::Table t(path);
    std::vector<std::string> out;
    for (const paradox::Row &r : t.readAll(paradox::Table::Order::PrimaryKey)) {
        std::ostringstream s;
        s << r[0].integer() << "|" << (r[1].isNull() ? "-" : r[1].text()) << "|"
          << (r[2].isNull() ? -1 : r[2].number()) << "|" << (r[3].isNull() ? "-" : t.readBlob(3, r[3]));
        out.push_back(s.str());
    }
    return out;
}

} // namespace

TEST_F(TableTest, HeldPostsWriteWhatPostsWrittenAtOnceWrite)
{
    // The same edits through a table that writes each post and one that holds them: after
    // every step both show the same rows at the same place, and once written the files read
    // the same. Holding writes nothing before ApplyUpdates or Close.
    const std::string direct = makeLedger(dir.path(), "DIRECT.DB");
    const std::string held = makeLedger(dir.path(), "HELD.DB");
    const std::string untouched = testsupport::readFile(held);
    TTable a, b;
    // Both tables are exclusive and see only the 20 odd rows; only b holds its posts.
    for (TTable *t : {&a, &b}) {
        t->SetDatabaseName(dir.path().string());
        t->SetExclusive(true);
        t->SetFilter("Kind = 'odd'");
        t->SetFiltered(true);
    }
    a.SetTableName("DIRECT.DB");
    b.SetTableName("HELD.DB");
    b.SetCachedUpdates(true);
    a.Open();
    b.Open();
    // After each step both datasets must show the same amounts and memos row for row.
    auto same = [&](const char *step) {
        SCOPED_TRACE(step);
        EXPECT_EQ(column(a, "Amount"), column(b, "Amount"));
        EXPECT_EQ(column(a, "Note"), column(b, "Note"));
    };
    // Runs the same edits on both tables, then checks that they stand on the same record number
    // and Id.
    auto both = [&](const std::function<void(TTable &)> &edit) {
        edit(a);
        edit(b);
        EXPECT_EQ(a.RecNo(), b.RecNo());
        EXPECT_EQ(a.FieldByName("Id").AsInteger(), b.FieldByName("Id").AsInteger());
    };
    // Amounts and memos of every visible row, one post each, walking as the upgrade walks.
    both([](TTable &t) {
        for (t.First(); !t.Eof(); t.Next()) {
            t.Edit();
            t.FieldByName("Amount").SetAsFloat(t.FieldByName("Amount").AsFloat() + 0.25);
            // Among the odd Ids the multiples of 3 (3, 9, 15 and so on) also get a memo longer
            // than 200 bytes.
            if (t.FieldByName("Id").AsInteger() % 3 == 0)
                t.FieldByName("Note").SetAsString("memo " + t.FieldByName("Id").AsString() + std::string(200, 'x'));
            t.Post();
        }
    });
    same("amounts");
    EXPECT_TRUE(b.UpdatesPending());
    // The held table's file is still byte for byte as created, although every visible row was
    // posted.
    EXPECT_EQ(testsupport::readFile(held), untouched);
    // A post that drops the row from the filter, one that changes nothing, a second post of
    // the same row.
    both([](TTable &t) {
        t.First();
        t.Next();
        t.Edit();
        // The second visible row is Id 3; setting Kind to even takes it out of the filter, and
        // both tables must then agree on where the cursor lands.
        t.FieldByName("Kind").SetAsString("even");
        t.Post();
        t.Edit();
        t.Post();
        t.Edit();
        t.FieldByName("Amount").SetAsFloat(99);
        t.Post();
        t.Edit();
        t.FieldByName("Amount").SetAsFloat(98);
        t.Post();
    });
    same("filter and repeats");
    // A value its field cannot take is refused at the post and the edit stays open.
    b.Edit();
    EXPECT_THROW(b.FieldByName("Amount").SetAsString("lots"), EDatabaseError);
    b.Cancel();
    // A key change is written at once, with the posts held before it.
    both([](TTable &t) {
        t.Last();
        t.Edit();
        // Changing the key writes b's held posts together with this one, so nothing is pending and
        // both files hold the same rows.
        t.FieldByName("Id").SetAsInteger(1000);
        t.Post();
    });
    same("key change");
    EXPECT_FALSE(b.UpdatesPending());
    EXPECT_EQ(rowsOnDisk(held), rowsOnDisk(direct));
    // Inserts and deletes, likewise.
    both([](TTable &t) {
        t.First();
        t.Edit();
        t.FieldByName("Amount").SetAsFloat(-1);
        t.Post();
        t.Append();
        t.FieldByName("Id").SetAsInteger(500);
        t.FieldByName("Kind").SetAsString("odd");
        t.Post();
        t.First();
        t.Edit();
        t.FieldByName("Amount").SetAsFloat(-2);
        t.Post();
        t.Next();
        t.Delete();
        t.First();
        t.Edit();
        t.FieldByName("Amount").SetAsFloat(-3);
        t.Post();
    });
    same("inserts and deletes");
    // The inserts and deletes are held again, and Close writes them, after which both files read
    // the same.
    EXPECT_TRUE(b.UpdatesPending());
    a.Close();
    b.Close();
    EXPECT_EQ(rowsOnDisk(held), rowsOnDisk(direct));

    // Without Exclusive every post is written at once.
    TTable c;
    c.SetDatabaseName(dir.path().string());
    c.SetTableName("HELD.DB");
    // Not exclusive, so the request to hold posts has no effect and the post is written at once.
    c.SetCachedUpdates(true);
    c.Open();
    c.Edit();
    c.FieldByName("Amount").SetAsFloat(7);
    c.Post();
    EXPECT_FALSE(c.UpdatesPending());
    // Row 0 on disk is Id 1, the first row in key order and the one c edited.
    EXPECT_EQ(paradox::Table(held).row(0).at(2).number(), 7);
    // The caching mode can be changed only while the table is closed.
    EXPECT_THROW(c.SetCachedUpdates(false), EDatabaseError);   // only while closed
}

TEST_F(TableTest, SharedPostsOfOneRowReachOtherOpenTables)
{
    // Posts that keep the key are written in place; another table open on the file sees
    // them on Refresh and starts its own edit from them, memo included.
    const std::string path = makeNotes(dir.path());
    {
        paradox::TableWriter w(path);
        // The Value() for the AutoInc field lets the writer number the rows 1 to 50, so Id 7 holds
        // Amount 6 and "first note 6".
        for (int i = 0; i < 50; ++i)
            w.insert({Value(), Value::text("row " + std::to_string(i)), Value::number(i), Value::logical(false),
                      Value::blobData("first note " + std::to_string(i) + std::string(100, '.'))});
    }
    TTable a, b;
    for (TTable *t : {&a, &b}) {
        t->SetDatabaseName("QJVCLAIMSDB");
        t->SetTableName("NOTES");
        t->Open();
    }
    // The key is given as the text "7" and matches the AutoInc value 7.
    ASSERT_TRUE(a.FindKey({"7"}));
    a.Edit();
    a.FieldByName("Amount").SetAsFloat(70.5);
    a.Post();
    ASSERT_TRUE(b.FindKey({"7"}));
    // b read the row before a's post and keeps the old value until Refresh reads the file again.
    EXPECT_EQ(b.FieldByName("Amount").AsFloat(), 6);   // read before the post
    b.Refresh();
    EXPECT_EQ(b.FieldByName("Amount").AsFloat(), 70.5);
    EXPECT_EQ(b.FieldByName("Note").AsString(), "first note 6" + std::string(100, '.'));

    a.Edit();
    a.FieldByName("Note").SetAsString("second note");
    a.FieldByName("Done").SetAsBoolean(true);
    a.Post();
    // Edit rereads the row, so b's edit starts from a's note and Done flag rather than from its
    // stale buffer.
    b.Edit();   // starts from the row as it is now
    EXPECT_EQ(b.FieldByName("Note").AsString(), "second note");
    EXPECT_TRUE(b.FieldByName("Done").AsBoolean());
    b.FieldByName("Amount").SetAsFloat(1);
    b.Post();
    a.Refresh();
    EXPECT_EQ(a.FieldByName("Amount").AsFloat(), 1);
    EXPECT_EQ(a.FieldByName("Note").AsString(), "second note");
    // Posts that keep the key rewrite the row in place, so the file still holds 50 rows.
    EXPECT_EQ(paradox::Table(path).rowCount(), 50u);
}

// Rows appended after a delete, each posted and then edited again, are each the row just made:
// the dataset is left on the new row, whatever the key's autoincrement gives it.
TEST_F(TableTest, AppendedRowsAfterADeleteAreEachTheCurrentRowOnceTheyArePosted)
{
    const std::string path = (dir.path() / "ITEMS.DB").string();
    std::vector<paradox::Row> rows;
    // Forms 1 and 2 with item indexes 11 to 15 and 21 to 25, keyed on Index and ItemIndex.
    for (int form : {1, 2})
        for (int item = 1; item <= 5; ++item)
            rows.push_back({Value::integer(form), Value::integer(form * 10 + item), Value::text("i"), Value()});
    // As wide as a form-item table.
    paradox::TableSpec spec = paradox::TableSpec()
                                  .field("Index", PF::Short)
                                  .field("ItemIndex", PF::AutoInc)
                                  .field("ItemName", PF::Alpha, 40)
                                  .field("Text", PF::Memo, 1);
    // Twenty-two Number fields make the table wide; each row gets 22 nulls to match.
    for (int extra = 0; extra < 22; ++extra)
        spec.field("N" + std::to_string(extra), PF::Number);
    for (paradox::Row &row : rows)
        row.resize(row.size() + 22);
    paradox::TableWriter::create(path, spec.key(2), rows);
    // The filtered pass reopens the same file, so it starts with the rows left by the unfiltered
    // pass.
    for (const bool filtered : {false, true}) {
        SCOPED_TRACE(filtered ? "filtered" : "unfiltered");
        TTable t;
        t.SetDatabaseName("QJVCLAIMSDB");
        t.SetTableName("items.db");
        t.Open();
        if (filtered) {
            t.SetFilter("Index = 1");
            t.SetFiltered(true);
        }
        t.First();
        // The first row in key order is deleted before the appends.
        t.Delete();
        std::vector<int> made;
        for (int i = 0; i < 4; ++i) {
            t.Append();
            t.FieldByName("Index").SetAsInteger(1);
            t.FieldByName("ItemName").SetAsString("new " + std::to_string(i));
            t.Post();
            // Each ItemIndex is taken from the current row after the post, so it is the number the
            // new row received.
            made.push_back(t.FieldByName("ItemIndex").AsInteger());
            EXPECT_EQ(t.FieldByName("ItemName").AsString(), "new " + std::to_string(i));
            t.Edit();
            t.FieldByName("Text").SetAsString("edited " + std::to_string(i));
            t.Post();
            // The follow-up edit and post must still be on the row just appended.
            EXPECT_EQ(t.FieldByName("ItemName").AsString(), "new " + std::to_string(i));
        }
        // Successive appends must receive consecutive auto-increment values.
        for (std::size_t i = 1; i < made.size(); ++i)
            EXPECT_EQ(made[i], made[i - 1] + 1);
    }
}

TEST_F(TableTest, PicturesReadAgainWhenTheirRowIsVisitedAgain)
{
    // A table of photos lets go of a row's picture once another row's is read; a revisit,
    // a held edit and the edited row's own buffer still show the right bytes.
    const std::string path = (dir.path() / "PHOTOS.DB").string();
    std::vector<paradox::Row> rows;
    for (int i = 0; i < 4; ++i)
        rows.push_back({Value::integer(i + 1), Value::blobData(std::string(std::size_t(3000 + i), char('a' + i)))});
    paradox::TableWriter::create(path, paradox::TableSpec().field("Id", PF::Long).field("Photo", PF::Graphic, 10).key(1),
                                 rows);
    auto expected = [](int i) { return QByteArray(3000 + i, char('a' + i)); };
    TTable t;
    t.SetDatabaseName(dir.path().string());
    t.SetTableName("PHOTOS.DB");
    t.SetExclusive(true);
    t.SetCachedUpdates(true);
    t.Open();
    // Two passes over all rows check that a picture read again after other rows were visited still
    // returns its own bytes.
    for (int pass = 0; pass < 2; ++pass) {
        int i = 0;
        for (t.First(); !t.Eof(); t.Next(), ++i)
            EXPECT_EQ(t.FieldByName("Photo").AsBytes(), expected(i)) << pass << " " << i;
    }
    t.First();
    t.Next();
    t.Edit();
    (void)t.FieldByName("Photo").AsBytes();
    t.FieldByName("Photo").SetAsBytes("new picture");
    t.Post();   // held
    t.Next();
    // The next row's picture is read from the file and must not be the held new bytes.
    EXPECT_EQ(t.FieldByName("Photo").AsBytes(), expected(2));
    t.Prior();
    // Returning to the edited row shows the held picture, though nothing has been written yet.
    EXPECT_EQ(t.FieldByName("Photo").AsBytes(), QByteArray("new picture"));
    t.First();
    EXPECT_EQ(t.FieldByName("Photo").AsBytes(), expected(0));
    // Close writes the held post; on disk row 1 has the new picture and row 3 is unchanged.
    t.Close();
    const paradox::Table back(path);
    EXPECT_EQ(back.readBlob(1, back.row(1)[1]), "new picture");
    EXPECT_EQ(back.readBlob(1, back.row(3)[1]), expected(3).toStdString());
}
