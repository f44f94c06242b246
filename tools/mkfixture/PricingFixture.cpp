/*
 * Describes and writes pricing tables that sit outside the shared catalogue. Each table's
 * structure is built once as a static TableDef, and create turns a Record list into Paradox rows
 * for that structure. writePricingExtras reads the crews and searchRows that the catalogue
 * builders set on a PricingDatabaseDescription, so those must be filled in before it runs.
 */
#include "PricingFixture.h"

#include <algorithm>
#include <chrono>

#include "platform/fs/NoCase.h"
#include "platform/paradox/TableWriter.h"

namespace fs = std::filesystem;

namespace fixture {

namespace {

using paradox::FieldType;

// Every field is paired with the flag true. keyCount counts the leading fields that form the key:
// 1 keys Crews.db on Crew, 3 keys TradeAdjust.DB on EstimateID, trade and subtrade, and 0 leaves
// DBSearch.db with no key.
TableDef guessedTable(std::string file, Place place, std::vector<paradox::Field> fields, int keyCount)
{
    TableDef def;
    def.file = std::move(file);
    def.place = place;
    for (paradox::Field &f : fields)
        def.fields.push_back({std::move(f), true});
    def.keyFieldCount = keyCount;
    return def;
}

// makeRow matches each record to the spec and is also given the file name; an empty record list
// still creates the file, with no rows.
void create(const fs::path &folder, const TableDef &def, const std::vector<Record> &records)
{
    const paradox::TableSpec desc = def.desc();
    std::vector<paradox::Row> rows;
    rows.reserve(records.size());
    for (const Record &r : records)
        rows.push_back(makeRow(desc, def.file, r));
    paradox::TableWriter::create((folder / def.file).string(), desc, rows);
}

}  // namespace

const TableDef &crewTable()
{
    // Built on the first call and kept for the life of the program, so callers may keep the
    // returned reference.
    static const TableDef def = guessedTable(
        "Crews.db", Place::PriceList,
        {paradox::makeField("Crew", FieldType::Alpha, 20), paradox::makeField("CostPerManHour", FieldType::Money),
         paradox::makeField("BaseWithBurden", FieldType::Money), paradox::makeField("BaseWithFringe", FieldType::Money),
         paradox::makeField("BaseCost", FieldType::Money)},
        1);
    return def;
}

const TableDef &searchTable()
{
    // Rows are only ever appended, and read by a search screen in the order they were made.
    static const TableDef def = guessedTable(
        "DBSearch.db", Place::PricingDatabase,
        {paradox::makeField("Caption", FieldType::Alpha, 255), paradox::makeField("ItemID", FieldType::Long),
         paradox::makeField("NodeIndex", FieldType::Long), paradox::makeField("RecordType", FieldType::Long),
         paradox::makeField("SearchValue", FieldType::Long), paradox::makeField("GroupID", FieldType::Long)},
        0);
    return def;
}

const TableDef &tradeAdjustTable()
{
    static const TableDef def = guessedTable(
        "TradeAdjust.DB", Place::Claim,
        {paradox::makeField("EstimateID", FieldType::Long), paradox::makeField("trade", FieldType::Long),
         paradox::makeField("subtrade", FieldType::Long), paradox::makeField("Adjustment", FieldType::Number)},
        3);
    return def;
}

void writePricingExtras(const fs::path &databaseFolder, const PricingDatabaseDescription &db)
{
    const fs::path folder = databaseFolder / db.folder;
    for (const PriceListDescription &list : db.priceLists) {
        // The crew entry is chosen by comparing its name with the list's folder, ignoring case;
        // the first match wins, and a list with no match still gets an empty Crews.db.
        const auto crews = std::find_if(db.crews.begin(), db.crews.end(),
                                        [&](const auto &c) { return winfs::SameNameNoCase(c.first, list.folder); });
        create(folder / list.folder, crewTable(), crews == db.crews.end() ? std::vector<Record>{} : crews->second);
    }
    // When no search rows are requested, no DBSearch.db is written and no file time is changed.
    if (!db.searchRows)
        return;
    create(folder, searchTable(), *db.searchRows);
    // File times decide whether the loader rebuilds the search table: set them apart clearly.
    const auto reps = winfs::ResolveNoCase(folder, "Reps.db");
    // If no Reps.db is found under any letter case, the search table keeps the time it was written
    // with.
    if (!reps)
        return;
    const auto repsTime = fs::last_write_time(*reps);
    // Example: if Reps.db is dated 10:00, DBSearch.db gets 09:59 when searchStale is set and 10:01
    // otherwise.
    fs::last_write_time(folder / searchTable().file,
                        db.searchStale ? repsTime - std::chrono::minutes(1) : repsTime + std::chrono::minutes(1));
}

void writePricingTemplates(const fs::path &databaseFolder)
{
    create(databaseFolder / "EMPTY", searchTable(), {});
}

void writeTradeAdjust(const fs::path &folder, const std::vector<Record> &rows)
{
    create(folder, tradeAdjustTable(), rows);
}

Record repsRow(const CatalogueItem &item)
{
    // ByteValue and IntegerValue are always 0. The item number is written as a number and the
    // other numeric members as integers.
    Record r{{"ItemNumber", number(item.number)},       {"ItemID", integer(item.id)},
             {"RecordType", integer(item.type)},        {"GroupMarker", integer(item.group)},
             {"Name", text(item.name)},                 {"ByteValue", integer(0)},
             {"SearchFlags", integer(item.searchFlags)}, {"IntegerValue", integer(0)},
             {"CaptionFlags", integer(item.captionFlags)}, {"SearchValue", integer(item.searchValue)}};
    // Short name and hint are added only when non-empty, so an item without them gives a record
    // that lacks those fields entirely.
    if (!item.shortName.empty())
        r.emplace_back("ShortName", text(item.shortName));
    if (!item.hint.empty())
        r.emplace_back("RepHint", blob(item.hint));
    return r;
}

Record itemsRow(const PriceRow &p)
{
    return {{"Unique", integer(p.id)},        {"Scope", integer(p.scope)},
            {"trade", integer(p.trade)},      {"subtrade", integer(p.subtrade)},
            {"Crew", text(p.crew)},           {"UMH", number(p.umh)},
            {"Fixlabor", logical(p.fixLabor)}, {"material", number(p.material)},
            {"FixMaterial", logical(p.fixMaterial)}, {"equipment", number(p.equipment)},
            {"FixEquipment", logical(p.fixEquipment)}};
}

Record crewRow(const std::string &crew, double costPerManHour, double baseWithBurden, double baseWithFringe,
               double baseCost)
{
    return {{"Crew", text(crew)},
            {"CostPerManHour", number(costPerManHour)},
            {"BaseWithBurden", number(baseWithBurden)},
            {"BaseWithFringe", number(baseWithFringe)},
            {"BaseCost", number(baseCost)}};
}

// Each item reads: number, id, record type, group marker, name, then search and caption flags for
// the level-3 rows.
void addDemoCatalogue(PricingDatabaseDescription &building)
{
    // Trades as the demo's Items.db prices them: 101 and 102 drywall, 103 painting, 104 cleaning.
    // A removal or cleaning item's caption (its scope's word, then its name) reads as the
    // estimate's line does: "Remove drywall", "Clean smoke residue".
    const std::vector<CatalogueItem> items = {
        {1, 10, 1, 0, "Drywall"},
        {2, 11, 2, 1, "Drywall 1/2 in."},
        {3, 101, 3, 1, "drywall", 1, 0x00},
        {4, 102, 3, 1, "Hang, tape and finish", 1, 0x01},
        {5, 20, 1, 0, "Painting"},
        {6, 21, 2, 1, "Walls"},
        {7, 103, 3, 1, "Paint, two coats", 1, 0x81},
        {8, 30, 1, 0, "Cleaning"},
        {9, 31, 2, 1, "Smoke"},
        {10, 104, 3, 1, "smoke residue", 1, 0x00},
    };
    for (const CatalogueItem &item : items)
        building.reps.push_back(repsRow(item));
    // Each price list already on the description gets one GEN crew, keyed by its folder name so
    // writePricingExtras can match it.
    for (const PriceListDescription &list : building.priceLists)
        building.crews.push_back({list.folder, {crewRow("GEN", 48.5, 44, 40, 36)}});
    // An empty vector, rather than none, makes writePricingExtras write an empty DBSearch.db, and
    // searchStale dates it a minute before Reps.db.
    building.searchRows = std::vector<Record>{};
    building.searchStale = true;
}

PricingDatabaseDescription largePricingDatabase(int itemCount)
{
    PricingDatabaseDescription d;
    d.folder = "db.Large";
    d.id = {{"Type", text("BUILDING")}, {"Owner", text("QUELDA")}, {"ReadOnly", logical(true)},
            {"Version", number(24.0)}, {"Name", text("Large")}};
    d.subtrades = {{{"Trade", integer(1)}, {"SubTrade", integer(1)}, {"name", text("General")}}};
    PriceListDescription list{"gmt.Standard",
                              {{"Version", number(24.0)}, {"owner", text("QUELDA")}, {"ReadOnly", logical(true)},
                               {"Name", text("Standard")}},
                              {{{"scopeindex", integer(1)}, {"description", text("Remove")}, {"screen", text("REMOVE")}},
                               {{"scopeindex", integer(2)}, {"description", text("Replace")}, {"screen", text("REPLACE")}}},
                              {}};
    d.reps.reserve(std::size_t(itemCount));
    for (int i = 0; i < itemCount; ++i) {
        const int inBlock = i % 21;   // 0: level 1; 1, 6, 11, 16: level 2; the rest level 3
        // Example: i = 27 gives inBlock 6 and (6 - 1) % 5 = 0, so type 2; i = 28 gives inBlock 7,
        // so type 3; i = 42 starts a block at type 1.
        const int type = inBlock == 0 ? 1 : (inBlock - 1) % 5 == 0 ? 2 : 3;
        // Item number and id are both i + 1. Level-1 items take group marker 0 and all others take
        // 1.
        CatalogueItem item{double(i + 1), i + 1, type, type == 1 ? 0 : 1,
                           "Catalogue item " + std::to_string(i + 1) + (type == 3 ? " installed per unit" : "")};
        if (type == 3) {
            item.searchFlags = 1;
            item.captionFlags = 0x81;
            item.searchValue = i % 97;
            // Each level-3 item gets one Items.db row per scope. For i = 7, man-hours are 0.05 + 0
            // * 0.01 = 0.05 and material is 1.25 + 7 = 8.25.
            for (int scope : {1, 2})
                list.items.push_back(itemsRow({i + 1, scope, 1, 1, "GEN", 0.05 + (i % 7) * 0.01, false,
                                               1.25 + (i % 13), false, 0.1, false}));
        }
        d.reps.push_back(repsRow(item));
    }
    d.priceLists.push_back(std::move(list));
    // The key matches the list's folder, so writePricingExtras gives this crew to that list.
    d.crews.push_back({"gmt.Standard", {crewRow("GEN", 48.5, 44, 40, 36)}});
    return d;
}

}  // namespace fixture
