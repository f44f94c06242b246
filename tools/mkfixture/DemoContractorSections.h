// The demo claim's rows for the contractor estimate's cover page and closing sections: a
// second valuation line after an empty one, the claim's own location factors and mark-ups,
// and the contents items' categories.
#pragma once

#include "Fixture.h"

namespace fixture {

void addContractorSectionsDemo(ClaimDescription &c);

}  // namespace fixture
