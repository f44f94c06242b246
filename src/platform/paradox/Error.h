// The one exception type of the table engine. Every failure names the file it concerns and
// says what is wrong; the kind lets callers (the dataset layer) map it to their own errors.
#pragma once

#include <stdexcept>
#include <string>

namespace paradox {

class Error : public std::runtime_error {
public:
    enum class Kind {
        NotFound,       // the .DB (or a companion the call needs) is missing
        Corrupt,        // the file contradicts itself or the format: damaged or truncated
        Unsupported,    // valid, but something we do not handle (encryption, a sort order)
        Io,             // the operating system refused a read, write, rename or sync
        FileExists,     // create was asked for a table that is already there
        KeyViolation,   // a row with the same primary key exists
        Locked,         // another writer holds the table
        InvalidArgument // the caller's request does not fit the table
    };

    Error(Kind kind, std::string file, const std::string &what);

    Kind kind() const noexcept { return m_kind; }
    const std::string &file() const noexcept { return m_file; }
    // The message without the file name, for callers that show the file elsewhere.
    const std::string &detail() const noexcept { return m_detail; }

private:
    Kind m_kind;
    std::string m_file;
    std::string m_detail;
};

const char *kindName(Error::Kind kind);

} // namespace paradox
