// The demo claim's rows for the estimate print: coinsurance met under the dwelling coverage,
// a mold breakout, the board-up as a removal-protection add-on, a line excluded from overhead
// and profit, a contents line with salvage, a small A.P.S. estimate and the user's estimate
// disclaimer.
#pragma once

#include "Fixture.h"

#include <filesystem>

namespace fixture {

void addEstimatePrintDemo(ClaimDescription &claim);
// The estimate disclaimer in UserP.ini of the database folder (section MANAGER).
void writeEstimatePrintPrefs(const std::filesystem::path &databaseFolder);

// The building estimate's non-deductible item.
inline constexpr const char *kDemoBoardUp = "Board-up, kitchen window";

inline constexpr const char *kDemoDisclaimer =
    "This estimate is subject to the terms, conditions and limits of the policy.";

}  // namespace fixture
