#include "platform/db/ParadoxTable.h"

#include "platform/db/RecordLock.h"
#include "platform/db/Session.h"
#include "platform/fs/NoCase.h"
#include "platform/text/Cp1252.h"
#include "platform/text/NumberText.h"

#include <QTimeZone>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <thread>

namespace db {

namespace {

constexpr std::int64_t kMsPerDay = 86400000;

std::string bytesText(const QByteArray &b) { return std::string(b.constData(), std::size_t(b.size())); }

} // namespace

FieldType fieldTypeOf(paradox::FieldType type)
{
    using P = paradox::FieldType;
    switch (type) {
    case P::Alpha: return FieldType::Alpha;
    case P::Date: return FieldType::Date;
    case P::Short: return FieldType::Short;
    case P::Long: return FieldType::Long;
    case P::Money: return FieldType::Money;
    case P::Number: return FieldType::Number;
    case P::Logical: return FieldType::Logical;
    case P::Memo: return FieldType::Memo;
    case P::Binary: return FieldType::Binary;
    case P::FormattedMemo: return FieldType::FmtMemo;
    case P::Ole: return FieldType::Ole;
    case P::Graphic: return FieldType::Graphic;
    case P::Time: return FieldType::Time;
    case P::Timestamp: return FieldType::Timestamp;
    case P::AutoInc: return FieldType::AutoInc;
    case P::Bcd: return FieldType::Bcd;
    case P::Bytes: return FieldType::Bytes;
    }
    return FieldType::Bytes;
}

FieldDef fieldDefOf(const paradox::Field &field)
{
    return FieldDef{field.name, fieldTypeOf(field.type), field.size};
}

std::vector<FieldDef> fieldDefsOf(const paradox::TableInfo &info)
{
    std::vector<FieldDef> defs;
    for (const auto &f : info.fields)
        defs.push_back(fieldDefOf(f));
    return defs;
}

Variant variantOf(const paradox::Field &field, const paradox::Value &value, const paradox::Table *table)
{
    using P = paradox::FieldType;
    if (value.isNull())
        return {};
    switch (field.type) {
    case P::Alpha:
        return value.text().empty() ? Variant() : Variant(value.text());
    case P::Bcd:
        return Variant(text::readFloat(value.text()));
    case P::Bytes:
        return Variant(QByteArray(value.text().data(), qsizetype(value.text().size())));
    case P::Short: case P::Long: case P::AutoInc:
        return Variant(value.integer());
    case P::Number: case P::Money:
        return Variant(value.number());
    case P::Logical:
        return Variant(value.logical());
    case P::Date: {
        const auto c = paradox::civilFromDayNumber(value.integer());
        return Variant(QDate(c.year, c.month, c.day));
    }
    case P::Time:
        return Variant(QTime::fromMSecsSinceStartOfDay(int(value.integer())));
    case P::Timestamp: {
        const auto whole = std::int64_t(std::floor(value.number()));
        std::int64_t day = whole / kMsPerDay, inDay = whole % kMsPerDay;
        if (inDay < 0) {
            inDay += kMsPerDay;
            --day;
        }
        const auto c = paradox::civilFromDayNumber(day);
        return Variant(QDateTime(QDate(c.year, c.month, c.day), QTime::fromMSecsSinceStartOfDay(int(inDay)),
                                 QTimeZone::utc()));
    }
    case P::Memo: case P::FormattedMemo: case P::Binary: case P::Ole: case P::Graphic: {
        if (!table)
            return {};
        const int index = table->fieldIndex(field.name);
        std::string bytes = value.isBlobData() ? value.blobData() : table->readBlob(index, value);
        if (bytes.empty())
            return {};
        if (field.type == P::Memo)
            return Variant(std::move(bytes));
        return Variant(QByteArray(bytes.data(), qsizetype(bytes.size())));
    }
    }
    return {};
}

paradox::Value valueOf(const paradox::Field &field, const Variant &value)
{
    using P = paradox::FieldType;
    const Variant v = coerceToField(fieldDefOf(field), value);
    if (v.isNull())
        return {};
    switch (field.type) {
    case P::Alpha: {
        std::string s = v.textValue();
        if (int(s.size()) > field.size)
            s.resize(std::size_t(field.size));
        return s.empty() ? paradox::Value() : paradox::Value::text(std::move(s));
    }
    case P::Bcd: {
        return paradox::Value::text(text::formatFloat(v.floatValue(), text::FloatStyle::Fixed, field.decimals));
    }
    case P::Bytes: {
        std::string s = bytesText(v.bytesValue());
        if (int(s.size()) > field.size)
            s.resize(std::size_t(field.size));
        return paradox::Value::text(std::move(s));
    }
    case P::Short: case P::Long: case P::AutoInc:
        return paradox::Value::integer(v.intValue());
    case P::Number: case P::Money:
        return paradox::Value::number(v.floatValue());
    case P::Logical:
        return paradox::Value::logical(v.boolValue());
    case P::Date: {
        const QDate d = v.dateValue();
        return paradox::Value::integer(paradox::dayNumberFromCivil(d.year(), d.month(), d.day()));
    }
    case P::Time:
        return paradox::Value::integer(v.timeValue().msecsSinceStartOfDay());
    case P::Timestamp: {
        const QDateTime &dt = v.dateTimeValue();
        const QDate d = dt.date();
        const std::int64_t day = paradox::dayNumberFromCivil(d.year(), d.month(), d.day());
        return paradox::Value::number(double(day * kMsPerDay + dt.time().msecsSinceStartOfDay()));
    }
    case P::Memo:
        return v.textValue().empty() ? paradox::Value() : paradox::Value::blobData(v.textValue());
    case P::FormattedMemo: case P::Binary: case P::Ole: case P::Graphic:
        return v.bytesValue().isEmpty() ? paradox::Value() : paradox::Value::blobData(bytesText(v.bytesValue()));
    }
    return {};
}

EDBEngineError engineError(const paradox::Error &error)
{
    using K = paradox::Error::Kind;
    EngineError code = EngineError::General;
    switch (error.kind()) {
    case K::NotFound: code = EngineError::NotFound; break;
    case K::KeyViolation: code = EngineError::KeyViolation; break;
    case K::Locked: code = EngineError::TableInUse; break;
    case K::FileExists: code = EngineError::FileExists; break;
    default: break;
    }
    return EDBEngineError(code, error.what());
}

std::unique_ptr<paradox::TableWriter> openWriter(const std::string &dbPath)
{
    for (int attempt = 0;; ++attempt) {
        try {
            return std::make_unique<paradox::TableWriter>(dbPath);
        } catch (const paradox::Error &e) {
            if (e.kind() != paradox::Error::Kind::Locked || attempt >= 40)
                throw engineError(e);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

std::string findTableFile(const std::string &folder, const std::string &name)
{
    std::string file = text::cp1252ToUtf8(name);
    for (char &c : file) {
        if (c == '\\')
            c = '/';
    }
    if (std::filesystem::path(file).extension().empty())
        file += ".db";
    const auto found = winfs::ResolveNoCase(folder.empty() ? std::string(".") : folder, file);
    if (!found || !std::filesystem::is_regular_file(*found))
        return {};
    return found->string();
}

// --- ParadoxTable ---

ParadoxTable::ParadoxTable(std::string dbPath) : m_path(std::move(dbPath))
{
    try {
        const paradox::Table t(m_path);
        m_fields = fieldDefsOf(t.info());
        m_keyCount = t.info().keyFieldCount;
    } catch (const paradox::Error &e) {
        throw engineError(e);
    }
    m_name = text::utf8ToCp1252(std::filesystem::path(m_path).filename().string());
}

namespace {

class ParadoxCursor : public RowCursor {
public:
    explicit ParadoxCursor(const std::string &path)
        : m_table(path), m_cursor(m_table.rows(paradox::Table::Order::PrimaryKey)) {}
    bool next(Row &row) override
    {
        try {
            paradox::Row raw;
            if (!m_cursor.next(raw))
                return false;
            const auto &fields = m_table.info().fields;
            row.resize(fields.size());
            for (std::size_t i = 0; i < fields.size(); ++i)
                row[i] = variantOf(fields[i], raw[i], &m_table);
            return true;
        } catch (const paradox::Error &e) {
            throw engineError(e);
        }
    }

private:
    paradox::Table m_table;
    paradox::Table::Cursor m_cursor;
};

} // namespace

std::unique_ptr<RowCursor> ParadoxTable::scan() const
{
    try {
        return std::make_unique<ParadoxCursor>(m_path);
    } catch (const paradox::Error &e) {
        throw engineError(e);
    }
}

paradox::Row ParadoxTable::toStored(const paradox::Table &table, const Row &row, const paradox::Row *old) const
{
    const auto &fields = table.info().fields;
    if (row.size() != fields.size())
        throw EDatabaseError("Row does not fit table " + m_name);
    paradox::Row out(fields.size());
    for (std::size_t i = 0; i < fields.size(); ++i) {
        // An autoincrement number is given once and never changed.
        if (old && fields[i].type == paradox::FieldType::AutoInc)
            out[i] = (*old)[i];
        else
            out[i] = valueOf(fields[i], row[i]);
    }
    return out;
}

std::size_t ParadoxTable::locate(const paradox::TableWriter &writer, const Row &current) const
{
    const paradox::Table &t = writer.table();
    const auto &fields = t.info().fields;
    if (m_keyCount > 0) {
        paradox::Row key(fields.size());
        for (int i = 0; i < m_keyCount; ++i)
            key[std::size_t(i)] = valueOf(fields[std::size_t(i)], current[std::size_t(i)]);
        if (auto pos = writer.find(key))
            return *pos;
    } else {
        auto cursor = t.rows(paradox::Table::Order::PrimaryKey);
        paradox::Row raw;
        for (std::size_t pos = 0; cursor.next(raw); ++pos) {
            Row row(fields.size());
            for (std::size_t i = 0; i < fields.size(); ++i)
                row[i] = variantOf(fields[i], raw[i], &t);
            if (sameRow(*this, row, current))
                return pos;
        }
    }
    throw EDBEngineError(EngineError::NotFound, "Record not found in table " + m_name);
}

void ParadoxTable::insertRow(const Row &row)
{
    try {
        auto writer = openWriter(m_path);
        writer->insert(toStored(writer->table(), row, nullptr));
    } catch (const paradox::Error &e) {
        throw engineError(e);
    }
}

void ParadoxTable::updateRow(const Row &current, const Row &replacement)
{
    try {
        auto writer = openWriter(m_path);
        const std::size_t pos = locate(*writer, current);
        RecordLock lock;
        lock.acquire(m_path, lockKey(m_fields, m_keyCount, current));
        const paradox::Row old = writer->table().row(pos);
        writer->update(pos, toStored(writer->table(), replacement, &old));
    } catch (const paradox::Error &e) {
        throw engineError(e);
    }
}

void ParadoxTable::deleteRow(const Row &current)
{
    try {
        auto writer = openWriter(m_path);
        const std::size_t pos = locate(*writer, current);
        RecordLock lock;
        lock.acquire(m_path, lockKey(m_fields, m_keyCount, current));
        writer->remove(pos);
    } catch (const paradox::Error &e) {
        throw engineError(e);
    }
}

TableResolver databaseResolver(const std::string &databaseName)
{
    return [databaseName](const std::string &name) -> std::shared_ptr<TableSource> {
        const TableName split = splitTableName(name);
        const std::string folder = Session().DatabaseFolder(split.alias.empty() ? databaseName : split.alias);
        const std::string file = findTableFile(folder, split.table);
        if (file.empty())
            return nullptr;
        return std::make_shared<ParadoxTable>(file);
    };
}

} // namespace db
