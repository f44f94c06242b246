// Secondary indexes written by the table writer: created, kept equal to what the rows call
// for after every kind of change, carried or dropped by restructure, and never half-written.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

#include "Fixtures.h"
#include "TestSupport.h"
#include "platform/paradox/Error.h"
#include "platform/paradox/Table.h"
#include "platform/paradox/TableWriter.h"

using namespace paradox;
using testsupport::ScratchDir;
namespace fs = std::filesystem;

namespace {

// Little-endian 16-bit read.
unsigned le16(const std::string &b, std::size_t at) { return std::uint8_t(b[at]) | (std::uint8_t(b[at + 1]) << 8); }
// Builds 32 bits from two 16-bit halves, low half first.
std::uint32_t le32(const std::string &b, std::size_t at) { return le16(b, at) | (std::uint32_t(le16(b, at + 2)) << 16); }

// A file in the table layout read the plain way the write-ups describe: the header's counts,
// then the block chain from the first block, each record with the block that holds it.
struct PlainFile {
    std::string bytes;
    int recordSize = 0, headerSize = 0, blockSize = 0, fileType = 0, fieldCount = 0, keyFields = 0;
    std::uint32_t recordCount = 0;
    // Each record paired with the number of the block that holds it, in chain order.
    std::vector<std::pair<int, std::string>> records;
    // Block numbers in the order the chain visits them, counted from 1.
    std::vector<int> chain;
};

// Reads the header counts at fixed offsets, with the block size as byte 5 times 1024, then follows
// the chain from the first block named at 0x0E. Block n starts at headerSize + (n - 1) *
// blockSize; its first two bytes name the next block (0 ends the chain), and bytes 4 and 5 hold
// the signed offset of its last record. Example: record size 20 and offset 40 give records 0, 1
// and 2, and a negative offset marks an empty block.
PlainFile readPlain(const fs::path &path)
{
    PlainFile f;
    f.bytes = testsupport::readFile(path);
    const std::string &b = f.bytes;
    f.recordSize = int(le16(b, 0));
    f.headerSize = int(le16(b, 2));
    f.fileType = std::uint8_t(b[4]);
    f.blockSize = std::uint8_t(b[5]) * 1024;
    f.recordCount = le32(b, 6);
    f.fieldCount = int(le16(b, 0x21));
    f.keyFields = int(le16(b, 0x23));
    int block = int(le16(b, 0x0E));
    // The guard stops a chain that loops back on itself after 100000 blocks.
    for (int guard = 0; block != 0 && guard < 100000; ++guard) {
        const std::size_t at = std::size_t(f.headerSize) + std::size_t(block - 1) * std::size_t(f.blockSize);
        const int add = std::int16_t(le16(b, at + 4));
        f.chain.push_back(block);
        for (int r = 0; r <= add / f.recordSize && add >= 0; ++r)
            f.records.push_back({block, b.substr(at + 6 + std::size_t(r * f.recordSize), std::size_t(f.recordSize))});
        block = int(le16(b, at));
    }
    return f;
}

std::string upper(std::string s)
{
    // The cast keeps bytes above 0x7F from reaching toupper as negative values.
    for (char &c : s)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

struct Expect {
    std::string ext;            // file extension of the .X file
    // Positions counted from 0 in the data record.
    std::vector<int> fields;    // stored field positions
    // Stored byte width of each of those fields.
    std::vector<int> widths;
    bool caseInsensitive = false;
};

// Checks one index against the table's data file: one record per row holding the index
// fields, the primary key and the data block of the row, in index order (ties by key),
// and a .Y whose level-1 entries list the .X blocks.
void checkIndex(const fs::path &dir, const std::string &stem, const Expect &e, int keySize)
{
    SCOPED_TRACE(e.ext);
    const PlainFile db = readPlain(dir / (stem + ".DB"));
    const PlainFile x = readPlain(dir / (stem + "." + e.ext));
    ASSERT_EQ(x.recordCount, db.recordCount);
    // The expected file type is 8 for a G file and 5 otherwise.
    EXPECT_EQ(x.fileType, e.ext[1] == 'G' ? 8 : 5);
    // Index fields plus the table's key fields; the field count adds one more for the block field.
    EXPECT_EQ(x.keyFields, int(e.fields.size()) + (db.keyFields));
    EXPECT_EQ(x.fieldCount, x.keyFields + 1);
    // offsets[i] is where field i starts in a record, built from the header's list at 0x78, which
    // holds two bytes per field: type, then size. A field of type 0x17 always counts as 17 bytes.
    // For the sheet, MTIndex and Date at 4 bytes each put Name at 8.
    std::vector<int> offsets(1, 0);
    const std::string dbHeader = db.bytes;
    int pos = 0x78;
    for (int i = 0; i < db.fieldCount; ++i, pos += 2) {
        const int type = std::uint8_t(dbHeader[std::size_t(pos)]);
        offsets.push_back(offsets.back() + (type == 0x17 ? 17 : std::uint8_t(dbHeader[std::size_t(pos) + 1])));
    }
    std::vector<std::pair<std::string, std::string>> expected;   // (sort key, record)
    for (const auto &[block, rec] : db.records) {
        std::string idx, folded;
        for (std::size_t i = 0; i < e.fields.size(); ++i) {
            const std::string part = rec.substr(std::size_t(offsets[std::size_t(e.fields[i])]), std::size_t(e.widths[i]));
            idx += part;
            folded += e.caseInsensitive ? upper(part) : part;
        }
        // Example: block 3 becomes 0x8003, stored as 80 03.
        const unsigned hint = unsigned(block) ^ 0x8000u;
        const std::string r = idx + rec.substr(0, std::size_t(keySize)) + char(hint >> 8) + char(hint & 0xFF);
        expected.push_back({folded + rec.substr(0, std::size_t(keySize)), r});
    }
    // The stable sort leaves rows with equal sort keys in chain order.
    std::stable_sort(expected.begin(), expected.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    ASSERT_EQ(x.records.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        ASSERT_EQ(x.records[i].second, expected[i].second) << "index record " << i;

    // The .Y companion replaces the leading X: XG0 becomes YG0 and X02 becomes Y02.
    std::string yExt = e.ext;
    yExt[0] = 'Y';
    const std::string y = testsupport::readFile(dir / (stem + "." + yExt));
    EXPECT_EQ(int(std::uint8_t(y[4])), e.ext[1] == 'G' ? 7 : 4);
    const int xKey = x.recordSize - 2;
    // Each .Y record holds the .X key without its 2-byte block field, followed by 6 more bytes.
    EXPECT_EQ(int(le16(y, 0)), xKey + 6);
    // Checked only when the .Y has one level (byte 0x20) and the .X has blocks. Its root block,
    // named at 0x1E, must hold one entry per .X block; the entry count is the last-entry offset
    // divided by the entry size, plus one.
    if (std::uint8_t(y[0x20]) == 1 && !x.chain.empty()) {
        const int yHeader = int(le16(y, 2));
        const std::size_t root = std::size_t(yHeader) + std::size_t(le16(y, 0x1E) - 1) * std::size_t(x.blockSize);
        const int entries = std::int16_t(le16(y, root + 4)) / (xKey + 6) + 1;
        ASSERT_EQ(entries, int(x.chain.size()));
        for (int i = 0; i < entries; ++i) {
            const std::string entry = y.substr(root + 6 + std::size_t(i * (xKey + 6)), std::size_t(xKey + 6));
            // The entry's child block, read high byte first with the top bit flipped as in the .X
            // records, must be the i-th block of the chain, and the entry's key must be the key of
            // the first record in that block.
            const int child = int(((std::uint8_t(entry[std::size_t(xKey)]) << 8) | std::uint8_t(entry[std::size_t(xKey) + 1])) ^ 0x8000);
            EXPECT_EQ(child, x.chain[std::size_t(i)]);
            const auto first = std::find_if(x.records.begin(), x.records.end(), [&](const auto &r) { return r.first == child; });
            ASSERT_NE(first, x.records.end());
            EXPECT_EQ(entry.substr(0, std::size_t(xKey)), first->second.substr(0, std::size_t(xKey)));
        }
    }
}

// A time-sheet-like table: key, a date index, a composite case-insensitive index and a
// case-insensitive index on one field.
TableSpec sheetSpec()
{
    // MTIndex is the only key field, a 4-byte Long, which is the keySize that checkSheet passes.
    TableSpec s = TableSpec()
                      .field("MTIndex", FieldType::Long)
                      .field("Date", FieldType::Date)
                      .field("Name", FieldType::Alpha, 12)
                      .field("Hours", FieldType::Number)
                      .field("Note", FieldType::Memo, 4)
                      .field("SecIndex", FieldType::Long)
                      .key(1);
    // The third flag marks a case-insensitive index and the fourth a unique one.
    s.secondaryIndexes = {{"Date", {"Date"}, false, false},
                          {"MtDate", {"Date", "SecIndex"}, true, false},
                          {"NameIndex", {"Name"}, true, false}};
    return s;
}

// A single-field index that is not case-insensitive goes to X0n, named by the field's number from
// 1: Date at position 1 gives X02, and the restructure below moves it to X03. The other indexes go
// to XG0 and XG1 in declared order.
const std::vector<Expect> kSheetIndexes = {
    {"X02", {1}, {4}, false}, {"XG0", {1, 5}, {4, 4}, true}, {"XG1", {2}, {12}, true}};

// Date is stored as 730000 plus day, SecIndex as id % 3 so that MtDate repeats values, and an
// empty note stays null.
Row sheetRow(int id, int day, const std::string &name, const std::string &note = {})
{
    return {Value::integer(id), Value::integer(730000 + day), Value::text(name), Value::number(id * 0.5),
            note.empty() ? Value() : Value::blobData(note), Value::integer(id % 3)};
}

// 4 is the width of the Long key.
void checkSheet(const fs::path &dir)
{
    for (const Expect &e : kSheetIndexes)
        checkIndex(dir, "SHEET", e, 4);
}

// The Name of each row in the index's order, with "-" for null and a space after each.
std::string namesBy(const Table &t, const std::string &index)
{
    std::string out;
    auto c = t.rowsByIndex(index);
    Row r;
    while (c.next(r))
        out += (r[2].isNull() ? std::string("-") : r[2].text()) + " ";
    return out;
}

// Returns the kind of the Error fn throws. If nothing is thrown, it records a failure and returns
// Io, a kind no caller here expects, so the caller's check fails as well.
Error::Kind kindOf(const std::function<void()> &fn)
{
    try {
        fn();
    } catch (const Error &e) {
        return e.kind();
    }
    ADD_FAILURE() << "no error";
    return Error::Kind::Io;
}

} // namespace

TEST(SecondaryIndex, CreateWritesIndexesThatReadBack)
{
    ScratchDir dir;
    const std::string path = (dir / "SHEET.DB").string();
    // Dates 5, 9, 5 and 1 with mixed-case names, so the Date index has a tie and the
    // case-insensitive indexes fold case.
    TableWriter::create(path, sheetSpec(),
                        {sheetRow(3, 5, "bob"), sheetRow(1, 9, "Alice"), sheetRow(2, 5, "carol"), sheetRow(4, 1, "ALBERT")});
    for (const char *f : {"SHEET.X02", "SHEET.Y02", "SHEET.XG0", "SHEET.YG0", "SHEET.XG1", "SHEET.YG1"})
        EXPECT_TRUE(fs::exists(dir / f)) << f;
    checkSheet(dir.path());

    const Table t(path);
    const auto ix = t.secondaryIndexes();
    ASSERT_EQ(ix.size(), 3u);
    std::map<std::string, IndexInfo> byName;
    for (const IndexInfo &i : ix)
        byName[i.name] = i;
    ASSERT_EQ(byName.count("Date"), 1u);
    ASSERT_EQ(byName.count("MtDate"), 1u);
    ASSERT_EQ(byName.count("NameIndex"), 1u);
    EXPECT_EQ(byName["Date"].fields, std::vector<std::string>{"Date"});
    EXPECT_FALSE(byName["Date"].caseInsensitive);
    EXPECT_EQ(byName["MtDate"].fields, (std::vector<std::string>{"Date", "SecIndex"}));
    EXPECT_TRUE(byName["MtDate"].caseInsensitive);
    EXPECT_TRUE(byName["NameIndex"].caseInsensitive);

    // ALBERT at day 1, then the day-5 tie in key order (carol, id 2, before bob, id 3), then Alice
    // at day 9.
    EXPECT_EQ(namesBy(t, "Date"), "ALBERT carol bob Alice ");      // ties in key order
    // The index name matches in any case, and folding puts ALBERT before Alice.
    EXPECT_EQ(namesBy(t, "nameindex"), "ALBERT Alice bob carol ");
    // The single-field index file calls its field "Sec Key" and names the table field by number.
    const std::string x = testsupport::readFile(dir / "SHEET.X02");
    // 21 bytes including the embedded NULs: "Sec Key", the key field's name and "Hint".
    EXPECT_NE(x.find(std::string("Sec Key\0MTIndex\0Hint\0", 21)), std::string::npos);
    EXPECT_EQ(int(x[0x15]), 2);
}

TEST(SecondaryIndex, CreateRefusesIndexesItCannotMake)
{
    ScratchDir dir;
    // The sheet spec with only the given indexes and key count.
    auto with = [](std::vector<IndexSpec> ix, int key = 1) {
        TableSpec s = sheetSpec();
        s.keyFieldCount = key;
        s.secondaryIndexes = std::move(ix);
        return s;
    };
    const struct {
        const char *what;
        TableSpec desc;
        Error::Kind kind;
    } cases[] = {
        {"unique", with({{"U", {"Name"}, false, true}}), Error::Kind::Unsupported},
        {"unkeyed", with({{"Date", {"Date"}, false, false}}, 0), Error::Kind::InvalidArgument},
        {"unknown field", with({{"X", {"Nope"}, false, false}}), Error::Kind::InvalidArgument},
        {"blob field", with({{"X", {"Note"}, false, false}}), Error::Kind::InvalidArgument},
        {"starts with the key", with({{"ByKey", {"MTIndex", "Date"}, false, false}}), Error::Kind::InvalidArgument},
        {"unnamed composite", with({{"", {"Date", "Name"}, false, false}}), Error::Kind::InvalidArgument},
        {"named like a field", with({{"Hours", {"Date", "Name"}, false, false}}), Error::Kind::InvalidArgument},
        {"twice", with({{"Date", {"Date"}, false, false}, {"", {"Date"}, false, false}}), Error::Kind::InvalidArgument},
    };
    int n = 0;
    for (const auto &c : cases) {
        const std::string path = (dir / ("T" + std::to_string(n++) + ".DB")).string();
        // Each create must throw the given kind and leave no .DB behind.
        EXPECT_EQ(kindOf([&] { TableWriter::create(path, c.desc); }), c.kind) << c.what;
        EXPECT_FALSE(fs::exists(path)) << c.what;
    }
}

TEST(SecondaryIndex, EveryChangeKeepsEveryIndexEqualToTheRows)
{
    ScratchDir dir;
    const std::string path = (dir / "SHEET.DB").string();
    // Ids are even, which leaves odd ids free for the inserts below. Names alternate between NAME
    // and name so the case-insensitive index folds them together, and every fifth row gets a memo
    // longer than its 4-byte leader.
    std::vector<Row> rows;
    // Enough rows for several blocks in the table and in each index file.
    for (int i = 0; i < 400; ++i)
        rows.push_back(sheetRow(i * 2, (i * 37) % 50, (i % 2 ? "name" : "NAME") + std::to_string(i % 17),
                                i % 5 == 0 ? std::string(std::size_t(30 + i), 'n') : std::string()));
    TableSpec desc = sheetSpec();
    // Small blocks, so 400 rows span several data blocks and several blocks in each index file.
    desc.blockSize = 1024;
    TableWriter::create(path, desc, rows);
    checkSheet(dir.path());

    TableWriter w(path);
    const struct {
        const char *what;
        std::function<void()> change;
    } steps[] = {
        {"insert", [&] { w.insert(sheetRow(1, 3, "inserted")); }},
        {"insert first", [&] { w.insert(sheetRow(-5, 49, "aaa")); }},
        {"update in place", [&] { w.update(10, sheetRow(int(w.table().row(10)[0].integer()), 0, "Zed")); }},
        {"update moving the key", [&] { w.update(20, sheetRow(100001, 7, "moved")); }},
        {"delete", [&] { w.remove(0); }},
        {"delete last", [&] { w.remove(w.table().rowCount() - 1); }},
        {"apply", [&] {
             w.apply({{TableWriter::Change::Kind::Insert, 0, sheetRow(3, 1, "a")},
                      {TableWriter::Change::Kind::Delete, 5, {}},
                      {TableWriter::Change::Kind::Update, 6, sheetRow(int(w.table().row(6)[0].integer()), 2, "b")}});
         }},
        {"many deletes", [&] {
             std::vector<TableWriter::Change> c;
             for (std::size_t p = 0; p < 200; p += 2)
                 c.push_back({TableWriter::Change::Kind::Delete, p, {}});
             w.apply(c);
         }},
        {"rebuild", [&] { w.rebuild(); }},
    };
    // After every step, each index file must equal what the rows call for, checked from the raw
    // bytes.
    for (const auto &s : steps) {
        SCOPED_TRACE(s.what);
        s.change();
        checkSheet(dir.path());
        ASSERT_EQ(w.table().secondaryIndexes().size(), 3u);
    }
    // A key violation writes nothing, indexes included.
    const std::string before = testsupport::readFile(dir / "SHEET.XG0");
    // A duplicate key must be refused, leaving XG0 byte for byte as it was.
    EXPECT_EQ(kindOf([&] { w.insert(sheetRow(1, 3, "again")); }), Error::Kind::KeyViolation);
    EXPECT_EQ(testsupport::readFile(dir / "SHEET.XG0"), before);
}

TEST(SecondaryIndex, OrderByIndexFollowsChanges)
{
    ScratchDir dir;
    const std::string path = (dir / "SHEET.DB").string();
    TableWriter::create(path, sheetSpec(), {sheetRow(1, 1, "delta"), sheetRow(2, 2, "Bravo")});
    TableWriter w(path);
    w.insert(sheetRow(3, 0, "alpha"));
    w.insert(sheetRow(4, 3, "Charlie"));
    w.update(*w.find({Value::integer(1)}), sheetRow(1, 9, "echo"));
    w.remove(*w.find({Value::integer(2)}));
    // Folded case gives alpha, Charlie, echo; their dates 0, 3 and 9 give the same order.
    EXPECT_EQ(namesBy(w.table(), "NameIndex"), "alpha Charlie echo ");
    EXPECT_EQ(namesBy(w.table(), "Date"), "alpha Charlie echo ");
    // Moving Charlie to day 20 puts it last by Date.
    w.update(*w.find({Value::integer(4)}), sheetRow(4, 20, "Charlie"));
    EXPECT_EQ(namesBy(w.table(), "Date"), "alpha echo Charlie ");
    checkSheet(dir.path());
}

TEST(SecondaryIndex, RestructureCarriesAndDropsIndexes)
{
    ScratchDir dir;
    const std::string path = (dir / "SHEET.DB").string();
    std::vector<Row> rows;
    for (int i = 0; i < 30; ++i)
        rows.push_back(sheetRow(i, 30 - i, "n" + std::to_string(i % 7), i % 4 ? "" : "memo " + std::to_string(i)));
    TableWriter::create(path, sheetSpec(), rows);
    TableWriter w(path);
    const Table &t0 = w.table();
    // Drop Name (and with it NameIndex), put a new field in front of Date (X02 becomes X03),
    // keep Note and SecIndex.
    std::vector<FieldChange> changes = {
        {0, t0.info().fields[0]},
        {-1, makeField("Added", FieldType::Short)},
        {1, t0.info().fields[1]},
        {3, t0.info().fields[3]},
        {4, t0.info().fields[4]},
        {5, t0.info().fields[5]},
    };
    // Each FieldChange pairs an old position (-1 for a new field) with the field. Position 2 is
    // left out, which drops Name.
    w.restructure(changes);
    EXPECT_FALSE(fs::exists(dir / "SHEET.XG1"));
    EXPECT_FALSE(fs::exists(dir / "SHEET.YG1"));
    // Date moved from field 2 to field 3 counted from 1, so X02 is gone and X03 holds the index.
    EXPECT_FALSE(fs::exists(dir / "SHEET.X02"));
    EXPECT_FALSE(fs::exists(dir / "SHEET.Y02"));
    const auto ix = w.table().secondaryIndexes();
    ASSERT_EQ(ix.size(), 2u);
    // The new layout is MTIndex, Added, Date, Hours, Note, SecIndex, which puts Date at 2 and
    // SecIndex at 5.
    checkIndex(dir.path(), "SHEET", {"X03", {2}, {4}, false}, 4);
    checkIndex(dir.path(), "SHEET", {"XG0", {2, 5}, {4, 4}, true}, 4);
    std::string ids;
    auto c = w.table().rowsByIndex("Date");
    Row r;
    while (c.next(r))
        ids += std::to_string(r[0].integer()) + " ";
    // Date is 30 - i, so the highest ids come first.
    EXPECT_EQ(ids.substr(0, 9), "29 28 27 ");
    // Blobs survive with the indexes.
    for (const Row &row : w.table().readAll(Table::Order::PrimaryKey)) {
        // Rows whose id is divisible by 4 got a memo, and Note now sits at position 4.
        if (row[0].integer() % 4 == 0) {
            EXPECT_EQ(w.table().readBlob(4, row[4]), "memo " + std::to_string(row[0].integer()));
        }
    }

    // Dropping the key drops every secondary index with it.
    std::vector<FieldChange> unkeyed;
    for (std::size_t i = 0; i < w.table().info().fields.size(); ++i)
        unkeyed.push_back({int(i), w.table().info().fields[i]});
    // Every field is kept, with a key count of 0.
    w.restructure(unkeyed, 0);
    EXPECT_TRUE(w.table().secondaryIndexes().empty());
    EXPECT_FALSE(fs::exists(dir / "SHEET.XG0"));
    EXPECT_FALSE(fs::exists(dir / "SHEET.X03"));
}

TEST(SecondaryIndex, KillAtAnyPointLeavesIndexesInStepWithTheRows)
{
    ScratchDir dir;
    const std::string path = (dir / "SHEET.DB").string();
    // The table starts empty, and each round adds to what earlier rounds left.
    TableWriter::create(path, sheetSpec());
    std::mt19937 rng(777);
    for (int round = 0; round < 25; ++round) {
        const pid_t pid = fork();
        if (pid == 0) {
            try {
                TableWriter w(path);
                for (int i = 0;; ++i) {
                    // Memos run from 0 to 2999 bytes, and every third insert also removes the
                    // first row.
                    w.insert(sheetRow(getpid() * 1000 + i, i % 40, "r" + std::to_string(i % 9), std::string(std::size_t(i % 3000), 'k')));
                    if (i % 3 == 2)
                        w.remove(0);
                }
            } catch (...) {
                _exit(3);
            }
        }
        // The child is killed after 2 to 42 ms, a delay fixed by the seed.
        usleep(useconds_t(2000 + rng() % 40000));
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        // A child that exited on its own failed a write instead of being killed.
        ASSERT_TRUE(WIFSIGNALED(status)) << "writer failed on its own in round " << round;
        TableWriter recovered(path);
        ASSERT_EQ(recovered.table().secondaryIndexes().size(), 3u);
        checkSheet(dir.path());
        // An ASSERT failure inside checkIndex only ends that helper, so HasFatalFailure is what
        // stops the loop here.
        ASSERT_FALSE(HasFatalFailure()) << "round " << round;
    }
}

TEST(SecondaryIndex, IndexFilesReadThroughPxlib)
{
    // The .X file is a table and its .Y a primary index: pxlib reads both as such. Enough rows
    // for a .Y of two levels (pxlib reads its level 1).
    ScratchDir dir;
    const std::string path = (dir / "SHEET.DB").string();
    TableSpec desc = TableSpec().field("Id", FieldType::Long).field("Day", FieldType::Date).key(1);
    desc.blockSize = 1024;
    desc.secondaryIndexes = {{"Day", {"Day"}, false, false}};
    // 8000 rows in 1024-byte blocks give a .Y of two levels.
    const int rows = 8000;
    std::vector<Row> data;
    for (int i = 0; i < rows; ++i)
        data.push_back({Value::integer(i), Value::integer(700000 + (i * 7919) % 1000)});
    TableWriter::create(path, desc, data);
    std::string out;
    if (!fixtures::runOracle((dir / "SHEET.X02").string(), out))
        GTEST_SKIP() << "pxoracle not available";
    std::istringstream in(out);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "records " + std::to_string(rows) + " fields 3");
    // (day, id) pairs, sorted into the index's order with ties broken by key.
    std::vector<std::pair<int, int>> expected;
    for (int i = 0; i < rows; ++i)
        expected.push_back({700000 + (i * 7919) % 1000, i});
    std::sort(expected.begin(), expected.end());
    for (const auto &[day, id] : expected) {
        ASSERT_TRUE(std::getline(in, line));
        // The last tab-separated column is cut off; day and id must follow the sorted order.
        EXPECT_EQ(line.substr(0, line.rfind('\t')), std::to_string(day) + "\t" + std::to_string(id));
    }

    // The second run, with the extra flag, reads the .Y.
    ASSERT_TRUE(fixtures::runOracle((dir / "SHEET.Y02").string(), out, true));
    const PlainFile x = readPlain(dir / "SHEET.X02");
    std::istringstream yin(out);
    std::getline(yin, line);
    EXPECT_EQ(int(std::uint8_t(testsupport::readFile(dir / "SHEET.Y02")[0x20])), 2);
    // at is the position in expected of the current .X block's first record.
    std::size_t at = 0;
    for (int block : x.chain) {
        ASSERT_TRUE(std::getline(yin, line));
        const auto &[day, id] = expected[at];
        int count = 0;
        for (const auto &r : x.records)
            count += r.first == block;
        // One line per .X block, holding its first record's day and id, the block number, its
        // record count and 0. at then advances by that count to the next block's first record.
        EXPECT_EQ(line, std::to_string(day) + "\t" + std::to_string(id) + "\t" + std::to_string(block) + "\t"
                            + std::to_string(count) + "\t0");
        at += std::size_t(count);
    }
}

TEST(SecondaryIndex, AddAndDropIndexesOnAnExistingTable)
{
    ScratchDir dir;
    const std::string path = (dir / "SHEET.DB").string();
    TableSpec desc = sheetSpec();
    // The table starts with no secondary index.
    desc.secondaryIndexes.clear();
    std::vector<Row> rows;
    for (int i = 0; i < 50; ++i)
        rows.push_back(sheetRow(i, i % 6, i % 2 ? "b" + std::to_string(i) : "B" + std::to_string(i)));
    TableWriter::create(path, desc, rows);
    TableWriter w(path);
    // The first case-insensitive index goes to XG0, and the unnamed single-field Date index to
    // X02.
    w.addSecondaryIndex({"NameIndex", {"Name"}, true, false});
    w.addSecondaryIndex({"", {"Date"}, false, false});
    checkIndex(dir.path(), "SHEET", {"XG0", {2}, {12}, true}, 4);
    checkIndex(dir.path(), "SHEET", {"X02", {1}, {4}, false}, 4);
    // Index names clash regardless of case, and dropping an unknown name fails with the same kind.
    EXPECT_EQ(kindOf([&] { w.addSecondaryIndex({"nameindex", {"Hours"}, true, false}); }), Error::Kind::InvalidArgument);
    EXPECT_EQ(kindOf([&] { w.dropSecondaryIndex("nope"); }), Error::Kind::InvalidArgument);

    // The index is dropped by name regardless of case, and both its files go.
    w.dropSecondaryIndex("nameindex");
    EXPECT_FALSE(fs::exists(dir / "SHEET.XG0"));
    EXPECT_FALSE(fs::exists(dir / "SHEET.YG0"));
    // The freed number is taken again.
    w.addSecondaryIndex({"MtDate", {"Date", "SecIndex"}, true, false});
    checkIndex(dir.path(), "SHEET", {"XG0", {1, 5}, {4, 4}, true}, 4);
    // An insert after the add and drop must keep both index files in step.
    w.insert(sheetRow(1000, 3, "new"));
    checkIndex(dir.path(), "SHEET", {"XG0", {1, 5}, {4, 4}, true}, 4);
    checkIndex(dir.path(), "SHEET", {"X02", {1}, {4}, false}, 4);
    EXPECT_EQ(w.table().rowCount(), 51u);
}

TEST(SecondaryIndex, OrderByIndexIsTheOrderOfTheIndexFile)
{
    // Under the international sort order too: the reader's order and the written .X agree.
    for (const char *order : {"ascii", "ANSIINTL"}) {
        SCOPED_TRACE(order);
        ScratchDir dir;
        const std::string path = (dir / "T.DB").string();
        // Name A8 is followed by the Long key, so each index record holds 8 name bytes, then 4 key
        // bytes.
        TableSpec desc = TableSpec().field("Id", FieldType::Long).field("Name", FieldType::Alpha, 8).key(1);
        desc.sortOrder = order;
        desc.secondaryIndexes = {{"ByName", {"Name"}, true, false}, {"Name", {"Name"}, false, false}};
        // Mixed case and bytes above 0x7F, plus one empty name stored as null.
        const char *names[] = {"\xE9t\xE9", "Zoe", "eta", "ETA", "abc", "\xC9tude", "zed", "Abc", ""};
        std::vector<Row> rows;
        for (int i = 0; i < 9; ++i)
            rows.push_back({Value::integer(9 - i), names[i][0] ? Value::text(names[i]) : Value()});
        TableWriter::create(path, desc, rows);
        const Table t(path);
        // The same field is indexed both ways: case-insensitive in XG0 and plain in X02.
        for (const auto &[index, ext] : {std::pair<std::string, std::string>{"ByName", "XG0"}, {"Name", "X02"}}) {
            SCOPED_TRACE(index);
            std::vector<std::string> fromReader, fromFile;
            auto c = t.rowsByIndex(index);
            Row r;
            while (c.next(r))
                fromReader.push_back(std::to_string(r[0].integer()));
            for (const auto &rec : readPlain(dir / ("T." + ext)).records) {
                // The key bytes after the 8-byte name are read high byte first with the top bit
                // flipped; id 9 is stored as 80 00 00 09.
                const std::string id = rec.second.substr(8, 4);
                const std::uint32_t v = ((std::uint8_t(id[0]) << 24) | (std::uint8_t(id[1]) << 16) | (std::uint8_t(id[2]) << 8)
                                         | std::uint8_t(id[3])) ^ 0x80000000u;
                fromFile.push_back(std::to_string(v));
            }
            // The reader's index order must be exactly the file's record order.
            EXPECT_EQ(fromReader, fromFile);
        }
    }
}
