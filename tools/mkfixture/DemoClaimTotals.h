// The demo claim's stored figures, made the way the estimating application stores them: the
// program's totals model and recalculation run over the demo's estimates, then the coverage
// limits and deductibles. The statement of loss, the claims row's totals, the proof of loss and
// the advance request are filled from the result, so they agree with what the estimates print.
#pragma once

#include "Fixture.h"

#include <string>

namespace fixture {

// One coverage section of the claim: the estimate's grand totals and its net claim.
struct CoverageFigures {
    bool present = false;
    double limit = 0;           // the coverage's resolved limit; 0 for none
    double deductible = 0;      // the adjuster's, else the coverage's applicable deductible
    double salvage = 0;
    double removalProtection = 0;   // non-deductible items
    double rcv = 0, rec = 0, non = 0, acv = 0;
    double netClaim = 0;        // ACV less salvage and deductible, plus the non-deductible items
    double overLimit = 0;
    double advance = 0;         // paid before the statement
    int advanceYear = 0, advanceMonth = 0, advanceDay = 0;

    double depreciation() const { return rec + non; }
    double payableNow() const { return netClaim - advance; }
};

struct DemoClaimFigures {
    CoverageFigures building, aps, contents, ale;
    std::string policyNumber;

    // The claim's net amount: what the statement of loss pays over all its coverages.
    double claimPayable() const { return building.netClaim + aps.netClaim + contents.netClaim + ale.netClaim; }
};

// The demo's building advance: requested and paid on 3/15.
inline constexpr double kDemoBuildingAdvance = 500;

// The demo claim's figures (totalClaim over demoClaim()).
DemoClaimFigures demoClaimFigures();

// Runs the totals over a copy of the claim's estimates written to a scratch folder. Estimates
// of line items (building, A.P.S., contents) are recalculated; the A.L.E. worksheet keeps the
// totals its items give. Throws when the totals cannot be built.
DemoClaimFigures totalClaim(const ClaimDescription &claim);

// Recalculates the claim's estimates and stores their totals in its estimate rows, then fills
// the statement of loss, the claims row's totals and the forms' amounts from the same figures.
void addDemoClaimTotals(ClaimDescription &claim);

}  // namespace fixture
