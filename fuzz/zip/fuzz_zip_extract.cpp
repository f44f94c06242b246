// Feeds arbitrary bytes to the claim-archive extraction as an archive file. Anything but a
// clean extraction or a ziparchive::Error is a finding; so is a file left outside the folder.
#include "platform/zip/Extract.h"
#include "platform/zip/ZipError.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

fs::path workDir()
{
    static const fs::path dir = [] {
        std::string pattern = (fs::temp_directory_path() / "fuzz_zip_XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            std::abort();
        fs::create_directory(fs::path(pattern) / "out");
        return fs::path(pattern);
    }();
    return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const fs::path dir = workDir();
    const fs::path archive = dir / "in.zip";
    const fs::path out = dir / "out";
    if (FILE *f = std::fopen(archive.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    } else {
        std::abort();
    }

    ziparchive::ExtractLimits limits;
    limits.maxTotalBytes = 16 << 20;
    limits.maxEntries = 256;
    try {
        ziparchive::extractFlat(QString::fromStdString(archive.string()), QString::fromStdString(out.string()), limits);
    } catch (const ziparchive::Error &) {
        if (!fs::is_empty(out))
            std::abort();   // a failed extraction must leave the folder as it was
    }
    for (const auto &e : fs::directory_iterator(dir))
        if (e.path() != archive && e.path() != out)
            std::abort();   // something escaped the folder
    for (const auto &e : fs::directory_iterator(out)) {
        if (!e.is_regular_file() || e.is_symlink())
            std::abort();
        fs::remove(e.path());
    }
    return 0;
}
