// The one error type of the image layer: what went wrong, with the file (when loading from
// one) and the page, so a message box can say which picture of a claim is at fault.
#pragma once

#include <QString>
#include <stdexcept>

namespace image {

class Error : public std::runtime_error {
public:
    enum class Kind {
        Io,            // the file cannot be read
        Unsupported,   // not a format we read, or a variant of one we cannot decode
        Damaged,       // truncated or corrupt data
        TooLarge,      // dimensions over the caps; refused before any pixel memory is taken
        NoSuchPage,    // page number outside the document
    };

    // `source` is a file path or empty for data in memory; `page` < 0 when not relevant.
    Error(Kind kind, const QString &source, int page, const QString &detail);

    Kind kind() const { return m_kind; }
    const QString &source() const { return m_source; }
    int page() const { return m_page; }
    const QString &detail() const { return m_detail; }
    QString message() const { return QString::fromUtf8(what()); }

private:
    Kind m_kind;
    QString m_source;
    int m_page;
    QString m_detail;
};

}  // namespace image
