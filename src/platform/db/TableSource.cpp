#include "platform/db/TableSource.h"

namespace db {

namespace {
char lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }
} // namespace

bool sameNameNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

int TableSource::fieldIndex(std::string_view name) const
{
    const auto &defs = fields();
    for (std::size_t i = 0; i < defs.size(); ++i) {
        if (sameNameNoCase(defs[i].name, name))
            return int(i);
    }
    return -1;
}

bool sameRow(const TableSource &table, const Row &a, const Row &b)
{
    const std::size_t n = table.keyFieldCount() > 0 ? std::size_t(table.keyFieldCount()) : a.size();
    if (a.size() < n || b.size() < n)
        return false;
    for (std::size_t i = 0; i < n; ++i) {
        if (!(a[i] == b[i]))
            return false;
    }
    return table.keyFieldCount() > 0 || a.size() == b.size();
}

TableName splitTableName(std::string_view name)
{
    TableName result;
    if (name.size() > 1 && name[0] == ':') {
        const auto end = name.find(':', 1);
        if (end != std::string_view::npos) {
            result.alias = std::string(name.substr(1, end - 1));
            name.remove_prefix(end + 1);
        }
    }
    if (name.size() > 3 && sameNameNoCase(name.substr(name.size() - 3), ".db"))
        name.remove_suffix(3);
    result.table = std::string(name);
    return result;
}

} // namespace db
