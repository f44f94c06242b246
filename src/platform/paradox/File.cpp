#include "platform/paradox/File_p.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/paradox/Error.h"

namespace paradox::detail {

File File::openRead(const std::string &path)
{
    File f = openReadIfExists(path);
    if (!f.isOpen())
        throw Error(Error::Kind::NotFound, path, "file not found");
    return f;
}

File File::openReadIfExists(const std::string &path)
{
    File f;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return f;
        throw Error(Error::Kind::Io, path, std::string("cannot open: ") + std::strerror(errno));
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        throw Error(Error::Kind::Io, path, "not a regular file");
    }
    f.m_fd = fd;
    f.m_path = path;
    f.m_size = std::uint64_t(st.st_size);
    return f;
}

File::~File()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

File::File(File &&other) noexcept
    : m_fd(other.m_fd), m_path(std::move(other.m_path)), m_size(other.m_size)
{
    other.m_fd = -1;
}

File &File::operator=(File &&other) noexcept
{
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = other.m_fd;
        m_path = std::move(other.m_path);
        m_size = other.m_size;
        other.m_fd = -1;
    }
    return *this;
}

void File::readAt(std::uint64_t offset, void *buf, std::size_t n, const char *what) const
{
    if (offset > m_size || n > m_size - offset)
        throw Error(Error::Kind::Corrupt, m_path,
                    std::string(what) + " lies past the end of the file (offset " + std::to_string(offset) + ")");
    auto *out = static_cast<char *>(buf);
    while (n > 0) {
        const ssize_t got = ::pread(m_fd, out, n, off_t(offset));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            throw Error(Error::Kind::Io, m_path, std::string("read failed: ") + std::strerror(errno));
        }
        if (got == 0)
            throw Error(Error::Kind::Corrupt, m_path, std::string(what) + " is cut short");
        out += got;
        n -= std::size_t(got);
        offset += std::uint64_t(got);
    }
}

std::string dirOf(const std::string &path)
{
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string baseOf(const std::string &path)
{
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string stemOf(const std::string &path)
{
    std::string base = baseOf(path);
    const auto dot = base.find_last_of('.');
    return dot == std::string::npos ? base : base.substr(0, dot);
}

namespace {
template <typename Fn>
void forEachEntry(const std::string &dir, Fn fn)
{
    DIR *d = ::opendir(dir.c_str());
    if (!d)
        return;
    while (const dirent *e = ::readdir(d))
        fn(std::string(e->d_name));
    ::closedir(d);
}

std::string upper(std::string s)
{
    for (char &c : s)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return s;
}
} // namespace

std::optional<std::string> findNoCase(const std::string &dir, const std::string &name)
{
    std::optional<std::string> found;
    forEachEntry(dir, [&](const std::string &entry) {
        if (entry == name)
            found = entry;
        else if (!found && ::strcasecmp(entry.c_str(), name.c_str()) == 0)
            found = entry;
    });
    if (!found)
        return std::nullopt;
    return dir + "/" + *found;
}

std::vector<std::string> listCompanions(const std::string &dir, const std::string &stem,
                                        bool (*accept)(const std::string &upperExt))
{
    std::vector<std::string> out;
    const std::string want = upper(stem) + ".";
    forEachEntry(dir, [&](const std::string &entry) {
        const std::string u = upper(entry);
        if (u.size() > want.size() && u.compare(0, want.size(), want) == 0 && accept(u.substr(want.size())))
            out.push_back(dir + "/" + entry);
    });
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace paradox::detail
