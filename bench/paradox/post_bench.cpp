// Posts single-row edits to a shared table the way a dataset does: for each post a writer is
// opened (lock, recovery check), the row is found by its key, updated and the writer closed.
// Half of the posts change only plain fields, a quarter give a memo new text, a quarter
// change the indexed Name field (which takes the path that rewrites the table). Prints the
// spread of the times of each kind (median, 90th percentile, worst). With FULL 1 every post
// goes with a second row taken out and put back in the same change, which makes it write the
// table anew, as every post did before updates were written in place.
//   bench_paradox_post [ROWS] [POSTS] [FULL]
#include <algorithm>
#include <chrono>
#include <vector>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <unistd.h>

#include "platform/paradox/Table.h"
#include "platform/paradox/TableWriter.h"

using namespace paradox;

namespace {

double since(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

Row makeRow(int i)
{
    return {Value::integer(i), Value::text("Claim " + std::to_string(i)), Value::number(i * 1.25),
            Value::blobData(std::string(std::size_t(50 + i % 300), char('a' + i % 26)))};
}

// One post per call: `kind` 0 plain field, 1 new memo text, 2 indexed field.
bool full = false;

void post(const std::string &path, int id, int kind, int n)
{
    TableWriter w(path);
    const auto pos = w.find({Value::integer(id)});
    if (!pos) {
        std::fprintf(stderr, "row %d not found\n", id);
        std::exit(1);
    }
    Row r = w.table().row(*pos);
    if (kind == 0)
        r[2] = Value::number(-1.0 * n);
    else if (kind == 1)
        r[3] = Value::blobData("edited " + std::to_string(n) + std::string(std::size_t(40 + n % 200), 'e'));
    else
        r[1] = Value::text("Renamed " + std::to_string(n));
    if (!full) {
        w.update(*pos, r);
        return;
    }
    const std::size_t other = *pos == 0 ? 1 : 0;
    w.apply({{TableWriter::Change::Kind::Update, *pos, r},
             {TableWriter::Change::Kind::Delete, other, {}},
             {TableWriter::Change::Kind::Insert, 0, w.table().row(other)}});
}

} // namespace

int main(int argc, char **argv)
{
    const int rows = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int posts = argc > 2 ? std::atoi(argv[2]) : 1000;
    full = argc > 3 && std::atoi(argv[3]) != 0;
    char templ[] = "/tmp/bench-paradox-post-XXXXXX";
    const std::string dir = mkdtemp(templ);
    const std::string path = dir + "/POST.DB";
    TableSpec desc;
    desc.fields = {makeField("Id", FieldType::Long), makeField("Name", FieldType::Alpha, 30),
                   makeField("Amount", FieldType::Money), makeField("Notes", FieldType::Memo, 10)};
    desc.keyFieldCount = 1;
    desc.blockSize = 4096;
    desc.secondaryIndexes = {{"Name", {"Name"}, false, false}};
    std::vector<Row> data;
    for (int i = 0; i < rows; ++i)
        data.push_back(makeRow(i));
    TableWriter::create(path, desc, data);

    std::mt19937 rng(7);
    std::vector<double> byKind[3];
    const auto t0 = std::chrono::steady_clock::now();
    for (int n = 0; n < posts; ++n) {
        const int kind = n % 4 == 3 ? 2 : n % 4 == 2 ? 1 : 0;
        const auto p0 = std::chrono::steady_clock::now();
        post(path, int(rng() % std::uint32_t(rows)), kind, n);
        byKind[kind].push_back(since(p0));
    }
    const double all = since(t0);
    std::printf("%d single-row posts on a %d-row shared table%s: %.2f s, %.2f ms per post\n", posts, rows,
                full ? " (every post rewrites the table)" : "", all, 1000 * all / posts);
    const char *names[3] = {"plain field", "new memo text", "indexed field (full rewrite)"};
    for (int k = 0; k < 3; ++k) {
        std::vector<double> &v = byKind[k];
        if (v.empty())
            continue;
        std::sort(v.begin(), v.end());
        double sum = 0;
        for (double x : v)
            sum += x;
        std::printf("  %-30s %4zu posts: median %.2f ms, 90%% under %.2f ms, worst %.2f ms, mean %.2f ms\n", names[k],
                    v.size(), 1000 * v[v.size() / 2], 1000 * v[v.size() * 9 / 10], 1000 * v.back(), 1000 * sum / double(v.size()));
    }
    const Table t(path);
    std::printf("table now holds %u rows\n", t.info().recordCount);
    std::filesystem::remove_all(dir);
    return 0;
}
