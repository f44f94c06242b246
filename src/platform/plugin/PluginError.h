// The one error type of the plugin layer. It names the library as the program knows it
// ("EDS_Encrypt.dll"), the file looked for, and the entry point when that is what is missing,
// so the message can be shown to the user as it is.
#pragma once

#include <QString>
#include <stdexcept>

namespace plugin {

class Error : public std::runtime_error {
public:
    enum class Kind {
        BadName,      // not a bare library name: holds a folder, a drive or ".."
        NotFound,     // no such file in the program folder
        CannotLoad,   // the file is there but the loader refused it
        NoSymbol,     // the library lacks the entry point
        NotLoaded,    // an entry point was asked of a library already unloaded
    };

    Error(Kind kind, const QString &library, const QString &file, const QString &symbol, const QString &detail);

    Kind kind() const { return m_kind; }
    const QString &library() const { return m_library; }   // the name the program asked for
    const QString &file() const { return m_file; }         // full path looked at, may be empty
    const QString &symbol() const { return m_symbol; }     // empty unless an entry point is at fault
    const QString &detail() const { return m_detail; }
    QString message() const { return QString::fromUtf8(what()); }

private:
    Kind m_kind;
    QString m_library;
    QString m_file;
    QString m_symbol;
    QString m_detail;
};

}  // namespace plugin
