// The demo claim's rows for the contractor estimate under the contractor's letterhead: the
// claim's contractor, that contact's full letterhead details and a removal line, and the
// standing logo of the claims database folder.
#pragma once

#include "Fixture.h"

#include <filesystem>

namespace fixture {

void addContractorLetterheadDemo(ClaimDescription &claim);
// "CL.dat": a 300 x 150 bitmap.
void writeClaimLogo(const std::filesystem::path &databaseFolder);

}  // namespace fixture
