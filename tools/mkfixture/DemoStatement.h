// The demo claim's statement of loss, coverage titles, notebooks, loss control facts and time
// sheet: rows for every section those prints show.
#pragma once

#include "Fixture.h"

#include <filesystem>

namespace fixture {

// Sets or adds the statement, coverage, notebook, phone-book, time-sheet rows and claims
// fields of the demo claim.
void addStatementDemo(ClaimDescription &claim);

// The time sheet's date-order index "MtDate" (Date, SecIndex), which every claim's "MTTS.DB"
// carries, added to the claim folder's table when it is there without it.
void addTimeSheetIndex(const std::filesystem::path &claimFolder);

}  // namespace fixture
