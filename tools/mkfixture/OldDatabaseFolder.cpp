/*
 * Lays down a claims database folder whose tables use older layouts. writeOldDatabaseFolder first
 * writes the current folder through writeDatabaseFolder, with every LifeExpectancy field stripped
 * from the price-list items. It then deletes or rewrites tables into older structures: system
 * tables with rows in the folder and empty in NewSetup, Claims, Areas and Repairs in EMPTY, and
 * each price list's Items.db, converted field by field. After that it adds boxes, report template
 * groups and templates, a fee schedule, and an Updates folder holding template and fee tables and
 * a force.txt file. The TableSpec builders and small Record helpers only describe structures and
 * rows; create and rewriteAs do the writing.
 */
#include "OldDatabaseFolder.h"

#include <fstream>

#include "Fixture.h"
#include "platform/fs/Mask.h"
#include "platform/paradox/Table.h"
#include "platform/paradox/TableWriter.h"

namespace fs = std::filesystem;

namespace fixture {

namespace {

using paradox::FieldType;
using paradox::TableSpec;

// Each Record becomes a row through makeRow against the spec. With no records, the table is
// written empty.
void create(const fs::path &folder, const std::string &file, const TableSpec &desc, const std::vector<Record> &records = {})
{
    std::vector<paradox::Row> rows;
    for (const Record &r : records)
        rows.push_back(makeRow(desc, file, r));
    paradox::TableWriter::create((folder / file).string(), desc, rows);
}

// Writes the table again at `desc`, keeping the values of the fields both structures have.
void rewriteAs(const fs::path &folder, const std::string &file, const TableSpec &desc)
{
    const fs::path path = folder / file;
    std::vector<paradox::Row> rows;
    {
        // The inner scope ends the old table's lifetime before its files are deleted and written
        // again below.
        paradox::Table old(path.string());
        const auto &fields = old.info().fields;
        // Rows are read in primary-key order and rebuilt field by field, with fields matched by
        // name.
        for (const paradox::Row &r : old.readAll(paradox::Table::Order::PrimaryKey)) {
            paradox::Row row(desc.fields.size());
            for (std::size_t i = 0; i < desc.fields.size(); ++i) {
                const int at = old.fieldIndex(desc.fields[i].name);
                // A field the old structure lacks stays as the Row's default value.
                if (at < 0)
                    continue;
                // Non-null blob values are read out into the row as data, so they survive the
                // deletion of the old table's files. Other values are copied as they stand.
                row[i] = paradox::isBlobType(fields[std::size_t(at)].type) && !r[std::size_t(at)].isNull()
                             ? paradox::Value::blobData(old.readBlob(at, r[std::size_t(at)]))
                             : r[std::size_t(at)];
            }
            rows.push_back(std::move(row));
        }
    }
    const std::string stem = path.stem().string();
    // Deletes every file that shares the table's stem, such as "Items.*", before the new structure
    // is written.
    winfs::DeleteByMask(folder, stem + ".*");
    paradox::TableWriter::create(path.string(), desc, rows);
}

TableSpec custom()
{
    return TableSpec()
        .field("Unique", FieldType::AutoInc)
        .field("Description", FieldType::Alpha, 60)
        .field("Quantity", FieldType::Number)
        .field("UnitCost", FieldType::Money)
        .key(1);
}

TableSpec mtAddons()
{
    return TableSpec()
        .field("Unique", FieldType::AutoInc)
        .field("Description", FieldType::Alpha, 60)
        .field("Percent", FieldType::Number)
        .key(1);
}

TableSpec macroN()
{
    return TableSpec()
        .field("MacroID", FieldType::AutoInc)
        .field("MacroName", FieldType::Alpha, 30)
        .field("MacroText", FieldType::Memo, 1)
        .key(1);
}

TableSpec diagLib()
{
    return TableSpec()
        .field("Unique", FieldType::AutoInc)
        .field("Name", FieldType::Alpha, 40)
        .field("Category", FieldType::Long)
        .field("SystemDiagram", FieldType::Long)
        .field("DiagramBlob", FieldType::Binary, 1)
        .field("Calc", FieldType::Binary, 1)
        .key(1);
}

TableSpec diagLibCat()
{
    return TableSpec()
        .field("Unique", FieldType::AutoInc)
        .field("Name", FieldType::Alpha, 40)
        .field("UserID", FieldType::Long)
        .field("OrderNo", FieldType::Long)
        .field("SystemCategory", FieldType::Long)
        .key(1);
}

TableSpec messages()
{
    return TableSpec()
        .field("MsgID", FieldType::AutoInc)
        .field("Subject", FieldType::Alpha, 60)
        .field("Body", FieldType::Memo, 1)
        .key(1);
}

TableSpec boxes()
{
    return TableSpec().field("boxid", FieldType::Long).field("userid", FieldType::Long).field("BoxName", FieldType::Alpha, 40).key(1);
}

TableSpec scheduleIndex()
{
    return TableSpec().field("Index", FieldType::AutoInc).field("Schedule Name", FieldType::Alpha, 40).key(1);
}

TableSpec scheduleGroupUpdate()
{
    return TableSpec().field("Index", FieldType::Long).field("Schedule Name", FieldType::Alpha, 40);
}

TableSpec scheduleData()
{
    return TableSpec()
        .field("Index", FieldType::Long)
        .field("Range", FieldType::Number)
        .field("Fee", FieldType::Money)
        .field("Percent", FieldType::Number)
        .field("Flag", FieldType::Logical)
        .field("Display", FieldType::Alpha, 20);
}

TableSpec olderClaims()
{
    // Starts from the older Claims.db structure and adds a secondary index named Estimator over
    // userid.
    TableSpec s = table("Claims.db").olderDesc();
    s.secondaryIndexes.push_back({"Estimator", {"userid"}, false, false});
    return s;
}

Record claim(int id, int box, int user)
{
    // For example, claim(3, 99, 3) gives ClaimNumber "CLM-3" in box 99, which matches no Boxes.db
    // row below (those are 10 and 11).
    return {{"ClaimID", integer(id)}, {"ClaimNumber", text("CLM-" + std::to_string(id))}, {"boxid", integer(box)},
            {"userid", integer(user)}, {"Est_LastName", text("Estimator " + std::to_string(id))}};
}

Record person(const char *last, const char *first, const char *company, const char *branch)
{
    Record r;
    using Pair = std::pair<const char *, const char *>;
    // Only non-empty strings become fields, since *value tests the first character. So person("",
    // "", company, "") yields a Company field alone.
    for (const auto &[field, value] : std::initializer_list<Pair>{
             {"Last Name", last}, {"First Name", first}, {"Company", company}, {"Branch", branch}})
        if (*value)
            r.emplace_back(field, text(value));
    return r;
}

Record tmpl(const char *name, bool standardHeader, const char *contents)
{
    return {{"TemplateName", text(name)}, {"QUELDA Standard Header", logical(standardHeader)}, {"Contents", blob(contents)}};
}

Record groupTemplate(int group, const char *name, const char *contents)
{
    // The group index is appended after the template's own fields.
    Record r = tmpl(name, false, contents);
    r.emplace_back("TemplateGroupIndex", integer(group));
    return r;
}

Record group(const char *name, int index, bool allowDelete, bool queldaOnly)
{
    return {{"Group Name", text(name)}, {"Group Index", integer(index)}, {"Allow Delete", logical(allowDelete)},
            {"Quelda Only", logical(queldaOnly)}};
}

Record fee(int index, double range, double amount, const char *display)
{
    // Every fee row has Percent 0 and Flag false.
    return {{"Index", integer(index)}, {"Range", number(range)}, {"Fee", number(amount)}, {"Percent", number(0)},
            {"Flag", logical(false)}, {"Display", text(display)}};
}

// The fresh-install tables, in NewSetup empty and in the folder with rows.
void writeSystemTables(const fs::path &folder, bool withRows)
{
    // With withRows false, every table gets its structure but no rows.
    auto rows = [&](std::vector<Record> r) { return withRows ? r : std::vector<Record>{}; };
    create(folder, "Mtadds.db", olderdb::mtadds(),
           rows({person("Baker", "Ann", "Baker Roofing", "North"), person("", "", "City Bank", ""),
                 person("Cole", "Tim", "", "")}));
    create(folder, "Custom.db", custom(),
           rows({{{"Description", text("Oak table")}, {"Quantity", number(1)}, {"UnitCost", number(350)}},
                 {{"Description", text("Lamp")}, {"Quantity", number(2)}, {"UnitCost", number(40)}}}));
    create(folder, "MTAddons.db", mtAddons(), rows({{{"Description", text("Debris removal")}, {"Percent", number(5)}}}));
    create(folder, "MacroN.db", macroN(),
           rows({{{"MacroName", text("Water damage opening")}, {"MacroText", blob("Water entered ...")}}}));
    create(folder, "DiagLib.db", diagLib(), rows({{{"Name", text("Square room")}, {"Category", integer(1)}}}));
    create(folder, "DiagLibCat.db", diagLibCat(), rows({{{"Name", text("Rooms")}}}));
    create(folder, "Messages.db", messages(), rows({{{"Subject", text("Welcome")}, {"Body", blob("Hello")}}}));
    create(folder, "PGT.db", olderdb::pgt(),
           rows({{{"PGTID", integer(1)}, {"Description", text("full claim")}},
                 {{"PGTID", integer(2)}, {"Description", text("Adjuster pack")}},
                 {{"PGTID", integer(3)}, {"Description", text("Estimate only")}}}));
    // The folder's copy is written as "claims.db", the name deleted in writeOldDatabaseFolder,
    // while NewSetup's copy is "Claims.db".
    create(folder, withRows ? "claims.db" : "Claims.db", olderClaims(),
           rows({claim(1, 10, 5), claim(2, 11, 8), claim(3, 99, 3)}));
}

}  // namespace

namespace olderdb {

TableSpec mtadds()
{
    return TableSpec()
        .field("MTIndex", FieldType::AutoInc)
        .field("Last Name", FieldType::Alpha, 36)
        .field("First Name", FieldType::Alpha, 18)
        .field("Company", FieldType::Alpha, 40)
        .field("Branch", FieldType::Alpha, 40)
        .key(1);
}

TableSpec pgt()
{
    return TableSpec().field("PGTID", FieldType::AutoInc).field("Description", FieldType::Alpha, 60);
}

TableSpec templateGroups()
{
    return TableSpec()
        .field("Group Name", FieldType::Alpha, 40)
        .field("Group Index", FieldType::AutoInc)
        .field("Allow Delete", FieldType::Logical)
        .field("Quelda Only", FieldType::Logical)
        .key(1);
}

TableSpec templates()
{
    return TableSpec()
        .field("TemplateGroupIndex", FieldType::Long)
        .field("TemplateName", FieldType::Alpha, 40)
        .field("QUELDA Standard Header", FieldType::Logical)
        .field("Contents", FieldType::Binary, 1)
        .key(2);
}

TableSpec templateUpdate()
{
    return TableSpec()
        .field("TemplateName", FieldType::Alpha, 40)
        .field("QUELDA Standard Header", FieldType::Logical)
        .field("Contents", FieldType::Binary, 1);
}

}  // namespace olderdb

void writeOldDatabaseFolder(const fs::path &folder)
{
    DatabaseFolderDescription description;
    description.pricingDatabases = demoPricingDatabases();
    // Removes every field whose name contains LifeExpectancy from every price-list item before the
    // folder is written.
    for (PricingDatabaseDescription &db : description.pricingDatabases)
        for (PriceListDescription &list : db.priceLists)
            for (Record &item : list.items)
                std::erase_if(item, [](const auto &v) { return v.first.find("LifeExpectancy") != std::string::npos; });
    // Runs first because the deletions and rewrites below act on the tables and folders it writes,
    // including EMPTY and the price-list folders.
    writeDatabaseFolder(folder, description);

    // The older structures replace what the current release writes.
    for (const char *file : {"claims.db", "PGT.db", "DiagLib.db", "DiagLibCat.db"})
        winfs::DeleteByMask(folder, fs::path(file).stem().string() + ".*");
    // Recreates the deleted tables in their older structures, with rows. The masks work per stem,
    // so "DiagLib.*" leaves DiagLibCat.db to its own entry in the list.
    writeSystemTables(folder, true);
    fs::create_directories(folder / "NewSetup");
    // NewSetup gets the same tables, empty.
    writeSystemTables(folder / "NewSetup", false);
    // Claims, Areas and Repairs in EMPTY are converted to their older structures, keeping their
    // rows wherever field names match.
    for (const char *file : {"Claims.db", "Areas.db", "Repairs.db"})
        rewriteAs(folder / "EMPTY", file, table(file).olderDesc());
    // Each price list's Items.db is converted the same way, under the pricing database's folder
    // joined with the list's folder.
    for (const PricingDatabaseDescription &db : description.pricingDatabases)
        for (const PriceListDescription &list : db.priceLists)
            rewriteAs(folder / db.folder / list.folder, "Items.db", table("Items.db", Place::PriceList).olderDesc());

    // Two boxes, with ids 10 and 11.
    create(folder, "Boxes.db", boxes(),
           {{{"boxid", integer(10)}, {"userid", integer(7)}, {"BoxName", text("Storm team")}},
            {{"boxid", integer(11)}, {"userid", integer(8)}, {"BoxName", text("Desk")}}});

    // The group indexes are 1, 2 and 5, with 5 given as an explicit value for the AutoInc field.
    create(folder, "Rpttmpgr.db", olderdb::templateGroups(),
           {group("QUELDA Templates", 1, true, false), group("User Templates", 2, false, false),
            group("Client 2 Templates", 5, true, false)});
    create(folder, "RPTTMPL1.DB", olderdb::templateUpdate(),
           {tmpl("Letterhead", true, "old letterhead"), tmpl("Old Claim Header", true, "old header")});
    // Two templates name group 4, which no Rpttmpgr.db row has, and "Cover Memo" appears under
    // both group 2 and group 4.
    create(folder, "RPTTMPL2.DB", olderdb::templates(),
           {groupTemplate(1, "Letterhead", "letterhead v1"), groupTemplate(2, "Cover Memo", "user memo"),
            groupTemplate(5, "Client Two Letter", "old client two"), groupTemplate(4, "Cover Memo", "lost memo"),
            groupTemplate(4, "Lonely", "lost lonely")});

    // Schedule index 1 is named "Standard Fees"; its one fee row covers a range of 1000 at a fee
    // of 150.
    create(folder, "MTSCHIDX.DB", scheduleIndex(), {{{"Index", integer(1)}, {"Schedule Name", text("Standard Fees")}}});
    create(folder, "Mtschdat.DB", scheduleData(), {fee(1, 1000, 150, "Up to 1,000")});

    const fs::path updates = folder / "Updates";
    fs::create_directories(updates);
    // "Letterhead" appears here with contents that differ from both its RPTTMPL1.DB and
    // RPTTMPL2.DB rows.
    create(updates, "QUETmpl.DB", olderdb::templateUpdate(),
           {tmpl("Letterhead", true, "letterhead v2"), tmpl("Flood Cover", true, "flood cover")});
    create(updates, "Client1Tmpl.DB", olderdb::templateUpdate(), {tmpl("Client One Letter", false, "client one")});
    create(updates, "Client2Tmpl.DB", olderdb::templateUpdate(), {tmpl("Client Two Letter", false, "new client two")});
    // FeeGrp uses indexes 40 and 41, and "Standard Fees" shares its name with schedule 1 in
    // MTSCHIDX.DB.
    create(updates, "FeeGrp.DB", scheduleGroupUpdate(),
           {{{"Index", integer(40)}, {"Schedule Name", text("Standard Fees")}},
            {{"Index", integer(41)}, {"Schedule Name", text("Flood Fees")}}});
    // Index 40 has one fee row and index 41 has two.
    create(updates, "FeeData.DB", scheduleData(),
           {fee(40, 1000, 999, "ignored"), fee(41, 5000, 250, "Up to 5,000"), fee(41, 10000, 400, "Up to 10,000")});
    // The ofstream is a temporary, so the file is written and closed at the end of this statement.
    std::ofstream(updates / "force.txt") << "force";
}

}  // namespace fixture
