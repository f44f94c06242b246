/*
 * Implements the shared print helpers that Common.h declares. Every routine that reads the mounted
 * claim goes through one file-level ClaimAccess. claimsRow() and OpenPhoneBookEntry throw
 * std::logic_error when their hook is unset or gives nothing, while claimFolder() and the
 * invoice-memo lookup fall back to an empty path or user id 0. Heap blocks from GetTagged are
 * recorded in the global TaggedBlockList, so CreateTaggedBlockList must run before GetTagged, and
 * FreeTagged releases only blocks that list knows. The phone-book readers open and scan the book
 * again on each call, and the cursor closes when its unique_ptr is destroyed.
 */
#include "printbase/Common.h"

#include "datastore/Misc_Funcs.h"
#include "datastore/UserPrefs.h"
#include "platform/db/Variant.h"
#include "platform/fs/AtomicFile.h"
#include "platform/fs/NoCase.h"
#include "platform/fs/TempFile.h"
#include "platform/ini/IniFiles.h"
#include "platform/text/Ascii.h"
#include "platform/text/Cp1252.h"
#include "platform/ui/Dialogs.h"

#include <QCheckBox>
#include <QDate>
#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTreeWidgetItem>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <typeinfo>

namespace common {

namespace {

// Starts with every hook empty, so all claim reads behave as if no claim is mounted until
// SetClaimAccess runs.
ClaimAccess g_access;

}  // namespace

FieldValue RowSource::fieldByName(std::string_view name) const
{
    // Built on findField, so a subclass only implements the lookup; an absent field becomes a
    // runtime_error naming it.
    if (auto value = findField(name))
        return *value;
    throw std::runtime_error("Field '" + std::string(name) + "' not found");
}

void SetClaimAccess(ClaimAccess access)
{
    // Replaces all five hooks together; a hook left unset in access becomes empty rather than
    // keeping its earlier value.
    g_access = std::move(access);
}

const ClaimAccess& claimAccess()
{
    return g_access;
}

TaggedBlocks::~TaggedBlocks()
{
    for (void* p : m_blocks)
        ::operator delete(p);
}

bool TaggedBlocks::contains(const void* p) const
{
    // A linear search over the recorded pointers.
    return std::find(m_blocks.begin(), m_blocks.end(), p) != m_blocks.end();
}

bool TaggedBlocks::remove(const void* p)
{
    // Only the first matching record is erased; the return value tells the caller whether the
    // pointer was known at all.
    auto it = std::find(m_blocks.begin(), m_blocks.end(), p);
    if (it == m_blocks.end())
        return false;
    m_blocks.erase(it);
    return true;
}

}  // namespace common

namespace {

// Plain message boxes carry the program's name as caption, no icon and one OK button.
void showMessage(const std::string& text)
{
    ui::messageBox(text, GetProductShortName(), ui::Icon::None, ui::Buttons::Ok);
}

bool startsWithNoCase(const std::string& text, std::string_view prefix)
{
    // Only the text's head is upper-cased, so prefix must already be upper-case ASCII: "Flood
    // Zone" matches "FLOOD" but would not match "flood".
    return text.size() >= prefix.size() && text::upperAscii(text.substr(0, prefix.size())) == prefix;
}

bool isLineField(const common::FieldValue& f)
{
    return f.kind == common::FieldKind::Memo || f.kind == common::FieldKind::Blob;
}

const common::RowSource& claimsRow()
{
    const auto& hook = common::claimAccess().claimsRow;
    // An unset hook and a hook returning nullptr both mean no mounted claim, and the caller gets a
    // logic_error instead of a null reference.
    const common::RowSource* row = hook ? hook() : nullptr;
    if (!row)
        throw std::logic_error("No claims row: no claim is mounted");
    return *row;
}

std::filesystem::path claimFolder()
{
    const auto& hook = common::claimAccess().claimFolder;
    // An unset hook yields an empty path, which ReadExtraClmValue answers with its default without
    // opening anything.
    return hook ? hook() : std::filesystem::path();
}

// Phone-book texts that begin with a no-break space stand for an empty entry.
constexpr char kNoBreakSpace = '\xA0';

std::string dropNoBreakText(std::string text)
{
    // Only the first byte is tested: a text starting with the no-break space becomes empty, while
    // one ending with it is kept whole.
    if (!text.empty() && text.front() == kNoBreakSpace)
        text.clear();
    return text;
}

std::string phoneBookLine(const common::RowSource& entry, const std::string& fieldName, int lineNo)
{
    std::string line;
    GetMemoLine(entry.fieldByName(fieldName), lineNo, line);
    return dropNoBreakText(std::move(line));
}

}  // namespace

// --- Memory and diagnostics ------------------------------------------------------------

common::TaggedBlocks* TaggedBlockList = nullptr;

void CreateTaggedBlockList()
{
    // Freeing first means a second Create releases the blocks still recorded in the old list
    // instead of losing track of them.
    FreeTaggedBlockList();
    TaggedBlockList = new common::TaggedBlocks;
}

void FreeTaggedBlockList()
{
    delete TaggedBlockList;
    TaggedBlockList = nullptr;
}

bool GetTagged(void*& P, int Size, const std::string& Tag)
{
    // Checked before allocating, so no block is ever made without a list to record it.
    if (!TaggedBlockList)
        throw std::logic_error("GetTagged: no tagged-block list");
    try {
        // A negative size takes the same path as a failed allocation instead of converting to a
        // huge unsigned size.
        if (Size < 0)
            throw std::bad_alloc();
        void* block = ::operator new(static_cast<std::size_t>(Size));
        // If recording throws (vector growth), the block is freed before rethrowing, so no
        // unrecorded block is left; the outer handler then shows the message.
        try {
            TaggedBlockList->add(block);
        } catch (...) {
            ::operator delete(block);
            throw;
        }
        // P is written only after both steps succeed; on any throw it keeps its previous value.
        P = block;
    } catch (const std::bad_alloc&) {
        showMessage("Out of memory : " + Tag);
        throw;
    }
    // Failure is reported only by exception, so a return always means success.
    return true;
}

void FreeTagged(void*& P, int /*Size*/, const std::string& /*Tag*/)
{
    // Memory is released only for a pointer the list recorded; an unknown or already removed
    // pointer, or no list at all, gets the message and nothing is freed.
    if (TaggedBlockList && TaggedBlockList->remove(P)) {
        ::operator delete(P);
        return;
    }
    showMessage("Bad Pointer Freed");
}

void ShowUnexpectedException(const std::string& Text)
{
    ui::showError("Unexpected Exception\r\n" + Text + "\r\nPlease Notify " + GetProductShortName());
}

void LogError(const std::string& /*Text*/) {}

void TraceCall(const std::string& /*Text*/) {}

void MakeTempFileName(const std::string& Prefix, std::filesystem::path& FileName)
{
    // Only the first three characters of the prefix name the file, as the system's own
    // temporary names do; path separators would leave the folder, so they become "_".
    std::string prefix = text::cp1252ToUtf8(Prefix.substr(0, 3));
    std::replace(prefix.begin(), prefix.end(), '/', '_');
    std::replace(prefix.begin(), prefix.end(), '\\', '_');
    FileName = winfs::MakeTempFile(prefix, ".tmp", GetShortPath(winfs::TempFolder()));
}

// --- Memo fields -----------------------------------------------------------------------

void MemoToString(const common::RowSource& Table, const std::string& FieldName, std::string& Text)
{
    // A strict kind check: a Text or Blob field throws bad_cast even when it holds text;
    // GetMemoLine accepts those.
    const common::FieldValue field = Table.fieldByName(FieldName);
    if (field.kind != common::FieldKind::Memo)
        throw std::bad_cast();
    Text = field.text;
}

void MemoToBuffer(std::string_view Memo, char* Dest, int MaxLen)
{
    // A null buffer or non-positive length leaves the caller's memory untouched.
    if (!Dest || MaxLen < 1)
        return;
    const auto size = static_cast<std::size_t>(MaxLen);
    // Zero-filling the whole buffer terminates the copy and pads the rest: MaxLen 4 with memo
    // "ab", CR, LF, "cd" gives 'a', 'b', ' ', 0.
    std::memset(Dest, 0, size);
    const std::size_t n = std::min(Memo.size(), size - 1);
    for (std::size_t i = 0; i < n; ++i) {
        const auto c = static_cast<unsigned char>(Memo[i]);
        // CR, LF and tabs become blanks, so a multi-line memo reads as one line; bytes 128 and
        // above survive because the compare is unsigned.
        Dest[i] = c < 32 ? ' ' : static_cast<char>(c);
    }
}

void MemoToBuffer(const common::RowSource& Table, const std::string& FieldName, char* Dest,
                  int MaxLen)
{
    // Accepts any field kind, unlike MemoToString; a missing field still throws from fieldByName.
    MemoToBuffer(Table.fieldByName(FieldName).text, Dest, MaxLen);
}

void GetMemoLine(const common::FieldValue& Field, int LineNo, std::string& Text)
{
    Text.clear();
    // A non-line field counts as exactly one line, matching GetMemoLineCount's 1.
    if (!isLineField(Field)) {
        if (LineNo == 0)
            Text = Field.text;
        return;
    }
    if (LineNo < 0)
        return;
    const std::string& s = Field.text;
    std::size_t pos = 0;
    for (int line = 0; pos <= s.size(); ++line) {
        std::size_t end = s.find('\r', pos);
        if (end == std::string::npos)
            end = s.size();
        if (line == LineNo) {
            Text = s.substr(pos, end - pos);
            return;
        }
        // Once the last line is passed the loop ends, so a LineNo beyond the count leaves Text
        // empty.
        if (end == s.size())
            return;
        pos = end + 1;
        // Only an LF directly after a CR is skipped; a lone LF stays inside its line.
        if (pos < s.size() && s[pos] == '\n')
            ++pos;
    }
}

int GetMemoLineCount(const common::FieldValue& Field)
{
    if (!isLineField(Field))
        return 1;
    // Counts CRs only, as GetMemoLine splits: "a", CR, LF, "b", CR gives 3 lines, the last one
    // empty.
    return static_cast<int>(std::count(Field.text.begin(), Field.text.end(), '\r')) + 1;
}

int ChildCount(const QTreeWidgetItem* Node)
{
    return Node ? Node->childCount() : 0;
}

// --- Names, addresses, phones ----------------------------------------------------------

void FormatPersonName(const std::string& First, const std::string& Initial,
                      const std::string& Last, bool LastFirst, std::string& Text)
{
    Text.clear();
    // No last name means no name at all, even when First or Initial are set.
    if (Last.empty())
        return;
    // In last-first form the initial appears only with a first name: ("Ann","B","Lee") gives "Lee,
    // Ann B.", but ("","B","Lee") gives just "Lee".
    if (LastFirst) {
        Text = Last;
        if (!First.empty()) {
            Text += ", " + First;
            if (!Initial.empty())
                Text += " " + Initial + ".";
        }
    } else if (!First.empty()) {
        Text = First;
        if (!Initial.empty())
            Text += " " + Initial + ".";
        Text += " " + Last;
    } else if (!Initial.empty()) {
        // First-last form keeps a lone initial: ("","B","Lee") gives "B. Lee".
        Text = Initial + ". " + Last;
    } else {
        Text = Last;
    }
}

void FormatPersonNameFields(const common::RowSource& Table, const std::string& FirstField,
                            const std::string& InitialField, const std::string& LastField,
                            bool LastFirst, std::string& Text)
{
    // All three fields are fetched before formatting, so a missing one throws even when Last would
    // be empty.
    FormatPersonName(Table.fieldByName(FirstField).text, Table.fieldByName(InitialField).text,
                     Table.fieldByName(LastField).text, LastFirst, Text);
}

void FormatCityStateZip(const std::string& City, const std::string& State, const std::string& Zip,
                        std::string& Text)
{
    Text.clear();
    if (City.empty())
        return;
    Text = City;
    // Zip is shown only after a State: ("Austin","","78701") gives just "Austin".
    if (!State.empty()) {
        Text += ", " + State;
        if (!Zip.empty())
            Text += " " + Zip;
    }
}

void FormatCityStateZipFields(const common::RowSource& Table, const std::string& CityField,
                              const std::string& StateField, const std::string& ZipField,
                              std::string& Text)
{
    FormatCityStateZip(Table.fieldByName(CityField).text, Table.fieldByName(StateField).text,
                       Table.fieldByName(ZipField).text, Text);
}

void FormatPhone(const std::string& Phone, const std::string& Ext, std::string& Text)
{
    Text.clear();
    // An extension without a phone number gives an empty text.
    if (Phone.empty())
        return;
    Text = Phone;
    if (!Ext.empty())
        Text += " Ext. " + Ext;
}

void FormatPhoneFields(const common::RowSource& Table, const std::string& PhoneField,
                       const std::string& ExtField, std::string& Text)
{
    FormatPhone(Table.fieldByName(PhoneField).text, Table.fieldByName(ExtField).text, Text);
}

void GetInsuredName(int Which, bool LastFirst, std::string& Text)
{
    // Row Which - 1 holds the first, initial and last field names of that party.
    static const char* const kFields[4][3] = {
        {"Primary Ins First Name", "Primary Ins Initial", "Primary Ins Last Name"},
        {"Secondary Ins First Name", "Secondary Ins Initial", "Secondary Ins Last Name"},
        {"Other Ins First Name", "Other Ins Initial", "Other Ins Last Name"},
        {"Claimant_First_Name", "Claimant_Initial", "Claimant_Last_Name"},
    };
    Text.clear();
    // Checked before claimsRow, so an out-of-range Which returns empty without throwing even when
    // no claim is mounted.
    if (Which < 1 || Which > 4)
        return;
    const auto& f = kFields[Which - 1];
    FormatPersonNameFields(claimsRow(), f[0], f[1], f[2], LastFirst, Text);
}

// --- Phone book and claim extras -------------------------------------------------------

std::unique_ptr<common::RowCursor> OpenPhoneBookEntry(const std::string& RoleField)
{
    const auto& open = common::claimAccess().openPhoneBook;
    // Unlike the claim folder, an unset phone-book hook is an error rather than an empty result.
    if (!open)
        throw std::logic_error("No phone book: no claim is mounted");
    std::unique_ptr<common::RowCursor> table = open(claimFolder());
    // An empty table skips the loop and throws at once.
    for (; !table->eof(); table->next()) {
        const std::optional<common::FieldValue> role = table->findField(RoleField);
        // The scan stops at the first row whose role field is missing or not Boolean; that ends in
        // the same PhoneBookError as finding no flagged row.
        if (!role || role->kind != common::FieldKind::Boolean)
            break;
        // The first flagged row wins, and the cursor is handed back standing on it; later contacts
        // in the same role are not seen.
        if (role->flag)
            return table;
    }
    throw common::PhoneBookError("Invalid Phone Book Field - " + RoleField);
}

void GetPhoneBookLine(const std::string& RoleField, const std::string& FieldName, int LineNo,
                      std::string& Text)
{
    // Each call opens and scans the book again; GetPhoneBookLines reads several fields with a
    // single open.
    const auto entry = OpenPhoneBookEntry(RoleField);
    Text = phoneBookLine(*entry, FieldName, LineNo);
}

std::vector<std::string> GetPhoneBookLines(const std::string& RoleField, const std::vector<std::string>& FieldNames,
                                           int LineNo)
{
    const auto entry = OpenPhoneBookEntry(RoleField);
    std::vector<std::string> lines;
    for (const std::string& name : FieldNames)
        lines.push_back(phoneBookLine(*entry, name, LineNo));
    return lines;
}

int GetPhoneBookLineCount(const std::string& RoleField, const std::string& FieldName)
{
    const auto entry = OpenPhoneBookEntry(RoleField);
    return GetMemoLineCount(entry->fieldByName(FieldName));
}

void GetPhoneBookPersonName(const std::string& RoleField, std::string& Text)
{
    const auto entry = OpenPhoneBookEntry(RoleField);
    const std::string first = phoneBookLine(*entry, "First Name", 0);
    // Only the middle initial is upper-cased, so "b" prints as "B.".
    const std::string initial = text::upperAscii(phoneBookLine(*entry, "MI", 0));
    const std::string last = phoneBookLine(*entry, "Last Name", 0);
    FormatPersonName(first, initial, last, false, Text);
}

void ReadExtraClmValue(const std::filesystem::path& Folder, const std::string& Section,
                       const std::string& Key, const std::string& Default, std::string& Value)
{
    // No folder means the file is not opened at all.
    if (Folder.empty()) {
        Value = Default;
        return;
    }
    try {
        const ini::TIniFile file(Folder / "ExtraClm.db");
        Value = file.ReadString(Section, Key, Default);
    } catch (const std::exception&) {
        Value = Default;
    }
}

void ReadClaimExtra(const std::string& Section, const std::string& Key, const std::string& Default,
                    std::string& Value)
{
    std::filesystem::path folder;
    try {
        // A throwing folder hook is treated like no folder, giving Default.
        folder = claimFolder();
    } catch (const std::exception&) {
    }
    ReadExtraClmValue(folder, Section, Key, Default, Value);
}

// --- Claim tests and other helpers -----------------------------------------------------

void GetDateOfEstimate(const common::RowSource* EstimateTable, std::string& Text)
{
    // Today is set first, so every early return and caught error leaves it as the answer.
    Text = db::shortDateText(QDate::currentDate());
    if (!EstimateTable)
        return;
    try {
        const std::optional<common::FieldValue> field = EstimateTable->findField("DateOfEstimate");
        // An empty DateOfEstimate also falls back to today.
        if (field && !field->text.empty())
            Text = field->text;
    } catch (const std::exception&) {
    }
}

bool IsFloodPolicy()
{
    const std::string type = claimsRow().fieldByName("TypeOfPolicy").text;
    // ICC policies count as flood policies too; only the prefix is compared, so any type text
    // beginning "ICC" matches.
    return startsWithNoCase(type, "FLOOD") || startsWithNoCase(type, "ICC");
}

bool IsICCPolicy()
{
    return startsWithNoCase(claimsRow().fieldByName("TypeOfPolicy").text, "ICC");
}

bool IsEdsExportSuppressed()
{
    std::string value;
    ReadClaimExtra("Merrow", "oKa", "F", value);
    // Any value other than exactly "T", including "t" and the default "F", reads as not
    // suppressed.
    return value == "T";
}

void LoadUserInvoiceMemo(std::string& Stream)
{
    const std::string memo = ReadUserPref("R-Memo", "");
    // A non-empty preference wins and the file is never consulted.
    if (!memo.empty()) {
        Stream += memo;
        return;
    }
    const auto& folderHook = common::claimAccess().claimsDatabaseFolder;
    const std::filesystem::path folder = folderHook ? folderHook() : std::filesystem::path();
    if (folder.empty())
        return;
    const auto& userHook = common::claimAccess().currentUserId;
    // With no user-id hook the file for user 0 is looked up.
    const int userId = userHook ? userHook() : 0;
    // The file name is matched in the folder without regard to case.
    const auto file = winfs::ResolveNoCase(folder, "UserInvoiceNP_" + std::to_string(userId) + ".dat");
    if (!file)
        return;
    const std::optional<std::string> bytes = winfs::ReadWholeFile(*file);
    // When no bytes come back, nothing is appended and the preference is left alone.
    if (!bytes)
        return;
    Stream += *bytes;
    // Reached only after the file's bytes were appended; the preference, empty here, is then
    // removed.
    DeleteUserPref("R-Memo");
}

void FeetInchesText(std::string& Text, double Feet)
{
    // Whole feet must fit a 64-bit integer, as the platform's truncation requires.
    if (!std::isfinite(Feet) || std::fabs(Feet) >= 9.2e18)
        throw std::domain_error("FeetInchesText: not a length in feet");
    // Truncating toward zero keeps the sign on both parts: -1.5 gives whole -1 and inches -6,
    // while 10.5 gives 10 and 6.
    const double whole = std::trunc(Feet);
    const double inches = (Feet - whole) * 12.0;
    Text = std::to_string(static_cast<long long>(whole)) + "'";
    // The inch part is dropped only when the remainder is exactly zero, so 12.0 prints just "12'".
    if (inches != 0.0)
        Text += " " + FormatFixed(inches, 0, 1) + "\"";
}

QDialog* CreateAuditMessageForm(QWidget* Owner)
{
    constexpr int kWidth = 400;
    constexpr int kHeight = 270;
    auto* form = new QDialog(Owner);
    form->setWindowTitle(QStringLiteral("Audit Message"));
    // The child geometry below is laid out in pixels against this fixed 400 by 270 size.
    form->setFixedSize(kWidth, kHeight);

    auto* label = new QLabel(form);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setGeometry(20, 10, 345, 140);
    QFont font = label->font();
    font.setPointSize(8);
    label->setFont(font);

    auto* always = new QCheckBox(QStringLiteral("Always Show this Message in this claim"), form);
    always->setChecked(true);
    // Placed 10 px below the label's bottom edge and aligned with its left side.
    always->setGeometry(label->x(), label->y() + label->height() + 10, 220, 17);

    constexpr int kOkWidth = 107;
    constexpr int kCancelWidth = 75;  // the default width of a dialog button
    constexpr int kButtonHeight = 25;
    // 10 + 140 + the checkbox height 17 + 20 puts the buttons at y 187.
    const int buttonTop = label->y() + label->height() + always->height() + 20;

    auto* ignore = new QPushButton(QStringLiteral("Ignore Warning"), form);
    // Centred on the first quarter of the width: 100 - 53.5 = 46.5, truncated to 46.
    ignore->setGeometry(static_cast<int>(kWidth / 4.0 - kOkWidth / 2.0), buttonTop, kOkWidth,
                        kButtonHeight);
    // As the default button, Enter accepts the dialog just as the Ignore Warning click does.
    ignore->setDefault(true);
    QObject::connect(ignore, &QPushButton::clicked, form, &QDialog::accept);

    auto* cancel = new QPushButton(QStringLiteral("Cancel"), form);
    // Centred on the third quarter: 300 - 37.5 = 262.5, truncated to 262.
    cancel->setGeometry(static_cast<int>(3.0 * kWidth / 4.0 - kCancelWidth / 2.0), buttonTop,
                        kCancelWidth, kButtonHeight);
    QObject::connect(cancel, &QPushButton::clicked, form, &QDialog::reject);

    // With no primary screen the dialog keeps Qt's default position.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        form->move(area.center() - QPoint(kWidth / 2, kHeight / 2));
    }
    // Returned hidden; with a non-null Owner, Qt also deletes it when Owner is destroyed.
    return form;
}
