/*
 * Tests for reading Paradox tables: each test writes a table with TableWriter, or with the
 * lower-level detail::Builder, in a fresh ScratchDir. Some tests then patch the written bytes,
 * rename or remove companion files. Each test then opens the result with Table and checks header
 * info, row values, blob contents, index order and key search. recordBytes reads raw record bytes
 * so that stored forms can be checked apart from the reader. The pxlib comparison runs through
 * fixtures::runOracle and is skipped when that tool is absent.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "Fixtures.h"
#include "TestSupport.h"
#include "platform/paradox/Builder_p.h"
#include "platform/paradox/Error.h"
#include "platform/paradox/Table.h"
#include "platform/paradox/TableWriter.h"

using namespace paradox;
using testsupport::ScratchDir;

namespace {

// Joins a bare file name onto the scratch directory, so every table in a test lands in the same
// directory as its companion files.
std::string dbPath(const ScratchDir &dir, const std::string &name) { return (dir / name).string(); }

// Bytes of record `slot` in data block 1 of a table file.
std::string recordBytes(const std::string &file, int slot)
{
    const std::string all = testsupport::readFile(file);
    const int headerSize = std::uint8_t(all[2]) | (std::uint8_t(all[3]) << 8);
    const int recordSize = std::uint8_t(all[0]) | (std::uint8_t(all[1]) << 8);
    return all.substr(std::size_t(headerSize + 6 + slot * recordSize), std::size_t(recordSize));
}

} // namespace

TEST(Table, StoresEveryScalarTypeInTheDocumentedBytes)
{
    // The stored forms are fixed by the format, not by our reader: big-endian with the sign
    // bit flipped, negative floating values inverted, all-zero for null.
    ScratchDir dir;
    const std::string path = dbPath(dir, "TYPES.DB");
    TableSpec desc;
    desc.fields = {makeField("S", FieldType::Short), makeField("I", FieldType::Long), makeField("N", FieldType::Number),
                   makeField("L", FieldType::Logical), makeField("D", FieldType::Date), makeField("A", FieldType::Alpha, 3),
                   makeField("B", FieldType::Bcd, 2)};
    const std::vector<Row> rows = {
        {Value::integer(1), Value::integer(-1), Value::number(1.0), Value::logical(true), Value::integer(1),
         Value::text("ab"), Value::text("1.5")},
        {Value::integer(-1), Value::integer(0), Value::number(-1.0), Value::logical(false), Value(), Value(),
         Value::text("-1.5")},
    };
    TableWriter::create(path, desc, rows);
    // Under the flipped-sign rule, short 1 (0x0001) is stored as 8001 and short -1 (0xFFFF) as
    // 7FFF. The null date in row 1 is eight zero digits, while logical false is 80 and not zero.
    EXPECT_EQ(fixtures::hex(recordBytes(path, 0)),
              std::string("8001" "7FFFFFFF" "BFF0000000000000" "81" "80000001" "616200" "82") + std::string(28, '0')
                  + "0150");
    EXPECT_EQ(fixtures::hex(recordBytes(path, 1)),
              std::string("7FFF" "80000000" "400FFFFFFFFFFFFF" "80" "00000000" "000000" "02") + std::string(28, 'F')
                  + "FEAF");
}

// Round-trips the shared scalar fixture, so a null and a stored zero of the same type must come
// back as different values.
TEST(Table, ReadsEveryScalarTypeBackWithNullsApartFromZeros)
{
    ScratchDir dir;
    const std::string path = dbPath(dir, "SCALARS.DB");
    TableWriter::create(path, fixtures::everyScalarType(0), fixtures::scalarRows());
    const Table t(path);
    EXPECT_EQ(t.info().recordCount, 5u);
    EXPECT_EQ(t.info().level, 5);   // autoincrement, time, timestamp, BCD and bytes need level 5
    EXPECT_EQ(t.info().codePage, 1252);
    EXPECT_EQ(t.info().nextAutoIncrement, 6);
    const std::vector<Row> got = t.readAll();
    std::vector<Row> want = fixtures::scalarRows();
    // The fixture's empty text in row 1 cannot survive, so the expectation is adjusted to null
    // rather than the fixture.
    want[1][1] = Value();   // an empty alpha is stored as null: the format has no other empty
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t r = 0; r < want.size(); ++r)
        for (std::size_t f = 0; f < want[r].size(); ++f) {
            SCOPED_TRACE("row " + std::to_string(r) + " field " + t.info().fields[f].name);
            EXPECT_EQ(got[r][f], want[r][f]);
        }
    // Field 6 holds a day number, which must map back to 2000-01-01 through civilFromDayNumber.
    EXPECT_EQ(civilFromDayNumber(got[0][6].integer()), (CivilDate{2000, 1, 1}));
    EXPECT_EQ(formatValue(FieldType::Timestamp, got[0][8]), "2000-01-01 00:00:01.000");
    EXPECT_EQ(formatValue(FieldType::Time, got[0][7]), "01:02:03.004");
}

TEST(Table, AgreesWithPxlibOnTablesWithoutBlobs)
{
    // pxlib runs out of process: it aborts on some inputs. Its known misreadings are listed
    // here instead of being copied: the Debian build reads a null long, date or time as a
    // number (0 or -2147483648 by release), and a bytes value whose first byte is 0 as null.
    ScratchDir dir;
    const std::string path = dbPath(dir, "ORACLE.DB");
    TableWriter::create(path, fixtures::everyScalarType(1), fixtures::scalarRows());
    std::string out;
    if (!fixtures::runOracle(path, out))
        GTEST_SKIP() << "pxoracle not available";
    const Table t(path);
    // The oracle prints a header line and then one tab-separated line per record. Our rows are
    // taken in primary key order and formatted by fixtures::oracleLine to match that order.
    std::istringstream lines(out);
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(line, "records 5 fields 12");
    int mismatches = 0;
    for (const Row &row : t.readAll(Table::Order::PrimaryKey)) {
        ASSERT_TRUE(std::getline(lines, line));
        const std::string ours = fixtures::oracleLine(t.info().fields, row);
        if (ours == line)
            continue;
        // Compare field by field and excuse only the listed misreadings.
        std::istringstream a(ours), b(line);
        std::string x, y;
        // Splits both lines on tabs and walks them in step. Field index f therefore names the same
        // field in both lines, and comparison stops at the shorter line.
        for (std::size_t f = 0; std::getline(a, x, '\t') && std::getline(b, y, '\t'); ++f) {
            if (x == y)
                continue;
            const FieldType type = t.info().fields[f].type;
            const bool knownNull = x == "<null>" && (y == "0" || y == "-2147483648")
                                   && (type == FieldType::Long || type == FieldType::Date || type == FieldType::Time);
            // A bytes value that pxlib reports as null is excused only when our hex form starts
            // with 00.
            const bool knownLeadingZero = type == FieldType::Bytes && y == "<null>" && x.rfind("00", 0) == 0;
            if (!knownNull && !knownLeadingZero) {
                ADD_FAILURE() << "field " << t.info().fields[f].name << ": ours " << x << ", pxlib " << y;
                ++mismatches;
            }
        }
    }
    // Only mismatches not excused above are counted. Any such mismatch already fails the test
    // through ADD_FAILURE, and this check sums them up.
    EXPECT_EQ(mismatches, 0);
}

TEST(Table, ReadsEachBlobKind)
{
    // In the record (fits the leader), sub-allocated in a shared block, a whole block of its
    // own, for each blob type; graphics carry a prefix in the blob file that readers drop.
    ScratchDir dir;
    const std::string path = dbPath(dir, "BLOBS.DB");
    TableSpec desc;
    // Each blob field's declared size is the length kept in the record. Memo and graphic keep 20,
    // formatted memo keeps 1, and binary and OLE keep 0.
    desc.fields = {makeField("Id", FieldType::Short), makeField("Memo", FieldType::Memo, 20),
                   makeField("Fmt", FieldType::FormattedMemo, 1), makeField("Bin", FieldType::Binary, 0),
                   makeField("Ole", FieldType::Ole, 0), makeField("Pic", FieldType::Graphic, 20)};
    desc.keyFieldCount = 1;
    // The 10000-byte alphabet pattern is large enough to need a whole blob block, and its varying
    // bytes would show a misplaced read offset.
    std::string big(10000, 'x');
    for (std::size_t i = 0; i < big.size(); ++i)
        big[i] = char('a' + i % 26);
    const std::string mid(300, 'm');
    const std::vector<Row> rows = {
        {Value::integer(1), Value::blobData("short memo"), Value::blobData("{\\rtf1 x}"), Value::blobData(mid),
         Value::blobData(std::string("\x00\x01\x02", 3)), Value::blobData("GIF89a")},
        {Value::integer(2), Value::blobData(big), Value::blobData(big), Value::blobData(big), Value::blobData(mid),
         Value::blobData(big)},
        {Value::integer(3), Value(), Value(), Value(), Value(), Value()},
        {Value::integer(4), Value::blobData(std::string(20, 'L')), Value::blobData(std::string(2048, 'F')),
         Value::blobData(std::string(2049, 'G')), Value(), Value::blobData(mid)},
    };
    TableWriter::create(path, desc, rows);
    const Table t(path);
    const std::vector<Row> got = t.readAll(Table::Order::PrimaryKey);
    ASSERT_EQ(got.size(), rows.size());
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (int f = 1; f < 6; ++f) {
            SCOPED_TRACE("row " + std::to_string(r) + " field " + std::to_string(f));
            EXPECT_EQ(got[r][std::size_t(f)].isNull(), rows[r][std::size_t(f)].isNull());
            if (!rows[r][std::size_t(f)].isNull()) {
                EXPECT_EQ(t.readBlob(f, got[r][std::size_t(f)]), rows[r][std::size_t(f)].blobData());
            }
        }
    // "short memo" fits the 20-byte leader and stays in the record. The 10000-byte memo gets index
    // 0xFF, a block of its own, and still keeps its first 20 bytes as the leader.
    EXPECT_TRUE(got[0][1].blobRef().inRecord());
    EXPECT_FALSE(got[1][1].blobRef().inRecord());
    EXPECT_EQ(got[1][1].blobRef().index, 0xFF);       // a whole block
    EXPECT_NE(got[0][3].blobRef().index, 0xFF);       // sub-allocated
    EXPECT_EQ(got[1][1].blobRef().leader, big.substr(0, 20));
}

TEST(Table, FindsCompanionFilesWithoutRegardToCase)
{
    ScratchDir dir;
    const std::string path = dbPath(dir, "Mixed.DB");
    TableSpec desc;
    desc.fields = {makeField("Id", FieldType::Short), makeField("Memo", FieldType::Memo, 1)};
    desc.keyFieldCount = 1;
    // Rows are written out of key order. The memo of 100 bytes exceeds the 1-byte leader, so
    // reading it needs the blob file.
    TableWriter::create(path, desc, {{Value::integer(2), Value::blobData(std::string(100, 'q'))},
                                     {Value::integer(1), Value::blobData("ok")}});
    // All three files are renamed to case variants that differ from each other, so opening needs a
    // case-insensitive lookup for both the blob file and the primary index.
    std::filesystem::rename(dir / "Mixed.DB", dir / "mixed.db");
    std::filesystem::rename(dir / "Mixed.MB", dir / "MIXED.mb");
    std::filesystem::rename(dir / "Mixed.PX", dir / "mIxEd.Px");
    const Table t((dir / "mixed.db").string());
    const auto rows = t.readAll(Table::Order::PrimaryKey);
    ASSERT_EQ(rows.size(), 2u);
    // Id 1 first shows that the primary index was found and followed, since physical order would
    // give 2.
    EXPECT_EQ(rows[0][0].integer(), 1);
    EXPECT_EQ(t.readBlob(1, rows[1][1]), std::string(100, 'q'));
}

TEST(Table, FollowsPrimaryIndexOfSeveralLevels)
{
    // Wide keys and many rows make the index three levels deep with 1 KiB blocks.
    ScratchDir dir;
    const std::string path = dbPath(dir, "DEEP.DB");
    TableSpec desc;
    desc.fields = {makeField("Key", FieldType::Alpha, 200), makeField("N", FieldType::Long)};
    desc.keyFieldCount = 1;
    desc.blockSize = 1024;
    std::vector<Row> rows;
    for (int i = 0; i < 3000; ++i) {
        char key[16];
        // 7919 is prime and shares no factor with 3000, so (i * 7919) % 3000 visits each key from
        // k00000 to k02999 exactly once, out of order. The key at primary position k is therefore
        // k%05d.
        std::snprintf(key, sizeof key, "k%05d", (i * 7919) % 3000);
        rows.push_back({Value::text(key), Value::integer(i)});
    }
    TableWriter::create(path, desc, rows);
    const Table t(path);
    std::string prev;
    int n = 0;
    auto c = t.rows(Table::Order::PrimaryKey);
    Row r;
    // The cursor must give strictly increasing keys across all index levels and all blocks, and no
    // key twice.
    while (c.next(r)) {
        EXPECT_LT(prev, r[0].text());
        prev = r[0].text();
        ++n;
    }
    EXPECT_EQ(n, 3000);
    // Random access agrees with the scan, in both orders.
    const auto keyed = t.readAll(Table::Order::PrimaryKey);
    const auto physical = t.readAll(Table::Order::Physical);
    for (std::size_t pos : {std::size_t(0), std::size_t(1), std::size_t(777), std::size_t(2999), std::size_t(5)}) {
        EXPECT_EQ(t.row(pos), keyed[pos]);
        EXPECT_EQ(t.row(pos, Table::Order::Physical), physical[pos]);
    }
    // Position 3000 is one past the last row and must throw rather than return a row.
    EXPECT_THROW(t.row(3000), Error);
    // Key search: exact hits, a key between two rows, a key past the end.
    for (int k : {0, 1, 1234, 2999}) {
        char key[16];
        std::snprintf(key, sizeof key, "k%05d", k);
        const auto at = t.findKey({Value::text(key)});
        EXPECT_TRUE(at.found) << key;
        EXPECT_EQ(at.position, std::size_t(k));
    }
    // "k01234x" sorts after k01234 and before k01235, so the search reports the insertion position
    // 1235 with found false. "z" sorts after every key and gives the row count.
    EXPECT_EQ(t.findKey({Value::text("k01234x")}).position, 1235u);
    EXPECT_FALSE(t.findKey({Value::text("k01234x")}).found);
    EXPECT_EQ(t.findKey({Value::text("z")}).position, 3000u);
    const std::string px = testsupport::readFile(dir / "DEEP.PX");
    EXPECT_GE(std::uint8_t(px[0x20]), 3);   // index levels
}

TEST(Table, OrdersBySecondaryIndex)
{
    // A secondary index file is a table of its own: the index fields, the key, and a hint.
    ScratchDir dir;
    const std::string path = dbPath(dir, "PEOPLE.DB");
    TableSpec desc;
    desc.fields = {makeField("Id", FieldType::Long), makeField("Name", FieldType::Alpha, 10)};
    desc.keyFieldCount = 1;
    TableWriter::create(path, desc, {{Value::integer(1), Value::text("carol")}, {Value::integer(2), Value::text("Alice")},
                                     {Value::integer(3), Value::text("bob")}});
    TableSpec ix;
    // The index table lists the index field first, then the primary key, then a short hint field.
    ix.fields = {makeField("Name", FieldType::Alpha, 10), makeField("Id", FieldType::Long), makeField("Hint", FieldType::Short)};
    // The index file is written with structure only and no rows. It is copied as PEOPLE.X02 after
    // two header bytes are patched, and IX.DB is removed so only the companion file remains.
    TableWriter::create(dbPath(dir, "IX.DB"), ix);
    std::string bytes = testsupport::readFile(dir / "IX.DB");
    bytes[4] = 3;      // non-incrementing secondary index
    bytes[0x23] = 2;   // one index field and one more
    testsupport::writeFile(dir / "PEOPLE.X02", bytes);
    std::filesystem::remove(dir / "IX.DB");

    const Table t(path);
    const auto indexes = t.secondaryIndexes();
    ASSERT_EQ(indexes.size(), 1u);
    EXPECT_EQ(indexes[0].name, "Name");
    EXPECT_EQ(indexes[0].fields, std::vector<std::string>{"Name"});
    // The index is named "Name", but it is looked up as "name". An unknown name throws Error.
    auto c = t.rowsByIndex("name");
    Row r;
    std::string order;
    while (c.next(r))
        order += r[1].text() + " ";
    EXPECT_EQ(order, "Alice bob carol ");   // byte order: capitals first
    EXPECT_THROW(t.rowsByIndex("nope"), Error);
}

TEST(Table, ReadsValidityChecksAndDefaults)
{
    ScratchDir dir;
    const std::string path = dbPath(dir, "MTTS.DB");
    TableSpec desc;
    desc.fields = {makeField("MTIndex", FieldType::AutoInc), makeField("Print in Notes", FieldType::Logical),
                   makeField("Activity by", FieldType::Alpha, 15), makeField("Hours", FieldType::Number),
                   makeField("Phone", FieldType::Money)};
    desc.keyFieldCount = 1;
    // Checks cover a logical default, a text default, a numeric default with a minimum, and an
    // empty check on field 4. All of them must read back equal to what was written.
    ValidityCheck a;
    a.field = 1;
    a.defaultValue = Value::logical(true);
    ValidityCheck b;
    b.field = 2;
    b.defaultValue = Value::text("Adjuster");
    ValidityCheck c;
    c.field = 3;
    c.defaultValue = Value::number(0);
    c.minimum = Value::number(-1);
    ValidityCheck d;
    d.field = 4;   // a check with nothing set
    desc.checks = {a, b, c, d};
    TableWriter::create(path, desc);
    const Table t(path);
    EXPECT_EQ(t.validityChecks(), desc.checks);
    // The validity file repeats the table's structure change counter, also after a restructure.
    auto counters = [&] {
        // Compares byte 0x2D of the table file with byte 0 of the validity file. Both files are
        // read fresh on each call, so the lambda sees changes made after it was built.
        return std::make_pair(int(testsupport::readFile(dir / "MTTS.DB")[0x2D]), int(testsupport::readFile(dir / "MTTS.VAL")[0]));
    };
    EXPECT_EQ(counters().first, counters().second);
    const int before = counters().first;
    {
        TableWriter w(path);
        std::vector<FieldChange> same;
        // Keeps all five fields unchanged and appends one new field (source -1). Even this
        // restructure must step both counters by exactly one.
        for (int i = 0; i < 5; ++i)
            same.push_back({i, w.info().fields[std::size_t(i)]});
        same.push_back({-1, makeField("Extra", FieldType::Short)});
        w.restructure(same);
    }
    EXPECT_EQ(counters().first, before + 1);
    EXPECT_EQ(counters().second, before + 1);
}

TEST(Table, ReportsMissingBlobFileWhenABlobIsRead)
{
    ScratchDir dir;
    const std::string path = dbPath(dir, "NOMB.DB");
    TableSpec desc;
    desc.fields = {makeField("Memo", FieldType::Memo, 1)};
    // "x" fits the 1-byte leader and lives in the record. The 50-byte memo lives only in NOMB.MB,
    // which is then deleted.
    TableWriter::create(path, desc, {{Value::blobData("x")}, {Value::blobData(std::string(50, 'y'))}});
    std::filesystem::remove(dir / "NOMB.MB");
    // Opening the table and reading rows must still succeed without the blob file. The error is
    // deferred until a blob that lives in it is read.
    const Table t(path);
    const auto rows = t.readAll();
    EXPECT_EQ(t.readBlob(0, rows[0][0]), "x");   // kept in the record
    try {
        t.readBlob(0, rows[1][0]);
        FAIL() << "expected an error";
    } catch (const Error &e) {
        EXPECT_EQ(e.kind(), Error::Kind::NotFound);
    }
}

TEST(Table, ReadsEveryTableVersion)
{
    // 3.5 tables have no data header (fields at 0x58, no code page, no sort order name); 7.x
    // tables keep a 261-byte table name.
    for (const int version : {3, 4, 9, 11, 12}) {
        SCOPED_TRACE(version);
        ScratchDir dir;
        const std::string path = dbPath(dir, "V.DB");
        detail::Layout layout;
        layout.fields = {makeField("Id", FieldType::Short), makeField("Name", FieldType::Alpha, 8)};
        layout.keyCount = 1;
        layout.versionId = std::uint8_t(version);
        layout.tableName = "V.DB";
        {
            // Builder is used directly so the version id can be set, which TableSpec does not
            // expose here. Its scope ends before Table opens the file, after finish() completes
            // the output.
            detail::Builder b(layout, path, (dir / "V.PX").string(), std::string(), path);
            // 300 rows span more than one block, so row(299) tests block lookup in each layout.
            for (int i = 0; i < 300; ++i)
                b.append({Value::integer(i), Value::text("n" + std::to_string(i))}, nullptr);
            b.finish();
        }
        const Table t(path);
        EXPECT_EQ(t.info().versionId, version);
        EXPECT_EQ(t.info().tableName, "V.DB");
        EXPECT_EQ(t.info().fields[1].name, "Name");
        EXPECT_EQ(t.info().sortOrderName, version >= 5 ? "ascii" : "");
        EXPECT_EQ(t.info().codePage, version >= 5 ? 1252 : 0);
        EXPECT_EQ(t.row(299)[1].text(), "n299");
    }
}

TEST(Table, SkipsBlocksTheEngineEmptied)
{
    // An emptied block stays in the chain with a size field beyond the block; it holds no
    // rows, and the header's record count no longer counts them.
    ScratchDir dir;
    const std::string path = dbPath(dir, "HOLES.DB");
    TableSpec desc;
    desc.field("N", FieldType::Long).field("Pad", FieldType::Alpha, 200);
    desc.blockSize = 1024;
    std::vector<Row> rows;
    for (int i = 0; i < 12; ++i)
        rows.push_back({Value::integer(i), Value::text("p")});
    TableWriter::create(path, desc, rows);   // 4 rows per block
    std::string bytes = testsupport::readFile(path);
    // hs is the header size from bytes 2 and 3. The second data block therefore starts at hs +
    // 1024 and holds rows 4 to 7.
    const std::size_t hs = std::size_t(std::uint8_t(bytes[2]) | (std::uint8_t(bytes[3]) << 8));
    // Writes 0x7FFF, little-endian, into bytes 4 and 5 of the second block. This is the size field
    // beyond the block that the reader must take as emptied.
    bytes[hs + 1024 + 4] = '\xFF';
    bytes[hs + 1024 + 5] = '\x7F';
    // The record count is lowered to 8 so that it leaves out the four rows in the emptied block.
    bytes[6] = 8;   // records
    testsupport::writeFile(path, bytes);
    const Table t(path);
    std::string got;
    for (const Row &r : t.readAll())
        got += std::to_string(r[0].integer()) + " ";
    // Rows 4 to 7 vanish, and the blocks before and after the emptied one are still read in chain
    // order.
    EXPECT_EQ(got, "0 1 2 3 8 9 10 11 ");
}

TEST(Table, ScansIntoOneRowAndOfChosenFieldsGiveWhatFreshRowsGive)
{
    // Values and nulls alternate in every field, so a reused row meets each change of kind;
    // blocks of 1 KB over several read-ahead chunks.
    ScratchDir dir;
    const std::string path = (dir / "MIXED.DB").string();
    TableSpec desc;
    desc.fields = {makeField("Id", FieldType::Long), makeField("Name", FieldType::Alpha, 40),
                   makeField("Amount", FieldType::Money), makeField("Done", FieldType::Logical),
                   makeField("Note", FieldType::Memo, 12), makeField("When", FieldType::Timestamp)};
    desc.keyFieldCount = 1;
    desc.blockSize = 1024;
    std::vector<Row> rows;
    for (int i = 0; i < 3000; ++i) {
        // Nulls follow different periods per field: 3 for text and memo, 4 for money, 5 for
        // logical and 6 for timestamp. A reused row therefore switches between null and value in
        // each field at different rows.
        const bool some = i % 3 != 1;
        rows.push_back({Value::integer(i + 1), some ? Value::text(std::string(std::size_t(1 + i % 40), char('a' + i % 26))) : Value(),
                        i % 4 ? Value::number(i * 0.5) : Value(), i % 5 ? Value::logical(i % 2) : Value(),
                        some ? Value::blobData(std::string(std::size_t(i % 7 ? 5 : 300), 'n')) : Value(),
                        i % 6 ? Value::number(6.3e10 + i) : Value()});
    }
    TableWriter::create(path, desc, rows);
    const Table t(path);
    for (auto order : {Table::Order::Physical, Table::Order::PrimaryKey}) {
        std::vector<Row> fresh;
        // Reference rows are fetched one at a time by position, so each starts from a fresh Row.
        for (std::size_t i = 0; i < t.info().recordCount; ++i)
            fresh.push_back(t.row(i, order));
        const std::vector<std::vector<bool>> choices = {
            {true, true, true, true, true, true}, {true, false, false, false, true, false}, {false, true, false, true, false, true}};
        auto c = t.rows(order);
        Row reused;
        for (std::size_t i = 0; i < fresh.size(); ++i) {
            ASSERT_TRUE(c.next(reused));
            // One Row object is passed to every next() call. Each result must equal the fresh row,
            // so nothing may be left over from the previous record.
            ASSERT_EQ(reused, fresh[i]) << i;
        }
        EXPECT_FALSE(c.next(reused));
        for (const std::vector<bool> &wanted : choices) {
            auto some = t.rows(order);
            std::size_t i = 0;
            // With a field mask, unwanted fields must come back as null and wanted ones unchanged.
            // The cursor must still give every record.
            for (Row r; some.next(r, wanted); ++i) {
                Row expected = fresh[i];
                for (std::size_t f = 0; f < expected.size(); ++f)
                    if (!wanted[f])
                        expected[f] = Value();
                ASSERT_EQ(r, expected) << i;
            }
            EXPECT_EQ(i, fresh.size());
        }
    }
}
