#include "estimate/Recalc.h"

#include "ClaimTables.h"
#include "TestSupport.h"
#include "estimate/TableStores.h"
#include "platform/ui/RecordingDialogs.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace estimate;
using estimate::testing::MountedClaim;
using fixture::integer;
using fixture::logical;
using fixture::number;
using fixture::Record;
using fixture::text;

namespace {

constexpr double kCent = 0.004;

Record line(int trade, int subtrade, double mat, double lab, double matDep, bool recoverable,
            bool excludedFlag = false)
{
    return {{"name", text("Line")},
            {"trade", integer(trade)},
            {"subtrade", integer(subtrade)},
            {"Mat_RCV", number(mat)},
            {"Lab_RCV", number(lab)},
            {"Mat_DEP", number(matDep)},
            {"Recoverable", logical(recoverable)},
            {"RCV", number(mat + lab)},
            {"Depreciation", number(matDep)},
            {"ACV", number(mat + lab - matDep)},
            {"printgraphspec", logical(excludedFlag)}};
}

// One building estimate whose base for overhead and profit, after the excluded trade 5/1 and
// the line flagged excluded in trade 2, is RCV 1600, REC 500, NON 40, ACV 1060.
fixture::ClaimDescription opClaim(const Record& settings)
{
    fixture::EstimateDescription e;
    e.values = {{"UniqueTransaction", integer(1)}, {"Description", text("Dwelling")},
                {"EstimateType", integer(2)},      {"OrigEstType", integer(2)}};
    e.values.insert(e.values.end(), settings.begin(), settings.end());
    fixture::AreaDescription a;
    a.values = {{"Description", text("Kitchen")}};
    a.lineItems = {line(1, 0, 1000, 500, 500, true),
                   // In an excluded cell and flagged: taken out once.
                   line(5, 1, 200, 0, 0, false, true),
                   line(2, 0, 300, 0, 100, false, true),
                   line(3, 0, 100, 0, 40, false)};
    e.areas = {a};
    e.trades = {{{"trade", integer(5)}, {"subtrade", integer(1)}, {"IsExcluded", logical(true)}},
                {{"trade", integer(1)}, {"subtrade", integer(0)}, {"IsExcluded", logical(false)}}};
    fixture::ClaimDescription c;
    c.claim = {{"ClaimID", integer(1)}};
    c.estimates = {e};
    return c;
}

struct OPCase {
    const char* name;
    Record settings;
    double O[4];  // RCV, REC, NON, ACV
    double P[4];
};

TEST(RecalcTest, OverheadAndProfitOnEachBasis)
{
    auto variable = [](int basis, double o, double p, bool cumulative, bool exclNRDep) {
        return Record{{"IsOPVariable", logical(true)}, {"OPBasis", integer(basis)},
                      {"O_Percent", number(o)},        {"P_Percent", number(p)},
                      {"IsOPCumulative", logical(cumulative)}, {"ExclOPNRDep", logical(exclNRDep)}};
    };
    const OPCase cases[] = {
        {"rcv", variable(0, 10, 10, false, false), {160, 0, 0, 160}, {160, 0, 0, 160}},
        {"rcv cumulative", variable(0, 10, 10, true, false), {160, 0, 0, 160}, {176, 0, 0, 176}},
        {"acv", variable(1, 10, 10, false, false), {106, 0, 0, 106}, {106, 0, 0, 106}},
        {"depreciation split", variable(2, 10, 10, false, true), {160, 50, 4, 106}, {160, 50, 4, 106}},
        {"depreciation split cumulative", variable(2, 10, 10, true, true), {160, 50, 4, 106},
         {176, 55, 4.4, 116.6}},
        {"depreciation all recoverable", variable(2, 10, 10, false, false), {160, 54, 0, 106},
         {160, 54, 0, 106}},
        // The rate is rounded to four places first: 12.345 % charges 12.35 %.
        {"rate rounded", variable(0, 12.345, 0, false, false), {197.6, 0, 0, 197.6}, {0, 0, 0, 0}},
        {"entered amounts",
         {{"IsOPVariable", logical(false)}, {"O_RCV", number(100)}, {"O_REC", number(30)},
          {"O_NON", number(9)}, {"P_RCV", number(50)}, {"P_REC", number(0)}},
         {100, 30, 0, 70},
         {50, 0, 0, 50}},
    };
    for (const OPCase& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::ScratchDir dir;
        ui::RecordingDialogs dialogs;
        MountedClaim claim(dir.path(), opClaim(c.settings));
        TQJVEstimate& totals = claim.BuildTotals();
        ASSERT_NEAR(totals.GetRCV(0), 2100, kCent);
        RetotalOP(EstimateTable, &totals);
        const char* parts[] = {"RCV", "REC", "NON", "ACV"};
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(claim.Read("Estimate.db", {db::Variant(1)}, std::string("O_") + parts[i]), c.O[i], kCent)
                << "O_" << parts[i];
            EXPECT_NEAR(claim.Read("Estimate.db", {db::Variant(1)}, std::string("P_") + parts[i]), c.P[i], kCent)
                << "P_" << parts[i];
        }
        EXPECT_TRUE(dialogs.messages.empty());
    }
}

TEST(RecalcTest, ExcludedTradeTotals)
{
    testsupport::ScratchDir dir;
    MountedClaim claim(dir.path(), opClaim({}));
    TQJVEstimate& totals = claim.BuildTotals();
    db::TTable trades;
    trades.SetDatabaseName(claim.folder.string());
    trades.SetTableName("Trades.db");
    trades.Open();
    double rcv, rec, non, acv;
    GetTradeTotals(rcv, rec, non, acv, true, &trades, -1, totals);
    EXPECT_NEAR(rcv, 500, kCent);
    EXPECT_NEAR(non, 100, kCent);
    EXPECT_NEAR(acv, 400, kCent);
    GetTradeTotals(rcv, rec, non, acv, true, &trades, 2, totals);
    EXPECT_NEAR(rcv, 300, kCent);
    GetTradeTotals(rcv, rec, non, acv, false, &trades, 1, totals);
    EXPECT_NEAR(rcv, 1500, kCent);
    EXPECT_NEAR(rec, 500, kCent);
}

// One line of 1,000 material; O 10 % and P 10 % cumulative on RCV; a taxable variable add-on
// of 10 % on RCV + O + P, a fixed add-on, a removal-protection add-on, 2 % privilege tax on
// half the taxable amount, 8 % sales tax on material and taxable add-ons, and a coverage of
// 1,000 with a 100 deductible.
fixture::ClaimDescription chainClaim()
{
    fixture::EstimateDescription e;
    e.values = {{"UniqueTransaction", integer(1)}, {"Description", text("Dwelling")},
                {"EstimateType", integer(2)},      {"OrigEstType", integer(2)},
                {"IsOPVariable", logical(true)},   {"OPBasis", integer(0)},
                {"O_Percent", number(10)},         {"P_Percent", number(10)},
                {"IsOPCumulative", logical(true)}, {"APT_PERCENT", number(2)},
                {"APT_BASIS", number(50)},         {"UseRate", logical(true)},
                {"SalesTaxRate", number(8)},       {"IncMat", logical(true)},
                {"IncAddon", logical(true)},       {"coverage", integer(1)},
                {"ApplyCoverage", logical(true)},  {"UseOnForms", logical(true)}};
    fixture::AreaDescription a;
    a.values = {{"Description", text("Kitchen")}};
    a.lineItems = {line(1, 0, 1000, 0, 0, true)};
    e.areas = {a};
    e.addons = {{{"remprot", logical(false)}, {"IsVariableCost", logical(true)}, {"Percentage", number(10)},
                 {"ApplyTo", integer(3)}, {"IsTaxable", logical(true)}, {"RCV", number(999)}},
                {{"remprot", logical(false)}, {"IsVariableCost", logical(false)}, {"RCV", number(50)},
                 {"Depreciation", number(10)}, {"IsRecoverable", logical(true)}},
                {{"remprot", logical(true)}, {"IsVariableCost", logical(false)}, {"RCV", number(25)}}};
    fixture::ClaimDescription c;
    c.claim = {{"ClaimID", integer(1)}};
    c.estimates = {e};
    c.tables = {{"Coverage.db",
                 {{{"UniqueTransaction", integer(1)}, {"parent", integer(0)}, {"LimitAmount", number(1000)},
                   {"DeductibleType", integer(1)}, {"DeductibleAmount", number(100)}}}}};
    return c;
}

TEST(RecalcTest, EstimateChainPostsTheClaimTotals)
{
    testsupport::ScratchDir dir;
    ui::RecordingDialogs dialogs;
    MountedClaim claim(dir.path(), chainClaim());
    claim.BuildTotals();
    RecalcEstimate();
    EXPECT_TRUE(dialogs.messages.empty());

    const db::Row key{db::Variant(1)};
    const struct {
        const char* field;
        double value;
    } expected[] = {
        {"O_RCV", 100},     {"P_RCV", 110},      {"APT_RCV", 12.10},  {"APT_ACV", 12.10},
        {"ADD_RCV", 171},   {"ADD_REC", 10},     {"ADD_ACV", 161},    {"ADDT_RCV", 121},
        {"ADDN_RCV", 50},   {"ADDN_REC", 10},    {"ADDN_ACV", 40},    {"RemovalProtection", 25},
        {"ST_RCV", 89.68},  {"ST_ACV", 89.68},   {"ST_REC", 0},
    };
    for (const auto& x : expected)
        EXPECT_NEAR(claim.Read("Estimate.db", key, x.field), x.value, kCent) << x.field;
    // The variable add-on's amount is stored into its row.
    EXPECT_NEAR(claim.Read("Addons.db", key, "RCV"), 121, kCent);

    // RCV 1000 + APT 12.10 + O 100 + P 110 + add-ons 171 + tax 89.68; the net claim is capped
    // at the coverage's limit, which the recalculation resolved on the coverage row.
    claim.claims.Refresh();
    EXPECT_NEAR(claim.claims.FieldByName("Building_RCV").AsFloat(), 1482.78, kCent);
    EXPECT_NEAR(claim.claims.FieldByName("Building_Claim").AsFloat(), 1000, kCent);
    EXPECT_NEAR(claim.Read("Coverage.db", key, "ActualLimit"), 1000, kCent);
    EXPECT_NEAR(claim.Read("Coverage.db", key, "ApplicableDeductible"), 100, kCent);
}

struct TaxCase {
    const char* name;
    Record settings;
    int mode;
    double st[4];  // RCV, REC, NON, ACV
};

TEST(RecalcTest, PrivilegeTaxAndSalesTaxRules)
{
    const TaxCase cases[] = {
        {"contents entered", {{"OrigEstType", integer(9)}, {"ORST", logical(true)}, {"UserRCV_ST", number(50)}},
         0, {50, 0, 0, 50}},
        {"contents entered, mold", {{"OrigEstType", integer(9)}, {"ORST", logical(true)}, {"UserRCV_ST", number(50)}},
         1, {0, 0, 0, 0}},
        {"contents from lines", {{"OrigEstType", integer(9)}, {"STAmount", number(7)}, {"STRDep", number(2)},
                                 {"STNRDep", number(1)}, {"STACV", number(4)}},
         0, {7, 2, 1, 4}},
        {"entered amounts", {{"OrigEstType", integer(2)}, {"UserRCV_ST", number(50)}, {"UserACV_ST", number(40)}},
         0, {50, 10, 0, 40}},
        {"rate, depreciation split",
         {{"OrigEstType", integer(2)}, {"UseRate", logical(true)}, {"SalesTaxRate", number(10)},
          {"IncMat", logical(true)}, {"ExclSTNRDep", logical(true)}, {"Mat_RCV", number(1000)},
          {"Mat_REC", number(200)}, {"Mat_NON", number(100)}, {"Mat_ACV", number(700)}},
         0, {100, 20, 10, 70}},
    };
    for (const TaxCase& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::ScratchDir dir;
        fixture::ClaimDescription d;
        d.claim = {{"ClaimID", integer(1)}};
        fixture::EstimateDescription e;
        e.values = {{"UniqueTransaction", integer(1)}};
        e.values.insert(e.values.end(), c.settings.begin(), c.settings.end());
        d.estimates = {e};
        MountedClaim claim(dir.path(), d);
        CalcSalesTax(EstimateTable, c.mode);
        const char* parts[] = {"RCV", "REC", "NON", "ACV"};
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(claim.Read("Estimate.db", {db::Variant(1)}, std::string("ST_") + parts[i]), c.st[i], kCent)
                << parts[i];
    }

    // The entered privilege tax applies to the estimate row only; a zero rate charges none.
    testsupport::ScratchDir dir;
    fixture::ClaimDescription d;
    d.claim = {{"ClaimID", integer(1)}};
    fixture::EstimateDescription e;
    e.values = {{"UniqueTransaction", integer(1)}, {"APT_OR", logical(true)}, {"APT_ORAMOUNT", number(33)},
                {"APT_PERCENT", number(0)}};
    d.estimates = {e};
    MountedClaim claim(dir.path(), d);
    CalcArizonaTax(EstimateTable, 0);
    EXPECT_NEAR(claim.Read("Estimate.db", {db::Variant(1)}, "APT_RCV"), 33, kCent);
    EXPECT_NEAR(claim.Read("Estimate.db", {db::Variant(1)}, "APT_ACV"), 33, kCent);
    CalcArizonaTax(EstimateTable, 1);
    EXPECT_NEAR(claim.Read("Estimate.db", {db::Variant(1)}, "APT_RCV"), 0, kCent);
}

TEST(RecalcTest, ClaimsRowKeepsAnALEEstimateOut)
{
    testsupport::ScratchDir dir;
    fixture::ClaimDescription d;
    d.claim = {{"ClaimID", integer(1)}, {"Building_RCV", number(5)}};
    fixture::EstimateDescription e;
    e.values = {{"UniqueTransaction", integer(1)}, {"OrigEstType", integer(10)}, {"EstimateType", integer(10)}};
    d.estimates = {e};
    MountedClaim claim(dir.path(), d);
    claim.BuildTotals();
    RecalcEstimate();
    claim.claims.Refresh();
    EXPECT_NEAR(claim.claims.FieldByName("Building_RCV").AsFloat(), 5, kCent);
}

// Lines with mold parts at odd cents, overhead and profit on the depreciation split, privilege
// tax, sales tax by rate, a variable add-on (counted in the mold part too) and a fixed add-on
// outside the mold part.
fixture::ClaimDescription moldClaim()
{
    fixture::EstimateDescription e;
    e.values = {{"UniqueTransaction", integer(1)}, {"Description", text("Dwelling")},
                {"EstimateType", integer(2)},      {"OrigEstType", integer(2)},
                {"IsOPVariable", logical(true)},   {"OPBasis", integer(2)},
                {"ExclOPNRDep", logical(true)},    {"O_Percent", number(10)},
                {"P_Percent", number(10)},         {"IsOPCumulative", logical(true)},
                {"APT_PERCENT", number(2.5)},      {"APT_BASIS", number(65)},
                {"UseRate", logical(true)},        {"SalesTaxRate", number(7.25)},
                {"IncMat", logical(true)},         {"IncO", logical(true)},
                {"IncP", logical(true)},           {"IncAddon", logical(true)},
                {"ExclSTNRDep", logical(true)},    {"MCA_RCV", number(12.5)},
                {"MCA_ACV", number(12.5)}};
    fixture::AreaDescription a;
    a.values = {{"Description", text("Basement")}};
    for (int i = 0; i < 12; ++i) {
        Record r = line(i % 4, i % 3, 133.37 + i * 17.29, 41.03 * i, 13.11 * (i % 5), i % 2 == 0);
        r.insert(r.end(), {{"MMat_RCV", number(i % 3 ? 33.33 + i : 0)},
                           {"MLab_RCV", number(i % 3 ? 7.77 * i : 0)},
                           {"MMat_DEP", number(i % 3 ? 3.01 * (i % 5) : 0)},
                           {"STAmount", number(4.44)},
                           {"MSTAmount", number(i % 3 ? 1.11 : 0)}});
        a.lineItems.push_back(r);
    }
    e.areas = {a};
    e.addons = {{{"remprot", logical(false)}, {"IsVariableCost", logical(true)}, {"Percentage", number(3.3)},
                 {"ApplyTo", integer(4)}, {"IsTaxable", logical(true)}},
                {{"remprot", logical(false)}, {"IsVariableCost", logical(false)}, {"RCV", number(80.8)},
                 {"Depreciation", number(8.08)}, {"IsTaxable", logical(true)}, {"IsInMold", logical(false)}}};
    e.trades = {{{"trade", integer(3)}, {"subtrade", integer(0)}, {"IsExcluded", logical(true)}}};
    fixture::ClaimDescription c;
    c.claim = {{"ClaimID", integer(1)}};
    c.estimates = {e};
    return c;
}

TEST(RecalcTest, MoldAndNonMoldAddUpToTheEstimate)
{
    testsupport::ScratchDir dir;
    ui::RecordingDialogs dialogs;
    MountedClaim claim(dir.path(), moldClaim());
    claim.BuildTotals();
    RecalcEstimate();
    RecalcSubEstimate(1, nullptr);
    RecalcSubEstimate(2, nullptr);
    EXPECT_TRUE(dialogs.messages.empty());

    const db::Row estimate{db::Variant(1)}, mold{db::Variant(1), db::Variant(1)},
        nonMold{db::Variant(1), db::Variant(2)};
    ASSERT_GT(claim.Read("SubEst.db", mold, "RCV"), 0);
    // The fixed add-on outside the mold part is left out of it; the variable one is counted.
    EXPECT_GT(claim.Read("SubEst.db", mold, "ADD_RCV"), 0);
    EXPECT_NEAR(claim.Read("Estimate.db", estimate, "ADD_RCV") - claim.Read("SubEst.db", nonMold, "ADD_RCV"),
                claim.Read("SubEst.db", mold, "ADD_RCV"), kCent);
    EXPECT_GE(claim.Read("SubEst.db", nonMold, "ADDN_RCV") + claim.Read("SubEst.db", nonMold, "ADDT_RCV"), 80.8);

    std::vector<std::string> fields = {"RCV", "Recoverable", "NonRecoverable", "ACV",
                                       "STAmount", "STRDep", "STNRDep", "STACV"};
    for (const char* g : {"Mat_", "Lab_", "Equip_", "MCA_", "O_", "P_", "ADD_", "ADDT_", "ADDN_", "ST_", "APT_"})
        for (const char* s : {"RCV", "REC", "NON", "ACV"})
            fields.push_back(std::string(g) + s);
    ASSERT_EQ(fields.size(), 52u);
    for (const std::string& f : fields) {
        const double whole = claim.Read("Estimate.db", estimate, f);
        const double parts = claim.Read("SubEst.db", mold, f) + claim.Read("SubEst.db", nonMold, f);
        EXPECT_EQ(std::llround(whole * 100), std::llround(parts * 100)) << f;
    }

    // The first non-mold recalculation made its row, without a description.
    db::TTable sub;
    sub.SetDatabaseName(claim.folder.string());
    sub.SetTableName("SubEst.db");
    sub.Open();
    ASSERT_TRUE(sub.FindKey(nonMold));
    EXPECT_EQ(sub.FieldByName("Description").AsString(), "");

    // The mold figures reach the claims row without deductible or limit.
    claim.claims.Refresh();
    double gross = 0;
    for (const char* g : {"MCA_", "", "APT_", "O_", "P_", "ADD_", "ST_"})
        gross += claim.Read("SubEst.db", mold, std::string(g) + "RCV");
    EXPECT_NEAR(claim.claims.FieldByName("MBuilding_RCV").AsFloat(), gross, kCent);
}

TEST(RecalcTest, FailedGuardedStepStopsTheChain)
{
    testsupport::ScratchDir dir;
    ui::RecordingDialogs dialogs;
    fixture::ClaimDescription c = chainClaim();
    c.leaveOut = {"Trades.db"};
    MountedClaim claim(dir.path(), c);
    claim.BuildTotals();
    EXPECT_THROW(RecalcEstimate(), db::EDatabaseError);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_NE(dialogs.messages[0].text.find("RetotalOP"), std::string::npos) << dialogs.messages[0].text;
    EXPECT_NE(dialogs.messages[0].text.find("Trades.db"), std::string::npos) << dialogs.messages[0].text;
    claim.estimates.Refresh();
    EXPECT_NEAR(claim.Read("Estimate.db", {db::Variant(1)}, "ADD_RCV"), 0, kCent);
    EXPECT_NEAR(claim.Read("Estimate.db", {db::Variant(1)}, "RemovalProtection"), 0, kCent);
}

}  // namespace
