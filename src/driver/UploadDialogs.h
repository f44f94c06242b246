// What the flood export dialog and the online-service attachment dialog share: their modal
// results, the one place they are run modally (tests answer there instead of a window), the
// claim number made safe for a file name, and the checks that the upload packet holds the
// printed flood forms an attachment type needs. Texts are cp1252. UI thread only.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QDialog;
namespace ini {
class TCustomIniFile;
}

namespace driver {

// Modal results as the dialogs hand them back through QDialog::done.
enum TModalResult : int { mrNone = 0, mrOk = 1, mrCancel = 2, mrYes = 6, mrNo = 7 };

// Runs Dialog modally and gives its result. Tests install a runner that answers the dialog
// (nullptr: back to exec()); the previous runner is returned.
using ModalRunner = std::function<int(QDialog &)>;
ModalRunner SetModalRunner(ModalRunner Runner);
int RunModal(QDialog &Dialog);

// The claim number as part of a file name in the export folder: every character a file name
// cannot hold or that separates folders ("/", "\", ":", "*", "?", quotes, "<", ">", "|",
// control characters) becomes "_", leading and trailing blanks and dots go (so "." and ".."
// cannot name a folder), and at most 100 characters stay. "NoUserClaimNumber" when nothing
// is left.
std::string CleanClaimNumberForFileName(const std::string &ClaimNumber);

// The attachment types of Section in the types list FileName of the database folder, as key
// and caption of each "key=caption" line. Lines that show no caption are left out, so the
// position of a caption in the dialog's list finds its key. Empty when the file is missing.
using AttachmentTypes = std::vector<std::pair<std::string, std::string>>;
AttachmentTypes ReadAttachmentTypes(const std::filesystem::path &DatabaseFolder, const char *FileName,
                                    const char *Section);

// Where the message says the forms must be printed and who reads them.
enum class UploadTarget { EDS, Wirelink };

// The warning for an attachment type whose printed forms are missing from Packet (a missing
// packet file reads as one without sections): "PRE" needs the preliminary report and the
// photo sheets, "FINAL" the final report and, for the online service only, "ADVPAY" the
// advance payment request and "POL" the proof of loss. Nothing when the type needs nothing
// or all is there.
std::optional<std::string> MissingFormsMessage(UploadTarget Target, const std::string &TypeKey,
                                               const ini::TCustomIniFile &Packet);

// The warning for a "PRE" or "FINAL" whose form wizard was never run: all six exterior-wall
// boxes (preliminary report) or all six building-valuation boxes (final report) read "0".
std::optional<std::string> UnprocessedFormMessage(UploadTarget Target, const std::string &TypeKey,
                                                  const ini::TCustomIniFile &Packet);

}  // namespace driver
