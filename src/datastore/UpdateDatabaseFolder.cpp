// The upgrade of the claims database folder itself: its \NewSetup and \Empty folders, its own
// system tables, the price lists' item tables, the report-template groups with the template
// packages dropped into \Updates, the claims' owners by box, blank address-book names and
// new fee schedules.
#include <algorithm>
#include <filesystem>

#include "datastore/Update_QKX_Tables.h"
#include "datastore/restructure.h"
#include "platform/db/DbError.h"
#include "platform/db/ParadoxTable.h"
#include "platform/db/Query.h"
#include "platform/db/Session.h"
#include "platform/fs/Mask.h"
#include "platform/fs/NoCase.h"
#include "platform/paradox/Table.h"
#include "platform/ui/Dialogs.h"

namespace fs = std::filesystem;

namespace {

// Separates the fixed "Fields ( MacroName )" text from the exception text in the detail that
// WidenMacroName logs.
constexpr char kCrLf[] = "\r\n";
// FixTemplateGroups binds this value to both placeholders of each of its two queries.
constexpr int kLooseTemplatesGroup = 2;   // where templates of a vanished group go
// The single cp1252 byte 0xA0, a no-break space. ReplaceBlankNames writes it into empty name
// fields, so each such field holds one visible-width character instead of an empty string.
const std::string kNoBreakSpace = "\xA0";

using namespace fieldtypes;

// True when the folder holds an entry of that name, matched in any case. Whether the entry is a
// file or a folder is not checked.
bool tableExists(const std::string &folder, const std::string &file)
{
    return winfs::ResolveNoCase(folder, file).has_value();
}

// The subfolder of that name in any case; as given below Folder when there is none.
std::string subfolder(const std::string &folder, const std::string &name)
{
    // A match that is a file, not a folder, falls through to the plain joined path, as if nothing
    // matched.
    if (auto found = winfs::ResolveNoCase(folder, name); found && fs::is_directory(*found))
        return found->string();
    return (fs::path(folder) / name).string();
}

// Retargets a table that may be reused, such as the shared TableAddRem. The index, filter and
// exclusive mode of its previous use are all reset, so none of them carry over. Exclusive is asked
// for only by the steps that restructure or re-index.
void pointAt(db::TTable &t, const std::string &folder, const std::string &table, bool exclusive)
{
    t.Close();
    t.SetDatabaseName(folder);
    t.SetTableName(table);
    t.SetIndexName("");
    t.SetFilter("");
    t.SetFiltered(false);
    t.SetExclusive(exclusive);
}

// Used on failure paths. A pending edit or insert is discarded rather than posted, and any
// exception from the cancel or the close is swallowed so the original error handling goes on.
void closeQuietly(db::TTable &t)
{
    try {
        if (t.Active() && t.State() != db::TDataSetState::dsBrowse)
            t.Cancel();
        t.Close();
    } catch (...) {
    }
}

// Matches only a single-field key. A compound key whose first field is the named one counts as no
// match.
bool sameKey(const std::vector<std::string> &fields, const char *name)
{
    return fields.size() == 1 && db::sameNameNoCase(fields[0], name);
}

// Template groups of Rpttmpgr.db.
struct GroupTable {
    // Opened shared as soon as it is constructed. find() positions the cursor, and index(), set()
    // and setQueldaOnly() act on whatever row that cursor is on.
    db::TTable t;

    explicit GroupTable(const std::string &folder)
    {
        pointAt(t, folder, "Rpttmpgr.db", false);
        t.Open();
    }
    // Locate moves the cursor to the first row with that group name. Callers use the return value
    // to choose between add() and set().
    bool find(const std::string &name) { return t.Locate("Group Name", {db::Variant(name)}); }
    int index() { return t.FieldByName("Group Index").AsInteger(); }
    void add(const std::string &name, bool allowDelete, bool queldaOnly)
    {
        // The table numbers its groups when it can; otherwise the next number is ours.
        int next = 0;
        // An AutoInc field fills itself on Post. Any other type needs an explicit number.
        const bool numbered = t.FieldByName("Group Index").DataType() == db::FieldType::AutoInc;
        // Scans every row for the highest number. For example, existing indices 1, 2 and 5 give 6
        // for the new group, and an empty table gives 1.
        if (!numbered)
            for (t.First(); !t.Eof(); t.Next())
                next = std::max(next, index());
        t.Append();
        t.FieldByName("Group Name").SetAsString(name);
        if (!numbered)
            t.FieldByName("Group Index").SetAsInteger(next + 1);
        t.FieldByName("Allow Delete").SetAsBoolean(allowDelete);
        t.FieldByName("Quelda Only").SetAsBoolean(queldaOnly);
        t.Post();
    }
    // Gives the current group this name and these flags.
    void set(const std::string &name, bool allowDelete, bool queldaOnly)
    {
        // Overwrites the row the last find() left the cursor on.
        t.Edit();
        t.FieldByName("Group Name").SetAsString(name);
        t.FieldByName("Allow Delete").SetAsBoolean(allowDelete);
        t.FieldByName("Quelda Only").SetAsBoolean(queldaOnly);
        t.Post();
    }
    // Writes only when the flag is null or false, so a rerun on an up-to-date table posts nothing.
    void setQueldaOnly()
    {
        db::TField &f = t.FieldByName("Quelda Only");
        if (!f.IsNull() && f.AsBoolean())
            return;
        t.Edit();
        f.SetAsBoolean(true);
        t.Post();
    }
};

// Puts one template into RPTTMPL2.DB unless its group holds that name already.
void addTemplate(db::TTable &templates, int group, db::TTable &from)
{
    // FindKey searches the table's current index with group then name. A template already in the
    // group is skipped, so importing the same source twice adds no duplicates.
    const std::string name = from.FieldByName("TemplateName").AsString();
    if (templates.FindKey({db::Variant(group), db::Variant(name)}))
        return;
    templates.Append();
    templates.FieldByName("TemplateGroupIndex").SetAsInteger(group);
    templates.FieldByName("TemplateName").SetAsString(name);
    templates.FieldByName("QUELDA Standard Header").SetValue(from.FieldByName("QUELDA Standard Header").Value());
    // A failed copy of Contents is reported, and the row is still posted below without its
    // contents.
    try {
        templates.FieldByName("Contents").SetAsBytes(from.FieldByName("Contents").AsBytes());
    } catch (const std::exception &e) {
        ui::showError(e.what());
    }
    templates.Post();
}

}  // namespace

namespace upgradefields {

const std::vector<TMyFieldType> &Custom()
{
    // A function-local static, built on the first call and shared by every later call.
    static const std::vector<TMyFieldType> f{
        C("QueUCCost"), C("ContUCCost"), I("OrigUnique"), C("STRDep"), C("STNRDep"), C("STACV"), C("SpentAmt"),
        C("SpentTax"), C("ItemLimit"), C("ItemLimitShadow"), D("DateOfReceipt"), D("DatePaid"),
        A("CheckNumber", 10), L("ItemPaid"), I("RepUniqueID"), L("isRXD"), C("MSRP"), I("Year"), M("Features", 1),
        A("OrigModel", 13), I("OrigYear"), M("OrigFeatures", 1), D("ExperationDate"), L("PrintFeatures"),
        A("VCode", 3), I("CustomCat"), N("OrderNo"), M("SpecDesc", 1), L("PrintSpec"), C("UCTax")};
    return f;
}

}  // namespace upgradefields

const std::vector<TTemplateSet> &ClientTemplateSets()
{
    // Each entry pairs a package table looked for in \Updates with the group name its templates
    // are imported into.
    static const std::vector<TTemplateSet> sets{{"Client1Tmpl", "Client 1 Templates"},
                                                {"Client2Tmpl", "Client 2 Templates"},
                                                {"Client3Tmpl", "Client 3 Templates"},
                                                {"Client4Tmpl", "Client 4 Templates"},
                                                {"Client5Tmpl", "Client 5 Templates"}};
    return sets;
}

void DeleteMatchingFiles(const std::string &Mask)
{
    // Splits at the last separator of either style. For example, "C:\Data\Updates\FeeGrp.*" gives
    // folder "C:\Data\Updates" and mask "FeeGrp.*". A mask with no separator uses the current
    // folder.
    const std::size_t cut = Mask.find_last_of("/\\");
    const std::string dir = cut == std::string::npos ? std::string(".") : Mask.substr(0, cut);
    const std::string name = cut == std::string::npos ? Mask : Mask.substr(cut + 1);
    // Every error is swallowed. Files that could not be deleted stay, and the caller is not told.
    try {
        winfs::DeleteByMask(db::nativeFolder(dir), name);
    } catch (...) {
    }
}

// A linear scan from the first row. On a match the cursor is left on that box, which RunCFix then
// reads. A null boxid never matches, and on no match the cursor ends at Eof.
bool LocateBox(db::TTable &Boxes, int BoxID)
{
    for (Boxes.First(); !Boxes.Eof(); Boxes.Next())
        if (!Boxes.FieldByName("boxid").IsNull() && Boxes.FieldByName("boxid").AsInteger() == BoxID)
            return true;
    return false;
}

// ---- the folder pass

void TForm_Update::UpdateDatabaseFolder(const std::string &Folder)
{
    // Both counters restart at 1 for each folder pass.
    m_folderNumber = 1;
    m_entryNumber = 1;
    using Step = bool (TForm_Update::*)(const std::string &);
    // A guarded step runs only while m_success is true, and an unguarded step always runs.
    // Whichever runs, its return value replaces m_success. For example, if UpgradeCustom returns
    // false, UpgradeMTAddons is skipped, WidenMacroName still runs and returns the still-false
    // m_success, and the later guarded steps are skipped too.
    struct Entry {
        Step fn;
        bool guarded;
    };
    auto runAll = [&](const std::string &folder, std::initializer_list<Entry> steps) {
        for (const Entry &e : steps)
            if (!e.guarded || m_success)
                m_success = (this->*e.fn)(folder);
    };

    // A folder without \NewSetup has no fresh-install tables to bring along.
    if (auto newSetup = winfs::ResolveNoCase(Folder, "NewSetup"); newSetup && fs::is_directory(*newSetup)) {
        // The NewSetup pass starts with m_success true, whatever earlier work left.
        m_success = true;
        ShowStep("Updating - " + newSetup->string());
        // Any exception from the NewSetup steps is swallowed, so the Empty folder and the main
        // folder are still upgraded. The order here runs WidenMacroName before the diagram-library
        // steps, unlike the main pass.
        try {
            runAll(newSetup->string(), {{&TForm_Update::UpgradeMtadds, false},
                                        {&TForm_Update::UpgradeClaims, false},
                                        {&TForm_Update::UpgradeCustom, true},
                                        {&TForm_Update::UpgradeMTAddons, true},
                                        {&TForm_Update::WidenMacroName, false},
                                        {&TForm_Update::UpgradeDiagLib, true},
                                        {&TForm_Update::UpgradeDiagLibCat, true},
                                        {&TForm_Update::AddPGTIndexes, true},
                                        {&TForm_Update::UpgradeMessages, true}});
        } catch (...) {
        }
    }

    // If UpdateClaimFolderTables throws, m_success keeps the true set here and the error is
    // dropped.
    m_success = true;
    try {
        m_success = UpdateClaimFolderTables("Updating", subfolder(Folder, "Empty"), false, Folder);
    } catch (...) {
    }

    // The folder's own tables: a failure that escapes a step ends the run.
    m_success = true;
    ShowStep("Updating - " + Folder);
    // This pass has no try, so an exception from any step leaves this method and skips the last
    // two calls.
    runAll(Folder, {{&TForm_Update::UpgradeMtadds, false},
                    {&TForm_Update::UpgradeClaims, false},
                    {&TForm_Update::UpgradeCustom, true},
                    {&TForm_Update::UpgradeMTAddons, true},
                    {&TForm_Update::UpgradeDiagLib, true},
                    {&TForm_Update::UpgradeDiagLibCat, true},
                    {&TForm_Update::WidenMacroName, false},
                    {&TForm_Update::AddPGTIndexes, true},
                    {&TForm_Update::UpgradeMessages, true}});
    // These two run whatever m_success holds, and their outcome does not touch it.
    DropEstimatorIndex(Folder);
    UpgradePriceListItems(Folder);
}

void TForm_Update::RunSystemSteps(const std::string &Folder)
{
    // Groups are created and packages imported before FixTemplateGroups. Templates placed in
    // groups made here therefore have a group row, and the fix does not move them.
    ShowStep("Adding Template Groups");
    AddTemplateGroups(Folder);
    ShowStep("Fixing Template Groups");
    FixTemplateGroups(Folder);
    ShowStep("Running CFix");
    RunCFix(Folder);
    ShowStep("Removing Blanks");
    ReplaceBlankNames(Folder);
    ShowStep("Adding New Fee Schedules");
    AddNewFeeSchedules(Folder);
}

// ---- the system tables

bool TForm_Update::UpgradeMtadds(const std::string &Folder)
{
    // The step's result is m_success as it stands after AddTableFields.
    AddTableFields(Folder, "Mtadds", upgradefields::PhoneBook());
    return m_success;
}

bool TForm_Update::UpgradeCustom(const std::string &Folder)
{
    // Each part checks m_success, so a failed field addition skips the category reset.
    if (m_success)
        AddTableFields(Folder, "Custom", upgradefields::Custom());
    if (m_success)
        ResetCustomCategory(Folder);
    return m_success;
}

void TForm_Update::ResetCustomCategory(const std::string &Folder)
{
    const std::string path = Folder + "\\Custom.db";
    // A missing table is logged, and m_success is left unchanged.
    if (!tableExists(Folder, "Custom.db")) {
        LogUpgradeError("File Not Found when updating custom items", path, "");
        return;
    }
    try {
        db::TQuery q(db::databaseResolver(Folder));
        // Only rows with a null category are set to 0. Rows that have a category keep it.
        q.SQL = {"UPDATE Custom SET CustomCat = :Zero WHERE CustomCat IS NULL"};
        q.ParamByName("Zero").SetAsInteger(0);
        q.ExecSQL();
    } catch (const std::exception &e) {
        // A failed update is logged, and m_success is left unchanged.
        LogUpgradeError("Failed to Update Record", path, e.what());
    }
}

bool TForm_Update::UpgradeMTAddons(const std::string &Folder)
{
    AddTableFields(Folder, "MTAddons", upgradefields::Addons());
    return m_success;
}

bool TForm_Update::WidenMacroName(const std::string &Folder)
{
    if (!tableExists(Folder, "MacroN.db"))
        return m_success;
    // Opened exclusive because ChangeField restructures the table. Open is outside the try, so a
    // failure to open escapes to UpdateDatabaseFolder.
    pointAt(TableAddRem, Folder, "MacroN.db", true);
    TableAddRem.Open();
    try {
        db::TField *f = TableAddRem.FindField("MacroName");
        // FindField yields null when the field is absent. The field is widened only when it is
        // narrower than 60, so a rerun changes nothing.
        if (f && f->Size() < 60)
            restructure::ChangeField(TableAddRem, *f, {"MacroName", 0, 0, 60, 0});
    } catch (const std::exception &e) {
        LogUpgradeError("Error While Changing item to Database (DBChangeField)",
                        TableAddRem.DatabaseName() + "\\" + TableAddRem.TableName(),
                        std::string("Fields ( MacroName )") + kCrLf + e.what());
    }
    TableAddRem.Close();
    return m_success;
}

bool TForm_Update::UpgradeDiagLib(const std::string &Folder)
{
    // The diagram library gains two blob fields and an integer field. As with the other
    // AddTableFields steps, the result is m_success afterwards.
    AddTableFields(Folder, "DiagLib", {B("NewDiagramBlob"), B("ImageData"), I("VersionID")});
    return m_success;
}

bool TForm_Update::UpgradeDiagLibCat(const std::string &Folder)
{
    AddTableFields(Folder, "DiagLibCat", {I("VersionID")});
    return m_success;
}

bool TForm_Update::UpgradeMessages(const std::string &Folder)
{
    AddTableFields(Folder, "Messages", {L("HasFlagChanged")});
    return m_success;
}

bool TForm_Update::AddPGTIndexes(const std::string &Folder)
{
    if (!tableExists(Folder, "PGT.db"))
        return m_success;
    // Reuses the shared TableAddRem, so exclusive mode is reset at the end, on both the success
    // and the failure path.
    db::TTable &t = TableAddRem;
    pointAt(t, Folder, "PGT.db", true);
    try {
        t.Open();
        // Each index once: the upgrade runs again on a folder it has brought up to date.
        const std::vector<db::TIndexDef> defs = t.IndexDefs();
        // The first index definition counts as the key only when it is marked primary. A table
        // with no indexes is unkeyed.
        const bool keyed = !defs.empty() && defs.front().Options.Primary;
        if (!keyed || !sameKey(defs.front().Fields, "PGTID")) {
            try {
                // An empty name with the Primary option adds the primary key on PGTID. A failure
                // is shown, and the secondary index is still tried.
                t.AddIndex("", "PGTID", {.Primary = true});
            } catch (const std::exception &e) {
                ui::showError(Folder + " PGTID Index - " + e.what());
            }
        }
        const std::vector<std::string> names = t.IndexNames();
        // DescrIndex is checked by name alone, in any case. An index of that name over other
        // fields also counts as present.
        if (std::none_of(names.begin(), names.end(), [](const std::string &n) { return db::sameNameNoCase(n, "DescrIndex"); })) {
            try {
                t.AddIndex("DescrIndex", "Description", {.CaseInsensitive = true});
            } catch (const std::exception &e) {
                ui::showError(Folder + " Description Index - " + e.what());
            }
        }
        t.Close();
    } catch (const std::exception &e) {
        ui::showError(Folder + " - " + e.what());
        closeQuietly(t);
        LogUpgradeError("Failed Updating GPrint Tables", Folder + "\\PGT.db", "");
    }
    t.SetExclusive(false);
    return m_success;
}

void TForm_Update::DropEstimatorIndex(const std::string &Folder)
{
    if (!tableExists(Folder, "claims.db"))
        return;
    db::TTable t;
    // A local table opened exclusive, because an index is deleted.
    pointAt(t, Folder, "claims.db", true);
    try {
        t.Open();
        t.Refresh();
        // Only the first index named Estimator, in any case, is dropped.
        for (const db::TIndexDef &d : t.IndexDefs())
            if (db::sameNameNoCase(d.Name, "Estimator")) {
                t.DeleteIndex(d.Name);
                break;
            }
        // Every row whose DB_Version is null or non-zero is set to 0. Rows already at 0 are not
        // posted again.
        for (t.First(); !t.Eof(); t.Next()) {
            db::TField &v = t.FieldByName("DB_Version");
            if (!v.IsNull() && v.AsInteger() == 0)
                continue;
            t.Edit();
            v.SetAsInteger(0);
            t.Post();
        }
    } catch (...) {
    }
    closeQuietly(t);
}

void TForm_Update::UpgradePriceListItems(const std::string &Folder)
{
    // Walks each DB.* folder and, inside it, each GMT.* price-list folder.
    for (const fs::path &database : winfs::ListByMask(Folder, "DB.*", winfs::EntryKind::Folders)) {
        try {
            for (const fs::path &priceList : winfs::ListByMask(database, "GMT.*", winfs::EntryKind::Folders)) {
                ShowStep("Updating  -  " + database.filename().string() + "\\" + priceList.filename().string());
                AddTableFields(priceList.string(), "Items", {I("LifeExpectancy"), L("PrintLifeExpectancy")});
                db::TQuery q(db::databaseResolver(priceList.string()));
                // Touches only rows where both new fields are null, which on the first upgrade
                // means every row. PrintLifeExpectancy becomes false and LifeExpectancy stays
                // null. Rows set by a user on an earlier run are left alone.
                q.SQL = {"UPDATE Items SET LifeExpectancy = NULL, PrintLifeExpectancy = :No",
                         "WHERE LifeExpectancy IS NULL AND PrintLifeExpectancy IS NULL"};
                q.ParamByName("No").SetAsBoolean(false);
                q.ExecSQL();
            }
        } catch (...) {
            // the next database's price lists are still brought up to date
        }
    }
}

// ---- report templates

void TForm_Update::AddTemplateGroups(const std::string &Folder)
{
    if (!tableExists(Folder, "Rpttmpgr.db"))
        return;
    GroupTable groups(Folder);
    // An empty group table gets the standard groups too, so the templates have a home.
    if (!groups.find("Ungrouped Templates"))
        groups.add("Ungrouped Templates", true, false);
    if (!groups.find("User Templates"))
        groups.add("User Templates", false, false);
    // The old name of the standard group; renamed only while the new name is free, the two
    // being keys of the table.
    if (!groups.find("Standard Templates") && groups.find("QUELDA Templates"))
        groups.set("Standard Templates", false, true);
    if (!groups.find("Standard Templates"))
        groups.add("Standard Templates", false, true);
    // Repositions the cursor on the standard group so index() reads its number. The group is known
    // to exist by now, so the result is ignored.
    groups.find("Standard Templates");
    const int standard = groups.index();
    // Closed before the template tables and later GroupTable instances open Rpttmpgr.db again.
    groups.t.Close();

    // Templates of the old RPTTMPL1 table move into the standard group, skipping names already
    // there. Then all of its files are deleted, so the migration runs once.
    if (tableExists(Folder, "RPTTMPL1.DB")) {
        db::TTable old, templates;
        pointAt(old, Folder, "RPTTMPL1.DB", false);
        pointAt(templates, Folder, "RPTTMPL2.DB", false);
        old.Open();
        templates.Open();
        for (old.First(); !old.Eof(); old.Next())
            addTemplate(templates, standard, old);
        old.Close();
        templates.Close();
        DeleteMatchingFiles((fs::path(Folder) / "RPTTMPL1.*").string());
    }

    ImportTemplateTable(Folder, "QUETmpl", standard);

    const std::string updates = subfolder(Folder, "Updates");
    // Only packages present in \Updates are imported. An existing group is flagged Quelda-only,
    // and a missing one is created with that flag.
    for (const TTemplateSet &set : ClientTemplateSets()) {
        if (!tableExists(updates, set.TableName + ".DB"))
            continue;
        GroupTable g(Folder);
        if (g.find(set.GroupName))
            g.setQueldaOnly();
        else
            g.add(set.GroupName, false, true);
        g.find(set.GroupName);
        const int index = g.index();
        // Closed before ImportTemplateTable runs; each client set opens its own GroupTable.
        g.t.Close();
        ImportTemplateTable(Folder, set.TableName, index);
    }
}

void TForm_Update::ImportTemplateTable(const std::string &Folder, const std::string &TableName, int GroupIndex)
{
    const std::string updates = subfolder(Folder, "Updates");
    if (!tableExists(updates, TableName + ".DB"))
        return;
    db::TTable templates, from;
    pointAt(templates, Folder, "RPTTMPL2.DB", false);
    templates.Open();
    // The package replaces the group's templates.
    templates.SetRange({db::Variant(GroupIndex)}, {db::Variant(GroupIndex)});
    // Deletes from the first row of the range until the range is empty. Every template of the
    // group goes, user edits included.
    while (!templates.IsEmpty()) {
        templates.First();
        templates.Delete();
    }
    // The range is lifted so addTemplate's FindKey searches the whole index.
    templates.CancelRange();
    pointAt(from, updates, TableName + ".DB", false);
    from.Open();
    for (from.First(); !from.Eof(); from.Next())
        addTemplate(templates, GroupIndex, from);
    from.Close();
    templates.Close();
    // Deleting the package files means a later run has nothing to import and the group is not
    // wiped again.
    DeleteMatchingFiles((fs::path(updates) / (TableName + ".*")).string());
}

void TForm_Update::FixTemplateGroups(const std::string &Folder)
{
    if (!tableExists(Folder, "Rpttmpl2.db") || !tableExists(Folder, "Rpttmpgr.db"))
        return;
    // Templates of a group that is gone move to the loose-templates group; one whose name is
    // taken there is renamed first, its old group's number before its name. Templates in that
    // group already stay as they are, whether or not the group itself exists.
    db::TQuery rename(db::databaseResolver(Folder));
    // Runs before the move so orphans do not collide with names already in the loose group. For
    // example, "Claim" in missing group 7, with "Claim" already in the loose group, becomes
    // "7:Claim". A null group gives ":Claim", because COALESCE turns it into an empty prefix. The
    // prefix is at most 10 characters.
    rename.SQL = {
        "UPDATE Rpttmpl2",
        "SET TemplateName = substr(trim(COALESCE(CAST(TemplateGroupIndex AS TEXT), '')), 1, 10) || ':' || TemplateName",
        "WHERE (TemplateGroupIndex IS NULL OR TemplateGroupIndex <> :Loose)",
        "  AND NOT EXISTS (SELECT 1 FROM Rpttmpgr g WHERE g.\"Group Index\" = Rpttmpl2.TemplateGroupIndex)",
        "  AND EXISTS (SELECT 1 FROM Rpttmpl2 t WHERE t.TemplateGroupIndex = :Loose2",
        "              AND t.TemplateName = Rpttmpl2.TemplateName)"};
    rename.ParamByName("Loose").SetAsInteger(kLooseTemplatesGroup);
    rename.ParamByName("Loose2").SetAsInteger(kLooseTemplatesGroup);
    rename.ExecSQL();
    // Every template whose group row is missing, null group included, now takes the loose group's
    // number.
    db::TQuery move(db::databaseResolver(Folder));
    move.SQL = {"UPDATE Rpttmpl2 SET TemplateGroupIndex = :Loose",
                "WHERE (TemplateGroupIndex IS NULL OR TemplateGroupIndex <> :Loose2)",
                "  AND NOT EXISTS (SELECT 1 FROM Rpttmpgr g WHERE g.\"Group Index\" = Rpttmpl2.TemplateGroupIndex)"};
    // Each placeholder is bound by its own name, so the same value is set twice.
    move.ParamByName("Loose").SetAsInteger(kLooseTemplatesGroup);
    move.ParamByName("Loose2").SetAsInteger(kLooseTemplatesGroup);
    move.ExecSQL();
}

// ---- claims, address book and fee schedules

void TForm_Update::RunCFix(const std::string &Folder)
{
    db::TTable claims, boxes;
    try {
        pointAt(claims, Folder, "claims.db", false);
        pointAt(boxes, Folder, "Boxes.db", false);
        claims.Open();
        boxes.Open();
        // For each claim whose box is found, the box's userid is copied to the claim when the two
        // differ. Claims with no box or an unknown box keep their owner. The scan over all boxes
        // repeats for every claim.
        for (claims.First(); !claims.Eof(); claims.Next()) {
            db::TField &box = claims.FieldByName("boxid");
            if (box.IsNull() || !LocateBox(boxes, box.AsInteger()))
                continue;
            // A null owner is copied as it is; compareValues decides whether the claim already
            // matches.
            const db::Variant owner = boxes.FieldByName("userid").Value();
            db::TField &user = claims.FieldByName("userid");
            if (db::compareValues(user.Value(), owner) == 0)
                continue;
            claims.Edit();
            user.SetValue(owner);
            claims.Post();
        }
        claims.Close();
        boxes.Close();
    } catch (const std::exception &e) {
        // Claims posted before the failure keep their new owner. Both tables are closed quietly
        // and the failure is logged.
        closeQuietly(claims);
        closeQuietly(boxes);
        LogUpgradeError("Failed - CFix", "NA", e.what());
    }
}

void TForm_Update::ReplaceBlankNames(const std::string &Folder)
{
    db::TTable t;
    try {
        pointAt(t, Folder, "mtadds.DB", false);
        t.Open();
        const char *names[] = {"Last Name", "First Name", "Company", "Branch"};
        // From the last row back. A row keyed by a name moves behind the rows still to come
        // (no-break space sorts after the letters) and the cursor goes with it; the walk then
        // passes the rows it has done again, finding nothing more to change there.
        for (t.Last(); !t.IsEmpty(); t.Prior()) {
            // A row qualifies when any one of the four name fields is empty.
            bool blank = false;
            for (const char *n : names)
                blank = blank || t.FieldByName(n).AsString().empty();
            if (blank) {
                t.Edit();
                for (const char *n : names)
                    if (t.FieldByName(n).AsString().empty())
                        t.FieldByName(n).SetAsString(kNoBreakSpace);
                t.Post();
            }
            // Stops at the first row, since Prior there would not advance. On an empty table, Last
            // leaves IsEmpty true, so the body never runs.
            if (t.RecNo() <= 1)
                break;
        }
        t.Close();
    } catch (const std::exception &e) {
        closeQuietly(t);
        // Rows changed before the failure stay changed.
        LogUpgradeError("Failed to change all blanks to #160", "NA", e.what());
    }
}

void TForm_Update::AddNewFeeSchedules(const std::string &Folder)
{
    const std::string updates = subfolder(Folder, "Updates");
    // FeeGrp.DB decides whether anything is done. FeeData.DB is opened only once a schedule is
    // actually added, and no handler here catches a failure.
    if (!tableExists(updates, "FeeGrp.DB"))
        return;
    db::TTable groups, data, schedules, fees;
    pointAt(groups, updates, "FeeGrp.DB", false);
    pointAt(data, updates, "FeeData.DB", false);
    pointAt(schedules, Folder, "MTSCHIDX.DB", false);
    pointAt(fees, Folder, "Mtschdat.DB", false);
    groups.Open();
    schedules.Open();
    for (groups.First(); !groups.Eof(); groups.Next()) {
        const std::string name = groups.FieldByName("Schedule Name").AsString();
        // A schedule is matched by name. One already present is skipped along with its fee rows,
        // so a rerun adds nothing.
        if (schedules.Locate("Schedule Name", {db::Variant(name)}))
            continue;
        schedules.Append();
        schedules.FieldByName("Schedule Name").SetAsString(name);
        schedules.Post();
        // Index is read back after Post and never set here, so the new schedule's number comes
        // from the table itself.
        const int index = schedules.FieldByName("Index").AsInteger();
        // The package's own number for the group, used to pick its rows out of FeeData.
        const int source = groups.FieldByName("Index").AsInteger();
        if (!data.Active())
            data.Open();
        if (!fees.Active())
            fees.Open();
        // Copies each fee row of the package group, re-keyed from the package number to the new
        // schedule's number.
        for (data.First(); !data.Eof(); data.Next()) {
            if (data.FieldByName("Index").IsNull() || data.FieldByName("Index").AsInteger() != source)
                continue;
            fees.Append();
            fees.FieldByName("Index").SetAsInteger(index);
            for (const char *f : {"Range", "Fee", "Percent", "Flag", "Display"})
                fees.FieldByName(f).SetValue(data.FieldByName(f).Value());
            fees.Post();
        }
    }
    groups.Close();
    data.Close();
    schedules.Close();
    fees.Close();
    // The package is deleted even when every schedule already existed.
    DeleteMatchingFiles((fs::path(updates) / "FeeGrp.*").string());
    DeleteMatchingFiles((fs::path(updates) / "FeeData.*").string());
}
