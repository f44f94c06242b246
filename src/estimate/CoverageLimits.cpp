#include "estimate/CoverageLimits.h"

#include "datastore/Misc_Funcs.h"
#include "estimate/Bcd.h"

#include <algorithm>

namespace estimate {

namespace {

// Estimates of this type never count towards a coverage's loss.
constexpr std::int32_t kExcludedEstimateType = 1000;
constexpr std::int32_t kALEEstimate = 10;

bool isTopLevel(const CoverageRecord& c)
{
    return c.parent == 0;
}

template <class Rows>
auto findCoverage(Rows& rows, std::int32_t key) -> decltype(&rows[0])
{
    for (auto& row : rows) {
        if (row.UniqueTransaction == key)
            return &row;
    }
    return nullptr;
}

double salvageOf(const CoverageEstimateRow& e)
{
    return e.ORSalvage ? e.UserSalvage : e.Salvage;
}

// A loss below zero (salvage above the ACV) uses no deductible. Taken as it is, it would give
// a negative applied deductible and leave more than the whole deductible to the coverages
// sharing it.
double deductibleBase(double loss)
{
    return std::max(loss, 0.0);
}

bool resultsDiffer(const CoverageRecord& a, const CoverageRecord& b)
{
    return a.ActualLimit != b.ActualLimit || a.ActualDeductible != b.ActualDeductible ||
           a.ApplicableDeductible != b.ApplicableDeductible ||
           a.ApplicableLimit != b.ApplicableLimit;
}

}  // namespace

CoverageLoss GetCoverageLossACV(const std::vector<CoverageEstimateRow>& Estimates,
                                std::int32_t CoverageID)
{
    for (const CoverageEstimateRow& e : Estimates) {
        if (e.coverage != CoverageID || !e.UseOnForms ||
            e.EstimateType == kExcludedEstimateType || e.UniqueTransaction <= 0)
            continue;
        // Only the first estimate counts, even when several use the coverage on forms.
        const double acv = e.MCA_ACV + e.ACV + e.APT_ACV + e.O_ACV + e.P_ACV + e.ADD_ACV + e.ST_ACV;
        return CoverageLoss{acv - salvageOf(e), e.RemovalProtection};
    }
    return {};
}

void ApplyCoverageLimits(std::vector<CoverageRecord>& Coverages,
                         const std::vector<CoverageEstimateRow>& Estimates)
{
    auto loss = [&](const CoverageRecord& c) {
        return GetCoverageLossACV(Estimates, c.UniqueTransaction);
    };
    auto eachTop = [&](auto step) {
        for (CoverageRecord& c : Coverages) {
            if (isTopLevel(c))
                step(c);
        }
    };
    auto eachSub = [&](auto step) {
        for (CoverageRecord& c : Coverages) {
            if (!isTopLevel(c))
                step(c);
        }
    };

    // Top-level coverages. Each step is a walk of its own: a later step reads what an earlier
    // one wrote into other rows.
    eachTop([](CoverageRecord& c) { c.ActualLimit = c.LimitAmount; });
    eachTop([](CoverageRecord& c) {
        if (c.DeductibleType == 1)
            c.ActualDeductible = c.DeductibleAmount;
        else if (c.DeductibleType == 2)
            c.ActualDeductible = RoundValue(2, c.LimitAmount * c.DeductiblePercent / 100);
    });
    eachTop([&](CoverageRecord& c) {
        if (c.DeductibleType != 3)
            return;
        const CoverageRecord* owner = findCoverage(Coverages, c.deductibleparent);
        c.ActualDeductible = owner ? owner->ActualDeductible : 0;
    });

    // What is left of each deductible for the coverages sharing it, used up in key order.
    struct Remaining {
        std::int32_t Index;
        double CurDed;
    };
    std::vector<Remaining> remaining;
    eachTop([&](CoverageRecord& c) {
        if (c.DeductibleType == 3)
            return;
        c.ApplicableDeductible = std::min(deductibleBase(loss(c).ACV), c.ActualDeductible);
        remaining.push_back({c.UniqueTransaction,
                             std::max(c.ActualDeductible - c.ApplicableDeductible, 0.0)});
    });
    eachTop([&](CoverageRecord& c) {
        if (c.DeductibleType != 3)
            return;
        Remaining* entry = nullptr;
        for (Remaining& r : remaining) {
            if (r.Index == c.deductibleparent) {
                entry = &r;
                break;
            }
        }
        const double r = entry ? entry->CurDed : 0;
        c.ApplicableDeductible = std::min(deductibleBase(loss(c).ACV), r);
        if (entry)
            entry->CurDed = r - c.ApplicableDeductible;
    });
    eachTop([&](CoverageRecord& c) {
        const CoverageLoss l = loss(c);
        c.ApplicableLimit = std::min(std::max(l.ACV - c.ApplicableDeductible, 0.0) + l.RemovalProtection,
                                     c.ActualLimit);
    });

    // Sub-coverages.
    eachSub([&](CoverageRecord& c) {
        if (c.LimitType == 1) {
            const CoverageRecord* owner = findCoverage(Coverages, c.limitparent);
            c.ActualLimit = owner ? RoundValue(2, owner->LimitAmount * c.LimitPercent / 100) : 0;
        } else if (c.LimitType == 2) {
            c.ActualLimit = c.LimitAmount;
        }
    });
    eachSub([&](CoverageRecord& c) {
        const CoverageRecord* owner = findCoverage(Coverages, c.limitparent);
        if (!owner) {
            c.ApplicableLimit = 0;
            return;
        }
        // The deductible here is the one of the previous resolution: the sub-coverages'
        // deductibles are set only further down.
        const CoverageLoss l = loss(c);
        double allowed = c.ActualLimit;
        const double ownerLeft = std::max(owner->ActualLimit - owner->ApplicableLimit, 0.0);
        const double need = std::max(l.ACV - c.ApplicableDeductible, 0.0) + l.RemovalProtection;
        if (ownerLeft < allowed) {
            c.ActualLimit = ownerLeft;
            allowed = ownerLeft;
        }
        c.ApplicableLimit = std::min(need, allowed);
    });
    eachSub([](CoverageRecord& c) {
        if (c.DeductibleType == 1)
            c.ActualDeductible = c.DeductibleAmount;
    });
    eachSub([&](CoverageRecord& c) {
        if (c.DeductibleType != 2)
            return;
        const CoverageRecord* owner = findCoverage(Coverages, c.deductibleparent);
        c.ActualDeductible = owner ? owner->ActualDeductible : 0;
    });
    eachSub([&](CoverageRecord& c) {
        if (c.DeductibleType == 1)
            c.ApplicableDeductible = std::min(deductibleBase(loss(c).ACV), c.ActualDeductible);
    });
    eachSub([&](CoverageRecord& c) {
        if (c.DeductibleType != 2)
            return;
        // Each sibling sees the owner's whole remainder; nothing is carried between them.
        const CoverageRecord* owner = findCoverage(Coverages, c.deductibleparent);
        c.ApplicableDeductible =
            owner ? std::min(deductibleBase(loss(c).ACV),
                             owner->ActualDeductible - owner->ApplicableDeductible)
                  : 0;
    });
}

void ApplyCoverageLimits(CoverageStore& Store, const std::string& Folder)
{
    if (!Store.HasCoverageTable(Folder))
        return;
    std::vector<CoverageRecord> rows = Store.ReadCoverages(Folder);
    const std::vector<CoverageRecord> before = rows;
    if (Store.HasEstimateTable(Folder)) {
        ApplyCoverageLimits(rows, Store.ReadEstimates(Folder));
    } else {
        for (CoverageRecord& c : rows)
            c.ActualLimit = c.ActualDeductible = c.ApplicableLimit = c.ApplicableDeductible = 0;
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (resultsDiffer(before[i], rows[i]))
            Store.WriteCoverage(Folder, rows[i]);
    }
}

bool GetCoverageTotals(CoverageStore& Store, const CoverageEstimateRow& Table,
                       bool& ApplyCoverage, bool& RccApplies, bool& RCCMet, double& Limit,
                       double& Salvage, double& Deductible, double& NetClaim, double& OverLimit,
                       double& CoveredREC, double& RCV, double& REC, double& NON, double& ACV,
                       bool Recalc, double& LimitRemaining)
{
    const CoverageEstimateRow& e = Table;
    LimitRemaining = 0;
    ApplyCoverage = e.ApplyCoverage;
    if (Recalc && ApplyCoverage)
        ApplyCoverageLimits(Store, e.DatabaseName);

    Deductible = 0;
    Salvage = salvageOf(e);
    RCV = e.RCV + e.MCA_RCV + e.APT_RCV + e.O_RCV + e.P_RCV + e.ADD_RCV + e.ST_RCV;
    REC = e.Recoverable + e.MCA_REC + e.APT_REC + e.O_REC + e.P_REC + e.ADD_REC + e.ST_REC;
    NON = e.Nonrecoverable + e.MCA_NON + e.APT_NON + e.O_NON + e.P_NON + e.ADD_NON + e.ST_NON;
    ACV = e.ACV + e.MCA_ACV + e.APT_ACV + e.O_ACV + e.P_ACV + e.ADD_ACV + e.ST_ACV;
    const double netACV = ACV - Salvage;

    std::vector<CoverageRecord> coverages;
    const CoverageRecord* d = nullptr;
    if (ApplyCoverage) {
        coverages = Store.ReadCoverages(e.DatabaseName);
        d = findCoverage(coverages, e.coverage);
        ApplyCoverage = d != nullptr;
    }

    if (!d) {
        RccApplies = false;
        RCCMet = false;
        Limit = 0;
        CoveredREC = 0;
        OverLimit = 0;
        Deductible = e.ORDeductible ? e.UserDeductible : 0;
        NetClaim = std::max(netACV - Deductible, 0.0) + e.RemovalProtection;
        return e.UseOnForms;
    }

    const CoverageRecord* firstChild = nullptr;
    for (const CoverageRecord& c : coverages) {
        if (c.limitparent == d->UniqueTransaction) {
            firstChild = &c;
            break;
        }
    }
    LimitRemaining = firstChild
                         ? d->ActualLimit - (d->ApplicableLimit + firstChild->ApplicableLimit)
                         : d->ActualLimit - d->ApplicableLimit;
    RccApplies = e.RccApplies;
    const double required = RoundValue(2, e.coinsurance / 100 * e.VRCV);
    RCCMet = (d->ActualLimit >= required && required > 0) ? true : e.ForceRCC;
    CoveredREC = REC;
    Deductible = e.ORDeductible ? e.UserDeductible : d->ApplicableDeductible;
    NetClaim = std::max(netACV - Deductible, 0.0) + e.RemovalProtection;
    Limit = d->ActualLimit;
    if (e.EstimateType == kALEEstimate && Limit == 0) {
        // An A.L.E. estimate without a limit is not capped.
        OverLimit = 0;
    } else if (const double cap = d->ApplicableLimit + std::max(LimitRemaining, 0.0); cap < NetClaim) {
        // The applicable limit was worked out with the coverage's own deductible; an adjuster's
        // smaller one may still draw on what is left of the limit before anything is over it.
        OverLimit = NetClaim - cap;
        NetClaim = cap;
    } else {
        OverLimit = 0;
    }
    return e.UseOnForms;
}

void GetCoverageLimit(CoverageStore& Store, const CoverageEstimateRow& Table,
                      bool& ApplyCoverage, double& Limit)
{
    ApplyCoverage = Table.ApplyCoverage;
    Limit = 0;
    if (!ApplyCoverage)
        return;
    const std::vector<CoverageRecord> coverages = Store.ReadCoverages(Table.DatabaseName);
    const CoverageRecord* c = findCoverage(coverages, Table.coverage);
    if (!c) {
        ApplyCoverage = false;
        return;
    }
    Limit = isTopLevel(*c) ? c->LimitAmount : 0;
}

void GetCoverageTerms(CoverageStore& Store, const CoverageEstimateRow& Table,
                      bool& ApplyCoverage, double& Limit, double& Deductible, double& Reserve)
{
    ApplyCoverage = Table.ApplyCoverage;
    Limit = 0;
    Deductible = 0;
    if (!ApplyCoverage)
        return;
    const std::vector<CoverageRecord> coverages = Store.ReadCoverages(Table.DatabaseName);
    const CoverageRecord* c = findCoverage(coverages, Table.coverage);
    if (!c) {
        ApplyCoverage = false;
        return;
    }
    if (isTopLevel(*c)) {
        Limit = c->LimitAmount;
        Reserve = c->ReserveAmount;
        if (c->DeductibleType == 1)
            Deductible = c->DeductibleAmount;
        else if (c->DeductibleType == 2)
            Deductible = RoundDecimal(c->DeductiblePercent / 100 * c->LimitAmount, 2);
        return;
    }
    if (c->DeductibleType == 1)
        Deductible = c->DeductibleAmount;
    if (c->LimitType == 1) {
        const CoverageRecord* owner = findCoverage(coverages, c->limitparent);
        Limit = owner ? RoundDecimal(owner->LimitAmount * (c->LimitPercent / 100), 2) : 0;
    } else if (c->LimitType == 2) {
        Limit = c->LimitAmount;
    }
}

}  // namespace estimate
