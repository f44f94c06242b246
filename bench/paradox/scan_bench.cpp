// Scans a table with memos, once through our reader and once through pxlib, each in a child
// process of its own (pxlib aborts on some files; a child also gives each its own peak
// memory). Prints rows per second and peak memory for 10,000 and 100,000 rows. Then scans a
// table of 1,000,000 rows beside `cat` of its file, in turn in the same runs (the file in the
// disk cache), all fields and two fields, and prints the medians and their ratios.
//   bench_paradox_scan [ROWS...] [--vs-cat ROWS] [--runs N]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/paradox/Table.h"
#include "platform/paradox/TableWriter.h"

#ifdef HAVE_PXLIB
extern "C" {
#include <paradox.h>
}
#endif

using namespace paradox;

namespace {

struct Result {
    double seconds = 0;
    long rows = 0;
    long long bytes = 0;
    long peakKb = 0;
    bool ok = false;
};

std::string makeTable(const std::string &dir, int rows)
{
    const std::string path = dir + "/SCAN" + std::to_string(rows) + ".DB";
    TableSpec desc;
    desc.fields = {makeField("Id", FieldType::Long), makeField("Name", FieldType::Alpha, 30),
                   makeField("Amount", FieldType::Money), makeField("Day", FieldType::Date),
                   makeField("Notes", FieldType::Memo, 10)};
    desc.keyFieldCount = 1;
    desc.blockSize = 4096;
    std::vector<Row> data;
    data.reserve(std::size_t(rows));
    for (int i = 0; i < rows; ++i) {
        // Memos of every kind: in the record, sub-allocated, and now and then a whole block.
        const std::size_t len = i % 10 == 0 ? 6 : i % 97 == 0 ? 5000 : std::size_t(40 + i % 400);
        data.push_back({Value::integer(i + 1), Value::text("Row number " + std::to_string(i)), Value::number(i * 0.01),
                        Value::integer(730000 + i % 3650), Value::blobData(std::string(len, char('a' + i % 26)))});
    }
    TableWriter::create(path, desc, data);
    return path;
}

Result ours(const std::string &path, bool memos, bool twoFields = false)
{
    Result r;
    const auto t0 = std::chrono::steady_clock::now();
    const Table t(path);
    auto c = t.rows(Table::Order::PrimaryKey);
    Row row;
    const std::vector<bool> idAndName = {true, true, false, false, false};
    while (twoFields ? c.next(row, idAndName) : c.next(row)) {
        ++r.rows;
        if (memos)
            r.bytes += std::int64_t(t.readBlob(4, row[4]).size());
        r.bytes += std::int64_t(row[1].text().size());
    }
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    r.ok = true;
    return r;
}

#ifdef HAVE_PXLIB
void quiet(pxdoc_t *, int, const char *, void *) {}

Result pxlib(const std::string &path, bool memos)
{
    Result r;
    const auto t0 = std::chrono::steady_clock::now();
    pxdoc_t *doc = PX_new2(quiet, nullptr, nullptr, nullptr);
    if (PX_open_file(doc, path.c_str()) < 0)
        return r;
    const std::string mb = path.substr(0, path.size() - 2) + "MB";
    if (memos && PX_set_blob_file(doc, mb.c_str()) < 0)
        return r;
    const int n = PX_get_num_records(doc);
    for (int i = 0; i < n; ++i) {
        pxval_t **vals = PX_retrieve_record(doc, i);
        if (!vals)
            return r;
        for (int f = 0; f < PX_get_num_fields(doc); ++f) {
            const bool text = vals[f]->type == pxfAlpha || (memos && vals[f]->type == pxfMemoBLOb);
            if (!vals[f]->isnull && text) {
                r.bytes += vals[f]->value.str.len;
                doc->free(doc, vals[f]->value.str.val);
            }
            doc->free(doc, vals[f]);
        }
        doc->free(doc, vals);
        ++r.rows;
    }
    PX_close(doc);
    PX_delete(doc);
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    r.ok = true;
    return r;
}
#endif

// Runs fn in a child; the child's peak resident memory comes back with its figures.
template <typename Fn>
Result inChild(Fn fn)
{
    int fds[2];
    if (pipe(fds) != 0)
        std::abort();
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        Result r = fn();
        struct rusage ru;
        getrusage(RUSAGE_SELF, &ru);
        r.peakKb = ru.ru_maxrss;
        if (write(fds[1], &r, sizeof r) != sizeof r)
            _exit(1);
        _exit(0);
    }
    close(fds[1]);
    Result r;
    const bool got = read(fds[0], &r, sizeof r) == sizeof r;
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!got)
        r = Result();
    return r;
}

void report(const char *who, int rows, const Result &r)
{
    if (!r.ok) {
        std::printf("%-22s %7d rows: failed (crashed or refused the file)\n", who, rows);
        return;
    }
    std::printf("%-22s %7d rows: %.3f s, %10.0f rows/s, %lld text bytes, peak memory %ld KiB\n", who, rows, r.seconds,
                double(r.rows) / r.seconds, r.bytes, r.peakKb);
}

} // namespace

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

double secondsOf(const std::string &command)
{
    const auto t0 = std::chrono::steady_clock::now();
    if (std::system(command.c_str()) != 0)
        std::fprintf(stderr, "%s failed\n", command.c_str());
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Our scan against `cat` of the same .DB, in turn; each scan in a child, as cat is a process.
void versusCat(const std::string &dir, int rows, int runs)
{
    const std::string path = dir + "/SCAN" + std::to_string(rows) + ".DB";
    inChild([&] {
        makeTable(dir, rows);
        Result r;
        r.ok = true;
        return r;
    });
    const std::string cat = "cat '" + path + "' > /dev/null";
    std::vector<double> cats, scans, two, scanRatio, twoRatio;
    for (int run = -1; run < runs; ++run) {
        const double c = secondsOf(cat);
        const Result all = inChild([&] { return ours(path, false); });
        const Result some = inChild([&] { return ours(path, false, true); });
        if (run < 0 || !all.ok || !some.ok)
            continue;
        cats.push_back(c);
        scans.push_back(all.seconds);
        two.push_back(some.seconds);
        scanRatio.push_back(all.seconds / c);
        twoRatio.push_back(some.seconds / c);
    }
    if (cats.empty())
        return;
    std::printf("%d rows, %.1f MB .DB file, medians of %zu runs:\n", rows,
                double(std::filesystem::file_size(path)) / 1e6, cats.size());
    std::printf("  cat                  %.3f s\n", median(cats));
    std::printf("  scan, every field    %.3f s (%.2fx cat; target at most 3x)\n", median(scans), median(scanRatio));
    std::printf("  scan, two fields     %.3f s (%.2fx cat)\n", median(two), median(twoRatio));
}

int main(int argc, char **argv)
{
    std::vector<int> sizes;
    int catRows = 1'000'000, runs = 5;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--vs-cat" && i + 1 < argc)
            catRows = std::atoi(argv[++i]);
        else if (a == "--runs" && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else
            sizes.push_back(std::atoi(argv[i]));
    }
    if (sizes.empty())
        sizes = {10000, 100000};
    char templ[] = "/tmp/bench-paradox-XXXXXX";
    const std::string dir = mkdtemp(templ);
    for (int rows : sizes) {
        // Built in a child, so that the scans' peak memory does not include the rows.
        const std::string path = dir + "/SCAN" + std::to_string(rows) + ".DB";
        inChild([&] {
            makeTable(dir, rows);
            Result r;
            r.ok = true;
            return r;
        });
        report("ours, with memos", rows, inChild([&] { return ours(path, true); }));
        report("ours, without memos", rows, inChild([&] { return ours(path, false); }));
#ifdef HAVE_PXLIB
        report("pxlib, with memos", rows, inChild([&] { return pxlib(path, true); }));
        report("pxlib, without memos", rows, inChild([&] { return pxlib(path, false); }));
#endif
    }
    if (catRows > 0)
        versusCat(dir, catRows, runs);
    std::filesystem::remove_all(dir);
    return 0;
}
