#include "estimate/CoverageLimits.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace estimate;

namespace {

constexpr double kExact = 1e-9;

class MemoryCoverageStore : public CoverageStore {
public:
    bool hasCoverage = true;
    bool hasEstimate = true;
    std::vector<CoverageRecord> coverages;
    std::vector<CoverageEstimateRow> estimates;
    std::vector<std::int32_t> written;

    bool HasCoverageTable(const std::string&) override { return hasCoverage; }
    bool HasEstimateTable(const std::string&) override { return hasEstimate; }
    std::vector<CoverageRecord> ReadCoverages(const std::string&) override
    {
        if (!hasCoverage)
            throw std::runtime_error("Coverage.db not found");
        return coverages;
    }
    std::vector<CoverageEstimateRow> ReadEstimates(const std::string&) override
    {
        return estimates;
    }
    void WriteCoverage(const std::string&, const CoverageRecord& c) override
    {
        written.push_back(c.UniqueTransaction);
        for (CoverageRecord& row : coverages) {
            if (row.UniqueTransaction == c.UniqueTransaction)
                row = c;
        }
    }
    const CoverageRecord& coverage(std::int32_t id) const
    {
        for (const CoverageRecord& c : coverages) {
            if (c.UniqueTransaction == id)
                return c;
        }
        throw std::logic_error("no coverage " + std::to_string(id));
    }
};

CoverageRecord top(std::int32_t id, double limit, int dedType, double dedAmount = 0,
                   double dedPercent = 0, std::int32_t dedParent = 0)
{
    CoverageRecord c;
    c.UniqueTransaction = id;
    c.LimitAmount = limit;
    c.DeductibleType = dedType;
    c.DeductibleAmount = dedAmount;
    c.DeductiblePercent = dedPercent;
    c.deductibleparent = dedParent;
    return c;
}

CoverageRecord sub(std::int32_t id, std::int32_t owner, int limitType, double limitAmount,
                   double limitPercent, int dedType, double dedAmount, std::int32_t dedParent)
{
    CoverageRecord c;
    c.UniqueTransaction = id;
    c.parent = owner;
    c.limitparent = owner;
    c.LimitType = limitType;
    c.LimitAmount = limitAmount;
    c.LimitPercent = limitPercent;
    c.DeductibleType = dedType;
    c.DeductibleAmount = dedAmount;
    c.deductibleparent = dedParent;
    return c;
}

CoverageEstimateRow estimateRow(std::int32_t id, std::int32_t coverage, double acv)
{
    CoverageEstimateRow e;
    e.UniqueTransaction = id;
    e.EstimateType = 2;
    e.coverage = coverage;
    e.ApplyCoverage = true;
    e.UseOnForms = true;
    e.ACV = acv;
    e.DatabaseName = "/claims/c1";
    return e;
}

// One claim whose coverages do not disturb each other, with a loss for each:
//   1 top, limit 100000, deductible 1000                      loss 300
//   2 top, shares 1's deductible                              loss 500
//   3 top, shares 1's deductible                              loss 900
//   4 top, limit 250000, deductible 1 % of the limit          no loss
//   5 top, limit 100000, deductible 1000                      loss 97000
//   6 sub of 5, 10 % of its limit, 5's deductible             loss 9000
//   7 sub of 1, own limit 5000, deductible 250                loss 100
void fillClaim(MemoryCoverageStore& s)
{
    s.coverages = {
        top(1, 100000, 1, 1000),
        top(2, 50000, 3, 0, 0, 1),
        top(3, 50000, 3, 0, 0, 1),
        top(4, 250000, 2, 0, 1),
        top(5, 100000, 1, 1000),
        sub(6, 5, 1, 0, 10, 2, 0, 5),
        sub(7, 1, 2, 5000, 0, 1, 250, 0),
    };
    CoverageEstimateRow notOnForms = estimateRow(100, 1, 99999);
    notOnForms.UseOnForms = false;
    CoverageEstimateRow excludedType = estimateRow(108, 3, 88888);
    excludedType.EstimateType = 1000;
    s.estimates = {
        notOnForms,
        estimateRow(101, 1, 300),
        estimateRow(102, 2, 500),
        estimateRow(103, 3, 900),
        estimateRow(105, 5, 97000),
        estimateRow(106, 6, 9000),
        estimateRow(107, 7, 100),
        excludedType,
        estimateRow(109, 2, 7777),   // a second estimate on coverage 2: the first one counts
    };
}

struct Totals {
    bool useOnForms = false, apply = false, rccApplies = false, rccMet = false;
    double limit = 0, salvage = 0, deductible = 0, netClaim = 0, overLimit = 0, coveredREC = 0;
    double rcv = 0, rec = 0, non = 0, acv = 0, limitRemaining = 0;
};

Totals totalsOf(MemoryCoverageStore& s, const CoverageEstimateRow& row, bool recalc)
{
    Totals t;
    t.useOnForms = GetCoverageTotals(s, row, t.apply, t.rccApplies, t.rccMet, t.limit, t.salvage,
                                     t.deductible, t.netClaim, t.overLimit, t.coveredREC, t.rcv,
                                     t.rec, t.non, t.acv, recalc, t.limitRemaining);
    return t;
}

}  // namespace

TEST(ApplyCoverageLimits, ResolvesTheClaimsCoverages)
{
    MemoryCoverageStore s;
    fillClaim(s);
    ApplyCoverageLimits(s, "/claims/c1");
    const struct {
        std::int32_t id;
        double actualLimit, actualDeductible, applicableDeductible, applicableLimit;
        const char* why;
    } cases[] = {
        {1, 100000, 1000, 300, 0, "loss 300 uses 300 of 1000; 700 remain to share"},
        {2, 50000, 1000, 500, 0, "first sharer in key order takes 500 of the 700"},
        {3, 50000, 1000, 200, 700, "next sharer takes the last 200; 900 - 200 is covered"},
        {4, 250000, 2500, 0, 0, "1 % of 250000"},
        {5, 100000, 1000, 1000, 96000, "97000 less the deductible leaves 4000 of the limit"},
        {6, 4000, 1000, 0, 4000, "10 % of 100000 is 10000, cut to the 4000 the owner has left; "
                                 "the owner's deductible is used up"},
        {7, 5000, 250, 100, 100, "own limit; the deductible of the previous resolution (none)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        const CoverageRecord& r = s.coverage(c.id);
        EXPECT_NEAR(r.ActualLimit, c.actualLimit, kExact);
        EXPECT_NEAR(r.ActualDeductible, c.actualDeductible, kExact);
        EXPECT_NEAR(r.ApplicableDeductible, c.applicableDeductible, kExact);
        EXPECT_NEAR(r.ApplicableLimit, c.applicableLimit, kExact);
    }

    // A sub-coverage's limit uses the deductible the previous resolution left: the second
    // resolution sees 7's deductible of 100 and covers nothing of its loss of 100.
    s.written.clear();
    ApplyCoverageLimits(s, "/claims/c1");
    EXPECT_NEAR(s.coverage(7).ApplicableLimit, 0, kExact);
    EXPECT_EQ(s.written, std::vector<std::int32_t>{7});   // only the changed row is posted
}

TEST(ApplyCoverageLimits, NegativeLossUsesNoDeductible)
{
    // Salvage above the ACV gives a loss of -200. Taken as it is, the applied deductible would
    // be -200 and the coverage sharing the deductible could take 1200 of a 1000 deductible.
    MemoryCoverageStore s;
    s.coverages = {top(1, 100000, 1, 1000), top(2, 50000, 3, 0, 0, 1)};
    CoverageEstimateRow salvaged = estimateRow(11, 1, 500);
    salvaged.Salvage = 700;
    s.estimates = {salvaged, estimateRow(12, 2, 1500)};
    ApplyCoverageLimits(s, "/c");
    EXPECT_EQ(s.coverage(1).ApplicableDeductible, 0);
    EXPECT_EQ(s.coverage(1).ApplicableLimit, 0);
    EXPECT_EQ(s.coverage(2).ApplicableDeductible, 1000);
    EXPECT_EQ(s.coverage(2).ApplicableLimit, 500);

    const Totals t = totalsOf(s, salvaged, false);
    EXPECT_EQ(t.netClaim, 0);
    EXPECT_EQ(t.overLimit, 0);
    EXPECT_EQ(t.acv, 500);   // gross, without the salvage
}

TEST(ApplyCoverageLimits, MissingTables)
{
    MemoryCoverageStore s;
    fillClaim(s);
    ApplyCoverageLimits(s, "/c");
    s.hasEstimate = false;
    ApplyCoverageLimits(s, "/c");
    for (const CoverageRecord& c : s.coverages) {
        SCOPED_TRACE(c.UniqueTransaction);
        EXPECT_EQ(c.ActualLimit, 0);
        EXPECT_EQ(c.ActualDeductible, 0);
        EXPECT_EQ(c.ApplicableDeductible, 0);
        EXPECT_EQ(c.ApplicableLimit, 0);
    }
    s.hasCoverage = false;
    s.written.clear();
    EXPECT_NO_THROW(ApplyCoverageLimits(s, "/c"));
    EXPECT_TRUE(s.written.empty());
}

TEST(ApplyCoverageLimits, LossComesFromTheFirstEstimateOnFormsOnly)
{
    MemoryCoverageStore s;
    fillClaim(s);
    const CoverageLoss l2 = GetCoverageLossACV(s.estimates, 2);
    EXPECT_EQ(l2.ACV, 500);
    EXPECT_EQ(GetCoverageLossACV(s.estimates, 4).ACV, 0);

    CoverageEstimateRow e = estimateRow(1, 9, 0);
    e.MCA_ACV = 1, e.ACV = 2, e.APT_ACV = 4, e.O_ACV = 8, e.P_ACV = 16, e.ADD_ACV = 32,
    e.ST_ACV = 64;
    e.Salvage = 100, e.ORSalvage = true, e.UserSalvage = 27;
    e.RemovalProtection = 55;
    const CoverageLoss l = GetCoverageLossACV({e}, 9);
    EXPECT_EQ(l.ACV, 100);
    EXPECT_EQ(l.RemovalProtection, 55);
}

TEST(GetCoverageTotals, Cases)
{
    MemoryCoverageStore s;
    fillClaim(s);
    s.coverages.push_back(top(8, 0, 1, 0));
    ApplyCoverageLimits(s, "/claims/c1");

    CoverageEstimateRow on3 = estimateRow(103, 3, 900);
    CoverageEstimateRow on5 = estimateRow(105, 5, 97000);
    CoverageEstimateRow over5 = on5;
    over5.ORDeductible = true, over5.UserDeductible = 0;
    CoverageEstimateRow under3 = on3;
    under3.ORDeductible = true, under3.UserDeductible = 0;
    CoverageEstimateRow ale = estimateRow(120, 8, 500);
    ale.EstimateType = 10;
    CoverageEstimateRow building8 = estimateRow(121, 8, 500);
    CoverageEstimateRow noCoverage = estimateRow(122, 0, 500);
    noCoverage.ApplyCoverage = false;
    noCoverage.ORDeductible = true, noCoverage.UserDeductible = 1000;
    noCoverage.RemovalProtection = 200;
    CoverageEstimateRow missing = estimateRow(123, 77, 500);

    const struct {
        const char* why;
        CoverageEstimateRow row;
        bool apply;
        double deductible, netClaim, overLimit, limit, limitRemaining;
    } cases[] = {
        {"shared deductible, under the limit", on3, true, 200, 700, 0, 50000, 49300},
        {"first sub-coverage's limit also comes off", on5, true, 1000, 96000, 0, 100000, 0},
        {"user deductible 0: 1000 over the applicable limit", over5, true, 0, 96000, 1000,
         100000, 0},
        {"user deductible 0 below the shared one: the limit left covers it", under3, true, 0, 900, 0, 50000,
         49300},
        {"A.L.E. with no limit is not capped", ale, true, 0, 500, 0, 0, 0},
        {"other estimate with no limit: all over the limit", building8, true, 0, 0, 500, 0, 0},
        {"no coverage: never negative before removal protection", noCoverage, false, 1000, 200,
         0, 0, 0},
        {"coverage row missing", missing, false, 0, 500, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        const Totals t = totalsOf(s, c.row, false);
        EXPECT_EQ(t.apply, c.apply);
        EXPECT_NEAR(t.deductible, c.deductible, kExact);
        EXPECT_NEAR(t.netClaim, c.netClaim, kExact);
        EXPECT_NEAR(t.overLimit, c.overLimit, kExact);
        EXPECT_NEAR(t.limit, c.limit, kExact);
        EXPECT_NEAR(t.limitRemaining, c.limitRemaining, kExact);
        EXPECT_TRUE(t.useOnForms);
    }
}

TEST(GetCoverageTotals, GrossSumsSalvageAndRecoverable)
{
    MemoryCoverageStore s;
    fillClaim(s);
    CoverageEstimateRow e = estimateRow(103, 3, 900);
    e.RCV = 1000, e.MCA_RCV = 1, e.APT_RCV = 2, e.O_RCV = 3, e.P_RCV = 4, e.ADD_RCV = 5,
    e.ST_RCV = 6;
    e.Recoverable = 50, e.ST_REC = 0.5;
    e.Nonrecoverable = 40, e.O_NON = 4;
    e.Salvage = 30, e.ORSalvage = false, e.UserSalvage = 999;
    e.UseOnForms = false;
    const Totals t = totalsOf(s, e, true);
    EXPECT_FALSE(t.useOnForms);
    EXPECT_EQ(t.rcv, 1021);
    EXPECT_EQ(t.rec, 50.5);
    EXPECT_EQ(t.non, 44);
    EXPECT_EQ(t.acv, 900);
    EXPECT_EQ(t.salvage, 30);
    EXPECT_EQ(t.coveredREC, 50.5);
    // Recalc resolved the limits first: 200 of the shared deductible is left for coverage 3.
    EXPECT_EQ(t.deductible, 200);
    EXPECT_EQ(t.netClaim, 670);
}

TEST(GetCoverageTotals, ReplacementCostTest)
{
    MemoryCoverageStore s;
    fillClaim(s);
    ApplyCoverageLimits(s, "/c");
    const struct {
        double coinsurance, vrcv;
        bool force, want;
    } cases[] = {
        {80, 125000, false, true},    // required 100000, limit 100000
        {80, 125000.02, false, false},  // required 100000.02 (cents) above the limit
        {80, 125000.02, true, true},  // forced
        {80, 0, false, false},        // nothing required: only the force counts
        {0, 125000, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.vrcv);
        CoverageEstimateRow e = estimateRow(101, 1, 300);
        e.coinsurance = c.coinsurance, e.VRCV = c.vrcv, e.ForceRCC = c.force;
        e.RccApplies = true;
        const Totals t = totalsOf(s, e, false);
        EXPECT_EQ(t.rccMet, c.want);
        EXPECT_TRUE(t.rccApplies);
    }
}

TEST(CoverageTerms, LimitAndTermsAsEntered)
{
    MemoryCoverageStore s;
    fillClaim(s);
    s.coverages.push_back(top(9, 123456.78, 2, 0, 0.5));
    s.coverages[0].ReserveAmount = 321;
    const struct {
        std::int32_t coverage;
        bool apply;
        double limit, deductible, reserve;
        double enteredLimit;
    } cases[] = {
        {1, true, 100000, 1000, 321, 100000},
        {9, true, 123456.78, 617.28, 0, 123456.78},   // 617.2839 to cents
        {2, true, 50000, 0, 0, 50000},                // shares a deductible: none of its own
        {6, true, 10000, 0, -1, 0},                   // sub-coverage: reserve untouched
        {7, true, 5000, 250, -1, 0},
        {77, false, 0, 0, -1, 0},                     // coverage row missing
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.coverage);
        CoverageEstimateRow e = estimateRow(1, c.coverage, 0);
        bool apply = false;
        double limit = -5, deductible = -5, reserve = -1;
        GetCoverageTerms(s, e, apply, limit, deductible, reserve);
        EXPECT_EQ(apply, c.apply);
        EXPECT_NEAR(limit, c.limit, kExact);
        EXPECT_NEAR(deductible, c.deductible, kExact);
        EXPECT_NEAR(reserve, c.reserve, kExact);

        GetCoverageLimit(s, e, apply, limit);
        EXPECT_EQ(apply, c.apply);
        EXPECT_NEAR(limit, c.enteredLimit, kExact);
    }

    // Not applied: Coverage.db is not even read.
    s.hasCoverage = false;
    CoverageEstimateRow e = estimateRow(1, 1, 0);
    e.ApplyCoverage = false;
    bool apply = true;
    double limit = -5, deductible = -5, reserve = 7;
    EXPECT_NO_THROW(GetCoverageTerms(s, e, apply, limit, deductible, reserve));
    EXPECT_FALSE(apply);
    EXPECT_EQ(limit, 0);
    EXPECT_EQ(reserve, 7);
    // Applied with the table missing: the failure travels on.
    e.ApplyCoverage = true;
    EXPECT_THROW(GetCoverageLimit(s, e, apply, limit), std::runtime_error);
}
