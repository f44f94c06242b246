// Validity checks and defaults of a table (its .VAL file). docs/paradox-format.md gives the
// layout and says which bytes are understood. The reader refuses anything that does not fit
// that layout rather than guess a default: the table is then read without its checks and
// only writing is refused.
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
    // Table lookup: the field's values must be in the first field of this table. Carried
    // from file to file; the writer does not check it (the other table is not ours to read).
    std::string lookupTable;
    int lookupFlags = 0;            // bit 0: fill all corresponding fields; bit 1: help and fill

    bool operator==(const ValidityCheck &) const = default;
};

using ValidityChecks = std::vector<ValidityCheck>;

// What else a .VAL holds beside its checks.
struct ValidityExtras {
    // The file names referential integrity (links to or from other tables), which the
    // writer cannot keep up to date.
    bool referentialIntegrity = false;
};

// Reads `path` for a table with these fields. Throws Error naming the file: (Corrupt) when
// the bytes contradict the layout, (Unsupported) for a layout we do not read (Paradox 3.0).
ValidityChecks readValidityFile(const std::string &path, const std::vector<Field> &fields,
                                ValidityExtras *extras = nullptr);

// The bytes of a .VAL for these checks.
// `changeCount` is the table header's structure change counter, which the file repeats.
std::string buildValidityFile(const std::vector<Field> &fields, const ValidityChecks &checks,
                              const std::string &tableName, int versionId, int changeCount);

} // namespace paradox
