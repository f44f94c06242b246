// Builds small zip archives straight through libzip, so tests can store exactly the names,
// attributes and bytes a hostile or damaged archive would carry.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace ziptest {

struct RawEntry {
    RawEntry(QByteArray name, QByteArray data, bool utf8Flag = false, bool store = false,
             std::optional<unsigned> unixMode = std::nullopt)
        : name(std::move(name)), data(std::move(data)), utf8Flag(utf8Flag), store(store), unixMode(unixMode)
    {
    }
    QByteArray name;                       // bytes as stored
    QByteArray data;
    bool utf8Flag;                         // false: stored as a DOS (CP437) name
    bool store;                            // no compression: the bytes sit in the file as is
    std::optional<unsigned> unixMode;      // full st_mode, e.g. S_IFLNK | 0777
};

void makeZip(const QString &path, const std::vector<RawEntry> &entries);
// Clears the UTF-8 flag of the entry stored under `name` in both its headers, as tools that
// write UTF-8 names unflagged store them (libzip itself flags every UTF-8 name it adds).
void dropUtf8Flag(const QString &path, const QByteArray &name);
// Adds to the archive made by makeZip a deflated entry of `size` zero bytes (whole MiB, under
// 4 GiB) with an honest directory: about a thousandth of `size` on disk, and built without
// deflating `size` bytes.
void addZeroBomb(const QString &path, const QByteArray &name, std::int64_t size);
// One entry, AES-encrypted with a password. Returns false when this libzip cannot encrypt.
bool makeEncryptedZip(const QString &path, const QByteArray &name, const QByteArray &data);

// Names stored in the archive, in order, and its comment.
std::vector<QByteArray> storedNames(const QString &path);
QByteArray archiveComment(const QString &path);

}  // namespace ziptest
