#include "datastore/TableGuards.h"

#include "datastore/Misc_Funcs.h"
#include "platform/db/DbError.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"
#include "platform/fs/Mask.h"
#include "platform/fs/NoCase.h"
#include "platform/text/Ascii.h"
#include "platform/text/Cp1252.h"
#include "platform/ui/Dialogs.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>

namespace fs = std::filesystem;

namespace {

const char kMarkerName[] = "NeedRbld.txt";
const char kTemplateFolder[] = "EMPTY";
// Where a claim is mounted, below the claims database folder.
const char kClaimFolderBelowDatabase[] = "claim.qje/claim.qjv";

enum : int {
    kLabelOpen = 4042,
    kLabelEdit = 4050,
    kLabelAppend = 4051,
    kLabelInsert = 4052,
    kLabelPost = 4053,
    kLabelClose = 4054,
};

const char kLabelSetIndex[] = "Change Index Table Name : ";
const char kLabelCancel[] = "Cancel Table Name : ";
const char kLabelDelete[] = "Delete Table Name : ";

bool editing(const db::TTable &t)
{
    return t.State() == db::TDataSetState::dsEdit || t.State() == db::TDataSetState::dsInsert;
}

bool inTemporaryClaimFolder(const db::TTable &table);

// Error box of a failed operation; always "failed".
bool reportFailure(const db::TTable &table, int ident, const std::string &label, const std::exception &e)
{
    if (!inTemporaryClaimFolder(table))
        SetNeedRebuild(true);
    ui::showError(LoadStr(ident) + label + table.TableName() + "\r\n" + e.what());
    return true;
}

template <typename Work>
bool guarded(db::TTable &table, int ident, const std::string &label, Work &&work)
{
    try {
        work();
        return false;
    } catch (const std::exception &e) {
        return reportFailure(table, ident, label, e);
    }
}

// A folder given by a caller as a native path.
fs::path folderPath(const std::string &folder) { return fs::path(db::nativeFolder(folder)); }

fs::path databaseFolder() { return folderPath(GetAliasPath("QJVCLAIMSDB")); }

// The temporary claim folder holds what a claim archive brought: a table failing there is the
// archive's fault, and rebuilding the database folder would not mend it.
bool inTemporaryClaimFolder(const db::TTable &table)
{
    try {
        std::error_code ec;
        return fs::equivalent(folderPath(table.Folder()), databaseFolder() / kClaimFolderBelowDatabase, ec);
    } catch (const std::exception &) {
        return false;
    }
}

bool neverCopied(const fs::path &file)
{
    const std::string upper = text::upperAscii(text::utf8ToCp1252(file.filename().string()));
    return upper == "ERRORLOG.TXT" || upper == "LOCKOUT.TXT";
}

std::vector<fs::path> matches(const fs::path &dir, const std::string &mask)
{
    return winfs::ListByMask(dir, text::cp1252ToUtf8(mask), winfs::EntryKind::Files);
}

bool existsNoCase(const fs::path &dir, const std::string &utf8Name)
{
    return winfs::ResolveNoCase(dir, utf8Name).has_value();
}

// Mask with its extension changed to ".db" ("INIData.*" -> "INIData.db").
std::string withDbExtension(const std::string &mask)
{
    const auto slash = mask.find_last_of("\\/");
    const auto dot = mask.find_last_of('.');
    const std::string stem = dot != std::string::npos && (slash == std::string::npos || dot > slash) ? mask.substr(0, dot) : mask;
    return stem + ".db";
}

} // namespace

std::string LoadStr(int Ident)
{
    static const std::map<int, std::string> kStrings = {
        {999, "General Database Exception"},
        {1003, "TAutoInfo:FormShow:Post LocalClaimSource.Dataset"},
        {2302, "Diagram:Create:Append TblDiagram"},
        {2303, "Diagram:Create:Post TblDiagram"},
        {2304, "Diagram:Create:Edit TblDiagram"},
        {2306, "Diagram:FormClose:Close Ttbldiagram"},
        {4042, "\nOpen Table Name : "},
        {4050, "\nEdit Table Name : "},
        {4051, "\nAppend Table Name : "},
        {4052, "\nInsert Table Name : "},
        {4053, "\nPost Table Name : "},
        {4054, "\nClose Table Name : "},
        {4057, "Common:GetDepreciation"},
        {4060, "Common:RetotalOP"},
        {4061, "Common:RetotalAddons"},
        {4073, "Common:TotalLineItem"},
        {4082, "Common:ClearLoadedDb"},
        {4083, "Common:LoadDatabase"},
    };
    const auto it = kStrings.find(Ident);
    return it == kStrings.end() ? std::string() : it->second;
}

void RaiseSilentDatabaseError() { throw db::EDatabaseError(""); }

void AbortIfFailed(bool Failed)
{
    if (Failed)
        RaiseSilentDatabaseError();
}

std::unique_ptr<db::TTable> OpenTableOrAbort(const std::string &DatabaseName, const std::string &TableName,
                                             int Ident, bool ReadOnly)
{
    auto table = std::make_unique<db::TTable>();
    table->SetDatabaseName(DatabaseName);
    table->SetTableName(TableName);
    table->SetReadOnly(ReadOnly);
    OpenTableOrAbort(table.get(), Ident);
    return table;
}

void OpenTableOrAbort(db::TTable *DataSet, int Ident)
{
    AbortIfFailed(OpenTableGuarded(DataSet, Ident));
}

void CloseTableOrAbort(db::TTable *DataSet, int Ident)
{
    AbortIfFailed(CloseTableGuarded(DataSet, Ident));
}

void CloseTableQuietly(db::TTable *DataSet) noexcept
{
    try {
        if (DataSet && DataSet->Active())
            DataSet->Close();
    } catch (...) {
    }
}

bool OpenTableGuarded(db::TTable *DataSet, int Ident)
{
    if (!DataSet)
        return true;
    return guarded(*DataSet, Ident, LoadStr(kLabelOpen), [&] { DataSet->Open(); });
}

bool EditTableGuarded(db::TTable *DataSet, int Ident)
{
    if (!DataSet || !DataSet->Active() || editing(*DataSet))
        return false;
    try {
        DataSet->Refresh();
        DataSet->Edit();
        return false;
    } catch (const db::EDatabaseError &) {
        ui::showInformation("Table In Use On The Network, Try Again later: " + DataSet->TableName());
        return true;
    } catch (const std::exception &e) {
        return reportFailure(*DataSet, Ident, LoadStr(kLabelEdit), e);
    }
}

bool AppendTableGuarded(db::TTable *Table, int Ident)
{
    if (!Table || !Table->Active())
        return false;
    return guarded(*Table, Ident, LoadStr(kLabelAppend), [&] { Table->Append(); });
}

bool InsertTableGuarded(db::TTable *Table, int Ident)
{
    if (!Table || !Table->Active())
        return false;
    return guarded(*Table, Ident, LoadStr(kLabelInsert), [&] { Table->Insert(); });
}

bool PostTableGuarded(db::TTable *DataSet, int Ident)
{
    if (!DataSet || !editing(*DataSet))
        return false;
    return guarded(*DataSet, Ident, LoadStr(kLabelPost), [&] {
        DataSet->Post();
        DataSet->FlushBuffers();
    });
}

bool CloseTableGuarded(db::TTable *DataSet, int Ident)
{
    if (!DataSet || !DataSet->Active())
        return false;
    return guarded(*DataSet, Ident, LoadStr(kLabelClose), [&] {
        if (editing(*DataSet)) {
            DataSet->Post();
            DataSet->FlushBuffers();
        }
        DataSet->Close();
    });
}

bool SetIndexGuarded(db::TTable *Table, const std::string &IndexName, int Ident)
{
    if (!Table)
        return false;
    return guarded(*Table, Ident, kLabelSetIndex, [&] { Table->SetIndexName(IndexName); });
}

bool CancelTableGuarded(db::TTable *DataSet, int Ident)
{
    if (!DataSet || !editing(*DataSet))
        return false;
    return guarded(*DataSet, Ident, kLabelCancel, [&] { DataSet->Cancel(); });
}

bool DeleteRecordGuarded(db::TTable *Table, int Ident)
{
    if (!Table || !Table->Active())
        return false;
    return guarded(*Table, Ident, kLabelDelete, [&] {
        Table->Delete();
        Table->FlushBuffers();
    });
}

bool IsTableEditing(db::TTable &Table) { return editing(Table); }

void RefreshIfBrowsing(db::TTable *Table)
{
    if (!Table || Table->State() != db::TDataSetState::dsBrowse)
        return;
    Table->FlushBuffers();
    Table->Refresh();
}

void CopyRecordFields(db::TTable &Source, db::TTable &Dest)
{
    CopyRecordFieldRange(Source, Dest, 0, Source.FieldCount() - 1);
}

void CopyRecordFieldRange(db::TTable &Source, db::TTable &Dest, int First, int Last)
{
    Last = std::min(Last, Source.FieldCount() - 1);
    for (int i = First; i <= Last; ++i) {
        db::TField &from = Source.Fields(i);
        db::TField *to = Dest.FindField(from.FieldName());
        if (to && to->CanModify())
            to->SetValue(from.Value());
    }
}

void SetNeedRebuild(bool Flag)
{
    try {
        const fs::path folder = databaseFolder();
        const auto existing = winfs::ResolveNoCase(folder, kMarkerName);
        if (Flag) {
            if (existing)
                return;
            std::ofstream out(folder / kMarkerName, std::ios::binary);
            out << "abc";
        } else if (existing) {
            std::error_code ec;
            fs::remove(*existing, ec);
        }
    } catch (...) {
        // The marker is a hint for a later repair; failing to leave it must not add a box.
    }
}

bool CopyEmptyClaimComponent(const std::string &ClaimFolder, const std::string &Mask)
{
    try {
        const fs::path claim = folderPath(ClaimFolder);
        if (existsNoCase(claim, text::cp1252ToUtf8(withDbExtension(Mask))))
            return true;
        const fs::path templates = databaseFolder() / kTemplateFolder;
        const auto templateDir = winfs::ResolveNoCase(databaseFolder(), kTemplateFolder).value_or(templates);
        for (const fs::path &file : matches(templateDir, Mask)) {
            if (neverCopied(file) || existsNoCase(claim, file.filename().string()))
                continue;
            CopyFileChecked(file, claim / file.filename());
        }
        return true;
    } catch (const std::exception &e) {
        ui::showError(std::string(e.what()) + "\r\nCopyEmptyClaimComponent Failed, Call " + GetSupportContact() + ".");
        return false;
    }
}

bool CopyClaimComponents(const std::string &SourceFolder, const std::string &DestFolder, const std::string &Mask)
{
    try {
        const fs::path dest = folderPath(DestFolder);
        for (const fs::path &file : matches(folderPath(SourceFolder), Mask)) {
            if (neverCopied(file))
                continue;
            CopyFileChecked(file, dest / file.filename());
        }
        return true;
    } catch (const std::exception &e) {
        ui::showError(std::string(e.what()) + "\r\nCoy Claim Component Failed");
        return false;
    }
}

bool MakeTempEmptyCopy(const std::string &DestFolder, const std::string &Name, const std::string &NewName)
{
    try {
        const fs::path dest = folderPath(DestFolder);
        const fs::path templateDir =
            winfs::ResolveNoCase(databaseFolder(), kTemplateFolder).value_or(databaseFolder() / kTemplateFolder);
        const std::string newName = text::cp1252ToUtf8(NewName);
        for (const fs::path &file : matches(templateDir, Name + ".*")) {
            if (neverCopied(file))
                continue;
            const fs::path target = dest / (newName + file.extension().string());
            if (existsNoCase(dest, target.filename().string()))
                continue;
            CopyFileChecked(file, target);
        }
        return true;
    } catch (const std::exception &e) {
        ui::showError(std::string(e.what()) + "\r\nMakeTempEmptyCopy Failed, Call " + GetSupportContact() + ".");
        return false;
    }
}

bool DeleteClaimFiles(const std::string &Folder, const std::string &Mask)
{
    for (const fs::path &file : matches(folderPath(Folder), Mask)) {
        struct stat st;
        std::error_code ec;
        // A file without write permission is read-only, which refuses deletion there.
        if (::lstat(file.c_str(), &st) != 0 || (st.st_mode & S_IWUSR) == 0 || !fs::remove(file, ec) || ec)
            return false;
    }
    return true;
}
