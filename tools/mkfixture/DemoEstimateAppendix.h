// The demo building estimate's rows for the appendices and summaries: a second top-level
// group holding a sub-group, an area in no group, a line of no trade, lines the adjuster
// excluded from overhead and profit inside and outside the excluded trade, and an additional
// item that prints its notes.
#pragma once

#include "Fixture.h"

namespace fixture {

void addEstimateAppendixDemo(ClaimDescription &claim);

}  // namespace fixture
