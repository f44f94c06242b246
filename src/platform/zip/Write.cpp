#include "platform/zip/Write.h"

#include "platform/zip/ZipError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <zip.h>

#include <memory>

namespace ziparchive {
namespace {

using Kind = Error::Kind;

struct ArchiveDiscarder {
    void operator()(zip_t *za) const { zip_discard(za); }
};

QString unsafeWriteName(const QString &name)
{
    if (name.isEmpty() || name.endsWith(u'/'))
        return QStringLiteral("not a file name");
    if (name.startsWith(u'/'))
        return QStringLiteral("absolute paths are not allowed");
    if (name.contains(u'\\'))
        return QStringLiteral("\"\\\" is not allowed in a stored name");
    if (name.size() >= 2 && name[1] == u':' && name[0].isLetter())
        return QStringLiteral("drive-letter paths are not allowed");
    for (const QString &part : name.split(u'/'))
        if (part == u".." || part == u"." || part.isEmpty())
            return QStringLiteral("\".\", \"..\" and empty folder names are not allowed");
    return {};
}

}  // namespace

int writeArchive(const QString &archivePath, const std::vector<WriteEntry> &entries,
                 const WriteOptions &options)
{
    int zerr = 0;
    std::unique_ptr<zip_t, ArchiveDiscarder> za(
        zip_open(QFile::encodeName(archivePath).constData(), ZIP_CREATE | ZIP_TRUNCATE, &zerr));
    if (!za)
        throwCannotOpen(archivePath, zerr);

    int added = 0;
    for (const WriteEntry &given : entries) {
        WriteEntry entry = given;
        if (entry.name.isEmpty())
            entry.name = QFileInfo(entry.sourcePath).fileName();
        if (options.include && !options.include(entry))
            continue;
        if (QString why = unsafeWriteName(entry.name); !why.isEmpty())
            throw Error(Kind::UnsafeName, archivePath, entry.name, why);

        // libzip reads the source only when the archive is closed; open it now so that an
        // unreadable file is reported by name and can be skipped.
        QFile probe(entry.sourcePath);
        const QFileInfo info(entry.sourcePath);
        if (!info.isFile() || !probe.open(QIODevice::ReadOnly)) {
            const Error failure(Kind::Io, archivePath, entry.sourcePath,
                                info.isFile() ? probe.errorString() : QStringLiteral("no such file"));
            if (options.skipFailed && options.skipFailed(failure))
                continue;
            throw failure;
        }
        probe.close();

        zip_source_t *src = zip_source_file(za.get(), QFile::encodeName(entry.sourcePath).constData(), 0, -1);
        if (!src)
            throw Error(Kind::Io, archivePath, entry.sourcePath, QString::fromUtf8(zip_strerror(za.get())));
        const QByteArray stored = entry.name.toUtf8();
        const zip_int64_t index = zip_file_add(za.get(), stored.constData(), src, ZIP_FL_ENC_GUESS);
        if (index < 0) {
            zip_source_free(src);
            throw Error(Kind::Duplicate, archivePath, entry.name, QString::fromUtf8(zip_strerror(za.get())));
        }
        if (zip_set_file_compression(za.get(), zip_uint64_t(index), ZIP_CM_DEFLATE, 1) != 0)
            throw Error(Kind::Io, archivePath, entry.name, QString::fromUtf8(zip_strerror(za.get())));
        ++added;
    }

    if (!options.comment.isEmpty()) {
        const QByteArray comment = options.comment.toUtf8();
        if (zip_set_archive_comment(za.get(), comment.constData(), zip_uint16_t(comment.size())) != 0)
            throw Error(Kind::Io, archivePath, {}, QString::fromUtf8(zip_strerror(za.get())));
    }

    // An archive with no entries is not written by libzip at all; an empty claim archive is
    // still an archive the caller asked for.
    if (added == 0) {
        QSaveFile out(archivePath);
        if (!out.open(QIODevice::WriteOnly))
            throw Error(Kind::Io, archivePath, {}, out.errorString());
        static const char kEmptyArchive[22] = {'P', 'K', 5, 6};
        QByteArray bytes(kEmptyArchive, sizeof kEmptyArchive);
        const QByteArray comment = options.comment.toUtf8().left(0xFFFF);
        bytes[20] = char(comment.size() & 0xFF);
        bytes[21] = char(comment.size() >> 8);
        if (out.write(bytes + comment) != bytes.size() + comment.size() || !out.commit())
            throw Error(Kind::Io, archivePath, {}, out.errorString());
        return 0;
    }

    if (zip_close(za.get()) != 0)
        throw Error(Kind::Io, archivePath, {}, QString::fromUtf8(zip_strerror(za.get())));
    za.release();   // zip_close freed it
    return added;
}

std::vector<WriteEntry> filesOfFolder(const QString &folder, const QString &prefix)
{
    std::vector<WriteEntry> entries;
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDir::Name);
    for (const QFileInfo &f : files)
        entries.push_back({f.filePath(), prefix + f.fileName()});
    return entries;
}

}  // namespace ziparchive
