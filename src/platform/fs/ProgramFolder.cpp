#include "platform/fs/ProgramFolder.h"

namespace winfs {
namespace {

std::filesystem::path& overrideFolder()
{
    static std::filesystem::path folder;
    return folder;
}

}  // namespace

std::filesystem::path ProgramFolder()
{
    if (!overrideFolder().empty())
        return overrideFolder();
    // Never the working folder: files looked up here must come from the program's own place.
    return std::filesystem::read_symlink("/proc/self/exe").parent_path();
}

void SetProgramFolder(const std::filesystem::path& folder)
{
    overrideFolder() = folder;
}

}  // namespace winfs
