// The demo claim's building lines priced from the demo price list, so that the price-list
// audit of the estimate print has items to compare.
#pragma once

#include "Fixture.h"

namespace fixture {

void addEstimateBodyAuditDemo(ClaimDescription &claim);

}  // namespace fixture
