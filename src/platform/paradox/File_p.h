// Small POSIX file helpers of the table engine: an owned descriptor with exact positioned
// reads, and the lookup of a table's companion files without regard to case.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace paradox::detail {

class File {
public:
    File() = default;
    // Opens for reading; throws Error (NotFound or Io) naming the path.
    static File openRead(const std::string &path);
    // Returns an empty File when the path does not exist.
    static File openReadIfExists(const std::string &path);
    ~File();
    File(File &&other) noexcept;
    File &operator=(File &&other) noexcept;
    File(const File &) = delete;
    File &operator=(const File &) = delete;

    bool isOpen() const { return m_fd >= 0; }
    int fd() const { return m_fd; }
    const std::string &path() const { return m_path; }
    std::uint64_t size() const { return m_size; }

    // Reads exactly n bytes at offset; a read past the end is damage (Corrupt, with `what`).
    void readAt(std::uint64_t offset, void *buf, std::size_t n, const char *what) const;

private:
    int m_fd = -1;
    std::string m_path;
    std::uint64_t m_size = 0;
};

// The file in `dir` whose name equals `name` without regard to ASCII case; the exact name
// wins when several differ only in case. Empty when there is none.
std::optional<std::string> findNoCase(const std::string &dir, const std::string &name);

// Path split helpers.
std::string dirOf(const std::string &path);
std::string baseOf(const std::string &path);
std::string stemOf(const std::string &path);   // file name without its extension

// All files of `dir` whose name is `stem` + "." + an extension accepted by `accept`
// (compared without regard to case); sorted by name.
std::vector<std::string> listCompanions(const std::string &dir, const std::string &stem,
                                        bool (*accept)(const std::string &upperExt));

} // namespace paradox::detail
