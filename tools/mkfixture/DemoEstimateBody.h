// What the estimate body shows of the demo's building estimate beyond its first rows: its lines
// priced from the demo price list, so that the price-list audit has items to compare, and the
// hallway and laundry measured as the kitchen is; the contents' tag numbers.
#pragma once

#include "Fixture.h"

namespace fixture {

void addEstimateBodyAuditDemo(ClaimDescription &claim);

}  // namespace fixture
