#include "driver/UploadRoads.h"

#include "datastore/ClaimGlobals.h"
#include "datastore/Misc_Funcs.h"
#include "datastore/TableGuards.h"
#include "datastore/UserPrefs.h"
#include "driver/EDSInfo.h"
#include "driver/UploadDialogs.h"
#include "driver/UploadPacket.h"
#include "driver/UploadPacketTables.h"
#include "driver/WLAttachmentInfo.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"
#include "platform/fs/NoCase.h"
#include "platform/fs/TempFile.h"
#include "platform/plugin/Library.h"
#include "platform/plugin/PluginError.h"
#include "platform/text/Ascii.h"
#include "platform/text/Cp1252.h"
#include "platform/text/NumberText.h"
#include "platform/ui/Dialogs.h"
#include "printbase/Common.h"

#include <QApplication>
#include <QDateTime>
#include <QWidget>

#include <cstdint>
#include <fstream>
#include <iterator>

namespace {

namespace sfs = std::filesystem;
using namespace driver;

constexpr int kIdent = kMsgGeneralDatabaseException;
// The user level handed to the upload library; nothing in this program changes it.
constexpr std::int32_t kCurrentUserLevel = 0;

// Entry point of the online service's uploader: owner window, user id, user level and the
// user's section (zero-terminated); its result means nothing to the program.
using UploadWirelinkFn = std::int32_t (*)(void *Window, std::int32_t UserId, std::int32_t UserLevel,
                                          const char *UserSection);

sfs::path databaseFolder()
{
    return db::nativeFolder(GetAliasPath("QJVCLAIMSDB"));
}

int currentUserId()
{
    const auto &hook = common::claimAccess().currentUserId;
    return hook ? hook() : 0;
}

WirelinkPolicy policyOf(db::TTable &Claims)
{
    const db::TField *field = Claims.FindField("TypeOfPolicy");
    const std::string type = text::upperAscii(field ? field->AsString() : std::string());
    if (type.starts_with("ICC"))
        return WirelinkPolicy::ICC;
    if (type.starts_with("FLOOD"))
        return WirelinkPolicy::Flood;
    return WirelinkPolicy::Property;
}

std::string fileBytes(const sfs::path &Path)
{
    std::ifstream in(Path, std::ios::binary);
    if (!in)
        throw std::runtime_error("Cannot read " + text::utf8ToCp1252(Path.string()));
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Queues the printed PDF with the claim's packet; WLAttachmentId names the new row.
void queuePdf(const sfs::path &DatabaseFolder, const sfs::path &ClaimFolder, const sfs::path &Pdf)
{
    std::string task;
    ReadExtraClmValue(ClaimFolder, "Wirelink", "ClaimTask_TaskID", "0", task);
    const WirelinkQueueRow row = WirelinkQueueRowFromClaim(*ClaimsTable, currentUserId(),
                                                           text::parseInt(task).value_or(0),
                                                           QDateTime::currentDateTime());
    TGuardedTable queue(OpenTableOrAbort(DatabaseFolder.string(), "WLPrintQueue.DB", kIdent));
    AbortIfFailed(InsertTableGuarded(queue.get(), kIdent));
    FillWirelinkQueueRow(*queue, row);
    queue->FieldByName("AttachmentData").LoadFromFile(Pdf.string());
    if (const auto packet = winfs::ResolveNoCase(ClaimFolder, "WL_Upload.ini"))
        queue->FieldByName("INIData").SetAsString(fileBytes(*packet));
    AbortIfFailed(PostTableGuarded(queue.get(), kIdent));
    WLAttachmentId = queue->FieldByName("AttachmentID").AsInteger();
    queue.close(kIdent);
}

bool callUploader()
{
    try {
        plugin::Library library(QStringLiteral("Wirelink.dll"));
        const auto upload = library.function<UploadWirelinkFn>("Upload_Wirelink");
        QWidget *window = QApplication::activeWindow();
        upload(window ? reinterpret_cast<void *>(window->internalWinId()) : nullptr, currentUserId(),
               kCurrentUserLevel, CurrentUserSection.c_str());
    } catch (const plugin::Error &e) {
        ui::showError("Upload Claim DLL Error \r\n" + text::fromQString(e.message()));
        return false;
    }
    return true;
}

bool uploadRoad(const sfs::path &DatabaseFolder, const sfs::path &ClaimFolder, const sfs::path &Pdf)
{
    queuePdf(DatabaseFolder, ClaimFolder, Pdf);
    TWL_AttachmentInfo form(QApplication::activeWindow(), DatabaseFolder, ClaimFolder, policyOf(*ClaimsTable),
                            currentUserId(), *ClaimsTable);
    if (RunModal(form) != mrYes)
        return false;
    return callUploader();
}

bool exportRoad(const sfs::path &DatabaseFolder)
{
    TEDS_info form(QApplication::activeWindow(), DatabaseFolder, EdsClaimHeadFromRow(*ClaimsTable));
    return RunModal(form) == mrYes;
}

}  // namespace

std::string UploadRoadPdfPath(int Tag)
{
    if (Tag == 1) {
        const sfs::path eds = winfs::PathNoCase(databaseFolder(), "EDS");
        sfs::create_directories(eds);
        return winfs::PathNoCase(eds, "edsworking.pdf").string();
    }
    return winfs::MakeTempFile("PDF", ".PDF").string();
}

bool FinishUploadRoad(int Tag, const std::string &PdfPath, TPrintListHost &Host)
{
    const bool exportRoadTaken = Tag == 1;
    bool succeeded = false;
    sfs::path claimFolder;
    try {
        if (!ClaimsTable || !ClaimsTable->Active())
            throw std::runtime_error("No claim is open.");
        const sfs::path dbFolder = databaseFolder();
        claimFolder = db::nativeFolder(GetClaimFolder());
        TClaimUploadPacketSource source(Host, *ClaimsTable, claimFolder.string());
        const UploadRoad road = exportRoadTaken ? UploadRoad::Export : UploadRoad::Upload;
        if (!BuildUploadPacket(road, source, claimFolder, dbFolder))
            succeeded = exportRoadTaken ? exportRoad(dbFolder) : uploadRoad(dbFolder, claimFolder, PdfPath);
    } catch (const std::exception &e) {
        // A guarded step has shown its box already and ends the road with an empty message.
        if (*e.what())
            ui::showError(e.what());
        succeeded = false;
    }

    Host.SelectFirstPrintListItem();
    if (!claimFolder.empty()) {
        try {
            if (const auto packet = winfs::ResolveNoCase(claimFolder, "WL_Upload.ini"))
                sfs::remove(*packet);
        } catch (const std::exception &e) {
            ui::showError(std::string("WL delete INI File ") + e.what());
            succeeded = false;
        }
    }
    // The upload road's PDF is in the queue row now, or not wanted.
    if (!exportRoadTaken && !PdfPath.empty()) {
        std::error_code ec;
        sfs::remove(PdfPath, ec);
    }
    return succeeded;
}
