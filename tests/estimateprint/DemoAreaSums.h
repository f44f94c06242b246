// The demo building estimate added up from its rows the way its appendices add it up: each
// area and group with the lines of everything under it, and each trade and subtrade. The
// end-to-end tests of the estimate and contractor prints compare the printed rows with these.
#pragma once

#include "DemoClaimTotals.h"
#include "DemoPrintRun.h"
#include "Fixture.h"
#include "FixtureRows.h"

#include "estimateprint/AreaDimensions.h"
#include "platform/report/NumberFormat.h"

#include <cstdio>
#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace demosums {

using demoprint::addLine;
using demoprint::cents;
using demoprint::LineSums;

// An amount as the prints show it: "$1,234.50", "-$3.00".
inline std::string money(double v)
{
    return report::formatNumber("%m", cents(v));
}

// RCV, depreciation and ACV as one printed row shows them.
inline std::vector<std::string> moneyOf(const LineSums& s)
{
    return {money(s.rcv), money(s.dep), money(s.acv)};
}

inline LineSums plus(LineSums a, const LineSums& b)
{
    return {cents(a.rcv + b.rcv), cents(a.dep + b.dep), cents(a.acv + b.acv)};
}

// One row of the estimate's tree of areas.
struct AreaRow {
    std::string name;
    bool group = false;
    std::int64_t level = 1;
    std::string top;                  // the top-level group it is under; "" for an ungrouped area
    LineSums lines;                   // its lines, or for a group its members'
    LineSums withoutOverhead;         // of those, the ones that carry no overhead and profit
    double material = 0, materialAcv = 0;
};

// The demo's building estimate (or `claim`'s) in the user order.
inline std::vector<AreaRow> buildingAreas(fixture::ClaimDescription claim = fixture::demoClaim())
{
    const fixture::EstimateDescription& building = *fixture::estimateOfType(claim, 2);
    std::vector<AreaRow> rows;
    std::vector<std::size_t> open;   // the groups the current area is under, outermost first
    for (const fixture::AreaDescription& area : building.areas) {
        AreaRow row;
        row.name = fixture::fieldText(area.values, "Description");
        row.group = fixture::holds(area.values, "IsGroup", fixture::logical(true));
        row.level = fixture::fieldInteger(area.values, "Level", 1);
        while (!open.empty() && rows[open.back()].level >= row.level)
            open.pop_back();
        row.top = open.empty() ? (row.group ? row.name : "") : rows[open.front()].name;
        rows.push_back(row);
        std::vector<std::size_t> under = open;
        under.push_back(rows.size() - 1);
        for (const fixture::Record& line : area.lineItems)
            for (std::size_t i : under) {
                AreaRow& r = rows[i];
                addLine(r.lines, line);
                if (demoprint::withoutOverhead(building, line))
                    addLine(r.withoutOverhead, line);
                r.material = cents(r.material + fixture::fieldNumber(line, "Mat_RCV"));
                r.materialAcv = cents(r.materialAcv + fixture::fieldNumber(line, "Mat_ACV"));
            }
        if (row.group)
            open.push_back(rows.size() - 1);
    }
    return rows;
}

// The row of that name; a default row when there is none.
inline AreaRow areaRow(const std::vector<AreaRow>& rows, const std::string& name)
{
    for (const AreaRow& r : rows)
        if (r.name == name)
            return r;
    return {};
}

// One row of the trade breakdown: a trade (subtrade 0) or one of its subtrades, named as the
// demo's pricing database names it.
struct TradeRow {
    std::int64_t trade = 0, subtrade = 0;
    std::string name;
    LineSums lines;
    std::string number() const { return std::to_string(trade) + "." + std::to_string(subtrade); }
};

// The building estimate's lines by trade and subtrade, in that order.
inline std::vector<TradeRow> buildingTrades(fixture::ClaimDescription claim = fixture::demoClaim())
{
    const fixture::EstimateDescription& building = *fixture::estimateOfType(claim, 2);
    const fixture::PricingDatabaseDescription pricing = fixture::demoPricingDatabases().front();
    std::map<std::pair<std::int64_t, std::int64_t>, TradeRow> byKey;
    for (const fixture::AreaDescription& area : building.areas)
        for (const fixture::Record& line : area.lineItems) {
            const std::int64_t t = fixture::fieldInteger(line, "trade"), s = fixture::fieldInteger(line, "subtrade");
            std::vector<std::pair<std::int64_t, std::int64_t>> keys = {{t, 0}};
            if (s != 0)
                keys.emplace_back(t, s);
            for (const auto& key : keys) {
                TradeRow& row = byKey[key];
                row.trade = key.first;
                row.subtrade = key.second;
                addLine(row.lines, line);
            }
        }
    std::vector<TradeRow> rows;
    for (auto& [key, row] : byKey) {
        for (const fixture::Record& r : row.subtrade == 0 ? pricing.trades : pricing.subtrades)
            if (fixture::fieldInteger(r, "Trade") == row.trade &&
                (row.subtrade == 0 || fixture::fieldInteger(r, "SubTrade") == row.subtrade))
                row.name = fixture::fieldText(r, "name");
        rows.push_back(row);
    }
    return rows;
}

// The building estimate's Total Page: its lines, those without overhead and profit, overhead
// and profit 10 % each of the rest, the total with them, the additional items (not the
// non-deductible ones), the sales tax the totals model adds, and its grand total.
struct TotalPage {
    LineSums all, withoutOverhead;
    double overheadEach = 0, withOverhead = 0, additional = 0, tax = 0, grand = 0;
    double base() const { return cents(all.rcv - withoutOverhead.rcv); }
};
inline TotalPage buildingTotalPage()
{
    const demoprint::BuildingLines lines = demoprint::demoBuildingLines();
    fixture::ClaimDescription demo = fixture::demoClaim();
    TotalPage t;
    t.all = lines.all;
    t.withoutOverhead = lines.withoutOverhead;
    t.overheadEach = lines.overheadEach();
    t.withOverhead = cents(lines.all.rcv + 2 * t.overheadEach);
    for (const fixture::Record& addon : fixture::estimateOfType(demo, 2)->addons)
        if (!fixture::holds(addon, "remprot", fixture::logical(true)))
            t.additional = cents(t.additional + fixture::fieldNumber(addon, "RCV"));
    t.grand = fixture::demoClaimFigures().building.rcv;
    t.tax = cents(t.grand - t.withOverhead - t.additional);
    return t;
}

// The demo building's dimension totals from its area records: the rooms (areas with a floor)
// inside, the elevations' walls outside, the roofs' squares with their waste.
struct DimensionTotals {
    double floor = 0, walls = 0, ceiling = 0, lowerPerimeter = 0, exterior = 0, squares = 0;
};
inline DimensionTotals dimensionTotals()
{
    fixture::ClaimDescription demo = fixture::demoClaim();
    DimensionTotals t;
    for (const fixture::AreaDescription& area : fixture::estimateOfType(demo, 2)->areas) {
        const fixture::Record& v = area.values;
        if (fixture::holds(v, "IsElevation", fixture::logical(true))) {
            t.exterior += fixture::fieldNumber(v, "WallSQFT");
        } else if (fixture::holds(v, "IsRoof", fixture::logical(true))) {
            t.squares += estimateprint::SquaresWithWaste(fixture::fieldNumber(v, "RoofingSquares"),
                                                         fixture::fieldNumber(v, "RoofingWaste"));
        } else if (fixture::fieldNumber(v, "FloorSQFT") > 0) {
            t.floor += fixture::fieldNumber(v, "FloorSQFT");
            t.walls += fixture::fieldNumber(v, "WallSQFT");
            t.ceiling += fixture::fieldNumber(v, "CeilingSQFT");
            t.lowerPerimeter += fixture::fieldNumber(v, "LowerPerimeter");
        }
    }
    return t;
}

inline std::string fixed(double v)
{
    char out[64];
    std::snprintf(out, sizeof out, "%.2f", v);
    return out;
}

}  // namespace demosums
