#include "platform/db/Field.h"

#include "platform/db/DbError.h"

namespace db {

const Variant TField::kNull;

int TField::AsInteger() const
{
    const std::int64_t i = toInt(*m_value);
    if (i > 2147483647 || i < -2147483647 - 1)
        throw EDatabaseError(std::to_string(i) + " is not a valid integer value for field '"
                             + m_def.name + "'");
    return int(i);
}

} // namespace db
