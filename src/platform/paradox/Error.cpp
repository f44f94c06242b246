#include "platform/paradox/Error.h"

namespace paradox {

Error::Error(Kind kind, std::string file, const std::string &what)
    : std::runtime_error(file.empty() ? what : file + ": " + what)
    , m_kind(kind)
    , m_file(std::move(file))
    , m_detail(what)
{
}

const char *kindName(Error::Kind kind)
{
    switch (kind) {
    case Error::Kind::NotFound: return "not found";
    case Error::Kind::Corrupt: return "damaged";
    case Error::Kind::Unsupported: return "unsupported";
    case Error::Kind::Io: return "I/O error";
    case Error::Kind::FileExists: return "file exists";
    case Error::Kind::KeyViolation: return "key violation";
    case Error::Kind::Locked: return "locked";
    case Error::Kind::InvalidArgument: return "invalid argument";
    }
    return "error";
}

} // namespace paradox
