#include "platform/zip/Extract.h"

#include "platform/zip/ZipError.h"

#include <QFile>
#include <QHash>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

namespace ziparchive {
namespace {

using Kind = Error::Kind;

// Windows attribute bits that may sit in the low byte of the external attributes.
constexpr std::uint32_t kDosDirectory = 0x10;
constexpr std::uint32_t kDosReparsePoint = 0x400;

struct ArchiveCloser {
    void operator()(zip_t *za) const { zip_discard(za); }
};
struct EntryCloser {
    void operator()(zip_file_t *zf) const { zip_fclose(zf); }
};

class Fd {
public:
    explicit Fd(int fd = -1) : m_fd(fd) {}
    ~Fd() { reset(); }
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    int get() const { return m_fd; }
    int release() { int fd = m_fd; m_fd = -1; return fd; }
    void reset() { if (m_fd >= 0) ::close(m_fd); m_fd = -1; }
private:
    int m_fd;
};

struct Planned {
    zip_uint64_t index;
    QString entry;       // as stored, for messages
    QString baseName;    // the file to create
    zip_uint64_t size;
    bool hasMtime;
    time_t mtime;
};

QString errnoText(int err) { return QString::fromLocal8Bit(std::strerror(err)); }

// What the zip format calls the methods other tools write, so the user can tell which setting
// of the packing program to change.
QString methodName(zip_int32_t method)
{
    switch (method) {
    case 1: return QStringLiteral("Shrink");
    case 2: case 3: case 4: case 5: return QStringLiteral("Reduce");
    case 6: return QStringLiteral("Implode");
    case 9: return QStringLiteral("Deflate64");
    case 10: return QStringLiteral("PKWARE DCL Implode");
    case 12: return QStringLiteral("BZIP2");
    case 14: return QStringLiteral("LZMA");
    case 18: return QStringLiteral("IBM TERSE");
    case 19: return QStringLiteral("IBM LZ77");
    case 20: case 93: return QStringLiteral("Zstandard");
    case 94: return QStringLiteral("MP3");
    case 95: return QStringLiteral("XZ");
    case 96: return QStringLiteral("JPEG");
    case 97: return QStringLiteral("WavPack");
    case 98: return QStringLiteral("PPMd");
    case 99: return QStringLiteral("AES");
    default: return {};
    }
}

QString unsupportedMethodText(zip_int32_t method)
{
    const QString name = methodName(method);
    return QStringLiteral("the entry is packed with %1, which cannot be unpacked here; "
                          "pack the archive again with ordinary Deflate compression")
        .arg(name.isEmpty() ? QStringLiteral("compression method %1").arg(method)
                            : QStringLiteral("%1 compression (method %2)").arg(name).arg(method));
}

// Folders and files that macOS adds when it packs a folder: resource forks and Finder
// settings, never part of a claim.
bool isSeparator(QChar c) { return c == u'/' || c == u'\\'; }

// Returns the reason an entry name is unsafe, or an empty string.
QString unsafeNameReason(const QString &name)
{
    if (name.isEmpty())
        return QStringLiteral("the entry has no name");
    if (isSeparator(name.front()))
        return QStringLiteral("absolute paths are not allowed");
    if (name.size() >= 2 && name[1] == u':' && name[0].isLetter() && name[0].unicode() < 128)
        return QStringLiteral("drive-letter paths are not allowed");
    qsizetype start = 0;
    for (qsizetype i = 0; i <= name.size(); ++i) {
        if (i == name.size() || isSeparator(name[i])) {
            if (QStringView(name).mid(start, i - start) == u"..")
                return QStringLiteral("\"..\" in a path is not allowed");
            start = i + 1;
        }
    }
    return {};
}

QString baseNameOf(const QString &name)
{
    qsizetype cut = name.size();
    while (cut > 0 && !isSeparator(name[cut - 1]))
        --cut;
    return name.mid(cut);
}

// Folders and files that macOS adds when it packs a folder (resource forks, Finder settings):
// never part of a claim, and "._Claims.db" must not land beside Claims.db.
bool isMacMetadata(const QString &name)
{
    qsizetype firstEnd = 0;
    while (firstEnd < name.size() && !isSeparator(name[firstEnd]))
        ++firstEnd;
    return (firstEnd < name.size() && QStringView(name).left(firstEnd) == u"__MACOSX")
           || baseNameOf(name) == u".DS_Store";
}

// Case-folded names of what the folder holds already.
QHash<QString, QString> existingNames(int dirFd, const QString &archive, const QString &folder)
{
    QHash<QString, QString> names;
    int dupFd = ::dup(dirFd);
    if (dupFd < 0)
        throw Error(Kind::Io, archive, {}, folder + QStringLiteral(": ") + errnoText(errno));
    DIR *dir = ::fdopendir(dupFd);
    if (!dir) {
        int err = errno;
        ::close(dupFd);
        throw Error(Kind::Io, archive, {}, folder + QStringLiteral(": ") + errnoText(err));
    }
    while (dirent *e = ::readdir(dir)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0)
            continue;
        QString n = QFile::decodeName(e->d_name);
        names.insert(n.toCaseFolded(), n);
    }
    ::closedir(dir);
    return names;
}

std::vector<Planned> plan(zip_t *za, const QString &archive, int dirFd, const QString &folder,
                          const ExtractLimits &limits)
{
    const zip_int64_t count = zip_get_num_entries(za, 0);
    if (count < 0)
        throw Error(Kind::Damaged, archive, {}, QStringLiteral("cannot read the entry list"));
    if (count > limits.maxEntries)
        throw Error(Kind::TooLarge, archive, {},
                    QStringLiteral("%1 entries, more than the %2 allowed").arg(count).arg(limits.maxEntries));

    const QHash<QString, QString> existing = existingNames(dirFd, archive, folder);
    QHash<QString, QString> taken;   // folded base name -> entry that took it
    std::vector<Planned> planned;
    std::int64_t total = 0;

    for (zip_uint64_t i = 0; i < zip_uint64_t(count); ++i) {
        // GUESS: flagged names are UTF-8; unflagged ones are UTF-8 too when they are valid
        // UTF-8 (macOS, Info-ZIP on Linux and scripts do not set the flag), else CP437.
        // Either way we get UTF-8 back.
        const char *raw = zip_get_name(za, i, ZIP_FL_ENC_GUESS);
        if (!raw)
            throw Error(Kind::Damaged, archive, {}, QStringLiteral("entry %1 has no readable name").arg(i));
        const QString entry = QString::fromUtf8(raw);

        if (QString why = unsafeNameReason(entry); !why.isEmpty())
            throw Error(Kind::UnsafeName, archive, entry, why);
        if (isMacMetadata(entry))
            continue;

        zip_uint8_t opsys = 0;
        zip_uint32_t attributes = 0;
        if (zip_file_get_external_attributes(za, i, 0, &opsys, &attributes) != 0)
            throw Error(Kind::Damaged, archive, entry, QStringLiteral("cannot read the file attributes"));
        bool isFolder = isSeparator(entry.back());
        if (opsys == ZIP_OPSYS_UNIX) {
            const std::uint32_t type = (attributes >> 16) & S_IFMT;
            if (type == S_IFLNK)
                throw Error(Kind::Link, archive, entry, QStringLiteral("symbolic links are not allowed"));
            if (type == S_IFDIR)
                isFolder = true;
            else if (type != 0 && type != S_IFREG)
                throw Error(Kind::Link, archive, entry, QStringLiteral("only plain files are allowed"));
        }
        if (opsys == ZIP_OPSYS_DOS || opsys == ZIP_OPSYS_WINDOWS_NTFS || opsys == ZIP_OPSYS_VFAT) {
            if (attributes & kDosReparsePoint)
                throw Error(Kind::Link, archive, entry, QStringLiteral("links are not allowed"));
            if (attributes & kDosDirectory)
                isFolder = true;
        }
        if (isFolder)
            continue;

        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(za, i, 0, &st) != 0)
            throw Error(Kind::Damaged, archive, entry, QString::fromUtf8(zip_strerror(za)));
        if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE)
            throw Error(Kind::Unsupported, archive, entry, QStringLiteral("encrypted entries cannot be unpacked"));
        if ((st.valid & ZIP_STAT_COMP_METHOD) && !zip_compression_method_supported(st.comp_method, 0))
            throw Error(Kind::Unsupported, archive, entry, unsupportedMethodText(st.comp_method));

        const QString base = baseNameOf(entry);
        if (base == u".")
            throw Error(Kind::UnsafeName, archive, entry, QStringLiteral("not a file name"));
        const QString key = base.toCaseFolded();
        if (auto it = taken.constFind(key); it != taken.constEnd())
            throw Error(Kind::Duplicate, archive, entry,
                        QStringLiteral("lands on the same file name as entry \"%1\"").arg(*it));
        if (auto it = existing.constFind(key); it != existing.constEnd())
            throw Error(Kind::Exists, archive, entry,
                        QStringLiteral("the folder already holds \"%1\"").arg(*it));
        taken.insert(key, entry);

        const zip_uint64_t size = (st.valid & ZIP_STAT_SIZE) ? st.size : 0;
        if (size > zip_uint64_t(limits.maxTotalBytes) || total + std::int64_t(size) > limits.maxTotalBytes)
            throw Error(Kind::TooLarge, archive, entry,
                        QStringLiteral("the archive unpacks to more than %1 bytes").arg(limits.maxTotalBytes));
        total += std::int64_t(size);
        // The total cap counts the bytes as they are written; this only refuses a directory
        // that claims more than deflate can produce from the packed bytes.
        if ((st.valid & ZIP_STAT_COMP_METHOD) && st.comp_method == ZIP_CM_DEFLATE && size > 0) {
            const zip_uint64_t packed = (st.valid & ZIP_STAT_COMP_SIZE) ? st.comp_size : 0;
            if (packed == 0 || (size - 1) / packed >= zip_uint64_t(limits.maxRatio))
                throw Error(Kind::TooLarge, archive, entry,
                            QStringLiteral("%1 bytes packed into %2, more than deflate compression can reach")
                                .arg(size)
                                .arg(packed));
        }

        planned.push_back({i, entry, base, size, bool(st.valid & ZIP_STAT_MTIME), st.mtime});
    }
    return planned;
}

void writeAll(int fd, const char *data, size_t length, const QString &archive, const QString &entry)
{
    while (length > 0) {
        ssize_t n = ::write(fd, data, length);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw Error(Kind::Io, archive, entry, errnoText(errno));
        }
        data += n;
        length -= size_t(n);
    }
}

void unpackOne(zip_t *za, const Planned &p, int dirFd, const QString &archive, std::int64_t &total,
               const ExtractLimits &limits, std::vector<QByteArray> &created,
               const std::function<void()> &advanced)
{
    std::unique_ptr<zip_file_t, EntryCloser> zf(zip_fopen_index(za, p.index, 0));
    if (!zf)
        throw Error(Kind::Damaged, archive, p.entry, QString::fromUtf8(zip_strerror(za)));

    const QByteArray nativeName = p.baseName.toUtf8();
    Fd fd(::openat(dirFd, nativeName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (fd.get() < 0) {
        int err = errno;
        throw Error(err == EEXIST ? Kind::Exists : Kind::Io, archive, p.entry, errnoText(err));
    }
    created.push_back(nativeName);

    std::vector<char> buffer(1 << 16);
    std::int64_t written = 0;
    for (;;) {
        zip_int64_t n = zip_fread(zf.get(), buffer.data(), buffer.size());
        if (n < 0) {
            zip_error_t *e = zip_file_get_error(zf.get());
            if (zip_error_code_zip(e) == ZIP_ER_CRC)
                throw Error(Kind::Damaged, archive, p.entry, QStringLiteral("checksum mismatch, the entry is damaged"));
            throw Error(Kind::Damaged, archive, p.entry, QString::fromUtf8(zip_error_strerror(e)));
        }
        if (n == 0)
            break;
        written += n;
        total += n;
        if (written > std::int64_t(p.size))
            throw Error(Kind::Damaged, archive, p.entry, QStringLiteral("unpacks to more bytes than its stated size"));
        if (total > limits.maxTotalBytes)
            throw Error(Kind::TooLarge, archive, p.entry,
                        QStringLiteral("the archive unpacks to more than %1 bytes").arg(limits.maxTotalBytes));
        writeAll(fd.get(), buffer.data(), size_t(n), archive, p.entry);
        advanced();
    }
    if (written != std::int64_t(p.size))
        throw Error(Kind::Damaged, archive, p.entry, QStringLiteral("unpacks to fewer bytes than its stated size"));

    if (p.hasMtime) {
        const timespec times[2] = {{p.mtime, 0}, {p.mtime, 0}};
        ::futimens(fd.get(), times);   // a lost date is no reason to refuse the claim
    }
    if (::close(fd.release()) != 0)
        throw Error(Kind::Io, archive, p.entry, errnoText(errno));
}

}  // namespace

QStringList extractFlat(const QString &archivePath, const QString &folder, const ExtractLimits &limits,
                        const ExtractProgress &progress)
{
    int zerr = 0;
    std::unique_ptr<zip_t, ArchiveCloser> za(
        zip_open(QFile::encodeName(archivePath).constData(), ZIP_RDONLY, &zerr));
    if (!za)
        throwCannotOpen(archivePath, zerr);

    Fd dirFd(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dirFd.get() < 0)
        throw Error(Kind::Io, archivePath, {}, folder + QStringLiteral(": ") + errnoText(errno));

    const std::vector<Planned> planned = plan(za.get(), archivePath, dirFd.get(), folder, limits);

    std::vector<QByteArray> created;
    QStringList names;
    std::int64_t total = 0;
    std::int64_t declared = 0;
    for (const Planned &p : planned)
        declared += std::int64_t(p.size);
    const std::function<void()> advanced = [&] {
        if (progress)
            progress(total, declared);
    };
    try {
        advanced();
        for (const Planned &p : planned) {
            unpackOne(za.get(), p, dirFd.get(), archivePath, total, limits, created, advanced);
            names << p.baseName;
        }
    } catch (...) {
        for (const QByteArray &n : created)
            ::unlinkat(dirFd.get(), n.constData(), 0);
        throw;
    }
    return names;
}

}  // namespace ziparchive
