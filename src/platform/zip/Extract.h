// Unpacking a claim archive: every file entry lands flat in one folder under its base name.
//
// What the archive says is not trusted. Before a single byte is written the whole central
// directory is checked, and the archive is refused (ziparchive::Error naming the entry) when any entry
//   - has an empty name, a ".." component, or an absolute or drive-letter path ("/x", "\x",
//     "C:x"); both "/" and "\" count as separators, since old Windows tools store "\";
//   - is a symbolic link, a device or any other non-regular file;
//   - is encrypted or uses a compression method the system's libzip cannot read (the message
//     names the method and asks for the archive to be packed again with ordinary Deflate);
//   - would land on the same file name as another entry or as a file already in the folder,
//     compared without regard to case (the claim folder is matched that way later, and one
//     table silently replacing another is how a claim turns into a different one);
//   - takes the entry count or the declared unpacked size over the caps;
//   - is deflated and declares more than maxRatio times its compressed size, which deflate
//     cannot produce: the directory lies about it.
// Folder entries are passed over: no folders are ever made. So are what macOS adds when it
// packs a folder: everything under "__MACOSX/" and ".DS_Store" files.
//
// Names are stored either in DOS code page 437 or in UTF-8: flagged as such (or in a Unicode
// path extra field), or unflagged as macOS, Info-ZIP on Linux and many scripts write them. A
// name that is valid UTF-8 is taken as UTF-8, any other as code page 437 (whose names with
// letters beyond ASCII are practically never valid UTF-8). The file is created with the UTF-8
// form of that name, the native encoding of file names here.
//
// Each file is created with O_CREAT|O_EXCL|O_NOFOLLOW relative to the folder, so nothing is
// overwritten and no link is followed. The unpacked bytes are counted as they come, so a size
// that lies in the directory is caught too. An entry whose data fails its checksum fails the
// whole extraction: a claim must never be mounted with a table missing. On any failure every
// file this call created is removed again, so the folder is left as it was found.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

namespace ziparchive {

struct ExtractLimits {
    // Zip64 is not used by the archives we read, so no one entry passes 4 GiB; a claim of a few
    // hundred photos is well under a gigabyte. Past these an archive is taken for a zip bomb.
    // The total is checked against the declared sizes first and against the bytes written.
    std::int64_t maxTotalBytes = std::int64_t(4) << 30;
    int maxEntries = 10000;
    // Deflate's own ceiling: a 258-byte match costs at least two bits. Tables and blob files
    // of mostly empty blocks come near it, so only a directory that claims more is refused;
    // what is written stays bounded by maxTotalBytes, counted as it is written.
    int maxRatio = 1032;
};

// Told the bytes unpacked so far and the archive's total, once before the first byte and
// then as they come (often: keep it cheap).
using ExtractProgress = std::function<void(std::int64_t done, std::int64_t total)>;

// Unpacks `archivePath` into the existing folder `folder`. Returns the file names written, in
// archive order. Throws ziparchive::Error; after a throw the folder holds only what it held before.
// An exception from `progress` stops the unpacking the same way.
QStringList extractFlat(const QString &archivePath, const QString &folder,
                        const ExtractLimits &limits = {}, const ExtractProgress &progress = {});

}  // namespace ziparchive
