// The sketch template library of the demo database folder: two categories of user 0 and a few
// templates, one of them with a preview picture and one left without a VersionID (a left-over
// the library purges when it is next shown).
#pragma once

#include "Fixture.h"

#include <filesystem>

namespace fixture {

// Categories: 1 "Rooms" (a system category) and 2 "Decks and porches".
// Templates: 1 "Kitchen" (Rooms, system, with preview), 2 "Square room 12x12" (Rooms),
// 3 "Deck 12x16" (Decks), 4 "Unfinished porch" (Decks, no VersionID).
std::vector<Record> demoDiagLibCategories();
std::vector<Record> demoDiagLibTemplates();

// The plan text of the demo templates, by name.
std::string demoTemplateSketch(int widthInches, int depthInches, const std::string &label);

// Writes "DiagLibCat.db" and "DiagLib.db" into `databaseFolder` with the rows given,
// replacing the tables there.
void writeDiagramLibrary(const std::filesystem::path &databaseFolder,
                         const std::vector<Record> &categories = demoDiagLibCategories(),
                         const std::vector<Record> &templates = demoDiagLibTemplates());

}  // namespace fixture
