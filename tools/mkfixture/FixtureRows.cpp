/*
 * Looks up and edits the fields and rows of a claim description in place, matching names without
 * regard to case through winfs::SameNameNoCase. The typed readers go through fieldValue, which
 * copies the first pair of that name. They fall back to empty text, zero or a given value when the
 * field is absent or of another kind. Row finders scan in order and return a pointer to the first
 * match, which std::vector invalidates once rows are added to that vector.
 */
#include "FixtureRows.h"

#include "platform/fs/NoCase.h"
#include "platform/text/NumberText.h"

#include <algorithm>
#include <cmath>

namespace fixture {

// Any pair of this name holding v counts, not only the first as in fieldValue, so a record with
// the name twice matches either value.
bool holds(const Record &r, const std::string &name, const paradox::Value &v)
{
    for (const auto &[n, value] : r)
        if (winfs::SameNameNoCase(n, name) && value == v)
            return true;
    return false;
}

std::optional<paradox::Value> fieldValue(const Record &r, const std::string &name)
{
    for (const auto &[n, value] : r)
        if (winfs::SameNameNoCase(n, name))
            return value;
    return std::nullopt;
}

std::string fieldText(const Record &r, const std::string &name)
{
    const std::optional<paradox::Value> v = fieldValue(r, name);
    return v && v->isText() ? v->text() : std::string();
}

std::int64_t fieldInteger(const Record &r, const std::string &name, std::int64_t otherwise)
{
    const std::optional<paradox::Value> v = fieldValue(r, name);
    return v && v->isInteger() ? v->integer() : otherwise;
}

double fieldNumber(const Record &r, const std::string &name)
{
    const std::optional<paradox::Value> v = fieldValue(r, name);
    return v && v->isNumber() ? v->number() : 0;
}

// Only the first pair of that name is replaced; a later duplicate keeps its old value.
void setField(Record &r, const std::string &name, paradox::Value v)
{
    for (auto &[n, value] : r)
        if (winfs::SameNameNoCase(n, name)) {
            value = std::move(v);
            return;
        }
    r.emplace_back(name, std::move(v));
}

void setFieldIfAbsent(Record &r, const std::string &name, paradox::Value v)
{
    for (const auto &field : r)
        if (winfs::SameNameNoCase(field.first, name))
            return;
    r.emplace_back(name, std::move(v));
}

// The reference points into claim.tables, so a later rowsOf that adds a table can invalidate it.
std::vector<Record> &rowsOf(ClaimDescription &claim, const std::string &file)
{
    auto at = std::find_if(claim.tables.begin(), claim.tables.end(),
                           [&](const auto &t) { return winfs::SameNameNoCase(t.first, file); });
    if (at == claim.tables.end())
        at = claim.tables.insert(claim.tables.end(), {file, {}});
    return at->second;
}

Record *rowWith(std::vector<Record> &rows, const std::string &name, const paradox::Value &v)
{
    for (Record &r : rows)
        if (holds(r, name, v))
            return &r;
    return nullptr;
}

Record *rowWithId(std::vector<Record> &rows, std::int64_t id)
{
    return rowWith(rows, "UniqueTransaction", paradox::Value::integer(id));
}

EstimateDescription *estimateOfType(ClaimDescription &claim, std::int64_t type)
{
    for (EstimateDescription &e : claim.estimates)
        if (holds(e.values, "EstimateType", paradox::Value::integer(type)))
            return &e;
    return nullptr;
}

AreaDescription *areaNamed(EstimateDescription &estimate, const std::string &description)
{
    for (AreaDescription &a : estimate.areas)
        if (fieldText(a.values, "Description") == description)
            return &a;
    return nullptr;
}

double areaRcv(const AreaDescription &area)
{
    double sum = 0;
    for (const Record &line : area.lineItems)
        sum += fieldNumber(line, "RCV");
    // Rounds to cents: a sum of 12.3456 becomes 1234.56, rounds to 1235 and yields 12.35.
    return std::round(sum * 100) / 100;
}

std::string moneyText(double v)
{
    // The commas go in as the digits are copied: no position into the text is computed.
    const std::string digits = text::formatFloat(std::fabs(v), text::FloatStyle::Fixed, 2);
    // With no point in the digits, find gives npos and the minimum makes point the text's length,
    // so grouping runs to the end.
    const std::size_t point = std::min(digits.find('.'), digits.size());
    std::string s;
    // The sign comes from v but is written only if a nonzero digit survived rounding: -0.004 gives
    // "0.00", -0.5 gives "-0.50".
    if (v < 0 && digits.find_first_of("123456789") != std::string::npos)
        s += '-';   // no "-0.00" for an amount that rounds to nothing
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes before each digit whose distance to the point is a multiple of three:
        // "1234567.89" has point 7, commas before i 1 and 4, giving "1,234,567.89".
        if (i > 0 && i < point && (point - i) % 3 == 0)
            s += ',';
        s += digits[i];
    }
    return s;
}

Record *contactWithRole(ClaimDescription &claim, const std::string &role)
{
    // The role is itself a logical field of the phone book, so a contact has the role when that
    // field holds true.
    return rowWith(rowsOf(claim, "LOCALPB.DB"), role, paradox::Value::logical(true));
}

}  // namespace fixture
