// The registry of the pricing databases installed below the claims database folder: each
// "db.*" folder is one database (its "id.db" row says kind, owner and name), each "gmt.*"
// folder inside it one price list. The registry scans them once, keeps the building-kind and
// contents-kind databases apart, and selects one database and one of its price lists by name,
// loading that price list's nine scope names into ScopeNames and ScopeScreens.
//
// Also two small helpers the forms share: the help topic of a screen and the removal of a
// window's close button.
//
// Texts (names, folders) are cp1252. Folders are the root folder as given, "/" and the entry
// name as it is on disk. Table failures show the guarded operations' boxes (TableGuards.h).
// UI thread only.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

class QWidget;

// The scope names of the selected price list, by scope index 1 to 9 (entry 0 is unused), each
// at most 20 characters. Selecting a price list and loading a pricing database fill them.
using TScopeTable = std::array<std::string, 10>;
extern TScopeTable ScopeNames;
extern TScopeTable ScopeScreens;

class TQJVDataElement {
public:
    virtual ~TQJVDataElement() = default;
};

// One price list: a "gmt.*" folder.
class TQJVGMT : public TQJVDataElement {
public:
    TQJVGMT(std::string Name, std::string Path, std::string Owner, bool ReadOnly, std::string ScopesFolder,
            bool IsX01Version);

    std::string Name;
    std::string Path;           // database folder, "/", the gmt.* folder's name
    std::string Owner;
    bool ReadOnly = false;
    std::string ScopesFolder;   // the price list's folder when it holds Scopes.db, else the database's
    bool IsX01Version = false;  // the price list's Version ends in .01 (5.01, not 5.1 or 5.011)
};

// True when the fractional part of Version is .01.
bool IsX01Version(double Version);

// One pricing database: a "db.*" folder with its price lists.
class TQJVDatabase : public TQJVDataElement {
public:
    // Reads the price lists (a gmt.* folder whose id.db cannot be read is skipped after the
    // guarded box) and the largest trade and subtrade of subtrade.db, showing the limit box
    // when either is above 24. Throws the silent database error when subtrade.db cannot be
    // opened or closed: such a database is not kept.
    TQJVDatabase(std::string Name, std::string Path, std::string Owner, bool ReadOnly, double Version);

    std::string Name;
    std::string Path;           // root folder, "/", the db.* folder's name
    std::string Owner;
    bool ReadOnly = false;
    bool IsMobileHome = false;
    bool IsReplacement = false;
    int MaxTrade = -1;          // -1: subtrade.db has no rows
    int MaxSubtrade = -1;
    double Version = 0;
    std::vector<std::unique_ptr<TQJVGMT>> PriceLists;   // in folder order
};

// The highest trade and subtrade index the estimate totals hold.
constexpr int kMaxTradeIndex = 24;

// "CONTENTS" and "REPLACEMENT" databases.
class TQJVContentsDB : public TQJVDatabase {
public:
    TQJVContentsDB(std::string Name, std::string Path, std::string Owner, bool ReadOnly, const std::string &Type,
                   double Version);
};

// "BUILDING", "MOBILE HOME" and "COMMERCIAL" databases.
class TQJVBuildingDB : public TQJVDatabase {
public:
    TQJVBuildingDB(std::string Name, std::string Path, std::string Owner, bool ReadOnly, bool IsMobileHome,
                   double Version);
};

class TQJVDBRegistry {
public:
    using TDatabaseList = std::vector<std::unique_ptr<TQJVDatabase>>;

    // An empty owner filter takes databases of every owner; otherwise the id.db Owner must
    // equal it exactly (case counts). Scans at once.
    TQJVDBRegistry(std::string RootFolder, std::string BuildingOwner, std::string ContentsOwner,
                   std::string MobileHomeOwner, std::string CommercialOwner);
    TQJVDBRegistry(const TQJVDBRegistry &) = delete;
    TQJVDBRegistry &operator=(const TQJVDBRegistry &) = delete;

    // Rebuilds both lists from the folders, in folder-name order. A database whose id.db or
    // subtrade.db cannot be read is skipped after the guarded box; one of an unknown type
    // after "Unknown Database Type Found, Ignoring"; one without price lists silently. The
    // selection is cleared, as the databases it pointed into are gone.
    void Rescan();
    // Nothing selected; SelectedType keeps its text.
    void ClearSelection();

    // Building databases are matched by name and price-list name without regard to case, in
    // list order, the first with a matching price list winning; then contents databases with
    // both names matched exactly. True when a price list was selected (its scopes loaded).
    // False otherwise, yet a database that matched by name stays selected (the last one that
    // did), so GetDatabasePath answers while GetGmtPath is empty. Throws the silent database
    // error when the selected price list's Scopes.db cannot be opened or closed.
    bool SelectDatabase(const std::string &DbName, const std::string &GmtName);
    // Appends the price-list names of the first database named exactly DbName, building
    // databases first; nothing when there is none.
    void FindDatabase(std::vector<std::string> &Strings, const std::string &DbName) const;

    // Empty unless a database (or price list) is selected.
    std::string GetDatabasePath() const;
    void GetDatabasePath(std::string &Path) const { Path = GetDatabasePath(); }
    std::string GetDatabaseName() const;
    void GetDatabaseName(std::string &Name) const { Name = GetDatabaseName(); }
    std::string GetGmtPath() const;
    void GetGmtPath(std::string &Path) const { Path = GetGmtPath(); }
    std::string GetGmtName() const;
    void GetGmtName(std::string &Name) const { Name = GetGmtName(); }

    // Fills ScopeNames and ScopeScreens from the selected price list's Scopes.db: rows whose
    // scopeindex is 1 to 9 set that entry (cut to 20 characters); other entries keep their
    // contents. Nothing without a selected price list. Throws the silent database error when
    // the table cannot be opened or closed.
    void LoadSelectedScopes();

    const std::string &RootFolder() const { return m_rootFolder; }
    const std::string &BuildingOwner() const { return m_buildingOwner; }
    const std::string &ContentsOwner() const { return m_contentsOwner; }
    const std::string &MobileHomeOwner() const { return m_mobileHomeOwner; }
    const std::string &CommercialOwner() const { return m_commercialOwner; }

    bool Selected() const { return m_selected; }
    bool HasDatabase() const { return m_hasDatabase; }
    bool HasGmt() const { return m_hasGmt; }
    // "BUILDING" or "CONTENTS": the list the last name match came from.
    const std::string &SelectedType() const { return m_selectedType; }
    const TDatabaseList &BuildingList() const { return m_buildingList; }
    const TDatabaseList &ContentsList() const { return m_contentsList; }
    const TQJVDatabase *SelectedDatabase() const { return m_selectedDatabase; }
    const TQJVGMT *SelectedGmt() const { return m_selectedGmt; }

private:
    // True when the entry's price list matched; the database stays selected either way.
    bool selectIn(const TDatabaseList &list, const char *type, const std::string &DbName,
                  const std::string &GmtName, bool sameName(const std::string &, const std::string &));
    void scanEntry(const std::string &path);

    std::string m_rootFolder;
    std::string m_buildingOwner;
    std::string m_contentsOwner;
    std::string m_mobileHomeOwner;
    std::string m_commercialOwner;

    bool m_selected = false;
    bool m_hasDatabase = false;
    bool m_hasGmt = false;
    std::string m_selectedType;
    TDatabaseList m_contentsList;
    TDatabaseList m_buildingList;
    const TQJVDatabase *m_selectedDatabase = nullptr;
    const TQJVGMT *m_selectedGmt = nullptr;
};

// The program's registry while a claim is mounted: made over the claims database folder with
// every owner filter "QUELDA" by the mounting, which owns and frees it; null otherwise.
extern TQJVDBRegistry *DBRegistry;

// The help topic of a screen: HelpTopic of the first row of "qjvhelp.db" in the "Help" folder
// of the claims database folder (alias QJVCLAIMSDB) whose screen equals ScreenName exactly;
// 6501 when no row does. The table is opened read-only and closed again; a failed open or
// close throws the silent database error after the guarded box.
int GetHelpTopic(const std::string &ScreenName);
constexpr int kDefaultHelpTopic = 6501;

// Takes the close button off the window's caption, for forms that must not be closed from it.
// A visible window stays visible.
void DisableCloseButton(QWidget *Window);
