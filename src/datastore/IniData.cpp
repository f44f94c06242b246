#include "datastore/IniData.h"

#include "datastore/TableGuards.h"
#include "platform/db/Table.h"
#include "platform/text/NumberText.h"

TIniData::TIniData(const std::string &DatabaseFolder) : m_table(std::make_unique<db::TTable>())
{
    m_table->SetDatabaseName(DatabaseFolder);
    m_table->SetTableName("INIData.db");
    CopyEmptyClaimComponent(DatabaseFolder, "INIData.*");
}

TIniData::~TIniData()
{
    try {
        Close();
    } catch (...) {
        // The box has been shown; a destructor must not throw.
    }
}

void TIniData::Open()
{
    if (OpenTableGuarded(m_table.get(), kMsgGeneralDatabaseException))
        RaiseSilentDatabaseError();
}

void TIniData::Close()
{
    if (!m_table->Active())
        return;
    if (IsTableEditing(*m_table) && PostTableGuarded(m_table.get(), kMsgGeneralDatabaseException))
        RaiseSilentDatabaseError();
    if (CloseTableGuarded(m_table.get(), kMsgGeneralDatabaseException))
        RaiseSilentDatabaseError();
}

std::string TIniData::ReadString(const std::string &Group, const std::string &Item, const std::string &Default)
{
    if (!m_table->Active())
        return Default;
    try {
        if (!m_table->FindKey({Group, Item}))
            return Default;
        return m_table->FieldByName("Data").AsString();
    } catch (const std::exception &) {
        return Default;
    }
}

int TIniData::ReadInteger(const std::string &Group, const std::string &Item, int Default)
{
    if (!m_table->Active())
        return Default;
    try {
        if (!m_table->FindKey({Group, Item}))
            return Default;
        return text::parseInt(m_table->FieldByName("Data").AsString()).value_or(Default);
    } catch (const std::exception &) {
        return Default;
    }
}

bool TIniData::WriteInteger(const std::string &Group, const std::string &Item, int Value)
{
    bool result = false;
    if (m_table->Active()) {
        try {
            if (!m_table->FindKey({Group, Item})) {
                if (AppendTableGuarded(m_table.get(), kMsgGeneralDatabaseException))
                    RaiseSilentDatabaseError();
                m_table->FieldByName("Group").SetAsString(Group);
                m_table->FieldByName("Item").SetAsString(Item);
            } else if (EditTableGuarded(m_table.get(), kMsgGeneralDatabaseException)) {
                RaiseSilentDatabaseError();
            }
            m_table->FieldByName("Data").SetAsString(std::to_string(Value));
            result = true;
        } catch (const std::exception &) {
            result = false;
        }
    }
    if (PostTableGuarded(m_table.get(), kMsgGeneralDatabaseException))
        RaiseSilentDatabaseError();
    return result;
}

bool WriteIniDataInteger(const std::string &DatabaseFolder, const std::string &Group, const std::string &Item, int Value)
{
    try {
        TIniData data(DatabaseFolder);
        data.Open();
        const bool result = data.WriteInteger(Group, Item, Value);
        data.Close();
        return result;
    } catch (const std::exception &) {
        return false;
    }
}

int ReadIniDataInteger(const std::string &DatabaseFolder, const std::string &Group, const std::string &Item, int Default)
{
    try {
        TIniData data(DatabaseFolder);
        data.Open();
        const int result = data.ReadInteger(Group, Item, Default);
        data.Close();
        return result;
    } catch (const std::exception &) {
        return Default;
    }
}
