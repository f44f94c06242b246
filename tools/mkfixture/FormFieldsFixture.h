// What the claim field catalogue of the fill-in forms reads in the demo claim: all three
// insured, the mailing and forwarding addresses, the policy term and claim dates, the time of
// loss, mortgagees and loss payee, a contact for every phone-book role, the building's and the
// contents' form-estimate figures, an A.P.S. and an A.L.E. estimate with their coverages, a
// flood coverage row and the flood policy's construction date in ExtraClm.db.
#pragma once

#include "Fixture.h"

namespace fixture {

// Ids the additions use (estimate and coverage UniqueTransaction).
inline constexpr int kDemoApsEstimate = 3;
inline constexpr int kDemoAleEstimate = 12;
inline constexpr int kDemoAleCoverage = 3;
inline constexpr int kDemoApsCoverage = 4;

// Adds the claims-row, estimate and contact fields the demo lacks (what it has stays); makes
// the contents a form estimate; adds the A.P.S. estimate, the loss-of-use coverage, the agent
// and the contractor when the demo has none, and the A.L.E. estimate, the other-structures
// coverage, a FloodCov.db row and ExtraClm.db text.
void addFormFieldsDemo(ClaimDescription &claim);

}  // namespace fixture
