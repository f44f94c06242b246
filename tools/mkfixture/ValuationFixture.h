// Cost data of the square-foot valuation: one data-year folder ("2024Z2E") below the claims
// database folder with tiny tables of every kind the valuation engine opens, and the claim
// rows of a valuation priced from them.
//
// Table layouts: the fields the engine reads, with the keys it addresses by position; the
// other fields are chosen here. Texts are cp1252.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "Fixture.h"
#include "platform/paradox/TableSpec.h"

namespace fixture {

struct CostDataDescription {
    std::string folder = "2024Z2E";
    std::vector<Record> strategies;   // STCOSTR1.DB: Category, Type, Class, Quality, ... rules
    std::vector<Record> cityFactors;  // SCITYMOD.DB: State, City, Area Modification Factor
    std::vector<Record> zipFactors;   // szipmod.db (only with withZipFactors)
    std::vector<Record> costs;        // STRUCOST.DB: Category, Type, Class, Area, QualityValue, Cost
    std::vector<Record> upperCosts;   // STRUCOS2.DB, same fields
    std::vector<Record> wallHeights;  // STWALHGT.DB: Category, Type, Area, Cost
    std::vector<Record> wallHeights2; // STWALHT2.DB (only with withWallHeight2), as STRUCOST.DB
    std::vector<Record> addonItems;   // STABITM.DB: GroupIndex, ItemIndex, Strategy, FactorText
    std::vector<Record> tradeIndex;   // TradeIdx.db (only with withTrades): Category, Type, Class, TradeIndex
    std::vector<Record> tradeRows;    // TradeDat.db: TradeIndex, TradeNo, TradeDescription, TradeSpecifier, Fraction
    bool withZipFactors = true;
    bool withWallHeight2 = false;
    bool withTrades = true;
};

// The structure of a cost-data table by file name ("STRUCOST.DB"); throws
// std::out_of_range for a name that is not one.
const paradox::TableSpec &costDataSpec(const std::string &file);

// Writes databaseFolder/<folder> with every cost-data table (those without rows empty).
void writeCostData(const std::filesystem::path &databaseFolder, const CostDataDescription &data);

// Category 1, type 1, class 1: a 2 x 2 cost grid (areas 1000 and 2000 square feet, qualities
// 2 and 4, costs 100/140 and 90/130 per square foot), its strategy for grade 3, city and zip
// factors for Springfield, IL, wall heights, two add-on items and a trade breakdown.
CostDataDescription demoCostData();

// The demo valuation's rows: Value.db (key 1, data year 2024Z2E), its components
// (StruValu.db), its add-ons and built-ins (STADDON.DB) and its floors (SFLOOR.DB).
std::vector<std::pair<std::string, std::vector<Record>>> demoValuationTables();
// Puts those rows into the claim, in place of any rows it has of those tables.
void addDemoValuation(ClaimDescription &claim);

}  // namespace fixture
