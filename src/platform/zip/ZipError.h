// The one error type of the zip layer. It names the archive and, where one is to blame, the
// entry (as stored in the archive) or the file being added, so the message a user sees says
// which file of a claim is at fault.
//
// The namespace is `ziparchive`, not `zip`: libzip declares a global `struct zip`, and the two
// names cannot live side by side in one translation unit.
#pragma once

#include <QString>
#include <stdexcept>

namespace ziparchive {

class Error : public std::runtime_error {
public:
    enum class Kind {
        CannotOpen,    // missing, unreadable or not a zip archive at all
        Damaged,       // bad checksum, truncated or inconsistent data
        Unsupported,   // encrypted entry or a compression method we cannot read
        UnsafeName,    // "..", absolute or drive-letter path
        Link,          // a symbolic link or other non-regular file
        Duplicate,     // two entries that land on one file name
        Exists,        // a file of that name is already in the target folder
        TooLarge,      // over the entry-count or unpacked-size cap
        Io,            // writing to or reading from the file system failed
    };

    Error(Kind kind, const QString &archive, const QString &entry, const QString &detail);

    Kind kind() const { return m_kind; }
    const QString &archive() const { return m_archive; }
    // Entry name as stored (decoded to Unicode), or the source file when writing; may be empty.
    const QString &entry() const { return m_entry; }
    const QString &detail() const { return m_detail; }
    // The full text, e.g. `claim.qjt: entry "Image.mb": checksum mismatch, the entry is damaged`.
    QString message() const { return QString::fromUtf8(what()); }

private:
    Kind m_kind;
    QString m_archive;
    QString m_entry;
    QString m_detail;
};

// Throws CannotOpen for an archive libzip would not open, with libzip's text for its error code.
[[noreturn]] void throwCannotOpen(const QString &archive, int zipErrorCode);

}  // namespace ziparchive
