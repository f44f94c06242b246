#include "sketch/QKDrawTableSource.h"

#include "platform/db/Table.h"

namespace sketch {

bool TTableBlobSource::Active() const { return m_table.Active(); }

bool TTableBlobSource::Editing() const
{
    const db::TDataSetState state = m_table.State();
    return state == db::TDataSetState::dsEdit || state == db::TDataSetState::dsInsert;
}

void TTableBlobSource::Edit()
{
    if (m_table.State() == db::TDataSetState::dsBrowse)
        m_table.Edit();
}

TQKDrawDataSource::FieldKind TTableBlobSource::KindOfField(std::string_view name) const
{
    const db::TField* field = m_table.FindField(name);
    if (!field)
        return FieldKind::Missing;
    return field->DataType() == db::FieldType::Binary ? FieldKind::Blob : FieldKind::Other;
}

std::string TTableBlobSource::GetBlob(std::string_view name) const
{
    const QByteArray bytes = m_table.FieldByName(name).AsBytes();
    return std::string(bytes.constData(), std::size_t(bytes.size()));
}

void TTableBlobSource::SetBlob(std::string_view name, const std::string& bytes)
{
    m_table.FieldByName(name).SetAsBytes(QByteArray(bytes.data(), qsizetype(bytes.size())));
}

}  // namespace sketch
