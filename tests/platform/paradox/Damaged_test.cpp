// Damaged and hostile files: every one must end in paradox::Error naming the file, never a
// crash, a hang, a huge allocation or a row that is not in the file.
#include <gtest/gtest.h>

#include <filesystem>

#include "Fixtures.h"
#include "TestSupport.h"
#include "platform/paradox/Error.h"
#include "platform/paradox/Table.h"
#include "platform/paradox/TableWriter.h"

using namespace paradox;
using testsupport::ScratchDir;

namespace {

// A keyed table of 3 data blocks (1 KiB) with memos in every blob block kind.
std::string makeSample(const ScratchDir &dir)
{
    const std::string path = (dir / "SAMPLE.DB").string();
    TableSpec desc;
    desc.fields = {makeField("Id", FieldType::Long), makeField("Name", FieldType::Alpha, 100),
                   makeField("Memo", FieldType::Memo, 4)};
    desc.keyFieldCount = 1;
    desc.blockSize = 1024;
    std::vector<Row> rows;
    for (int i = 0; i < 25; ++i)
        rows.push_back({Value::integer(i), Value::text("name " + std::to_string(i)),
                        Value::blobData(std::string(std::size_t(i % 3 == 0 ? 3 : i % 3 == 1 ? 200 + std::size_t(i) : 5000), char('a' + i)))});
    TableWriter::create(path, desc, rows);
    return path;
}

// Opens and reads everything, blobs included, in both orders. Returns the error, if any.
std::optional<Error> readEverything(const std::string &path)
{
    try {
        const Table t(path);
        for (auto order : {Table::Order::Physical, Table::Order::PrimaryKey}) {
            auto c = t.rows(order);
            Row r;
            while (c.next(r))
                for (std::size_t i = 0; i < r.size(); ++i)
                    if (isBlobType(t.info().fields[i].type))
                        t.readBlob(int(i), r[i]);
        }
        return std::nullopt;
    } catch (const Error &e) {
        return e;
    }
}

void put16(std::string &b, std::size_t at, int v)
{
    b[at] = char(v & 0xFF);
    b[at + 1] = char((v >> 8) & 0xFF);
}

} // namespace

// A file cut inside its records is damage; one cut after the last record (the engine leaves
// its last block so) reads every row.
TEST(Damaged, TruncationAtEveryBlockEdgeIsReported)
{
    ScratchDir dir;
    const std::string path = makeSample(dir);
    const std::string good = testsupport::readFile(path);
    const std::size_t headerSize = std::size_t(std::uint8_t(good[2]) | (std::uint8_t(good[3]) << 8));
    const std::size_t recordSize = std::size_t(std::uint8_t(good[0]) | (std::uint8_t(good[1]) << 8));
    const std::size_t lastBlock = headerSize + (good.size() - headerSize - 1) / 1024 * 1024;
    const int lastAdd = std::int16_t(std::uint8_t(good[lastBlock + 4]) | (std::uint8_t(good[lastBlock + 5]) << 8));
    ASSERT_GE(lastAdd, 0);
    const std::size_t recordsEnd = lastBlock + 6 + (std::size_t(lastAdd) / recordSize + 1) * recordSize;
    ASSERT_LT(recordsEnd, good.size());
    std::vector<std::size_t> cuts = {0, 1, 0x20, 0x57, 0x78, headerSize - 1};
    for (std::size_t edge = headerSize; edge < good.size(); edge += 1024)
        for (std::size_t d : {std::size_t(0), std::size_t(1), std::size_t(6), std::size_t(513)})
            cuts.push_back(edge + d);
    cuts.push_back(recordsEnd - 1);
    cuts.push_back(recordsEnd);
    cuts.push_back(good.size() - 1);
    for (std::size_t cut : cuts) {
        SCOPED_TRACE("cut at " + std::to_string(cut));
        testsupport::writeFile(path, good.substr(0, cut));
        const auto err = readEverything(path);
        if (cut >= recordsEnd) {
            EXPECT_FALSE(err.has_value()) << err->what();
            EXPECT_EQ(Table(path).readAll().size(), 25u);
            continue;
        }
        ASSERT_TRUE(err.has_value());
        EXPECT_EQ(err->kind(), Error::Kind::Corrupt);
        EXPECT_EQ(err->file(), path);
    }
}

TEST(Damaged, BadHeaderFieldsAreReported)
{
    ScratchDir dir;
    const std::string path = makeSample(dir);
    const std::string good = testsupport::readFile(path);
    const struct { const char *what; std::size_t at; int value; bool word; } cases[] = {
        {"record size zero", 0x00, 0, true},
        {"record size larger than a block", 0x00, 2000, true},
        {"record size off by one", 0x00, 109, true},
        {"header size past the file", 0x02, 0xF000, true},
        {"unknown file type", 0x04, 9, false},
        {"block size 5 KiB", 0x05, 5, false},
        {"record count too large", 0x06, 0x7FFF, true},
        {"more records than the blocks hold", 0x06, 26, true},
        {"first block outside", 0x0E, 40, true},
        {"no fields", 0x21, 0, true},
        {"too many fields", 0x21, 300, true},
        {"unknown version", 0x39, 2, false},
        {"unknown field type", 0x78, 0x30, false},
        {"long field of size 3", 0x79, 3, false},
        {"key longer than the fields", 0x23, 9, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        std::string bad = good;
        if (c.word)
            put16(bad, c.at, c.value);
        else
            bad[c.at] = char(c.value);
        testsupport::writeFile(path, bad);
        const auto err = readEverything(path);
        ASSERT_TRUE(err.has_value());
        EXPECT_EQ(err->kind(), Error::Kind::Corrupt);
        EXPECT_NE(std::string(err->what()).find("SAMPLE.DB"), std::string::npos);
    }
}

TEST(Damaged, BrokenBlockChainsAreReported)
{
    ScratchDir dir;
    const std::string path = makeSample(dir);
    const std::string good = testsupport::readFile(path);
    const std::size_t hs = std::size_t(std::uint8_t(good[2]) | (std::uint8_t(good[3]) << 8));
    const std::size_t block2 = hs + 1024;
    const struct { const char *what; std::size_t at; int value; } cases[] = {
        {"chain loops back to block 1", block2, 1},
        {"chain points past the file", block2, 200},
        {"block claims more records than fit", block2 + 4, 1000},
        {"size field not a multiple of the record", block2 + 4, 7},
        {"negative size other than empty", block2 + 4, 0xFF00},
        {"block emptied: count disagrees", block2 + 4, 0x10000 - 109},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        std::string bad = good;
        put16(bad, c.at, c.value);
        testsupport::writeFile(path, bad);
        const auto err = readEverything(path);
        ASSERT_TRUE(err.has_value());
        EXPECT_EQ(err->kind(), Error::Kind::Corrupt);
    }
}

TEST(Damaged, BadBlobPointersAreReported)
{
    ScratchDir dir;
    const std::string path = makeSample(dir);
    const std::string goodDb = testsupport::readFile(path);
    const std::string goodMb = testsupport::readFile(dir / "SAMPLE.MB");
    const std::size_t hs = std::size_t(std::uint8_t(goodDb[2]) | (std::uint8_t(goodDb[3]) << 8));
    // Row 1 has a sub-allocated memo, row 2 one in a block of its own; the pointer is the
    // last 10 bytes of the 14-byte memo field at record offset 104.
    const std::size_t row1 = hs + 6 + 118 + 104 + 4, row2 = hs + 6 + 2 * 118 + 104 + 4;
    const struct { const char *what; std::size_t at; std::string bytes; bool inMb; } cases[] = {
        {"pointer past the end", row2, std::string("\xFF\x00\x00\x7F", 4), false},
        {"pointer into the header block", row2, std::string("\xFF\x00\x00\x00", 4), false},
        {"length larger than the file", row2 + 4, std::string("\x00\x00\x00\x7F", 4), false},
        {"length differs from the block", row2 + 4, std::string("\x10\x10\x00\x00", 4), false},
        {"slot index 70", row1, std::string("\x46", 1), false},
        {"slot of another length", row1, std::string("\x01", 1), false},
        {"sub-allocated block turned free", 4096, std::string("\x04", 1), true},
        {"slot data runs off the block", 4096 + 12, std::string("\xFF\x10", 2), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        std::string db = goodDb, mb = goodMb;
        std::string &target = c.inMb ? mb : db;
        target.replace(c.at, c.bytes.size(), c.bytes);
        testsupport::writeFile(path, db);
        testsupport::writeFile(dir / "SAMPLE.MB", mb);
        const auto err = readEverything(path);
        ASSERT_TRUE(err.has_value());
        EXPECT_EQ(err->kind(), Error::Kind::Corrupt);
    }
}

TEST(Damaged, PrimaryIndexOutOfStepIsReported)
{
    ScratchDir dir;
    const std::string path = makeSample(dir);
    const std::string good = testsupport::readFile(dir / "SAMPLE.PX");
    const std::size_t hs = std::size_t(std::uint8_t(good[2]) | (std::uint8_t(good[3]) << 8));
    const struct { const char *what; std::size_t at; char value; } cases[] = {
        {"root past the file", 0x1E, 0x40},
        {"no levels", 0x20, 0},
        {"entry names data block 0", hs + 6 + 4 + 1, 0},
        {"entry names a block twice", hs + 6 + 10 + 4 + 1, 1},
        {"entry count wrong", hs + 6 + 4 + 3, 3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        std::string bad = good;
        bad[c.at] = c.value;
        testsupport::writeFile(dir / "SAMPLE.PX", bad);
        const auto err = readEverything(path);
        ASSERT_TRUE(err.has_value());
        EXPECT_EQ(err->kind(), Error::Kind::Corrupt);
        EXPECT_NE(err->file().find("SAMPLE.PX"), std::string::npos);
    }
}

// The engine may end a primary index inside its last block, right after that block's entries:
// the table reads in key order. Cut inside the entries, it is damage.
TEST(Damaged, PrimaryIndexCutAfterItsLastEntryReadsInKeyOrder)
{
    ScratchDir dir;
    const std::string path = makeSample(dir);
    const std::string good = testsupport::readFile(dir / "SAMPLE.PX");
    const std::size_t hs = std::size_t(std::uint8_t(good[2]) | (std::uint8_t(good[3]) << 8));
    const std::size_t recordSize = std::size_t(std::uint8_t(good[0]) | (std::uint8_t(good[1]) << 8));
    const std::size_t blockSize = std::size_t(std::uint8_t(good[5])) * 1024;
    const std::size_t lastBlock = hs + (good.size() - hs - 1) / blockSize * blockSize;
    const int add = std::int16_t(std::uint8_t(good[lastBlock + 4]) | (std::uint8_t(good[lastBlock + 5]) << 8));
    ASSERT_GE(add, 0);
    const std::size_t entriesEnd = lastBlock + 6 + (std::size_t(add) / recordSize + 1) * recordSize;
    ASSERT_LT(entriesEnd, good.size());

    testsupport::writeFile(dir / "SAMPLE.PX", good.substr(0, entriesEnd));
    const auto err = readEverything(path);
    EXPECT_FALSE(err.has_value()) << err->what();
    const std::vector<Row> rows = Table(path).readAll(Table::Order::PrimaryKey);
    ASSERT_EQ(rows.size(), 25u);
    for (std::size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows[i][0].integer(), std::int64_t(i));

    testsupport::writeFile(dir / "SAMPLE.PX", good.substr(0, entriesEnd - 1));
    const auto cut = readEverything(path);
    ASSERT_TRUE(cut.has_value());
    EXPECT_EQ(cut->kind(), Error::Kind::Corrupt);
    EXPECT_NE(cut->file().find("SAMPLE.PX"), std::string::npos);
}

TEST(Damaged, EveryHeaderByteFlippedGivesRowsOrAnError)
{
    // Whatever a flipped byte does, the reader either reads the table or reports damage.
    ScratchDir dir;
    const std::string path = makeSample(dir);
    const std::string good = testsupport::readFile(path);
    for (std::size_t at = 0; at < 0x200; ++at) {
        std::string bad = good;
        bad[at] = char(bad[at] ^ 0xA5);
        testsupport::writeFile(path, bad);
        try {
            const Table t(path);
            std::size_t n = 0;
            auto c = t.rows();
            Row r;
            while (c.next(r))
                ++n;
            EXPECT_EQ(n, t.info().recordCount);
            // Asking for every field by name reads what a plain scan reads.
            auto all = t.rows();
            auto plain = t.rows();
            const std::vector<bool> every(t.info().fields.size(), true);
            for (Row a, b; all.next(a, every);) {
                ASSERT_TRUE(plain.next(b));
                EXPECT_EQ(a, b) << at;
            }
        } catch (const Error &) {
        }
    }
}

TEST(Damaged, MissingTableIsNotFound)
{
    ScratchDir dir;
    try {
        Table t((dir / "NONE.DB").string());
        FAIL();
    } catch (const Error &e) {
        EXPECT_EQ(e.kind(), Error::Kind::NotFound);
    }
}
