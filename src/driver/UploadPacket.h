// The upload packet: before a flood claim's printed package goes to the flood program's
// data-submission export or to the online service's upload queue, the answers of the flood
// fill-in forms that the print list holds are written into an INI file, section by section
// (the key tables are in UploadPacketKeys.h), and a few of them are checked.
//
// The claim's tables reach the packet through UploadPacketSource, so the builder itself knows
// nothing of datasets. Every build starts from an empty file: a packet left from an earlier
// claim never lends this one its answers. UI thread only.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace driver {

// Which road asked for the packet: the upload button has tag 0, the export button tag 1.
enum class UploadRoad { Upload = 0, Export = 1 };

// A print-list node that carries a form: its caption and its print form's Id (the key of the
// fill-in form's row in the claim's form table).
struct PrintListForm {
    std::string Caption;
    int Id = 0;
};

// One item of a fill-in form.
struct UploadFormItem {
    std::string Prompt;     // the item's expression
    std::string Text;       // its stored answers, one per input field
    std::string ItemName;   // the name other expressions fetch its value by
    int ItemType = 0;
};

// Item kind whose printed text is its evaluated expression.
inline constexpr int kDynamicTextItem = 5;

// What the packet takes from the open claims row.
struct UploadClaimValues {
    bool ICCPolicy = false;            // the policy type starts with "ICC"
    std::string PrimaryInsured;        // first name first
    std::string SecondaryInsured;      // first name first
    std::string LossStreetFirstLine;   // first line of the loss street memo
    std::string LossCity;
    std::string LossState;
    std::string LossZip;
    std::string DateOfLoss;            // as the claims row shows it
    std::string Mortgagee1;
    std::string Mortgagee2;
};

// The claim data the packet is built from. Failures (a table that cannot be opened) are
// thrown and end the build; whatever the source opened it closes itself.
class UploadPacketSource {
public:
    virtual ~UploadPacketSource() = default;
    // The print list's nodes that carry a form, in list order.
    virtual std::vector<PrintListForm> printListForms() = 0;
    virtual UploadClaimValues claimValues() = 0;
    // The items of the form whose row has the key FormId, in table order; nothing when the
    // form table has no such row. Only asked for forms that have packet keys.
    virtual std::optional<std::vector<UploadFormItem>> formItems(int FormId) = 0;
};

// Where the packet of a road lives: the claim folder's "WL_Upload.ini" for the upload, the
// database folder's "EDS\edsworking.ini" for the export (an existing file or folder of
// another letter case is the one used).
std::filesystem::path uploadPacketPath(UploadRoad Road, const std::filesystem::path &ClaimFolder,
                                       const std::filesystem::path &DatabaseFolder);

// Writes the packet of Road and checks it. Returns true when the road must stop, after an
// error box has said why (two forms of one kind, a missing type of loss, a date of loss that
// does not read, an estimate above its valuation); false when it may go on. The packet keeps
// what was written when a check fails. When the print list holds none of the forms with keys,
// no packet file is left at all.
// Throws what the source throws, ini::IniError when the packet cannot be written,
// text::ConversionError when a final-report amount checked against its valuation is not a
// number, std::filesystem::filesystem_error when an old packet cannot be removed.
bool BuildUploadPacket(UploadRoad Road, UploadPacketSource &Source,
                       const std::filesystem::path &ClaimFolder,
                       const std::filesystem::path &DatabaseFolder);

// Whether Text reads as a date in the short date format "M/D/YYYY" (blanks around the parts,
// two-digit years and a missing year, meaning this year, allowed).
bool isShortDateText(const std::string &Text);

}  // namespace driver
