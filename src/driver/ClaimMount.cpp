#include "driver/ClaimMount.h"

#include "datastore/ClaimGlobals.h"
#include "datastore/Misc_Funcs.h"
#include "datastore/TableGuards.h"
#include "datastore/UserPrefs.h"
#include "datastore/waitloaddb.h"
#include "driver/EnclosureTree.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"
#include "platform/fs/Mask.h"
#include "platform/fs/NoCase.h"
#include "platform/fs/ProgramFolder.h"
#include "platform/ini/IniFiles.h"
#include "platform/paradox/Error.h"
#include "platform/paradox/Table.h"
#include "platform/text/Cp1252.h"
#include "platform/ui/Dialogs.h"
#include "platform/zip/Extract.h"
#include "platform/zip/ZipError.h"
#include "printbase/Common.h"
#include "printbase/EstimateChain.h"

#include <QTreeWidget>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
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
// Beside the claim folder: held by the program that has a claim mounted there.
constexpr const char* kInUseLock = "InUse.lck";
// The record locks' file (platform/db/RecordLock.cpp): made by the first edit in a folder.
constexpr const char* kRecordLockFile = "RECLOCKS.LCK";

// One claim at a time per claims database folder: the claim folder is shared, and a second
// program mounting into it would empty the first one's claim and replace its claims table.
// An open-file-description lock, like the record locks, so the system drops it when its holder
// ends, even by a crash. The holder removes the file before letting go; whoever locked the
// file just removed finds it is no longer the one at the path, and tries again.
class ClaimFolderLock {
public:
    explicit ClaimFolderLock(fs::path claimDir) : m_claimDir(std::move(claimDir))
    {
        const fs::path path = m_claimDir / kInUseLock;
        for (int attempt = 0; attempt < 100; ++attempt) {
            const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
            if (fd < 0) {
                const int err = errno;
                throw EMountError("The claim folder cannot be reserved:\r\n" + text::utf8ToCp1252(path.string())
                                  + "\r\n" + std::strerror(err));
            }
            struct flock fl;
            std::memset(&fl, 0, sizeof fl);
            fl.l_type = F_WRLCK;
            fl.l_whence = SEEK_SET;
            if (::fcntl(fd, F_OFD_SETLK, &fl) != 0) {
                const int err = errno;
                ::close(fd);
                if (err == EAGAIN || err == EACCES)
                    throw EMountError("Another claim printer has a claim open in this claims database folder:\r\n"
                                      + text::utf8ToCp1252(m_claimDir.parent_path().string())
                                      + "\r\nClose it before opening another claim.");
                throw EMountError("The claim folder cannot be reserved:\r\n" + text::utf8ToCp1252(path.string())
                                  + "\r\n" + std::strerror(err));
            }
            struct stat held, named;
            if (::fstat(fd, &held) == 0 && ::stat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev
                && held.st_ino == named.st_ino) {
                m_fd = fd;
                return;
            }
            ::close(fd);
        }
        throw EMountError("The claim folder cannot be reserved:\r\n" + text::utf8ToCp1252(path.string()));
    }
    ~ClaimFolderLock()
    {
        ::unlink((m_claimDir / kInUseLock).c_str());
        ::close(m_fd);
    }
    ClaimFolderLock(const ClaimFolderLock&) = delete;
    ClaimFolderLock& operator=(const ClaimFolderLock&) = delete;

    // "claim.qje" of the database folder.
    const fs::path& claimDir() const { return m_claimDir; }

private:
    fs::path m_claimDir;
    int m_fd = -1;
};

std::unique_ptr<ClaimFolderLock> HeldClaimFolder;

// Takes the database folder's claim folder for this program; true when it was not held yet.
// Throws EMountError, having changed nothing, while another program holds it.
bool holdClaimFolder(const fs::path& DatabaseFolder)
{
    const fs::path claimDir = DatabaseFolder / kClaimDir;
    if (HeldClaimFolder && HeldClaimFolder->claimDir() == claimDir)
        return false;
    HeldClaimFolder.reset();
    std::error_code ec;
    fs::create_directories(claimDir / kClaimSubdir, ec);
    HeldClaimFolder = std::make_unique<ClaimFolderLock>(claimDir);
    return true;
}

void releaseClaimFolder() noexcept { HeldClaimFolder.reset(); }

// The database folder's "Claims.*" files as they were before the mount replaced them, and
// whether the record locks' file was there: a refused mount leaves the folder as it was.
class ClaimsBackup {
public:
    explicit ClaimsBackup(fs::path folder) : m_folder(std::move(folder))
    {
        m_hadRecordLockFile = winfs::ResolveNoCase(m_folder, kRecordLockFile).has_value();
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
        // No one else uses the folder's record locks while this program holds its claim folder.
        if (!m_hadRecordLockFile)
            if (const auto made = winfs::ResolveNoCase(m_folder, kRecordLockFile))
                fs::remove(*made, ec);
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
    bool m_hadRecordLockFile = false;
};

// Unpacks the archive, with a progress bar once it is large enough to take a while.
void unpackArchive(const std::string& Archive, const fs::path& ClaimFolder)
{
    constexpr std::int64_t kShowFrom = std::int64_t(32) << 20;
    std::unique_ptr<TWaitForm> wait;
    int shown = -1;
    const auto progress = [&](std::int64_t done, std::int64_t total) {
        if (total < kShowFrom)
            return;
        const int percent = int(std::min<std::int64_t>(100, done * 100 / total));
        if (percent == shown)
            return;
        if (!wait) {
            wait = std::make_unique<TWaitForm>();
            wait->SetMessage(QStringLiteral("Unpacking the claim archive"));
            wait->SetStep(1);
        }
        shown = percent;
        wait->SetProgress(percent, 100);
    };
    try {
        ziparchive::extractFlat(text::toQString(Archive), QString::fromStdString(ClaimFolder.string()), {}, progress);
    } catch (const ziparchive::Error& e) {
        throw EMountError("The claim archive cannot be unpacked:\r\n" + text::utf8ToCp1252(e.what()));
    }
}

// The archive's claims table, read through before anything else is done with it: what is
// wrong with it is the archive's fault, and is to be told before it replaces the database
// folder's claims table. An archive without one is not a claim.
void checkClaimsTable(const std::string& Archive, const fs::path& ClaimFolder)
{
    const auto file = winfs::ResolveNoCase(ClaimFolder, "Claims.db");
    if (!file)
        throw EMountError("The claim archive holds no claims table (Claims.db):\r\n" + Archive
                          + "\r\nIt is not a claim archive, or it is damaged.");
    const auto damaged = [&](const std::string& Name, const std::string& Detail) {
        return EMountError("The claim archive is damaged:\r\n" + Archive + "\r\nIts file " + Name + ": " + Detail);
    };
    try {
        const paradox::Table table(file->string());
        if (table.info().keyFieldCount > 0 && !table.companion("PX"))
            throw damaged(text::utf8ToCp1252(file->stem().string() + ".PX"),
                          "the primary index of the claims table is missing");
        const auto& fields = table.info().fields;
        auto rows = table.rows(paradox::Table::Order::PrimaryKey);
        paradox::Row row;
        while (rows.next(row))
            for (std::size_t i = 0; i < fields.size() && i < row.size(); ++i)
                if (paradox::isBlobType(fields[i].type) && !row[i].isNull())
                    table.readBlob(int(i), row[i]);
    } catch (const paradox::Error& e) {
        throw damaged(text::utf8ToCp1252(fs::path(e.file()).filename().string()), e.detail());
    }
}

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
    const fs::path databaseFolder(db::nativeFolder(folder));
    // First of all: while another program has a claim here, nothing may be touched.
    const bool tookClaimFolder = holdClaimFolder(databaseFolder);
    const fs::path claimFolder = TemporaryClaimFolder(folder);
    std::optional<ClaimsBackup> backup;
    try {
        pointAliasAt(folder);
        setNetworkDirectory(folder);
        EmptyTemporaryClaimFolder(claimFolder);
        try {
            unpackArchive(ClaimArchiveName, claimFolder);
            checkClaimsTable(ClaimArchiveName, claimFolder);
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
    } catch (...) {
        if (tookClaimFolder)
            releaseClaimFolder();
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

namespace {

// CloseClaim but for letting go of the claim folder: a failed mount puts the database folder
// back first.
void closeClaimKeepingFolder(QTreeWidget& ODet) noexcept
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

    // Only the claim folder this program holds is its to empty: another program may have
    // its claim in the one the alias names.
    if (HeldClaimFolder) {
        try {
            DeleteFilesByMask(HeldClaimFolder->claimDir() / kClaimSubdir / "*.*");
        } catch (...) {
        }
    }
}

}  // namespace

void CloseClaim(QTreeWidget& ODet)
{
    closeClaimKeepingFolder(ODet);
    releaseClaimFolder();
}

void MountClaim(const std::string& ClaimArchiveName, const UpgradeStep& Upgrade, QTreeWidget& ODet)
{
    const fs::path databaseFolder(db::nativeFolder(claimsDatabaseFolderFromIni()));
    std::error_code ec;
    if (!fs::is_directory(databaseFolder, ec))
        throw EMountError("The claims database folder named in QJTLP.ini does not exist:\r\n"
                          + text::utf8ToCp1252(databaseFolder.string()));
    holdClaimFolder(databaseFolder);
    std::optional<ClaimsBackup> backup;
    try {
        backup.emplace(databaseFolder);
        PrepareClaim(ClaimArchiveName, Upgrade);
        OpenClaimTables();
        BuildEnclosureTree(ODet);
    } catch (...) {
        closeClaimKeepingFolder(ODet);
        if (backup)
            backup->restore();
        releaseClaimFolder();
        throw;
    }
}
