// The demo claim's rows for the estimate totals, the Total Page and the sign-off: the building
// estimate's notes, salvage and deductible taken by the adjuster with their reasons, its
// depreciation table and labour factors, the adjuster's address in the phone book, and the
// user's sign-off texts with the flood notes of the database folder.
#pragma once

#include "Fixture.h"

#include <filesystem>

namespace fixture {

void addEstimateTotalsDemo(ClaimDescription &claim);
// The sign-off settings in UserP.ini (section MANAGER) and "fnotes.dat" of the database folder.
void writeEstimateTotalsFiles(const std::filesystem::path &databaseFolder);

inline constexpr double kDemoUserSalvage = 250;
inline constexpr double kDemoUserDeductible = 500;

}  // namespace fixture
