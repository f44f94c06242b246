/*
 * Keeps print group templates in PGT.db, with their items in PGTI.db, and keeps the last print
 * list in the claim's PrintTempl.dat; both store rows of Description, PrtType and StoredOptions.
 * Saving walks the host's print list and lets each form write its options into an in-memory row
 * shaped like PGTI.db. Restoring clears the list, finds each stored row's record again through
 * FindPrintItemRecord, makes its form through the factory (or a maker set with SetPrintFormMaker)
 * and loads the options into it. TPrintTemplates::Impl holds the PGT table, a sorted copy of its
 * rows that backs the grid, and the buttons, whose handlers run through runCommand.
 */
#include "driver/PrintTemplates.h"

#include "datastore/Misc_Funcs.h"
#include "datastore/TableGuards.h"
#include "datastore/WaitAnim.h"
#include "driver/PrintFormFactory.h"
#include "driver/PrintTemplates_p.h"
#include "platform/db/TableStream.h"
#include "platform/db/ParadoxTable.h"
#include "platform/db/Query.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"
#include "platform/fs/AtomicFile.h"
#include "platform/fs/NoCase.h"
#include "platform/paradox/TableWriter.h"
#include "platform/text/Cp1252.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <filesystem>

namespace {

constexpr char kDatabaseAlias[] = "QJVCLAIMSDB";
constexpr char kTemplateTable[] = "PGT.db";
constexpr char kItemTable[] = "PGTI.db";
constexpr char kLastListFile[] = "PrintTempl.dat";
constexpr int kLabelPost = 4053;

// A function-local static that stays empty until SetPrintFormMaker installs a maker.
PrintFormMaker& formMaker()
{
    static PrintFormMaker maker;
    return maker;
}

std::unique_ptr<TForm_QUEPrint> makePrintForm(const TSourceIdent* ident)
{
    // An empty maker means no override is set, so the factory's CreatePrintForm makes the form.
    return formMaker() ? formMaker()(ident) : CreatePrintForm(ident);
}

// The end of one user command: a silent database error has had its box already; anything else
// is shown here, so no exception leaves a button's handler.
template <typename Work>
void runCommand(Work&& work)
{
    try {
        work();
    } catch (const std::exception& e) {
        // Only an exception with a non-empty message gets a box here; one with an empty message
        // ends quietly.
        if (*e.what())
            ui::showError(e.what());
    }
}

// Shows the animation for the length of a scope, so it closes even when storing or recalling
// throws; copying is deleted so each show is closed exactly once.
class WaitAnimation {
public:
    explicit WaitAnimation(const char* caption) : m_form(ShowWaitAnimation(QString::fromLatin1(caption), 0)) {}
    ~WaitAnimation() { CloseWaitAnimation(m_form); }
    WaitAnimation(const WaitAnimation&) = delete;
    WaitAnimation& operator=(const WaitAnimation&) = delete;

private:
    TForm_WaitAnim* m_form;
};

// Marks the host busy for a scope and clears the mark in the destructor, even when an append
// throws part way through a rebuild.
class BusyList {
public:
    explicit BusyList(TPrintListHost& host) : m_host(host) { m_host.SetBusy(true); }
    ~BusyList() { m_host.SetBusy(false); }
    BusyList(const BusyList&) = delete;
    BusyList& operator=(const BusyList&) = delete;

private:
    TPrintListHost& m_host;
};

// One row held in memory with fields a print form can write its options into.
class RowBuffer : public db::FieldOwner {
public:
    // Each TField gets its index and a pointer back to this buffer. The deque keeps their
    // addresses fixed while they are added. Copying is deleted because a copy's fields would still
    // point at the old buffer.
    explicit RowBuffer(const std::vector<db::FieldDef>& defs) : m_defs(defs), m_row(defs.size())
    {
        for (std::size_t i = 0; i < defs.size(); ++i)
            m_fields.emplace_back(defs[i], this, int(i));
    }
    RowBuffer(const RowBuffer&) = delete;
    RowBuffer& operator=(const RowBuffer&) = delete;

    // Throws EDatabaseError when there is no such field.
    db::TField& field(std::string_view name)
    {
        // Linear search by name, ignoring case; the first match wins.
        for (db::TField& f : m_fields)
            if (db::sameNameNoCase(f.FieldName(), name))
                return f;
        throw db::EDatabaseError("Field '" + std::string(name) + "' not found");
    }
    const db::Row& row() const { return m_row; }

    const db::Variant& fieldValue(int index) override { return m_row[std::size_t(index)]; }
    void setFieldValue(int index, const db::Variant& value) override
    {
        // Every value a form writes is coerced to its field's definition before it is kept in the
        // row.
        m_row[std::size_t(index)] = db::coerceToField(m_defs[std::size_t(index)], value);
    }
    bool fieldCanModify(int) const override { return true; }

private:
    std::vector<db::FieldDef> m_defs;
    db::Row m_row;
    std::deque<db::TField> m_fields;
};

// The print list as item rows of `defs` (PGTI.db's fields). Nodes without a form cannot be
// rebuilt and are left out.
std::vector<db::Row> printListRows(TPrintListHost& host, const std::vector<db::FieldDef>& defs,
                                   const std::string& templateId)
{
    std::vector<db::Row> rows;
    // Walks the nodes in list order, so stored rows keep the list's order.
    for (int i = 0; i < host.PrintListCount(); ++i) {
        TForm_QUEPrint* form = host.PrintListForm(i);
        if (!form)
            continue;
        // A fresh buffer for each node, so no value is carried over from the node before it.
        RowBuffer row(defs);
        row.field("PGTID").SetAsString(templateId);
        row.field("Description").SetAsString(host.PrintListCaption(i));
        row.field("PrtType").SetAsInteger(form->Kind);
        // The form writes its own options into the StoredOptions field of this row.
        form->SaveOptions(row.field("StoredOptions"));
        // The row is copied out before the buffer and its fields are destroyed at the end of the
        // pass.
        rows.push_back(row.row());
    }
    return rows;
}

std::vector<db::FieldDef> itemTableFields()
{
    // The table is opened only to read its field definitions and is closed again straight away.
    auto table = OpenTableOrAbort(kDatabaseAlias, kItemTable, kMsgGeneralDatabaseException);
    std::vector<db::FieldDef> defs;
    for (int i = 0; i < table->FieldCount(); ++i)
        defs.push_back(table->Fields(i).Def());
    AbortIfFailed(CloseTableGuarded(table.get(), kMsgGeneralDatabaseException));
    return defs;
}

std::string databaseFolder() { return GetAliasPath(kDatabaseAlias); }

// Replaces the items of template `id` by `rows` in one change of the table's files, so a
// failure leaves the template's old items whole: the new items are all made before anything
// is written, and the engine makes the deletions and insertions current together.
void replaceTemplateItems(std::int32_t id, const std::vector<db::Row>& rows, const std::vector<db::FieldDef>& defs)
{
    try {
        const std::string path = db::findTableFile(databaseFolder(), kItemTable);
        // An empty path means the table's file was not found in the database folder.
        if (path.empty())
            throw db::EDBEngineError(db::EngineError::NotFound, std::string("Table does not exist: ") + kItemTable);
        try {
            auto writer = db::openWriter(path);
            const paradox::Table& table = writer->table();
            const auto& fields = table.info().fields;
            const int idField = table.fieldIndex("PGTID");
            if (idField < 0)
                throw db::EDatabaseError(std::string("Field 'PGTID' not found in ") + kItemTable);

            std::vector<paradox::TableWriter::Change> changes;
            // Rows are read in primary-key order, and pos counts them in that order; each Delete
            // change names a row by that position.
            auto cursor = table.rows(paradox::Table::Order::PrimaryKey);
            paradox::Row stored;
            for (std::size_t pos = 0; cursor.next(stored); ++pos) {
                const db::Variant v = db::variantOf(fields[std::size_t(idField)], stored[std::size_t(idField)], nullptr);
                // A row whose PGTID is null never matches any template.
                if (!v.isNull() && db::toInt(v) == id)
                    changes.push_back({paradox::TableWriter::Change::Kind::Delete, pos, {}});
            }
            for (const db::Row& row : rows) {
                paradox::Row out(fields.size());
                // Each table field takes the value of the definition with the same name, ignoring
                // case; a table field with no such definition keeps its default value.
                for (std::size_t i = 0; i < fields.size(); ++i) {
                    for (std::size_t k = 0; k < defs.size(); ++k)
                        if (db::sameNameNoCase(defs[k].name, fields[i].name))
                            out[i] = db::valueOf(fields[i], row[k]);
                }
                changes.push_back({paradox::TableWriter::Change::Kind::Insert, 0, std::move(out)});
            }
            // Every Delete and Insert change goes to the writer in one apply.
            writer->apply(std::move(changes));
        } catch (const paradox::Error& e) {
            // Table-file errors are turned into engine errors here, so the outer catch reports
            // both kinds the same way.
            throw db::engineError(e);
        }
    } catch (const std::exception& e) {
        // Any failure marks the database as needing a rebuild and shows one box naming PGTI.db and
        // the message. It then raises the silent error, which runCommand lets pass without a
        // second box.
        SetNeedRebuild(true);
        ui::showError(LoadStr(kMsgGeneralDatabaseException) + LoadStr(kLabelPost) + kItemTable + "\r\n" + e.what());
        RaiseSilentDatabaseError();
    }
}

void deleteTemplateItems(std::int32_t id)
{
    // Removes every item row of template id in one parameterised statement against the database
    // folder.
    db::TQuery query(db::databaseResolver(databaseFolder()));
    query.SQL = {"DELETE FROM PGTI", "  WHERE PGTID = :PGTID"};
    query.ParamByName("PGTID").SetAsInteger(id);
    query.ExecSQL();
}

// The record of one stored item in the claim, its form made, appended to the list and given
// its options; nothing when the record cannot be found again.
void appendStoredItem(TPrintListHost& host, const std::string& claimFolder, std::int32_t kind,
                      const std::string& caption, db::TField& options)
{
    TSourceIdent ident;
    ident.Kind = kind;
    // Id stays -1 until a record is found; kinds for which FindPrintItemRecord returns -1 keep it.
    ident.Id = -1;
    const std::optional<std::int32_t> id = FindPrintItemRecord(host.Scan(), claimFolder, kind, caption);
    if (!id)
        return;
    ident.Id = *id;
    // A kind with no form gives a null form and is skipped silently, like a record that cannot be
    // found.
    std::unique_ptr<TForm_QUEPrint> form = makePrintForm(&ident);
    if (!form)
        return;
    // The raw pointer is taken before the move, because the list owns the form once it is
    // appended; its options are loaded after the append.
    TForm_QUEPrint* added = form.get();
    host.AppendPrintListItem(caption, std::move(form));
    added->LoadOptions(options);
}

// First row of `table` in the claim folder whose UniqueTransaction is 0 or more and whose
// Description is `description`, byte for byte.
std::optional<std::int32_t> findByDescription(const std::string& claimFolder, const char* tableName,
                                              const std::string& description)
{
    TGuardedTable table(OpenTableOrAbort(claimFolder, tableName, kMsgGeneralDatabaseException, true));
    std::optional<std::int32_t> found;
    db::TField& id = table->FieldByName("UniqueTransaction");
    db::TField& text = table->FieldByName("Description");
    for (table->First(); !table->Eof(); table->Next()) {
        // Rows with a negative UniqueTransaction are passed over; the first row whose description
        // matches exactly ends the scan.
        if (id.AsInteger() >= 0 && text.AsString() == description) {
            found = id.AsInteger();
            break;
        }
    }
    table.close(kMsgGeneralDatabaseException);
    return found;
}

std::filesystem::path lastListPath(const std::string& claimFolder)
{
    // Looks up PrintTempl.dat in the claim's native folder, ignoring the case of the name.
    return winfs::PathNoCase(std::filesystem::path(db::nativeFolder(claimFolder)), kLastListFile);
}

// Paths appear in messages as cp1252 text, like the rest of the box text.
std::string pathText(const std::filesystem::path& p) { return text::utf8ToCp1252(p.string()); }

// The last print list as stored, or the reason it cannot be read.
tablestream::Table readLastList(const std::filesystem::path& file)
{
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    // A file whose size cannot be read is reported as not existing.
    if (ec)
        throw std::runtime_error(std::strerror(ENOENT));
    // An oversized file is rejected before any of it is read into memory.
    if (size > tablestream::kMaxStreamBytes)
        throw std::runtime_error("Not a print list file");
    const std::optional<std::string> bytes = winfs::ReadWholeFile(file);
    if (!bytes)
        throw std::runtime_error(std::strerror(ENOENT));
    tablestream::Table table;
    try {
        table = tablestream::decode(*bytes);
    } catch (const tablestream::FormatError&) {
        throw std::runtime_error("Not a print list file");
    }
    // Only the three item fields are required; any other fields in the stream are allowed and
    // ignored.
    for (const char* name : {"Description", "PrtType", "StoredOptions"}) {
        const bool has = std::any_of(table.fields.begin(), table.fields.end(),
                                     [&](const db::FieldDef& f) { return db::sameNameNoCase(f.name, name); });
        if (!has)
            throw std::runtime_error("Not a print list file");
    }
    return table;
}

// Returns -1 when the name is absent. RestoreLastPrintList relies on readLastList having checked
// that the three fields exist.
int fieldPosition(const tablestream::Table& table, std::string_view name)
{
    for (std::size_t i = 0; i < table.fields.size(); ++i)
        if (db::sameNameNoCase(table.fields[i].name, name))
            return int(i);
    return -1;
}

}  // namespace

PrintFormMaker SetPrintFormMaker(PrintFormMaker Maker)
{
    // Returns the previous maker so the caller can put it back later; passing an empty maker
    // restores the factory.
    PrintFormMaker old = std::move(formMaker());
    formMaker() = std::move(Maker);
    return old;
}

std::optional<std::int32_t> FindPrintItemRecord(const ClaimPrintScan& Scan, const std::string& ClaimFolder,
                                                std::int32_t Kind, const std::string& Description)
{
    // Kinds with one estimate per claim use the id cached by the scan, and only when the scan
    // found that kind.
    auto when = [](bool has, std::int32_t id) -> std::optional<std::int32_t> {
        return has ? std::optional<std::int32_t>(id) : std::nullopt;
    };
    // Kinds with many records per claim are found by searching the claim table for an exact
    // description, but only when the scan found that kind.
    auto search = [&](bool has, const char* table) -> std::optional<std::int32_t> {
        return has ? findByDescription(ClaimFolder, table, Description) : std::nullopt;
    };
    switch (Kind) {
    case 1: return search(Scan.HasNotebooks, "Books.DB");
    case 2: return search(Scan.HasDiagrams, "diags.DB");
    case 5: return search(Scan.HasForms, "form.DB");
    case 6: return search(Scan.HasReports, "report.DB");
    case 11: return search(Scan.HasValuations, "value.DB");
    case 21: return search(Scan.HasAttachments, "AttachDoc.DB");
    // These kinds always count as found, with id -1. For example, a stored kind 3 item is rebuilt
    // with Id -1 whatever the scan holds.
    case 3: case 4: case 12: case 13: case 14: case 17: return -1;
    // For example, kind 15 with HasBuilding true and BuildingId 42 gives 42; with HasBuilding
    // false it gives nullopt and the item is dropped.
    case 7: case 15: case 16: case 22: case 24: return when(Scan.HasBuilding, Scan.BuildingId);
    case 8: case 23: return when(Scan.HasContents, Scan.ContentsId);
    case 9: return when(Scan.HasAPS, Scan.APSId);
    case 10: return when(Scan.HasALE, Scan.ALEId);
    // Any other kind, such as 0, 18 or 25, cannot be found again.
    default: return std::nullopt;
    }
}

void SaveLastPrintList(TPrintListHost& Host)
{
    ui::WaitCursor wait;
    const std::string claimFolder = GetClaimFolder();
    // Without an open claim there is no folder to write to, so nothing is written and the list is
    // not touched.
    if (claimFolder.empty())
        throw std::runtime_error("No claim is open: the print list cannot be saved.");
    tablestream::Table table;
    table.fields = itemTableFields();
    // Every row gets PGTID "1", because the file holds the same row shape as PGTI.db but only one
    // list.
    table.rows = printListRows(Host, table.fields, "1");
    const std::filesystem::path file = lastListPath(claimFolder);
    try {
        // The encoded table replaces the file as a whole, so a failed write leaves the old file in
        // place.
        winfs::WriteFileAtomic(file, tablestream::encode(table));
    } catch (const std::exception& e) {
        throw std::runtime_error("Cannot create file \"" + pathText(file) + "\". " + e.what());
    }
    // The first node is selected only after a successful write; an error above skips the
    // selection.
    Host.SelectFirstPrintListItem();
}

void RestoreLastPrintList(TPrintListHost& Host)
{
    const std::string claimFolder = GetClaimFolder();
    // With no claim, the bare file name serves only for the error message.
    const std::filesystem::path file = claimFolder.empty() ? std::filesystem::path(kLastListFile) : lastListPath(claimFolder);
    tablestream::Table table;
    try {
        // A missing claim is reported through the same box as a missing file.
        if (claimFolder.empty())
            throw std::runtime_error(std::strerror(ENOENT));
        table = readLastList(file);
    } catch (const std::exception& e) {
        // The box is shown and the function returns before ClearPrintList, so a failed read leaves
        // the list as it was.
        ui::showError("Cannot open file \"" + pathText(file) + "\". " + e.what());
        return;
    }
    {
        ui::WaitCursor wait;
        BusyList busy(Host);
        Host.ClearPrintList();
        const int kind = fieldPosition(table, "PrtType");
        const int caption = fieldPosition(table, "Description");
        const int options = fieldPosition(table, "StoredOptions");
        // One field object serves every row: show points it at the current row's options before
        // each append.
        db::TField optionsField(table.fields[std::size_t(options)]);
        for (const db::Row& row : table.rows) {
            optionsField.show(&row[std::size_t(options)]);
            appendStoredItem(Host, claimFolder, std::int32_t(db::toInt(row[std::size_t(kind)])),
                             db::toText(row[std::size_t(caption)]), optionsField);
        }
    }
    // The selection happens after the busy scope has closed, so this change of selection re-hosts
    // the options panel.
    Host.SelectFirstPrintListItem();
}

// --- TPrintTemplates --------------------------------------------------------------------------

struct TPrintTemplates::Impl {
    struct Entry {
        std::int32_t id = 0;
        std::string description;
    };

    explicit Impl(TPrintListHost& host) : Host(host) {}

    // The grid shows the templates in name order without regard to case, as the table's
    // description index keeps them.
    void refill(std::optional<std::int32_t> select, int fallbackRow = 0)
    {
        // With an inactive table the entries stay empty and the grid is cleared to no rows.
        entries.clear();
        if (Table_PGT.Active()) {
            RefreshIfBrowsing(&Table_PGT);
            db::TField& id = Table_PGT.FieldByName("PGTID");
            db::TField& description = Table_PGT.FieldByName("Description");
            for (Table_PGT.First(); !Table_PGT.Eof(); Table_PGT.Next())
                entries.push_back({id.AsInteger(), description.AsString()});
        }
        // The sort is stable and compares upper-cased cp1252 text, so names that differ only in
        // case keep the order the table gave them.
        std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
            return text::upperCp1252(a.description) < text::upperCp1252(b.description);
        });
        DBGrid1->setRowCount(int(entries.size()));
        // Clamps the fallback to the grid. For example, a fallback of 5 with 3 entries gives row
        // 2, and no entries gives 0.
        int row = std::clamp(fallbackRow, 0, std::max(int(entries.size()) - 1, 0));
        for (std::size_t i = 0; i < entries.size(); ++i) {
            auto* item = new QTableWidgetItem(text::toQString(entries[i].description));
            item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
            DBGrid1->setItem(int(i), 0, item);
            // A matching id overrides the fallback row.
            if (select && entries[i].id == *select)
                row = int(i);
        }
        // With no entries no cell is made current, and current() then reports no template.
        if (!entries.empty())
            DBGrid1->setCurrentCell(row, 0);
    }

    // The template the grid stands on; nothing when there are none.
    std::optional<Entry> current() const
    {
        if (entries.empty())
            return std::nullopt;
        const int row = DBGrid1->currentRow();
        // A current row outside the entries falls back to the first template.
        return entries[std::size_t(row >= 0 && row < int(entries.size()) ? row : 0)];
    }

    void locate(std::int32_t id)
    {
        // On success the table's cursor is on the template's row, which DeleteRecordGuarded then
        // removes. A missing row throws instead of deleting whichever row the cursor was on.
        if (!Table_PGT.Locate("PGTID", {db::Variant(id)}))
            throw db::EDatabaseError("Template " + std::to_string(id) + " is no longer in " + kTemplateTable);
    }

    void storeTemplateItems(std::int32_t id)
    {
        // The animation closes on leaving this scope, even when the items fail to store.
        WaitAnimation wait("Storing Global Print Template");
        const std::vector<db::FieldDef> defs = itemTableFields();
        // The list is stored under the template's id written as text in PGTID.
        const std::vector<db::Row> rows = printListRows(Host, defs, std::to_string(id));
        replaceTemplateItems(id, rows, defs);
        Host.SelectFirstPrintListItem();
    }

    void newTemplate()
    {
        std::string name;
        // An empty name asks again; Cancel ends the command with nothing changed.
        while (name.empty()) {
            std::string entered;
            if (!ui::inputQuery("Print Template", "Enter Template Name", entered))
                return;
            name = entered;
        }
        // Without an open template table nothing is created.
        if (!Table_PGT.Active())
            return;
        std::optional<std::int32_t> replaced;
        const std::string wanted = text::upperCp1252(name);
        // Names are compared upper-cased, so "Roof" and "ROOF" count as the same template; the
        // first such row is the one offered for overwriting.
        for (Table_PGT.First(); !Table_PGT.Eof(); Table_PGT.Next()) {
            if (text::upperCp1252(Table_PGT.FieldByName("Description").AsString()) != wanted)
                continue;
            const ui::Answer answer = ui::messageBox("Template: " + name + " already exists." + "\r\n"
                                                         + "Do you want to overwrite it?",
                                                     "Warning", ui::Icon::Warning, ui::Buttons::OkCancel);
            // Declining the overwrite ends the command before any row is written.
            if (answer != ui::Answer::Ok)
                return;
            replaced = Table_PGT.FieldByName("PGTID").AsInteger();
            break;
        }

        // A pending edit is posted first, so the append starts from a clean state.
        if (IsTableEditing(Table_PGT))
            AbortIfFailed(PostTableGuarded(&Table_PGT, kMsgGeneralDatabaseException));
        // The new template is written whole before the one it replaces goes, so a failure on
        // the way leaves the old one as it was.
        AbortIfFailed(AppendTableGuarded(&Table_PGT, kMsgGeneralDatabaseException));
        Table_PGT.FieldByName("Description").SetAsString(name);
        AbortIfFailed(PostTableGuarded(&Table_PGT, kMsgGeneralDatabaseException));
        // The new row's PGTID is read back after the post and used for its items.
        const std::int32_t id = Table_PGT.FieldByName("PGTID").AsInteger();
        try {
            storeTemplateItems(id);
        } catch (...) {
            dropEmptyTemplate(id);
            refill(std::nullopt);
            throw;
        }
        // The old template's items go before its row. The cursor is moved back to it first,
        // because it stands on the new row after the append.
        if (replaced) {
            deleteTemplateItems(*replaced);
            locate(*replaced);
            AbortIfFailed(DeleteRecordGuarded(&Table_PGT, kMsgGeneralDatabaseException));
        }
        // The grid is refilled standing on the new template.
        refill(id);
    }

    // Takes back the row of a new template whose items could not be stored.
    void dropEmptyTemplate(std::int32_t id) noexcept
    {
        // Errors here are swallowed, so the first error stays the one the user sees.
        try {
            if (Table_PGT.Locate("PGTID", {db::Variant(id)}))
                Table_PGT.Delete();
        } catch (...) {
        }
    }

    void storeTemplate()
    {
        const std::optional<Entry> entry = current();
        // The question is asked even when there is no template, with an empty name; only a Yes
        // with a template goes on to store.
        const ui::Answer answer = ui::messageBox("This will overwrite the existing template: "
                                                     + (entry ? entry->description : std::string()) + "\r\n"
                                                     + "Do you want to overwrite it?",
                                                 "Warning", ui::Icon::Warning, ui::Buttons::YesNo);
        if (answer != ui::Answer::Yes || !entry)
            return;
        storeTemplateItems(entry->id);
    }

    void recallTemplate()
    {
        const std::optional<Entry> entry = current();
        if (!entry)
            return;
        // The claim folder is read once and used for every stored item of the template.
        const std::string claimFolder = GetClaimFolder();
        {
            WaitAnimation wait("Recalling Global Print Template");
            BusyList busy(Host);
            Host.ClearPrintList();
            // Selects the template's item rows from the database folder; rows whose record cannot
            // be found again are left out of the list.
            db::TQuery query(db::databaseResolver(databaseFolder()));
            query.SQL = {"SELECT * FROM PGTI", "  WHERE PGTID = :PGTID"};
            query.ParamByName("PGTID").SetAsInteger(entry->id);
            query.Open();
            db::TField& kind = query.FieldByName("PrtType");
            db::TField& caption = query.FieldByName("Description");
            db::TField& options = query.FieldByName("StoredOptions");
            for (query.First(); !query.Eof(); query.Next())
                appendStoredItem(Host, claimFolder, kind.AsInteger(), caption.AsString(), options);
        }
        Host.SelectFirstPrintListItem();
    }

    void deleteTemplate()
    {
        const std::optional<Entry> entry = current();
        if (!entry)
            return;
        // The row is kept so the grid stays near its position. Deleting row 4 of 5 clamps to row
        // 3; deleting row 2 shows the next template in that row.
        const int row = DBGrid1->currentRow();
        const ui::Answer answer = ui::messageBox("Deleting the existing template: " + entry->description + "\r\n"
                                                     + "Are you sure?",
                                                 "Warning", ui::Icon::Warning, ui::Buttons::YesNo);
        if (answer == ui::Answer::Yes) {
            // Items are deleted before the template row, so a failure here leaves the row in the
            // grid.
            deleteTemplateItems(entry->id);
            locate(entry->id);
            AbortIfFailed(DeleteRecordGuarded(&Table_PGT, kMsgGeneralDatabaseException));
            refill(std::nullopt, row);
        }
        // The first node is selected whether or not the template was deleted.
        Host.SelectFirstPrintListItem();
    }

    TPrintListHost& Host;
    db::TTable Table_PGT;
    std::vector<Entry> entries;
    QLabel* Label1 = nullptr;
    QTableWidget* DBGrid1 = nullptr;
    QPushButton* BitBtn_New = nullptr;
    QPushButton* BitBtn_Store = nullptr;
    QPushButton* BitBtn_Recall = nullptr;
    QPushButton* BitBtn_Delete = nullptr;
};

TPrintTemplates::TPrintTemplates(TPrintListHost& Host, QWidget* Parent)
    : QWidget(Parent), d(std::make_unique<Impl>(Host))
{
    // Only the alias and table name are set here; OpenTemplates opens the table.
    d->Table_PGT.SetDatabaseName(kDatabaseAlias);
    d->Table_PGT.SetTableName(kTemplateTable);

    d->Label1 = new QLabel(QStringLiteral("Print Group Templates"), this);
    d->Label1->setObjectName(QStringLiteral("Label1"));
    d->DBGrid1 = new QTableWidget(0, 1, this);
    d->DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    d->DBGrid1->setHorizontalHeaderLabels({QStringLiteral("Description")});
    d->DBGrid1->setColumnWidth(0, 330);
    d->DBGrid1->verticalHeader()->hide();
    d->DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    d->DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    d->DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);

    auto button = [this](QPushButton*& b, const char* name, const char* caption) {
        b = new QPushButton(QString::fromLatin1(caption), this);
        b->setObjectName(QString::fromLatin1(name));
    };
    button(d->BitBtn_New, "BitBtn_New", "New");
    button(d->BitBtn_Store, "BitBtn_Store", "Store");
    button(d->BitBtn_Recall, "BitBtn_Recall", "Recall");
    button(d->BitBtn_Delete, "BitBtn_Delete", "Delete");

    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {d->BitBtn_New, d->BitBtn_Store, d->BitBtn_Recall, d->BitBtn_Delete})
        buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(d->Label1);
    layout->addWidget(d->DBGrid1);
    layout->addLayout(buttons);

    // Each button reaches its handler through ui::guard.
    connect(d->BitBtn_New, &QPushButton::clicked, this, ui::guard(this, &TPrintTemplates::BitBtn_NewClick));
    connect(d->BitBtn_Store, &QPushButton::clicked, this, ui::guard(this, &TPrintTemplates::BitBtn_StoreClick));
    connect(d->BitBtn_Recall, &QPushButton::clicked, this, ui::guard(this, &TPrintTemplates::BitBtn_RecallClick));
    connect(d->BitBtn_Delete, &QPushButton::clicked, this, ui::guard(this, &TPrintTemplates::BitBtn_DeleteClick));
    // A double-click on a template recalls it, exactly as the Recall button does.
    connect(d->DBGrid1, &QTableWidget::cellDoubleClicked, this, ui::guard([this] { BitBtn_RecallClick(); }));
}

TPrintTemplates::~TPrintTemplates()
{
    // The table is closed without a box when the widget is destroyed.
    CloseTableQuietly(&d->Table_PGT);
}

// The refill runs inside runCommand, so an error while reading the table ends as a box rather than
// leaving this call.
void TPrintTemplates::OpenTemplates()
{
    // A failure has shown its box; the screen stays usable without templates.
    if (!OpenTableGuarded(&d->Table_PGT, kMsgGeneralDatabaseException))
        runCommand([&] { d->refill(std::nullopt); });
}

void TPrintTemplates::CloseTemplates()
{
    CloseTableGuarded(&d->Table_PGT, kMsgGeneralDatabaseException);
    // The entries are cleared along with the grid, so current() finds no template while the table
    // is closed.
    d->entries.clear();
    d->DBGrid1->setRowCount(0);
}

void TPrintTemplates::BitBtn_NewClick()
{
    runCommand([&] { d->newTemplate(); });
}

void TPrintTemplates::BitBtn_StoreClick()
{
    runCommand([&] { d->storeTemplate(); });
}

void TPrintTemplates::BitBtn_RecallClick()
{
    runCommand([&] { d->recallTemplate(); });
}

void TPrintTemplates::BitBtn_DeleteClick()
{
    runCommand([&] { d->deleteTemplate(); });
}
