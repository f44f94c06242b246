#include "estimate/QJVTotals.h"

#include "MemoryTotalsStore.h"
#include "estimate/Bcd.h"
#include "platform/ui/RecordingDialogs.h"

#include <gtest/gtest.h>

#include <functional>

using namespace estimate;
using estimate::testing::MemoryTotalsStore;

namespace {

constexpr double kExact = 1e-9;

AreaRecord area(std::int32_t id, std::int32_t parent, const char* description,
                bool isGroup = false, bool isRoof = false, bool isElevation = false,
                std::int32_t estimateId = 500)
{
    AreaRecord a;
    a.UniqueTransaction = id;
    a.EstimateID = estimateId;
    a.ParentID = parent;
    a.IsGroup = isGroup;
    a.IsRoof = isRoof;
    a.IsElevation = isElevation;
    a.Description = description;
    return a;
}

RepairRecord line(const char* name, int trade, int subtrade)
{
    RepairRecord r;
    r.name = name;
    r.Trade = trade;
    r.Subtrade = subtrade;
    return r;
}

// Estimate 500 in UserOrder:
//   1 Main Floor (group, id 10)       its own stray line is never read
//   2   Kitchen (id 11)               two lines, trade 3
//   3   Upstairs (group, id 12)
//   4     Bedroom (id 13)             trade 5, and a line with trade 25
//   5 Garage (id 20, not a group)     trade 3
//   6   Shelf (id 21)                 under a non-group: counted nowhere
//   7 Roof (id 30, roof + group flag) cell 24/24
// plus an area of estimate 501 that must be skipped.
void fillFixture(MemoryTotalsStore& store)
{
    store.row = EstimateRowKey{500, 2, "Dwelling", "/claims/c1"};
    store.areas = {
        area(10, 0, "Main Floor", true),
        area(11, 1, "Kitchen"),
        area(12, 1, "Upstairs", true),
        area(13, 3, "Bedroom"),
        area(20, 0, "Garage"),
        area(21, 5, "Shelf"),
        area(30, 0, "Roof", true, true),
        area(99, 0, "Other estimate's area", false, false, false, 501),
    };

    RepairRecord a = line("Cabinets", 3, 1);
    a.MAT_RCV = 100.10, a.LAB_RCV = 50.05, a.Equip_RCV = 10;
    a.MAT_DEP = 10, a.LAB_DEP = 5, a.Equip_DEP = 1;
    a.Recoverable = true;
    a.Payment = 20, a.Salvage = 3, a.Hours = 2.5;
    a.STAmount = 8.26, a.STRDep = 0.83, a.STNRDep = 0.10, a.STACV = 7.33;
    // 2 x 12.50 - 2 x 10.3333 = 4.3334: the stored difference is rounded to cents.
    a.isRXD = true, a.Quantity = 2, a.MSRP = 12.50, a.UCMaterial = 10.3333;
    a.mMAT_RCV = 40.04, a.mLAB_RCV = 20.02, a.mEquip_RCV = 1;
    a.mMAT_DEP = 4, a.mLAB_DEP = 2, a.mEquip_DEP = 0.10;
    a.mSTAmount = 3.30, a.mSTRDep = 0.33, a.mSTNRDep = 0.01, a.mSTACV = 2.96;

    RepairRecord b = line("Drywall", 3, 2);
    b.LAB_RCV = 200, b.LAB_DEP = 20;
    b.mLAB_RCV = 70.07, b.mLAB_DEP = 7;

    RepairRecord c = line("Carpet", 5, 0);
    c.MAT_RCV = 300, c.MAT_DEP = 30, c.Recoverable = true;
    c.mMAT_RCV = 100, c.mMAT_DEP = 10;

    RepairRecord bad = line("Bad Trade Line", 25, 0);
    bad.MAT_RCV = 40;

    RepairRecord d = line("Door", 3, 1);
    d.Equip_RCV = 75.25;

    RepairRecord shelf = line("Shelf", 7, 7);
    shelf.MAT_RCV = 999;

    RepairRecord roof = line("Shingles", 24, 24);
    roof.LAB_RCV = 60;

    RepairRecord stray = line("Group's own line", 1, 1);
    stray.MAT_RCV = 5000;

    store.repairs = {
        {10, {stray}}, {11, {a, b}}, {13, {c, bad}}, {20, {d}}, {21, {shelf}}, {30, {roof}},
        {99, {stray}},
    };
}

struct EstimateFixture : ::testing::Test {
    EstimateFixture() { fillFixture(store); }
    ui::RecordingDialogs dialogs;
    MemoryTotalsStore store;
};

}  // namespace

TEST(QJVBaseTotals, ComponentSplitsAndCodesOutOfRange)
{
    TQJVBaseTotals t;
    t.SetRCV(1, 10);
    t.SetRCV(2, 20);
    t.SetRCV(3, 30);
    t.SetRecoverable(2, 4);
    t.SetNonRecoverable(1, 1);
    EXPECT_EQ(t.GetRCV(0), 60);
    EXPECT_EQ(t.GetDepreciation(0), 5);
    EXPECT_EQ(t.GetACV(1), 9);
    EXPECT_EQ(t.GetACV(2), 16);
    EXPECT_EQ(t.GetACV(0), 55);

    // Component 4 reads 0 everywhere and writes nothing.
    t.SetRCV(4, 1000);
    for (auto get : {&TQJVBaseTotals::GetRCV, &TQJVBaseTotals::GetRecoverable,
                     &TQJVBaseTotals::GetNonRecoverable, &TQJVBaseTotals::GetDepreciation,
                     &TQJVBaseTotals::GetACV})
        EXPECT_EQ((t.*get)(4), 0);
    EXPECT_EQ(t.GetRCV(0), 60);

    // Component 0 puts the whole value into material.
    t.SetRCV(0, 100);
    EXPECT_EQ(t.GetRCV(2), 100);
    EXPECT_EQ(t.GetRCV(1), 0);
    EXPECT_EQ(t.GetRCV(3), 0);
    EXPECT_EQ(t.GetRCV(0), 100);

    TQJVBaseTotals other;
    other.SetRCV(3, 5);
    other.Payment = 7;
    other.SetRXDDiff(1.25);
    t.Add(other);
    EXPECT_EQ(t.GetRCV(0), 105);
    EXPECT_EQ(t.Payment, 7);
    EXPECT_EQ(t.GetRXDDiff(), 1.25);
    t.Clear();
    EXPECT_EQ(t.GetRCV(0), 0);
    EXPECT_EQ(t.Payment, 0);
    EXPECT_EQ(t.GetRXDDiff(), 0);
}

TEST(QJVTotals, GridAddMergesCellsAndClearKeepsHighestIndices)
{
    ui::RecordingDialogs dialogs;
    TQJVTotals a;
    EXPECT_EQ(a.HighestTrade(), -1);
    EXPECT_EQ(a.HighestSubtrade(), -1);
    RepairRecord r = line("x", 2, 9);
    r.MAT_RCV = 10;
    a.AddRepair(r);

    TQJVTotals b;
    RepairRecord s = line("y", 2, 9);
    s.MAT_RCV = 1;
    b.AddRepair(s);
    RepairRecord t = line("z", 17, 0);
    t.LAB_RCV = 4, t.LAB_DEP = 1;
    b.AddRepair(t);
    RepairRecord u = line("out of grid", 0, 25);
    u.MAT_RCV = 100;
    b.AddRepair(u);

    a.Add(b);
    EXPECT_EQ(a.GetRCV(0), 115);   // the line in no cell still counts in the whole
    EXPECT_EQ(a.GetCellRCV(0, 2, 9), 11);
    EXPECT_EQ(a.GetCellACV(1, 17, 0), 3);
    EXPECT_EQ(a.GetTradeRCV(0, 0), 0);
    EXPECT_EQ(a.HighestTrade(), 17);
    EXPECT_EQ(a.HighestSubtrade(), 9);
    // b itself is unchanged by being added.
    EXPECT_EQ(b.GetCellRCV(0, 2, 9), 1);

    // Adding twice doubles every cell: cells are added, not replaced.
    a.Add(b);
    EXPECT_EQ(a.GetCellRCV(0, 2, 9), 12);
    EXPECT_EQ(a.GetTradeRCV(1, 17), 8);

    a.Clear();
    EXPECT_EQ(a.GetRCV(0), 0);
    EXPECT_EQ(a.Cell(2, 9), nullptr);
    EXPECT_EQ(a.GetTradeRCV(0, 2), 0);
    EXPECT_EQ(a.HighestTrade(), 17);
    EXPECT_EQ(a.HighestSubtrade(), 9);
    ASSERT_EQ(dialogs.messages.size(), 1u);
}

TEST(QJVTotals, RecoverableFlagChoosesTheDepreciationSplit)
{
    ui::RecordingDialogs dialogs;
    RepairRecord r = line("x", 1, 1);
    r.MAT_DEP = 1, r.LAB_DEP = 2, r.Equip_DEP = 4;
    r.mMAT_DEP = 10, r.mLAB_DEP = 20, r.mEquip_DEP = 40;
    for (bool recoverable : {false, true}) {
        SCOPED_TRACE(recoverable);
        r.Recoverable = recoverable;
        TQJVTotals normal, mold;
        normal.AddRepair(r);
        mold.AddMoldRepair(r);
        EXPECT_EQ(normal.GetRecoverable(0), recoverable ? 7 : 0);
        EXPECT_EQ(normal.GetNonRecoverable(0), recoverable ? 0 : 7);
        EXPECT_EQ(normal.GetCellRecoverable(3, 1, 1), recoverable ? 4 : 0);
        EXPECT_EQ(mold.GetRecoverable(0), recoverable ? 70 : 0);
        EXPECT_EQ(mold.GetNonRecoverable(0), recoverable ? 0 : 70);
        EXPECT_EQ(mold.GetCellNonRecoverable(2, 1, 1), recoverable ? 0 : 10);
    }
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(EstimateFixture, EstimateGetters)
{
    TQJVEstimate est(store);
    using Get = std::function<double()>;
    const struct {
        const char* what;
        Get get;
        double want;
    } cases[] = {
        // Kitchen 360.15 + Bedroom 340 (the trade-25 line included) + Garage 75.25 + Roof 60.
        {"RCV", [&] { return est.GetRCV(0); }, 835.40},
        {"labour RCV", [&] { return est.GetRCV(1); }, 310.05},
        {"material RCV", [&] { return est.GetRCV(2); }, 440.10},
        {"equipment RCV", [&] { return est.GetRCV(3); }, 85.25},
        {"REC", [&] { return est.GetRecoverable(0); }, 46},
        {"NON", [&] { return est.GetNonRecoverable(0); }, 20},
        {"depreciation", [&] { return est.GetDepreciation(0); }, 66},
        {"ACV", [&] { return est.GetACV(0); }, 769.40},
        {"component 4", [&] { return est.GetACV(4); }, 0},
        // Kitchen's cabinets and the garage door share a cell.
        {"cell 3/1", [&] { return est.GetCellRCV(0, 3, 1); }, 235.40},
        {"cell 3/2 labour NON", [&] { return est.GetCellNonRecoverable(1, 3, 2); }, 20},
        {"cell 3/2 labour ACV", [&] { return est.GetCellACV(1, 3, 2); }, 180},
        {"cell 3/1 REC", [&] { return est.GetCellRecoverable(0, 3, 1); }, 16},
        {"cell 3/1 dep", [&] { return est.GetCellDepreciation(0, 3, 1); }, 16},
        {"cell -1/3", [&] { return est.GetCellRCV(0, -1, 3); }, 0},
        {"cell 3/25", [&] { return est.GetCellRCV(0, 3, 25); }, 0},
        {"cell unused", [&] { return est.GetCellRCV(0, 4, 4); }, 0},
        {"cell 24/24", [&] { return est.GetCellRCV(1, 24, 24); }, 60},
        {"trade 3", [&] { return est.GetTradeRCV(0, 3); }, 435.40},
        {"trade 3 dep", [&] { return est.GetTradeDepreciation(0, 3); }, 36},
        {"trade 3 REC", [&] { return est.GetTradeRecoverable(0, 3); }, 16},
        {"trade 3 NON", [&] { return est.GetTradeNonRecoverable(0, 3); }, 20},
        {"trade 3 ACV", [&] { return est.GetTradeACV(0, 3); }, 399.40},
        {"trade 5 without the trade-25 line", [&] { return est.GetTradeRCV(0, 5); }, 300},
        {"trade 25", [&] { return est.GetTradeRCV(0, 25); }, 0},
        {"trade -1", [&] { return est.GetTradeRCV(0, -1); }, 0},
        {"trade 7 under a non-group", [&] { return est.GetTradeRCV(0, 7); }, 0},
        {"trade 1: a group's own line", [&] { return est.GetTradeRCV(0, 1); }, 0},
        {"RXD difference", [&] { return est.GetRXDDiff(); }, 4.33},
        {"payment", [&] { return est.Payment; }, 20},
        {"salvage", [&] { return est.Salvage; }, 3},
        {"hours", [&] { return est.Hours; }, 2.5},
        {"sales tax", [&] { return est.STAmount; }, 8.26},
        {"sales tax ACV", [&] { return est.STACV; }, 7.33},
        // Area and group totals.
        {"group Main Floor", [&] { return est.FindArea(10)->GetRCV(0); }, 700.15},
        {"group Main Floor trade 3", [&] { return est.FindArea(10)->GetTradeRCV(0, 3); }, 360.15},
        {"nested group Upstairs", [&] { return est.FindArea(12)->GetRCV(0); }, 340},
        {"Upstairs trade 5", [&] { return est.FindArea(12)->GetTradeRCV(0, 5); }, 300},
        {"Garage", [&] { return est.FindArea(20)->GetRCV(3); }, 75.25},
        {"Shelf has its own totals", [&] { return est.FindArea(21)->GetRCV(0); }, 999},
        {"Roof", [&] { return est.FindArea(30)->GetCellRCV(0, 24, 24); }, 60},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_NEAR(c.get(), c.want, kExact);
    }
    EXPECT_EQ(est.FindArea(99), nullptr);
    EXPECT_EQ(est.UniqueTransaction, 500);
    EXPECT_EQ(est.EstimateType, 2);
    EXPECT_EQ(est.Description, "Dwelling");
}

TEST_F(EstimateFixture, AreaTreeIsPreOrderWithKindsAndLevels)
{
    // Insert Hall under Main Floor after the Upstairs subtree was built: it must land after
    // Bedroom, moving Garage and the rest down by one.
    store.areas.insert(store.areas.begin() + 7, area(14, 1, "Hall"));
    TQJVEstimate est(store);
    const struct {
        const char* text;
        int id, level, kind;
    } want[] = {
        {"Main Floor", 10, 1, 1}, {"Kitchen", 11, 2, 0}, {"Upstairs", 12, 2, 1},
        {"Bedroom", 13, 3, 0},    {"Hall", 14, 2, 0},    {"Garage", 20, 1, 0},
        {"Shelf", 21, 2, 0},      {"Roof", 30, 1, 2},
    };
    ASSERT_EQ(est.AreaCount(), int(std::size(want)));
    for (int i = 1; i <= est.AreaCount(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(est.AreaText(i), want[i - 1].text);
        EXPECT_EQ(est.Area(i)->AreaID, want[i - 1].id);
        EXPECT_EQ(est.AreaLevel(i), want[i - 1].level);
        EXPECT_EQ(est.Area(i)->AreaKind, want[i - 1].kind);
        EXPECT_EQ(est.Area(i)->Mode, kTotalsNormal);
    }
    EXPECT_EQ(est.Area(0), nullptr);
    EXPECT_EQ(est.Area(9), nullptr);
    // Groups are never asked for their lines.
    for (const std::string& call : store.calls) {
        EXPECT_NE(call, "ForEachRepair 10");
        EXPECT_NE(call, "ForEachRepair 12");
        EXPECT_NE(call, "ForEachRepair 99");
    }
}

TEST(QJVEstimate, ElevationKind)
{
    ui::RecordingDialogs dialogs;
    MemoryTotalsStore store;
    store.row = EstimateRowKey{500, 2, "E", "/c"};
    store.areas = {area(5, 0, "North", false, true, true), area(6, 0, "Flag only", false, false, true)};
    TQJVEstimate est(store);
    EXPECT_EQ(est.FindArea(5)->AreaKind, 3);
    EXPECT_EQ(est.FindArea(6)->AreaKind, 0);
}

TEST_F(EstimateFixture, BadTradeGivesTheLimitMessageOncePerLine)
{
    TQJVEstimate est(store);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].icon, ui::Icon::Error);
    EXPECT_EQ(dialogs.messages[0].buttons, ui::Buttons::Ok);
    EXPECT_EQ(dialogs.messages[0].text,
              "Trade/Subtrade Limit Exceeded in Line Item.\rBad Trade Line\r"
              "Fix Trade/Subtrade Values in Item Override Screen\ror Call QUELDA Tech Support.");
}

TEST_F(EstimateFixture, WritesTheTotalsBackIntoTheEstimateRow)
{
    TQJVEstimate est(store);
    ASSERT_TRUE(store.writtenEstimateRow);
    EXPECT_FALSE(store.writtenMoldRow);
    const EstimateRowTotals& w = *store.writtenEstimateRow;
    const struct {
        const char* field;
        double got, want;
    } fields[] = {
        {"RCV", w.RCV, 835.40},           {"Mat_RCV", w.Mat_RCV, 440.10},
        {"Lab_RCV", w.Lab_RCV, 310.05},   {"Equip_RCV", w.Equip_RCV, 85.25},
        {"Recoverable", w.Recoverable, 46}, {"Mat_REC", w.Mat_REC, 40},
        {"Lab_REC", w.Lab_REC, 5},        {"Equip_REC", w.Equip_REC, 1},
        {"NonRecoverable", w.NonRecoverable, 20}, {"Mat_NON", w.Mat_NON, 0},
        {"Lab_NON", w.Lab_NON, 20},       {"Equip_NON", w.Equip_NON, 0},
        {"ACV", w.ACV, 769.40},           {"Mat_ACV", w.Mat_ACV, 400.10},
        {"Lab_ACV", w.Lab_ACV, 285.05},   {"Equip_ACV", w.Equip_ACV, 84.25},
        {"Payment", w.Payment, 20},       {"Salvage", w.Salvage, 3},
        {"STAmount", w.STAmount, 8.26},   {"STRDep", w.STRDep, 0.83},
        {"STNRDep", w.STNRDep, 0.10},     {"STACV", w.STACV, 7.33},
        {"Hours", w.Hours, 2.5},          {"RXDDiff", w.RXDDiff, 4.33},
    };
    for (const auto& f : fields) {
        SCOPED_TRACE(f.field);
        EXPECT_NEAR(f.got, f.want, kExact);
    }
    EXPECT_EQ(store.calls.front(), "BeginLoad /claims/c1");
    EXPECT_EQ(store.calls.back(), "EndLoad");
}

TEST_F(EstimateFixture, MoldAndNonMoldAddUpToTheWholeToTheCent)
{
    TQJVEstimate whole(store);
    TQJVEstimate mold(store, kTotalsMold);
    TQJVNonMoldTotals nonMold(&whole, &mold);

    // The mold build writes only the mold sub-estimate row, and no payment, salvage, hours or
    // RXD difference.
    ASSERT_TRUE(store.writtenMoldRow);
    EXPECT_EQ(store.writtenMoldRow->first, 500);
    EXPECT_NEAR(store.writtenMoldRow->second.RCV, 231.13, kExact);
    EXPECT_EQ(mold.Payment, 0);
    EXPECT_EQ(mold.Hours, 0);
    EXPECT_EQ(mold.GetRXDDiff(), 0);
    EXPECT_NEAR(mold.STAmount, 3.30, kExact);

    const struct {
        const char* what;
        std::function<double(const TQJVTotals&)> get;
        double nonMoldWant;
    } cases[] = {
        {"RCV", [](const TQJVTotals& t) { return t.GetRCV(0); }, 604.27},
        {"labour RCV", [](const TQJVTotals& t) { return t.GetRCV(1); }, 219.96},
        {"material RCV", [](const TQJVTotals& t) { return t.GetRCV(2); }, 300.06},
        {"equipment RCV", [](const TQJVTotals& t) { return t.GetRCV(3); }, 84.25},
        {"REC", [](const TQJVTotals& t) { return t.GetRecoverable(0); }, 29.90},
        {"NON", [](const TQJVTotals& t) { return t.GetNonRecoverable(0); }, 13},
        {"ACV", [](const TQJVTotals& t) { return t.GetACV(0); }, 561.37},
        {"trade 3 RCV", [](const TQJVTotals& t) { return t.GetTradeRCV(0, 3); }, 304.27},
        {"cell 5/0 ACV", [](const TQJVTotals& t) { return t.GetCellACV(0, 5, 0); }, 180},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const double rest = RoundValue(2, c.get(*nonMold.Estimate) - c.get(*nonMold.MoldEstimate));
        EXPECT_NEAR(rest, c.nonMoldWant, kExact);
        EXPECT_NEAR(RoundValue(2, c.get(mold)) + rest, RoundValue(2, c.get(whole)), kExact);
    }
}

TEST_F(EstimateFixture, NonMoldModeAddsAndWritesNothing)
{
    TQJVEstimate est(store, kTotalsNonMold);
    EXPECT_EQ(est.AreaCount(), 7);
    EXPECT_EQ(est.GetRCV(0), 0);
    EXPECT_FALSE(store.writtenEstimateRow);
    EXPECT_FALSE(store.writtenMoldRow);
}

TEST_F(EstimateFixture, ClosedEstimateTableGivesAnEmptyObjectAndWritesNothing)
{
    store.row.reset();
    TQJVEstimate est(store);
    EXPECT_EQ(est.AreaCount(), 0);
    EXPECT_EQ(est.GetRCV(0), 0);
    EXPECT_TRUE(store.calls.empty());
    est.Recalculate();
    EXPECT_FALSE(store.writtenEstimateRow);
}

TEST(QJVEstimate, WithoutAreasWritesZerosAndAnEmptyGroupTotalsZero)
{
    ui::RecordingDialogs dialogs;
    MemoryTotalsStore store;
    store.row = EstimateRowKey{7, 2, "Empty", "/c"};
    {
        TQJVEstimate est(store);
        ASSERT_TRUE(store.writtenEstimateRow);
        EXPECT_EQ(store.writtenEstimateRow->RCV, 0);
        EXPECT_EQ(store.writtenEstimateRow->ACV, 0);
    }
    store.areas = {area(1, 0, "Lonely group", true, false, false, 7)};
    store.repairs = {{1, {line("own line", 0, 0)}}};
    store.repairs[1][0].MAT_RCV = 12;
    TQJVEstimate est(store);
    EXPECT_EQ(est.FindArea(1)->GetRCV(0), 0);
    EXPECT_EQ(est.GetRCV(0), 0);
}

TEST_F(EstimateFixture, WithoutRepairsTableAreasStillFormTheTree)
{
    store.hasRepairs = false;
    TQJVEstimate est(store);
    EXPECT_EQ(est.AreaCount(), 7);
    EXPECT_EQ(est.GetRCV(0), 0);
    for (const std::string& call : store.calls)
        EXPECT_EQ(call.rfind("ForEachRepair", 0), std::string::npos);
}

TEST_F(EstimateFixture, WaitPanelOnlyAbove250LinesAndAlwaysClosed)
{
    const struct {
        std::int64_t lines;
        std::uint8_t mode;
        const char* caption;
    } cases[] = {
        {250, kTotalsNormal, nullptr},
        {251, kTotalsNormal, "Building Estimate Totaller for Dwelling / Please Wait"},
        {251, kTotalsMold, "Building Mold Estimate Totaller for Dwelling / Please Wait"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines);
        MemoryTotalsStore s;
        fillFixture(s);
        s.repairCountOverride = c.lines;
        { TQJVEstimate est(s, c.mode); }
        if (!c.caption) {
            EXPECT_EQ(s.waitShown, 0);
            continue;
        }
        ASSERT_EQ(s.waitCaptions.size(), 1u);
        EXPECT_EQ(s.waitCaptions[0], c.caption);
        EXPECT_EQ(s.waitClosed, 1);

        // Closed on a failure too.
        MemoryTotalsStore failing;
        fillFixture(failing);
        failing.repairCountOverride = c.lines;
        failing.failingArea = 13;
        EXPECT_ANY_THROW(TQJVEstimate(failing, c.mode));
        EXPECT_EQ(failing.waitShown, 1);
        EXPECT_EQ(failing.waitClosed, 1);
    }
}

TEST_F(EstimateFixture, LineReadFailureIsReportedAndNoTotalIsWritten)
{
    // Bedroom's second line fails after its first was added: the build must fail as a whole
    // rather than write an estimate total missing part of Bedroom.
    store.failingArea = 13;
    store.failAfterLines = 1;
    EXPECT_THROW(TQJVEstimate est(store), std::runtime_error);
    EXPECT_FALSE(store.writtenEstimateRow);
    EXPECT_EQ(store.calls.back(), "EndLoad failed");
    // The limit message of Bedroom's bad line never came: the failure stopped the area.
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].icon, ui::Icon::Warning);
    EXPECT_EQ(dialogs.messages[0].text,
              "Record locked by another user\r\nAreaID = 13\r\nDescription = Bedroom");
}

TEST_F(EstimateFixture, LoadRepairsFailureLeavesTheAreaEmpty)
{
    store.failingArea = 11;
    store.failAfterLines = 1;
    TQJVAreaTotals kitchen(11, 0, kTotalsNormal);
    EXPECT_THROW(kitchen.LoadRepairs(store), std::runtime_error);
    EXPECT_EQ(kitchen.GetRCV(0), 0);
    EXPECT_EQ(kitchen.GetCellRCV(0, 3, 1), 0);

    // A second load replaces, never adds to, the first.
    store.failingArea.reset();
    ASSERT_TRUE(kitchen.LoadRepairs(store));
    ASSERT_TRUE(kitchen.LoadRepairs(store));
    EXPECT_NEAR(kitchen.GetRCV(0), 360.15, kExact);
}

TEST_F(EstimateFixture, ParentIndexNamingNoNodeIsReportedAndRaised)
{
    store.areas.push_back(area(40, 12, "Porch"));
    EXPECT_THROW(TQJVEstimate est(store), TotalsError);
    ASSERT_EQ(dialogs.messages.size(), 2u);   // the limit message, then the area warning
    EXPECT_EQ(dialogs.messages[1].text.find("\r\nAreaID = 40\r\nDescription = Porch"),
              dialogs.messages[1].text.size() - 34);
    EXPECT_FALSE(store.writtenEstimateRow);
}

TEST_F(EstimateFixture, CloseFailureRaisesBeforeAnyWrite)
{
    store.failOnEndLoad = true;
    EXPECT_THROW(TQJVEstimate est(store), std::runtime_error);
    EXPECT_FALSE(store.writtenEstimateRow);
}

TEST_F(EstimateFixture, RecalculateAfterAnAreaChangesRollsUpAgain)
{
    TQJVEstimate est(store);
    TQJVAreaTotals* bedroom = est.FindArea(13);
    RepairRecord extra = line("Paint", 9, 9);
    extra.LAB_RCV = 14.60;
    bedroom->AddRepair(extra);
    est.Recalculate();
    EXPECT_NEAR(est.GetRCV(0), 850.00, kExact);
    EXPECT_NEAR(est.FindArea(12)->GetCellRCV(1, 9, 9), 14.60, kExact);
    EXPECT_NEAR(est.FindArea(10)->GetRCV(0), 714.75, kExact);
    EXPECT_NEAR(store.writtenEstimateRow->RCV, 850.00, kExact);
}

TEST(DiaryEventNames, FirstAndLast)
{
    EXPECT_STREQ(DiaryEventNames[0], "Claim Created");
    EXPECT_STREQ(DiaryEventNames[24], "Building Area First Created");
    EXPECT_STREQ(DiaryEventNames[29], "APS First Repair Create");
}
