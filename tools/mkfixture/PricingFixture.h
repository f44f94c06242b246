// The pricing-database tables the estimate audit reads besides the registry's: the crew rates
// of a price list (Crews.db), the search table of a database (DBSearch.db, and its empty
// template in EMPTY), the trade adjustments of an estimate folder (TradeAdjust.DB); and
// catalogues (Reps.db rows with their Items.db rows) for the demo, the tests and the benchmark.
//
// These tables are not in the catalogue of Catalogue.h: none of them is a table every claim
// or database carries, so the writers below make them where asked. Every field is a guess.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "Fixture.h"

namespace fixture {

// Crews.db (a price list's): Crew (the key), CostPerManHour, BaseWithBurden, BaseWithFringe,
// BaseCost.
const TableDef &crewTable();
// DBSearch.db (a database's, no key): Caption, ItemID, NodeIndex, RecordType, SearchValue,
// GroupID, in that order.
const TableDef &searchTable();
// TradeAdjust.DB (an estimate folder's): EstimateID, trade, subtrade (the key), Adjustment.
const TableDef &tradeAdjustTable();

// Crews.db in each price list (empty for a list the description gives no crews) and, when the
// description asks, DBSearch.db dated a minute before or after Reps.db.
void writePricingExtras(const std::filesystem::path &databaseFolder, const PricingDatabaseDescription &db);
// The empty DBSearch.db in the EMPTY folder of a claims database folder.
void writePricingTemplates(const std::filesystem::path &databaseFolder);
void writeTradeAdjust(const std::filesystem::path &folder, const std::vector<Record> &rows);

// One Reps.db row: item number, item id, record type (tree level 1..3), group marker, name,
// search flags, caption flags, search value, short name, hint memo.
struct CatalogueItem {
    CatalogueItem(double number, int id, int type, int group, std::string name, int searchFlags = 0,
                  int captionFlags = 0, int searchValue = 0, std::string shortName = {}, std::string hint = {})
        : number(number), id(id), type(type), group(group), name(std::move(name)), searchFlags(searchFlags),
          captionFlags(captionFlags), searchValue(searchValue), shortName(std::move(shortName)), hint(std::move(hint))
    {
    }
    double number = 0;
    int id = 0;
    int type = 1;
    int group = 1;
    std::string name;
    int searchFlags = 0;
    int captionFlags = 0;
    int searchValue = 0;
    std::string shortName;
    std::string hint;
};
Record repsRow(const CatalogueItem &item);

// An Items.db row: item id, scope, trade, subtrade, crew, man-hours per unit, labour fixed,
// material, material fixed, equipment, equipment fixed.
struct PriceRow {
    int id = 0;
    int scope = 1;
    int trade = 1;
    int subtrade = 1;
    std::string crew = "GEN";
    double umh = 0;
    bool fixLabor = false;
    double material = 0;
    bool fixMaterial = false;
    double equipment = 0;
    bool fixEquipment = false;
};
Record itemsRow(const PriceRow &row);
Record crewRow(const std::string &crew, double costPerManHour, double baseWithBurden, double baseWithFringe,
               double baseCost);

// Fills the demo building database's catalogue, crews and search table from its Items.db.
void addDemoCatalogue(PricingDatabaseDescription &building);

// A building database "Large" with price list "Standard" (gmt.Standard) holding itemCount
// catalogue items in blocks of one level-1, four level-2 and sixteen level-3 items; every
// level-3 item is searchable and priced at scopes 1 and 2.
PricingDatabaseDescription largePricingDatabase(int itemCount);

}  // namespace fixture
