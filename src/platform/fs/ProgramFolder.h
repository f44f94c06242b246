// The folder of the running program, where its own INI files and libraries live.
#pragma once

#include <filesystem>

namespace winfs {

// The folder of the executable (from /proc/self/exe), or the folder set by SetProgramFolder.
// Throws filesystem_error when the executable cannot be found.
std::filesystem::path ProgramFolder();

// Puts the program folder elsewhere (tests); an empty path goes back to the executable's.
void SetProgramFolder(const std::filesystem::path& folder);

}  // namespace winfs
