// Helpers shared by every test binary: a scratch folder per test and the project's paths.
#pragma once

#include <filesystem>
#include <string>

namespace testsupport {

// A fresh, empty folder that is removed when the object goes out of scope.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

std::filesystem::path sourceDir();
std::filesystem::path binaryDir();

// Whole file as bytes; writes bytes to a file (creating folders).
std::string readFile(const std::filesystem::path& p);
void writeFile(const std::filesystem::path& p, const std::string& bytes);

}  // namespace testsupport
