#include "driver/UploadPacket.h"

#include "driver/UploadPacketKeys.h"
#include "forms/Interp2.h"
#include "platform/fs/NoCase.h"
#include "platform/ini/IniFiles.h"
#include "platform/text/Ascii.h"
#include "platform/text/NumberText.h"
#include "platform/ui/Dialogs.h"

#include <array>
#include <chrono>
#include <span>

namespace driver {

namespace {

namespace sfs = std::filesystem;

// An answer typed over several lines would end its INI line early; the rest of the answer
// could then even read as a key of its own. One line per value, breaks become blanks.
std::string oneLine(std::string_view Value)
{
    std::string result;
    result.reserve(Value.size());
    for (std::size_t i = 0; i < Value.size(); ++i) {
        const char c = Value[i];
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < Value.size() && Value[i + 1] == '\n')
                ++i;
            result += ' ';
        } else {
            result += c;
        }
    }
    return result;
}

enum FormKind { ProofOfLoss, AdvancePayment, PhotoSheet, Preliminary, FinalReport, kFormKinds };

struct CaptionKind {
    const char *Caption;   // upper-cased
    FormKind Kind;
};

const CaptionKind kCaptions[] = {
    {"NFIP PROOF OF LOSS", ProofOfLoss},
    {"NFIP RCBAP PROOF OF LOSS", ProofOfLoss},
    {"NFIP RCBAP POL W/O NOTARY", ProofOfLoss},
    {"NFIP POL W/O NOTARY", ProofOfLoss},
    {"NFIP ADVANCE PAYMENT REQUEST", AdvancePayment},
    {"PHOTO SHEETS", PhotoSheet},
    {"NFIP PRELIMINARY REPORT", Preliminary},
    {"NFIP FINAL REPORT", FinalReport},
    {"NFIP RCBAP FINAL REPORT", FinalReport},
    {"NFIP FINAL REPORT TENANT", FinalReport},
};
constexpr const char *kTenantCaption = "NFIP FINAL REPORT TENANT";

// An ICC policy's packet carries only the advance payment request and the final report.
bool lookedForUnderICC(FormKind Kind)
{
    return Kind == AdvancePayment || Kind == FinalReport;
}

std::optional<FormKind> formKindOf(const std::string &Caption, bool ICCPolicy)
{
    const std::string up = text::upperAscii(Caption);
    for (const auto &c : kCaptions) {
        if (up == c.Caption) {
            if (ICCPolicy && !lookedForUnderICC(c.Kind))
                return std::nullopt;
            return c.Kind;
        }
    }
    return std::nullopt;
}

// The form's name in the two-of-a-kind refusal.
const char *refusalName(FormKind Kind)
{
    switch (Kind) {
    case ProofOfLoss: return "NFIP Proof of Loss";
    case AdvancePayment: return "NFIP Advance Payment Request";
    case Preliminary: return "NFIP Preliminary Report";
    case FinalReport: return "NFIP Final Report";
    case PhotoSheet:
    case kFormKinds: break;
    }
    return "";
}

std::string twoFormsMessage(FormKind Kind, const std::string &Target)
{
    const std::string name = refusalName(Kind);
    return "You cannot have two \"" + name + "\" Forms\r\nbeing uploaded to " + Target +
           " in one report." + "\r\n" + "\r\n" + "Please select only one \"" + name + "\" Form.";
}

const char *const kMissingTypeOfLoss =
    "You are missing the \"Type of Loss\" value in the \r\n\"NFIP Proof Of Loss\" Form.\r\n"
    "Please update the \"Loss Type\" on the\r\nloss information screen and verify the form.";

const char *const kBadLossDate =
    "On the \"NFIP Proof of Loss\" Form, The Date of Loss in the\r\n \"Time and Origin\" Section "
    "is in an incorrect format, it must be number values.\r\nLike \"19 day of 6, 2006\".";

const char *const kEmptyAdvanceDate =
    "On the \"NFIP Advance Payment Request\" Form, The Date of Loss is\r\nincorrect. The format "
    "should be \"MM/DD/YYYY\".\r\nLike \"01/01/2006\".";

const char *const kBadAdvanceDate =
    "On the \"NFIP Advance Payment Request\" Form, The Date of Loss is\r\nincorrect. The format "
    "should be \"MM/DD/YYYY\".\r\nLike \"01/01/2008\".";

std::string valuationMessage(const std::string &Estimate, const std::string &Basis,
                             const std::string &Valued)
{
    return "On the \"NFIP Final Report\" Form, the " + Estimate + " Estimate " + Basis +
           "\r\nis greater than the " + Estimate + " Estimate " + Basis + " Valuation.\r\n\r\n" +
           "The National Flood Insurance Program does not pay " + Basis +
           " claims greater than \r\nthe " + Basis + " value of the " + Estimate +
           " Estimate.\r\n\r\n" + "Please re-check the valuation of the " + Valued +
           " or adjust the " + Basis + " \r\nestimate amount accordingly.";
}

// An estimate amount of the final report and the valuation it must not exceed. The ACV
// amount is the covered damage: the gross loss is written for RCV only.
struct ValuationCheck {
    const char *Amount;
    const char *Valuation;
    const char *Estimate;
    const char *Basis;
    const char *Valued;
};

const ValuationCheck kValuationChecks[] = {
    {"CS_GL_RCV_Bldg_Main", "CS_PV_RCV_Bldg_Main", "Building", "RCV", "building"},
    {"CS_CD_ACV_Bldg_Main", "CS_PV_ACV_Bldg_Main", "Building", "ACV", "building"},
    {"CS_GL_RCV_Bldg_APP", "CS_PV_RCV_Bldg_APP", "APS", "RCV", "APS"},
    {"CS_CD_ACV_Bldg_APP", "CS_PV_ACV_Bldg_APP", "APS", "ACV", "APS"},
    {"CS_GL_RCV_Cont_Main", "CS_PV_RCV_Cont_Main", "Contents", "RCV", "Contents"},
    {"CS_CD_ACV_Cont_Main", "CS_PV_ACV_Cont_Main", "Contents", "ACV", "Contents"},
};

void removeNoCase(const sfs::path &Folder, std::string_view Name)
{
    // Every letter-case variant: a leftover of another case would be read as the packet.
    for (int guard = 0; guard < 64; ++guard) {
        const auto found = winfs::ResolveNoCase(Folder, Name);
        if (!found || !sfs::is_regular_file(*found))
            return;
        sfs::remove(*found);
    }
}

// Applies the key tables to the items of one form at a time.
class PacketWriter {
public:
    PacketWriter(ini::TMemIniFile &Packet, forms::TInterpreter2 &Interpreter,
                 const UploadClaimValues &Claim)
        : m_packet(Packet), m_interpreter(Interpreter), m_claim(Claim)
    {
        m_interpreter.SetFieldValueCallback(
            [this](std::string &Value, bool &Found, const std::string &ItemName) {
                EvalFormItem(Value, Found, ItemName);
            });
    }
    ~PacketWriter() { m_interpreter.SetFieldValueCallback({}); }
    PacketWriter(const PacketWriter &) = delete;
    PacketWriter &operator=(const PacketWriter &) = delete;

    // Every row of the tables, in order, for each item in turn.
    void applyForm(const char *Section, std::span<const std::span<const PacketKey>> Tables,
                   const std::vector<UploadFormItem> &Items)
    {
        m_items = &Items;
        for (const auto &item : Items)
            for (const auto &table : Tables)
                for (const auto &row : table)
                    applyRow(Section, row, item);
        m_items = nullptr;
    }

    void writeFixed(const char *Section, const PacketKey &Row)
    {
        write(Section, Row.Key, fixedValue(Row));
    }

    // The field-value callback: the value of the current form's item named ItemName.
    void EvalFormItem(std::string &Value, bool &Found, const std::string &ItemName)
    {
        Value.clear();
        Found = false;
        if (!m_items)
            return;
        const std::string wanted = text::upperAscii(ItemName);
        for (const auto &item : *m_items) {
            if (text::upperAscii(item.ItemName) == wanted) {
                m_interpreter.Evaluate(Value, item.Prompt, item.Text);
                Found = true;
                return;
            }
        }
    }

private:
    void applyRow(const char *Section, const PacketKey &Row, const UploadFormItem &Item)
    {
        if (Row.Conversion == KeyConversion::Fixed) {
            writeFixed(Section, Row);
            return;
        }
        const std::string source = text::upperAscii(Row.Source);
        if (text::upperAscii(Item.Prompt).find(source) == std::string::npos)
            return;
        m_names.clear();
        m_values.clear();
        m_interpreter.ListInputFields(Item.Prompt, Item.Text, m_names, m_values);
        // Sources quote an apostrophe twice, as the expression does; field names hold one.
        std::string name;
        for (std::size_t i = 0; i < source.size(); ++i) {
            name += source[i];
            if (source[i] == '\'' && i + 1 < source.size() && source[i + 1] == '\'')
                ++i;
        }
        for (std::size_t i = 0; i < m_names.size(); ++i) {
            if (Row.Conversion == KeyConversion::EveryInput || text::upperAscii(m_names[i]) == name)
                write(Section, Row.Key, convertAnswer(Row.Conversion, m_values[i]));
        }
        if (Item.ItemType == kDynamicTextItem && m_names.empty()) {
            std::string result;
            m_interpreter.Evaluate(result, Item.Prompt, Item.Text);
            write(Section, Row.Key, moneyAnswer(result));
        }
    }

    std::string fixedValue(const PacketKey &Row) const
    {
        switch (Row.Claim) {
        case ClaimValue::None: return Row.Source ? Row.Source : "";
        case ClaimValue::PrimaryInsured: return m_claim.PrimaryInsured;
        case ClaimValue::SecondaryInsured: return m_claim.SecondaryInsured;
        case ClaimValue::LossStreetFirstLine: return m_claim.LossStreetFirstLine;
        case ClaimValue::LossCity: return m_claim.LossCity;
        case ClaimValue::LossState: return m_claim.LossState;
        case ClaimValue::LossZip: return m_claim.LossZip;
        case ClaimValue::DateOfLoss: return m_claim.DateOfLoss;
        case ClaimValue::Mortgagee1: return m_claim.Mortgagee1;
        case ClaimValue::Mortgagee2: return m_claim.Mortgagee2;
        }
        return {};
    }

    void write(const char *Section, const char *Key, const std::string &Value)
    {
        m_packet.WriteString(Section, Key, oneLine(Value));
    }

    ini::TMemIniFile &m_packet;
    forms::TInterpreter2 &m_interpreter;
    const UploadClaimValues &m_claim;
    const std::vector<UploadFormItem> *m_items = nullptr;
    std::vector<std::string> m_names;
    std::vector<std::string> m_values;
};

// The forms of the print list, by kind.
struct FoundForms {
    std::array<std::optional<int>, kFormKinds> Id;
    bool Tenant = false;
};

// Writes the sections of the found forms; false when the proof of loss lacks its type of loss.
bool fillPacket(ini::TMemIniFile &Packet, UploadPacketSource &Source, const FoundForms &Found,
                const UploadClaimValues &Claim)
{
    ui::WaitCursor wait;
    forms::SharedInterpreter interpreter;
    PacketWriter writer(Packet, interpreter.get(), Claim);

    const auto writeForm = [&](FormKind Kind, const char *Section,
                               std::span<const std::span<const PacketKey>> Tables) {
        if (!Found.Id[Kind])
            return;
        if (const auto items = Source.formItems(*Found.Id[Kind]))
            writer.applyForm(Section, Tables, *items);
    };

    const std::span<const PacketKey> proofOfLoss[] = {proofOfLossKeys()};
    writeForm(ProofOfLoss, kSectionProofOfLoss, proofOfLoss);
    if (Found.Id[ProofOfLoss]) {
        if (text::trimmed(Packet.ReadString(kSectionProofOfLoss, "TypeofLoss", "")).empty() ||
            text::trimmed(Packet.ReadString(kSectionProofOfLoss, "TypeofLossA", "")).empty())
            return false;
    }

    const std::span<const PacketKey> advancePayment[] = {advancePaymentKeys()};
    writeForm(AdvancePayment, kSectionAdvancePayment, advancePayment);

    if (Found.Id[PhotoSheet])
        for (const auto &row : photoSheetKeys())
            writer.writeFixed(kSectionPhotoSheet, row);

    const std::span<const PacketKey> preliminary[] = {preliminaryReportKeys()};
    writeForm(Preliminary, kSectionPreliminary, preliminary);

    const std::span<const PacketKey> finalReport[] = {
        finalReportHeadKeys(), finalReportSettlementKeys(Found.Tenant), finalReportTailKeys()};
    writeForm(FinalReport, kSectionFinal, finalReport);
    return true;
}

// The checks of the written packet; the message of the first that fails, or nothing.
std::optional<std::string> checkPacket(const ini::TMemIniFile &Packet, const FoundForms &Found)
{
    if (Found.Id[ProofOfLoss]) {
        for (const char *key : {"LossDay", "LossMonth", "LossYear"})
            if (!text::parseInt(Packet.ReadString(kSectionProofOfLoss, key, "")))
                return kBadLossDate;
    }
    if (Found.Id[AdvancePayment]) {
        const std::string date = Packet.ReadString(kSectionAdvancePayment, "AdvPayDate", "");
        if (date.empty())
            return kEmptyAdvanceDate;
        if (!isShortDateText(date))
            return kBadAdvanceDate;
    }
    if (Found.Id[FinalReport]) {
        for (const auto &check : kValuationChecks) {
            const double amount = text::strToFloat(Packet.ReadString(kSectionFinal, check.Amount, "0.0"));
            const double valuation =
                text::strToFloat(Packet.ReadString(kSectionFinal, check.Valuation, "0.0"));
            if (amount > valuation)
                return valuationMessage(check.Estimate, check.Basis, check.Valued);
        }
    }
    return std::nullopt;
}

// Reads up to four digits after optional blanks, as the date scanner does.
bool scanNumber(const std::string &Text, std::size_t &Pos, int &Number, int &Digits)
{
    while (Pos < Text.size() && Text[Pos] == ' ')
        ++Pos;
    const std::size_t start = Pos;
    Number = 0;
    while (Pos < Text.size() && Text[Pos] >= '0' && Text[Pos] <= '9' && Number < 1000)
        Number = Number * 10 + (Text[Pos++] - '0');
    Digits = static_cast<int>(Pos - start);
    return Digits > 0;
}

bool scanChar(const std::string &Text, std::size_t &Pos, char Wanted)
{
    while (Pos < Text.size() && Text[Pos] == ' ')
        ++Pos;
    if (Pos < Text.size() && Text[Pos] == Wanted) {
        ++Pos;
        return true;
    }
    return false;
}

bool isLeapYear(int Year)
{
    return (Year % 4 == 0 && Year % 100 != 0) || Year % 400 == 0;
}

}  // namespace

bool isShortDateText(const std::string &Text)
{
    constexpr int kTwoDigitYearWindow = 50;
    const int currentYear =
        static_cast<int>(std::chrono::year_month_day(
                             std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now()))
                             .year());
    std::size_t pos = 0;
    int month = 0, day = 0, year = 0, digits = 0, yearDigits = 0;
    if (!scanNumber(Text, pos, month, digits) || !scanChar(Text, pos, '/') ||
        !scanNumber(Text, pos, day, digits))
        return false;
    if (scanChar(Text, pos, '/')) {
        if (!scanNumber(Text, pos, year, yearDigits))
            return false;
        if (yearDigits <= 2) {
            const int centuryBase = currentYear - kTwoDigitYearWindow;
            year += centuryBase / 100 * 100;
            if (year < centuryBase)
                year += 100;
        }
    } else {
        year = currentYear;
    }
    scanChar(Text, pos, '/');
    while (pos < Text.size() && Text[pos] == ' ')
        ++pos;
    if (pos != Text.size())
        return false;
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1)
        return false;
    const int lastDay = (month == 2 && isLeapYear(year)) ? 29 : kDays[month - 1];
    return day <= lastDay;
}

sfs::path uploadPacketPath(UploadRoad Road, const sfs::path &ClaimFolder,
                           const sfs::path &DatabaseFolder)
{
    if (Road == UploadRoad::Export)
        return winfs::PathNoCase(DatabaseFolder, "EDS/edsworking.ini");
    return winfs::PathNoCase(ClaimFolder, "WL_Upload.ini");
}

bool BuildUploadPacket(UploadRoad Road, UploadPacketSource &Source, const sfs::path &ClaimFolder,
                       const sfs::path &DatabaseFolder)
{
    removeNoCase(ClaimFolder, "WL_Upload.ini");
    const std::string target = Road == UploadRoad::Export ? "EDS" : "wirelink";
    const UploadClaimValues claim = Source.claimValues();

    FoundForms found;
    for (const auto &node : Source.printListForms()) {
        const auto kind = formKindOf(node.Caption, claim.ICCPolicy);
        if (!kind)
            continue;
        // The photo item may be listed more than once; every other form only once.
        if (*kind != PhotoSheet && found.Id[*kind]) {
            ui::showError(twoFormsMessage(*kind, target));
            return true;
        }
        found.Id[*kind] = node.Id;
        if (text::upperAscii(node.Caption) == kTenantCaption)
            found.Tenant = true;
    }

    if (Road == UploadRoad::Export)
        sfs::create_directories(winfs::PathNoCase(DatabaseFolder, "EDS"));
    const sfs::path packetPath = uploadPacketPath(Road, ClaimFolder, DatabaseFolder);
    removeNoCase(packetPath.parent_path(), packetPath.filename().string());
    ini::TMemIniFile packet(packetPath);

    if (!found.Id[ProofOfLoss] && !found.Id[AdvancePayment] && !found.Id[Preliminary] &&
        !found.Id[FinalReport])
        return false;

    const bool typeOfLossGiven = fillPacket(packet, Source, found, claim);
    packet.UpdateFile();
    if (!typeOfLossGiven) {
        ui::showError(kMissingTypeOfLoss);
        return true;
    }
    if (const auto message = checkPacket(packet, found)) {
        ui::showError(*message);
        return true;
    }
    return false;
}

}  // namespace driver
