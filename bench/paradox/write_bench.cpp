// Appends 100,000 rows with memos to a keyed table and then updates 10,000 rows at random,
// committing a batch of changes at a time; then times single-row commits on the full table.
// Prints rows per second and peak memory. With INDEXES 1 the table has two secondary indexes
// (a case-insensitive one on the name, one on the amount), rewritten with every commit.
//   bench_paradox_write [ROWS] [UPDATES] [BATCH] [INDEXES]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

#include "platform/paradox/Table.h"
#include "platform/paradox/TableWriter.h"

using namespace paradox;

namespace {

double since(std::chrono::steady_clock::time_point t0)
{
    // Elapsed seconds as a double.
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

Row makeRow(int i)
{
    // Every tenth row gets a 5-character memo and the others get 50 to 349 characters. Example: i
    // = 7 gives 57 copies of 'h'.
    const std::size_t len = i % 10 == 0 ? 5 : std::size_t(50 + i % 300);
    return {Value::integer(i), Value::text("Claim " + std::to_string(i)), Value::number(i * 1.25),
            Value::blobData(std::string(len, char('a' + i % 26)))};
}

} // namespace

int main(int argc, char **argv)
{
    const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int updates = argc > 2 ? std::atoi(argv[2]) : 10000;
    const int batch = argc > 3 ? std::atoi(argv[3]) : 1000;
    const bool indexes = argc > 4 && std::atoi(argv[4]) != 0;
    char templ[] = "/tmp/bench-paradox-write-XXXXXX";
    const std::string dir = mkdtemp(templ);
    const std::string path = dir + "/WRITE.DB";
    TableSpec desc;
    desc.fields = {makeField("Id", FieldType::Long), makeField("Name", FieldType::Alpha, 30),
                   makeField("Amount", FieldType::Money), makeField("Notes", FieldType::Memo, 10)};
    desc.keyFieldCount = 1;
    desc.blockSize = 4096;
    // Only when INDEXES is nonzero: one index on Name and one on Amount, which every apply below
    // must keep in step.
    if (indexes)
        desc.secondaryIndexes = {{"NameIndex", {"Name"}, true, false}, {"Amount", {"Amount"}, false, false}};
    // The table is created empty, so all rows arrive through the timed batches.
    TableWriter::create(path, desc);

    const auto total0 = std::chrono::steady_clock::now();
    {
        // One writer serves the append, the updates and the single inserts. It closes at the end
        // of the block, before the Table below reads the file.
        TableWriter w(path);
        auto t0 = std::chrono::steady_clock::now();
        // Each pass commits one apply. The last batch is cut short by min: 2500 rows in batches of
        // 1000 gives 1000, 1000 and 500.
        for (int done = 0; done < rows; done += batch) {
            std::vector<TableWriter::Change> changes;
            for (int i = done; i < std::min(rows, done + batch); ++i)
                changes.push_back({TableWriter::Change::Kind::Insert, 0, makeRow(i)});
            w.apply(std::move(changes));
        }
        const double append = since(t0);
        std::printf("append %d rows in batches of %d: %.2f s, %.0f rows/s\n", rows, batch, append, rows / append);

        // The fixed seed gives the same row positions on every run.
        std::mt19937 rng(42);
        t0 = std::chrono::steady_clock::now();
        for (int done = 0; done < updates; done += batch) {
            std::vector<TableWriter::Change> changes;
            const std::vector<Row> none;
            for (int i = done; i < std::min(updates, done + batch); ++i) {
                // The row is rebuilt with makeRow(pos), so it keeps Id pos. Amount is then set to
                // -i, so every update carries a new value.
                const int pos = int(rng() % std::uint32_t(rows));
                Row r = makeRow(pos);
                r[2] = Value::number(-1.0 * i);
                changes.push_back({TableWriter::Change::Kind::Update, std::size_t(pos), r});
            }
            w.apply(std::move(changes));
        }
        const double update = since(t0);
        std::printf("update %d random rows in batches of %d: %.2f s, %.0f rows/s\n", updates, batch, update,
                    updates / update);
        std::printf("append + update: %.2f s\n", since(total0));

        t0 = std::chrono::steady_clock::now();
        // Ids rows to rows+2 follow every existing key. Each insert is committed alone, and the
        // total is divided by 3 for a per-change figure.
        for (int i = 0; i < 3; ++i)
            w.insert(makeRow(rows + i));
        std::printf("single-row insert into %d rows: %.3f s per committed change\n", rows, since(t0) / 3);
    }
    struct rusage ru;
    getrusage(RUSAGE_SELF, &ru);
    // ru_maxrss is reported in KiB on Linux and covers the whole process, not one phase.
    std::printf("peak memory: %ld KiB\n", ru.ru_maxrss);
    const Table t(path);
    // Reopened for reading after the writer closed. After the appends and the three inserts, it
    // should show rows + 3.
    std::printf("table now holds %u rows\n", t.info().recordCount);
    std::filesystem::remove_all(dir);
    return 0;
}
