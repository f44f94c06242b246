#include "TestSupport.h"

#include <clocale>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

namespace testsupport {

ScratchDir::ScratchDir()
{
    std::string templ = (std::filesystem::temp_directory_path() / "claimprint-test-XXXXXX").string();
    if (!mkdtemp(templ.data()))
        throw std::runtime_error("cannot make a scratch folder");
    path_ = templ;
}

ScratchDir::~ScratchDir()
{
    std::error_code ec;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
}

ScopedLocale::ScopedLocale(int category, const char* name)
    : category_(category), before_(std::setlocale(category, nullptr))
{
    available_ = std::setlocale(category, name) != nullptr;
}

ScopedLocale::~ScopedLocale()
{
    std::setlocale(category_, before_.c_str());
}

std::filesystem::path sourceDir() { return CLAIMPRINT_SOURCE_DIR; }
std::filesystem::path binaryDir() { return CLAIMPRINT_BINARY_DIR; }

std::string readFile(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeFile(const std::filesystem::path& p, const std::string& bytes)
{
    if (p.has_parent_path())
        std::filesystem::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace testsupport
