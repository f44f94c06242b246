// File masks the Windows way: "*" any run of characters, "?" one character, letters without
// regard to case, and a trailing ".*" that also takes names without an extension ("Claims.*"
// finds "Claims", "CLAIMS.DB" and "claims.px"; "*.*" finds everything).
#pragma once

#include <filesystem>
#include <string_view>
#include <vector>

namespace winfs {

bool MatchesMask(std::string_view name, std::string_view mask);

enum class EntryKind { Files, Folders, Any };

// The entries of `dir` whose names match `mask`, sorted by name. "." and ".." are never
// listed. Files means regular files (a symbolic link is judged by itself, not its target);
// Folders means real folders. An unreadable or missing folder lists nothing.
std::vector<std::filesystem::path> ListByMask(const std::filesystem::path& dir,
                                              std::string_view mask,
                                              EntryKind kind = EntryKind::Files);

// Copies every file of `sourceDir` matching `mask` into `destDir`, replacing a file there of
// the same name in any case. Throws filesystem_error at the first failure. Returns the count.
int CopyByMask(const std::filesystem::path& sourceDir, std::string_view mask,
               const std::filesystem::path& destDir);

// Deletes every file (and symbolic link, not its target) of `dir` matching `mask`; folders
// are left alone. Single failures are skipped. Returns the number deleted.
int DeleteByMask(const std::filesystem::path& dir, std::string_view mask);

}  // namespace winfs
