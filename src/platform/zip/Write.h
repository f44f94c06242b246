// Packing files into a new zip archive, as the upload packet needs: fastest deflate, no
// spanning, Zip64 only if the data leaves no choice. Names that are plain ASCII are stored
// without a flag (readable as DOS names everywhere); others are stored as UTF-8 with the
// UTF-8 flag set.
//
// The archive is built in a temporary sibling and renamed over `archivePath` when complete,
// so a failure never leaves a half-written archive under that name.
#pragma once

#include <QString>
#include <functional>
#include <vector>

namespace ziparchive {

class Error;

struct WriteEntry {
    QString sourcePath;
    // Name inside the archive, "/" between folders; empty means the base name of sourcePath.
    // Refused (ziparchive::Error UnsafeName) when it holds "..", "\" or starts with "/" or a drive.
    QString name;
};

struct WriteOptions {
    QString comment;
    // Called for each entry before it is added; false leaves the file out.
    std::function<bool(const WriteEntry &)> include;
    // Called when a source file cannot be read. Return true to skip the file and go on;
    // when unset, or on false, writeArchive throws that error and writes nothing.
    std::function<bool(const Error &)> skipFailed;
};

// Writes the archive. Returns the number of entries stored. Throws ziparchive::Error; after a throw
// nothing exists under archivePath that was not there before.
int writeArchive(const QString &archivePath, const std::vector<WriteEntry> &entries,
                 const WriteOptions &options = {});

// Every plain file directly in `folder` (no subfolders), sorted by name, each stored as
// `prefix` + its file name (prefix empty or ending in "/").
std::vector<WriteEntry> filesOfFolder(const QString &folder, const QString &prefix = {});

}  // namespace ziparchive
