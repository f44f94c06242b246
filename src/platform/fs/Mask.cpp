#include "platform/fs/Mask.h"

#include "platform/fs/AtomicFile.h"
#include "platform/fs/NoCase.h"

#include <QString>
#include <algorithm>
#include <system_error>

namespace winfs {
namespace {

namespace sfs = std::filesystem;

QString folded(std::string_view s)
{
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())).toCaseFolded();
}

// Iterative wildcard match with one backtrack point per "*".
bool wildcard(const QString& name, const QString& mask)
{
    qsizetype n = 0, m = 0, starM = -1, starN = 0;
    while (n < name.size()) {
        if (m < mask.size() && (mask[m] == u'?' || (mask[m] != u'*' && mask[m] == name[n]))) {
            ++n;
            ++m;
        } else if (m < mask.size() && mask[m] == u'*') {
            starM = m++;
            starN = n;
        } else if (starM >= 0) {
            m = starM + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (m < mask.size() && mask[m] == u'*')
        ++m;
    return m == mask.size();
}

}  // namespace

bool MatchesMask(std::string_view name, std::string_view mask)
{
    const QString n = folded(name);
    const QString m = folded(mask);
    if (wildcard(n, m))
        return true;
    // "name.*" also stands for "name" without an extension.
    return m.endsWith(u".*") && wildcard(n, m.left(m.size() - 2));
}

std::vector<sfs::path> ListByMask(const sfs::path& dir, std::string_view mask, EntryKind kind)
{
    std::vector<sfs::path> out;
    std::error_code ec;
    for (sfs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!MatchesMask(name, mask))
            continue;
        std::error_code sec;
        const sfs::file_type type = it->symlink_status(sec).type();
        if (sec)
            continue;
        const bool isFolder = type == sfs::file_type::directory;
        const bool isFile = type == sfs::file_type::regular;
        if ((kind == EntryKind::Files && !isFile) || (kind == EntryKind::Folders && !isFolder))
            continue;
        out.push_back(it->path());
    }
    std::sort(out.begin(), out.end());
    return out;
}

int CopyByMask(const sfs::path& sourceDir, std::string_view mask, const sfs::path& destDir)
{
    int count = 0;
    for (const sfs::path& src : ListByMask(sourceDir, mask, EntryKind::Files)) {
        CopyFileAtomic(src, PathNoCase(destDir, src.filename().string()));
        ++count;
    }
    return count;
}

int DeleteByMask(const sfs::path& dir, std::string_view mask)
{
    int count = 0;
    std::error_code ec;
    for (sfs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (!MatchesMask(it->path().filename().string(), mask))
            continue;
        std::error_code sec;
        const sfs::file_type type = it->symlink_status(sec).type();
        if (sec || type == sfs::file_type::directory)
            continue;
        std::error_code rec;
        if (sfs::remove(it->path(), rec) && !rec)
            ++count;
    }
    return count;
}

}  // namespace winfs
