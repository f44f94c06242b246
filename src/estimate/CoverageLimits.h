// Coverage limits and deductibles: the claim's coverages resolved into actual and applicable
// limits and deductibles from the losses of the estimates that use them, one estimate's
// coverage totals (gross, salvage, deductible, net claim, over-limit, the replacement-cost
// test) and the coverage terms as entered.
//
// The computations work on plain records. Reading Coverage.db and the estimate table and
// posting the results is the CoverageStore's job, which the dataset layer implements; its
// operations throw on failure (after the guarded operation's box), and that ends the routine.
// Coverage amounts are rounded to cents through the 32-digit decimal (RoundValue); the entered
// terms with RoundDecimal. UI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace estimate {

// One Coverage.db row. Records are handed over in key order (UniqueTransaction ascending).
struct CoverageRecord {
    std::int32_t UniqueTransaction = 0;
    std::int32_t parent = 0;   // 0: top-level coverage; anything else: a sub-coverage
    double LimitAmount = 0;
    std::int32_t LimitType = 0;
    double LimitPercent = 0;
    std::int32_t limitparent = 0;
    std::int32_t DeductibleType = 0;
    double DeductibleAmount = 0;
    double DeductiblePercent = 0;
    std::int32_t deductibleparent = 0;
    double ReserveAmount = 0;
    // Results of ApplyCoverageLimits.
    double ActualLimit = 0;
    double ActualDeductible = 0;
    double ApplicableDeductible = 0;
    double ApplicableLimit = 0;
};

// The estimate-row fields the coverage routines read. Rows are handed over in key order.
struct CoverageEstimateRow {
    std::int32_t UniqueTransaction = 0;
    std::int32_t EstimateType = 0;
    std::int32_t coverage = 0;
    bool ApplyCoverage = false;
    bool UseOnForms = false;

    double Salvage = 0;
    bool ORSalvage = false;
    double UserSalvage = 0;
    bool ORDeductible = false;
    double UserDeductible = 0;
    bool RccApplies = false;
    double coinsurance = 0;
    double VRCV = 0;
    bool ForceRCC = false;
    double RemovalProtection = 0;

    // The amount groups: the lines, then MCA_, APT_, O_, P_, ADD_ and ST_.
    double RCV = 0, Recoverable = 0, Nonrecoverable = 0, ACV = 0;
    double MCA_RCV = 0, MCA_REC = 0, MCA_NON = 0, MCA_ACV = 0;
    double APT_RCV = 0, APT_REC = 0, APT_NON = 0, APT_ACV = 0;
    double O_RCV = 0, O_REC = 0, O_NON = 0, O_ACV = 0;
    double P_RCV = 0, P_REC = 0, P_NON = 0, P_ACV = 0;
    double ADD_RCV = 0, ADD_REC = 0, ADD_NON = 0, ADD_ACV = 0;
    double ST_RCV = 0, ST_REC = 0, ST_NON = 0, ST_ACV = 0;

    // The folder of the estimate table (its database name).
    std::string DatabaseName;
};

// The claim-folder side of the coverage routines.
class CoverageStore {
public:
    virtual ~CoverageStore() = default;
    virtual bool HasCoverageTable(const std::string& Folder) = 0;
    virtual bool HasEstimateTable(const std::string& Folder) = 0;
    // Every Coverage.db row in key order. Throws when the table cannot be read (also when it
    // is missing: the routines ask for it only where it must exist).
    virtual std::vector<CoverageRecord> ReadCoverages(const std::string& Folder) = 0;
    // Every estimate row of the folder in key order.
    virtual std::vector<CoverageEstimateRow> ReadEstimates(const std::string& Folder) = 0;
    // Edits and posts the row's ActualLimit, ActualDeductible, ApplicableDeductible and
    // ApplicableLimit.
    virtual void WriteCoverage(const std::string& Folder, const CoverageRecord& Coverage) = 0;
};

// The loss of a coverage: the first estimate in key order that uses it on forms (type not
// 1000, key above 0) gives its ACV of all amount groups less its salvage, and its removal
// protection. No such estimate: both 0.
struct CoverageLoss {
    double ACV = 0;
    double RemovalProtection = 0;
};
CoverageLoss GetCoverageLossACV(const std::vector<CoverageEstimateRow>& Estimates,
                                std::int32_t CoverageID);

// Resolves Coverages (key order) in place from the estimates' losses: top-level limits and
// deductibles, shared remaining deductibles, then the sub-coverages.
void ApplyCoverageLimits(std::vector<CoverageRecord>& Coverages,
                         const std::vector<CoverageEstimateRow>& Estimates);

// Resolves the coverages of Folder and posts each row whose results changed. Without
// Coverage.db nothing happens; without an estimate table every row's results become 0.
void ApplyCoverageLimits(CoverageStore& Store, const std::string& Folder);

// The coverage totals of Table (an estimate row); returns its UseOnForms. With Recalc and a
// coverage applied, the folder's limits are resolved first.
bool GetCoverageTotals(CoverageStore& Store, const CoverageEstimateRow& Table,
                       bool& ApplyCoverage, bool& RccApplies, bool& RCCMet, double& Limit,
                       double& Salvage, double& Deductible, double& NetClaim, double& OverLimit,
                       double& CoveredREC, double& RCV, double& REC, double& NON, double& ACV,
                       bool Recalc, double& LimitRemaining);

// The entered limit of Table's coverage: its LimitAmount when top-level, 0 for a
// sub-coverage. ApplyCoverage becomes False when the coverage row is missing.
void GetCoverageLimit(CoverageStore& Store, const CoverageEstimateRow& Table,
                      bool& ApplyCoverage, double& Limit);

// The coverage terms as entered. Reserve changes only for a top-level coverage.
void GetCoverageTerms(CoverageStore& Store, const CoverageEstimateRow& Table,
                      bool& ApplyCoverage, double& Limit, double& Deductible, double& Reserve);

}  // namespace estimate
