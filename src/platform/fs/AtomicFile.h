// Whole-file writes that never leave a half-written file: the bytes go to an exclusive new
// file beside the target, are flushed to disk and renamed over it. A target that is a
// symbolic link is written through the link.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace winfs {

// Replaces (or creates) `path` with `bytes`. An existing file keeps its permission bits.
// Throws std::filesystem::filesystem_error naming the file; the old content is then intact.
void WriteFileAtomic(const std::filesystem::path& path, std::string_view bytes);

// The whole file; nothing when it does not exist. Throws filesystem_error when it exists but
// cannot be read.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& path);

// Copies one file over `dest` through WriteFileAtomic-style replacement (the copy appears
// whole or not at all). Throws filesystem_error naming the failing file.
void CopyFileAtomic(const std::filesystem::path& source, const std::filesystem::path& dest);

}  // namespace winfs
