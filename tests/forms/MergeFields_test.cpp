#include "forms/MergeFields.h"

#include "MountedClaim.h"

#include "Catalogue.h"
#include "DemoClaimTotals.h"
#include "forms/FormFamilyValues.h"
#include "platform/fs/NoCase.h"
#include "platform/paradox/TableWriter.h"
#include "platform/text/Cp1252.h"
#include "platform/ui/RecordingDialogs.h"

#include <QDate>
#include <QRegularExpression>

#include <fstream>
#include <gtest/gtest.h>

namespace {

using fixture::blob;
using fixture::date;
using fixture::integer;
using fixture::logical;
using fixture::number;
using fixture::text;

std::vector<fixture::Record>& rowsOf(fixture::ClaimDescription& claim, const std::string& file)
{
    for (auto& [name, rows] : claim.tables)
        if (winfs::SameNameNoCase(name, file))
            return rows;
    claim.tables.push_back({file, {}});
    return claim.tables.back().second;
}

paradox::Value dateOf(const QDate& d) { return date(d.year(), d.month(), d.day()); }

// The demo claim with invoice rows, a diary, an A.L.E. estimate and a building estimate whose
// totals are stored.
fixture::ClaimDescription mergeClaim()
{
    fixture::ClaimDescription claim = fixture::demoClaim();
    mounttest::setValue(claim.estimates[0].values, "RCV", number(1790.4));
    mounttest::setValue(claim.estimates[0].values, "ACV", number(1611.36));
    fixture::EstimateDescription ale;
    ale.values = {{"UniqueTransaction", integer(7)}, {"Description", text("Living expenses")},
                  {"EstimateType", integer(10)}, {"ApplyCoverage", logical(false)}, {"ORDeductible", logical(true)},
                  {"UserDeductible", number(1000)}, {"ACV", number(800)}, {"RCV", number(800)}};
    claim.estimates.push_back(ale);
    rowsOf(claim, "MTBill.db") = {{{"Invoiced", number(250)}, {"Owed", number(300)}, {"Paid", number(100)},
                                   {"Owed Date", date(2024, 4, 1)}, {"Paid Date", date(2024, 4, 9)}},
                                  {{"Invoiced", number(-999)}, {"Owed", number(80)}, {"Paid", number(0)},
                                   {"Owed Date", date(2024, 5, 1)}}};
    const QDate today = QDate::currentDate();
    rowsOf(claim, "MTDiary.DB") = {
        {{"Due Date", dateOf(today.addDays(-9))}, {"Completed", logical(false)}, {"Description", blob("Call insured")}},
        {{"Due Date", dateOf(today.addDays(-5))}, {"Completed", logical(true)}, {"Description", blob("Photos")}},
        {{"Due Date", dateOf(today.addDays(-2))}, {"Completed", logical(false)}, {"Description", blob("Estimate")}},
        {{"Due Date", dateOf(today.addDays(1))}, {"Completed", logical(false)}, {"Description", blob("Reinspect roof")}},
        {{"Due Date", dateOf(today.addDays(-1))}, {"Completed", logical(false)}, {"Description", blob("Later")}}};
    return claim;
}

// RPTFIELD.DB of the claims database folder with one row per case, and the field row on it.
class Catalogue {
public:
    struct Row {
        int index;
        int kind = 0;
        const char* field = "";
        const char* type = "";
        const char* table = "";
        int record = 0;
    };

    Catalogue(const std::filesystem::path& folder, const std::vector<Row>& rows)
    {
        const fixture::TableDef& def = fixture::table("RPTFIELD.DB", fixture::Place::DatabaseFolder);
        std::vector<paradox::Row> out;
        int n = 0;
        for (const Row& r : rows)
            out.push_back(fixture::makeRow(def, {{"FieldName", text(QStringLiteral("F%1").arg(++n, 3, 10, QChar(u'0')).toStdString())},
                                                 {"UniqueIndex", integer(r.index)}, {"FieldKind", integer(r.kind)},
                                                 {"DatabaseField", text(r.field)}, {"DatabaseFieldType", text(r.type)},
                                                 {"Table", text(r.table)}, {"Record", integer(r.record)},
                                                 {"FieldCode", text("C" + std::to_string(n))}}));
        paradox::TableWriter::create((folder / "RPTFIELD.DB").string(), def.desc(), out);
        table.SetDatabaseName(folder.string());
        table.SetTableName("RPTFIELD.DB");
        table.Open();
    }

    std::string value(int row)
    {
        table.First();
        for (int i = 0; i < row; ++i)
            table.Next();
        std::string text;
        GetMergeFieldValue(table, ClaimsTable, text);
        return text;
    }

    db::TTable table;
};

TEST(MergeFields, ValuesByKindAndComputedIndex)
{
    const fixture::ClaimDescription description = mergeClaim();
    const fixture::ClaimDescription demo = fixture::demoClaim();
    const fixture::DemoClaimFigures figures = fixture::totalClaim(demo);
    // The building's stored lines replaced above; what the recalculation charges on top stays.
    const fixture::Record& stored = demo.estimates[0].values;
    auto storedAmount = [&](const char* name) {
        for (const auto& [field, v] : stored)
            if (field == name)
                return v.number();
        return 0.0;
    };
    const double onTopRCV = figures.building.rcv - storedAmount("RCV");
    const double onTopACV = figures.building.acv - storedAmount("ACV");
    auto m = [](double v) { return forms::FormMoney(v); };
    mounttest::MountedClaim claim(description);
    claim.claims.FieldByName("Primary Ins Street").SetAsString("12 Elm Street\r\n\r\nUnit 4");
    claim.claims.FieldByName("Secondary Ins Street").SetAsString("\r\nRear house");
    ui::RecordingDialogs dialogs;
    BeginMergeRun();
    const QDate today = QDate::currentDate();
    struct Case {
        Catalogue::Row row;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {{1}, text::fromQString(today.toString("M/d/yyyy"))},
        {{239}, "Dana R. Harmon"},
        {{240}, "Harmon, Dana R."},
        {{346}, "Springfield, IL 62704"},
        {{245}, "12 Elm Street, Unit 4"},          // an empty line between is left out
        {{250}, ", Rear house"},                    // an empty first line still separates
        {{69}, "Prairie Mutual"},
        {{216}, "Chris Okafor"},
        {{203}, "Peoria, IL 61602"},
        {{204}, "309-555-0100"},
        {{140}, m(1790.4 + onTopRCV)},             // building RCV, by number as TAG140 names it
        {{169}, m(1611.36 + onTopACV)},
        {{141}, "$640.00"},                        // the detached garage
        {{146}, "$0.00"},                          // A.L.E.: no limit, ACV 800 less 1000 deductible
        {{186}, "$800.00"},
        {{154}, "$250.00"},                        // 250 and -999 (as 0)
        {{152}, "$100.00"},                        // rows 1 to 3 of two rows: the third is absent
        {{156}, "$380.00"},
        {{163}, "$280.00"},
        {{160, 0, "", "", "", 1}, "$80.00"},
        {{161, 0, "", "", "", 4}, "$0.00"},        // a row past the last is absent
        {{147, 0, "Owed", "", "", 1}, "$80.00"},
        {{164, 0, "Owed", "", "", 3}, "$0.00"},
        {{147, 0, "NoSuchField"}, ""},
        {{453}, "4/1/2024"},
        {{451}, "5/1/2024"},
        {{456}, ""},
        {{267}, "2"},                              // two open entries overdue before the stop
        {{264}, text::fromQString(today.addDays(1).toString("M/d/yyyy"))},
        {{266}, "Reinspect roof"},
        {{490}, "$250,000.00"},
        {{496}, m(figures.building.rcv)},
        {{511}, m(figures.aps.limit)},             // the A.P.S. row of the statement of loss
        {{594}, m(figures.building.payableNow() + figures.aps.payableNow() + figures.contents.payableNow() +
                  figures.ale.payableNow())},
        {{252}, "error"},                          // no such computed value
        {{12345}, "error"},
        {{239, 4}, "error"},
        {{239, 7}, "error"},
        {{1, 1, "PolicyNumber"}, "HO-558812"},
        {{1, 1, "Carrier", "alpha"}, "Prairie Mutual"},
        {{1, 1, "NoSuchField"}, ""},
        {{1, 2, "Owed", "currency", "MTBill.db", 1}, "$80.00"},
        {{1, 2, "Owed Date", "", "MTBill.db", 0}, "4/1/2024"},
        {{1, 2, "Owed", "CURRENCY", "MTBill.db", 2}, ""},   // past the last row: absent
    };
    std::vector<Catalogue::Row> rows;
    for (const Case& c : cases)
        rows.push_back(c.row);
    rows.push_back({2});   // the current time, checked by its form below
    Catalogue catalogue(claim.databaseFolder, rows);
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(catalogue.value(int(i)), cases[i].expected) << "index " << cases[i].row.index << " kind " << cases[i].row.kind;
    // The current time in the long time format, without a zone name: "3:04:05 PM".
    const std::string now = catalogue.value(int(cases.size()));
    const QRegularExpression longTime(QStringLiteral("^([1-9]|1[0-2]):[0-5][0-9]:[0-5][0-9] [AP]M$"));
    EXPECT_TRUE(longTime.match(QString::fromStdString(now)).hasMatch()) << now;
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.messages[0].text;
}

TEST(MergeFields, AMissingFileIsZeroButAFailedReadPrintsNothingAndIsReportedOnce)
{
    fixture::ClaimDescription description = mergeClaim();
    mounttest::MountedClaim claim(description);
    Catalogue catalogue(claim.databaseFolder, {{140}, {143}, {490}, {594}});
    ui::RecordingDialogs dialogs;
    BeginMergeRun();

    // Without the files: 0 as money.
    for (const char* name : {"Sol.db", "Estimate.db"})
        if (const auto path = winfs::ResolveNoCase(claim.claimFolder, name))
            std::filesystem::remove(*path);
    EXPECT_EQ(catalogue.value(0), "$0.00");
    EXPECT_EQ(catalogue.value(2), "$0.00");
    EXPECT_TRUE(dialogs.messages.empty());

    // Files that cannot be read: empty, one box for the run.
    for (const char* name : {"Sol.db", "Estimate.db"})
        std::ofstream(claim.claimFolder / name, std::ios::binary) << "not a table";
    EXPECT_EQ(catalogue.value(0), "");
    EXPECT_EQ(catalogue.value(1), "");
    EXPECT_EQ(catalogue.value(2), "");
    EXPECT_EQ(catalogue.value(3), "");
    EXPECT_EQ(dialogs.messages.size(), 1u);
    BeginMergeRun();
    EXPECT_EQ(catalogue.value(1), "");
    EXPECT_EQ(dialogs.messages.size(), 2u);
}

TEST(MergeFields, TheComputedTableHoldsEveryIndexOnce)
{
    const std::vector<int> indexes = ComputedMergeIndexes();
    EXPECT_EQ(indexes.size(), 378u);
    EXPECT_EQ(indexes.front(), 1);
    EXPECT_EQ(indexes.back(), 606);
    for (int missing : {0, 3, 252, 607})
        EXPECT_FALSE(std::binary_search(indexes.begin(), indexes.end(), missing)) << missing;
}

}  // namespace
