// The upload packet's view of the mounted claim: the print list's forms from the print screen,
// the claims row, and the fill-in forms' items from the claim folder's "Form.db" and
// "FormItem.db", each opened guarded for the one form asked for and closed again.
// UI thread only.
#pragma once

#include "driver/UploadPacket.h"

#include <string>

class TPrintListHost;
namespace db {
class TTable;
}

namespace driver {

class TClaimUploadPacketSource : public UploadPacketSource {
public:
    // ClaimsRow: the open claims table standing on the claim's row. ClaimFolder: where
    // "Form.db" and "FormItem.db" are. Both, and Host, must outlive the source.
    TClaimUploadPacketSource(const TPrintListHost &Host, db::TTable &ClaimsRow, std::string ClaimFolder);

    std::vector<PrintListForm> printListForms() override;
    UploadClaimValues claimValues() override;
    // A guarded open that fails has shown its box and raises the silent database error.
    std::optional<std::vector<UploadFormItem>> formItems(int FormId) override;

private:
    const TPrintListHost &m_host;
    db::TTable &m_claims;
    std::string m_claimFolder;
};

}  // namespace driver
