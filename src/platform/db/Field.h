// One field of an open dataset, in the shape the application code reads and writes it
// (FieldByName("x").AsInteger(), FieldByName("x").SetAsString("y")). It shows the value of the
// dataset's current row; the dataset moves it. Null reads as "", 0, False or an invalid
// date-time, as the platform's accessors read it. A text that is not a number throws
// EDatabaseError when read as one.
//
// A field of a dataset that can be written has an owner (a TTable): reads ask the owner, so a
// blob is read from the file only when it is used, and writes go to the owner's record buffer,
// which refuses them unless the dataset is in edit or insert state. Fields of a query result
// have no owner and refuse writes.
#pragma once

#include "platform/db/Variant.h"

#include <iosfwd>
#include <string>

namespace db {

// What a field needs of the dataset that owns it.
class FieldOwner {
public:
    virtual ~FieldOwner() = default;
    virtual const Variant &fieldValue(int index) = 0;
    // Throws EDatabaseError when the dataset is not in edit or insert state or the field
    // cannot be modified; the value is converted to the field's kind first.
    virtual void setFieldValue(int index, const Variant &value) = 0;
    virtual bool fieldCanModify(int index) const = 0;
};

class TField {
public:
    explicit TField(FieldDef def, FieldOwner *owner = nullptr, int index = -1)
        : m_def(std::move(def)), m_owner(owner), m_index(index) {}

    const std::string &FieldName() const { return m_def.name; }
    FieldType DataType() const { return m_def.type; }
    int Size() const { return m_def.size; }
    int Index() const { return m_index; }
    const FieldDef &Def() const { return m_def; }

    const Variant &Value() const { return m_owner ? m_owner->fieldValue(m_index) : *m_value; }
    bool IsNull() const { return Value().isNull(); }
    std::string AsString() const { return toText(Value()); }
    // Throws EDatabaseError when the value is not a whole number within 32 bits.
    int AsInteger() const;
    double AsFloat() const { return toFloat(Value()); }
    double AsCurrency() const { return toFloat(Value()); }
    bool AsBoolean() const { return toBool(Value()); }
    QDateTime AsDateTime() const { return toDateTime(Value()); }
    // The bytes of a blob or bytes field (a memo's cp1252 text); empty for null.
    QByteArray AsBytes() const;

    // False for autoincrement fields, fields of a read-only dataset and query results.
    bool CanModify() const { return m_owner && m_owner->fieldCanModify(m_index); }
    // Assignments; each converts as coerceToField does and throws EDatabaseError when the
    // dataset is not being edited or the value does not fit.
    void SetValue(const Variant &value);
    void SetAsString(const std::string &value) { SetValue(Variant(value)); }
    void SetAsInteger(int value) { SetValue(Variant(value)); }
    void SetAsFloat(double value) { SetValue(Variant(value)); }
    void SetAsCurrency(double value) { SetValue(Variant(value)); }
    void SetAsBoolean(bool value) { SetValue(Variant(value)); }
    void SetAsDateTime(const QDateTime &value) { SetValue(Variant(value)); }
    void SetAsBytes(const QByteArray &value);
    void Clear() { SetValue(Variant()); }

    // Blob contents as streams and files. Load replaces the whole value.
    void SaveToStream(std::ostream &out) const;
    void LoadFromStream(std::istream &in);
    // Throw EDatabaseError naming the file when it cannot be written or read.
    void SaveToFile(const std::string &path) const;
    void LoadFromFile(const std::string &path);

    // Used by an owner-less dataset: the value shown from now on. Not owned.
    void show(const Variant *value) { m_value = value ? value : &kNull; }

private:
    static const Variant kNull;
    FieldDef m_def;
    FieldOwner *m_owner = nullptr;
    int m_index = -1;
    const Variant *m_value = &kNull;
};

} // namespace db
