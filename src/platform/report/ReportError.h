// Errors of the report engine: a damaged report stream, an output that could not be written, or
// a drawing call made where it cannot work (a new page from inside a page footer).
#pragma once

#include <stdexcept>
#include <string>

namespace report {

class ReportError : public std::runtime_error {
public:
    enum class Kind { Corrupt, Version, Io, Usage };
    ReportError(Kind kind, const std::string &message) : std::runtime_error(message), m_kind(kind) {}
    Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};

}  // namespace report
