// What a table is made of, as a caller describes it for create and restructure.
#pragma once

#include <string>
#include <vector>

#include "platform/paradox/Field.h"
#include "platform/paradox/Validity.h"

namespace paradox {

// A field from the units the engine's tools use: the length of an alpha or bytes field, the
// in-record leader of a blob (M1 keeps 1 byte), the decimals of a BCD; ignored otherwise.
Field makeField(const std::string &name, FieldType type, int units = 0);

struct IndexSpec {
    std::string name;
    std::vector<std::string> fields;
    bool caseInsensitive = false;
    bool unique = false;
};

// Built field by field for tests and fixtures:
//   TableSpec().field("Claim", FieldType::Alpha, 10).field("Note", FieldType::Memo, 1).key(1)
struct TableSpec {
    TableSpec &field(const std::string &name, FieldType type, int units = 0)
    {
        fields.push_back(makeField(name, type, units));
        return *this;
    }
    TableSpec &key(int count)
    {
        keyFieldCount = count;
        return *this;
    }
    TableSpec &check(ValidityCheck c)
    {
        checks.push_back(std::move(c));
        return *this;
    }

    std::vector<Field> fields;
    int keyFieldCount = 0;         // the first n fields form the primary key
    int level = 0;                 // 0: the lowest level (at least 4) the field types need
    int blockSize = 2048;          // 1024, 2048, 4096, ... 32768
    std::string sortOrder = "ascii";
    int codePage = 1252;
    ValidityChecks checks;
    std::vector<IndexSpec> secondaryIndexes;
};

} // namespace paradox
