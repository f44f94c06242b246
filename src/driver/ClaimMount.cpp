#include "driver/ClaimMount.h"

#include "datastore/ClaimGlobals.h"
#include "datastore/Misc_Funcs.h"
#include "datastore/TableGuards.h"
#include "datastore/UserPrefs.h"
#include "driver/EnclosureTree.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"
#include "platform/fs/Mask.h"
#include "platform/fs/NoCase.h"
#include "platform/fs/ProgramFolder.h"
#include "platform/ini/IniFiles.h"
#include "platform/text/Cp1252.h"
#include "platform/ui/Dialogs.h"
#include "platform/zip/Extract.h"
#include "platform/zip/ZipError.h"
#include "printbase/Common.h"
#include "printbase/EstimateChain.h"

#include <QTreeWidget>

#include <fstream>
#include <iterator>
#include <map>
#include <optional>

namespace fs = std::filesystem;

int CurrentUserId = 0;

namespace {

std::string claimsDatabaseFolderFromIni()
{
    const std::string folder = ReadClaimsDatabaseFolder(winfs::ProgramFolder() / "QJTLP.ini");
    if (folder.empty())
        throw EMountError("No claims database folder is set.\r\nQJTLP.ini in the program folder must name it "
                          "in section [BDEAlias], key QJVCLAIMSDB.");
    return folder;
}

constexpr const char* kAlias = "QJVCLAIMSDB";

// The database folder's "Claims.*" files as they were before the mount replaced them.
class ClaimsBackup {
public:
    explicit ClaimsBackup(fs::path folder) : m_folder(std::move(folder))
    {
        for (const auto& entry : fs::directory_iterator(m_folder)) {
            if (!entry.is_regular_file() || !isClaimsFile(entry.path()))
                continue;
            std::ifstream in(entry.path(), std::ios::binary);
            std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (!in.good() && !in.eof())
                throw EMountError("The claims table of the database folder cannot be read: "
                                  + text::utf8ToCp1252(entry.path().string()));
            m_files[entry.path().filename()] = std::move(bytes);
        }
    }

    // Puts back exactly the files there were; errors are swallowed, the mount's own failure
    // being what the user is told.
    void restore() const noexcept
    {
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(m_folder, ec))
            if (isClaimsFile(entry.path()) && !m_files.count(entry.path().filename()))
                fs::remove(entry.path(), ec);
        for (const auto& [name, bytes] : m_files) {
            std::ofstream out(m_folder / name, std::ios::binary | std::ios::trunc);
            out.write(bytes.data(), std::streamsize(bytes.size()));
        }
    }

private:
    static bool isClaimsFile(const fs::path& p)
    {
        return winfs::MatchesMask(p.filename().string(), "Claims.*");
    }

    fs::path m_folder;
    std::map<fs::path, std::string> m_files;
};

void pointAliasAt(const std::string& folder)
{
    db::TSession& session = db::Session();
    if (!session.IsAlias(kAlias)) {
        session.AddStandardAlias(kAlias, folder, "PARADOX");
    } else {
        std::vector<std::string> params;
        session.GetAliasParams(kAlias, params);
        bool replaced = false;
        for (std::string& line : params)
            if (winfs::SameNameNoCase(std::string_view(line).substr(0, 5), "PATH=")) {
                line = "PATH=" + folder;
                replaced = true;
            }
        if (!replaced)
            params.push_back("PATH=" + folder);
        session.ModifyAlias(kAlias, params);
    }
    ClearAliasPathCache();
}

void setNetworkDirectory(const std::string& folder)
{
    try {
        const fs::path net = fs::path(db::nativeFolder(folder)) / "Network";
        fs::create_directories(net);
        db::Session().SetNetFileDir(net.string());
    } catch (const std::exception&) {
        ui::showInformation("Net Directory was not set Please call Tech Support.");
    }
}

// A field of an open table as the print routines read it.
std::optional<common::FieldValue> fieldValueOf(db::TTable& Table, std::string_view Name)
{
    db::TField* field = Table.FindField(Name);
    if (!field)
        return std::nullopt;
    common::FieldValue value;
    switch (field->DataType()) {
    case db::FieldType::Memo:
    case db::FieldType::FmtMemo: value.kind = common::FieldKind::Memo; break;
    case db::FieldType::Binary:
    case db::FieldType::Graphic:
    case db::FieldType::Ole: value.kind = common::FieldKind::Blob; break;
    case db::FieldType::Logical: value.kind = common::FieldKind::Boolean; break;
    case db::FieldType::Alpha: value.kind = common::FieldKind::Text; break;
    default: value.kind = common::FieldKind::Other; break;
    }
    if (value.kind == common::FieldKind::Memo || value.kind == common::FieldKind::Blob) {
        const QByteArray bytes = field->AsBytes();
        value.text.assign(bytes.constData(), std::size_t(bytes.size()));
    } else {
        value.text = field->AsString();
    }
    value.flag = value.kind == common::FieldKind::Boolean && field->AsBoolean();
    return value;
}

// The row ClaimsTable stands on, while it is open.
class ClaimsRow : public common::RowSource {
public:
    std::optional<common::FieldValue> findField(std::string_view Name) const override
    {
        if (!ClaimsTable || !ClaimsTable->Active())
            return std::nullopt;
        return fieldValueOf(*ClaimsTable, Name);
    }
};

class TableCursor : public common::RowCursor {
public:
    explicit TableCursor(std::unique_ptr<db::TTable> Table) : m_table(std::move(Table)) {}
    std::optional<common::FieldValue> findField(std::string_view Name) const override
    {
        return fieldValueOf(*m_table, Name);
    }
    bool eof() const override { return m_table->Eof(); }
    void next() override { m_table->Next(); }

private:
    std::unique_ptr<db::TTable> m_table;
};

}  // namespace

void SetClaimUser()
{
    CurrentUserSection = "MANAGER";
    CurrentUserId = 0;
    SetUserPrefsFolderSource([] { return fs::path(db::nativeFolder(DatabaseFolderPath)); });
    FreeUserPrefs();   // a copy made before the mount knew no folder

    common::ClaimAccess access;
    access.claimFolder = [] { return fs::path(db::nativeFolder(GetClaimFolder())); };
    access.claimsDatabaseFolder = [] { return fs::path(db::nativeFolder(DatabaseFolderPath)); };
    access.currentUserId = [] { return CurrentUserId; };
    access.claimsRow = []() -> const common::RowSource* {
        static const ClaimsRow row;
        return ClaimsTable && ClaimsTable->Active() ? &row : nullptr;
    };
    access.openPhoneBook = [](const fs::path& ClaimFolder) -> std::unique_ptr<common::RowCursor> {
        auto table = std::make_unique<db::TTable>();
        table->SetDatabaseName(ClaimFolder.string());
        table->SetTableName("LOCALPB.DB");
        table->SetReadOnly(true);
        table->Open();
        table->First();
        return std::make_unique<TableCursor>(std::move(table));
    };
    common::SetClaimAccess(std::move(access));
}

std::string ReadClaimsDatabaseFolder(const fs::path& ProgramIni)
{
    try {
        ini::TMemIniFile ini(ProgramIni);
        return ini.ReadString("BDEAlias", kAlias, "");
    } catch (const std::exception&) {
        return {};
    }
}

fs::path TemporaryClaimFolder(const std::string& DatabaseFolder)
{
    return fs::path(db::nativeFolder(DatabaseFolder)) / kClaimDir / kClaimSubdir;
}

void EmptyTemporaryClaimFolder(const fs::path& Folder)
{
    std::error_code ec;
    if (!fs::exists(Folder, ec))
        return;
    DeleteFilesByMask(Folder / "*.*");
    for (const auto& entry : fs::directory_iterator(Folder, ec))
        throw EMountError("The temporary claim folder could not be emptied:\r\n"
                          + text::utf8ToCp1252(entry.path().string())
                          + "\r\nremains there. Remove it and start again.");
    if (ec)
        throw EMountError("The temporary claim folder cannot be read:\r\n"
                          + text::utf8ToCp1252(Folder.string()));
}

void PrepareClaim(const std::string& ClaimArchiveName, const UpgradeStep& Upgrade)
{
    const std::string folder = claimsDatabaseFolderFromIni();
    pointAliasAt(folder);
    setNetworkDirectory(folder);

    const fs::path claimFolder = TemporaryClaimFolder(folder);
    std::error_code ec;
    fs::create_directories(claimFolder, ec);
    EmptyTemporaryClaimFolder(claimFolder);

    const fs::path databaseFolder(db::nativeFolder(folder));
    std::optional<ClaimsBackup> backup;
    try {
        try {
            ziparchive::extractFlat(text::toQString(ClaimArchiveName), QString::fromStdString(claimFolder.string()));
        } catch (const ziparchive::Error& e) {
            throw EMountError("The claim archive cannot be unpacked:\r\n" + text::utf8ToCp1252(e.what()));
        }
        if (!CopyEmptyClaimComponent(claimFolder.string(), "*.*"))
            RaiseSilentDatabaseError();
        if (Upgrade)
            Upgrade(claimFolder.string(), true);
        backup.emplace(databaseFolder);
        if (!CopyClaimComponents(claimFolder.string(), databaseFolder.string(), "Claims.*"))
            RaiseSilentDatabaseError();
    } catch (...) {
        if (backup)
            backup->restore();
        try {
            EmptyTemporaryClaimFolder(claimFolder);
        } catch (...) {
        }
        throw;
    }
    DatabaseFolderPath = GetAliasPath(kAlias).substr(0, 128);
}

void OpenClaimTables()
{
    CreateTaggedBlockList();
    GetTagged(GenericBuffer, 8192, "Generic Buffer");

    const std::string databaseFolder = GetAliasPath(kAlias);
    ClaimsTable = new db::TTable;
    ClaimsTable->SetDatabaseName(databaseFolder);
    ClaimsTable->SetTableName("claims.db");
    ClaimsTable->Open();
    if (EditTableGuarded(ClaimsTable, kMsgGeneralDatabaseException))
        RaiseSilentDatabaseError();
    ClaimsTable->FieldByName("Claimdir").SetAsString(kClaimDir);
    ClaimsTable->FieldByName("ClaimSubdir").SetAsString(kClaimSubdir);

    const std::string claimFolder = TemporaryClaimFolder(databaseFolder).string();
    if (winfs::ResolveNoCase(claimFolder, "estimate.db")) {
        EstimateTable = new db::TTable;
        EstimateTable->SetDatabaseName(claimFolder);
        EstimateTable->SetTableName("estimate.db");
        RepairEstimateChain(claimFolder);
        EstimateTable->Open();
        EstimateTable->First();
    }
    RepairsTable = new db::TTable;
    RepairsTable->SetDatabaseName(claimFolder);
    RepairsTable->SetTableName("repairs.db");
    ValueTable = new db::TTable;
    ValueTable->SetDatabaseName(claimFolder);
    ValueTable->SetTableName("Value.db");
}

void CloseClaim(QTreeWidget& ODet)
{
    try {
        ClearEnclosureTree(ODet);
    } catch (...) {
    }
    if (EnclosureTree == &ODet)
        EnclosureTree = nullptr;
    if (GenericBuffer && TaggedBlockList) {
        try {
            FreeTagged(GenericBuffer, 8192, "Generic Buffer");
        } catch (...) {
        }
    }
    GenericBuffer = nullptr;
    for (db::TTable** table : {&ClaimsTable, &EstimateTable, &RepairsTable, &ValueTable}) {
        delete *table;
        *table = nullptr;
    }
    FreeTaggedBlockList();
    ClaimLogo.reset();

    std::string databaseFolder;
    try {
        databaseFolder = GetAliasPath(kAlias);
    } catch (...) {
    }
    if (!databaseFolder.empty())
        DeleteFilesByMask(TemporaryClaimFolder(databaseFolder) / "*.*");
}

void MountClaim(const std::string& ClaimArchiveName, const UpgradeStep& Upgrade, QTreeWidget& ODet)
{
    const fs::path databaseFolder(db::nativeFolder(claimsDatabaseFolderFromIni()));
    std::error_code ec;
    if (!fs::is_directory(databaseFolder, ec))
        throw EMountError("The claims database folder named in QJTLP.ini does not exist:\r\n"
                          + text::utf8ToCp1252(databaseFolder.string()));
    const ClaimsBackup backup(databaseFolder);
    try {
        PrepareClaim(ClaimArchiveName, Upgrade);
        OpenClaimTables();
        BuildEnclosureTree(ODet);
    } catch (...) {
        CloseClaim(ODet);
        backup.restore();
        throw;
    }
}
