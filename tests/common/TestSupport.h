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

// While it lives, the C library's `category` (LC_NUMERIC, LC_ALL) is the locale `name`, as
// constructing the application sets it from the desktop; the earlier one comes back after.
// With "de_DE.UTF-8" printf writes "1234,56" and strtod stops at the full stop. available()
// is false when the machine lacks the locale.
class ScopedLocale {
public:
    ScopedLocale(int category, const char* name);
    ~ScopedLocale();
    ScopedLocale(const ScopedLocale&) = delete;
    ScopedLocale& operator=(const ScopedLocale&) = delete;

    bool available() const { return available_; }

private:
    int category_;
    std::string before_;
    bool available_ = false;
};

std::filesystem::path sourceDir();
std::filesystem::path binaryDir();

// Whole file as bytes; writes bytes to a file (creating folders).
std::string readFile(const std::filesystem::path& p);
void writeFile(const std::filesystem::path& p, const std::string& bytes);

// Qt's device pixel ratio is fixed when the application starts. A test that needs another one
// calls this first: in the test process it runs the current test again in a child process with
// QT_SCALE_FACTOR set to `factor` and returns true (the child's failures become the test's);
// in that child it returns false and the test goes on at the new ratio.
bool rerunAtScaleFactor(const char* factor);

}  // namespace testsupport
