// The demo claim's rows for the estimate cover page: the dwelling's building facts, its
// comments and pricing vitals. The picture diagram the cover can show is the demo's garage
// plan (DemoMedia).
#pragma once

#include "Fixture.h"

namespace fixture {

void addEstimateCoverDemo(ClaimDescription &claim);

}  // namespace fixture
