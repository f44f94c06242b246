// The plain routines every print item and the print driver share: tagged heap blocks with
// their leak list, the error report and the diagnostic sinks, temporary files, memo-field
// helpers, person-name, address and phone texts, the insured names of the claims row, the
// claim's phone book and extra-settings file, the estimate date, the user's invoice memo,
// feet-and-inches text, the audit message dialog and the policy-type tests.
//
// Texts are cp1252. Routines that return text do so through their last argument. Nothing here
// keeps state of its own except the tagged-block list. UI thread only.
//
// Row access: the routines that read a table's current row take a common::RowSource, and the
// ones that read the mounted claim (claims row, phone book, claim folder, claims database
// folder, user id) ask the hooks of common::SetClaimAccess. The mounting installs adapters over
// its tables there; tests install fakes.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

class QDialog;
class QTreeWidgetItem;
class QWidget;

namespace common {

// --- Row access seam -------------------------------------------------------------------

// How a field's value is read: memo and binary blob fields hold lines of text; Boolean fields
// carry `flag`; every other type is read through its text.
enum class FieldKind { Text, Memo, Blob, Boolean, Other };

struct FieldValue {
    FieldKind kind = FieldKind::Text;
    std::string text;   // the field's text as the dataset gives it (cp1252); blob bytes unchanged
    bool flag = false;  // Boolean fields: the value (a null Boolean reads false)
};

// The current row of an open dataset, fields found by name without regard to case.
class RowSource {
public:
    virtual ~RowSource() = default;
    // The named field's value; nothing when the row has no such field.
    virtual std::optional<FieldValue> findField(std::string_view name) const = 0;
    // The named field's value; throws std::runtime_error "Field 'name' not found" when absent.
    virtual FieldValue fieldByName(std::string_view name) const;
};

// A dataset walked in table order; it stands on its first row when handed out.
class RowCursor : public RowSource {
public:
    // True once the cursor has moved past the last row (at once for an empty table).
    virtual bool eof() const = 0;
    virtual void next() = 0;
};

// What these routines read of the mounted claim. Unset hooks read as: no claim folder, no
// claims database folder, user id 0, no claims row, no phone book.
struct ClaimAccess {
    std::function<std::filesystem::path()> claimFolder;
    std::function<std::filesystem::path()> claimsDatabaseFolder;  // the "QJVClaimsDB" alias
    std::function<int()> currentUserId;
    // The claims row where it stands; nullptr when no claim is mounted.
    std::function<const RowSource*()> claimsRow;
    // Opens "LOCALPB.DB" of the given claim folder read-only, standing on its first row;
    // throws when it cannot be opened.
    std::function<std::unique_ptr<RowCursor>(const std::filesystem::path& claimFolder)> openPhoneBook;
};

// Replaces the hooks (the mounting at start, tests); an empty ClaimAccess clears them.
void SetClaimAccess(ClaimAccess access);
const ClaimAccess& claimAccess();

// Raised by the phone-book lookups: the role has no contact, or the role field is missing or
// not a Boolean. what() is the message the user is to see.
class PhoneBookError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The tagged-block list: the live blocks handed out by GetTagged. Destroying it releases the
// blocks still recorded, so a leak ends with the claim.
class TaggedBlocks {
public:
    TaggedBlocks() = default;
    ~TaggedBlocks();
    TaggedBlocks(const TaggedBlocks&) = delete;
    TaggedBlocks& operator=(const TaggedBlocks&) = delete;

    bool contains(const void* p) const;
    std::size_t count() const { return m_blocks.size(); }
    void add(void* p) { m_blocks.push_back(p); }
    // Forgets p (the first record of it); false when it was not recorded.
    bool remove(const void* p);

private:
    std::vector<void*> m_blocks;
};

}  // namespace common

// --- Memory and diagnostics ------------------------------------------------------------

// The list of the mounted claim, made and freed by the mounting (CreateTaggedBlockList /
// FreeTaggedBlockList); nullptr while no claim is mounted.
extern common::TaggedBlocks* TaggedBlockList;
void CreateTaggedBlockList();
void FreeTaggedBlockList();

// Allocates Size bytes into P and records P in TaggedBlockList; returns true. When memory runs
// out, shows "Out of memory : " + Tag and rethrows std::bad_alloc. Throws std::logic_error when
// no list exists.
bool GetTagged(void*& P, int Size, const std::string& Tag);
// Frees P when it is in TaggedBlockList (P keeps its value); otherwise shows "Bad Pointer
// Freed" and frees nothing. Size and Tag are not used.
void FreeTagged(void*& P, int Size, const std::string& Tag);

// Error box "Unexpected Exception", Text and "Please Notify " + the product short name. The
// caller goes on.
void ShowUnexpectedException(const std::string& Text);
// Diagnostic sink and trace hook: both do nothing.
void LogError(const std::string& Text);
void TraceCall(const std::string& Text);

// FileName := a new, empty file that did not exist before, in the temporary folder, named by
// the first three characters of Prefix and a random part. The caller deletes it. Throws
// std::filesystem::filesystem_error when no file can be made.
void MakeTempFileName(const std::string& Prefix, std::filesystem::path& FileName);

// --- Memo fields -----------------------------------------------------------------------
// SetMemoText (a memo field's text := Text) joins these with the dataset layer's fields.

// The memo field's bytes unchanged. Throws std::bad_cast when the field is not a memo field.
void MemoToString(const common::RowSource& Table, const std::string& FieldName, std::string& Text);
// The memo's text into Dest, which holds MaxLen bytes: zero-filled, then at most MaxLen - 1
// characters and a terminating zero; every character below code 32 becomes a blank. Nothing
// is written when MaxLen < 1.
void MemoToBuffer(const common::RowSource& Table, const std::string& FieldName, char* Dest,
                  int MaxLen);
void MemoToBuffer(std::string_view Memo, char* Dest, int MaxLen);
// Line LineNo (from 0) of a memo or blob field's text, lines ending at a carriage return (with
// its line feed); empty beyond the last line. Any other field: its text for line 0.
void GetMemoLine(const common::FieldValue& Field, int LineNo, std::string& Text);
// Memo or blob: the carriage returns in the text plus 1 (an empty memo has 1 line); any other
// field: 1.
int GetMemoLineCount(const common::FieldValue& Field);
// The direct children of Node; 0 for none.
int ChildCount(const QTreeWidgetItem* Node);

// --- Names, addresses, phones ----------------------------------------------------------

// Empty when Last is empty. LastFirst: "Last, First I."; otherwise "First I. Last",
// "I. Last" or "Last".
void FormatPersonName(const std::string& First, const std::string& Initial,
                      const std::string& Last, bool LastFirst, std::string& Text);
void FormatPersonNameFields(const common::RowSource& Table, const std::string& FirstField,
                            const std::string& InitialField, const std::string& LastField,
                            bool LastFirst, std::string& Text);
// Empty when City is empty; "City", "City, State" or "City, State Zip".
void FormatCityStateZip(const std::string& City, const std::string& State, const std::string& Zip,
                        std::string& Text);
void FormatCityStateZipFields(const common::RowSource& Table, const std::string& CityField,
                              const std::string& StateField, const std::string& ZipField,
                              std::string& Text);
// Empty when Phone is empty; "Phone" or "Phone Ext. Ext".
void FormatPhone(const std::string& Phone, const std::string& Ext, std::string& Text);
void FormatPhoneFields(const common::RowSource& Table, const std::string& PhoneField,
                       const std::string& ExtField, std::string& Text);
// Which: 1 primary, 2 secondary, 3 other insured, 4 claimant; any other value gives an empty
// text. Throws std::logic_error when no claims row is installed.
void GetInsuredName(int Which, bool LastFirst, std::string& Text);

// --- Phone book and claim extras -------------------------------------------------------

// "LOCALPB.DB" of the claim folder, read-only, standing on the first row whose Boolean field
// RoleField is true. Throws common::PhoneBookError "Invalid Phone Book Field - " + RoleField
// when no row has the role or the field is missing or not a Boolean. Closed when released.
std::unique_ptr<common::RowCursor> OpenPhoneBookEntry(const std::string& RoleField);
// Line LineNo of FieldName on the role's contact; empty when the line begins with code 160.
void GetPhoneBookLine(const std::string& RoleField, const std::string& FieldName, int LineNo,
                      std::string& Text);
// The same line of several fields of the role's contact, the phone book read once.
std::vector<std::string> GetPhoneBookLines(const std::string& RoleField, const std::vector<std::string>& FieldNames,
                                           int LineNo);
int GetPhoneBookLineCount(const std::string& RoleField, const std::string& FieldName);
// Line 0 of "First Name", "MI" (upper-cased) and "Last Name" of the role's contact, first name
// first.
void GetPhoneBookPersonName(const std::string& RoleField, std::string& Text);

// Value := Section/Key of Folder's "ExtraClm.db" (INI text); Default when missing or
// unreadable. Never fails.
void ReadExtraClmValue(const std::filesystem::path& Folder, const std::string& Section,
                       const std::string& Key, const std::string& Default, std::string& Value);
// ReadExtraClmValue on the claim folder; Default when no claim folder is known.
void ReadClaimExtra(const std::string& Section, const std::string& Key, const std::string& Default,
                    std::string& Value);

// --- Claim tests and other helpers -----------------------------------------------------

// Today in the short date format, or the text of `DateOfEstimate` of EstimateTable's row when
// one is given (nullptr: none or closed) and the text is not empty. Never fails on the field.
void GetDateOfEstimate(const common::RowSource* EstimateTable, std::string& Text);
// The claims row's `TypeOfPolicy` begins with "FLOOD" or "ICC" / with "ICC", in any case.
// Throws std::logic_error when no claims row is installed.
bool IsFloodPolicy();
bool IsICCPolicy();
// The claim's "ExtraClm.db" says "T" for Merrow/oKa.
bool IsEdsExportSuppressed();
// Appends the user's default invoice comment to Stream: the preference "R-Memo" when it is not
// empty; else the claims database folder's "UserInvoiceNP_<user id>.dat" when it exists, after
// which "R-Memo" is deleted. Throws std::filesystem::filesystem_error when that file exists
// but cannot be read.
void LoadUserInvoiceMemo(std::string& Stream);
// "12'", "10' 6.0\"", "-1' -6.0\"": whole feet (truncated) and the rest times 12 as inches.
// Throws std::domain_error for a value that is not finite or has no whole-feet integer.
void FeetInchesText(std::string& Text, double Feet);

// The hidden "Audit Message" dialog, owned by Owner; its children in creation order are a
// word-wrapped QLabel, the QCheckBox "Always Show this Message in this claim" (checked), the
// QPushButton "Ignore Warning" (accepts) and the QPushButton "Cancel" (rejects). The caller
// fills the label, shows the dialog and frees it.
QDialog* CreateAuditMessageForm(QWidget* Owner);
