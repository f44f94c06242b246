// The demo claim's rows for the contractor work order and material list: a guest bedroom of the
// dwelling with lines named after their scope, two equal material lines next to each other,
// a wall line measured by wall percentage and height, a trade and a subtrade the pricing
// database lacks, and the laundry sharing the hallway's page prefix.
#pragma once

#include "Fixture.h"

namespace fixture {

void addWorkOrderDemo(ClaimDescription &claim);

}  // namespace fixture
