// The installed files of the claims database folder for the measurement screens: the common
// lengths of the linear-measure edit, "DEFLINM.TXT" (English and metric lines with a comment),
// and the user dictionary of the memo editors' spell check, "editor/USERDCT.TXT". The area
// calculator's scratch table needs no file of its own: it is copied from the claim template
// "Roofs" in "EMPTY".
#pragma once

#include <filesystem>

namespace fixture {

// Writes both files into `databaseFolder`. Throws std::filesystem::filesystem_error when it
// cannot be written.
void writeMeasureFiles(const std::filesystem::path &databaseFolder);

}  // namespace fixture
