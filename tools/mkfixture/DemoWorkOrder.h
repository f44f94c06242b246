// The demo claim's rows for the contractor work order and material list: a guest bedroom of the
// dwelling with lines named after their scope, two equal material lines next to each other,
// a wall line measured by wall percentage and height, trim and a light fixture under trades of
// their own, and the laundry sharing the hallway's page prefix.
#pragma once

#include "Fixture.h"

namespace fixture {

void addWorkOrderDemo(ClaimDescription &claim);

// For tests of the headings of pairs the pricing database lacks, not the demo: the guest
// bedroom's trim moves to subtrade 14.3 and its ceiling fan to trade 23, 1, neither of which
// the demo's pricing database names, and the shed's haul-off to trade 0 (no trade). Amounts
// stay as they are.
void moveToUnknownTrades(ClaimDescription &claim);

}  // namespace fixture
