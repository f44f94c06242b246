#include "ValuationFixture.h"

#include <algorithm>
#include <map>
#include <stdexcept>

#include "platform/fs/NoCase.h"
#include "platform/paradox/TableWriter.h"

namespace fixture {

namespace fs = std::filesystem;
using paradox::FieldType;
using paradox::TableSpec;

namespace {

// Category, type and class lead the keys of every cost table.
TableSpec &leadingKey(TableSpec &s)
{
    return s.field("Category", FieldType::Long).field("Type", FieldType::Long).field("Class", FieldType::Long);
}

TableSpec costGrid()
{
    TableSpec s;
    leadingKey(s).field("Area", FieldType::Number).field("QualityValue", FieldType::Number).field("Cost", FieldType::Number);
    return s.key(5);
}

// A table the engine opens but does not read: a key and a description.
TableSpec unread(const char *keyField)
{
    TableSpec s;
    s.field(keyField, FieldType::Long).field("Description", FieldType::Alpha, 40);
    return s.key(1);
}

const std::map<std::string, TableSpec> &specs()
{
    static const std::map<std::string, TableSpec> all = [] {
        std::map<std::string, TableSpec> m;
        TableSpec strategy;
        leadingKey(strategy)
            .field("Quality", FieldType::Long)
            .field("AreaIsPerUnit", FieldType::Logical)
            .field("UseUpperFloorTable", FieldType::Logical)
            .field("SecondFloorIncPct", FieldType::Number)
            .field("ThirdFloorIncPct", FieldType::Number)
            .field("AdditionalFloorIncPercent", FieldType::Number)
            .field("SmallIsLessThan_SqFt", FieldType::Number)
            .field("BaseWallHeight", FieldType::Number)
            .field("BaseWallHeightSmall", FieldType::Number)
            .field("OutOfMetroDecPct", FieldType::Number)
            .field("RepetitiveDecPct", FieldType::Number)
            .field("AreaOnSlabDecPct", FieldType::Number)
            .field("QualityIncPercent", FieldType::Number)
            .field("UseWallHgtTable", FieldType::Logical)
            .field("WallHeightAdjForUpperFl", FieldType::Number);
        m["STCOSTR1.DB"] = strategy.key(4);

        TableSpec city;
        city.field("State", FieldType::Alpha, 2).field("City", FieldType::Alpha, 30)
            .field("Area Modification Factor", FieldType::Number);
        m["SCITYMOD.DB"] = city.key(2);

        TableSpec zip;
        zip.field("Zip", FieldType::Alpha, 10).field("State", FieldType::Alpha, 2).field("City", FieldType::Alpha, 30)
            .field("Area Modification Factor", FieldType::Number);
        zip.key(1);
        zip.secondaryIndexes.push_back({"StateCity", {"State", "City"}, false, false});
        m["szipmod.db"] = zip;

        m["STRUCOST.DB"] = costGrid();
        m["STRUCOS2.DB"] = costGrid();
        m["STWALHT2.DB"] = costGrid();
        TableSpec wall;
        wall.field("Category", FieldType::Long).field("Type", FieldType::Long).field("Area", FieldType::Number)
            .field("Cost", FieldType::Number);
        m["STWALHGT.DB"] = wall.key(3);

        TableSpec items;
        items.field("GroupIndex", FieldType::Long).field("ItemIndex", FieldType::Long)
            .field("Description", FieldType::Alpha, 60).field("Strategy", FieldType::Alpha, 20)
            .field("FactorText", FieldType::Alpha, 20);
        m["STABITM.DB"] = items.key(2);

        TableSpec tradeIdx;
        leadingKey(tradeIdx).field("TradeIndex", FieldType::Long);
        m["TradeIdx.db"] = tradeIdx.key(3);
        TableSpec tradeDat;
        tradeDat.field("TradeIndex", FieldType::Long).field("TradeNo", FieldType::Long)
            .field("TradeDescription", FieldType::Alpha, 40).field("TradeSpecifier", FieldType::Number)
            .field("Fraction", FieldType::Number);
        m["TradeDat.db"] = tradeDat.key(2);

        TableSpec life;
        life.field("UpToNUnits", FieldType::Long).field("Life", FieldType::Long);
        m["LIFEXP1.DB"] = life.key(1);
        m["STRUCOMP.DB"] = unread("ComponentIndex");
        m["STCMPRAT.DB"] = unread("ComponentIndex");
        m["STRUQUAL.DB"] = unread("QualityIndex");
        m["DEPTABLE.DB"] = unread("Age");
        m["STCOMPHD.DB"] = unread("ComponentIndex");
        m["STABGRP.DB"] = unread("GroupIndex");
        m["STABCOST.DB"] = unread("GroupIndex");
        return m;
    }();
    return all;
}

Record strategyRow(int grade)
{
    return {{"Category", integer(1)},
            {"Type", integer(1)},
            {"Class", integer(1)},
            {"Quality", integer(grade)},
            {"AreaIsPerUnit", logical(false)},
            {"UseUpperFloorTable", logical(false)},
            {"SecondFloorIncPct", number(0)},
            {"ThirdFloorIncPct", number(0)},
            {"AdditionalFloorIncPercent", number(5)},
            {"SmallIsLessThan_SqFt", number(800)},
            {"BaseWallHeight", number(8)},
            {"BaseWallHeightSmall", number(7.5)},
            {"OutOfMetroDecPct", number(10)},
            {"RepetitiveDecPct", number(5)},
            {"AreaOnSlabDecPct", number(4)},
            {"QualityIncPercent", number(0)},
            {"UseWallHgtTable", logical(false)},
            {"WallHeightAdjForUpperFl", number(1)}};
}

Record cost(double area, double quality, double perSqFt)
{
    return {{"Category", integer(1)}, {"Type", integer(1)}, {"Class", integer(1)},
            {"Area", number(area)},   {"QualityValue", number(quality)}, {"Cost", number(perSqFt)}};
}

}  // namespace

const paradox::TableSpec &costDataSpec(const std::string &file)
{
    for (const auto &[name, desc] : specs())
        if (winfs::SameNameNoCase(name, file))
            return desc;
    throw std::out_of_range("no cost-data table " + file);
}

void writeCostData(const fs::path &databaseFolder, const CostDataDescription &data)
{
    const fs::path folder = databaseFolder / data.folder;
    fs::create_directories(folder);
    auto write = [&](const std::string &file, const std::vector<Record> &records) {
        const TableSpec &desc = costDataSpec(file);
        std::vector<paradox::Row> rows;
        for (const Record &r : records)
            rows.push_back(makeRow(desc, file, r));
        paradox::TableWriter::create((folder / file).string(), desc, rows);
    };
    write("STCOSTR1.DB", data.strategies);
    write("SCITYMOD.DB", data.cityFactors);
    if (data.withZipFactors)
        write("szipmod.db", data.zipFactors);
    write("STRUCOST.DB", data.costs);
    write("STRUCOS2.DB", data.upperCosts);
    write("STWALHGT.DB", data.wallHeights);
    if (data.withWallHeight2)
        write("STWALHT2.DB", data.wallHeights2);
    write("STABITM.DB", data.addonItems);
    if (data.withTrades) {
        write("TradeIdx.db", data.tradeIndex);
        write("TradeDat.db", data.tradeRows);
    }
    for (const char *file : {"LIFEXP1.DB", "STRUCOMP.DB", "STCMPRAT.DB", "STRUQUAL.DB", "DEPTABLE.DB", "STCOMPHD.DB",
                             "STABGRP.DB", "STABCOST.DB"})
        write(file, {});
}

CostDataDescription demoCostData()
{
    CostDataDescription d;
    d.strategies = {strategyRow(3)};
    d.cityFactors = {{{"State", text("IL")}, {"City", text("Chicago")}, {"Area Modification Factor", number(1.12)}},
                     {{"State", text("IL")}, {"City", text("Springfield")}, {"Area Modification Factor", number(1)}}};
    d.zipFactors = {{{"Zip", text("60601")}, {"State", text("IL")}, {"City", text("Chicago")},
                     {"Area Modification Factor", number(1.12)}},
                    {{"Zip", text("62704")}, {"State", text("IL")}, {"City", text("Springfield")},
                     {"Area Modification Factor", number(1)}}};
    d.costs = {cost(1000, 2, 100), cost(1000, 4, 140), cost(2000, 2, 90), cost(2000, 4, 130)};
    d.upperCosts = {cost(500, 2, 80), cost(500, 4, 110), cost(1500, 2, 70), cost(1500, 4, 100)};
    d.wallHeights = {{{"Category", integer(1)}, {"Type", integer(1)}, {"Area", number(1000)}, {"Cost", number(2)}},
                     {{"Category", integer(1)}, {"Type", integer(1)}, {"Area", number(2000)}, {"Cost", number(1.5)}}};
    d.addonItems = {{{"GroupIndex", integer(1)}, {"ItemIndex", integer(1)}, {"Description", text("Garage")},
                     {"Strategy", text("% of Main")}, {"FactorText", text("")}},
                    {{"GroupIndex", integer(2)}, {"ItemIndex", integer(1)}, {"Description", text("Fireplace")},
                     {"Strategy", text("Each")}, {"FactorText", text("")}}};
    d.tradeIndex = {{{"Category", integer(1)}, {"Type", integer(1)}, {"Class", integer(1)}, {"TradeIndex", integer(7)}}};
    d.tradeRows = {{{"TradeIndex", integer(7)}, {"TradeNo", integer(1)}, {"TradeDescription", text("Framing")},
                    {"TradeSpecifier", number(6.1)}, {"Fraction", number(40)}},
                   {{"TradeIndex", integer(7)}, {"TradeNo", integer(2)}, {"TradeDescription", text("Roofing")},
                    {"TradeSpecifier", number(7.3)}, {"Fraction", number(60)}}};
    return d;
}

std::vector<std::pair<std::string, std::vector<Record>>> demoValuationTables()
{
    auto component = [](int index, const char *name, double fraction, double amount) {
        return Record{{"UniqueTransaction", integer(1)}, {"ComponentIndex", integer(index)},
                      {"ComponentName", text(name)},     {"ComponentQuality", number(3)},
                      {"ComponentFraction", number(fraction)}, {"ComponentCost", number(amount)},
                      {"BaseAdjustment", number(0)},
                      {"ComponentText", blob(std::string(name) + " of average quality.")}};
    };
    auto addon = [](int kind, int group, int item, const char *description, int quantity, double unit, double dim1,
                    double total) {
        return Record{{"DBKey", integer(1)},          {"AddonBuiltinType", integer(kind)},
                      {"GroupIndex", integer(group)}, {"ItemIndex", integer(item)},
                      {"Description", text(description)}, {"Quantity", integer(quantity)},
                      {"UnitCost", number(unit)},     {"TotalCost", number(total)},
                      {"Override", logical(false)},   {"Dim1", number(dim1)}};
    };
    return {
        {"Value.db",
         {{{"UniqueTransaction", integer(1)}, {"Description", text("Dwelling valuation")}, {"DataYear", text("2024Z2E")},
           {"Owner First Name", text("Dana")}, {"Owner Middle Initial", text("R")},
           {"Owner Last Name", text("Harmon")},
           {"Property Street", blob("41 Alder Lane")}, {"Property City", text("Springfield")},
           {"Property State", text("IL")}, {"Property Zip", text("62704")}, {"BuildingNearestCity", text("Springfield")},
           {"Category", integer(1)}, {"Type", integer(1)}, {"Class", integer(1)},
           {"Building Area", number(1450)}, {"Building Units", integer(1)}, {"Building Stories", integer(2)},
           {"Building Story Height", number(8)}, {"Building Economic Age", integer(20)},
           {"Building Depreciation", number(15)}, {"Building Outside Metro", logical(false)},
           {"Building is Repetitive", logical(false)}, {"Subtract Basement Cost", logical(false)},
           {"Building Slab Size is Pct", logical(false)}, {"Building Slab Size", number(0)},
           {"QualityIndex", number(3)}, {"QualityDescription", text("Average")},
           {"Building CPSF", number(112.4)}, {"Building TC", number(162980)}, {"Building Dep", number(24447)}}}},
        {"StruValu.db",
         {component(1, "Foundation", 0.12, 19557.6), component(2, "Roof cover", 0.08, 13038.4),
          component(3, "Framing", 0.8, 130384)}},
        // The dwelling alone: the detached garage is an other structure with its own estimate.
        {"STADDON.DB", {addon(2, -1, 0, "Ceiling fans", 3, 250, 0, 750)}},
        // Two stories: the estimate's upper level has the bedrooms and the upstairs bath.
        {"SFLOOR.DB",
         {{{"UniqueIdentifier", integer(1)}, {"FloorNumber", integer(1)}, {"FloorArea", number(850)}},
          {{"UniqueIdentifier", integer(1)}, {"FloorNumber", integer(2)}, {"FloorArea", number(600)}}}},
    };
}

void addDemoValuation(ClaimDescription &claim)
{
    for (auto &table : demoValuationTables()) {
        auto at = std::find_if(claim.tables.begin(), claim.tables.end(),
                               [&](const auto &t) { return winfs::SameNameNoCase(t.first, table.first); });
        if (at == claim.tables.end())
            claim.tables.emplace_back(table.first, table.second);
        else
            at->second = table.second;
    }
}

}  // namespace fixture
