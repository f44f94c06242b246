// Figures for the local SQL and the filter over in-memory tables of a large claim: the
// three-table join of the flood checks, a keyed UPDATE, and a filter over every row.
//   bench_db_sql [LINE_ITEMS]     (default 20000)
#include "platform/db/Filter.h"
#include "platform/db/MemoryTable.h"
#include "platform/db/Query.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

using namespace db;

namespace {

template <typename Work>
double millis(Work &&work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main(int argc, char **argv)
{
    const int lines = argc > 1 ? std::atoi(argv[1]) : 20000;
    const int areaCount = 400;
    auto est = std::make_shared<MemoryTable>(
        "Estimate.db", std::vector<FieldDef>{{"UniqueTransaction", FieldType::Long}, {"Description", FieldType::Alpha}}, 1);
    for (int e = 1; e <= 4; ++e)
        est->insertRow({e, "Estimate " + std::to_string(e)});
    auto areas = std::make_shared<MemoryTable>(
        "Areas.db", std::vector<FieldDef>{{"UniqueTransaction", FieldType::Long}, {"Description", FieldType::Alpha},
                                          {"IsRoof", FieldType::Logical}}, 1);
    for (int a = 1; a <= areaCount; ++a)
        areas->insertRow({a, "Area " + std::to_string(a), a % 10 == 0});
    auto repairs = std::make_shared<MemoryTable>(
        "Repairs.db", std::vector<FieldDef>{{"unique", FieldType::Long}, {"Estimate", FieldType::Long},
                                            {"Area", FieldType::Long}, {"scope", FieldType::Long},
                                            {"rcv", FieldType::Money}, {"Notes", FieldType::Memo}}, 1);
    for (int i = 1; i <= lines; ++i)
        repairs->insertRow({i, 1 + i % 4, 1 + i % areaCount, i % 5, i * 1.25, "note"});

    TableResolver resolver = [&](const std::string &name) -> std::shared_ptr<TableSource> {
        const std::string t = splitTableName(name).table;
        if (sameNameNoCase(t, "estimate")) return est;
        if (sameNameNoCase(t, "areas")) return areas;
        if (sameNameNoCase(t, "repairs")) return repairs;
        return nullptr;
    };

    TQuery q(resolver);
    q.SQL = {"SELECT e.Description, a.Description aname, r.\"unique\", r.rcv FROM Repairs r",
             "INNER JOIN Areas a ON (a.UniqueTransaction = r.Area) AND (a.IsRoof = FALSE)",
             "INNER JOIN Estimate e ON (e.UniqueTransaction = r.Estimate) AND (e.UniqueTransaction = :id)",
             "WHERE r.scope IN (1, 2, 3) ORDER BY e.Description, aname"};
    q.ParamByName("id").SetAsInteger(2);
    const double join = millis([&] { q.Open(); });
    std::printf("join of %d line items, %d areas: %d rows in %.1f ms\n", lines, areaCount, q.RecordCount(), join);

    q.SQL = {"UPDATE Repairs SET rcv = rcv * 2 WHERE Estimate = :id"};
    const double update = millis([&] { q.ExecSQL(); });
    std::printf("update of %d rows (keyed, in memory): %.1f ms\n", q.RowsAffected(), update);

    int matched = 0;
    const double filter = millis([&] {
        const Filter f("(Estimate = 2) and (scope <> 0) and not (rcv < 100)", repairs->fields());
        for (const Row &row : repairs->rows())
            matched += f.matches(row) ? 1 : 0;
    });
    std::printf("filter over %d rows: %d matched in %.2f ms\n", lines, matched, filter);
    return 0;
}
