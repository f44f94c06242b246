#include "estimate/VCostForm1.h"

#include "TestSupport.h"
#include "ValuationFixture.h"
#include "datastore/ClaimGlobals.h"
#include "datastore/Misc_Funcs.h"
#include "platform/db/Session.h"
#include "platform/paradox/TableWriter.h"
#include "platform/ui/RecordingDialogs.h"

#include <QPlainTextEdit>
#include <QSpinBox>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

using namespace estimate;
using fixture::integer;
using fixture::logical;
using fixture::number;
using fixture::Record;
using fixture::text;
namespace fs = std::filesystem;

namespace {

constexpr double kCent = 0.004;

// Opens the table `name` of `folder` on `table`.
void openTable(db::TTable &table, const fs::path &folder, const char *name)
{
    table.SetDatabaseName(folder.string());
    table.SetTableName(name);
    table.Open();
}

void set(Record &r, const std::string &field, paradox::Value v)
{
    for (auto &[name, value] : r)
        if (name == field) {
            value = std::move(v);
            return;
        }
    r.emplace_back(field, std::move(v));
}

// A building of 1500 square feet, category/type/class 1/1/1, quality 3, in Springfield IL.
Record valuationRow()
{
    return {{"UniqueTransaction", integer(1)}, {"DataYear", text("2024Z2E")}, {"Category", integer(1)},
            {"Type", integer(1)}, {"Class", integer(1)}, {"Building Area", number(1500)},
            {"Building Units", integer(1)}, {"Building Stories", integer(1)}, {"Building Story Height", number(8)},
            {"Building Economic Age", integer(20)}, {"Building Depreciation", number(25)},
            {"Building Outside Metro", logical(false)}, {"Building is Repetitive", logical(false)},
            {"Subtract Basement Cost", logical(false)}, {"Building Slab Size is Pct", logical(false)},
            {"Building Slab Size", number(0)}, {"QualityIndex", number(3)}, {"QualityDescription", text("")},
            {"Property State", text("IL")}, {"BuildingNearestCity", text("Springfield")}};
}

Record component(int index, const char *name, double cost, double quality = 3, double fraction = 1)
{
    return {{"UniqueTransaction", integer(1)}, {"ComponentIndex", integer(index)}, {"ComponentName", text(name)},
            {"ComponentQuality", number(quality)}, {"ComponentFraction", number(fraction)},
            {"ComponentCost", number(cost)}, {"BaseAdjustment", number(0)}, {"UseOverride", logical(false)}};
}

Record addon(int kind, int group, int item, const char *description, int quantity, double unit, double dim1,
             double total)
{
    return {{"DBKey", integer(1)}, {"AddonBuiltinType", integer(kind)}, {"GroupIndex", integer(group)},
            {"ItemIndex", integer(item)}, {"Description", text(description)}, {"Quantity", integer(quantity)},
            {"UnitCost", number(unit)}, {"TotalCost", number(total)}, {"Override", logical(false)},
            {"Dim1", number(dim1)}};
}

Record floorRow(int number_, double area)
{
    return {{"UniqueIdentifier", integer(1)}, {"FloorNumber", integer(number_)}, {"FloorArea", number(area)}};
}

// What a test changes of the standard valuation before the folders are written.
struct ValuationSetup {
    Record value = valuationRow();
    std::vector<Record> components = {component(1, "Walls", 1000), component(2, "Roof", 2000),
                                      component(3, "Floors", 500)};
    std::vector<Record> addons;
    std::vector<Record> floors = {floorRow(1, 1500)};
    std::vector<fixture::EstimateDescription> estimates;
    fixture::CostDataDescription costData = fixture::demoCostData();
    bool withEstimateTable = true;
};

// A claims database folder (alias QJVCLAIMSDB) holding the cost data, with the claim folder
// C1 below it; the valuation table open on the valuation and the estimate table as the
// mounted claim's global.
class Claim {
public:
    explicit Claim(const ValuationSetup &s)
    {
        fixture::ClaimDescription c;
        c.claim = {{"ClaimID", integer(1)}};
        c.estimates = s.estimates;
        c.tables = {{"Value.db", {s.value}}, {"StruValu.db", s.components}, {"STADDON.DB", s.addons},
                    {"SFLOOR.DB", s.floors}};
        if (s.withEstimateTable && s.estimates.empty())
            c.tables.push_back({"Estimate.db", {}});
        if (!s.withEstimateTable)
            c.leaveOut = {"Estimate.db"};
        c.onlyTablesWithRows = true;
        fixture::writeClaimFolder(folder(), c);
        fixture::writeCostData(root.path(), s.costData);
        db::Session().AddStandardAlias("QJVCLAIMSDB", root.path().string());
        ClearAliasPathCache();
        openTable(value, folder(), "Value.db");
        value.FindKey({db::Variant(1)});
        estimates.SetDatabaseName(folder().string());
        estimates.SetTableName("Estimate.db");
        if (s.withEstimateTable)
            estimates.Open();
        EstimateTable = &estimates;
    }
    ~Claim()
    {
        EstimateTable = nullptr;
        db::Session().DeleteAlias("QJVCLAIMSDB");
        ClearAliasPathCache();
    }

    fs::path folder() const { return root / "C1"; }

    // An engine set up as the valuation print sets it up.
    std::unique_ptr<TVCostForm1> engine(bool silent = true)
    {
        auto e = std::make_unique<TVCostForm1>(&value);
        e->Silent = silent;
        e->Reset();
        e->SetDatabaseName(folder().string());
        e->SetDatabasekey(1);
        return e;
    }

    testsupport::ScratchDir root;
    db::TTable value, estimates;
};

std::vector<std::string> texts(const ui::RecordingDialogs &d)
{
    std::vector<std::string> out;
    for (const auto &m : d.messages)
        out.push_back(m.text);
    return out;
}

// --- The data folder ----------------------------------------------------------------------

TEST(VCostForm1, MissingDataYearFallsBackToNewestFolderAndDisablesPricing)
{
    ValuationSetup s;
    set(s.value, "DataYear", text("2003Z2E"));
    s.costData.folder = "2005Z2E";
    Claim claim(s);
    fs::create_directories(claim.root / "2007Z2EA");
    fs::create_directories(claim.root / "2009I2VA");   // not a folder the fallback takes
    ui::RecordingDialogs dialogs;

    TVCostForm1 engine(&claim.value);
    engine.Reset();
    engine.SetDatabaseName(claim.folder().string());
    engine.SetDatabasekey(1);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "No Z2E data for year 2003.\r\nEntry forms or fields that will cause\r\n"
                                        "recalculation have been disabled");
    EXPECT_EQ(dialogs.messages[0].icon, ui::Icon::Information);
    EXPECT_FALSE(engine.DataAvailable());
    EXPECT_EQ(engine.DataPath(), claim.root.path().string() + "\\2007Z2EA");
    EXPECT_EQ(engine.GetComponentCount(), 3);   // the claim tables still read; no deduction needs data

    dialogs.messages.clear();
    engine.Silent = true;
    engine.Reset();
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST(VCostForm1, DataYearThatIsNotOneFolderNameNeverReachesOutside)
{
    // The cost data sits beside the claims database folder; a DataYear climbing out to it
    // must not be taken.
    ValuationSetup s;
    Claim claim(s);
    const fs::path inner = claim.root / "ClaimsDB";
    fs::create_directories(inner);
    db::Session().AddStandardAlias("QJVCLAIMSDB", inner.string());
    ClearAliasPathCache();
    for (const char *year : {"..\\2024Z2E", "../2024Z2E", "2024Z2E/..", "2024 Z2E", ""}) {
        SCOPED_TRACE(year);
        EXPECT_FALSE(DataFolderExists(year));
    }
    claim.value.Edit();
    claim.value.FieldByName("DataYear").SetAsString("..\\2024Z2E");
    claim.value.Post();
    ui::RecordingDialogs dialogs;
    TVCostForm1 engine(&claim.value);
    engine.Silent = true;
    engine.Reset();
    EXPECT_FALSE(engine.DataAvailable());
}

TEST(VCostForm1, SettersRefuseASecondNameOrKeyUntilReset)
{
    Claim claim{ValuationSetup{}};
    ui::RecordingDialogs dialogs;
    auto engine = claim.engine();
    try {
        engine->SetDatabaseName(claim.folder().string());
        FAIL() << "no failure";
    } catch (const std::exception &e) {
        EXPECT_STREQ(e.what(), "Error, cost not reset before changing database name");
    }
    EXPECT_THROW(engine->SetDatabasekey(1), std::runtime_error);
    EXPECT_TRUE(dialogs.messages.empty()) << "the refusals carry no report";
    engine->Reset();
    EXPECT_NO_THROW(engine->SetDatabasekey(1));
    EXPECT_NO_THROW(engine->SetDatabaseName(claim.folder().string()));
}

TEST(VCostForm1, FailureIsReportedByEveryMethodItPassesInnermostFirst)
{
    ValuationSetup s;
    set(s.value, "QualityIndex", number(6));   // no strategy row for grade 6
    Claim claim(s);
    ui::RecordingDialogs dialogs;
    TVCostForm1 engine(&claim.value);
    engine.Reset();
    engine.SetDatabaseName(claim.folder().string());
    try {
        engine.SetDatabasekey(1);
        FAIL() << "no failure";
    } catch (const std::exception &e) {
        EXPECT_STREQ(e.what(), "1 1 1 6 not found in Strategy Table");
    }
    const std::string tail = "\r\nPlease Notify " + GetProductShortName();
    EXPECT_EQ(texts(dialogs),
              (std::vector<std::string>{"Unexpected Exception\r\nTVCostForm1.SeekValuationTables" + tail,
                                        "Unexpected Exception\r\nTVCostForm1.SetDatabasekey" + tail}));
}

TEST(VCostForm1, PerUnitValuationWithoutUnitsFailsWithItsReports)
{
    ValuationSetup s;
    set(s.costData.strategies[0], "AreaIsPerUnit", logical(true));
    set(s.value, "Building Units", integer(0));
    Claim claim(s);
    ui::RecordingDialogs dialogs;
    TVCostForm1 engine(&claim.value);
    engine.Silent = true;
    engine.Reset();
    engine.SetDatabaseName(claim.folder().string());
    // The first page computes the base cost as soon as the valuation is known.
    EXPECT_THROW(engine.SetDatabasekey(1), std::domain_error);
    const std::string tail = "\r\nPlease Notify " + GetProductShortName();
    EXPECT_EQ(texts(dialogs),
              (std::vector<std::string>{"Unexpected Exception\r\nTVCostForm1.BaseCostUsingUpperFloorFactors" + tail,
                                        "Unexpected Exception\r\nTVCostForm1.UpdateLabels" + tail,
                                        "Unexpected Exception\r\nTVCostForm1.SetDatabasekey" + tail}));
}

// --- Cost lookups -------------------------------------------------------------------------

// The 2 x 2 grid of category 1/1/1: areas 1000 and 2000, qualities 2 and 4, costs 100 and 140
// at 1000 square feet, 90 and 130 at 2000.
TEST(VCostForm1, InterpolateCostInsideOnTheEdgesAndBeyond)
{
    Claim claim{ValuationSetup{}};
    ui::RecordingDialogs dialogs;
    TVCostForm1 engine(&claim.value);
    db::TTable grid;
    openTable(grid, claim.root / "2024Z2E", "STRUCOST.DB");

    const std::string limits = "1000 to 2000 Sq. Ft.\nThe valuation may be inaccurate.";
    const std::string tooHigh = "Warning.  The selected building quality is\ntoo high for the specified building "
                                "floor area\nThe valuation will be inaccurate.";
    const struct {
        const char *name;
        double area, quality;
        int floor;
        double cost;
        std::string warning;   // empty: within limits
    } cases[] = {
        {"inside: bilinear", 1500, 3, 0, 115, ""},
        {"largest area, best quality", 2000, 4, 0, 130, ""},
        {"smallest area, lowest quality", 1000, 2, 0, 100, ""},
        {"area below: extrapolated from the two smallest areas", 500, 3, 0, 125,
         "Warning.  Building area (500 Sq. Ft.)\nis not within the allowable limits of\n" + limits},
        {"area above", 2500, 3, 0, 105,
         "Warning.  Building area (2500 Sq. Ft.)\nis not within the allowable limits of\n" + limits},
        {"floor area below names the floor", 750, 3, 2, 122.5,
         "Warning.  Floor 2 area (750 Sq. Ft.)\nis not within the allowable limits of\n" + limits},
        {"quality above every value", 1500, 5, 0, 155, tooHigh},
        {"quality of 0 or more below every value", 1500, 1, 0, 75, tooHigh},
        {"quality not chosen", 1500, -1, 0, 35,
         "Warning.  You have not yet selected building\nquality.  The valuation will be inaccurate."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        engine.Reset();   // one warning per reset
        dialogs.messages.clear();
        EXPECT_NEAR(engine.InterpolateCost(&grid, c.floor, c.quality, c.area), c.cost, 1e-9);
        EXPECT_EQ(engine.Inaccurate(), !c.warning.empty());
        if (c.warning.empty()) {
            EXPECT_TRUE(dialogs.messages.empty());
        } else {
            ASSERT_EQ(dialogs.messages.size(), 1u);
            EXPECT_EQ(dialogs.messages[0].text, c.warning);
        }
    }
}

TEST(VCostForm1, OneAccuracyWarningPerResetAndNoneWhenSilent)
{
    Claim claim{ValuationSetup{}};
    ui::RecordingDialogs dialogs;
    TVCostForm1 engine(&claim.value);
    db::TTable grid;
    openTable(grid, claim.root / "2024Z2E", "STRUCOST.DB");
    engine.Reset();
    engine.InterpolateCost(&grid, 0, 3, 500);
    engine.InterpolateCost(&grid, 0, 9, 1500);
    EXPECT_EQ(dialogs.messages.size(), 1u);
    engine.InterpolateCost(&grid, 0, 3, 1500);
    EXPECT_FALSE(engine.Inaccurate()) << "each lookup tells of itself";
    EXPECT_TRUE(engine.Warned());

    engine.Reset();
    engine.InterpolateCost(&grid, 0, 9, 1500);
    EXPECT_EQ(dialogs.messages.size(), 2u);

    engine.Reset();
    engine.Silent = true;
    engine.InterpolateCost(&grid, 0, 9, 1500);
    EXPECT_EQ(dialogs.messages.size(), 2u);
    EXPECT_TRUE(engine.Inaccurate());
}

TEST(VCostForm1, CostTablesWithoutTwoDistinctValuesGiveTheirErrors)
{
    Claim claim{ValuationSetup{}};
    ui::RecordingDialogs dialogs;
    TVCostForm1 engine(&claim.value);
    engine.Silent = true;
    const paradox::TableSpec &desc = fixture::costDataSpec("STRUCOST.DB");
    auto row = [&](double area, double quality, double cost) {
        return fixture::makeRow(desc, "STRUCOST.DB",
                                {{"Category", integer(1)}, {"Type", integer(1)}, {"Class", integer(1)},
                                 {"Area", number(area)}, {"QualityValue", number(quality)}, {"Cost", number(cost)}});
    };
    const struct {
        const char *name;
        std::vector<paradox::Row> rows;
        double area, quality;
        const char *error;
    } cases[] = {
        {"one area, area above it", {row(1000, 2, 1), row(1000, 4, 2)}, 1500, 3, "Error 0x1 in Cost Database"},
        {"no rows", {}, 1500, 3, "Error 0x1 in Cost Database"},
        {"one area, area below it", {row(1000, 2, 1), row(1000, 4, 2)}, 500, 3, "Error 0x2 in Cost Database"},
        {"one quality, quality above it", {row(1000, 2, 1), row(2000, 2, 2)}, 1500, 3, "Error 0x3 in Cost Database"},
        {"one quality, quality below it", {row(1000, 2, 1), row(2000, 2, 2)}, 1500, 1, "Error 0x4 in Cost Database"},
        {"upper area lacks the lower quality", {row(1000, 2, 1), row(1000, 4, 2), row(2000, 4, 3)}, 1500, 3,
         "Error 0x5 in Cost Database"},
        {"upper area lacks the upper quality", {row(1000, 2, 1), row(1000, 4, 2), row(2000, 2, 3)}, 1500, 3,
         "Error ox6 in Cost Database"},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = claim.root / ("grid" + std::to_string(++n)) / "STRUCOST.DB";
        fs::create_directories(file.parent_path());
        paradox::TableWriter::create(file.string(), desc, c.rows);
        db::TTable grid;
        openTable(grid, file.parent_path(), "STRUCOST.DB");
        try {
            engine.InterpolateCost(&grid, 0, c.quality, c.area);
            ADD_FAILURE() << "no failure";
        } catch (const std::exception &e) {
            EXPECT_STREQ(e.what(), c.error);
        }
    }
    EXPECT_TRUE(dialogs.messages.empty()) << "only a missing table is InterpolateCost's own report";
}

// --- Worked figures -----------------------------------------------------------------------

TEST(VCostForm1, WorkedFigures)
{
    using Get = std::function<double(TVCostForm1 &)>;
    auto components = [](std::vector<Record> rows) { return [rows](ValuationSetup &s) { s.components = rows; }; };
    auto value = [](const char *field, paradox::Value v) { return [=](ValuationSetup &s) { set(s.value, field, v); }; };
    auto both = [](std::function<void(ValuationSetup &)> a, std::function<void(ValuationSetup &)> b) {
        return [=](ValuationSetup &s) { a(s); b(s); };
    };
    auto basementAndMetro = both(value("Subtract Basement Cost", logical(true)),
                                 value("Building Outside Metro", logical(true)));
    // Second and third floor factors 1, 5 % for each further floor; floors of 100, 200, 300 and
    // 400 square feet over a building of 1000.
    auto fourFloors = [](ValuationSetup &s) {
        set(s.value, "Building Area", number(1000));
        s.floors = {floorRow(1, 100), floorRow(2, 200), floorRow(3, 300), floorRow(4, 400)};
    };
    const double base1000 = 120;   // the grid at 1000 square feet, quality 3
    const struct {
        const char *name;
        std::function<void(ValuationSetup &)> setup;
        Get figure;
        double want;
    } cases[] = {
        {"five positions with basement and outside metro", basementAndMetro,
         [](TVCostForm1 &e) { return double(e.GetComponentCount()); }, 5},
        {"foundation is 3.7 % of the components", basementAndMetro,
         [](TVCostForm1 &e) { return e.GetComponentCostByPos(4); }, -129.50},
        {"outside metro takes 10 %", basementAndMetro, [](TVCostForm1 &e) { return e.GetComponentCostByPos(5); },
         -350.00},
        {"components total", basementAndMetro, [](TVCostForm1 &e) { return e.GetComponentsTotal(); }, 3020.50},
        {"override replaces the cost and the deduction base",
         both(components({component(1, "Walls", 1000), {{"UniqueTransaction", integer(1)},
                                                        {"ComponentIndex", integer(2)},
                                                        {"ComponentName", text("Roof")},
                                                        {"ComponentCost", number(2000)},
                                                        {"OverrideCost", number(3000)},
                                                        {"UseOverride", logical(true)}}}),
              value("Subtract Basement Cost", logical(true))),
         [](TVCostForm1 &e) { return e.GetComponentCostByPos(3); }, -148.00},
        {"slab area 0: no slab position", value("Building Slab Size", number(0)),
         [](TVCostForm1 &e) { return double(e.GetComponentCount()); }, 3},
        {"slab share of the first floor", value("Building Slab Size", number(750)),
         [](TVCostForm1 &e) { return e.GetComponentCostByPos(4); }, -70.00},
        {"depreciation of 25 % of 100000",
         both(components({component(1, "Shell", 100000)}), value("Building Depreciation", number(25))),
         [](TVCostForm1 &e) { return e.GetDepreciation(); }, 25000},
        {"actual cash value", components({component(1, "Shell", 100000)}),
         [](TVCostForm1 &e) { return e.GetACV(); }, 75000},
        {"total with add-ons and built-ins",
         [](ValuationSetup &s) {
             s.addons = {addon(1, 1, 1, "Garage", 1, 18000, 480, 18000.10),
                         addon(1, -1, 0, "Deck", 1, 0.2, 0, 0.20), addon(2, -1, 0, "Fans", 3, 250, 0, 750)};
         },
         [](TVCostForm1 &e) { return e.GetTotalCost(); }, 3500 + 18000.30 + 750},
        {"cost per square foot", [](ValuationSetup &) {}, [](TVCostForm1 &e) { return e.GetCostPerSqFt(); }, 3500.0 / 1500},
        {"area 0 reads 0.1", value("Building Area", number(0)), [](TVCostForm1 &e) { return e.GetArea(); }, 0.1},
        {"area 0.05 reads 0.1", value("Building Area", number(0.05)), [](TVCostForm1 &e) { return e.GetArea(); },
         0.1},
        {"area of 1 square foot: no base cost", value("Building Area", number(1)),
         [](TVCostForm1 &e) { return e.GetBaseSqFtCost(3); }, 0},
        {"base square-foot cost inside the grid", [](ValuationSetup &) {},
         [](TVCostForm1 &e) { return e.GetBaseSqFtCost(3); }, 115.00},
        {"base cost of the building", [](ValuationSetup &) {}, [](TVCostForm1 &e) { return e.GetBaseCost(3); }, 172500},
        {"location factor of the city", value("BuildingNearestCity", text("Chicago")),
         [](TVCostForm1 &e) { return e.GetLocationFactor(); }, 1.12},
        {"city not listed: the state's first row", value("BuildingNearestCity", text("Peoria")),
         [](TVCostForm1 &e) { return e.GetLocationFactor(); }, 1.12},
        {"state not listed: 0", value("Property State", text("WI")),
         [](TVCostForm1 &e) { return e.GetLocationFactor(); }, 0},
        {"upper floors compound the additional-floor increase", fourFloors,
         [](TVCostForm1 &e) { return e.GetBaseSqFtCost(3); },
         RoundDecimal((100 * base1000 + 200 * base1000 + 300 * base1000 * 1.05 + 400 * base1000 * 1.1025) / 1000, 2)},
        {"story height at the base wall height: no wall cost", value("Building Story Height", number(8)),
         [](TVCostForm1 &e) { return e.GetBaseSqFtCost(3); }, 115.00},
        {"wall height above the base adds its share of the floor cost", value("Building Story Height", number(10)),
         [](TVCostForm1 &e) { return e.GetBaseSqFtCost(3); }, RoundDecimal(115 * 1.25, 2)},
        {"wall-height table: the cost per foot at the building's area",
         [](ValuationSetup &s) {
             set(s.value, "Building Story Height", number(10));
             set(s.costData.strategies[0], "UseWallHgtTable", logical(true));
         },
         // 2 feet at 1.75 (between 2.00 at 1000 and 1.50 at 2000 square feet)
         [](TVCostForm1 &e) { return e.GetBaseSqFtCost(3); }, 115 + 3.5},
        {"second wall-height table: looked up by floor area and quality",
         [](ValuationSetup &s) {
             set(s.value, "Building Story Height", number(10));
             set(s.costData.strategies[0], "UseWallHgtTable", logical(true));
             s.costData.withWallHeight2 = true;
             for (double area : {1000.0, 2000.0})
                 for (double q : {2.0, 4.0})
                     s.costData.wallHeights2.push_back({{"Category", integer(1)}, {"Type", integer(1)},
                                                        {"Class", integer(1)}, {"Area", number(area)},
                                                        {"QualityValue", number(q)}, {"Cost", number(q - 1)}});
         },
         [](TVCostForm1 &e) { return e.GetBaseSqFtCost(3); }, 115 + 2 * 2},
        {"upper-floor table for the floors above the first",
         [](ValuationSetup &s) {
             set(s.costData.strategies[0], "UseUpperFloorTable", logical(true));
             s.floors = {floorRow(1, 1000), floorRow(2, 500)};
         },
         [](TVCostForm1 &e) { return e.GetBaseSqFtCost(3); }, RoundDecimal((1000 * 120 + 500 * 95) / 1500.0, 2)},
        {"quality increase and location factor",
         [](ValuationSetup &s) {
             set(s.costData.strategies[0], "QualityIncPercent", number(10));
             set(s.value, "BuildingNearestCity", text("Chicago"));
         },
         [](TVCostForm1 &e) { return e.GetBaseSqFtCost(3); }, RoundDecimal(1.12 * 115 * 1.1, 2)},
        {"weighted quality of the components",
         components({component(1, "Walls", 1000, 2, 0.25), component(2, "Roof", 1000, 4, 0.75)}),
         [](TVCostForm1 &e) { return e.GetWeightedQuality(); }, 3.5},
        {"no fractions: the valuation's quality index",
         components({component(1, "Walls", 1000, 2, 0), component(2, "Roof", 1000, 4, 0)}),
         [](TVCostForm1 &e) { return e.GetWeightedQuality(); }, 3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ValuationSetup s;
        c.setup(s);
        Claim claim(s);
        ui::RecordingDialogs dialogs;
        auto engine = claim.engine();
        EXPECT_NEAR(c.figure(*engine), c.want, kCent);
    }
}

TEST(VCostForm1, QualityGradeFromTheDescriptionsDigits)
{
    const struct {
        const char *description;
        int fallback, grade;
    } cases[] = {{"Good 3-5", 2, 3}, {"Average", 2, 2}, {"Grade 7", 2, 7}, {"100", 2, 10}, {"", -1, -1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.description);
        EXPECT_EQ(QualityFromDescription(c.description, c.fallback), c.grade);
    }
}

TEST(VCostForm1, LocationFactorsByZipOnlyForYearsAfter1998)
{
    for (const char *year : {"2024Z2E", "1998Z2E"}) {
        SCOPED_TRACE(year);
        ValuationSetup s;
        set(s.value, "DataYear", text(year));
        s.costData.folder = year;
        // The zip table says 1.5 for Springfield, the city table 1.
        s.costData.zipFactors = {{{"Zip", text("62704")}, {"State", text("IL")}, {"City", text("Springfield")},
                                  {"Area Modification Factor", number(1.5)}}};
        Claim claim(s);
        ui::RecordingDialogs dialogs;
        auto engine = claim.engine();
        EXPECT_DOUBLE_EQ(engine->GetLocationFactor(), std::string(year) == "1998Z2E" ? 1.0 : 1.5);
        EXPECT_TRUE(dialogs.messages.empty());
    }
}

// --- Components, add-ons and texts --------------------------------------------------------

TEST(VCostForm1, ComponentNamesTextsAndCostTexts)
{
    ValuationSetup s;
    set(s.value, "Subtract Basement Cost", logical(true));
    set(s.value, "Building Slab Size", number(750));
    set(s.value, "Building Outside Metro", logical(true));
    Claim claim(s);
    ui::RecordingDialogs dialogs;
    auto engine = claim.engine();
    ASSERT_EQ(engine->GetComponentCount(), 6);
    const struct {
        int pos;
        const char *name, *text, *cost;
    } cases[] = {
        {1, "Walls", "", "$1,000.00 "},
        {4, "Foundation", "Deduct 3.7% of total component value for foundation related construction items.",
         "($129.50)"},
        {5, "Slab", "Deduct  4.0% for area of building on slab.", "($70.00)"},
        {6, "Adjustment", "Deduct 10.0% for building outside metropolitan area.", "($350.00)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.pos);
        std::string name, cost;
        engine->GetComponentNameByPos(c.pos, name);
        engine->GetComponentCostTextByPos(c.pos, cost);
        EXPECT_EQ(name, c.name);
        EXPECT_STREQ(engine->GetComponentTextByPos(c.pos), c.text);
        EXPECT_EQ(cost, c.cost);
    }
    std::string total;
    engine->GetComponentsTotalText(total);
    EXPECT_EQ(total, "$2,950.50");
    try {
        engine->GetComponentCostByPos(10);
        ADD_FAILURE() << "no failure";
    } catch (const std::out_of_range &e) {
        EXPECT_STREQ(e.what(), "Index out of range in TVCostForm1.ExtraFromPos");
    }
}

TEST(VCostForm1, AddonTextsByStrategy)
{
    ValuationSetup s;
    s.costData.addonItems = {
        {{"GroupIndex", integer(1)}, {"ItemIndex", integer(1)}, {"Strategy", text("% of Main")}},
        {{"GroupIndex", integer(1)}, {"ItemIndex", integer(2)}, {"Strategy", text("factor")},
         {"FactorText", text("x Perim.")}},
        {{"GroupIndex", integer(1)}, {"ItemIndex", integer(3)}, {"Strategy", text("Each")}},
        {{"GroupIndex", integer(1)}, {"ItemIndex", integer(4)}, {"Strategy", text("Elevator")}},
        {{"GroupIndex", integer(1)}, {"ItemIndex", integer(5)}, {"Strategy", text("Per Stall")}},
    };
    Record factor = addon(1, 1, 2, "Porch", 1, 100, 400, 100);
    set(factor, "Dim2", number(1.5));
    s.addons = {addon(1, 1, 1, "Garage", 2, 600.35, 1200.7, 1200.70), factor, addon(1, 1, 3, "Fireplace", 2, 3500, 0, 7000),
                addon(1, 1, 4, "Lift", 1, 30000, 0, 30000), addon(1, 1, 5, "Parking", 4, 10, 0, 40),
                addon(1, -1, 0, "Typed in", 3, 1234.5, 0, 3703.5), addon(2, -1, 0, "Fans", 3, 250, 0, 750)};
    Claim claim(s);
    ui::RecordingDialogs dialogs;
    auto engine = claim.engine();
    EXPECT_EQ(engine->GetAddonCount(), 6);
    EXPECT_EQ(engine->GetBuiltinCount(), 1);
    // In key order: the typed-in item (group -1) first.
    const char *want[] = {
        "Typed in (3 @ $1,234.50)",
        "Garage (2 of 1200SF @ $0.50/SF)",
        "Porch (1 of 1.50 x Perim. 400SF @ $0.25/SF)",
        "Fireplace (2 @ $3,500.00)",
        "Lift",
        "Parking <Per Stall>",
    };
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(engine->GetAddonExpandedText(i), want[i]);
    }
    EXPECT_EQ(engine->GetBuiltinExpandedText(0), "Fans (3 @ $250.00)");
    EXPECT_EQ(engine->GetAddonText(6), "Error");
    EXPECT_DOUBLE_EQ(engine->GetAddonsTotal(), 1200.70 + 100 + 7000 + 30000 + 40 + 3703.5);
    std::string t;
    engine->GetBuiltinsTotalText(t);
    EXPECT_EQ(t, "$750.00");
    EXPECT_EQ(engine->GetAddonQuantity(1), 2);
    EXPECT_DOUBLE_EQ(engine->GetBuiltinUnitCost(0), 250);
}

TEST(VCostForm1, AddonPageSpinAtOneShowsTheFirstAddon)
{
    ValuationSetup s;
    s.addons = {addon(1, -1, 0, "Deck", 1, 900, 0, 900), addon(1, -1, 1, "Shed", 1, 400, 0, 400)};
    Claim claim(s);
    ui::RecordingDialogs dialogs;
    auto engine = claim.engine();
    auto *spin = engine->findChild<QSpinBox *>(QStringLiteral("AddonDBSpinEdit"));
    ASSERT_NE(spin, nullptr);
    spin->setValue(2);
    spin->setValue(1);
    const auto *memo = engine->findChild<QPlainTextEdit *>(QStringLiteral("AddonMemo"));
    ASSERT_NE(memo, nullptr);
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("Deck"));
}

TEST(VCostForm1, TradeBreakdown)
{
    {
        Claim claim{ValuationSetup{}};
        ui::RecordingDialogs dialogs;
        auto engine = claim.engine();
        ASSERT_EQ(engine->GetTradeCount(), 2);
        std::string d, desc, cost;
        engine->GetTradeDescription(2, d);
        engine->GetTradeSpecifierText(2, desc);
        engine->GetTradeCostText(2, cost);
        EXPECT_EQ(d, "Roofing");
        EXPECT_EQ(desc, "7.3");
        EXPECT_EQ(cost, "$2,100.00");   // 60 % of 3500
    }
    ValuationSetup s;
    s.costData.withTrades = false;
    Claim claim(s);
    ui::RecordingDialogs dialogs;
    EXPECT_EQ(claim.engine()->GetTradeCount(), 0);
}

TEST(VCostForm1, CurrencyTexts)
{
    const struct {
        double value;
        const char *text;
    } cases[] = {{0, "$0.00"},          {1234.5, "$1,234.50"},      {-129.5, "($129.50)"},
                 {1.005, "$1.01"},      {-0.004, "$0.00"},          {1234567.891, "$1,234,567.89"},
                 {999.995, "$1,000.00"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(CurrencyText(c.value, 18), c.text);
    }
}

// --- Write-back ---------------------------------------------------------------------------

fixture::EstimateDescription estimateWithSlots(int id, int vid1, int vid2, bool inUse = true)
{
    fixture::EstimateDescription e;
    e.values = {{"UniqueTransaction", integer(id)}, {"Description", text("Dwelling")}, {"EstimateType", integer(2)},
                {"VID1", integer(vid1)},  {"VID2", integer(vid2)},  {"VUser1", logical(inUse)},
                {"VUser2", logical(inUse)}, {"VSQFT1", number(10)}, {"VCost1", number(1)},
                {"VTotal1", number(10)}, {"VDep1", number(0)}, {"Age", number(10)}};
    return e;
}

TEST(VCostForm1, FreeingTheEngineWritesTheValuationAndItsEstimateSlots)
{
    ValuationSetup s;
    s.addons = {addon(1, -1, 0, "Deck", 1, 900, 0, 900)};
    s.estimates = {estimateWithSlots(1, 1, 0), estimateWithSlots(2, 5, 1)};
    set(s.value, "Building Units", integer(2));
    Claim claim(s);
    ui::RecordingDialogs dialogs;
    claim.engine().reset();
    EXPECT_TRUE(dialogs.messages.empty());

    // Components 3500 + add-on 900 over 1500 square feet, 25 % depreciation.
    db::TTable value;
    openTable(value, claim.folder(), "Value.db");
    ASSERT_TRUE(value.FindKey({db::Variant(1)}));
    EXPECT_DOUBLE_EQ(value.FieldByName("Building Area").AsFloat(), 1500);
    EXPECT_DOUBLE_EQ(value.FieldByName("Building TC").AsFloat(), 4400);
    EXPECT_NEAR(value.FieldByName("Building CPSF").AsFloat(), 4400.0 / 1500, 1e-9);
    EXPECT_DOUBLE_EQ(value.FieldByName("Building Dep").AsFloat(), 1100);

    db::TTable est;
    openTable(est, claim.folder(), "Estimate.db");
    ASSERT_TRUE(est.FindKey({db::Variant(1)}));
    EXPECT_DOUBLE_EQ(est.FieldByName("VSQFT1").AsFloat(), 3000);   // area x 2 units
    EXPECT_NEAR(est.FieldByName("VCost1").AsFloat(), 4400.0 / 1500, 1e-9);
    EXPECT_DOUBLE_EQ(est.FieldByName("VTotal1").AsFloat(), 8800);  // recalculated: cost x square feet
    EXPECT_DOUBLE_EQ(est.FieldByName("VDep1").AsFloat(), 1100);    // written, so kept
    EXPECT_DOUBLE_EQ(est.FieldByName("VRCV").AsFloat(), 8800);
    EXPECT_DOUBLE_EQ(est.FieldByName("VACV").AsFloat(), 7700);
    EXPECT_DOUBLE_EQ(est.FieldByName("VSQFT2").AsFloat(), 0) << "slot 2 refers to no valuation of ours";

    ASSERT_TRUE(est.FindKey({db::Variant(2)}));
    EXPECT_DOUBLE_EQ(est.FieldByName("VSQFT1").AsFloat(), 10) << "slot 1 refers to another valuation";
    EXPECT_DOUBLE_EQ(est.FieldByName("VSQFT2").AsFloat(), 3000);
    EXPECT_DOUBLE_EQ(est.FieldByName("VTotal2").AsFloat(), 8800);
    EXPECT_DOUBLE_EQ(est.FieldByName("VRCV").AsFloat(), 10 + 8800);
    ASSERT_NE(EstimateTable, nullptr);
    EXPECT_TRUE(EstimateTable->Active());
}

TEST(VCostForm1, WriteBackCases)
{
    // Zero units give zero square feet in the estimate.
    {
        ValuationSetup s;
        s.estimates = {estimateWithSlots(1, 0, 1)};
        set(s.value, "Building Units", integer(0));
        Claim claim(s);
        ui::RecordingDialogs dialogs;
        claim.engine().reset();
        db::TTable est;
        openTable(est, claim.folder(), "Estimate.db");
        EXPECT_DOUBLE_EQ(est.FieldByName("VSQFT2").AsFloat(), 0);
        EXPECT_DOUBLE_EQ(est.FieldByName("VCost2").AsFloat(), 3500.0 / 1500);
    }
    // No data folder: nothing is written.
    {
        ValuationSetup s;
        set(s.value, "DataYear", text("2003Z2E"));
        set(s.value, "Building TC", number(77));
        Claim claim(s);
        ui::RecordingDialogs dialogs;
        claim.engine().reset();
        claim.value.Refresh();
        EXPECT_DOUBLE_EQ(claim.value.FieldByName("Building TC").AsFloat(), 77);
    }
    // No estimate table: only the valuation row.
    {
        ValuationSetup s;
        s.withEstimateTable = false;
        Claim claim(s);
        ui::RecordingDialogs dialogs;
        claim.engine().reset();
        EXPECT_TRUE(dialogs.messages.empty());
        claim.value.Refresh();
        EXPECT_DOUBLE_EQ(claim.value.FieldByName("Building TC").AsFloat(), 3500);
    }
}

TEST(VCostForm1, DemoValuationPricesFromTheDemoCostData)
{
    testsupport::ScratchDir dir;
    fixture::writeCostData(dir / "ClaimsDB", fixture::demoCostData());
    fixture::writeClaimFolder(dir / "ClaimsDB" / "C1", fixture::demoClaim());
    db::Session().AddStandardAlias("QJVCLAIMSDB", (dir / "ClaimsDB").string());
    ClearAliasPathCache();
    db::TTable value;
    openTable(value, dir / "ClaimsDB" / "C1", "Value.db");
    ui::RecordingDialogs dialogs;
    {
        TVCostForm1 engine(&value);
        engine.Reset();
        engine.SetDatabaseName((dir / "ClaimsDB" / "C1").string());
        engine.SetDatabasekey(1);
        EXPECT_TRUE(engine.DataAvailable());
        EXPECT_DOUBLE_EQ(engine.GetBaseSqFtCost(engine.GetWeightedQuality()), 115.5);
        // The components and the ceiling fans; the detached garage is not the dwelling's.
        EXPECT_DOUBLE_EQ(engine.GetTotalCost(), 162980 + 750);
    }
    EXPECT_TRUE(dialogs.messages.empty());
    db::Session().DeleteAlias("QJVCLAIMSDB");
    ClearAliasPathCache();
}

}  // namespace
