#include "driver/UploadDialogs.h"

#include "driver/UploadPacketKeys.h"
#include "platform/fs/NoCase.h"
#include "platform/ini/IniFiles.h"

#include <QDialog>

namespace driver {

namespace {

ModalRunner &modalRunner()
{
    static ModalRunner runner;
    return runner;
}

const std::string kQ = "\"";
const std::string kL = "\r\n";

std::string inQuotes(const std::string &Text)
{
    return kQ + Text + kQ;
}

const char *printoutName(UploadTarget Target)
{
    return Target == UploadTarget::EDS ? "EDS" : "Wirelink";
}

const char *usedBy(UploadTarget Target)
{
    return Target == UploadTarget::EDS ? "used by EDS." : "used within Wirelink.";
}

// The part of the missing-item text from the item's closing quote on.
std::string mustIncludeTail(UploadTarget Target, const std::string &Item)
{
    return kQ + kL + "in the " + printoutName(Target) + " Printout, you MUST include the " + kL + inQuotes(Item) +
           " in the Master Print Screen, " + kL + inQuotes("Selected Print Items") + " Section." + kL + kL +
           "The data from this item is " + usedBy(Target);
}

bool allZero(const ini::TCustomIniFile &Packet, const char *Section, const char *const *Keys, int Count)
{
    for (int i = 0; i < Count; ++i)
        if (Packet.ReadString(Section, Keys[i], "0") != "0")
            return false;
    return true;
}

}  // namespace

ModalRunner SetModalRunner(ModalRunner Runner)
{
    ModalRunner previous = std::move(modalRunner());
    modalRunner() = std::move(Runner);
    return previous;
}

int RunModal(QDialog &Dialog)
{
    if (modalRunner())
        return modalRunner()(Dialog);
    return Dialog.exec();
}

AttachmentTypes ReadAttachmentTypes(const std::filesystem::path &DatabaseFolder, const char *FileName,
                                    const char *Section)
{
    const ini::TMemIniFile list(winfs::PathNoCase(DatabaseFolder, FileName));
    std::vector<std::string> lines;
    list.ReadSectionValues(Section, lines);
    AttachmentTypes types;
    for (const auto &line : lines) {
        const auto eq = line.find('=');
        if (eq != std::string::npos && eq + 1 < line.size())
            types.emplace_back(line.substr(0, eq), line.substr(eq + 1));
    }
    return types;
}

std::string CleanClaimNumberForFileName(const std::string &ClaimNumber)
{
    constexpr std::size_t kMaxLength = 100;
    std::string name;
    for (const char c : ClaimNumber) {
        const auto u = static_cast<unsigned char>(c);
        const bool unsafe = u < 32 || u == 127 || std::string_view("/\\:*?\"<>|").find(c) != std::string_view::npos;
        name += unsafe ? '_' : c;
    }
    const auto begin = name.find_first_not_of(" .");
    if (begin == std::string::npos)
        return "NoUserClaimNumber";
    name = name.substr(begin, name.find_last_not_of(" .") - begin + 1);
    if (name.size() > kMaxLength) {
        name.resize(kMaxLength);
        name.erase(name.find_last_not_of(" .") + 1);
    }
    return name;
}

std::optional<std::string> MissingFormsMessage(UploadTarget Target, const std::string &TypeKey,
                                               const ini::TCustomIniFile &Packet)
{
    if (TypeKey == "PRE") {
        const bool photos = Packet.SectionExists(kSectionPhotoSheet);
        if (photos && Packet.SectionExists(kSectionPreliminary))
            return std::nullopt;
        const std::string item = photos ? "NFIP Preliminary Report Form" : "Photo Sheets";
        return "On an " + inQuotes("NFIP Preliminary Report Upload") + " you must include a" + kL +
               inQuotes("NFIP Preliminary Report Form") + " and at least 2 photos." + kL + kL +
               "You did not include the " + kQ + item + mustIncludeTail(Target, item);
    }
    const char *section = nullptr;
    const char *item = nullptr;
    if (TypeKey == "FINAL") {
        section = kSectionFinal;
        item = "NFIP Final Report Form";
    } else if (Target == UploadTarget::Wirelink && TypeKey == "ADVPAY") {
        section = kSectionAdvancePayment;
        item = "NFIP Advance Payment Request Form";
    } else if (Target == UploadTarget::Wirelink && TypeKey == "POL") {
        section = kSectionProofOfLoss;
        item = "NFIP Proof Of Loss Form";
    }
    if (!section || Packet.SectionExists(section))
        return std::nullopt;
    return "You did not include a " + kQ + item + mustIncludeTail(Target, item);
}

std::optional<std::string> UnprocessedFormMessage(UploadTarget Target, const std::string &TypeKey,
                                                  const ini::TCustomIniFile &Packet)
{
    static const char *const kExteriorWalls[] = {"Risk_EW_Reinf_Conc", "Risk_EW_Conc_Block", "Risk_EW_Wood",
                                                 "Risk_EW_Steel_Glass", "Risk_EW_Brick", "Risk_EW_Other"};
    static const char *const kBuildingValuation[] = {"Exc_Dam_Bldg_Val_1", "Exc_Dam_Bldg_Val_2",
                                                     "Exc_Dam_Bldg_Val_3", "Exc_Dam_Bldg_Val_4",
                                                     "Exc_Dam_Bldg_Val_5", "Exc_Dam_Bldg_Val_6"};
    std::string name;
    if (TypeKey == "PRE" && allZero(Packet, kSectionPreliminary, kExteriorWalls, 6))
        name = "NFIP Preliminary Report";
    else if (TypeKey == "FINAL" && allZero(Packet, kSectionFinal, kBuildingValuation, 6))
        name = "NFIP Final Report";
    else
        return std::nullopt;
    return "You did not Process the " + inQuotes(name) + " Form" + kL + "Wizard, NFIP requires all " + inQuotes(name) +
           " Form data to be" + kL + "properly completed. Return to the Claim Enclosure Tree -> Forms Section" +
           kL + "and use the Form Wizard to properly fill out the NFIP data." + kL + kL +
           "The data from this form is " + usedBy(Target);
}

}  // namespace driver
