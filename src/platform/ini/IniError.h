// The one error of the INI layer: a file that cannot be written (or, for the in-memory kind,
// read), or a name or value that would break the line structure of the file.
#pragma once

#include <stdexcept>

namespace ini {

class IniError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace ini
