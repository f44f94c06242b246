#include "estimate/PricingDatabase.h"

#include "datastore/ClaimGlobals.h"
#include "datastore/Misc_Funcs.h"
#include "datastore/Qjvdata.h"
#include "platform/db/DbError.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"
#include "platform/fs/NoCase.h"
#include "platform/paradox/Table.h"
#include "platform/paradox/TableWriter.h"
#include "platform/ui/RecordingDialogs.h"

#include "Fixture.h"
#include "PricingFixture.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <optional>

namespace fs = std::filesystem;
using namespace fixture;
using namespace estimate;

namespace {

const char kProduct[] = "QUELDA\xAE";

// A catalogue with an item of every kind: three levels, a type-4 row, a row whose search
// flags do not fit 16 bits, a search group, and a level-3 row that comes after a new level-1
// item (it still belongs under the last level-2 item, so its node goes before the later one).
std::vector<CatalogueItem> auditCatalogue()
{
    return {
        {1, 10, 1, 0, "Walls"},
        {2, 11, 2, 1, "Drywall", 0, 0, 0, "Gypsum board"},
        {3, 101, 3, 1, "Remove", 1, 0x01, 7},
        {4, 102, 3, 1, "Hang", 1, 0x81, 8},
        {5, 12, 2, 1, "Trim", 2, 0x01, 9},
        {6, 103, 3, 0, "Paint", 0, 0x80},        // starts a search group
        {7, 104, 3, 1, "Prime", 1, 0x00, 10},
        {8, 999, 4, 1, "Note row"},               // no node, not listed
        {9, 105, 3, 1, "Broken trim", 70000},     // damaged: flags beyond 16 bits
        {10, 20, 1, 0, "Roof"},
        {11, 21, 2, 1, "Shingles"},
        {12, 30, 1, 0, "Gutters"},
        {13, 211, 3, 1, "Ridge cap", 1, 0x81, 11},   // still under Shingles
    };
}

PricingDatabaseDescription auditDatabase(const std::vector<CatalogueItem> &catalogue = auditCatalogue())
{
    PricingDatabaseDescription d;
    d.folder = "db.Audit";
    d.id = {{"Type", text("BUILDING")}, {"Owner", text("QUELDA")}, {"ReadOnly", logical(true)},
            {"Version", number(24.0)}, {"Name", text("Audit")}};
    d.subtrades = {{{"Trade", integer(4)}, {"SubTrade", integer(2)}, {"name", text("Drywall")}}};
    for (const CatalogueItem &item : catalogue)
        d.reps.push_back(repsRow(item));
    auto scope = [](int index, const char *description) {
        return Record{{"scopeindex", integer(index)}, {"description", text(description)}, {"screen", text("S")}};
    };
    PriceListDescription list{"gmt.Spring",
                              {{"Version", number(24.0)}, {"owner", text("QUELDA")}, {"ReadOnly", logical(true)},
                               {"Name", text("Spring")}},
                              {scope(1, "Remove"), scope(2, "Replace"), scope(9, "Ninth"),
                               scope(3, "A description of thirty chars.")},
                              {}};
    // Crews: GEN with burden 50 and base 40; RATE with an awkward rate for the inner rounding.
    list.items = {
        itemsRow({101, 1, 4, 2, "GEN", 0.5, false, 10.004, false, 2.5, false}),
        itemsRow({101, 2, 4, 2, "GEN", 0.5, true, 10.004, true, 2.5, true}),
        itemsRow({102, 1, 4, 1, "RATE", 3, false, 0, false, 0, false}),
        itemsRow({103, 1, 300, 1, "GEN", 1, false, 0, false, 0, false}),
        itemsRow({104, 1, 4, 2, "NOBODY", 2, false, 1, false, 0, false}),
    };
    d.priceLists.push_back(std::move(list));
    d.crews = {{"gmt.Spring", {crewRow("GEN", 50, 45, 42, 40), crewRow("RATE", 27.7775, 0, 0, 27.7775)}}};
    return d;
}

class PricingTest : public ::testing::Test {
public:
    void SetUp() override
    {
        db::Session().Clear();
        db::Session().AddStandardAlias("QJVCLAIMSDB", root().string());
        ClearAliasPathCache();
        fs::create_directories(root() / "EMPTY");
        writePricingTemplates(root());
        ScopeNames.fill("");
        ScopeScreens.fill("");
    }
    void TearDown() override
    {
        FreePricingObjects();
        EstimateTable = nullptr;
        delete DBRegistry;
        DBRegistry = nullptr;
        db::Session().Clear();
        ClearAliasPathCache();
    }

    fs::path root() const { return dir.path(); }
    fs::path databaseFolder() const { return root() / "db.Audit"; }

    void select(const PricingDatabaseDescription &d, const char *db = "Audit", const char *list = "Spring")
    {
        writePricingDatabase(root(), d);
        DBRegistry = new TQJVDBRegistry(root().string(), "QUELDA", "QUELDA", "QUELDA", "QUELDA");
        ASSERT_TRUE(DBRegistry->SelectDatabase(db, list));
        ScopeNames.fill("");
    }

    // The search table's rows as (caption, item id, node, type, search value, group).
    std::vector<std::vector<std::string>> searchRows() const
    {
        const paradox::Table t(winfs::ResolveNoCase(databaseFolder(), "dbsearch.db")->string());
        std::vector<std::vector<std::string>> rows;
        for (std::size_t i = 0; i < t.rowCount(); ++i) {
            const paradox::Row r = t.row(i);
            std::vector<std::string> out{r[0].isNull() ? "" : r[0].text()};
            for (std::size_t f = 1; f < 6; ++f)
                out.push_back(r[f].isNull() ? "" : std::to_string(r[f].integer()));
            rows.push_back(out);
        }
        return rows;
    }

    testsupport::ScratchDir dir;
    ui::RecordingDialogs dialogs;
};

int nodeOf(int id)
{
    int hint = 0;
    const TDBRepair *item = FindCostItem(id, 0, hint);
    return item ? item->NodeIndex : 0;
}

}  // namespace

TEST_F(PricingTest, LoadBuildsTreeListHeaderAndScopes)
{
    select(auditDatabase());
    LoadDatabase(3);

    // The damaged row gives one box and is skipped; the type-4 row goes without a word.
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, std::string("Corrupted Line Item [Broken trim]. Call ") + kProduct);
    EXPECT_EQ(dialogs.messages[0].icon, ui::Icon::Error);

    ASSERT_NE(PricingTree, nullptr);
    const TDBHeader *header = PricingTree->Header();
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(PricingTree->Text(1), "Audit - 13 Items / 5 Scopes Available");
    EXPECT_EQ(header->TypeOneCount, 3);
    EXPECT_EQ(header->HighestItemNumber, 13);
    EXPECT_EQ(header->LowestItemNumber, 1);
    EXPECT_EQ(header->HighestItemId, 999);   // the type-4 row counts, though it is not kept
    EXPECT_EQ(header->DatabaseType, "BUILDING");
    EXPECT_EQ(header->DatabaseName, "Audit");
    EXPECT_EQ(header->PriceListName, "Spring");

    // Depth-first order: Ridge cap sits under Shingles, before Gutters.
    const struct { const char *text; int level; int parent; } nodes[] = {
        {"Audit - 13 Items / 5 Scopes Available", 1, 0},
        {"Walls", 2, 1}, {"Drywall", 3, 2}, {"Remove", 4, 3}, {"Hang", 4, 3}, {"Trim", 3, 2}, {"Paint", 4, 6},
        {"Prime", 4, 6}, {"Roof", 2, 1}, {"Shingles", 3, 9}, {"Ridge cap", 4, 10}, {"Gutters", 2, 1},
    };
    ASSERT_EQ(PricingTree->Count(), int(std::size(nodes)));
    for (int i = 1; i <= PricingTree->Count(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(PricingTree->Text(i), nodes[i - 1].text);
        EXPECT_EQ(PricingTree->Level(i), nodes[i - 1].level);
        EXPECT_EQ(PricingTree->Parent(i), nodes[i - 1].parent);
        if (i > 1) {
            ASSERT_NE(PricingTree->Item(i), nullptr);
            EXPECT_EQ(PricingTree->Item(i)->NodeIndex, i);
        }
    }

    // The list keeps catalogue order, including the item whose node went before Gutters.
    std::vector<int> ids;
    for (const TDBRepair *item : PricingItems)
        ids.push_back(item->ItemId);
    EXPECT_EQ(ids, (std::vector<int>{10, 11, 101, 102, 12, 103, 104, 20, 21, 30, 211}));

    const TDBRepair *drywall = PricingTree->Item(3);
    EXPECT_EQ(drywall->ShortName, "Gypsum board");
    EXPECT_EQ(drywall->LoadFlag, 3);
    EXPECT_EQ(PricingTree->Item(4)->ShortName, "Remove");       // the name when empty
    EXPECT_EQ(PricingTree->Item(4)->SearchFlags, 0x401);
    EXPECT_EQ(PricingTree->Item(6)->SearchFlags, 0x402);
    EXPECT_EQ(PricingTree->Item(7)->SearchFlags, 0);

    // Scope names of the price list, cut to 20 characters; entries no row names stay empty.
    EXPECT_EQ(ScopeNames[1], "Remove");
    EXPECT_EQ(ScopeNames[3], "A description of thi");
    EXPECT_EQ(ScopeNames[9], "Ninth");
    EXPECT_EQ(ScopeNames[4], "");
    EXPECT_EQ(ScopeScreens[2], "S");

    // Reps.db is closed again; the price list's tables stay open for the lookups.
    EXPECT_FALSE(RepsTable->Active());
    EXPECT_TRUE(ItemsTable->Active());
    EXPECT_TRUE(CrewTable->Active());
}

TEST_F(PricingTest, HintLinesOnlyWhenTheFirstRowHasNone)
{
    std::vector<CatalogueItem> catalogue = {{1, 10, 1, 0, "Walls"}, {2, 11, 2, 1, "Drywall"}};
    catalogue[1].hint = "Measure the wall\r\nAdd waste";
    select(auditDatabase(catalogue));
    LoadDatabase(0);
    ASSERT_EQ(PricingItemCount(), 2);
    ASSERT_NE(PricingItems[0]->HintLines, nullptr);
    EXPECT_TRUE(PricingItems[0]->HintLines->empty());
    ASSERT_NE(PricingItems[1]->HintLines, nullptr);
    EXPECT_EQ(*PricingItems[1]->HintLines, (std::vector<std::string>{"Measure the wall", "Add waste"}));

    // A first row with a hint switches them off for every item.
    FreePricingObjects();
    delete DBRegistry;
    DBRegistry = nullptr;
    fs::remove_all(databaseFolder());
    catalogue[0].hint = "Top";
    select(auditDatabase(catalogue));
    LoadDatabase(0);
    ASSERT_EQ(PricingItemCount(), 2);
    EXPECT_EQ(PricingItems[0]->HintLines, nullptr);
    EXPECT_EQ(PricingItems[1]->HintLines, nullptr);
}

TEST_F(PricingTest, StaleSearchTableIsRebuiltFromTheTemplate)
{
    PricingDatabaseDescription d = auditDatabase();
    d.searchRows = std::vector<Record>{{{"Caption", text("old row")}, {"ItemID", integer(1)}}};
    d.searchStale = true;
    select(d);
    LoadDatabase(0);

    // Searchable items in catalogue order, captions made for scope 11 (no scope text); the
    // group is the last item with neither search flags nor group marker before them (for
    // Ridge cap that is Gutters, read before it though placed after it).
    using Row = std::vector<std::string>;
    EXPECT_EQ(searchRows(), (std::vector<Row>{
                                {"Remove Walls", "101", "4", "3", "7", "10"},
                                {"Hang Drywall Walls", "102", "5", "3", "8", "10"},
                                {"Trim Walls", "12", "6", "2", "9", "10"},
                                {"Prime", "104", "8", "3", "10", "103"},
                                {"Ridge cap Shingles Roof", "211", "11", "3", "11", "30"},
                            }));
}

TEST_F(PricingTest, MissingSearchTableIsMade)
{
    select(auditDatabase());
    ASSERT_FALSE(winfs::ResolveNoCase(databaseFolder(), "dbsearch.db"));
    LoadDatabase(0);
    EXPECT_EQ(searchRows().size(), 5u);
}

TEST_F(PricingTest, FreshSearchTableIsLeftAlone)
{
    PricingDatabaseDescription d = auditDatabase();
    d.searchRows = std::vector<Record>{{{"Caption", text("kept row")}, {"ItemID", integer(1)}}};
    d.searchStale = false;
    select(d);
    const fs::path search = databaseFolder() / "DBSearch.db";
    const auto before = fs::last_write_time(search);
    LoadDatabase(0);
    EXPECT_EQ(fs::last_write_time(search), before);
    ASSERT_EQ(searchRows().size(), 1u);
    EXPECT_EQ(searchRows()[0][0], "kept row");
}

TEST_F(PricingTest, OversizedCatalogueShowsOneBoxAndListsTheFirst15000)
{
    PricingDatabaseDescription d = largePricingDatabase(kMaxPricingItems + 3);
    writePricingDatabase(root(), d);
    DBRegistry = new TQJVDBRegistry(root().string(), "QUELDA", "QUELDA", "QUELDA", "QUELDA");
    ASSERT_TRUE(DBRegistry->SelectDatabase("Large", "Standard"));
    LoadDatabase(0);

    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "Database is To Large - Call QUELDA");
    EXPECT_EQ(dialogs.messages[0].icon, ui::Icon::Information);
    EXPECT_EQ(PricingItemCount(), kMaxPricingItems);
    // The items beyond the limit keep their nodes.
    EXPECT_EQ(PricingTree->Count(), kMaxPricingItems + 3 + 1);
    EXPECT_EQ(PricingTree->Item(PricingTree->Count())->ItemId, kMaxPricingItems + 3);
    int hint = 0;
    EXPECT_EQ(FindCostItem(kMaxPricingItems + 1, 0, hint), nullptr);
}

TEST_F(PricingTest, FindCostItem)
{
    select(auditDatabase());
    LoadDatabase(0);
    const int hang = nodeOf(102);
    const int ridge = nodeOf(211);
    ASSERT_EQ(hang, 5);
    ASSERT_EQ(ridge, 11);   // its list position is 11: the hint is the node, not position + 1

    const struct {
        const char *why;
        int id, altId, hint;
        int wantId;     // 0: none
        int wantHint;
    } cases[] = {
        {"no hint: searched, hint set to the node", 102, 0, 0, 102, hang},
        {"hint passed back answers", 102, 0, hang, 102, hang},
        {"hint at another item: searched again", 102, 0, 4, 102, hang},
        {"hint 1 is the header: searched", 102, 0, 1, 102, hang},
        {"hint past the last node: searched", 102, 0, 99, 102, hang},
        {"id above 200000 takes the other id", 250000, 211, 0, 211, ridge},
        {"id 200000 itself is kept", 200000, 211, 0, 0, 0},
        {"unknown id leaves the hint", 555, 0, 3, 0, 3},
        {"type-4 rows are not listed", 999, 0, 0, 0, 0},
        {"damaged rows are not listed", 105, 0, 0, 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        int hint = c.hint;
        const TDBRepair *item = FindCostItem(c.id, c.altId, hint);
        EXPECT_EQ(item ? item->ItemId : 0, c.wantId);
        EXPECT_EQ(hint, c.wantHint);
    }

    ClearLoadedDb();
    int hint = hang;
    EXPECT_EQ(FindCostItem(102, 0, hint), nullptr);
}

TEST_F(PricingTest, CostItemCaption)
{
    select(auditDatabase());
    LoadDatabase(0);
    const struct {
        int id, scope;
        const char *want;
    } cases[] = {
        {101, 1, "Remove Remove Walls"},       // scope name, name, level 4 bit 0: grandparent
        {102, 2, "Replace Hang Drywall Walls"},   // bits 7 and 0: parent, then grandparent
        {103, 9, "Paint Trim"},                // scope 9 has no text; bit 7 only: parent
        {104, 11, "Prime"},                    // no flags
        {12, 3, "A description of thi Trim Walls"},   // level 3 bit 0: parent
        {11, 0, "Drywall"},                    // level 3 without bit 0
        {10, 1, "Remove Walls"},               // level 2: no names added
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.want);
        int hint = 0;
        const TDBRepair *item = FindCostItem(c.id, 0, hint);
        ASSERT_NE(item, nullptr);
        std::string caption = "stale";
        GetCostItemCaption(*item, c.scope, item->NodeIndex, caption);
        EXPECT_EQ(caption, c.want);
    }
}

TEST_F(PricingTest, UnitCosts)
{
    select(auditDatabase());
    LoadDatabase(0);

    // An estimate with its factors and a trade adjustment of 10 % for trade 4, subtrade 2.
    const fs::path claim = root() / "claim";
    fs::create_directories(claim);
    const TableDef &est = table("Estimate.db");
    auto estimateRow = [&](bool includeBurden) {
        return makeRow(est, {{"UniqueTransaction", integer(7)}, {"LFLabor", number(120)},
                             {"LFMaterial", number(110)}, {"LFEquipment", number(90)},
                             {"IncludeBurden", logical(includeBurden)}});
    };
    paradox::TableWriter::create((claim / "Estimate.db").string(), est.desc(), {estimateRow(true)});
    writeTradeAdjust(claim, {{{"EstimateID", integer(7)}, {"trade", integer(4)}, {"subtrade", integer(2)},
                              {"Adjustment", number(10)}},
                             {{"EstimateID", integer(8)}, {"trade", integer(4)}, {"subtrade", integer(1)},
                              {"Adjustment", number(50)}}});
    db::TTable estimate;
    estimate.SetDatabaseName(claim.string());
    estimate.SetTableName("Estimate.db");

    enum Kind { Labor, Material, Equipment, Total };
    const struct {
        const char *why;
        bool estimateOpen;
        int id, scope;
        Kind kind;
        double want;
    } cases[] = {
        {"material 10.004 at 110 %", true, 101, 1, Material, 11.00},
        {"fixed material ignores the factor", true, 101, 2, Material, 10.00},
        {"equipment at 90 %", true, 101, 1, Equipment, 2.25},
        {"labour: 0.5 h x (50 x 1.2 x 1.1)", true, 101, 1, Labor, 33.00},
        {"fixed labour ignores factor and adjustment", true, 101, 2, Labor, 25.00},
        {"rate rounded to cents before the hours: 3 x R2(27.7775 x 1.2)", true, 102, 1, Labor, 99.99},
        {"adjustment of another estimate does not apply", true, 102, 1, Total, 99.99},
        {"unknown crew costs nothing", true, 104, 1, Labor, 0},
        {"all three", true, 101, 1, Total, 11.00 + 2.25 + 33.00},
        {"scope 0", true, 101, 0, Total, 0},
        {"scope 10", true, 101, 10, Total, 0},
        {"no price at the scope", true, 101, 3, Total, 0},
        {"without an estimate no factors", false, 101, 1, Material, 10.00},
        {"without an estimate no adjustment", false, 101, 1, Labor, 25.00},
        {"without an estimate, equipment", false, 101, 1, Equipment, 2.50},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        if (c.estimateOpen && !estimate.Active()) {
            estimate.Open();
            EstimateTable = &estimate;
        } else if (!c.estimateOpen) {
            estimate.Close();
        }
        int hint = 0;
        const TDBRepair *item = FindCostItem(c.id, 0, hint);
        ASSERT_NE(item, nullptr);
        double got = 0;
        switch (c.kind) {
        case Labor: got = GetLaborUnitCost(*item, c.scope); break;
        case Material: got = GetMaterialUnitCost(*item, c.scope); break;
        case Equipment: got = GetEquipmentUnitCost(*item, c.scope); break;
        case Total: got = GetCostItemUnitCost(*item, c.scope); break;
        }
        EXPECT_NEAR(got, c.want, 1e-9);
    }

    // Without the burden the crew's base cost is the rate: 0.5 x (40 x 1.2 x 1.1).
    estimate.Close();
    for (const auto &f : fs::directory_iterator(claim))
        if (f.path().stem() == "Estimate")
            fs::remove(f.path());
    paradox::TableWriter::create((claim / "Estimate.db").string(), est.desc(), {estimateRow(false)});
    estimate.Open();
    int hint = 0;
    EXPECT_DOUBLE_EQ(GetLaborUnitCost(*FindCostItem(101, 0, hint), 1), 26.40);
    EXPECT_DOUBLE_EQ(GetCrewRate("GEN"), 40);
    EXPECT_DOUBLE_EQ(GetCrewRate("NOBODY"), 0);
    EXPECT_DOUBLE_EQ(GetTradeAdjustment(4, 2), 10);
    EXPECT_DOUBLE_EQ(GetTradeAdjustment(4, 1), 0);

    // Trades come from the price at the scope; a missing price gives 1; a value beyond a byte
    // is refused.
    EXPECT_EQ(GetItemTrade(*FindCostItem(101, 0, hint), 1), 4);
    EXPECT_EQ(GetItemSubtrade(*FindCostItem(101, 0, hint), 1), 2);
    EXPECT_EQ(GetItemTrade(*FindCostItem(101, 0, hint), 5), 1);
    EXPECT_EQ(GetItemSubtrade(*FindCostItem(101, 0, hint), 0), 1);
    EXPECT_THROW(GetItemTrade(*FindCostItem(103, 0, hint), 1), std::out_of_range);

    // Nothing loaded: no crew rate.
    ClearLoadedDb();
    EXPECT_DOUBLE_EQ(GetCrewRate("GEN"), 0);
    estimate.Close();
}

TEST_F(PricingTest, LineDiffersFromTheDatabase)
{
    paradox::TableSpec desc;
    for (const char *name : {"Quantity", "DBQuantity", "UCLabor", "UCMaterial", "UCEquipment", "DBUCLabor",
                             "DBUCMaterial", "DBUCEquipment"})
        desc.fields.push_back(paradox::makeField(name, paradox::FieldType::Number));
    const struct {
        const char *why;
        double qty, dbQty;
        double uc[3], dbUc[3];
        bool quantityChanged, unitCostChanged;
    } cases[] = {
        {"database gave nothing", 5, 0, {1, 2, 3}, {0, 0, 0}, false, false},
        {"below a millionth is nothing", 5, 1e-7, {1, 2, 3}, {1e-7, 0, 0}, false, false},
        {"equal", 5, 5, {1, 2, 3}, {3, 2, 1}, false, false},
        {"within 0.0001", 5.00005, 5, {1.00005, 2, 3}, {1, 2, 3}, false, false},
        {"beyond 0.0001", 5.0002, 5, {1.0002, 2, 3}, {1, 2, 3}, true, true},
        {"only the sum counts", 5, 5, {6, 0, 0}, {1, 2, 3}, false, false},
    };
    std::vector<paradox::Row> rows;
    for (const auto &c : cases) {
        paradox::Row r;
        for (double v : {c.qty, c.dbQty, c.uc[0], c.uc[1], c.uc[2], c.dbUc[0], c.dbUc[1], c.dbUc[2]})
            r.push_back(paradox::Value::number(v));
        rows.push_back(r);
    }
    paradox::TableWriter::create((root() / "lines.db").string(), desc, rows);
    db::TTable lines;
    lines.SetDatabaseName(root().string());
    lines.SetTableName("lines.db");
    lines.Open();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(RepairQuantityChanged(lines), c.quantityChanged);
        EXPECT_EQ(RepairUnitCostChanged(lines), c.unitCostChanged);
        lines.Next();
    }
}

TEST_F(PricingTest, FailedLoadLeavesNothingInTheWayOfTheNext)
{
    select(auditDatabase());
    const fs::path crews = databaseFolder() / "gmt.Spring" / "Crews.db";
    const fs::path aside = root() / "Crews.db";
    fs::rename(crews, aside);
    EXPECT_THROW(LoadDatabase(0), db::EDatabaseError);
    ASSERT_FALSE(dialogs.messages.empty());
    EXPECT_EQ(dialogs.messages.back().text.rfind("Common:LoadDatabase", 0), 0u) << dialogs.messages.back().text;

    // The search table the failed load had begun is gone again, so this load makes it.
    EXPECT_FALSE(winfs::ResolveNoCase(databaseFolder(), "dbsearch.db"));

    fs::rename(aside, crews);
    dialogs.messages.clear();
    LoadDatabase(0);
    EXPECT_EQ(PricingItemCount(), 11);
    ASSERT_EQ(dialogs.messages.size(), 1u);   // the damaged row's box only
    EXPECT_EQ(searchRows().size(), 5u);

    // Loading again replaces what was loaded.
    dialogs.messages.clear();
    LoadDatabase(0);
    EXPECT_EQ(PricingItemCount(), 11);
    EXPECT_EQ(PricingTree->Count(), 12);
}

TEST_F(PricingTest, NothingSelectedLoadsNothing)
{
    writePricingDatabase(root(), auditDatabase());
    DBRegistry = new TQJVDBRegistry(root().string(), "QUELDA", "QUELDA", "QUELDA", "QUELDA");
    // The database matches, the price list does not.
    EXPECT_FALSE(DBRegistry->SelectDatabase("Audit", "Autumn"));
    LoadDatabase(0);
    EXPECT_EQ(PricingTree, nullptr);
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(PricingTest, DemoDatabasesAreFoundAndLoad)
{
    // The demo's databases carry the owner the program's registry asks for.
    for (const PricingDatabaseDescription &d : demoPricingDatabases())
        writePricingDatabase(root(), d);
    DBRegistry = new TQJVDBRegistry(root().string(), "QUELDA", "QUELDA", "QUELDA", "QUELDA");
    ASSERT_TRUE(DBRegistry->SelectDatabase("Building", "IL Spring 2024"));
    LoadDatabase(0);
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(PricingItemCount(), 10);
    int hint = 0;
    const TDBRepair *hang = FindCostItem(102, 0, hint);
    ASSERT_NE(hang, nullptr);
    // Material 0.52 and 0.022 h at the GEN crew's 48.50: 1.067, so 1.07.
    EXPECT_DOUBLE_EQ(GetCostItemUnitCost(*hang, 2), 0.52 + 1.07);
    std::string caption;
    GetCostItemCaption(*hang, 2, hint, caption);
    EXPECT_EQ(caption, "Replace Hang, tape and finish Drywall");
    EXPECT_TRUE(DBRegistry->SelectDatabase("Contents", "Contents 2024"));
}
