#include "platform/db/DbError.h"
#include "platform/db/MemoryTable.h"
#include "platform/db/Query.h"

#include <gtest/gtest.h>

#include <map>

using namespace db;

namespace {

// Tables of a folder, found the way a session finds them: any case, with or without ".db",
// and under the alias QJVCLAIMSDB.
struct Folder {
    std::map<std::string, std::shared_ptr<MemoryTable>> tables;   // by lower-case name

    std::shared_ptr<MemoryTable> add(const std::string &name, std::vector<FieldDef> fields, int keys = 0)
    {
        auto t = std::make_shared<MemoryTable>(name + ".db", std::move(fields), keys);
        std::string key = name;
        for (char &c : key)
            c = char(std::tolower((unsigned char)c));
        tables[key] = t;
        return t;
    }

    TableResolver resolver()
    {
        return [this](const std::string &name) -> std::shared_ptr<TableSource> {
            const TableName n = splitTableName(name);
            if (!n.alias.empty() && !sameNameNoCase(n.alias, "QJVCLAIMSDB"))
                return nullptr;
            std::string key = n.table;
            for (char &c : key)
                c = char(std::tolower((unsigned char)c));
            const auto it = tables.find(key);
            return it == tables.end() ? nullptr : it->second;
        };
    }
};

std::vector<std::string> column(TQuery &q, const char *field)
{
    std::vector<std::string> out;
    for (q.First(); !q.Eof(); q.Next())
        out.push_back(q.FieldByName(field).IsNull() ? "<null>" : q.FieldByName(field).AsString());
    return out;
}

std::vector<std::string> column(const MemoryTable &t, int field)
{
    std::vector<std::string> out;
    for (const Row &row : t.rows())
        out.push_back(row[std::size_t(field)].isNull() ? "<null>" : toText(row[std::size_t(field)]));
    return out;
}

using Strings = std::vector<std::string>;

std::shared_ptr<MemoryTable> printItems(Folder &f)
{
    auto t = f.add("PGTI", {{"PGTID", FieldType::Long}, {"Item", FieldType::Short},
                            {"Description", FieldType::Alpha, 60}, {"PrtType", FieldType::Long},
                            {"StoredOptions", FieldType::Memo}},
                   2);
    t->insertRow({1, 1, "Cover", 3, "[Opts]\r\nA=1"});
    t->insertRow({1, 2, "Estimate", 7, Variant()});
    t->insertRow({2, 1, "Photos", 9, "x"});
    t->insertRow({3, 1, "Invoice", 4, Variant()});
    t->insertRow({2, 2, "Sketch", 11, Variant()});
    return t;
}

} // namespace

TEST(Query, SelectsWithABoundParameterAndReadsTypedFields)
{
    Folder f;
    printItems(f);
    TQuery q(f.resolver());
    q.SQL = {"SELECT * FROM PGTI", "  WHERE PGTID = :id"};
    q.ParamByName("ID").SetAsInteger(1);
    q.Open();
    ASSERT_TRUE(q.Active());
    EXPECT_EQ(q.RecordCount(), 2);
    EXPECT_EQ(q.FieldCount(), 5);
    EXPECT_EQ(q.FieldByName("description").DataType(), FieldType::Alpha);
    EXPECT_EQ(q.FieldByName("item").DataType(), FieldType::Short);
    EXPECT_EQ(q.FieldByName("storedoptions").DataType(), FieldType::Memo);
    EXPECT_EQ(q.FieldByName("Description").AsString(), "Cover");
    EXPECT_EQ(q.FieldByName("PrtType").AsInteger(), 3);
    EXPECT_EQ(q.FieldByName("StoredOptions").AsString(), "[Opts]\r\nA=1");
    EXPECT_TRUE(q.Bof());
    q.Next();
    EXPECT_FALSE(q.Eof());
    EXPECT_TRUE(q.FieldByName("StoredOptions").IsNull());
    EXPECT_EQ(q.FieldByName("StoredOptions").AsString(), "");
    q.Next();
    EXPECT_TRUE(q.Eof());
    EXPECT_EQ(q.FieldByName("Description").AsString(), "Estimate");   // stays on the last row
    EXPECT_EQ(q.FindField("nope"), nullptr);
    EXPECT_THROW(q.FieldByName("nope"), EDatabaseError);

    q.ParamByName("id").SetAsInteger(99);
    q.Open();
    EXPECT_TRUE(q.Eof());
    EXPECT_TRUE(q.Bof());
    EXPECT_EQ(q.RecordCount(), 0);
    EXPECT_TRUE(q.FieldByName("Description").IsNull());
}

TEST(Query, FindsTablesByEveryNameFormWithoutRegardToCase)
{
    const char *forms[] = {
        "SELECT Description FROM PGTI WHERE PGTID = :id ORDER BY Item",
        "select description from pgti where pgtid = :ID order by item",
        "SELECT Description FROM \"pgti.db\" WHERE PGTID = :id ORDER BY Item",
        "SELECT Description FROM \"PGTI.DB\" p WHERE p.PGTID = :id ORDER BY p.Item",
        "SELECT p.Description FROM pgti.db p WHERE p.PGTID = :id ORDER BY p.Item",
        "SELECT Description FROM :QJVCLAIMSDB:PGTI.db WHERE PGTID = :id ORDER BY Item",
        "SELECT Description FROM \":qjvclaimsdb:pgti\" WHERE PGTID = :id ORDER BY Item",
    };
    Folder f;
    printItems(f);
    for (const char *sql : forms) {
        SCOPED_TRACE(sql);
        TQuery q(f.resolver());
        q.SQL = {sql};
        q.ParamByName("id").SetAsInteger(2);
        q.Open();
        EXPECT_EQ(column(q, "DESCRIPTION"), (Strings{"Photos", "Sketch"}));
    }
    TQuery q(f.resolver());
    q.SQL = {"SELECT * FROM :OTHER:PGTI"};
    EXPECT_THROW(q.Open(), EDatabaseError);
}

TEST(Query, DeletesRowsOfACompositeKeyWhilePositionsMove)
{
    Folder f;
    auto items = printItems(f);
    TQuery q(f.resolver());
    q.SQL = {"DELETE FROM PGTI", "  WHERE PGTID = :id"};
    q.ParamByName("id").SetAsInteger(2);
    q.ExecSQL();
    EXPECT_EQ(q.RowsAffected(), 2);
    EXPECT_EQ(column(*items, 2), (Strings{"Cover", "Estimate", "Invoice"}));

    // Every other row: each delete moves the rows after it one place up.
    q.SQL = {"DELETE FROM PGTI WHERE Item = 1"};
    q.ExecSQL();
    EXPECT_EQ(q.RowsAffected(), 2);
    EXPECT_EQ(column(*items, 2), (Strings{"Estimate"}));
}

TEST(Query, DeletesEqualRowsOfATableWithoutKey)
{
    Folder f;
    auto log = f.add("Log", {{"Code", FieldType::Long}, {"Text", FieldType::Alpha, 10}});
    for (int code : {1, 2, 1, 1, 3})
        log->insertRow({code, "same"});
    TQuery q(f.resolver());
    q.SQL = {"DELETE FROM Log WHERE Code = 1"};
    q.ExecSQL();
    EXPECT_EQ(q.RowsAffected(), 3);
    EXPECT_EQ(column(*log, 0), (Strings{"2", "3"}));
}

TEST(Query, ResetsClaimVersionsWithDateParameters)
{
    Folder f;
    auto claims = f.add("Claims", {{"ClaimID", FieldType::Alpha, 20}, {"SRVClaimID", FieldType::Long},
                                   {"CLVersion", FieldType::Long}, {"CLVerDate", FieldType::Timestamp}},
                        1);
    claims->insertRow({"A", Variant(), Variant(), Variant()});          // all three null
    claims->insertRow({"B", 5, Variant(), Variant()});                  // only the second update
    claims->insertRow({"C", 7, 0, Variant()});                          // likewise
    claims->insertRow({"D", 8, 2, QDateTime(QDate(2020, 3, 1), QTime(9, 0))});   // neither

    const QDateTime now(QDate(2026, 12, 14), QTime(13, 5, 9));
    TQuery q(f.resolver());
    q.SQL = {"UPDATE Claims SET SRVClaimID = 0, CLVersion = 1, CLVerDate = :now",
             "WHERE SRVClaimID IS NULL AND CLVersion IS NULL AND CLVerDate IS NULL"};
    q.ParamByName("now").SetAsDateTime(now);
    q.ExecSQL();
    EXPECT_EQ(q.RowsAffected(), 1);

    q.SQL = {"UPDATE \"Claims.db\" SET CLVersion = 1, CLVerDate = :today",
             "WHERE (CLVersion = 0 OR CLVersion IS NULL) AND CLVerDate IS NULL"};
    q.ParamByName("today").SetAsDate(now.date());
    q.ExecSQL();
    EXPECT_EQ(q.RowsAffected(), 2);

    EXPECT_EQ(column(*claims, 1), (Strings{"0", "5", "7", "8"}));
    EXPECT_EQ(column(*claims, 2), (Strings{"1", "1", "1", "2"}));
    EXPECT_EQ(claims->rows()[0][3], Variant(now));
    EXPECT_EQ(claims->rows()[1][3], Variant(QDateTime(now.date(), QTime(0, 0))));
    EXPECT_EQ(claims->rows()[3][3], Variant(QDateTime(QDate(2020, 3, 1), QTime(9, 0))));

    // Dates compare and sort in time order, and come back as dates.
    q.SQL = {"SELECT ClaimID, CLVerDate FROM Claims WHERE CLVerDate >= :from ORDER BY CLVerDate DESC, ClaimID"};
    q.ParamByName("from").SetAsDate(QDate(2026, 12, 14));
    q.Open();
    EXPECT_EQ(column(q, "ClaimID"), (Strings{"A", "B", "C"}));
    q.First();
    EXPECT_EQ(q.FieldByName("CLVerDate").DataType(), FieldType::Timestamp);
    EXPECT_EQ(q.FieldByName("CLVerDate").AsDateTime(), now);
}

TEST(Query, UpdatesLogicalAndNullConditions)
{
    Folder f;
    auto est = f.add("Estimate", {{"UniqueTransaction", FieldType::Long}, {"NewSTMethod", FieldType::Long},
                                  {"UseRate", FieldType::Logical}, {"EstimateType", FieldType::Long}},
                     1);
    est->insertRow({1, Variant(), true, 9});
    est->insertRow({2, 0, false, 9});
    est->insertRow({3, 3, true, 9});
    est->insertRow({4, Variant(), true, 2});
    est->insertRow({5, Variant(), Variant(), 9});
    TQuery q(f.resolver());
    q.SQL = {"UPDATE Estimate SET NewSTMethod = 2",
             "WHERE (NewSTMethod IS NULL OR NewSTMethod = 0) AND UseRate = TRUE AND EstimateType = 9"};
    q.ExecSQL();
    EXPECT_EQ(q.RowsAffected(), 1);
    q.SQL = {"UPDATE Estimate SET NewSTMethod = 4",
             "WHERE (NewSTMethod IS NULL OR NewSTMethod = 0) AND UseRate = FALSE AND EstimateType = 9"};
    q.ExecSQL();
    EXPECT_EQ(q.RowsAffected(), 1);
    EXPECT_EQ(column(*est, 1), (Strings{"2", "4", "3", "<null>", "<null>"}));

    auto items = f.add("Items", {{"Code", FieldType::Alpha, 10}, {"LifeExpectancy", FieldType::Alpha, 10},
                                 {"PrintLifeExpectancy", FieldType::Logical}},
                       1);
    items->insertRow({"a", Variant(), Variant()});
    items->insertRow({"b", "10 yr", Variant()});
    q.SQL = {"UPDATE Items SET LifeExpectancy = '', PrintLifeExpectancy = FALSE",
             "WHERE LifeExpectancy IS NULL AND PrintLifeExpectancy IS NULL"};
    q.ExecSQL();
    EXPECT_EQ(items->rows()[0], (Row{"a", "", false}));
    EXPECT_EQ(items->rows()[1], (Row{"b", "10 yr", Variant()}));
}

TEST(Query, MovesTemplatesByKeyWithSubqueries)
{
    Folder f;
    auto groups = f.add("Rpttmpgr", {{"Group Index", FieldType::Long}, {"Group Name", FieldType::Alpha, 30}}, 1);
    groups->insertRow({1, "Mine"});
    groups->insertRow({2, "Standard"});
    auto templates = f.add("Rpttmpl2", {{"TemplateGroupIndex", FieldType::Long},
                                        {"TemplateName", FieldType::Alpha, 40},
                                        {"Contents", FieldType::FmtMemo}},
                           2);
    templates->insertRow({2, "Letter", QByteArray("std")});
    templates->insertRow({7, "Letter", QByteArray("\x00\x01rtf", 5)});   // group 7 is gone
    templates->insertRow({7, "Memo", Variant()});
    templates->insertRow({1, "Letter", Variant()});

    const char *orphan = "NOT EXISTS (SELECT 1 FROM Rpttmpgr g WHERE g.\"Group Index\" = t.TemplateGroupIndex)";
    TQuery q(f.resolver());
    q.SQL = {"UPDATE Rpttmpl2 AS t SET TemplateName = substr(trim(CAST(TemplateGroupIndex AS TEXT)), 1, 10) || ':' || TemplateName",
             std::string("WHERE ") + orphan,
             "  AND TemplateName IN (SELECT s.TemplateName FROM Rpttmpl2 s WHERE s.TemplateGroupIndex = 2)"};
    q.ExecSQL();
    EXPECT_EQ(q.RowsAffected(), 1);
    q.SQL = {"UPDATE Rpttmpl2 AS t SET TemplateGroupIndex = 2", std::string("WHERE ") + orphan};
    q.ExecSQL();
    EXPECT_EQ(q.RowsAffected(), 2);

    EXPECT_EQ(column(*templates, 0), (Strings{"1", "2", "2", "2"}));
    EXPECT_EQ(column(*templates, 1), (Strings{"Letter", "7:Letter", "Letter", "Memo"}));
    // The blob the update did not set is written back as it was.
    EXPECT_EQ(templates->rows()[1][2], Variant(QByteArray("\x00\x01rtf", 5)));
}

TEST(Query, SumsAndCountsAreTypedFromTheirValues)
{
    Folder f;
    auto sub = f.add("SubEst", {{"UniqueTransaction", FieldType::AutoInc}, {"EstimateID", FieldType::Long},
                                {"SubEstimateType", FieldType::Long}, {"rcv", FieldType::Money},
                                {"acv", FieldType::Money}},
                     1);
    sub->insertRow({Variant(), 7, 1, 100.25, 80.0});
    sub->insertRow({Variant(), 7, 2, 999.0, 999.0});
    sub->insertRow({Variant(), 7, 3, 10.0, Variant()});
    sub->insertRow({Variant(), 8, 1, 1.0, 1.0});
    TQuery q(f.resolver());
    q.SQL = {"SELECT SUM(rcv) s_rcv, SUM(acv) AS s_acv, COUNT(*) n FROM SubEst",
             "WHERE EstimateID = :id AND SubEstimateType <> 2"};
    q.ParamByName("id").SetAsInteger(7);
    q.Open();
    EXPECT_DOUBLE_EQ(q.FieldByName("S_RCV").AsFloat(), 110.25);
    EXPECT_DOUBLE_EQ(q.FieldByName("s_acv").AsFloat(), 80.0);
    EXPECT_EQ(q.FieldByName("s_rcv").DataType(), FieldType::Number);
    EXPECT_EQ(q.FieldByName("n").DataType(), FieldType::Long);
    EXPECT_EQ(q.FieldByName("n").AsInteger(), 2);

    // With no rows to add up the sums are null, which reads as 0.
    q.ParamByName("id").SetAsInteger(99);
    q.Open();
    EXPECT_TRUE(q.FieldByName("s_rcv").IsNull());
    EXPECT_EQ(q.FieldByName("s_rcv").AsFloat(), 0.0);
    EXPECT_EQ(q.FieldByName("n").AsInteger(), 0);
}

TEST(Query, RunsTheGypsumJoinAndJoinsItsResultWithATableOfAnotherFolder)
{
    Folder claim;
    auto est = claim.add("Estimate", {{"UniqueTransaction", FieldType::Long}, {"EstimateType", FieldType::Long},
                                      {"Description", FieldType::Alpha, 40}},
                         1);
    est->insertRow({10, 2, "Main House"});
    est->insertRow({11, 2, "Garage"});
    auto areas = claim.add("Areas", {{"UniqueTransaction", FieldType::Long}, {"Description", FieldType::Alpha, 40},
                                     {"Length", FieldType::Number}, {"Width", FieldType::Number},
                                     {"Height", FieldType::Number}, {"VaultHeight", FieldType::Number},
                                     {"IsVaulted", FieldType::Logical}, {"IsElevation", FieldType::Logical},
                                     {"IsRoof", FieldType::Logical}},
                           1);
    areas->insertRow({100, "Kitchen", 12.0, 10.0, 8.0, 0.0, false, false, false});
    areas->insertRow({101, "Attic", 12.0, 10.0, 8.0, 0.0, false, false, true});   // a roof
    areas->insertRow({102, "Bath", 8.0, 6.0, 8.0, 0.0, false, false, false});
    auto repairs = claim.add("Repairs", {{"unique", FieldType::Long}, {"Estimate", FieldType::Long},
                                         {"Area", FieldType::Long}, {"scope", FieldType::Long},
                                         {"Name", FieldType::Alpha, 40}, {"waste", FieldType::Number},
                                         {"quantity", FieldType::Number}, {"height", FieldType::Number},
                                         {"walls", FieldType::Number}, {"uctotal", FieldType::Money},
                                         {"rcv", FieldType::Money}, {"depreciation", FieldType::Money},
                                         {"uom", FieldType::Alpha, 4}, {"uomcode", FieldType::Short},
                                         {"LastTreeIndex", FieldType::Long}},
                             1);
    auto line = [&](int unique, int area, int scope, double height, double walls) {
        repairs->insertRow({unique, 10, area, scope, "Drywall", 0.1, 100.0, height, walls, 2.5, 250.0,
                            10.0, "SF", 1, 0});
    };
    line(1, 100, 1, 8.0, 50.0);
    line(2, 102, 2, 9.0, 50.0);
    line(3, 101, 1, 8.0, 50.0);        // roof area: left out
    line(4, 100, 4, 8.0, 50.0);        // scope 4: left out
    line(150000, 100, 1, 8.0, 50.0);   // inside the excluded range
    line(250000, 102, 3, 8.0, 50.0);

    const std::vector<std::string> sql = {
        "SELECT e.\"estimatetype\", e.\"uniquetransaction\" EstimateId, e.\"Description\",",
        "       a4.\"description\" aname, a4.\"Length\", a4.\"Width\", a4.\"Height\", a4.\"VaultHeight\", a4.\"IsVaulted\", ",
        "       r.\"unique\" RUnique, r.\"scope\", r.\"Name\" rname, r.\"waste\", r.\"quantity\", r.\"height\" repheight,",
        "       r.\"walls\", r.\"uctotal\", r.\"rcv\", r.\"depreciation\", r.\"uom\", r.\"uomcode\",",
        "       r.\"LastTreeIndex\"",
        "FROM Repairs r",
        "Inner Join Areas A4 On (A4.\"UniqueTransaction\" = r.\"Area\") AND ",
        "                       (a4.\"IsElevation\" = False) AND ",
        "                       (a4.\"IsRoof\" = False)",
        "Inner Join Estimate E On ((E.\"uniquetransaction\" = r.\"Estimate\") AND",
        "                          (E.\"UniqueTransaction\" = :estimate) )",
        "WHERE",
        " ((r.\"scope\" = 1 OR r.\"scope\" = 2 OR r.\"scope\" = 3) AND",
        "  ((r.\"unique\" < 100000) or (r.\"unique\" > 200000)) )",
        "ORDER by  e.\"Description\", aname"};
    TQuery q(claim.resolver());
    q.SQL = sql;
    q.ParamByName("estimate").SetAsInteger(10);
    q.Open();
    EXPECT_EQ(column(q, "RUnique"), (Strings{"2", "250000", "1"}));   // Bath before Kitchen
    q.First();
    EXPECT_EQ(q.FieldByName("aname").AsString(), "Bath");
    EXPECT_EQ(q.FieldByName("EstimateId").DataType(), FieldType::Long);
    EXPECT_EQ(q.FieldByName("IsVaulted").DataType(), FieldType::Logical);
    EXPECT_FALSE(q.FieldByName("IsVaulted").AsBoolean());
    EXPECT_DOUBLE_EQ(q.FieldByName("repheight").AsFloat(), 9.0);

    auto gypsum = std::make_shared<MemoryTable>(
        "FloodGypsum.db", std::vector<FieldDef>{{"RUnique", FieldType::Long}, {"Rscope", FieldType::Long}}, 2);
    gypsum->insertRow({1, 1});
    gypsum->insertRow({2, 3});   // scope differs
    gypsum->insertRow({250000, 3});
    TQuery joined;
    joined.AddTable("Query1", q.ResultTable("Query1"));
    joined.AddTable("xTable1", gypsum);
    joined.SQL = {"SELECT query1.*", "FROM query1, xTable1", "where (query1.RUnique = xTable1.RUnique) AND",
                  "          (query1.scope = xTable1.Rscope)"};
    joined.Open();
    EXPECT_EQ(column(joined, "RUnique"), (Strings{"250000", "1"}));
    EXPECT_EQ(joined.FieldByName("walls").AsFloat(), 50.0);
}

TEST(Query, InsertsUpdatesAndDeletesThroughCachedUpdateStatements)
{
    Folder f;
    auto cats = f.add("DiagLibCat", {{"Unique", FieldType::AutoInc}, {"Name", FieldType::Alpha, 30},
                                     {"UserID", FieldType::Long}, {"OrderNo", FieldType::Long},
                                     {"VersionID", FieldType::Long}},
                      1);
    TQuery q(f.resolver());
    q.SQL = {"insert into DiagLibCat (Name, UserID, OrderNo, VersionID)",
             "values (:Name, :UserID, :OrderNo, :VersionID)"};
    for (const char *name : {"Walls", "roofs", "Decks"}) {
        q.ParamByName("Name").SetAsString(name);
        q.ParamByName("UserID").SetAsInteger(4);
        q.ParamByName("OrderNo").Clear();
        q.ParamByName("VersionID").SetAsInteger(2);
        q.ExecSQL();
        EXPECT_EQ(q.RowsAffected(), 1);
    }
    EXPECT_EQ(column(*cats, 0), (Strings{"1", "2", "3"}));

    q.SQL = {"update DiagLibCat set Name = :Name, UserID = :UserID, OrderNo = :OrderNo",
             "where \"Unique\" = :OLD_Unique"};
    q.ParamByName("Name").SetAsString("Roofs");
    q.ParamByName("OLD_Unique").SetAsInteger(2);
    q.ParamByName("OrderNo").SetAsInteger(1);
    q.ExecSQL();
    EXPECT_EQ(q.RowsAffected(), 1);

    q.SQL = {"delete from DiagLibCat where \"Unique\" = :OLD_Unique"};
    q.ParamByName("OLD_Unique").SetAsInteger(1);
    q.ExecSQL();

    q.SQL = {"SELECT * FROM DiagLibCat WHERE UserID = :uid ORDER BY Name"};
    q.ParamByName("uid").SetAsInteger(4);
    q.Open();
    EXPECT_EQ(column(q, "Name"), (Strings{"Decks", "Roofs"}));
    EXPECT_EQ(column(q, "OrderNo"), (Strings{"<null>", "1"}));
    EXPECT_EQ(column(q, "Unique"), (Strings{"3", "2"}));
}

TEST(Query, TextComparesWithCaseAndUpperFoldsEveryLetter)
{
    Folder f;
    auto t = f.add("Claims", {{"Name", FieldType::Alpha, 20}});
    for (const char *name : {"Smith", "smythe", "\xe9lise", "Jones"})   // cp1252 e-acute
        t->insertRow({name});
    TQuery q(f.resolver());
    q.SQL = {"SELECT Name FROM Claims WHERE Name LIKE 'S%' ORDER BY Name"};
    q.Open();
    EXPECT_EQ(column(q, "Name"), (Strings{"Smith"}));
    q.SQL = {"SELECT Name FROM Claims WHERE UPPER(Name) LIKE 'SM%' ORDER BY Name"};
    q.Open();
    EXPECT_EQ(column(q, "Name"), (Strings{"Smith", "smythe"}));
    q.SQL = {"SELECT UPPER(Name) AS u FROM Claims WHERE Name = :n"};
    q.ParamByName("n").SetAsString("\xe9lise");
    q.Open();
    EXPECT_EQ(column(q, "u"), (Strings{"\xc9LISE"}));
    q.SQL = {"SELECT Name FROM Claims WHERE Name = 'smith'"};
    q.Open();
    EXPECT_EQ(q.RecordCount(), 0);
}

TEST(Query, ReportsStatementErrorsAsDatabaseErrors)
{
    Folder f;
    printItems(f);
    const struct { std::vector<std::string> sql; } cases[] = {
        {{"SELECT * FROM Nowhere"}},
        {{"SELECT * FROM PGTI WHERE"}},
        {{"SELECT Nope FROM PGTI"}},
        {{"SELECT * FROM PGTI WHERE PGTID = :unset"}},                // no value given
        {{"SELECT * FROM PGTI WHERE PGTID = ?"}},                     // unnamed parameter
        {{"DELETE FROM PGTI; DELETE FROM PGTI"}},                     // one statement only
        {{"UPDATE PGTI SET Item = 'many'"}},                          // not a number
        {{"UPDATE PGTI SET Item = 70000"}},                           // beyond a short
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sql.front());
        TQuery q(f.resolver());
        q.SQL = c.sql;
        EXPECT_THROW(q.ExecSQL(), EDatabaseError);
    }
    TQuery q(f.resolver());
    q.SQL = {"SELECT * FROM PGTI WHERE PGTID = :id"};
    EXPECT_THROW(q.ParamByName("other"), EDatabaseError);
    EXPECT_THROW(q.FieldByName("PGTID"), EDatabaseError);   // not open
}

TEST(Query, PassesEngineErrorsOfTableWritesThrough)
{
    Folder f;
    auto items = printItems(f);
    TQuery q(f.resolver());
    q.SQL = {"INSERT INTO PGTI (PGTID, Item, Description) VALUES (:id, :item, :d)"};
    q.ParamByName("id").SetAsInteger(1);
    q.ParamByName("item").SetAsInteger(2);
    q.ParamByName("d").SetAsString("duplicate");
    try {
        q.ExecSQL();
        FAIL() << "no error";
    } catch (const EDBEngineError &e) {
        EXPECT_EQ(e.errorCode(), EngineError::KeyViolation);
    }
    items->failWrites(EngineError::RecordLocked);
    q.SQL = {"UPDATE PGTI SET Description = 'x' WHERE PGTID = 3"};
    try {
        q.ExecSQL();
        FAIL() << "no error";
    } catch (const EDBEngineError &e) {
        EXPECT_EQ(e.errorCode(), EngineError::RecordLocked);
    }
    items->failWrites(std::nullopt);
    EXPECT_EQ(column(*items, 2), (Strings{"Cover", "Estimate", "Photos", "Sketch", "Invoice"}));
}

TEST(Query, WritesDatesOnlyFromDateText)
{
    Folder f;
    auto t = f.add("Claims", {{"Id", FieldType::Long}, {"LossDate", FieldType::Date}, {"At", FieldType::Time}}, 1);
    t->insertRow({1, Variant(), Variant()});
    TQuery q(f.resolver());
    q.SQL = {"UPDATE Claims SET LossDate = date('2026-12-14', '+1 day'), At = :t"};
    q.ParamByName("t").SetAsTime(QTime(13, 5, 0, 250));
    q.ExecSQL();
    EXPECT_EQ(t->rows()[0], (Row{1, QDate(2026, 12, 15), QTime(13, 5, 0, 250)}));
    q.SQL = {"UPDATE Claims SET LossDate = 46000"};
    EXPECT_THROW(q.ExecSQL(), EDatabaseError);
    EXPECT_EQ(t->rows()[0][1], Variant(QDate(2026, 12, 15)));
}
