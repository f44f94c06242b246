#include "platform/fs/TempFile.h"

#include <cerrno>
#include <cstdlib>
#include <string>
#include <system_error>
#include <unistd.h>

namespace winfs {

namespace sfs = std::filesystem;

sfs::path TempFolder()
{
    if (const char* env = std::getenv("TMPDIR"); env && *env) {
        std::error_code ec;
        if (sfs::is_directory(env, ec))
            return env;
    }
    return "/tmp";
}

sfs::path MakeTempFile(std::string_view prefix, std::string_view suffix, const sfs::path& dir)
{
    const sfs::path folder = dir.empty() ? TempFolder() : dir;
    std::string tmpl = (folder / (std::string(prefix) + "XXXXXX" + std::string(suffix))).string();
    // mkstemps opens with O_CREAT | O_EXCL: never an existing name, never through a link.
    const int fd = ::mkstemps(tmpl.data(), static_cast<int>(suffix.size()));
    if (fd < 0)
        throw sfs::filesystem_error("Cannot create a temporary file in", folder,
                                    std::error_code(errno, std::generic_category()));
    ::close(fd);
    return tmpl;
}

}  // namespace winfs
