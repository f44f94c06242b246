// Finding and changing rows of a claim description, for the demo's builders. Table and field
// names match without regard to case, as the tables themselves match them.
#pragma once

#include "Fixture.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace fixture {

// Reads hand back copies: a reference into a record dangles once setField grows it, so
// find a field with these, never by looping over the record's pairs while changing it.

// Whether the record's field `name` holds `v`.
bool holds(const Record &r, const std::string &name, const paradox::Value &v);
// A copy of the field's value; nullopt when the record has no field of that name.
std::optional<paradox::Value> fieldValue(const Record &r, const std::string &name);
// The field's text; empty when it is absent or not text.
std::string fieldText(const Record &r, const std::string &name);
// The field's integer; `otherwise` when it is absent or not an integer.
std::int64_t fieldInteger(const Record &r, const std::string &name, std::int64_t otherwise = 0);
// The field's number (number and money fields); 0 when it is absent or not a number.
double fieldNumber(const Record &r, const std::string &name);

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
// The estimate's first area with this Description; nullptr when none has it.
AreaDescription *areaNamed(EstimateDescription &estimate, const std::string &description);
// The RCV of the area's lines added up, as its totals line prints it.
double areaRcv(const AreaDescription &area);
// An amount as the claim's papers write it: cents, thousands grouped ("1,234.56", "-0.50").
std::string moneyText(double v);

// The first contact of the claim's phone book flagged with this role; nullptr when none is.
Record *contactWithRole(ClaimDescription &claim, const std::string &role);

}  // namespace fixture
