// What the contractor estimate body shows of the demo beyond the building print's rows: a
// section measured by its totals only.
#pragma once

#include "Fixture.h"

namespace fixture {

void addContractorBodyDemo(ClaimDescription &claim);

}  // namespace fixture
