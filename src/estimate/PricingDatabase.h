// The pricing database loaded for an estimate audit: the item catalogue (Reps.db of the
// database folder selected in DBRegistry) read once into a list and a three-level tree under
// a header node, the price list's scope names, and the lookups the estimate prints make
// against it: an item by id, its caption, its labour, material and equipment unit costs at a
// scope, and whether a line's quantity or unit cost differs from what the database gives.
//
// Loading also rebuilds the database's search table (DBSearch.db) from the EMPTY template when
// it is older than Reps.db. Items.db and the crew table of the price list stay open for the
// lookups until ClearLoadedDb.
//
// Table failures show the guarded operations' boxes (TableGuards.h) and end the routine with
// the silent database error. Texts are cp1252. UI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace db {
class TTable;
}

namespace estimate {

// One catalogue item, from one Reps.db row (fields taken by position).
struct TDBRepair {
    std::string Name;                 // position 4, at most 50 characters
    std::uint8_t ByteValue = 0;       // position 5, its low 8 bits
    std::uint16_t SearchFlags = 0;    // position 6; when not 0, bit 0x400 is set as well
    std::int32_t IntegerValue = 0;    // position 7
    std::int32_t RecordType = 0;      // position 2: the tree level, 1 to 3
    std::int32_t GroupMarker = 0;     // position 3; 0 starts a search group
    std::uint16_t CaptionFlags = 0;   // position 8; bits 0 and 7 steer GetCostItemCaption
    std::int32_t ItemId = 0;          // position 1; the key into Items.db
    double ItemNumber = 0;            // position 0
    std::uint8_t LoadFlag = 0;        // the Flag given to LoadDatabase
    std::int32_t SearchValue = 0;     // position 10
    std::string ShortName;            // position 11, at most 30; the name when empty
    std::int32_t NodeIndex = 0;       // the item's node in PricingTree
    // The lines of the memo at position 12; null when the load took no hints.
    std::unique_ptr<std::vector<std::string>> HintLines;
};

// The data of the tree's first node: what was loaded and from where. The prints compare the
// names with the registry's to decide whether to load again.
struct TDBHeader {
    std::int32_t TypeOneCount = 0;
    double HighestItemNumber = 0;
    double LowestItemNumber = 99999999.0;
    std::int32_t HighestItemId = 0;
    std::string DatabaseType;         // "BUILDING" or "CONTENTS", at most 10 characters
    std::string DatabaseName;         // at most 60
    std::string PriceListName;        // at most 60
};

// An ordered tree addressed like an outline control: nodes by a 1-based index in depth-first
// order, top-level nodes at level 1. A node holds the header, an item or (after its item was
// released) nothing. The tree owns what its nodes hold.
class PricingOutline {
public:
    int Count() const { return int(m_nodes.size()); }
    // 0 when Index names no node.
    int Level(int Index) const;
    int Parent(int Index) const;
    // Null for the header's node, a released item's node or an index that names no node.
    TDBRepair *Item(int Index) const;
    // The first node's header; null when there is none.
    TDBHeader *Header() const;
    const std::string &Text(int Index) const;

    // Adds the header as a new top-level node and returns its index.
    int AddHeader(std::unique_ptr<TDBHeader> Header, std::string Text);
    // Adds Item as the last child of node ParentIndex and returns the new node's index; the
    // nodes after it move up by one (their items' NodeIndex with them). Item's NodeIndex is
    // set. Throws std::out_of_range when ParentIndex names no node.
    int AddChild(int ParentIndex, std::unique_ptr<TDBRepair> Item);
    // Frees the item of node Index; the node stays, holding nothing.
    void ReleaseItem(int Index);
    void Clear() { m_nodes.clear(); }

private:
    struct Node {
        int level = 1;
        int parent = 0;
        std::string text;
        std::unique_ptr<TDBHeader> header;
        std::unique_ptr<TDBRepair> item;
    };
    // One past the last node of the subtree under Index (0-based).
    std::size_t subtreeEnd(std::size_t index) const;
    std::vector<Node> m_nodes;
};

// The most items the list holds; the rest of a larger catalogue stays in the tree only.
constexpr int kMaxPricingItems = 15000;

// The loaded database. The objects exist once the first LoadDatabase ran (or
// CreatePricingObjects was called) and until FreePricingObjects; null before.
extern db::TTable *RepsTable;         // Reps.db of the database folder
extern db::TTable *ItemsTable;        // Items.db of the price list
extern db::TTable *CrewTable;         // Crews.db of the price list, keyed by crew name
extern db::TTable *DbCompanionTable;  // trades.db of the database folder
extern db::TTable *ScopesTable;       // Scopes.db of the price list's scopes folder
extern PricingOutline *PricingTree;
// The listed items, positions 1..15000 at [0..14999]; they belong to PricingTree.
extern std::vector<TDBRepair *> PricingItems;
inline int PricingItemCount() { return int(PricingItems.size()); }

void CreatePricingObjects();
// ClearLoadedDb, then frees the objects. Never throws.
void FreePricingObjects() noexcept;

// Loads the database and price list selected in DBRegistry, replacing what was loaded;
// nothing when none is selected. A catalogue row that cannot be taken shows "Corrupted Line
// Item [...]" and is skipped; a catalogue of more than 15000 items shows "Database is To
// Large" once and lists the first 15000. Shows a wait form while reading.
void LoadDatabase(std::uint8_t Flag);
// Frees the loaded items and empties the tree; closes the price list's tables.
void ClearLoadedDb();

// The listed item with item id Id (AltId when Id is above 200000), or null. A Hint above 1
// that names a node carrying that id answers at once; otherwise the list is searched and
// Hint set to the item's node index, so passing it back finds the item at once.
TDBRepair *FindCostItem(int Id, int AltId, int &Hint);

// The line caption: the scope's name and a blank for scopes 1 to 8, the item's name and, as
// its caption flags ask, the names of its parent (bit 0 at level 3, bit 7 at level 4) and
// grandparent (bit 0 at level 4) in the tree.
void GetCostItemCaption(const TDBRepair &Item, int Scope, int NodeIndex, std::string &Text);

// The trade or subtrade of the item's Items.db row at Scope; 1 when Scope is outside 1..9 or
// there is no row. Throws std::out_of_range for a value outside 0..255.
std::uint8_t GetItemTrade(const TDBRepair &Item, int Scope);
std::uint8_t GetItemSubtrade(const TDBRepair &Item, int Scope);

// Unit costs at Scope (1 to 9; 0 outside or without an Items.db row), rounded to cents, with
// the estimate's factors when EstimateTable is open. Labour is man-hours per unit times the
// crew rate, adjusted by the labour factor and the trade adjustment unless the row fixes it.
double GetLaborUnitCost(const TDBRepair &Item, int Scope);
double GetMaterialUnitCost(const TDBRepair &Item, int Scope);
double GetEquipmentUnitCost(const TDBRepair &Item, int Scope);
double GetCostItemUnitCost(const TDBRepair &Item, int Scope);

// The crew's rate per man-hour: BaseCost when the open estimate leaves out the burden,
// CostPerManHour otherwise; 0 for an unknown crew or when nothing is loaded.
double GetCrewRate(const std::string &Crew);
// The percentage TradeAdjust.DB of the estimate's folder gives the estimate's trade and
// subtrade; 0 without an open estimate, without the table or without a row.
double GetTradeAdjustment(int Trade, int Subtrade);

// For the current line of RepairsTable: whether the database gave a quantity or unit cost
// (not 0) and the line's differs from it by 0.0001 or more.
bool RepairQuantityChanged(db::TTable &RepairsTable);
bool RepairUnitCostChanged(db::TTable &RepairsTable);

}  // namespace estimate
