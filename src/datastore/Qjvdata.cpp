#include "datastore/Qjvdata.h"

#include "datastore/Misc_Funcs.h"
#include "datastore/TableGuards.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"
#include "platform/fs/Mask.h"
#include "platform/fs/NoCase.h"
#include "platform/text/Cp1252.h"
#include "platform/ui/Dialogs.h"

#include <QWidget>

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace fs = std::filesystem;

TScopeTable ScopeNames;
TScopeTable ScopeScreens;
TQJVDBRegistry *DBRegistry = nullptr;

namespace {

constexpr std::size_t kScopeTextLength = 20;

std::unique_ptr<db::TTable> openGuarded(const std::string &folder, const std::string &name, bool readOnly = false)
{
    auto table = std::make_unique<db::TTable>();
    table->SetDatabaseName(folder);
    table->SetTableName(name);
    table->SetReadOnly(readOnly);
    if (OpenTableGuarded(table.get(), kMsgGeneralDatabaseException))
        RaiseSilentDatabaseError();
    return table;
}

void closeGuarded(db::TTable &table) { CloseTableOrAbort(&table, kMsgGeneralDatabaseException); }

// The entries of `folder` matching `mask`, folders and files alike, as cp1252 names.
std::vector<std::string> entriesOf(const std::string &folder, std::string_view mask)
{
    std::vector<std::string> names;
    for (const fs::path &p : winfs::ListByMask(fs::path(db::nativeFolder(folder)), mask, winfs::EntryKind::Any))
        names.push_back(text::utf8ToCp1252(p.filename().string()));
    return names;
}

bool holdsFile(const std::string &folder, std::string_view name)
{
    const auto found = winfs::ResolveNoCase(fs::path(db::nativeFolder(folder)), name);
    std::error_code ec;
    return found && fs::is_regular_file(*found, ec);
}

// The lower-case letter of a cp1252 byte: ASCII, the accented letters and the three pairs
// cp1252 adds (S, OE and Z with caron); Y with diaeresis pairs with 0xFF.
unsigned char foldCp1252(unsigned char c)
{
    if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7))
        return static_cast<unsigned char>(c + 0x20);
    if (c == 0x8A || c == 0x8C || c == 0x8E)
        return static_cast<unsigned char>(c + 0x10);
    if (c == 0x9F)
        return 0xFF;
    return c;
}

bool sameTextNoCase(const std::string &a, const std::string &b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (foldCp1252(static_cast<unsigned char>(a[i])) != foldCp1252(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

bool sameTextExact(const std::string &a, const std::string &b) { return a == b; }

// Lets a database of another owner through when the filter is empty.
bool ownerPasses(const std::string &filter, const std::string &owner) { return filter.empty() || filter == owner; }

std::string quotedLiteral(const std::string &value)
{
    std::string quoted = "'";
    for (char c : value) {
        quoted += c;
        if (c == '\'')
            quoted += '\'';
    }
    return quoted + "'";
}

} // namespace

// --- Entries ---

TQJVGMT::TQJVGMT(std::string Name, std::string Path, std::string Owner, bool ReadOnly, std::string ScopesFolder,
                 bool IsX01Version)
    : Name(std::move(Name)), Path(std::move(Path)), Owner(std::move(Owner)), ReadOnly(ReadOnly),
      ScopesFolder(std::move(ScopesFolder)), IsX01Version(IsX01Version)
{
}

bool IsX01Version(double Version)
{
    return std::fabs((Version - std::trunc(Version)) * 100 - 1) < 0.01;
}

TQJVDatabase::TQJVDatabase(std::string Name, std::string Path, std::string Owner, bool ReadOnly, double Version)
    : Name(std::move(Name)), Path(std::move(Path)), Owner(std::move(Owner)), ReadOnly(ReadOnly), Version(Version)
{
    for (const std::string &entry : entriesOf(this->Path, "gmt.*")) {
        try {
            const std::string listPath = this->Path + "/" + entry;
            auto id = openGuarded(listPath, "id.db");
            const std::string scopesFolder = holdsFile(listPath, "Scopes.db") ? listPath : this->Path;
            PriceLists.push_back(std::make_unique<TQJVGMT>(
                id->FieldByName("Name").AsString(), listPath, id->FieldByName("owner").AsString(),
                id->FieldByName("ReadOnly").AsBoolean(), scopesFolder,
                ::IsX01Version(id->FieldByName("Version").AsFloat())));
            closeGuarded(*id);
        } catch (const std::exception &) {
            // A price list that cannot be read is left out; the guarded box has said why.
        }
    }

    auto subtrades = openGuarded(this->Path, "subtrade.db");
    try {
        for (subtrades->First(); !subtrades->Eof(); subtrades->Next()) {
            MaxTrade = std::max(MaxTrade, subtrades->FieldByName("trade").AsInteger());
            MaxSubtrade = std::max(MaxSubtrade, subtrades->FieldByName("subtrade").AsInteger());
        }
    } catch (const std::exception &) {
        // The largest values seen so far stand.
    }
    closeGuarded(*subtrades);

    // The estimate totals have no cell beyond trade and subtrade 24; the user must hear that the
    // database holds more, but its price lists stay usable.
    if (MaxTrade > kMaxTradeIndex || MaxSubtrade > kMaxTradeIndex) {
        const std::string limit = std::to_string(kMaxTradeIndex);
        ui::showError("Trade/Subtrade Totaller Limit Exceeded by " + this->Name + ".\r" + std::to_string(MaxTrade) +
                      " trades in table - max allowed is " + limit + ".\r" + std::to_string(MaxSubtrade) +
                      " subtrades in table - max allowed is " + limit + ".");
    }
}

TQJVContentsDB::TQJVContentsDB(std::string Name, std::string Path, std::string Owner, bool ReadOnly,
                               const std::string &Type, double Version)
    : TQJVDatabase(std::move(Name), std::move(Path), std::move(Owner), ReadOnly, Version)
{
    IsReplacement = Type == "REPLACEMENT";
    IsMobileHome = false;
}

TQJVBuildingDB::TQJVBuildingDB(std::string Name, std::string Path, std::string Owner, bool ReadOnly,
                               bool IsMobileHome, double Version)
    : TQJVDatabase(std::move(Name), std::move(Path), std::move(Owner), ReadOnly, Version)
{
    this->IsMobileHome = IsMobileHome;
    IsReplacement = false;
}

// --- Registry ---

TQJVDBRegistry::TQJVDBRegistry(std::string RootFolder, std::string BuildingOwner, std::string ContentsOwner,
                               std::string MobileHomeOwner, std::string CommercialOwner)
    : m_rootFolder(std::move(RootFolder)), m_buildingOwner(std::move(BuildingOwner)),
      m_contentsOwner(std::move(ContentsOwner)), m_mobileHomeOwner(std::move(MobileHomeOwner)),
      m_commercialOwner(std::move(CommercialOwner))
{
    Rescan();
}

void TQJVDBRegistry::Rescan()
{
    ClearSelection();
    m_contentsList.clear();
    m_buildingList.clear();
    for (const std::string &entry : entriesOf(m_rootFolder, "db.*")) {
        try {
            scanEntry(m_rootFolder + "/" + entry);
        } catch (const std::exception &) {
            // A database that cannot be read is left out; the guarded box has said why.
        }
    }
}

void TQJVDBRegistry::scanEntry(const std::string &path)
{
    auto id = openGuarded(path, "id.db");
    const std::string type = id->FieldByName("Type").AsString();
    const std::string owner = id->FieldByName("Owner").AsString();
    const std::string name = id->FieldByName("Name").AsString();
    const bool readOnly = id->FieldByName("ReadOnly").AsBoolean();
    const double version = id->FieldByName("Version").AsFloat();

    std::unique_ptr<TQJVDatabase> database;
    TDatabaseList *list = &m_buildingList;
    if (type == "CONTENTS" || type == "REPLACEMENT") {
        if (ownerPasses(m_contentsOwner, owner))
            database = std::make_unique<TQJVContentsDB>(name, path, owner, readOnly, type, version);
        list = &m_contentsList;
    } else if (type == "BUILDING") {
        if (ownerPasses(m_buildingOwner, owner))
            database = std::make_unique<TQJVBuildingDB>(name, path, owner, readOnly, false, version);
    } else if (type == "MOBILE HOME") {
        if (ownerPasses(m_mobileHomeOwner, owner))
            database = std::make_unique<TQJVBuildingDB>(name, path, owner, readOnly, true, version);
    } else if (type == "COMMERCIAL") {
        if (ownerPasses(m_commercialOwner, owner))
            database = std::make_unique<TQJVBuildingDB>(name, path, owner, readOnly, false, version);
    } else {
        ui::showInformation("Unknown Database Type Found, Ignoring");
    }
    if (database && !database->PriceLists.empty())
        list->push_back(std::move(database));
    closeGuarded(*id);
}

void TQJVDBRegistry::ClearSelection()
{
    m_selected = false;
    m_hasDatabase = false;
    m_hasGmt = false;
    m_selectedDatabase = nullptr;
    m_selectedGmt = nullptr;
}

bool TQJVDBRegistry::selectIn(const TDatabaseList &list, const char *type, const std::string &DbName,
                              const std::string &GmtName, bool sameName(const std::string &, const std::string &))
{
    for (const auto &database : list) {
        if (!sameName(database->Name, DbName))
            continue;
        m_hasDatabase = true;
        m_selectedType = type;
        m_selectedDatabase = database.get();
        for (const auto &gmt : database->PriceLists) {
            if (sameName(gmt->Name, GmtName)) {
                m_hasGmt = true;
                m_selectedGmt = gmt.get();
                m_selected = true;
                return true;
            }
        }
    }
    return false;
}

bool TQJVDBRegistry::SelectDatabase(const std::string &DbName, const std::string &GmtName)
{
    ClearSelection();
    if (selectIn(m_buildingList, "BUILDING", DbName, GmtName, sameTextNoCase)
        || selectIn(m_contentsList, "CONTENTS", DbName, GmtName, sameTextExact)) {
        LoadSelectedScopes();
        return true;
    }
    return false;
}

void TQJVDBRegistry::FindDatabase(std::vector<std::string> &Strings, const std::string &DbName) const
{
    for (const TDatabaseList *list : {&m_buildingList, &m_contentsList}) {
        for (const auto &database : *list) {
            if (database->Name == DbName) {
                for (const auto &gmt : database->PriceLists)
                    Strings.push_back(gmt->Name);
                return;
            }
        }
    }
}

std::string TQJVDBRegistry::GetDatabasePath() const
{
    return m_hasDatabase && m_selectedDatabase ? m_selectedDatabase->Path : std::string();
}

std::string TQJVDBRegistry::GetDatabaseName() const
{
    return m_hasDatabase && m_selectedDatabase ? m_selectedDatabase->Name : std::string();
}

std::string TQJVDBRegistry::GetGmtPath() const
{
    return m_hasGmt && m_selectedGmt ? m_selectedGmt->Path : std::string();
}

std::string TQJVDBRegistry::GetGmtName() const
{
    return m_hasGmt && m_selectedGmt ? m_selectedGmt->Name : std::string();
}

void TQJVDBRegistry::LoadSelectedScopes()
{
    if (!m_selectedGmt)
        return;
    auto scopes = openGuarded(m_selectedGmt->ScopesFolder, "Scopes.db");
    for (scopes->First(); !scopes->Eof(); scopes->Next()) {
        const int index = scopes->FieldByName("scopeindex").AsInteger();
        if (index < 1 || index > 9)
            continue;
        ScopeNames[index] = scopes->FieldByName("description").AsString().substr(0, kScopeTextLength);
        ScopeScreens[index] = scopes->FieldByName("screen").AsString().substr(0, kScopeTextLength);
    }
    closeGuarded(*scopes);
}

// --- Screens ---

int GetHelpTopic(const std::string &ScreenName)
{
    auto help = openGuarded(GetAliasPath("QJVCLAIMSDB") + "/Help", "qjvhelp.db", true);
    help->SetFilter("screen = " + quotedLiteral(ScreenName));
    help->SetFiltered(true);
    help->First();
    const int topic = help->Eof() ? kDefaultHelpTopic : help->FieldByName("HelpTopic").AsInteger();
    closeGuarded(*help);
    return topic;
}

void DisableCloseButton(QWidget *Window)
{
    if (!Window)
        return;
    const bool visible = Window->isVisible();
    Qt::WindowFlags flags = Window->windowFlags();
    flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint;
    flags &= ~Qt::WindowCloseButtonHint;
    Window->setWindowFlags(flags);
    // Changing the flags hides a shown window.
    if (visible)
        Window->show();
}
