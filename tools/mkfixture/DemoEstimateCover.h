// The demo claim's rows for the estimate cover page: the dwelling's building facts, its
// comments and pricing vitals. The picture diagram the cover can show is the demo's garage
// plan (DemoMedia).
#pragma once

#include "Fixture.h"

namespace fixture {

void addEstimateCoverDemo(ClaimDescription &claim);

// The lines of every estimate that depreciates materials only (`DepMatOnly`) as the line
// recalculation leaves them: the depreciation percentage taken of the material RCV alone, the
// labour and equipment parts not depreciated; the mold parts alike. Run after every line is in.
void depreciateMaterialsOnly(ClaimDescription &claim);

}  // namespace fixture
