// Finding and changing rows of a claim description, for the demo's builders. Table and field
// names match without regard to case, as the tables themselves match them.
#pragma once

#include "Fixture.h"

#include <cstdint>
#include <string>
#include <vector>

namespace fixture {

// Sets the field, adding it at the end when the record has none of that name.
void setField(Record &r, const std::string &name, paradox::Value v);
// Adds the field only when the record has none of that name.
void setFieldIfAbsent(Record &r, const std::string &name, paradox::Value v);

// The rows of the claim's table stored in `file`; the table is added, empty, when absent.
std::vector<Record> &rowsOf(ClaimDescription &claim, const std::string &file);

// The first row whose field `name` holds `v`; nullptr when none does.
Record *rowWith(std::vector<Record> &rows, const std::string &name, const paradox::Value &v);
// The first row with this UniqueTransaction; nullptr when none has it.
Record *rowWithId(std::vector<Record> &rows, std::int64_t id);
// The first estimate of this EstimateType; nullptr when none is.
EstimateDescription *estimateOfType(ClaimDescription &claim, std::int64_t type);
// The first contact of the claim's phone book flagged with this role; nullptr when none is.
Record *contactWithRole(ClaimDescription &claim, const std::string &role);

}  // namespace fixture
