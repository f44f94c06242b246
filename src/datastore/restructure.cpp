#include "datastore/restructure.h"

#include <algorithm>

#include "platform/db/DbError.h"
#include "platform/db/Table.h"
#include "platform/db/TableSource.h"
#include "platform/paradox/Error.h"
#include "platform/paradox/TableSpec.h"
#include "platform/paradox/TableWriter.h"

namespace restructure {
namespace {

using paradox::FieldType;

void checkOpen(const db::TTable &t)
{
    if (!t.Active())
        throw db::EDatabaseError("Table must be opened to restructure");
    if (!t.Exclusive())
        throw db::EDatabaseError("Table must be opened exclusively to restructure");
}

void checkAlterable(const db::TTable &t)
{
    // Only Paradox tables exist here; anything that is not a .db file is refused.
    const std::string &p = t.FilePath();
    const bool paradoxFile = p.size() >= 3 && db::sameNameNoCase(p.substr(p.size() - 3), ".db");
    if (!paradoxFile)
        throw db::EDatabaseError("Field altering can only occur on Paradox or dBASE tables");
}

// Closes the table, rewrites it and opens it again; the re-open happens also when the
// rewrite fails, whose error then passes on.
void rewrite(db::TTable &t, const std::vector<paradox::FieldChange> &fields, int keyCount)
{
    const std::string path = t.FilePath();
    t.Close();
    std::exception_ptr failure;
    try {
        paradox::TableWriter w(path);
        w.restructure(fields, keyCount);
    } catch (...) {
        failure = std::current_exception();
    }
    t.Open();
    if (failure)
        std::rethrow_exception(failure);
}

std::vector<paradox::Field> currentFields(const db::TTable &t)
{
    return paradox::Table(t.FilePath()).info().fields;
}

int currentKeyCount(const db::TTable &t)
{
    return paradox::Table(t.FilePath()).info().keyFieldCount;
}

paradox::Field applySpec(paradox::Field f, const FieldSpec &desc)
{
    if (!desc.Name.empty())
        f.name = desc.Name.substr(0, 31);
    FieldSpec cur = specFromField(f);
    if (desc.FieldType != 0) {
        // A new type brings its own subtype: number over money means a plain number.
        cur.FieldType = desc.FieldType;
        cur.SubType = desc.SubType;
    } else if (desc.SubType != 0) {
        cur.SubType = desc.SubType;
    }
    if (desc.Units1 != 0)
        cur.Units1 = desc.Units1;
    if (desc.Units2 != 0)
        cur.Units2 = desc.Units2;
    cur.Name = f.name;
    return fieldFromSpec(cur);
}

}  // namespace

paradox::Field fieldFromSpec(const FieldSpec &s)
{
    const std::string name = s.Name.substr(0, 31);
    switch (s.FieldType) {
    case 1: return paradox::makeField(name, FieldType::Alpha, s.Units1);
    case 2: return paradox::makeField(name, FieldType::Date);
    case 3:
        if (s.SubType == 23)
            return paradox::makeField(name, FieldType::Binary, s.Units1);
        if (s.SubType == 25)
            return paradox::makeField(name, FieldType::Graphic, s.Units1);
        return paradox::makeField(name, FieldType::Memo, std::max<int>(1, s.Units1));
    case 4: return paradox::makeField(name, FieldType::Logical);
    case 5: return paradox::makeField(name, FieldType::Short);
    case 6: return paradox::makeField(name, s.SubType == 29 ? FieldType::AutoInc : FieldType::Long);
    case 7: return paradox::makeField(name, s.SubType == 21 ? FieldType::Money : FieldType::Number);
    default:
        throw db::EDatabaseError("Unknown field type for " + name);
    }
}

FieldSpec specFromField(const paradox::Field &f)
{
    FieldSpec s;
    s.Name = f.name;
    switch (f.type) {
    case FieldType::Alpha: s.FieldType = 1; s.Units1 = std::int16_t(f.size); break;
    case FieldType::Date: s.FieldType = 2; break;
    case FieldType::Memo:
    case FieldType::FormattedMemo: s.FieldType = 3; s.SubType = 22; s.Units1 = std::int16_t(f.size - 10); break;
    case FieldType::Binary:
    case FieldType::Ole: s.FieldType = 3; s.SubType = 23; s.Units1 = std::int16_t(f.size - 10); break;
    case FieldType::Graphic: s.FieldType = 3; s.SubType = 25; s.Units1 = std::int16_t(f.size - 10); break;
    case FieldType::Logical: s.FieldType = 4; break;
    case FieldType::Short: s.FieldType = 5; break;
    case FieldType::Long: s.FieldType = 6; break;
    case FieldType::AutoInc: s.FieldType = 6; s.SubType = 29; break;
    case FieldType::Number: s.FieldType = 7; break;
    case FieldType::Money: s.FieldType = 7; s.SubType = 21; break;
    default: s.FieldType = 0; break;   // kept as it is by the change routines
    }
    return s;
}

void AddFields(db::TTable &Table, const std::vector<FieldSpec> &Specs)
{
    checkOpen(Table);
    const std::vector<paradox::Field> fields = currentFields(Table);
    std::vector<paradox::FieldChange> changes;
    for (std::size_t i = 0; i < fields.size(); ++i)
        changes.push_back({int(i), fields[i]});
    bool appended = false;
    for (const FieldSpec &s : Specs) {
        const bool known = std::any_of(changes.begin(), changes.end(), [&](const paradox::FieldChange &c) {
            return db::sameNameNoCase(c.field.name, s.Name.substr(0, 31));
        });
        if (known)
            continue;
        changes.push_back({-1, fieldFromSpec(s)});
        appended = true;
    }
    if (!appended)
        return;
    const std::string path = Table.FilePath();
    Table.Close();
    try {
        {
            paradox::TableWriter w(path);
            w.restructure(changes);
        }
        Table.Open();
    } catch (const std::exception &e) {
        throw db::EDatabaseError(e.what());
    }
}

void DeleteField(db::TTable &Table, const std::string &FieldName)
{
    checkOpen(Table);
    const std::vector<paradox::Field> fields = currentFields(Table);
    int keyCount = currentKeyCount(Table);
    int drop = -1;
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (db::sameNameNoCase(fields[i].name, FieldName)) {
            drop = int(i);
            break;
        }
    if (drop < 0)
        return;
    std::vector<paradox::FieldChange> changes;
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (int(i) != drop)
            changes.push_back({int(i), fields[i]});
    if (drop < keyCount)
        keyCount = drop;   // a key cannot skip a field: the key ends before the dropped one
    rewrite(Table, changes, keyCount);
}

void ChangeFields(db::TTable &Table, const std::vector<FieldChange> &Changes)
{
    checkOpen(Table);
    checkAlterable(Table);
    const std::vector<paradox::Field> fields = currentFields(Table);
    std::vector<paradox::FieldChange> changes;
    for (std::size_t i = 0; i < fields.size(); ++i)
        changes.push_back({int(i), fields[i]});
    for (const FieldChange &c : Changes) {
        if (!c.Field)
            throw db::EDatabaseError("No field given to restructure");
        const int idx = c.Field->Index();
        if (idx < 0 || idx >= int(changes.size()))
            throw db::EDatabaseError("Field index out of range");
        changes[idx].field = applySpec(changes[idx].field, c.Desc);
    }
    rewrite(Table, changes, -1);
}

void ChangeField(db::TTable &Table, db::TField &Field, const FieldSpec &Desc)
{
    ChangeFields(Table, {FieldChange{&Field, Desc}});
}

}  // namespace restructure
