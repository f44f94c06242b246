#include "platform/paradox/Commit_p.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/paradox/Error.h"
#include "platform/paradox/File_p.h"

namespace paradox::detail {

void (*commitStepHook)(const char *step) = nullptr;

namespace {

[[noreturn]] void ioFail(const std::string &file, const std::string &what);

void step(const char *name)
{
    if (commitStepHook)
        commitStepHook(name);
}

std::string toHex(const std::string &bytes)
{
    static const char *digits = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (unsigned char c : bytes) {
        out.push_back(digits[c >> 4]);
        out.push_back(digits[c & 0xF]);
    }
    return out;
}

bool fromHex(const std::string &hex, std::string &out)
{
    if (hex.size() % 2)
        return false;
    auto nibble = [](char c) {
        return c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    };
    out.clear();
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int hi = nibble(hex[i]), lo = nibble(hex[i + 1]);
        if (hi < 0 || lo < 0)
            return false;
        out.push_back(char(hi << 4 | lo));
    }
    return true;
}

// Writes one patch of a journal; the caller syncs the file. A file that is gone was removed by
// a later commit of the same journal (not written together with patches) or by hand.
// `open`: the files patched so far, each opened once (and synced once) for all its patches.
void applyPatch(const std::string &path, std::uint64_t offset, const std::string &bytes,
                std::map<std::string, int> &open)
{
    auto it = open.find(path);
    if (it == open.end()) {
        const int opened = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
        if (opened < 0) {
            if (errno == ENOENT)
                return;
            ioFail(path, "cannot open to write in place");
        }
        it = open.emplace(path, opened).first;
    }
    const int fd = it->second;
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t w = ::pwrite(fd, bytes.data() + done, bytes.size() - done, off_t(offset + done));
        if (w < 0 && errno != EINTR)
            ioFail(path, "cannot write in place");
        if (w > 0)
            done += std::size_t(w);
    }
}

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
    bool renamed = false;   // names changed: the folder is synced
    std::map<std::string, int> patched;
    struct CloseAll {
        std::map<std::string, int> &fds;
        ~CloseAll()
        {
            for (const auto &[path, fd] : fds)
                ::close(fd);
        }
    } closeAll{patched};
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        const std::string &l = lines[i];
        if (l.rfind("P ", 0) == 0) {
            // P name<TAB>offset<TAB>bytes in hex
            const auto tab1 = l.find('\t');
            const auto tab2 = tab1 == std::string::npos ? tab1 : l.find('\t', tab1 + 1);
            std::string bytes;
            const std::string number = tab2 == std::string::npos ? std::string() : l.substr(tab1 + 1, tab2 - tab1 - 1);
            char *end = nullptr;
            const std::uint64_t offset = std::strtoull(number.c_str(), &end, 10);
            if (number.empty() || *end || !fromHex(l.substr(tab2 + 1), bytes))
                throw Error(Error::Kind::Corrupt, journal, "journal line " + std::to_string(i + 1) + " is damaged");
            applyPatch(dir + "/" + l.substr(2, tab1 - 2), offset, bytes, patched);
        } else if (l.rfind("R ", 0) == 0) {
            renamed = true;
            const auto tab = l.find('\t');
            const std::string from = dir + "/" + l.substr(2, tab - 2);
            const std::string to = dir + "/" + l.substr(tab + 1);
            if (::rename(from.c_str(), to.c_str()) != 0 && errno != ENOENT)
                ioFail(to, "cannot rename into place");
        } else if (l.rfind("D ", 0) == 0) {
            renamed = true;
            const std::string victim = dir + "/" + l.substr(2);
            if (::unlink(victim.c_str()) != 0 && errno != ENOENT)
                ioFail(victim, "cannot remove");
        }
    }
    step("patched");
    for (const auto &[path, fd] : patched)
        if (::fdatasync(fd) != 0)
            ioFail(journal, "cannot sync a file written in place");
    if (renamed)
        syncDirectory(dir);
    // Not synced: a journal that comes back after a crash renames nothing and writes bytes
    // that are current (the next commit's folder syncs make its removal durable before that
    // commit changes anything).
    if (::unlink(journal.c_str()) != 0 && errno != ENOENT)
        ioFail(journal, "cannot remove journal");
    step("done");
}

// Makes the journal text durable under the journal's name: the commit point.
void commitJournal(const std::string &dir, const std::string &stem, const std::string &text)
{
    const std::string temp = dir + "/" + stem + "." + kJournalTempExt;
    const std::string journal = dir + "/" + stem + "." + kJournalExt;
    writeFileSynced(temp, text);
    step("journal written");
    if (::rename(temp.c_str(), journal.c_str()) != 0)
        ioFail(journal, "cannot commit");
    syncDirectory(dir);   // commit point
    step("committed");
    replay(dir, journal);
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
    commitJournal(m_dir, m_stem, j.str());
}

void FileSet::commitPatches(const std::vector<Patch> &patches)
{
    // No folder sync is needed first: nothing new is named, and the commit point's folder sync
    // also makes the removal of the previous journal durable before any byte changes, so a
    // journal that comes back after a crash is always the last one.
    std::ostringstream j;
    std::map<std::string, std::string> names;   // looked up once per file: a folder listing each
    for (const Patch &p : patches) {
        auto name = names.find(p.ext);
        if (name == names.end())
            name = names.emplace(p.ext, baseOf(finalPath(p.ext))).first;
        j << "P " << name->second << '\t' << p.offset << '\t' << toHex(p.bytes) << '\n';
    }
    j << "END " << patches.size() << '\n';
    commitJournal(m_dir, m_stem, j.str());
}

void recoverTable(const std::string &dbPath, bool haveLock)
{
    const std::string dir = dirOf(dbPath);
    auto journal = findNoCase(dir, stemOf(dbPath) + "." + kJournalExt);
    if (!journal)
        return;
    if (haveLock) {
        replay(dir, *journal);
        return;
    }
    // A reader replays only a journal no writer is working on: replaying a writer's journal
    // after that writer went on could put back bytes of an earlier change.
    std::unique_ptr<TableLock> lock;
    try {
        lock = std::make_unique<TableLock>(dbPath);
    } catch (const Error &e) {
        if (e.kind() == Error::Kind::Locked)
            return;
        // No lock to be had (a folder we may not write): replay as before.
    }
    if (auto still = findNoCase(dir, stemOf(dbPath) + "." + kJournalExt))
        replay(dir, *still);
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
