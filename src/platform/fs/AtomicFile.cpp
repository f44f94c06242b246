#include "platform/fs/AtomicFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace winfs {
namespace {

namespace sfs = std::filesystem;

[[noreturn]] void fail(const std::string& what, const sfs::path& p, int err)
{
    throw sfs::filesystem_error(what, p, std::error_code(err, std::generic_category()));
}

mode_t defaultMode()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// Where the bytes really go: through a symbolic link to its target.
sfs::path realTarget(const sfs::path& path)
{
    std::error_code ec;
    if (sfs::is_symlink(path, ec)) {
        sfs::path t = sfs::weakly_canonical(path, ec);
        if (!ec)
            return t;
    }
    return path;
}

bool writeAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Fills an exclusive sibling file through `produce` and renames it over `path`.
template <typename Produce>
void replaceFile(const sfs::path& path, Produce produce)
{
    const sfs::path target = realTarget(path);
    const sfs::path dir = target.has_parent_path() ? target.parent_path() : sfs::path(".");
    std::string tmpl = (dir / ("." + target.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkstemp(tmpl.data());
    if (fd < 0)
        fail("Cannot create a file beside", target, errno);
    const sfs::path tmp = tmpl;

    struct stat st {};
    const mode_t mode = ::stat(target.c_str(), &st) == 0 ? (st.st_mode & 07777) : defaultMode();
    int err = 0;
    if (::fchmod(fd, mode) != 0)
        err = errno;
    if (!err)
        err = produce(fd);
    if (!err && ::fsync(fd) != 0)
        err = errno;
    if (::close(fd) != 0 && !err)
        err = errno;
    if (!err && ::rename(tmp.c_str(), target.c_str()) != 0)
        err = errno;
    if (err) {
        ::unlink(tmp.c_str());
        fail("Cannot write", target, err);
    }
    const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
}

}  // namespace

void WriteFileAtomic(const sfs::path& path, std::string_view bytes)
{
    replaceFile(path, [&](int fd) { return writeAll(fd, bytes.data(), bytes.size()) ? 0 : errno; });
}

std::optional<std::string> ReadWholeFile(const sfs::path& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            return std::nullopt;
        fail("Cannot read", path, errno);
    }
    std::string out;
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            const int err = errno;
            ::close(fd);
            fail("Cannot read", path, err);
        }
        if (n == 0)
            break;
        out.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return out;
}

void CopyFileAtomic(const sfs::path& source, const sfs::path& dest)
{
    const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        fail("Cannot open", source, errno);
    struct stat st {};
    if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int err = S_ISDIR(st.st_mode) ? EISDIR : (errno ? errno : EINVAL);
        ::close(in);
        fail("Cannot copy", source, err);
    }
    try {
        replaceFile(dest, [&](int out) {
            char buf[65536];
            for (;;) {
                const ssize_t n = ::read(in, buf, sizeof buf);
                if (n < 0) {
                    if (errno == EINTR)
                        continue;
                    return errno;
                }
                if (n == 0)
                    return 0;
                if (!writeAll(out, buf, static_cast<size_t>(n)))
                    return errno;
            }
        });
    } catch (...) {
        ::close(in);
        throw;
    }
    ::close(in);
}

}  // namespace winfs
