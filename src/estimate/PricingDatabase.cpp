#include "estimate/PricingDatabase.h"

#include "datastore/ClaimGlobals.h"
#include "datastore/Misc_Funcs.h"
#include "datastore/Qjvdata.h"
#include "datastore/TableGuards.h"
#include "datastore/waitloaddb.h"
#include "platform/db/ParadoxTable.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"
#include "platform/fs/NoCase.h"
#include "platform/text/Cp1252.h"
#include "platform/ui/Dialogs.h"

#include <algorithm>
#include <filesystem>
#include <limits>
#include <stdexcept>

namespace fs = std::filesystem;

namespace estimate {

db::TTable *RepsTable = nullptr;
db::TTable *ItemsTable = nullptr;
db::TTable *CrewTable = nullptr;
db::TTable *DbCompanionTable = nullptr;
db::TTable *ScopesTable = nullptr;
PricingOutline *PricingTree = nullptr;
std::vector<TDBRepair *> PricingItems;

namespace {

enum : int {
    kMsgGetDepreciation = 4057,
    kMsgClearLoadedDb = 4082,
    kMsgLoadDatabase = 4083,
    kLabelPost = 4053,   // "Post Table Name : "
};

const char kRepsTableName[] = "Reps.db";
const char kItemsTableName[] = "Items.db";
const char kScopesTableName[] = "Scopes.db";
const char kCrewTableName[] = "Crews.db";
const char kCompanionTableName[] = "trades.db";
const char kSearchTableName[] = "DBSearch.db";
const char kTooLargeText[] = "Database is To Large - Call QUELDA";

// Reps.db positions.
enum RepsField : int {
    kItemNumber = 0, kItemId = 1, kRecordType = 2, kGroupMarker = 3, kName = 4, kByteValue = 5,
    kSearchFlags = 6, kIntegerValue = 7, kCaptionFlags = 8, kSearchValue = 10, kShortName = 11, kRepHint = 12,
};

// The scope the search table's captions are made for: no scope text.
constexpr int kSearchCaptionScope = 11;

std::string cut(std::string text, std::size_t size)
{
    if (text.size() > size)
        text.resize(size);
    return text;
}

double R2(double value) { return RoundDecimal(value, 2); }

std::int64_t integerAt(db::TTable &table, int position, std::int64_t low, std::int64_t high, const char *what)
{
    const std::int64_t v = db::toInt(table.Fields(position).Value());
    if (v < low || v > high)
        throw std::out_of_range(std::string(what) + " out of range: " + std::to_string(v));
    return v;
}

std::int32_t int32At(db::TTable &table, int position, const char *what)
{
    return std::int32_t(integerAt(table, position, std::numeric_limits<std::int32_t>::min(),
                                  std::numeric_limits<std::int32_t>::max(), what));
}

std::vector<std::string> memoLines(const std::string &text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos)
            end = text.size();
        lines.push_back(text.substr(start, end - start));
        if (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n')
            ++end;
        start = end + 1;
    }
    return lines;
}

// The item of RepsTable's current row. Throws when a value does not fit its place.
void readItem(db::TTable &reps, TDBRepair &item, bool withHints)
{
    item.ByteValue = std::uint8_t(db::toInt(reps.Fields(kByteValue).Value()) & 0xFF);
    std::int64_t flags = integerAt(reps, kSearchFlags, 0, 0xFFFF, "Search flags");
    if (flags != 0)
        flags |= 0x400;
    item.SearchFlags = std::uint16_t(flags);
    item.IntegerValue = int32At(reps, kIntegerValue, "Integer value");
    item.RecordType = int32At(reps, kRecordType, "Record type");
    item.GroupMarker = int32At(reps, kGroupMarker, "Group marker");
    item.CaptionFlags = std::uint16_t(integerAt(reps, kCaptionFlags, 0, 0xFFFF, "Caption flags"));
    item.ItemId = int32At(reps, kItemId, "Item id");
    item.ItemNumber = db::toFloat(reps.Fields(kItemNumber).Value());
    item.SearchValue = int32At(reps, kSearchValue, "Search value");
    item.ShortName = cut(reps.Fields(kShortName).AsString(), 30);
    if (item.ShortName.empty())
        item.ShortName = cut(item.Name, 30);
    if (withHints)
        item.HintLines = std::make_unique<std::vector<std::string>>(memoLines(reps.Fields(kRepHint).AsString()));
}

// Points a table at another file; a table an earlier, failed load left open is closed first,
// since a table cannot be moved while open.
void pointAt(db::TTable &table, const std::string &folder, const std::string &name)
{
    if (table.Active())
        CloseTableQuietly(&table);
    table.SetDatabaseName(folder);
    table.SetTableName(name);
}

// The search table of the database folder while it is made anew. Its rows are gathered during
// the load and written as one change when it is closed: every write of a table rewrites the
// table's files, so a row at a time would make a large catalogue's rebuild take minutes. A
// load that ends before the close deletes the new table, so that the next load makes it again
// instead of finding an empty table newer than Reps.db.
class SearchRebuild {
public:
    // Null when the table is there and newer than Reps.db (or its template could not be
    // copied, which has shown its box).
    static std::unique_ptr<SearchRebuild> start(const std::string &databasePath)
    {
        const fs::path folder = db::nativeFolder(databasePath);
        const auto search = winfs::ResolveNoCase(folder, "dbsearch.db");
        const auto reps = winfs::ResolveNoCase(folder, "reps.db");
        if (search && reps) {
            std::error_code ec;
            const auto searchTime = fs::last_write_time(*search, ec);
            const auto repsTime = ec ? searchTime : fs::last_write_time(*reps, ec);
            if (!ec && searchTime < repsTime)
                fs::remove(*search, ec);
        }
        if (winfs::ResolveNoCase(folder, "dbsearch.db"))
            return nullptr;
        if (!MakeTempEmptyCopy(databasePath, "dbsearch", "dbsearch"))
            return nullptr;
        std::unique_ptr<SearchRebuild> rebuild(new SearchRebuild);
        rebuild->m_table.SetDatabaseName(databasePath);
        rebuild->m_table.SetTableName(kSearchTableName);
        if (OpenTableGuarded(&rebuild->m_table, kMsgLoadDatabase))
            RaiseSilentDatabaseError();
        return rebuild;
    }

    ~SearchRebuild()
    {
        if (m_done)
            return;
        CloseTableQuietly(&m_table);
        std::error_code ec;
        if (const auto file = winfs::ResolveNoCase(db::nativeFolder(m_table.DatabaseName()), "dbsearch.db"))
            fs::remove(*file, ec);
    }

    void add(const TDBRepair &item, std::int32_t groupId)
    {
        std::string caption;
        GetCostItemCaption(item, kSearchCaptionScope, item.NodeIndex, caption);
        m_rows.push_back({db::Variant(std::move(caption)), db::Variant(item.ItemId), db::Variant(item.NodeIndex),
                          db::Variant(item.RecordType), db::Variant(item.SearchValue), db::Variant(groupId)});
    }

    void close()
    {
        const std::string path = m_table.FilePath();
        if (CloseTableGuarded(&m_table, kMsgGeneralDatabaseException))
            RaiseSilentDatabaseError();
        try {
            const auto writer = db::openWriter(path);
            const auto &fields = writer->info().fields;
            std::vector<paradox::TableWriter::Change> changes;
            changes.reserve(m_rows.size());
            for (const db::Row &values : m_rows) {
                paradox::Row row(fields.size());
                for (std::size_t i = 0; i < values.size() && i < fields.size(); ++i)
                    row[i] = db::valueOf(fields[i], values[i]);
                changes.push_back({paradox::TableWriter::Change::Kind::Insert, 0, std::move(row)});
            }
            writer->apply(std::move(changes));
        } catch (const paradox::Error &e) {
            failed(db::engineError(e));
        } catch (const std::exception &e) {
            failed(e);
        }
        m_done = true;
    }

private:
    SearchRebuild() = default;

    // As the guarded post reports a failure.
    [[noreturn]] void failed(const std::exception &e)
    {
        SetNeedRebuild(true);
        ui::showError(LoadStr(kMsgGeneralDatabaseException) + LoadStr(kLabelPost) + m_table.TableName() + "\r\n" +
                      e.what());
        RaiseSilentDatabaseError();
    }

    db::TTable m_table;
    std::vector<db::Row> m_rows;
    bool m_done = false;
};

// The wait form of one load; hidden and freed on every way out.
class LoadProgress {
public:
    LoadProgress(const std::string &databaseName, const std::string &priceListName, int total)
        : m_form(std::make_unique<TWaitForm>()), m_total(total)
    {
        m_form->SetMessage(text::toQString("Loading " + databaseName + " Cost Database"));
        m_form->ShowDetail(text::toQString(priceListName));
        m_form->SetStep(5);
        m_form->SetProgress(0, total);
    }
    ~LoadProgress() { m_form->hide(); }
    // The form repaints on whole steps of a percent only, so asking once per percent is enough.
    void rowsRead(int done)
    {
        const int percent = m_total > 0 ? int(std::int64_t(done) * 100 / m_total) : 100;
        if (percent != m_percent) {
            m_percent = percent;
            m_form->SetProgress(done, m_total);
        }
    }

private:
    std::unique_ptr<TWaitForm> m_form;
    int m_total = 0;
    int m_percent = 0;
};

// Whether the table stands on a row whose leading key fields hold these values.
bool standsOn(db::TTable &table, const db::Row &key)
{
    if (table.IsEmpty() || table.FieldCount() < int(key.size()))
        return false;
    for (std::size_t i = 0; i < key.size(); ++i)
        if (db::compareValues(table.Fields(int(i)).Value(), key[i]) != 0)
            return false;
    return true;
}

// Moves to the row keyed so; false when there is none. The unit costs of one line ask for the
// same row up to five times, and a key search reads the table row by row.
bool findRow(db::TTable &table, const db::Row &key)
{
    return standsOn(table, key) || table.FindKey(key);
}

// The Items.db row of the item at Scope; false when there is none.
bool findItemRow(const TDBRepair &item, int scope)
{
    if (scope < 1 || scope > 9 || !ItemsTable || !ItemsTable->Active())
        return false;
    return findRow(*ItemsTable, {db::Variant(std::int64_t(item.ItemId)), db::Variant(std::int64_t(scope))});
}

std::uint8_t itemByte(const TDBRepair &item, int scope, const char *field)
{
    if (!findItemRow(item, scope))
        return 1;
    const std::int64_t v = db::toInt(ItemsTable->FieldByName(field).Value());
    if (v < 0 || v > 255)
        throw std::out_of_range(std::string("Item ") + std::to_string(item.ItemId) + " " + field +
                                " out of range: " + std::to_string(v));
    return std::uint8_t(v);
}

bool estimateOpen() { return EstimateTable && EstimateTable->Active(); }

// Material and equipment: the price list's cost, times the estimate's factor unless fixed.
double priceListUnitCost(const TDBRepair &item, int scope, const char *factorField, const char *fixedField,
                         const char *costField)
{
    const double factor = estimateOpen() ? EstimateTable->FieldByName(factorField).AsFloat() / 100 : 1;
    if (!findItemRow(item, scope))
        return 0;
    const double cost = ItemsTable->FieldByName(costField).AsFloat();
    return ItemsTable->FieldByName(fixedField).AsBoolean() ? R2(cost) : R2(cost * factor);
}

}  // namespace

// --- PricingOutline ---------------------------------------------------------------------

int PricingOutline::Level(int Index) const
{
    return Index >= 1 && Index <= Count() ? m_nodes[std::size_t(Index - 1)].level : 0;
}

int PricingOutline::Parent(int Index) const
{
    return Index >= 1 && Index <= Count() ? m_nodes[std::size_t(Index - 1)].parent : 0;
}

TDBRepair *PricingOutline::Item(int Index) const
{
    return Index >= 1 && Index <= Count() ? m_nodes[std::size_t(Index - 1)].item.get() : nullptr;
}

TDBHeader *PricingOutline::Header() const { return m_nodes.empty() ? nullptr : m_nodes.front().header.get(); }

const std::string &PricingOutline::Text(int Index) const
{
    static const std::string kNone;
    return Index >= 1 && Index <= Count() ? m_nodes[std::size_t(Index - 1)].text : kNone;
}

int PricingOutline::AddHeader(std::unique_ptr<TDBHeader> Header, std::string Text)
{
    Node node;
    node.text = std::move(Text);
    node.header = std::move(Header);
    m_nodes.push_back(std::move(node));
    return Count();
}

std::size_t PricingOutline::subtreeEnd(std::size_t index) const
{
    // Nearly always the parent's subtree runs to the end: the last node descends from it.
    // Walking up from the last node is a few steps; a scan is needed only for rows out of order.
    for (int at = Count(); at != 0; at = m_nodes[std::size_t(at - 1)].parent)
        if (std::size_t(at - 1) == index)
            return m_nodes.size();
    std::size_t end = index + 1;
    while (end < m_nodes.size() && m_nodes[end].level > m_nodes[index].level)
        ++end;
    return end;
}

int PricingOutline::AddChild(int ParentIndex, std::unique_ptr<TDBRepair> Item)
{
    if (ParentIndex < 1 || ParentIndex > Count())
        throw std::out_of_range("No tree node " + std::to_string(ParentIndex) + " to add to");
    const std::size_t at = subtreeEnd(std::size_t(ParentIndex - 1));
    Node node;
    node.level = m_nodes[std::size_t(ParentIndex - 1)].level + 1;
    node.parent = ParentIndex;
    node.text = Item->Name;
    node.item = std::move(Item);
    m_nodes.insert(m_nodes.begin() + std::ptrdiff_t(at), std::move(node));
    const int index = int(at) + 1;
    for (std::size_t i = at; i < m_nodes.size(); ++i) {
        Node &n = m_nodes[i];
        if (i > at && n.parent >= index)
            ++n.parent;
        if (n.item)
            n.item->NodeIndex = int(i) + 1;
    }
    return index;
}

void PricingOutline::ReleaseItem(int Index)
{
    if (Index >= 1 && Index <= Count())
        m_nodes[std::size_t(Index - 1)].item.reset();
}

// --- Objects ----------------------------------------------------------------------------

void CreatePricingObjects()
{
    if (PricingTree)
        return;
    RepsTable = new db::TTable;
    ItemsTable = new db::TTable;
    CrewTable = new db::TTable;
    DbCompanionTable = new db::TTable;
    ScopesTable = new db::TTable;
    PricingTree = new PricingOutline;
    PricingItems.reserve(kMaxPricingItems);
}

void FreePricingObjects() noexcept
{
    if (!PricingTree)
        return;
    try {
        ClearLoadedDb();
    } catch (const std::exception &) {
        // Its box has been shown; the tables go all the same.
    }
    PricingItems.clear();
    for (db::TTable **t : {&RepsTable, &ItemsTable, &CrewTable, &DbCompanionTable, &ScopesTable}) {
        CloseTableQuietly(*t);
        delete *t;
        *t = nullptr;
    }
    delete PricingTree;
    PricingTree = nullptr;
}

// --- Loading ----------------------------------------------------------------------------

void LoadDatabase(std::uint8_t Flag)
{
    if (!DBRegistry || !DBRegistry->HasDatabase() || !DBRegistry->HasGmt() || !DBRegistry->SelectedGmt())
        return;
    CreatePricingObjects();
    ClearLoadedDb();

    const std::string databasePath = DBRegistry->GetDatabasePath();
    const std::string priceListPath = DBRegistry->GetGmtPath();
    const std::string databaseName = DBRegistry->GetDatabaseName();
    const std::string priceListName = DBRegistry->GetGmtName();
    pointAt(*RepsTable, databasePath, kRepsTableName);
    pointAt(*DbCompanionTable, databasePath, kCompanionTableName);
    pointAt(*ItemsTable, priceListPath, kItemsTableName);
    pointAt(*CrewTable, priceListPath, kCrewTableName);

    std::unique_ptr<SearchRebuild> search = SearchRebuild::start(databasePath);

    OpenTableOrAbort(RepsTable, kMsgLoadDatabase);
    OpenTableOrAbort(ItemsTable, kMsgLoadDatabase);
    OpenTableOrAbort(DbCompanionTable, kMsgLoadDatabase);
    OpenTableOrAbort(CrewTable, kMsgLoadDatabase);

    const int rowCount = RepsTable->RecordCount();
    auto owned = std::make_unique<TDBHeader>();
    TDBHeader &header = *owned;
    PricingTree->AddHeader(std::move(owned), databaseName + " - " + std::to_string(rowCount) + " Items / " +
                                                 std::to_string(ItemsTable->RecordCount()) + " Scopes Available");
    constexpr int kHeaderIndex = 1;

    {
        LoadProgress progress(databaseName, priceListName, rowCount);

        RepsTable->First();
        const bool withHints = !RepsTable->Eof() && RepsTable->Fields(kRepHint).AsString().empty();
        int typeOneCount = 0;
        int currentLevel1 = 0;
        int currentLevel2 = 0;
        std::int32_t groupId = 0;
        bool toldTooLarge = false;
        int rowsRead = 0;
        for (; !RepsTable->Eof(); RepsTable->Next()) {
            auto owning = std::make_unique<TDBRepair>();
            TDBRepair *item = owning.get();
            item->Name = cut(RepsTable->Fields(kName).AsString(), 50);
            item->LoadFlag = Flag;
            int node = 0;
            bool listed = false;
            try {
                readItem(*RepsTable, *item, withHints);
                header.HighestItemNumber = std::max(header.HighestItemNumber, item->ItemNumber);
                header.LowestItemNumber = std::min(header.LowestItemNumber, item->ItemNumber);
                header.HighestItemId = std::max(header.HighestItemId, item->ItemId);

                if (item->RecordType < 1 || item->RecordType > 3) {
                    // Neither a node nor a list entry: the item just goes.
                    owning.reset();
                } else {
                    const int parent = item->RecordType == 1   ? kHeaderIndex
                                       : item->RecordType == 2 ? currentLevel1
                                                               : currentLevel2;
                    if (parent == 0)
                        throw std::logic_error("Item of level " + std::to_string(item->RecordType) +
                                               " without an item above it");
                    node = PricingTree->AddChild(parent, std::move(owning));
                    // A row out of order puts its node before later ones, which move up.
                    if (currentLevel1 >= node)
                        ++currentLevel1;
                    if (currentLevel2 >= node)
                        ++currentLevel2;
                    if (item->RecordType == 1) {
                        currentLevel1 = node;
                        ++typeOneCount;
                    } else if (item->RecordType == 2) {
                        currentLevel2 = node;
                    }
                    if (PricingItemCount() >= kMaxPricingItems) {
                        // One box for the whole catalogue, not one per item beyond the limit.
                        if (!toldTooLarge) {
                            toldTooLarge = true;
                            ui::showInformation(kTooLargeText);
                        }
                    } else {
                        PricingItems.push_back(item);
                        listed = true;
                    }
                    if (search) {
                        if (item->SearchFlags != 0)
                            search->add(*item, groupId);
                        else if (item->GroupMarker == 0)
                            groupId = item->ItemId;
                    }
                }
            } catch (const std::exception &) {
                const std::string text = "Corrupted Line Item [" + item->Name + "]. Call ";
                ui::showError(cut(text, 79) + GetProductShortName());
                if (listed && !PricingItems.empty() && PricingItems.back() == item)
                    PricingItems.pop_back();
                if (node != 0)
                    PricingTree->ReleaseItem(node);
            }
            progress.rowsRead(++rowsRead);
        }

        if (search)
            search->close();

        header.TypeOneCount = typeOneCount;
        header.DatabaseType = cut(DBRegistry->SelectedType(), 10);
        header.DatabaseName = cut(databaseName, 60);
        header.PriceListName = cut(priceListName, 60);
        CloseTableOrAbort(RepsTable, kMsgLoadDatabase);

        pointAt(*ScopesTable, DBRegistry->SelectedGmt()->ScopesFolder, kScopesTableName);
        OpenTableOrAbort(ScopesTable, kMsgLoadDatabase);
        for (ScopesTable->First(); !ScopesTable->Eof(); ScopesTable->Next()) {
            const std::int64_t index = db::toInt(ScopesTable->FieldByName("scopeindex").Value());
            if (index < 1 || index > 9)
                continue;
            ScopeNames[std::size_t(index)] = cut(ScopesTable->FieldByName("description").AsString(), 20);
            ScopeScreens[std::size_t(index)] = cut(ScopesTable->FieldByName("screen").AsString(), 20);
        }
        CloseTableOrAbort(ScopesTable, kMsgLoadDatabase);
    }
}

void ClearLoadedDb()
{
    if (!PricingTree)
        return;
    PricingItems.clear();
    PricingTree->Clear();
    for (db::TTable *table : {DbCompanionTable, CrewTable, ItemsTable})
        if (table->Active())
            CloseTableOrAbort(table, kMsgClearLoadedDb);
}

// --- Lookups ----------------------------------------------------------------------------

TDBRepair *FindCostItem(int Id, int AltId, int &Hint)
{
    if (Id > 200000)
        Id = AltId;
    if (!PricingTree)
        return nullptr;
    if (Hint > 1 && Hint <= PricingTree->Count()) {
        TDBRepair *atHint = PricingTree->Item(Hint);
        if (atHint && atHint->ItemId == Id)
            return atHint;
    }
    for (TDBRepair *item : PricingItems) {
        if (item->ItemId == Id) {
            // The node index, not the list position: they differ once a row was skipped.
            Hint = item->NodeIndex;
            return item;
        }
    }
    return nullptr;
}

void GetCostItemCaption(const TDBRepair &Item, int Scope, int NodeIndex, std::string &Text)
{
    Text.clear();
    if (Scope >= 1 && Scope <= 8)
        Text = ScopeNames[std::size_t(Scope)] + " ";
    Text += Item.Name;
    if (!PricingTree)
        return;
    const int level = PricingTree->Level(NodeIndex);
    const int parent = PricingTree->Parent(NodeIndex);
    if (level == 3) {
        if (Item.CaptionFlags & 0x01)
            Text += " " + PricingTree->Text(parent);
    } else if (level == 4) {
        if (Item.CaptionFlags & 0x80)
            Text += " " + PricingTree->Text(parent);
        if (Item.CaptionFlags & 0x01)
            Text += " " + PricingTree->Text(PricingTree->Parent(parent));
    }
}

std::uint8_t GetItemTrade(const TDBRepair &Item, int Scope) { return itemByte(Item, Scope, "trade"); }

std::uint8_t GetItemSubtrade(const TDBRepair &Item, int Scope) { return itemByte(Item, Scope, "subtrade"); }

double GetMaterialUnitCost(const TDBRepair &Item, int Scope)
{
    return priceListUnitCost(Item, Scope, "LFMaterial", "FixMaterial", "material");
}

double GetEquipmentUnitCost(const TDBRepair &Item, int Scope)
{
    return priceListUnitCost(Item, Scope, "LFEquipment", "FixEquipment", "equipment");
}

double GetLaborUnitCost(const TDBRepair &Item, int Scope)
{
    double laborFactor = 1;
    double tradeFactor = 1;
    if (estimateOpen()) {
        laborFactor = EstimateTable->FieldByName("LFLabor").AsFloat() / 100;
        if (Scope >= 1 && Scope <= 9)
            tradeFactor = 1 + GetTradeAdjustment(GetItemTrade(Item, Scope), GetItemSubtrade(Item, Scope)) / 100;
    }
    if (!findItemRow(Item, Scope))
        return 0;
    const double rate = GetCrewRate(ItemsTable->FieldByName("Crew").AsString());
    const double manHours = ItemsTable->FieldByName("UMH").AsFloat();
    if (ItemsTable->FieldByName("Fixlabor").AsBoolean())
        return R2(rate * manHours);
    return R2(manHours * R2(rate * laborFactor * tradeFactor));
}

double GetCostItemUnitCost(const TDBRepair &Item, int Scope)
{
    return GetMaterialUnitCost(Item, Scope) + GetEquipmentUnitCost(Item, Scope) + GetLaborUnitCost(Item, Scope);
}

double GetCrewRate(const std::string &Crew)
{
    if (!PricingTree || !PricingTree->Header() || !CrewTable || !CrewTable->Active())
        return 0;
    if (!findRow(*CrewTable, {db::Variant(Crew)}))
        return 0;
    if (estimateOpen() && !EstimateTable->FieldByName("IncludeBurden").AsBoolean())
        return CrewTable->FieldByName("BaseCost").AsFloat();
    return CrewTable->FieldByName("CostPerManHour").AsFloat();
}

double GetTradeAdjustment(int Trade, int Subtrade)
{
    if (!estimateOpen())
        return 0;
    const std::string folder = EstimateTable->Folder();
    if (!winfs::ResolveNoCase(fs::path(db::nativeFolder(folder)), "TradeAdjust.DB"))
        return 0;
    TGuardedTable adjust(OpenTableOrAbort(folder, "TradeAdjust.DB", kMsgGetDepreciation));
    double result = 0;
    if (!adjust->IsEmpty() &&
        adjust->FindKey({db::Variant(EstimateTable->FieldByName("UniqueTransaction").AsInteger()),
                         db::Variant(Trade), db::Variant(Subtrade)}))
        result = adjust->FieldByName("Adjustment").AsFloat();
    adjust.close(kMsgGetDepreciation);
    return result;
}

bool RepairQuantityChanged(db::TTable &RepairsTable)
{
    const double fromDatabase = RepairsTable.FieldByName("DBQuantity").AsFloat();
    return !SameWithin(fromDatabase, 0, 1e-6) &&
           !SameWithin(RepairsTable.FieldByName("Quantity").AsFloat(), fromDatabase, 0.0001);
}

bool RepairUnitCostChanged(db::TTable &RepairsTable)
{
    const double fromDatabase = RepairsTable.FieldByName("DBUCLabor").AsFloat() +
                                RepairsTable.FieldByName("DBUCEquipment").AsFloat() +
                                RepairsTable.FieldByName("DBUCMaterial").AsFloat();
    const double unitCost = RepairsTable.FieldByName("UCLabor").AsFloat() +
                            RepairsTable.FieldByName("UCEquipment").AsFloat() +
                            RepairsTable.FieldByName("UCMaterial").AsFloat();
    return !SameWithin(fromDatabase, 0, 1e-6) && !SameWithin(unitCost, fromDatabase, 0.0001);
}

}  // namespace estimate
