// The demo claim's additional living expense worksheet: the household's A.L.E. estimate on a
// loss-of-use coverage of its own, three expense categories (one with nothing spent) and the
// items of the other two, a previous payment, and no advances table, so the first print makes
// it.
#pragma once

#include "Fixture.h"

namespace fixture {

// Ids the additions use (estimate and coverage UniqueTransaction).
inline constexpr int kDemoWorksheetEstimate = 10;
inline constexpr int kDemoWorksheetCoverage = 5;

void addALEDemo(ClaimDescription &claim);

}  // namespace fixture
