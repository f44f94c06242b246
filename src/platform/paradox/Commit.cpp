#include "platform/paradox/Commit_p.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/paradox/Error.h"
#include "platform/paradox/File_p.h"

namespace paradox::detail {

namespace {

const char *kJournalExt = "~JN";
const char *kJournalTempExt = "~JT";
const char *kLockExt = "~LK";

[[noreturn]] void ioFail(const std::string &file, const std::string &what)
{
    throw Error(Error::Kind::Io, file, what + ": " + std::strerror(errno));
}

bool isTempExt(const std::string &ext) { return !ext.empty() && ext[0] == '~' && ext != "~LK"; }

std::string lowerAscii(std::string s)
{
    for (char &c : s)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return s;
}

void writeFileSynced(const std::string &path, const std::string &text)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        ioFail(path, "cannot create journal");
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t w = ::write(fd, text.data() + done, text.size() - done);
        if (w < 0 && errno != EINTR) {
            ::close(fd);
            ioFail(path, "cannot write journal");
        }
        if (w > 0)
            done += std::size_t(w);
    }
    if (::fdatasync(fd) != 0) {
        ::close(fd);
        ioFail(path, "cannot sync journal");
    }
    ::close(fd);
}

// Applies a complete journal: every rename whose source is still there, every removal.
void replay(const std::string &dir, const std::string &journal)
{
    std::ifstream in(journal);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    if (lines.empty() || lines.back() != "END " + std::to_string(lines.size() - 1)) {
        // A journal only takes its name once complete and synced, so a partial one never
        // committed anything: the table is as it was before.
        if (::unlink(journal.c_str()) != 0 && errno != ENOENT)
            ioFail(journal, "cannot remove damaged journal");
        return;
    }
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        const std::string &l = lines[i];
        if (l.rfind("R ", 0) == 0) {
            const auto tab = l.find('\t');
            const std::string from = dir + "/" + l.substr(2, tab - 2);
            const std::string to = dir + "/" + l.substr(tab + 1);
            if (::rename(from.c_str(), to.c_str()) != 0 && errno != ENOENT)
                ioFail(to, "cannot rename into place");
        } else if (l.rfind("D ", 0) == 0) {
            const std::string victim = dir + "/" + l.substr(2);
            if (::unlink(victim.c_str()) != 0 && errno != ENOENT)
                ioFail(victim, "cannot remove");
        }
    }
    syncDirectory(dir);
    // Not synced: a journal that comes back after a crash replays as a no-op, and the next
    // commit's syncs make its removal durable.
    if (::unlink(journal.c_str()) != 0 && errno != ENOENT)
        ioFail(journal, "cannot remove journal");
}

} // namespace

void syncDirectory(const std::string &dir)
{
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        ioFail(dir, "cannot open folder");
    if (::fsync(fd) != 0 && errno != EINVAL) {
        ::close(fd);
        ioFail(dir, "cannot sync folder");
    }
    ::close(fd);
}

FileSet::FileSet(const std::string &dbPath)
    : m_dir(dirOf(dbPath)), m_stem(stemOf(dbPath)), m_dbPath(dbPath)
{
    const std::string base = baseOf(dbPath);
    const auto dot = base.find_last_of('.');
    m_lowerExt = dot != std::string::npos && base.substr(dot + 1) == lowerAscii(base.substr(dot + 1))
                 && base.substr(dot + 1) != std::string();
}

std::string FileSet::finalPath(const std::string &ext) const
{
    if (auto existing = findNoCase(m_dir, m_stem + "." + ext))
        return *existing;
    if (ext == "DB")
        return m_dbPath;
    return m_dir + "/" + m_stem + "." + (m_lowerExt ? lowerAscii(ext) : ext);
}

std::string FileSet::tempPath(const std::string &ext) const { return m_dir + "/" + m_stem + ".~" + ext; }

void FileSet::sweep() const
{
    for (const std::string &p : listCompanions(m_dir, m_stem, [](const std::string &e) { return isTempExt(e); }))
        ::unlink(p.c_str());
}

void FileSet::commit(const std::vector<std::string> &written, const std::vector<std::string> &removed)
{
    std::ostringstream j;
    int n = 0;
    for (const std::string &ext : written) {
        j << "R " << baseOf(tempPath(ext)) << '\t' << baseOf(finalPath(ext)) << '\n';
        ++n;
    }
    for (const std::string &ext : removed) {
        if (auto existing = findNoCase(m_dir, m_stem + "." + ext)) {
            j << "D " << baseOf(*existing) << '\n';
            ++n;
        }
    }
    j << "END " << n << '\n';
    syncDirectory(m_dir);   // the temporaries' names are durable before the journal names them
    const std::string temp = m_dir + "/" + m_stem + "." + kJournalTempExt;
    const std::string journal = m_dir + "/" + m_stem + "." + kJournalExt;
    writeFileSynced(temp, j.str());
    if (::rename(temp.c_str(), journal.c_str()) != 0)
        ioFail(journal, "cannot commit");
    syncDirectory(m_dir);   // commit point
    replay(m_dir, journal);
}

void recoverTable(const std::string &dbPath)
{
    const std::string dir = dirOf(dbPath);
    if (auto journal = findNoCase(dir, stemOf(dbPath) + "." + kJournalExt))
        replay(dir, *journal);
}

TableLock::TableLock(const std::string &dbPath)
{
    const std::string dir = dirOf(dbPath);
    m_path = dir + "/" + stemOf(dbPath) + "." + kLockExt;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const int fd = ::open(m_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0)
            ioFail(m_path, "cannot create lock file");
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            if (errno == EWOULDBLOCK)
                throw Error(Error::Kind::Locked, dbPath, "Table is busy: record/table locked by another user");
            ioFail(m_path, "cannot lock");
        }
        // The previous holder may have removed the file between our open and lock.
        struct stat a, b;
        if (::fstat(fd, &a) == 0 && ::stat(m_path.c_str(), &b) == 0 && a.st_ino == b.st_ino && a.st_dev == b.st_dev) {
            m_fd = fd;
            return;
        }
        ::close(fd);
    }
    throw Error(Error::Kind::Locked, dbPath, "Table is busy: record/table locked by another user");
}

TableLock::~TableLock()
{
    if (m_fd >= 0) {
        ::unlink(m_path.c_str());
        ::close(m_fd);
    }
}

} // namespace paradox::detail
