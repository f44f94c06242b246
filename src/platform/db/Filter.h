// The row filter of a dataset (its Filter text with Filtered on), parsed once and bound to
// the table's fields, then asked for each row.
//
// Grammar (keywords in any case, blanks free between tokens):
//   filter     := [ or ]                       an empty text lets every row through
//   or         := and { OR and }
//   and        := not { AND not }
//   not        := NOT not | "(" or ")" | comparison
//   comparison := field op literal
//   field      := name | "name" | [name]       a bare name runs up to the operator, so it
//                                              may hold blanks ("MT Bool = TRUE")
//   op         := = | <> | < | > | <= | >=
//   literal    := integer | float | 'text' | "text" | TRUE | FALSE     ('' inside '...' is ')
// Field names are matched without regard to case. A literal is converted to its field's kind
// when the filter is made: numbers for numeric fields, TRUE/FALSE for logical ones, text for
// alpha and memo fields (a number is compared as the text it is written as), ISO or US date
// text for date and time fields.
//
// Comparison follows the engine: text compares byte by byte, so case counts; a null field
// value fails every comparison (so "NOT (x = 1)" lets a null x through).
// Errors: EDatabaseError for a syntax error (with its position), an unknown field, a literal
// of the wrong kind, a blob field other than memo, or parentheses and NOTs nested more than
// 200 deep.
#pragma once

#include "platform/db/Variant.h"

#include <memory>
#include <string_view>
#include <vector>

namespace db {

class Filter {
public:
    Filter(std::string_view text, const std::vector<FieldDef> &fields);
    ~Filter();
    Filter(Filter &&) noexcept;
    Filter &operator=(Filter &&) noexcept;

    // Requires: `row` has a value for each field the filter was bound to.
    bool matches(const Row &row) const;

    struct Node;

private:
    std::unique_ptr<Node> m_root;   // null: every row matches
};

} // namespace db
