#include "platform/db/Field.h"

#include "platform/db/DbError.h"

#include <fstream>
#include <iterator>
#include <sstream>

namespace db {

const Variant TField::kNull;

int TField::AsInteger() const
{
    const std::int64_t i = toInt(Value());
    if (i > 2147483647 || i < -2147483647 - 1)
        throw EDatabaseError(std::to_string(i) + " is not a valid integer value for field '"
                             + m_def.name + "'");
    return int(i);
}

QByteArray TField::AsBytes() const
{
    const Variant &v = Value();
    switch (v.kind()) {
    case Variant::Kind::Null: return {};
    case Variant::Kind::Bytes: return v.bytesValue();
    case Variant::Kind::Text: return QByteArray(v.textValue().data(), qsizetype(v.textValue().size()));
    default: {
        const std::string s = toText(v);
        return QByteArray(s.data(), qsizetype(s.size()));
    }
    }
}

void TField::SetValue(const Variant &value)
{
    if (!m_owner)
        throw EDatabaseError("Field '" + m_def.name + "' cannot be modified");
    m_owner->setFieldValue(m_index, value);
}

void TField::SetAsBytes(const QByteArray &value)
{
    if (kindFor(m_def.type) == Variant::Kind::Text)
        SetValue(Variant(std::string(value.constData(), std::size_t(value.size()))));
    else
        SetValue(Variant(value));
}

void TField::SaveToStream(std::ostream &out) const
{
    const QByteArray bytes = AsBytes();
    out.write(bytes.constData(), std::streamsize(bytes.size()));
}

void TField::LoadFromStream(std::istream &in)
{
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    SetAsBytes(QByteArray(bytes.data(), qsizetype(bytes.size())));
}

void TField::SaveToFile(const std::string &path) const
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (out)
        SaveToStream(out);
    if (!out || !out.flush())
        throw EDatabaseError("Cannot write file " + path);
}

void TField::LoadFromFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw EDatabaseError("Cannot open file " + path);
    LoadFromStream(in);
}

} // namespace db
