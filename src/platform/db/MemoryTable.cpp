#include "platform/db/MemoryTable.h"

#include <algorithm>

namespace db {

namespace {

class MemoryCursor : public RowCursor {
public:
    explicit MemoryCursor(const std::vector<Row> &rows) : m_rows(rows) {}
    bool next(Row &row) override
    {
        if (m_next >= m_rows.size())
            return false;
        row = m_rows[m_next++];
        return true;
    }

private:
    const std::vector<Row> &m_rows;
    std::size_t m_next = 0;
};

} // namespace

MemoryTable::MemoryTable(std::string name, std::vector<FieldDef> fields, int keyFieldCount)
    : m_name(std::move(name)), m_fields(std::move(fields)), m_keyFieldCount(keyFieldCount)
{
    if (keyFieldCount < 0 || std::size_t(keyFieldCount) > m_fields.size())
        throw EDatabaseError("Table " + m_name + ": more key fields than fields");
}

std::unique_ptr<RowCursor> MemoryTable::scan() const
{
    return std::make_unique<MemoryCursor>(m_rows);
}

void MemoryTable::checkWritable() const
{
    if (m_failWrites)
        throw EDBEngineError(*m_failWrites, "Table " + m_name + " cannot be written");
}

Row MemoryTable::normalized(const Row &row) const
{
    if (row.size() != m_fields.size())
        throw EDatabaseError("Table " + m_name + ": a row of " + std::to_string(row.size())
                             + " values for " + std::to_string(m_fields.size()) + " fields");
    Row out(row.size());
    for (std::size_t i = 0; i < row.size(); ++i)
        out[i] = coerceToField(m_fields[i], row[i]);
    return out;
}

bool MemoryTable::keyLess(const Row &a, const Row &b) const
{
    for (int i = 0; i < m_keyFieldCount; ++i) {
        if (const int c = compareValues(a[std::size_t(i)], b[std::size_t(i)]))
            return c < 0;
    }
    return false;
}

// The first row at or after the place of `row`'s key (keyed tables only).
std::size_t MemoryTable::keyPosition(const Row &row) const
{
    const auto at = std::lower_bound(m_rows.begin(), m_rows.end(), row,
                                     [this](const Row &a, const Row &b) { return keyLess(a, b); });
    return std::size_t(at - m_rows.begin());
}

std::size_t MemoryTable::find(const Row &current) const
{
    if (m_keyFieldCount > 0) {
        const std::size_t at = keyPosition(current);
        if (at < m_rows.size() && sameRow(*this, m_rows[at], current))
            return at;
    } else {
        for (std::size_t i = 0; i < m_rows.size(); ++i) {
            if (sameRow(*this, m_rows[i], current))
                return i;
        }
    }
    throw EDBEngineError(EngineError::NotFound, "Record not found in table " + m_name);
}

// Puts `row` at its key position; `skip` is a row being replaced, which may keep its key.
void MemoryTable::place(Row row, std::optional<std::size_t> skip)
{
    if (m_keyFieldCount == 0) {
        if (skip)
            m_rows[*skip] = std::move(row);
        else
            m_rows.push_back(std::move(row));
        return;
    }
    const std::size_t at = keyPosition(row);
    if (at < m_rows.size() && at != skip && sameRow(*this, m_rows[at], row))
        throw EDBEngineError(EngineError::KeyViolation, "Key violation in table " + m_name);
    if (skip && (*skip == at || *skip + 1 == at)) {
        m_rows[*skip] = std::move(row);   // the key kept its place
        return;
    }
    if (skip) {
        m_rows.erase(m_rows.begin() + std::ptrdiff_t(*skip));
        m_rows.insert(m_rows.begin() + std::ptrdiff_t(at > *skip ? at - 1 : at), std::move(row));
        return;
    }
    m_rows.insert(m_rows.begin() + std::ptrdiff_t(at), std::move(row));
}

void MemoryTable::insertRow(const Row &row)
{
    checkWritable();
    Row out = normalized(row);
    std::int64_t nextAutoInc = m_nextAutoInc;
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (m_fields[i].type != FieldType::AutoInc)
            continue;
        if (out[i].isNull())
            out[i] = Variant(nextAutoInc);
        nextAutoInc = std::max(nextAutoInc, out[i].intValue() + 1);
    }
    place(std::move(out), std::nullopt);
    m_nextAutoInc = nextAutoInc;
}

void MemoryTable::updateRow(const Row &current, const Row &replacement)
{
    checkWritable();
    const std::size_t at = find(current);
    Row out = normalized(replacement);
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (m_fields[i].type == FieldType::AutoInc && !(out[i] == m_rows[at][i]))
            throw EDBEngineError(EngineError::ReadOnly,
                                 "Field '" + m_fields[i].name + "' cannot be modified");
    }
    place(std::move(out), at);
}

void MemoryTable::deleteRow(const Row &current)
{
    checkWritable();
    m_rows.erase(m_rows.begin() + std::ptrdiff_t(find(current)));
}

} // namespace db
