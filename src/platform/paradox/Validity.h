// Validity checks and defaults of a table (its .VAL file). The layout is only partly known
// from public notes; docs/paradox-format.md says which bytes are understood. The reader
// refuses anything that does not fit that layout rather than guess a default.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/paradox/Field.h"
#include "platform/paradox/Value.h"

namespace paradox {

struct ValidityCheck {
    int field = 0;                  // 0-based field position in the table
    bool required = false;
    std::optional<Value> minimum;
    std::optional<Value> maximum;
    std::optional<Value> defaultValue;
    std::string picture;

    bool operator==(const ValidityCheck &) const = default;
};

using ValidityChecks = std::vector<ValidityCheck>;

// Reads `path` for a table with these fields. Throws Error (Corrupt) naming the file.
ValidityChecks readValidityFile(const std::string &path, const std::vector<Field> &fields);

// The bytes of a .VAL for these checks.
// `changeCount` is the table header's structure change counter, which the file repeats.
std::string buildValidityFile(const std::vector<Field> &fields, const ValidityChecks &checks,
                              const std::string &tableName, int versionId, int changeCount);

} // namespace paradox
