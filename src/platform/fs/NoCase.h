// File names the Windows way on a case-sensitive file system: a name inside a folder is found
// whatever the case of its letters ("estimate.db" finds "ESTIMATE.DB"). Names are native
// (UTF-8) file-name bytes; convert cp1252 names with text::cp1252ToUtf8 first.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace winfs {

// True when the two names are equal without regard to case.
bool SameNameNoCase(std::string_view a, std::string_view b);

// The existing entry `name` below `dir`, each part matched without regard to case; `name` may
// hold several parts separated by "\" or "/". An exact match wins; among several case variants
// the first in byte order. Nothing when a part does not exist.
std::optional<std::filesystem::path> ResolveNoCase(const std::filesystem::path& dir,
                                                   std::string_view name);

// The path to use for `name` below `dir`: the parts that exist in any case as they are on
// disk, the rest as given. Use it to write a file that may already exist under another case.
std::filesystem::path PathNoCase(const std::filesystem::path& dir, std::string_view name);

}  // namespace winfs
