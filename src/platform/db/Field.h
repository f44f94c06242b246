// One field of an open dataset, in the shape the application code reads it
// (FieldByName("x").AsInteger()). It shows the value of the dataset's current row; the
// dataset moves it. Null reads as "", 0, False or an invalid date-time, as the platform's
// accessors read it. A text that is not a number throws EDatabaseError when read as one.
#pragma once

#include "platform/db/Variant.h"

#include <string>

namespace db {

class TField {
public:
    explicit TField(FieldDef def) : m_def(std::move(def)) {}

    const std::string &FieldName() const { return m_def.name; }
    FieldType DataType() const { return m_def.type; }
    int Size() const { return m_def.size; }
    const FieldDef &Def() const { return m_def; }

    const Variant &Value() const { return *m_value; }
    bool IsNull() const { return m_value->isNull(); }
    std::string AsString() const { return toText(*m_value); }
    // Throws EDatabaseError when the value is not a whole number within 32 bits.
    int AsInteger() const;
    double AsFloat() const { return toFloat(*m_value); }
    double AsCurrency() const { return toFloat(*m_value); }
    bool AsBoolean() const { return toBool(*m_value); }
    QDateTime AsDateTime() const { return toDateTime(*m_value); }

    // Used by the owning dataset: the value shown from now on. Not owned.
    void show(const Variant *value) { m_value = value ? value : &kNull; }

private:
    static const Variant kNull;
    FieldDef m_def;
    const Variant *m_value = &kNull;
};

} // namespace db
