// The installed file of the claims database folder that the linear-measure edit lists common
// lengths from: "DEFLINM.TXT", English and metric lines with a comment. The area calculator's
// scratch table needs no file of its own: it is copied from the claim template "Roofs" in
// "EMPTY".
#pragma once

#include <filesystem>

namespace fixture {

// Writes DEFLINM.TXT into `databaseFolder`. Throws std::filesystem::filesystem_error when it
// cannot be written.
void writeMeasureFiles(const std::filesystem::path &databaseFolder);

}  // namespace fixture
