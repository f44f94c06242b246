// The demo claim's rich-text reports and what they merge: a two-page loss narrative with the
// standard claim header, a table, a picture, tab-aligned figures and merge fields named by number
// and by code; a locked report; the merge-field catalogue and its
// groups and a page-header template in the claims database folder.
#pragma once

#include <filesystem>
#include <string>

#include "Fixture.h"

namespace fixture {

// The narrative as RTF (cp1252): the story the claim's estimates tell, with their figures.
std::string demoNarrativeRtf(ClaimDescription &claim);
// A small picture as an RTF \pict group (PNG).
std::string demoPictureRtf();

// Report.db row 1 becomes the narrative with its page setup; made once the building estimate
// is complete, as it tells what the estimate pays.
void addReportDemo(ClaimDescription &claim);
// Report.db row 3: a locked report whose merge values are frozen into its text.
void addLockedReportDemo(ClaimDescription &claim);

// RPTFIELD.DB, RFGROUPS.DB and Header.db (a template for user 0) of the claims database folder.
void writeReportCatalogue(const std::filesystem::path &databaseFolder);

}  // namespace fixture
