// Structure changes of an open, exclusively opened Paradox table that keep its rows: add
// fields, drop one, change one or several. Each closes the table, rewrites it and opens it
// again.
//
// Field types are given as the (type, subtype) pairs the upgrade lists use:
//   1 alpha, 2 date, 3/22 memo, 3/23 binary, 4 logical, 5 short, 6 long, 6/29 autoincrement,
//   7 number, 7/21 money.
// Units1 is the alpha width or the memo's in-record bytes.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/paradox/Field.h"

namespace db {
class TTable;
class TField;
}  // namespace db

namespace restructure {

struct FieldSpec {
    std::string Name;            // at most 31 characters
    std::uint16_t FieldType = 0;
    std::uint16_t SubType = 0;
    std::int16_t Units1 = 0;
    std::uint8_t Units2 = 0;
};

struct FieldChange {
    db::TField *Field = nullptr;   // a field of the table being changed
    FieldSpec Desc;                // empty name / zero numbers: keep what the field has
};

// Adds each desc whose name (without regard to case) the table lacks, in order. Nothing to
// add: the table stays open and untouched. A failed rewrite raises db::EDatabaseError with
// its text and leaves the table closed.
void AddFields(db::TTable &Table, const std::vector<FieldSpec> &Specs);
// Drops the field of that name (without regard to case) when there is one.
void DeleteField(db::TTable &Table, const std::string &FieldName);
void ChangeField(db::TTable &Table, db::TField &Field, const FieldSpec &Desc);
void ChangeFields(db::TTable &Table, const std::vector<FieldChange> &Changes);

// The engine's field for a desc, and the desc terms of an engine field.
paradox::Field fieldFromSpec(const FieldSpec &desc);
FieldSpec specFromField(const paradox::Field &field);

}  // namespace restructure
