// The enclosure tree: an outline of everything the mounted claim holds that can be printed,
// one branch per kind of enclosure with one node per record. The print screen reads it through
// the global EnclosureTree to decide which items exist and which record each one prints.
//
// Levels: 0 the root "Claim Enclosures"; 1 "CLAIM DATA" and one node per enabled entry of
// EnclosureTable, carrying a table object on the claim folder (EnclosureNodeTable); 2 the
// claim-data leaves and the records; 3 the estimate sub-items. Level-2 and level-3 nodes carry
// a 4-byte tagged block holding their value (EnclosureNodeValue). Blocks come from
// TaggedBlockList (Common.h), which must exist while the tree is built or cleared.
// UI thread only.
#pragma once

#include "platform/db/Table.h"

#include <array>
#include <cstdint>
#include <string>

class QTreeWidget;
class QTreeWidgetItem;

struct EnclosureEntry {
    std::int32_t Tag;        // the enclosure kind
    const char* TableName;   // the Paradox table in the claim folder
    const char* Caption;
    bool Enabled;            // a disabled entry gets no node
};

// Indexed 0 to 11 here for the entries 1 to 12.
extern const std::array<EnclosureEntry, 12> EnclosureTable;

// The tree the print screen reads; set by BuildEnclosureTree, nullptr before.
extern QTreeWidget* EnclosureTree;

// The table object of a level-1 enclosure node: a table with the entry's tag.
class EnclosureTableObject : public db::TTable {
public:
    std::int32_t Tag = 0;
};

// Builds the tree into ODet (cleared first) from the mounted claim (ClaimsTable and
// GetClaimFolder) and sets EnclosureTree := &ODet. Builds nothing when ClaimsTable is in
// insert state. A table that cannot be opened ends the build with a silent
// db::EDatabaseError after the guarded operation's box; the nodes made so far stay, for
// ClearEnclosureTree to free.
void BuildEnclosureTree(QTreeWidget& ODet);
// The record nodes below one enclosure node; nothing when its table file is missing. The
// supplement chain of an estimate is followed through type-1000 rows until an id is not found
// or comes round again.
void AddEnclosureRecords(QTreeWidgetItem* TableNode);
// Tags 2 and 8: 2 "Scope of Damage", 3 "Total Page"; tag 9: 2 "Inventory of Items",
// 3 "Inventory Summary"; other tags nothing.
void AddEstimateSubItems(std::int32_t EnclosureTag, QTreeWidgetItem* Node);
// A child of Parent captioned Caption (cp1252) carrying a "NewOutlineAdd" block with Value.
bool AddOutlineItem(std::int32_t Value, QTreeWidgetItem* Parent, const std::string& Caption);

// Frees what the nodes carry (level-1 tables, level-2 and level-3 blocks) and clears the tree.
void ClearEnclosureTree(QTreeWidget& ODet);

// What a node carries: the level-1 table (nullptr for others) and the value in a level-2 or
// level-3 node's block (nothing for others).
EnclosureTableObject* EnclosureNodeTable(const QTreeWidgetItem* Node);
bool EnclosureNodeValue(const QTreeWidgetItem* Node, std::int32_t& Value);
// The node's depth below the root: 0 for the root.
int EnclosureNodeLevel(const QTreeWidgetItem* Node);
