// The upload dialogs and the packet read claim fields that older tables may not have yet.
#pragma once

#include "platform/db/Table.h"

#include <string>
#include <string_view>

namespace driver {

// The named field's text on the table's current row; empty when the table has no such field.
inline std::string fieldText(db::TTable &Table, std::string_view Name)
{
    db::TField *field = Table.FindField(Name);
    return field ? field->AsString() : std::string();
}

}  // namespace driver
