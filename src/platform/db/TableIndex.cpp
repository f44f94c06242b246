// Index changes of an exclusively opened table: the table's writer (held while it is open)
// rewrites the files, then the dataset reads its structure and rows again.
#include "platform/db/ParadoxTable.h"
#include "platform/db/Table.h"
#include "platform/paradox/Table.h"
#include "platform/paradox/TableWriter.h"

#include <algorithm>

namespace db {

namespace {

std::vector<std::string> splitFields(const std::string &fields)
{
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start <= fields.size()) {
        std::size_t end = fields.find(';', start);
        if (end == std::string::npos)
            end = fields.size();
        std::string part = fields.substr(start, end - start);
        const auto first = part.find_first_not_of(' ');
        const auto last = part.find_last_not_of(' ');
        part = first == std::string::npos ? std::string() : part.substr(first, last - first + 1);
        if (!part.empty())
            out.push_back(part);
        start = end + 1;
    }
    return out;
}

} // namespace

void TTable::reloadStructure()
{
    try {
        m_table = std::make_unique<paradox::Table>(m_path);
    } catch (const paradox::Error &e) {
        throw engineError(e);
    }
    forgetIndexes();
    m_defs = fieldDefsOf(m_table->info());
    m_keyCount = m_table->info().keyFieldCount;
    makeFields();
    // The current index may be the one that went.
    const auto names = IndexNames();
    if (!m_indexName.empty()
        && std::none_of(names.begin(), names.end(), [&](const std::string &n) { return sameNameNoCase(n, m_indexName); }))
        m_indexName.clear();
    m_range.reset();
    load(std::move(m_table));
    First();
}

std::vector<TIndexDef> TTable::IndexDefs() const
{
    checkActive();
    std::vector<TIndexDef> defs;
    if (m_keyCount > 0) {
        TIndexDef primary;
        primary.Options.Primary = true;
        primary.Options.Unique = true;
        for (int i = 0; i < m_keyCount; ++i)
            primary.Fields.push_back(m_defs[std::size_t(i)].name);
        defs.push_back(std::move(primary));
    }
    try {
        for (const paradox::IndexInfo &i : m_table->secondaryIndexes()) {
            TIndexDef d;
            d.Name = i.name;
            d.Fields = i.fields;
            d.Options.CaseInsensitive = i.caseInsensitive;
            defs.push_back(std::move(d));
        }
    } catch (const paradox::Error &e) {
        throw engineError(e);
    }
    return defs;
}

void TTable::AddIndex(const std::string &Name, const std::string &Fields, TIndexOptions Options)
{
    checkBrowseMode();
    if (!m_exclusiveWriter)
        throw EDatabaseError("Table must be opened exclusively to change its indexes: " + m_tableName);
    const std::vector<std::string> names = splitFields(Fields);
    if (names.empty())
        throw EDatabaseError("No fields given for the index of " + m_tableName);
    try {
        if (Options.Primary) {
            if (m_keyCount > 0)
                throw EDatabaseError("Table " + m_tableName + " already has a primary index");
            if (Options.Descending || Options.CaseInsensitive)
                throw EDatabaseError("A primary index orders ascending by the table's sort order");
            const auto &fields = m_exclusiveWriter->info().fields;
            if (names.size() > fields.size())
                throw EDatabaseError("Too many fields for the primary index of " + m_tableName);
            for (std::size_t i = 0; i < names.size(); ++i)
                if (!sameNameNoCase(fields[i].name, names[i]))
                    throw EDatabaseError("The fields of a primary index must be the leading fields of " + m_tableName);
            std::vector<paradox::FieldChange> same;
            for (std::size_t i = 0; i < fields.size(); ++i)
                same.push_back({int(i), fields[i]});
            m_exclusiveWriter->restructure(same, int(names.size()));
        } else {
            if (Options.Descending)
                throw EDatabaseError("Descending indexes are not supported: " + Name);
            paradox::IndexSpec desc;
            desc.name = Name;
            desc.fields = names;
            desc.caseInsensitive = Options.CaseInsensitive;
            desc.unique = Options.Unique;
            m_exclusiveWriter->addSecondaryIndex(desc);
        }
    } catch (const paradox::Error &e) {
        reloadStructure();
        throw engineError(e);
    }
    reloadStructure();
}

void TTable::DeleteIndex(const std::string &Name)
{
    checkBrowseMode();
    if (!m_exclusiveWriter)
        throw EDatabaseError("Table must be opened exclusively to change its indexes: " + m_tableName);
    const auto names = IndexNames();
    if (std::none_of(names.begin(), names.end(), [&](const std::string &n) { return sameNameNoCase(n, Name); }))
        throw EDatabaseError("Index not found: " + Name + " (table " + m_tableName + ")");
    try {
        m_exclusiveWriter->dropSecondaryIndex(Name);
    } catch (const paradox::Error &e) {
        reloadStructure();
        throw engineError(e);
    }
    reloadStructure();
}

} // namespace db
