#include "estimate/TableStores.h"

#include "ClaimTables.h"
#include "TestSupport.h"
#include "platform/db/TableSource.h"
#include "platform/ui/RecordingDialogs.h"

#include <gtest/gtest.h>

using namespace estimate;
using estimate::testing::MountedClaim;
using fixture::integer;
using fixture::logical;
using fixture::number;
using fixture::Record;
using fixture::text;

namespace {

constexpr double kCent = 0.004;

Record line(const char* name, int trade, double mat, double lab, double dep, bool recoverable)
{
    return {{"name", text(name)},         {"trade", integer(trade)},       {"subtrade", integer(2)},
            {"Mat_RCV", number(mat)},     {"Lab_RCV", number(lab)},        {"Mat_DEP", number(dep)},
            {"Recoverable", logical(recoverable)}};
}

// A group with a child area, a top-level area that is no group with an area under it (left
// out of every total), and a line whose trade lies outside the grid.
fixture::ClaimDescription treeClaim()
{
    fixture::EstimateDescription e;
    e.values = {{"UniqueTransaction", integer(1)}, {"Description", text("Dwelling")},
                {"EstimateType", integer(2)},      {"OrigEstType", integer(2)},
                {"ORSalvage", logical(false)},     {"UserSalvage", number(99)}};
    fixture::AreaDescription group, kitchen, porch, steps;
    group.values = {{"UniqueTransaction", integer(11)}, {"Description", text("Main Floor")},
                    {"IsGroup", logical(true)}, {"ParentID", integer(0)}};
    kitchen.values = {{"UniqueTransaction", integer(12)}, {"Description", text("Kitchen")},
                      {"ParentID", integer(1)}};
    Record cabinets = line("Cabinets", 1, 100, 50, 30, true);
    cabinets.insert(cabinets.end(), {{"MMat_RCV", number(40)}, {"MMat_DEP", number(10)}, {"MSTAmount", number(2)}});
    kitchen.lineItems = {cabinets, line("Bad trade", 30, 20, 0, 0, true)};
    porch.values = {{"UniqueTransaction", integer(13)}, {"Description", text("Porch")}, {"ParentID", integer(0)}};
    Record deck = line("Deck", 2, 200, 0, 20, false);
    deck.insert(deck.end(), {{"Payment", number(5)}, {"Salvage", number(3)}, {"Hours", number(2)}});
    porch.lineItems = {deck};
    steps.values = {{"UniqueTransaction", integer(14)}, {"Description", text("Steps")}, {"ParentID", integer(3)}};
    steps.lineItems = {line("Stair", 2, 1000, 0, 0, true)};
    e.areas = {group, kitchen, porch, steps};
    fixture::ClaimDescription c;
    c.claim = {{"ClaimID", integer(1)}};
    c.estimates = {e};
    c.tables = {{"Coverage.db",
                 {{{"UniqueTransaction", integer(1)}, {"parent", integer(0)}, {"LimitAmount", number(1000)},
                   {"DeductibleType", integer(1)}, {"DeductibleAmount", number(100)},
                   {"ReserveAmount", number(500)}}}}};
    return c;
}

TEST(TableStoresTest, EstimateTotalsWrittenBackIntoTheEstimateRow)
{
    testsupport::ScratchDir dir;
    ui::RecordingDialogs dialogs;
    MountedClaim claim(dir.path(), treeClaim());
    TQJVEstimate& totals = claim.BuildTotals();

    ASSERT_EQ(totals.AreaCount(), 4);
    EXPECT_EQ(totals.AreaLevel(2), 2);
    EXPECT_EQ(totals.AreaText(4), "Steps");
    ASSERT_NE(totals.FindArea(11), nullptr);
    EXPECT_NEAR(totals.FindArea(11)->GetRCV(0), 170, kCent);
    EXPECT_NEAR(totals.GetTradeRCV(0, 1), 150, kCent);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_NE(dialogs.messages[0].text.find("Bad trade"), std::string::npos);

    const db::Row key{db::Variant(1)};
    const struct {
        const char* field;
        double value;
    } expected[] = {
        {"RCV", 370},          {"Mat_RCV", 320},    {"Lab_RCV", 50},  {"Equip_RCV", 0},
        {"Recoverable", 30},   {"Mat_REC", 30},     {"NonRecoverable", 20}, {"Mat_NON", 20},
        {"ACV", 320},          {"Lab_ACV", 50},     {"Payment", 5},   {"Salvage", 3},
        {"UserSalvage", 3},    {"Hours", 2},
    };
    for (const auto& x : expected)
        EXPECT_NEAR(claim.Read("Estimate.db", key, x.field), x.value, kCent) << x.field;
}

TEST(TableStoresTest, MoldTotalsWrittenIntoTheMoldRow)
{
    testsupport::ScratchDir dir;
    ui::RecordingDialogs dialogs;
    MountedClaim claim(dir.path(), treeClaim());
    TableTotalsStore store(&claim.estimates);
    TQJVEstimate mold(store, kTotalsMold);

    const db::Row key{db::Variant(1), db::Variant(1)};
    EXPECT_NEAR(claim.Read("SubEst.db", key, "RCV"), 40, kCent);
    EXPECT_NEAR(claim.Read("SubEst.db", key, "Mat_REC"), 10, kCent);
    EXPECT_NEAR(claim.Read("SubEst.db", key, "ACV"), 30, kCent);
    EXPECT_NEAR(claim.Read("SubEst.db", key, "STAmount"), 2, kCent);
    // The estimate row itself is left alone by a mold build.
    EXPECT_NEAR(claim.Read("Estimate.db", {db::Variant(1)}, "RCV"), 0, kCent);

    db::TTable sub;
    sub.SetDatabaseName(claim.folder.string());
    sub.SetTableName("SubEst.db");
    sub.Open();
    ASSERT_TRUE(sub.FindKey(key));
    EXPECT_EQ(sub.FieldByName("Description").AsString(), "Mold Estimate");
    EXPECT_EQ(sub.RecordCount(), 1);
}

TEST(TableStoresTest, MoldBuildWithoutSubEstimateTableWritesNothing)
{
    testsupport::ScratchDir dir;
    ui::RecordingDialogs dialogs;
    fixture::ClaimDescription c = treeClaim();
    c.leaveOut = {"SubEst.db"};
    MountedClaim claim(dir.path(), c);
    TableTotalsStore store(&claim.estimates);
    TQJVEstimate mold(store, kTotalsMold);
    EXPECT_NEAR(mold.GetRCV(0), 40, kCent);
    EXPECT_FALSE(DatabaseHasTable(claim.folder.string(), "subest.db"));
}

TEST(TableStoresTest, CoverageTermsOfTheCurrentEstimate)
{
    testsupport::ScratchDir dir;
    fixture::ClaimDescription c = treeClaim();
    c.estimates[0].values.insert(c.estimates[0].values.end(),
                                 {{"coverage", integer(1)}, {"ApplyCoverage", logical(true)}});
    MountedClaim claim(dir.path(), c);
    bool apply = false;
    double limit = 0, deductible = 0, reserve = 0;
    GetCurrentCoverageTermsWithReserve(apply, limit, deductible, reserve);
    EXPECT_TRUE(apply);
    EXPECT_NEAR(limit, 1000, kCent);
    EXPECT_NEAR(deductible, 100, kCent);
    EXPECT_NEAR(reserve, 500, kCent);

    ApplyClaimCoverageLimits();
    EXPECT_NEAR(claim.Read("Coverage.db", {db::Variant(1)}, "ActualLimit"), 1000, kCent);
    EXPECT_NEAR(claim.Read("Coverage.db", {db::Variant(1)}, "ActualDeductible"), 100, kCent);
}

}  // namespace

TEST(TableStoresTest, RepairsWithoutTheAreaIndexAreReadByArea)
{
    // Two estimates' lines in one repairs table, keyed estimate first: without the area index
    // every area still gets its own lines, not those of an estimate numbered like it.
    testsupport::ScratchDir dir;
    ui::RecordingDialogs dialogs;
    fixture::ClaimDescription c = treeClaim();
    fixture::EstimateDescription other = c.estimates[0];
    other.values = {{"UniqueTransaction", integer(12)}, {"Description", text("Other")},
                    {"EstimateType", integer(2)}, {"OrigEstType", integer(2)}};
    other.areas = {};
    fixture::AreaDescription far;
    far.values = {{"UniqueTransaction", integer(40)}, {"Description", text("Far")}, {"ParentID", integer(0)}};
    far.lineItems = {line("Elsewhere", 1, 5000, 0, 0, true)};
    other.areas = {far};
    c.estimates.push_back(other);
    MountedClaim claim(dir.path(), c);
    for (const auto& f : std::filesystem::directory_iterator(claim.folder)) {
        const std::string stem = f.path().stem().string(), ext = f.path().extension().string();
        if (db::sameNameNoCase(stem, "repairs") && !db::sameNameNoCase(ext, ".db") && !db::sameNameNoCase(ext, ".px")
            && !db::sameNameNoCase(ext, ".mb"))
            std::filesystem::remove(f.path());
    }
    TQJVEstimate& totals = claim.BuildTotals();
    ASSERT_NE(totals.FindArea(12), nullptr);
    EXPECT_NEAR(totals.FindArea(12)->GetRCV(0), 170, kCent);
    ASSERT_NE(totals.FindArea(13), nullptr);
    EXPECT_NEAR(totals.FindArea(13)->GetRCV(0), 200, kCent);
}
