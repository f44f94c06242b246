// The installed files of the claims database folder that the flood export and the online
// service's attachment dialog read: the attachment-type lists "EDS_Types.dat" and
// "Wirelink_Types.dat", and the two XML templates of the export in "XML". Stand-ins written
// by us: only the sections, the keys the program looks for and the root element matter.
#pragma once

#include <filesystem>

namespace fixture {

// Writes the four files into `databaseFolder` (the "XML" folder is made). Throws
// std::filesystem::filesystem_error when a file cannot be written.
void writeUploadFiles(const std::filesystem::path &databaseFolder);

}  // namespace fixture
