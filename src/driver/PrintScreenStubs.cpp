// Stand-ins for the print list's keepers and the upload roads, so the print screen links and
// its tests run until their own implementations arrive.
#include "driver/PrintTemplates.h"
#include "driver/UploadRoads.h"
#include "driver/Common.h"

#include <QLabel>
#include <QVBoxLayout>

// Finds no record for any stored item, so appendStoredItem leaves every stored item out of a
// rebuilt list.
std::optional<std::int32_t> FindPrintItemRecord(const ClaimPrintScan&, const std::string&, std::int32_t,
                                                const std::string&)
{
    return std::nullopt;
}

// Writes no file; it only selects the first node.
void SaveLastPrintList(TPrintListHost& Host)
{
    Host.SelectFirstPrintListItem();
}

// Leaves the print list as it is.
void RestoreLastPrintList(TPrintListHost&) {}

struct TPrintTemplates::Impl {};

// Shows only the caption label; the host is not kept.
TPrintTemplates::TPrintTemplates(TPrintListHost&, QWidget* Parent) : QWidget(Parent), d(std::make_unique<Impl>())
{
    (new QVBoxLayout(this))->addWidget(new QLabel(QStringLiteral("Print Group Templates"), this));
}

TPrintTemplates::~TPrintTemplates() = default;

void TPrintTemplates::OpenTemplates() {}
void TPrintTemplates::CloseTemplates() {}
void TPrintTemplates::BitBtn_NewClick() {}
void TPrintTemplates::BitBtn_StoreClick() {}
void TPrintTemplates::BitBtn_RecallClick() {}
void TPrintTemplates::BitBtn_DeleteClick() {}

// Makes a temporary file, renames it to the same name with the extension .PDF and returns that
// path; the int argument is not used.
std::string UploadRoadPdfPath(int)
{
    std::filesystem::path file;
    MakeTempFileName("PDF", file);
    std::filesystem::path pdf = file;
    pdf.replace_extension(".PDF");
    std::filesystem::rename(file, pdf);
    return pdf.string();
}

// Reports false for every road and leaves the host untouched.
bool FinishUploadRoad(int, const std::string&, TPrintListHost&)
{
    return false;
}
