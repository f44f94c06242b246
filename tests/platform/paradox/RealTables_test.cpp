// Tables as the original engine leaves them: validity files in its layout (and an older one we
// do not read), BCD digits past the field's decimals, files shorter than their header's block
// count, old secondary indexes and a missing blob file. Every one opens and reads all its rows
// through tabledump and through the dataset layer; only what a companion file holds is lost.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "Fixtures.h"
#include "TestSupport.h"
#include "platform/db/DbError.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"
#include "platform/paradox/Error.h"
#include "platform/paradox/Table.h"
#include "platform/paradox/TableWriter.h"

using namespace paradox;
using testsupport::ScratchDir;

namespace {

// Writes v low byte first into the two bytes at at and at+1, which b must already hold. The string
// is never grown, so callers size it first, as valFile does with its zeroed header and footer.
void put16(std::string &b, std::size_t at, unsigned v)
{
    b[at] = char(v & 0xFF);
    b[at + 1] = char((v >> 8) & 0xFF);
}

// The same for 32 bits: byte i gets bits 8*i to 8*i+7, so 0x5B is written as 5B 00 00 00.
void put32(std::string &b, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + std::size_t(i)] = char((v >> (8 * i)) & 0xFF);
}

// One check entry of a .VAL as the engine lays it out: 0x1C bytes, the field counted from 0
// in the footer's list, then a table lookup (0x50 bytes), min, max, default, picture.
struct Entry {
    // Position of the checked field, counted from 0 and written as the entry's first byte.
    int field = 0;
    bool required = false;
    // An empty name writes no lookup block and leaves lookupFlags unused.
    std::string lookup;
    int lookupFlags = 0;
    // Raw stored bytes. Empty means the value is absent, and its slot in the fixed part stays
    // zero.
    std::string minimum, defaultValue;   // stored bytes
};

// Builds the fixed 0x1C bytes, then appends each present value after them in the order lookup
// name, minimum, default. It sets the matching slot at 0x04, 0x0C or 0x14 to the same marker word.
// Example: the required Name entry with default alpha10("Unknown") gives 0x1C + 10 = 38 bytes,
// with byte 2 set and only the 0x14 slot filled.
std::string entryBytes(const Entry &e)
{
    std::string b(0x1C, '\0');
    b[0] = char(e.field);
    b[2] = e.required ? 1 : 0;
    std::string values;
    if (!e.lookup.empty()) {
        b[3] = char(e.lookupFlags);
        put32(b, 0x04, 0x6B000000u);
        std::string name = e.lookup;
        // The lookup table's name always takes 0x50 bytes, padded with NULs or cut to that width.
        name.resize(0x50, '\0');
        values += name;
    }
    if (!e.minimum.empty()) {
        put32(b, 0x0C, 0x6B000000u);
        values += e.minimum;
    }
    if (!e.defaultValue.empty()) {
        put32(b, 0x14, 0x6B000000u);
        values += e.defaultValue;
    }
    return b + values;
}

// The fields of the table "T" below: Name A10, Qty S, Total $.
std::string valFile(int version, int changeCount, const std::vector<Entry> &entries)
{
    // Header of 0x35 zero bytes: byte 0 holds the change count, byte 1 the version, byte 2 the
    // entry count.
    std::string h(0x35, '\0');
    h[0] = char(changeCount);
    h[1] = char(version);
    h[2] = char(entries.size());
    std::string body;
    for (const Entry &e : entries)
        body += entryBytes(e);
    // Offset 9 holds where the footer starts, which is the header plus all entries. For one
    // 38-byte entry that is 0x35 + 38 = 91.
    put32(h, 0x09, std::uint32_t(h.size() + body.size()));
    std::string foot(6, '\0');
    // The footer's six zeroed bytes start with a 16-bit field count of 3. Each field's number from
    // 1 follows as a 16-bit value, then one byte pair per field.
    put16(foot, 0, 3);
    for (int i = 1; i <= 3; ++i)
        foot += std::string{char(i), '\0'};
    foot += std::string{0x01, 10, 0x03, 2, 0x05, 8};
    std::string name = "T.DB";
    // The table's name, in a fixed 0x4F bytes.
    name.resize(0x4F, '\0');
    foot += name;
    // The explicit length keeps the embedded NULs; built from the literal alone, the string would
    // stop after "Name".
    foot += std::string("Name\0Qty\0Total\0", 15);
    return h + body + foot;
}

// The stored form of an A10 value: the text padded with NULs to exactly 10 bytes, with longer text
// cut.
std::string alpha10(const char *s)
{
    std::string b(s);
    b.resize(10, '\0');
    return b;
}

// Unkeyed Name A10, Qty S and Total $, the same three fields valFile lists in its footer.
TableSpec threeFields()
{
    TableSpec desc;
    desc.fields = {makeField("Name", FieldType::Alpha, 10), makeField("Qty", FieldType::Short),
                   makeField("Total", FieldType::Money)};
    return desc;
}

// The third row holds nulls in Name and Total.
std::vector<Row> threeRows()
{
    return {{Value::text("Ann"), Value::integer(1), Value::number(1.5)},
            {Value::text("Bob"), Value::integer(2), Value::number(2.5)},
            {Value::null(), Value::integer(3), Value::null()}};
}

std::string makeTable(const ScratchDir &dir, const TableSpec &desc, const std::vector<Row> &rows)
{
    const std::string path = (dir / "T.DB").string();
    TableWriter::create(path, desc, rows);
    return path;
}

// Reads the header size from the 16-bit little-endian value at bytes 2 and 3; the data blocks
// start right after it.
std::size_t headerSizeOf(const std::string &bytes)
{
    return std::size_t(std::uint8_t(bytes[2]) | (std::uint8_t(bytes[3]) << 8));
}

// One damaged or unusual table, and what reading it must show.
struct Case {
    const char *what;
    std::function<std::string(const ScratchDir &)> make;   // the .DB path
    // Each string must appear somewhere in the dump's output.
    std::vector<std::string> dumpHas;                      // lines of `tabledump --blobs`
    // Empty means no warning is expected and the refused write is not checked. Otherwise the
    // single warning and the refused write must both name this file.
    std::string problemFile;                               // a companion the rows are read without
    // Number of field reads per dataset pass that must throw NotFound.
    int unavailable = 0;                                   // blob values whose file is missing
};

std::vector<Case> cases()
{
    return {
        {"7.x validity file: default and required check at field 0",
         [](const ScratchDir &dir) {
             const std::string path = makeTable(dir, threeFields(), threeRows());
             // Version 0x0C, change count 2, and one entry: field 0, required, with the default
             // Unknown.
             testsupport::writeFile(dir / "T.VAL", valFile(0x0C, 2, {{0, true, "", 0, "", alpha10("Unknown")}}));
             return path;
         },
         {"check: Name required default=Unknown", "Ann | 1 | 1.5"},
         ""},
        {"Paradox 3.0 validity file",
         [](const ScratchDir &dir) {
             const std::string path = makeTable(dir, threeFields(), threeRows());
             // A 0x40-byte file whose byte 1, the version byte in valFile's layout, is 1. The dump
             // must report it as not read and still read the rows.
             std::string val(0x40, '\0');
             val[0] = 2;
             val[1] = 1;
             val[2] = 1;
             val[3] = char(0x80);
             val[9] = 0x7F;
             testsupport::writeFile(dir / "T.VAL", val);
             return path;
         },
         {"checks: not read: validity file of an old layout (version 1)", "Bob | 2 | 2.5"},
         "T.VAL"},
        {"table lookup entry",
         [](const ScratchDir &dir) {
             const std::string path = makeTable(dir, threeFields(), threeRows());
             testsupport::writeFile(dir / "T.VAL",
                                    valFile(0x0B, 2, {{1, false, "QTYLIST.DB", 2, std::string("\x80\x01", 2), ""}}));
             return path;
         },
         {"check: Qty min=1 lookup=QTYLIST.DB"},
         ""},
        {"BCD digits past the decimals and the engine's blank",
         [](const ScratchDir &dir) {
             TableSpec desc;
             desc.fields = {makeField("Id", FieldType::Short), makeField("Cost", FieldType::Bcd, 2)};
             const std::string path = makeTable(dir, desc, {{Value::integer(1), Value::text("1.00")},
                                                            {Value::integer(2), Value::text("1.00")}});
             std::string db = testsupport::readFile(path);
             // Records start 6 bytes into the first block, after the block's own header. Cost
             // follows the 2-byte Short Id, and each record is 2 + 17 = 19 bytes, so the second
             // row's Cost sits at cost + 19.
             const std::size_t rec = headerSizeOf(db) + 6, cost = rec + 2;
             // 12.34 stored with four decimals, the last two nibbles stray (F, A).
             std::string v(17, '\0');
             v[0] = char(0x84);
             v[14] = 0x12;
             v[15] = 0x34;
             v[16] = char(0xFA);
             db.replace(cost, 17, v);
             // Blank: no digits, sign bit clear, the decimals kept.
             std::string blank(17, '\0');
             blank[0] = 0x02;
             db.replace(cost + 19, 17, blank);
             testsupport::writeFile(path, db);
             return path;
         },
         {"1 | 12.34", "2 | <null>"},
         ""},
        {"file one block shorter than its header says",
         [](const ScratchDir &dir) {
             // Keyed, with 1024-byte blocks and 30 rows of 10 + 2 + 8 = 20 bytes.
             TableSpec desc = threeFields();
             desc.keyFieldCount = 1;
             desc.blockSize = 1024;
             std::vector<Row> rows;
             for (int i = 0; i < 30; ++i)
                 rows.push_back({Value::text("n" + std::to_string(100 + i)), Value::integer(i), Value::number(i)});
             const std::string path = makeTable(dir, desc, rows);
             // Adds one to the block count at 0x0C of both the table and its .PX, so each header
             // claims a block its file never holds.
             for (const char *name : {"T.DB", "T.PX"}) {
                 std::string b = testsupport::readFile(dir / name);
                 const unsigned blocks = std::uint8_t(b[0x0C]) | (std::uint8_t(b[0x0D]) << 8);
                 put16(b, 0x0C, blocks + 1);
                 testsupport::writeFile(dir / name, b);
             }
             return path;
         },
         {"n100 | 0 | 0", "n129 | 29 | 29"},
         ""},
        {"file that ends inside its last block, after the block's records",
         [](const ScratchDir &dir) {
             TableSpec desc = threeFields();
             desc.keyFieldCount = 1;
             desc.blockSize = 1024;
             std::vector<Row> rows;
             for (int i = 0; i < 75; ++i)
                 rows.push_back({Value::text("n" + std::to_string(100 + i)), Value::integer(i), Value::number(i)});
             const std::string path = makeTable(dir, desc, rows);
             std::string b = testsupport::readFile(path);
             // Start of the last block: the data after the header, less one byte, floored to a
             // multiple of 1024. Example: header 2048 and size 5120 give (3072 - 1) / 1024 = 2, so
             // last = 4096. Without the -1, a file ending exactly on a block boundary would point
             // one block past its end.
             const std::size_t last = headerSizeOf(b) + (b.size() - headerSizeOf(b) - 1) / 1024 * 1024;
             const int add = std::uint8_t(b[last + 4]) | (std::uint8_t(b[last + 5]) << 8);
             // Bytes 4 and 5 of the block header hold the offset of the block's last record.
             // Cutting at last + 6 + add + 20 therefore keeps every record whole and drops only
             // the unused rest of the block; with three records, add is 40 and 66 bytes of the
             // block remain.
             b.resize(last + 6 + std::size_t(add + 20));   // records of 20 bytes
             testsupport::writeFile(path, b);
             return path;
         },
         {"n100 | 0 | 0", "n174 | 74 | 74"},
         ""},
        {"BCD field of 32 decimals holding nibbles above 9",
         [](const ScratchDir &dir) {
             TableSpec desc;
             desc.fields = {makeField("Name", FieldType::Alpha, 10), makeField("Qty", FieldType::Short),
                            makeField("Total", FieldType::Bcd, 32)};
             const std::string path = makeTable(dir, desc, {{Value::text("Ann"), Value::integer(1), Value::text("0.5")},
                                                            {Value::text("Bob"), Value::integer(2), Value::text("0.25")},
                                                            {Value::text("Cy"), Value::integer(3), Value::text("0.125")}});
             std::string db = testsupport::readFile(path);
             // Skips the header, the 6-byte block header and the first record of 10 + 2 + 17 = 29
             // bytes, then the second record's Name and Qty (12 bytes).
             const std::size_t total = headerSizeOf(db) + 6 + 29 + 12;   // second record's Total
             // Bytes 9 and 10 of that 17-byte value get nibbles above 9. Only this row's Total
             // must then read as null, with one warning naming T.DB.
             db[total + 9] = char(0xCB);
             db[total + 10] = char(0xFF);
             testsupport::writeFile(path, db);
             return path;
         },
         {"values: not read: field \"Total\"", "Ann | 1 | 0.5", "Bob | 2 | <null>", "Cy | 3 | 0.125"},
         "T.DB"},
        {"secondary index of the older kind",
         [](const ScratchDir &dir) {
             TableSpec desc = threeFields();
             desc.keyFieldCount = 1;
             desc.secondaryIndexes = {{"ByQty", {"Qty", "Total"}, true, false}};
             // Only the first two rows; the third row's Name, now the key, is null.
             const std::string path = makeTable(dir, desc, {threeRows()[0], threeRows()[1]});
             std::string x = testsupport::readFile(dir / "T.XG0");
             x[0x04] = 6;   // non-maintained .XGn
             // Finds Qty among the NUL-separated field names and renames it Cnt, a field the table
             // lacks, which the dump must name.
             const std::size_t at = x.find(std::string("\0Qty\0", 5));
             x.replace(at + 1, 3, "Cnt");
             testsupport::writeFile(dir / "T.XG0", x);
             return path;
         },
         {"index: ByQty not usable: index of the older, non-maintained kind: index field \"Cnt\"", "Ann | 1 | 1.5"},
         "T.XG0"},
        {"blob file missing",
         [](const ScratchDir &dir) {
             TableSpec desc;
             // Memo with a 10-byte leader: the 300-character note needs T.MB, while "short" must
             // still read once that file is gone.
             desc.fields = {makeField("Id", FieldType::Short), makeField("Note", FieldType::Memo, 10)};
             const std::string path = makeTable(dir, desc, {{Value::integer(1), Value::blobData(std::string(300, 'x'))},
                                                            {Value::integer(2), Value::blobData("short")}});
             std::filesystem::remove(dir / "T.MB");
             return path;
         },
         {"1 | <blob unavailable>", "2 | short"},
         "",
         1},
    };
}

} // namespace

TEST(RealTables, EveryTableReadsWholeThroughTabledumpAndTheDatasetLayer)
{
    std::vector<std::string> warnings;
    // Collects every warning reported during the whole test; the handler is reset to none at the
    // end.
    db::Session().SetWarningHandler([&](const std::string &m) { warnings.push_back(m); });
    for (const Case &c : cases()) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        const std::string path = c.make(dir);
        // The header's record count, which every reader below must match.
        const std::uint32_t records = Table(path).info().recordCount;

        int rc = -1;
        const std::string out = fixtures::runTool("tabledump", "--blobs '" + path + "'", &rc);
        EXPECT_EQ(rc, 0) << out;
        for (const std::string &want : c.dumpHas)
            EXPECT_NE(out.find(want), std::string::npos) << want << "\n" << out;
        const std::size_t rowsAt = out.find("rows:\n");
        ASSERT_NE(rowsAt, std::string::npos) << out;
        // Counts the lines after the "rows:" heading at one line per row, so anything else printed
        // after the rows breaks the match with the header's count.
        const auto lines = std::count(out.begin() + std::ptrdiff_t(rowsAt + 6), out.end(), '\n');
        EXPECT_EQ(std::size_t(lines), records);
        EXPECT_NE(out.find("records: " + std::to_string(records) + ","), std::string::npos);

        // Cleared here so that only warnings from the two dataset passes are counted.
        warnings.clear();
        // Two opens, because the problem must still be reported only once in all.
        for (int pass = 0; pass < 2; ++pass) {
            db::TTable t;
            t.SetDatabaseName(dir.path().string());
            t.SetTableName("T.DB");
            t.Open();
            EXPECT_EQ(std::size_t(t.RecordCount()), records);
            int unavailable = 0;
            for (t.First(); !t.Eof(); t.Next())
                for (int i = 0; i < t.FieldCount(); ++i) {
                    try {
                        // Reads every field as text; the only failure allowed is NotFound for a
                        // blob whose file is missing.
                        t.Fields(i).AsString();
                    } catch (const db::EDBEngineError &e) {
                        EXPECT_EQ(e.errorCode(), db::EngineError::NotFound) << e.what();
                        ++unavailable;
                    }
                }
            EXPECT_EQ(unavailable, c.unavailable);
        }
        // Reported once, naming the file; and only writing is refused.
        if (c.problemFile.empty()) {
            EXPECT_TRUE(warnings.empty()) << warnings.front();
            continue;
        }
        // One warning across both passes, naming the companion the rows were read without.
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_NE(warnings[0].find(c.problemFile), std::string::npos) << warnings[0];
        TableWriter w(path);
        try {
            // Only writing is refused: Unsupported must name the same file, and the record count
            // stays as it was.
            w.insert({Value::text("Cy"), Value::integer(9), Value::number(9)});
            ADD_FAILURE() << "a write went through";
        } catch (const Error &e) {
            EXPECT_EQ(e.kind(), Error::Kind::Unsupported);
            EXPECT_EQ(std::filesystem::path(e.file()).filename(), c.problemFile);
        }
        EXPECT_EQ(Table(path).info().recordCount, records);
    }
    db::Session().SetWarningHandler(nullptr);
}

TEST(RealTables, ValidityFileMatchesTheEngineLayoutAndKeepsItsChecks)
{
    ScratchDir dir;
    // The writer's bytes are the layout above, byte for byte.
    TableSpec desc = threeFields();
    // The same two checks valFile is given below: Name required with default Unknown, and Qty with
    // minimum 1 and the QTYLIST.DB lookup.
    ValidityCheck name;
    name.field = 0;
    name.required = true;
    name.defaultValue = Value::text("Unknown");
    ValidityCheck qty;
    qty.field = 1;
    qty.minimum = Value::integer(1);
    qty.lookupTable = "QTYLIST.DB";
    qty.lookupFlags = 2;
    desc.checks = {name, qty};
    const std::string path = makeTable(dir, desc, threeRows());
    const std::string written = testsupport::readFile(dir / "T.VAL");
    ASSERT_GT(written.size(), 2u);
    // Version and change count are taken from the written file itself, so the comparison covers
    // every other byte; the version only has to be at least 0x09.
    EXPECT_EQ(fixtures::hex(written),
              fixtures::hex(valFile(std::uint8_t(written[1]), std::uint8_t(written[0]),
                                    {{0, true, "", 0, "", alpha10("Unknown")},
                                     {1, false, "QTYLIST.DB", 2, std::string("\x80\x01", 2), ""}})));
    EXPECT_GE(std::uint8_t(written[1]), 0x09);

    // Read back, and carried through a rewrite; the default fills a new row.
    EXPECT_EQ(Table(path).validityChecks(), desc.checks);
    {
        TableWriter w(path);
        // The checks must survive a rebuild, and an insert with a null Name must receive the
        // default.
        w.rebuild();
        w.insert({Value::null(), Value::integer(4), Value::null()});
    }
    const Table t(path);
    EXPECT_EQ(t.validityChecks(), desc.checks);
    const auto rows = t.readAll();
    EXPECT_EQ(rows.back()[0].text(), "Unknown");
}

TEST(RealTables, ValidityFilesThatDoNotAddUpAreRefused)
{
    ScratchDir dir;
    const std::string path = makeTable(dir, threeFields(), threeRows());
    const std::vector<Field> fields = Table(path).info().fields;
    // One 38-byte entry after the 0x35-byte header, so the footer starts at 0x5B.
    const std::string good = valFile(0x0C, 2, {{0, true, "", 0, "", alpha10("Unknown")}});
    // Each spoil breaks one sum. The first inserts a zero byte between the entry and the footer
    // and moves the footer offset to match. The others set a footer offset of 0x40 inside the
    // entry that starts at 0x35, put field 7 where the footer lists 3, put field 1 (Qty) with
    // Name's 10-byte default, and move the footer past the end of the file.
    struct { const char *what; std::function<void(std::string &)> spoil; } spoiled[] = {
        {"a byte left over before the footer", [](std::string &b) { b.insert(0x35 + 0x1C + 10, 1, '\0'); put32(b, 9, std::uint32_t(0x35 + 0x1C + 11)); }},
        {"entry runs past the footer", [](std::string &b) { put32(b, 9, 0x40); }},
        {"field outside the footer's list", [](std::string &b) { b[0x35] = 7; }},
        {"field of another type", [](std::string &b) { b[0x35] = 1; }},
        {"footer outside the file", [](std::string &b) { put32(b, 9, 0xFFFFFF); }},
    };
    for (const auto &s : spoiled) {
        SCOPED_TRACE(s.what);
        std::string bad = good;
        s.spoil(bad);
        testsupport::writeFile(dir / "T.VAL", bad);
        try {
            // Each spoiled file must be refused as Corrupt instead of being read.
            readValidityFile((dir / "T.VAL").string(), fields);
            ADD_FAILURE() << "read";
        } catch (const Error &e) {
            EXPECT_EQ(e.kind(), Error::Kind::Corrupt);
        }
    }
}
