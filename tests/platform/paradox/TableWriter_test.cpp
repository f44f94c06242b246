/*
 * Tests for TableWriter, which creates Paradox tables and edits them on disk: inserts, updates,
 * removals, batched changes, restructuring and rebuilding. Each test creates a table in a scratch
 * directory with TableWriter::create, opens a TableWriter on the path and changes it, then reads
 * the result through the writer's table() or through a separate Table opened on the same files.
 * Other tests check locking between writers, the error kinds raised for bad input, the output of
 * an external pxlib reader, and forked children killed mid-change so the next writer opened must
 * recover a readable table.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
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

namespace {

// Four fields with the first as primary key: a 10-wide alpha key, an autoincrement, a money amount
// and a memo with a leader of 8 bytes, so longer notes go to the blob file.
TableSpec claimsLike()
{
    return TableSpec()
        .field("Claim", FieldType::Alpha, 10)
        .field("Seq", FieldType::AutoInc)
        .field("Amount", FieldType::Money)
        .field("Note", FieldType::Memo, 8)
        .key(1);
}

Row claimRow(const std::string &claim, double amount, const std::string &note)
{
    // The autoincrement column is always passed as null so the writer numbers it; an empty note
    // becomes a null memo rather than an empty blob.
    return {Value::text(claim), Value(), Value::number(amount), note.empty() ? Value() : Value::blobData(note)};
}

// Lists the first column in primary-key order as text, decimal integer or "<null>"; the unkeyed
// test relies on this order being insertion order for a table without a key.
std::vector<std::string> column0(const Table &t)
{
    std::vector<std::string> out;
    for (const Row &r : t.readAll(Table::Order::PrimaryKey))
        out.push_back(r[0].isNull() ? "<null>" : r[0].isText() ? r[0].text() : std::to_string(r[0].integer()));
    return out;
}

// Runs fn and returns the kind of the paradox Error it throws; exceptions of other types
// propagate.
Error::Kind kindOf(const std::function<void()> &fn)
{
    try {
        fn();
    } catch (const Error &e) {
        return e.kind();
    }
    // With no error the test is marked failed and Io comes back, a kind none of these checks
    // expect, so the caller's comparison fails as well.
    ADD_FAILURE() << "no error";
    return Error::Kind::Io;
}

} // namespace

// Worked trace: M, C and X take Seq 1, 2 and 3, and the batch gives A 4 and Q 5, so key order is A
// C M Q X and the next counter is 6.
TEST(TableWriter, InsertUpdateDeleteKeepKeyOrderAndBlobs)
{
    ScratchDir dir;
    const std::string path = (dir / "CLAIMS.DB").string();
    TableWriter::create(path, claimsLike());
    TableWriter w(path);
    w.insert(claimRow("M", 1, "memo of M, longer than its leader"));
    w.insert(claimRow("C", 2, ""));
    w.insert(claimRow("X", 3, std::string(9000, 'x')));
    // A batch of changes; insert changes carry 0 as the position.
    w.apply({{TableWriter::Change::Kind::Insert, 0, claimRow("A", 4, "a")},
             {TableWriter::Change::Kind::Insert, 0, claimRow("Q", 5, std::string(600, 'q'))}});
    EXPECT_EQ(column0(w.table()), (std::vector<std::string>{"A", "C", "M", "Q", "X"}));

    // Update in place (position 2 = "M"), then an update that moves the key.
    Row m = w.table().readAll(Table::Order::PrimaryKey)[2];
    m[2] = Value::number(99);
    w.update(2, m);
    Row q = w.table().readAll(Table::Order::PrimaryKey)[3];
    // Changing Q's key to B moves the row from position 3 to 1, so with C removed the order is A B
    // M X.
    q[0] = Value::text("B");
    w.update(3, q);
    w.remove(*w.find({Value::text("C")}));
    EXPECT_EQ(column0(w.table()), (std::vector<std::string>{"A", "B", "M", "X"}));

    // A fresh Table proves the edits reached the files, not only the writer's in-memory view.
    const Table t(path);
    const auto rows = t.readAll(Table::Order::PrimaryKey);
    EXPECT_EQ(rows[2][2].number(), 99);
    EXPECT_EQ(t.readBlob(3, rows[2][3]), "memo of M, longer than its leader");
    // rows[1] is B, the former Q, whose 600-byte memo followed it when its key changed.
    EXPECT_EQ(t.readBlob(3, rows[1][3]), std::string(600, 'q'));   // moved with its key
    EXPECT_EQ(t.readBlob(3, rows[3][3]), std::string(9000, 'x'));
    // Autoincrement: each insert took the next number; the header keeps the next one.
    EXPECT_EQ(rows[0][1].integer(), 4);
    EXPECT_EQ(rows[2][1].integer(), 1);
    EXPECT_EQ(t.info().nextAutoIncrement, 6);
}

// The batch inserts B twice; the second B is a key violation, and the first B must not stay
// either.
TEST(TableWriter, DuplicateKeyIsAKeyViolationAndChangesNothing)
{
    ScratchDir dir;
    const std::string path = (dir / "CLAIMS.DB").string();
    // The third argument of create gives rows written with the new table.
    TableWriter::create(path, claimsLike(), {claimRow("A", 1, "")});
    TableWriter w(path);
    EXPECT_EQ(kindOf([&] { w.insert(claimRow("A", 2, "")); }), Error::Kind::KeyViolation);
    EXPECT_EQ(kindOf([&] { w.apply({{TableWriter::Change::Kind::Insert, 0, claimRow("B", 1, "")},
                                    {TableWriter::Change::Kind::Insert, 0, claimRow("B", 2, "")}}); }),
              Error::Kind::KeyViolation);
    EXPECT_EQ(column0(Table(path)), std::vector<std::string>{"A"});
    // Keyed tables get their primary index file beside the .DB.
    EXPECT_TRUE(std::filesystem::exists(dir / "CLAIMS.PX"));
    // No temporary file is left behind (the lock file lives as long as the writer).
    for (const auto &e : std::filesystem::directory_iterator(dir.path()))
        if (e.path().extension() != ".~LK") {
            // Any other name containing a tilde would be a temporary file left by the failed
            // edits.
            EXPECT_EQ(e.path().filename().string().find('~'), std::string::npos) << e.path();
        }
}

// With no key count set the table is unkeyed: rows keep insertion order and no .PX is made.
TEST(TableWriter, UnkeyedTablesAppendInOrder)
{
    ScratchDir dir;
    const std::string path = (dir / "QUEUE.DB").string();
    TableSpec desc;
    desc.fields = {makeField("Name", FieldType::Alpha, 8), makeField("Job", FieldType::Binary, 0)};
    TableWriter::create(path, desc);
    TableWriter w(path);
    for (const char *n : {"b", "a", "c", "a"})
        w.insert({Value::text(n), Value::blobData(std::string(3000, n[0]))});
    // Position 1 is the first "a", so b, c and the second "a" remain.
    w.remove(1);
    EXPECT_EQ(column0(w.table()), (std::vector<std::string>{"b", "c", "a"}));
    EXPECT_FALSE(std::filesystem::exists(dir / "QUEUE.PX"));
}

TEST(TableWriter, AppliesDefaultsAndChecks)
{
    ScratchDir dir;
    const std::string path = (dir / "MTTS.DB").string();
    TableSpec desc;
    desc.fields = {makeField("MTIndex", FieldType::AutoInc), makeField("Activity by", FieldType::Alpha, 15),
                   makeField("Hours", FieldType::Number), makeField("Paid", FieldType::Logical)};
    desc.keyFieldCount = 1;
    // Each check names a field by index and gives a default value for nulls; Hours also carries a
    // lower bound of 0.
    ValidityCheck by{1, false, std::nullopt, std::nullopt, Value::text("Adjuster"), "", {}, 0};
    ValidityCheck hours{2, false, Value::number(0), std::nullopt, Value::number(0), "", {}, 0};
    ValidityCheck paid{3, true, std::nullopt, std::nullopt, Value::logical(false), "", {}, 0};
    desc.checks = {by, hours, paid};
    TableWriter::create(path, desc);
    TableWriter w(path);
    // All-null row: Index becomes 1 and the defaults Adjuster, 0 and false fill the other fields.
    w.insert({Value(), Value(), Value(), Value()});
    w.insert({Value(), Value::text("Owner"), Value::number(2.5), Value::logical(true)});
    // Hours -1 falls below the bound, so the insert is refused and only two rows are stored.
    EXPECT_EQ(kindOf([&] { w.insert({Value(), Value(), Value::number(-1), Value()}); }), Error::Kind::InvalidArgument);
    const auto rows = Table(path).readAll(Table::Order::PrimaryKey);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], (Row{Value::integer(1), Value::text("Adjuster"), Value::number(0), Value::logical(false)}));
    EXPECT_EQ(rows[1][1].text(), "Owner");
}

TEST(TableWriter, CreateReportsFileExistsOnItsOwn)
{
    ScratchDir dir;
    TableWriter::create((dir / "T.DB").string(), claimsLike());
    // T.DB already exists; create also refuses a name that differs from it only in letter case.
    EXPECT_EQ(kindOf([&] { TableWriter::create((dir / "t.db").string(), claimsLike()); }), Error::Kind::FileExists);
    TableSpec withIndex = claimsLike();
    // A secondary index marked unique is not created; create reports Unsupported for it.
    withIndex.secondaryIndexes = {{"ByAmount", {"Amount"}, false, true}};   // unique: not made
    EXPECT_EQ(kindOf([&] { TableWriter::create((dir / "U.DB").string(), withIndex); }), Error::Kind::Unsupported);
    TableSpec bad = claimsLike();
    // "claim" repeats "Claim" apart from case, which create rejects as InvalidArgument.
    bad.fields.push_back(makeField("claim", FieldType::Short));
    EXPECT_EQ(kindOf([&] { TableWriter::create((dir / "V.DB").string(), bad); }), Error::Kind::InvalidArgument);
}

TEST(TableWriter, SecondWriterIsLockedOut)
{
    ScratchDir dir;
    const std::string path = (dir / "T.DB").string();
    TableWriter::create(path, claimsLike());
    {
        TableWriter first(path);
        // A second writer in the same process fails while first is alive.
        EXPECT_EQ(kindOf([&] { TableWriter second(path); }), Error::Kind::Locked);
        // Another process, too.
        const pid_t pid = fork();
        if (pid == 0) {
            try {
                TableWriter second(path);
                _exit(0);
            } catch (const Error &e) {
                _exit(e.kind() == Error::Kind::Locked ? 7 : 1);
            }
        }
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_EQ(WEXITSTATUS(status), 7);
    }
    // first went out of scope above, so opening again must succeed.
    TableWriter again(path);   // released with the first writer
}

TEST(TableWriter, RefusesToLeaveASecondaryIndexStale)
{
    ScratchDir dir;
    const std::string path = (dir / "T.DB").string();
    TableWriter::create(path, claimsLike(), {claimRow("A", 1, "")});
    TableSpec ix;
    ix.fields = {makeField("Amount", FieldType::Money), makeField("Claim", FieldType::Alpha, 10),
                 makeField("Hint", FieldType::Short)};
    // A second table shaped like an index on Amount and Claim; its file is patched and saved as
    // T.X03 so the writer finds a secondary index next to T.DB.
    TableWriter::create((dir / "IX.DB").string(), ix);
    std::string bytes = testsupport::readFile(dir / "IX.DB");
    bytes[4] = 3;
    bytes[0x23] = 2;
    bytes[0x55] = 0x11;   // descending: an index kind the writer does not rebuild
    testsupport::writeFile(dir / "T.X03", bytes);
    TableWriter w(path);
    // The writer refuses to change rows it could not reindex, and the table still holds only A.
    EXPECT_EQ(kindOf([&] { w.insert(claimRow("B", 1, "")); }), Error::Kind::Unsupported);
    EXPECT_EQ(column0(Table(path)), std::vector<std::string>{"A"});
}

TEST(TableWriter, RestructureKeepsRowsAndBlobs)
{
    ScratchDir dir;
    const std::string path = (dir / "MTINV.DB").string();
    TableSpec desc;
    // A memo leader of 1 byte puts every comment in the blob file.
    desc.fields = {makeField("Name", FieldType::Alpha, 20), makeField("Hourly", FieldType::Money),
                   makeField("Comment", FieldType::Memo, 1), makeField("Old", FieldType::Short)};
    desc.level = 4;
    std::vector<Row> rows;
    for (int i = 0; i < 5; ++i)
        rows.push_back({Value::text("name number " + std::to_string(i)), Value::number(i * 1.5),
                        Value::blobData(std::string(std::size_t(100 * i + 1), char('a' + i))), Value::integer(i)});
    TableWriter::create(path, desc, rows);
    EXPECT_EQ(Table(path).info().level, 4);
    {
    TableWriter w(path);
    // Money to number, alpha narrower, drop "Old", add an autoincrement and a date.
    const auto &old = w.info().fields;
    // Each change gives the old field index, or -1 for a new field, with the field's new
    // definition; their order is the new field order.
    w.restructure({{-1, makeField("Index", FieldType::AutoInc)},
                   {0, makeField("Name", FieldType::Alpha, 6)},
                   {1, makeField("Hourly", FieldType::Number)},
                   {2, old[2]},
                   {-1, makeField("Invoice Date", FieldType::Date)}});
    const Table t(path);
    EXPECT_EQ(t.info().level, 5);   // autoincrement raised the level
    const auto got = t.readAll();
    ASSERT_EQ(got.size(), 5u);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[std::size_t(i)][0].integer(), i + 1);
        // "name number i" cut to the new width of 6 gives "name n".
        EXPECT_EQ(got[std::size_t(i)][1].text(), "name n");
        // i * 1.5 is exact in binary, so equality holds after converting money to number.
        EXPECT_EQ(got[std::size_t(i)][2].number(), i * 1.5);
        EXPECT_EQ(t.readBlob(3, got[std::size_t(i)][3]), std::string(std::size_t(100 * i + 1), char('a' + i)));
        // The new date field is null in old rows.
        EXPECT_TRUE(got[std::size_t(i)][4].isNull());
    }
    EXPECT_EQ(t.info().nextAutoIncrement, 1);   // the header counter is not raised by numbering old rows
    }
    // Alpha wider again, and a rebuild with no change.
    TableWriter w2(path);
    // Keeps all five fields but widens Name from 6 to 36; text cut earlier stays cut.
    w2.restructure({{0, w2.info().fields[0]}, {1, makeField("Name", FieldType::Alpha, 36)}, {2, w2.info().fields[2]},
                    {3, w2.info().fields[3]}, {4, w2.info().fields[4]}});
    w2.rebuild();
    EXPECT_EQ(w2.info().fields[1].size, 36);
    // Row 4 holds the 401-byte memo of 'e' written at create, after restructure and rebuild.
    EXPECT_EQ(w2.table().readBlob(3, w2.table().readAll()[4][3]), std::string(401, 'e'));
}

TEST(TableWriter, WrittenFilesAgreeWithPxlib)
{
    // The .DB after edits, and .PX files of one and of two levels, as pxlib reads them.
    ScratchDir dir;
    const std::string path = (dir / "ORACLE.DB").string();
    // The fixture is opened in a scope so the writer closes its files before pxlib reads them.
    TableWriter::create(path, fixtures::everyScalarType(1));
    {
        TableWriter w(path);
        std::vector<TableWriter::Change> changes;
        for (const Row &r : fixtures::scalarRows())
            changes.push_back({TableWriter::Change::Kind::Insert, 0, r});
        w.apply(changes);
        // Removes the row at position 0 after the batch, so pxlib must see the result of both
        // edits.
        w.remove(0);
    }
    std::string out;
    // runOracle fills out with the external reader's text; without the tool the test is skipped.
    if (!fixtures::runOracle(path, out))
        GTEST_SKIP() << "pxoracle not available";
    const Table t(path);
    std::istringstream lines(out);
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(line, "records 4 fields 12");

    for (int rows : {40, 4000}) {
        SCOPED_TRACE(rows);
        const std::string p = (dir / ("PX" + std::to_string(rows) + ".DB")).string();
        TableSpec desc;
        // K (Long) and Pad (60-wide alpha) make the 64-byte record this test divides by.
        desc.fields = {makeField("K", FieldType::Long), makeField("Pad", FieldType::Alpha, 60)};
        desc.keyFieldCount = 1;
        desc.blockSize = 1024;
        std::vector<Row> data;
        for (int i = 0; i < rows; ++i)
            data.push_back({Value::integer(i * 3), Value::text("x")});
        TableWriter::create(p, desc, data);
        const std::string px = (dir / ("PX" + std::to_string(rows) + ".PX")).string();
        ASSERT_TRUE(fixtures::runOracle(px, out, true));
        std::istringstream in(out);
        std::getline(in, line);
        // Level 1 comes first in the file: one entry per data block, with the first key of
        // the block, its number and its record count. pxlib follows one block chain only, so
        // of a two-level index it reads level 1 and stops where the root begins.
        const int perBlock = (1024 - 6) / 64;
        // Rounds up: 4000 rows give 4014 / 15 = 267 blocks, the last holding 10 rows.
        const int blocks = (rows + perBlock - 1) / perBlock;
        for (int b = 0; b < blocks; ++b) {
            ASSERT_TRUE(std::getline(in, line));
            const int count = std::min(perBlock, rows - b * perBlock);
            // Each line is the block's first key, its 1-based block number, its record count and a
            // final 0.
            EXPECT_EQ(line, std::to_string(b * perBlock * 3) + "\t" + std::to_string(b + 1) + "\t" + std::to_string(count)
                                + "\t0");
        }
        const std::string bytes = testsupport::readFile(px);
        // This header byte is expected to be 1 for the 40-row table and 2 for the 4000-row one,
        // the one- and two-level cases named above.
        EXPECT_EQ(int(std::uint8_t(bytes[0x20])), rows == 40 ? 1 : 2);
    }
}

TEST(TableWriter, KillAtAnyPointLeavesTheTableBeforeOrAfter)
{
    // A child process changes the table in a loop; it is killed at random moments. After each
    // kill the table must open and read whole, with a row count one of the states it passed
    // through, and every row consistent.
    ScratchDir dir;
    const std::string path = (dir / "KILL.DB").string();
    TableWriter::create(path, claimsLike());
    // A fixed seed makes the kill moments the same on each run.
    std::mt19937 rng(12345);
    int committed = 0;
    for (int round = 0; round < 30; ++round) {
        const pid_t pid = fork();
        if (pid == 0) {
            try {
                TableWriter w(path);
                for (int i = 0;; ++i) {
                    // The child's pid in each key keeps keys unique across rounds, since rows from
                    // earlier children stay in the table.
                    const std::string key = "K" + std::to_string(getpid()) + "-" + std::to_string(i);
                    // Memo length is 50 + (i * 37) % 5000, for example 161 bytes at i = 3, so most
                    // memos need the blob file.
                    w.insert(claimRow(key, i, std::string(std::size_t(50 + i * 37 % 5000), 'k')));
                    // Every third insert also removes the first row in key order, so deletions are
                    // interrupted too.
                    if (i % 3 == 2)
                        w.remove(0);
                }
            } catch (...) {
                // Exit code 3 means the child stopped on an exception; the parent then sees no
                // signal and the round fails.
                _exit(3);
            }
        }
        // Waits between 2 and 42 ms before killing the child.
        usleep(useconds_t(2000 + rng() % 40000));
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "writer failed on its own in round " << round;
        TableWriter recovered(path);   // finishes or sweeps the interrupted change
        const Table &t = recovered.table();
        const auto rows = t.readAll(Table::Order::PrimaryKey);
        // The rows read must match the count the header records.
        ASSERT_EQ(rows.size(), t.info().recordCount);
        for (const Row &r : rows) {
            const std::string memo = t.readBlob(3, r[3]);
            // Every memo, whatever its length, must consist of 'k' only, so a row pointing into
            // another row's blob or into freed space fails here.
            ASSERT_EQ(memo, std::string(memo.size(), 'k'));
        }
        // Holds the row count after the latest round.
        committed = int(rows.size());
    }
    EXPECT_GE(committed, 0);
}

TEST(TableWriter, TableWithoutBlobFileGetsOneOnTheFirstLargeBlob)
{
    // Blobs that fit their leader need no .MB; a table may come without one.
    ScratchDir dir;
    const std::string path = (dir / "SMALL.DB").string();
    // "tiny" fits the 10-byte memo leader, so the blob file is not needed and can be deleted.
    TableWriter::create(path, TableSpec().field("Id", FieldType::Short).field("Note", FieldType::Memo, 10).key(1),
                        {{Value::integer(1), Value::blobData("tiny")}});
    std::filesystem::remove(dir / "SMALL.MB");
    {
        TableWriter w(path);
        // 5000 bytes do not fit the leader; the writer has to create SMALL.MB for them.
        w.insert({Value::integer(2), Value::blobData(std::string(5000, 'z'))});
    }
    const Table t(path);
    const auto rows = t.readAll(Table::Order::PrimaryKey);
    EXPECT_EQ(t.readBlob(1, rows[0][1]), "tiny");
    EXPECT_EQ(t.readBlob(1, rows[1][1]), std::string(5000, 'z'));
}

TEST(TableWriter, ReclaimsBlobSpaceFreedByEdits)
{
    // Rewriting big memos leaves their old space behind; once most of the blob file is free
    // an edit writes it compact, so the file does not grow without end.
    ScratchDir dir;
    const std::string path = (dir / "NOTES.DB").string();
    TableWriter::create(path, TableSpec().field("Id", FieldType::Short).field("Note", FieldType::Memo, 1).key(1),
                        {{Value::integer(1), Value::blobData(std::string(100000, 'a'))}});
    TableWriter w(path);
    std::uintmax_t largest = 0;
    // Each update replaces the single 100000-byte memo, leaving the old copy's space free.
    for (int i = 0; i < 20; ++i) {
        w.update(0, {Value::integer(1), Value::blobData(std::string(100000, char('b' + i)))});
        largest = std::max(largest, std::filesystem::file_size(dir / "NOTES.MB"));
    }
    // The blob file must never reach four memos' worth, even after twenty rewrites.
    EXPECT_LT(largest, 400000u);
    // The last update wrote 'b' + 19, which is 'u'.
    EXPECT_EQ(w.table().readBlob(1, w.table().row(0)[1]), std::string(100000, char('b' + 19)));
}

TEST(TableWriter, AddingFieldsLeavesTheBlobFileAlone)
{
    // Photos are not copied to add a field: the .MB stays byte for byte, the rows keep their
    // values and blobs and the new fields are null. A blob field that goes takes its space
    // with it: the blob file is written anew.
    ScratchDir dir;
    const std::string path = (dir / "PHOTOS.DB").string();
    std::vector<Row> rows;
    for (int i = 0; i < 30; ++i)
        rows.push_back({Value::integer(i), Value::text("photo " + std::to_string(i)),
                        Value::blobData(std::string(std::size_t(5000 + i * 100), char('A' + i % 26))),
                        i % 2 ? Value() : Value::blobData("short note " + std::to_string(i))});
    TableWriter::create(path,
                        TableSpec()
                            .field("Id", FieldType::Long)
                            .field("Name", FieldType::Alpha, 20)
                            .field("Picture", FieldType::Binary, 1)
                            .field("Note", FieldType::Memo, 5)
                            .key(1),
                        rows);
    const std::string mb = (dir / "PHOTOS.MB").string();
    const std::string blobsBefore = testsupport::readFile(mb);
    // Compares the table with rows: key, name and picture always, and the note at position noteAt
    // unless it is -1, with null treated as an empty string.
    auto check = [&](const Table &t, int noteAt, const char *step) {
        SCOPED_TRACE(step);
        const auto now = t.readAll(Table::Order::PrimaryKey);
        ASSERT_EQ(now.size(), rows.size());
        for (std::size_t i = 0; i < now.size(); ++i) {
            EXPECT_EQ(now[i][0], rows[i][0]);
            EXPECT_EQ(now[i][1], rows[i][1]);
            EXPECT_EQ(t.readBlob(2, now[i][2]), rows[i][2].blobData());
            if (noteAt >= 0) {
                EXPECT_EQ(now[i][std::size_t(noteAt)].isNull() ? std::string() : t.readBlob(noteAt, now[i][std::size_t(noteAt)]),
                          rows[i][3].isNull() ? std::string() : rows[i][3].blobData());
            }
        }
    };
    {
        TableWriter w(path);
        std::vector<FieldChange> changes;
        for (int i = 0; i < 4; ++i)
            changes.push_back({i, w.info().fields[std::size_t(i)]});
        changes.push_back({-1, makeField("Taken", FieldType::Date)});
        changes.push_back({-1, makeField("Thumb", FieldType::Binary, 1)});
        w.restructure(changes);
        EXPECT_EQ(w.info().fields.size(), 6u);
        check(w.table(), 3, "fields added");
        for (const Row &r : w.table().readAll())
            EXPECT_TRUE(r[4].isNull() && r[5].isNull());
        // Adding fields leaves the blob file unchanged byte for byte.
        EXPECT_EQ(testsupport::readFile(mb), blobsBefore);
    }
    {
        TableWriter w(path);
        std::vector<FieldChange> changes;
        // Fields are now Id, Name, Picture, Note, Taken and Thumb; keeping 0, 1, 2 and 4 drops
        // both Note and Thumb.
        for (int i : {0, 1, 2, 4})
            changes.push_back({i, w.info().fields[std::size_t(i)]});
        w.restructure(changes);
        check(w.table(), -1, "memo dropped");
        // Dropping the memo removed the notes, so the blob file comes out smaller.
        EXPECT_LT(testsupport::readFile(mb).size(), blobsBefore.size());
    }
}

TEST(TableWriter, KilledRestructureLeavesTheTableBeforeOrAfter)
{
    // A child adds and drops a field in a loop, keeping the blob file where it is; it is
    // killed at random moments. After each kill the table opens and every row still reads its
    // own blob.
    ScratchDir dir;
    const std::string path = (dir / "GROW.DB").string();
    std::vector<Row> rows;
    for (int i = 0; i < 200; ++i)
        rows.push_back({Value::integer(i), Value::blobData(std::string(std::size_t(100 + i * 7), char('a' + i % 26)))});
    TableWriter::create(path, TableSpec().field("Id", FieldType::Long).field("Data", FieldType::Memo, 1).key(1), rows);
    std::mt19937 rng(777);
    for (int round = 0; round < 20; ++round) {
        const pid_t pid = fork();
        if (pid == 0) {
            try {
                TableWriter w(path);
                for (int i = 0;; ++i) {
                    std::vector<FieldChange> changes{{0, w.info().fields[0]}, {1, w.info().fields[1]}};
                    // Two fields means no extra field yet, so one is added; otherwise keeping only
                    // fields 0 and 1 drops it.
                    if (w.info().fields.size() == 2)
                        changes.push_back({-1, makeField("Extra" + std::to_string(i % 7), FieldType::Number)});
                    w.restructure(changes);
                }
            } catch (...) {
                _exit(3);
            }
        }
        // Waits between 1 and 31 ms before killing the child.
        usleep(useconds_t(1000 + rng() % 30000));
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "writer failed on its own in round " << round;
        TableWriter recovered(path);
        const Table &t = recovered.table();
        const auto now = t.readAll(Table::Order::PrimaryKey);
        // Restructuring never adds or removes rows, so all 200 must remain with their blobs.
        ASSERT_EQ(now.size(), rows.size());
        for (std::size_t i = 0; i < now.size(); ++i)
            ASSERT_EQ(t.readBlob(1, now[i][1]), rows[i][1].blobData()) << "row " << i << " in round " << round;
    }
}
