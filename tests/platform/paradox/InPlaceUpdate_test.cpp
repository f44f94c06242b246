// Updates that keep their key and index fields rewrite the rows' records where they are;
// everything else writes the table anew. Both must give the same table, and a crash during
// either must leave the table as before or as after.
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <random>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "TestSupport.h"
#include "platform/paradox/Commit_p.h"
#include "platform/paradox/Error.h"
#include "platform/paradox/Table.h"
#include "platform/paradox/TableWriter.h"

using namespace paradox;
using testsupport::ScratchDir;

namespace {

// Key, an indexed name, an amount and a memo whose small texts live in the record (leader 8).
TableSpec desc()
{
    TableSpec s = TableSpec()
                      .field("Id", FieldType::Long)
                      .field("Name", FieldType::Alpha, 20)
                      .field("Amount", FieldType::Money)
                      .field("Note", FieldType::Memo, 8)
                      .key(1);
    s.secondaryIndexes = {{"Name", {"Name"}, false, false}};
    return s;
}

Row row(int id, const std::string &name, double amount, const std::string &note)
{
    return {Value::integer(id), Value::text(name), Value::number(amount),
            note.empty() ? Value() : Value::blobData(note)};
}

std::vector<Row> startRows()
{
    std::vector<Row> rows;
    for (int i = 0; i < 300; ++i)
        rows.push_back(row(i * 2, "N" + std::to_string(1000 - i), i, std::string(std::size_t(20 + i % 50), char('a' + i % 26))));
    return rows;
}

ino_t inodeOf(const std::string &path)
{
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0);
    return st.st_ino;
}

// Rows in key order with their blobs loaded, and the ids in Name index order.
struct Contents {
    std::vector<Row> rows;
    std::vector<std::int64_t> byName;
    bool operator==(const Contents &) const = default;
};

Contents contentsOf(const std::string &path)
{
    const Table t(path);
    Contents c;
    for (Row r : t.readAll(Table::Order::PrimaryKey)) {
        if (r[3].isBlobRef())
            r[3] = Value::blobData(t.readBlob(3, r[3]));
        c.rows.push_back(r);
    }
    auto cursor = t.rowsByIndex("Name");
    Row r;
    while (cursor.next(r))
        c.byName.push_back(r[0].integer());
    return c;
}

} // namespace

TEST(InPlaceUpdate, GivesTheTableAFullRewriteGivesAndFallsBackWhereItMust)
{
    // Each edit is made on two copies: once as a single update (which may go in place) and
    // once together with an insert that is removed again (which always writes the table
    // anew). Both copies must then read the same; the .DB keeps its file only on the in-place
    // path.
    struct Case {
        const char *what;
        std::function<Row(const Row &current)> edit;
        bool inPlace;
    };
    const std::string big(5000, 'B');
    const std::vector<Case> cases = {
        {"plain field", [](const Row &r) { Row n = r; n[2] = Value::number(-7.5); return n; }, true},
        {"plain field, blob kept by reference", [](const Row &r) { Row n = r; n[2] = Value::number(3); return n; }, true},
        {"nothing changes", [](const Row &r) { return r; }, true},
        {"memo in the record", [](const Row &r) { Row n = r; n[3] = Value::blobData("tiny"); return n; }, true},
        {"memo to null", [](const Row &r) { Row n = r; n[3] = Value(); return n; }, true},
        {"memo into the blob file", [&](const Row &r) { Row n = r; n[3] = Value::blobData(big); return n; }, true},
        {"indexed field", [](const Row &r) { Row n = r; n[1] = Value::text("A first"); return n; }, false},
        {"key", [](const Row &r) { Row n = r; n[0] = Value::integer(1001); return n; }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        const std::string a = (dir / "A.DB").string(), b = (dir / "B.DB").string();
        std::vector<Row> rows = startRows();
        rows[5][3] = Value::blobData(std::string(3000, 'm'));   // some rows' memos live in the .MB
        rows[40][3] = Value::blobData(std::string(200, 'q'));
        TableWriter::create(a, desc(), rows);
        TableWriter::create(b, desc(), rows);
        for (std::size_t pos : {std::size_t(5), std::size_t(40), std::size_t(77)}) {
            const ino_t before = inodeOf(a);
            {
                TableWriter w(a);
                w.update(pos, c.edit(w.table().row(pos)));
            }
            EXPECT_EQ(inodeOf(a) == before, c.inPlace) << "row " << pos;
            TableWriter w(b);
            w.apply({{TableWriter::Change::Kind::Update, pos, c.edit(w.table().row(pos))},
                     {TableWriter::Change::Kind::Insert, 0, row(99999, "passing", 0, "")}});
            w.remove(*w.find({Value::integer(99999)}));
            if (!c.inPlace)
                break;   // the key case moves the row; one edit shows it
        }
        EXPECT_TRUE(contentsOf(a) == contentsOf(b));
        // The full path accepts what the in-place path wrote, and agrees again after.
        TableWriter(a).rebuild();
        EXPECT_TRUE(contentsOf(a) == contentsOf(b));
    }
}

TEST(InPlaceUpdate, SeveralRowsKeepingTheirKeysGoInPlaceTogether)
{
    ScratchDir dir;
    const std::string a = (dir / "A.DB").string(), b = (dir / "B.DB").string();
    TableWriter::create(a, desc(), startRows());
    TableWriter::create(b, desc(), startRows());
    auto edits = [](const Table &t) {
        std::vector<TableWriter::Change> changes;
        for (std::size_t pos : {std::size_t(3), std::size_t(150), std::size_t(299)}) {
            Row r = t.row(pos);
            r[2] = Value::number(double(pos) + 0.25);
            r[3] = Value::blobData(std::string(4000 + pos, 'p'));   // into the blob file
            changes.push_back({TableWriter::Change::Kind::Update, pos, r});
        }
        return changes;
    };
    const ino_t before = inodeOf(a);
    {
        TableWriter w(a);
        w.apply(edits(w.table()));
    }
    EXPECT_EQ(inodeOf(a), before);
    {
        TableWriter w(b);   // the same edits with a passing insert: the full path
        std::vector<TableWriter::Change> changes = edits(w.table());
        changes.push_back({TableWriter::Change::Kind::Insert, 0, row(99999, "passing", 0, "")});
        w.apply(std::move(changes));
        w.remove(*w.find({Value::integer(99999)}));
    }
    EXPECT_TRUE(contentsOf(a) == contentsOf(b));
    // One row of several changing its key sends them all the full way.
    TableWriter w(a);
    std::vector<TableWriter::Change> changes = edits(w.table());
    changes[1].row[0] = Value::integer(100001);
    w.apply(std::move(changes));
    EXPECT_NE(inodeOf(a), before);
    EXPECT_EQ(w.table().row(299)[0].integer(), 100001);
}

TEST(InPlaceUpdate, InsertsDeletesAndNewBlobsWithoutABlobFileTakeTheFullPath)
{
    ScratchDir dir;
    const std::string path = (dir / "T.DB").string();
    std::vector<Row> rows = startRows();
    for (Row &r : rows)
        r[3] = Value::blobData("short");   // every memo fits its record: the .MB is not needed
    TableWriter::create(path, desc(), rows);
    std::filesystem::remove(*Table(path).companion("MB"));
    TableWriter w(path);
    ino_t before = inodeOf(path);
    Row r = w.table().row(3);
    r[3] = Value::blobData(std::string(900, 'z'));
    w.update(3, r);
    EXPECT_NE(inodeOf(path), before);
    ASSERT_TRUE(w.table().companion("MB"));
    EXPECT_EQ(w.table().readBlob(3, w.table().row(3)[3]), std::string(900, 'z'));
    // Now that there is a blob file, the next memo goes in place.
    before = inodeOf(path);
    r = w.table().row(4);
    r[3] = Value::blobData(std::string(700, 'y'));
    w.update(4, r);
    EXPECT_EQ(inodeOf(path), before);
    EXPECT_EQ(w.table().readBlob(3, w.table().row(4)[3]), std::string(700, 'y'));
    EXPECT_EQ(w.table().readBlob(3, w.table().row(3)[3]), std::string(900, 'z'));

    w.insert(row(1, "new", 1, ""));
    EXPECT_NE(inodeOf(path), before);
    before = inodeOf(path);
    w.remove(0);
    EXPECT_NE(inodeOf(path), before);
    EXPECT_EQ(w.table().rowCount(), 300u);
}

TEST(InPlaceUpdate, OtherReadersSeeTheChange)
{
    ScratchDir dir;
    const std::string path = (dir / "R.DB").string();
    TableWriter::create(path, desc(), startRows());
    const Table before(path);
    (void)before.row(10);   // a reader opened before, its block cached
    {
        TableWriter w(path);
        Row r = w.table().row(10);
        r[2] = Value::number(99);
        w.update(10, r);
    }
    EXPECT_EQ(Table(path).row(10)[2].number(), 99);
    EXPECT_EQ(Table(path).info().changeCount, before.info().changeCount);   // a row edit, not a new structure
    EXPECT_EQ(Table(path).info().recordCount, before.info().recordCount);
}

TEST(InPlaceUpdate, CrashAtEachStepLeavesTheRowsAllAsBeforeOrAllAsAfter)
{
    // The writer ends at a step of the commit of two rows' edits; a reader opening the table
    // afterwards must find both old rows (before the commit point) or both new ones (from it
    // on), never a mix.
    struct Step {
        const char *name;
        bool after;
    };
    for (const Step s : {Step{"journal written", false}, Step{"committed", true}, Step{"patched", true},
                         Step{"done", true}}) {
        SCOPED_TRACE(s.name);
        ScratchDir dir;
        const std::string path = (dir / "C.DB").string();
        std::vector<Row> rows = startRows();
        rows[20][3] = Value::blobData(std::string(1500, 'o'));
        TableWriter::create(path, desc(), rows);
        static const char *stopAt = nullptr;
        stopAt = s.name;
        const pid_t pid = fork();
        if (pid == 0) {
            detail::commitStepHook = [](const char *step) {
                if (std::strcmp(step, stopAt) == 0)
                    _exit(0);
            };
            try {
                TableWriter w(path);
                std::vector<TableWriter::Change> changes;
                for (std::size_t pos : {std::size_t(20), std::size_t(250)}) {
                    Row r = w.table().row(pos);
                    r[2] = Value::number(-1);
                    r[3] = Value::blobData(std::string(2500, 'n'));
                    changes.push_back({TableWriter::Change::Kind::Update, pos, r});
                }
                w.apply(std::move(changes));
            } catch (...) {
                _exit(3);
            }
            _exit(4);   // the step was never reached
        }
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));
        ASSERT_EQ(WEXITSTATUS(status), 0);
        const Table t(path);   // a reader finishes a commit its writer left
        for (std::size_t pos : {std::size_t(20), std::size_t(250)}) {
            const Row r = t.row(pos);
            if (s.after) {
                EXPECT_EQ(r[2].number(), -1);
                EXPECT_EQ(t.readBlob(3, r[3]), std::string(2500, 'n'));
            } else {
                EXPECT_EQ(r[2].number(), double(pos));
                EXPECT_EQ(t.readBlob(3, r[3]), pos == 20 ? std::string(1500, 'o') : rows[pos][3].blobData());
            }
        }
        EXPECT_FALSE(t.companion("~JN"));
        TableWriter again(path);   // and the table takes further changes
        Row n = again.table().row(20);
        n[2] = Value::number(5);
        again.update(20, n);
        EXPECT_EQ(Table(path).row(20)[2].number(), 5);
    }
}

TEST(InPlaceUpdate, KillAtAnyPointLeavesEveryRowWhole)
{
    // A child updates rows in place in a loop, each time giving Amount and Note the same
    // number, and is killed at random moments; every row must then still agree with itself.
    // The notes grow the blob file until it is mostly free space, so compacting commits
    // (the full path) are killed too.
    ScratchDir dir;
    const std::string path = (dir / "K.DB").string();
    std::vector<Row> rows;
    for (int i = 0; i < 200; ++i)
        rows.push_back(row(i, "N" + std::to_string(i), 0, "note 0 " + std::string(300, 'x')));
    TableWriter::create(path, desc(), rows);
    std::mt19937 rng(4242);
    for (int round = 0; round < 25; ++round) {
        const pid_t pid = fork();
        if (pid == 0) {
            try {
                TableWriter w(path);
                std::mt19937 pick{unsigned(getpid())};
                for (int n = 1;; ++n) {
                    const std::size_t pos = pick() % 200;
                    Row r = w.table().row(pos);
                    r[2] = Value::number(n);
                    r[3] = Value::blobData("note " + std::to_string(n) + " " + std::string(300 + n % 2000, 'x'));
                    w.update(pos, r);
                }
            } catch (...) {
                _exit(3);
            }
        }
        usleep(useconds_t(2000 + rng() % 40000));
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "writer failed on its own in round " << round;
        TableWriter recovered(path);
        const Table &t = recovered.table();
        const auto now = t.readAll(Table::Order::PrimaryKey);
        ASSERT_EQ(now.size(), 200u);
        for (const Row &r : now) {
            const std::string note = t.readBlob(3, r[3]);
            const std::string want = "note " + std::to_string(std::int64_t(r[2].number())) + " ";
            ASSERT_EQ(note.substr(0, want.size()), want) << "row " << r[0].integer() << " round " << round;
        }
    }
}

TEST(InPlaceUpdate, AReaderLeavesAJournalToTheWriterAtWork)
{
    // A journal found while a writer holds the lock is that writer's: a reader that replayed
    // it late could write back an older record. Once no writer holds the table, the next
    // reader finishes it.
    ScratchDir dir;
    const std::string a = (dir / "A.DB").string(), b = (dir / "B.DB").string();
    std::vector<Row> rows = startRows();
    TableWriter::create(a, desc(), rows);
    rows[0][2] = Value::number(12345);
    TableWriter::create(b, desc(), rows);
    const Table::StoredRecord at = Table(a).storedRecord(0);
    const std::string wanted = Table(b).storedRecord(0).bytes;
    std::string hex;
    for (unsigned char c : wanted) {
        static const char *digits = "0123456789ABCDEF";
        hex += digits[c >> 4];
        hex += digits[c & 0xF];
    }
    {
        TableWriter writer(a);
        testsupport::writeFile((dir / "A.~JN").string(), "P A.DB\t" + std::to_string(at.offset) + "\t" + hex + "\nEND 1\n");
        EXPECT_EQ(Table(a).row(0)[2].number(), 0);
        EXPECT_TRUE(std::filesystem::exists(dir / "A.~JN"));
    }
    EXPECT_EQ(Table(a).row(0)[2].number(), 12345);
    EXPECT_FALSE(std::filesystem::exists(dir / "A.~JN"));
}
