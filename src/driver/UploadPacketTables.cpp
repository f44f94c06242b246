#include "driver/UploadPacketTables.h"

#include "datastore/TableGuards.h"
#include "driver/FieldText.h"
#include "driver/PrintListHost.h"
#include "platform/db/Table.h"
#include "platform/text/Ascii.h"
#include "printbase/Common.h"
#include "printbase/QUEPrint.h"

#include <memory>

namespace driver {

namespace {

constexpr int kIdent = kMsgGeneralDatabaseException;

TGuardedTable openTable(const std::string &Folder, const std::string &Name)
{
    return TGuardedTable(OpenTableOrAbort(Folder, Name, kIdent, true));
}

}  // namespace

TClaimUploadPacketSource::TClaimUploadPacketSource(const TPrintListHost &Host, db::TTable &ClaimsRow,
                                                   std::string ClaimFolder)
    : m_host(Host), m_claims(ClaimsRow), m_claimFolder(std::move(ClaimFolder))
{
}

std::vector<PrintListForm> TClaimUploadPacketSource::printListForms()
{
    std::vector<PrintListForm> forms;
    const int count = m_host.PrintListCount();
    for (int i = 0; i < count; ++i) {
        if (const TForm_QUEPrint *form = m_host.PrintListForm(i))
            forms.push_back({m_host.PrintListCaption(i), form->Id});
    }
    return forms;
}

UploadClaimValues TClaimUploadPacketSource::claimValues()
{
    UploadClaimValues values;
    values.ICCPolicy = text::upperAscii(fieldText(m_claims, "TypeOfPolicy")).starts_with("ICC");
    const auto person = [&](const std::string &Who) {
        std::string name;
        FormatPersonName(fieldText(m_claims, Who + " First Name"), fieldText(m_claims, Who + " Initial"),
                         fieldText(m_claims, Who + " Last Name"), false, name);
        return name;
    };
    values.PrimaryInsured = person("Primary Ins");
    values.SecondaryInsured = person("Secondary Ins");
    GetMemoLine(common::FieldValue{common::FieldKind::Memo, fieldText(m_claims, "Lstreet"), false}, 0,
                values.LossStreetFirstLine);
    values.LossCity = fieldText(m_claims, "LCity");
    values.LossState = fieldText(m_claims, "LState");
    values.LossZip = fieldText(m_claims, "LZip");
    values.DateOfLoss = fieldText(m_claims, "DateOfLoss");
    values.Mortgagee1 = fieldText(m_claims, "Mortgagee1");
    values.Mortgagee2 = fieldText(m_claims, "Mortgagee2");
    return values;
}

std::optional<std::vector<UploadFormItem>> TClaimUploadPacketSource::formItems(int FormId)
{
    TGuardedTable forms = openTable(m_claimFolder, "Form.db");
    forms->SetFilter("UniqueTransaction = " + std::to_string(FormId));
    forms->SetFiltered(true);
    forms->First();
    if (forms->Eof()) {
        forms.close(kIdent);
        return std::nullopt;
    }
    const int formKey = forms->FieldByName("UniqueTransaction").AsInteger();

    std::vector<UploadFormItem> items;
    TGuardedTable rows = openTable(m_claimFolder, "FormItem.db");
    rows->SetFilter("Index = " + std::to_string(formKey));
    rows->SetFiltered(true);
    for (rows->First(); !rows->Eof(); rows->Next()) {
        items.push_back({fieldText(*rows, "Prompt"), fieldText(*rows, "Text"), fieldText(*rows, "ItemName"),
                         rows->FieldByName("ItemType").AsInteger()});
    }
    rows.close(kIdent);
    forms.close(kIdent);
    return items;
}

}  // namespace driver
