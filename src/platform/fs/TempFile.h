// Temporary files: each call makes a new, empty file that did not exist before (created
// exclusively, so an existing file or a planted link is never opened), with a random part in
// its name. The caller deletes the file.
#pragma once

#include <filesystem>
#include <string_view>

namespace winfs {

// $TMPDIR when set to an existing folder, else /tmp.
std::filesystem::path TempFolder();

// A new empty file named prefix + six random characters + suffix in `dir` (default: the
// temporary folder), such as "QJVa81xZq.tmp". Throws filesystem_error when none can be made.
std::filesystem::path MakeTempFile(std::string_view prefix, std::string_view suffix = ".tmp",
                                   const std::filesystem::path& dir = {});

}  // namespace winfs
