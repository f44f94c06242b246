/*
 * Builds and tears down the claim enclosure tree in a QTreeWidget. BuildEnclosureTree clears the
 * widget, then adds a root with a CLAIM DATA branch of outline items and one node per enabled
 * EnclosureTable entry. Each such node owns a heap EnclosureTableObject whose records become its
 * child nodes. Every record or outline node owns a tagged 4-byte block holding its int32 value,
 * and both kinds of pointer sit in the item's data roles as integers. ClearEnclosureTree must run
 * before the items are dropped, since it is what frees these tables and blocks; the accessors
 * check the payload kind before casting.
 */
#include "driver/EnclosureTree.h"

#include "datastore/ClaimGlobals.h"
#include "datastore/Misc_Funcs.h"
#include "datastore/TableGuards.h"
#include "platform/db/Session.h"
#include "platform/fs/NoCase.h"
#include "platform/text/Cp1252.h"
#include "printbase/Common.h"

#include <QTreeWidget>
#include <QTreeWidgetItem>

#include <set>

// Tree order follows this array. Tag picks the record handling in addRecords and is copied onto
// each table object. The four estimate tags share estimate.db and are told apart by each record's
// estimatetype. Entries whose Enabled is false get no node.
const std::array<EnclosureEntry, 12> EnclosureTable{{
    {2, "estimate.db", "BUILDING ESTIMATE", true},
    {8, "estimate.db", "A. P. S. ESTIMATE", true},
    {9, "estimate.db", "CONTENTS ESTIMATE", true},
    {10, "estimate.db", "A. L. E. ESTIMATE", true},
    {6, "value.db", "SQFT VALUATIONS", true},
    {3, "report.db", "REPORTS", true},
    {4, "form.db", "FORMS", true},
    {7, "diags.db", "DIAGRAMS", true},
    {1, "image.db", "DIGITAL PHOTOS", true},
    {16, "scndoc.db", "SCANNED DOCUMENTS", true},
    {17, "attachdoc.db", "ATTACHED DOCUMENTS", false},
    {11, "books.db", "NOTEBOOKS", true},
}};

// Set to the widget last passed to BuildEnclosureTree, even when the tree was left empty.
QTreeWidget* EnclosureTree = nullptr;

namespace {

constexpr int kPayloadRole = Qt::UserRole;       // what the node carries
constexpr int kPointerRole = Qt::UserRole + 1;   // the table object or the block
// kNone marks an item that owns nothing. ClearEnclosureTree frees by kind, and the accessors check
// the kind before casting the pointer.
enum Payload { kNone = 0, kTable = 1, kBlock = 2 };

// Records whose EstimateType equals this are looked up only as chain ancestors. The value never
// equals an estimate tag, so addRecords never lists them directly.
constexpr int kSupplement = 1000;
// Prefixed to the caption of a locked report or form.
constexpr char kLockedMark = '\x01';

QTreeWidgetItem* addChild(QTreeWidgetItem* parent, const std::string& caption)
{
    auto* item = new QTreeWidgetItem(parent);
    item->setText(0, text::toQString(caption));
    return item;
}

void carryBlock(QTreeWidgetItem* item, std::int32_t value, const std::string& tag)
{
    void* block = nullptr;
    // A 4-byte block under the given tag holds the int32 value. The item keeps only its address,
    // and ClearEnclosureTree frees it with the same size.
    GetTagged(block, 4, tag);
    *static_cast<std::int32_t*>(block) = value;
    item->setData(0, kPayloadRole, int(kBlock));
    item->setData(0, kPointerRole, QVariant::fromValue(reinterpret_cast<quintptr>(block)));
}

void addRecordNode(QTreeWidgetItem* parent, std::int32_t id, const std::string& caption)
{
    QTreeWidgetItem* item = addChild(parent, caption);
    carryBlock(item, id, "ProcessDatabase");
}

std::int32_t intValue(db::TTable& t, const char* field)
{
    const db::TField& f = t.FieldByName(field);
    // Null reads as 0: a null UniqueTransaction fails the id check, and a null ParentID adds no
    // chain.
    return f.IsNull() ? 0 : f.AsInteger();
}

// The earlier estimates of a supplement chain, as siblings after the estimate's own node.
void addChainAncestors(QTreeWidgetItem* tableNode, const db::TTable& table, std::int32_t id,
                       std::int32_t parentId)
{
    // A second table object on the same file, so that filtering and Locate do not move the cursor
    // of the table addRecords is walking.
    db::TTable chain;
    chain.SetDatabaseName(table.DatabaseName());
    chain.SetTableName(table.TableName());
    if (OpenTableGuarded(&chain, kMsgGeneralDatabaseException))
        RaiseSilentDatabaseError();
    try {
        chain.SetFilter("EstimateType = " + std::to_string(kSupplement));
        chain.SetFiltered(true);
        // A chain that comes round again would otherwise be listed without end.
        std::set<std::int32_t> seen{id};
        // Follows ParentID links upward and stops at 0, at an id not found among supplements, or
        // at an id already seen. Example: estimate 5 with parent 3, whose ParentID is 5, adds node
        // 3, then meets 5 in seen and stops.
        for (std::int32_t c = parentId; c != 0 && !chain.IsEmpty();) {
            if (!seen.insert(c).second)
                break;
            if (!chain.Locate("UniqueTransaction", db::Row{db::Variant(c)}))
                break;
            addRecordNode(tableNode, c, chain.FieldByName("Description").AsString());
            c = intValue(chain, "ParentID");
        }
    } catch (...) {
        // The copy is closed before rethrowing, so a failure does not leave it open.
        CloseTableGuarded(&chain, kMsgGeneralDatabaseException);
        throw;
    }
    if (CloseTableGuarded(&chain, kMsgGeneralDatabaseException))
        RaiseSilentDatabaseError();
}

void addRecords(QTreeWidgetItem* tableNode, EnclosureTableObject& t)
{
    const std::int32_t tag = t.Tag;
    for (t.First(); !t.Eof(); t.Next()) {
        const std::int32_t id = intValue(t, "UniqueTransaction");
        // Ids of 0 or below are skipped.
        if (id <= 0)
            continue;
        const std::string description = t.FieldByName("Description").AsString();
        switch (tag) {
        case 2:
        case 8:
        case 9:
        case 10: {
            // Each estimate node shows only records of its own kind: a record with estimatetype 9
            // is listed under CONTENTS ESTIMATE and skipped under the other three.
            if (intValue(t, "estimatetype") != tag)
                break;
            QTreeWidgetItem* node = addChild(tableNode, description);
            carryBlock(node, id, "ProcessDatabase");
            AddEstimateSubItems(tag, node);
            if (const std::int32_t parentId = intValue(t, "parentid"); parentId != 0)
                addChainAncestors(tableNode, t, id, parentId);
            break;
        }
        case 3:
        case 4: {
            // Reports keep their lock in Locked, forms in LockForm.
            const bool locked = t.FieldByName(tag == 3 ? "Locked" : "LockForm").AsBoolean();
            addRecordNode(tableNode, id, locked ? std::string(1, kLockedMark) + description : description);
            break;
        }
        default:
            addRecordNode(tableNode, id, description);
        }
    }
}

}  // namespace

// Always returns true. Value goes into a tagged block, just like a record id.
bool AddOutlineItem(std::int32_t Value, QTreeWidgetItem* Parent, const std::string& Caption)
{
    QTreeWidgetItem* item = addChild(Parent, Caption);
    carryBlock(item, Value, "NewOutlineAdd");
    return true;
}

void AddEstimateSubItems(std::int32_t EnclosureTag, QTreeWidgetItem* Node)
{
    // Tag 10 and every other tag get no sub-items.
    if (EnclosureTag == 2 || EnclosureTag == 8) {
        AddOutlineItem(2, Node, "Scope of Damage");
        AddOutlineItem(3, Node, "Total Page");
    } else if (EnclosureTag == 9) {
        AddOutlineItem(2, Node, "Inventory of Items");
        AddOutlineItem(3, Node, "Inventory Summary");
    }
}

void AddEnclosureRecords(QTreeWidgetItem* TableNode)
{
    EnclosureTableObject* t = EnclosureNodeTable(TableNode);
    if (!t)
        return;
    const std::string folder = db::Session().DatabaseFolder(t->DatabaseName());
    // A missing folder or table file leaves the node empty instead of raising an open error.
    if (folder.empty() || !winfs::ResolveNoCase(folder, t->TableName()))
        return;
    if (OpenTableGuarded(t, kMsgGeneralDatabaseException))
        RaiseSilentDatabaseError();
    try {
        addRecords(TableNode, *t);
    } catch (...) {
        CloseTableGuarded(t, kMsgGeneralDatabaseException);
        throw;
    }
    if (CloseTableGuarded(t, kMsgGeneralDatabaseException))
        RaiseSilentDatabaseError();
}

void BuildEnclosureTree(QTreeWidget& ODet)
{
    ClearEnclosureTree(ODet);
    // For a claim still being inserted, the tree stays empty, with no root.
    if (!ClaimsTable || ClaimsTable->State() != db::TDataSetState::dsInsert) {
        auto* root = new QTreeWidgetItem(&ODet);
        root->setText(0, QStringLiteral("Claim Enclosures"));
        QTreeWidgetItem* claimData = addChild(root, "CLAIM DATA");
        AddOutlineItem(-1, claimData, "Loss Information");
        AddOutlineItem(-2, claimData, "Activity Log/Diary");
        AddOutlineItem(-3, claimData, "Invoice/Billing");

        const std::string claimFolder = GetClaimFolder();
        for (const EnclosureEntry& entry : EnclosureTable) {
            if (!entry.Enabled)
                continue;
            auto table = std::make_unique<EnclosureTableObject>();
            table->SetDatabaseName(claimFolder);
            table->SetTableName(entry.TableName);
            table->Tag = entry.Tag;
            // Tag 2 is shown under a different caption from its table entry.
            QTreeWidgetItem* node = addChild(root, entry.Tag == 2 ? "NONCON BUILDING ESTIMATE" : entry.Caption);
            node->setData(0, kPayloadRole, int(kTable));
            // The item takes ownership before records load, so if AddEnclosureRecords throws, a
            // later ClearEnclosureTree still deletes the table.
            node->setData(0, kPointerRole, QVariant::fromValue(reinterpret_cast<quintptr>(table.release())));
            AddEnclosureRecords(node);
        }
    }
    EnclosureTree = &ODet;
}

void ClearEnclosureTree(QTreeWidget& ODet)
{
    std::vector<QTreeWidgetItem*> pending;
    for (int i = 0; i < ODet.topLevelItemCount(); ++i)
        pending.push_back(ODet.topLevelItem(i));
    while (!pending.empty()) {
        QTreeWidgetItem* item = pending.back();
        pending.pop_back();
        // Children are queued before the item's payload is freed, giving a depth-first walk with
        // an explicit stack.
        for (int i = 0; i < item->childCount(); ++i)
            pending.push_back(item->child(i));
        const int payload = item->data(0, kPayloadRole).toInt();
        void* p = reinterpret_cast<void*>(item->data(0, kPointerRole).value<quintptr>());
        if (payload == kTable) {
            delete static_cast<EnclosureTableObject*>(p);
        } else if (payload == kBlock && TaggedBlockList) {
            try {
                FreeTagged(p, 4, "ClearDetailView");
            } catch (...) {
            }
        }
        // Marks the item as owning nothing before ODet.clear deletes it.
        item->setData(0, kPayloadRole, int(kNone));
    }
    ODet.clear();
}

EnclosureTableObject* EnclosureNodeTable(const QTreeWidgetItem* Node)
{
    if (!Node || Node->data(0, kPayloadRole).toInt() != kTable)
        return nullptr;
    return reinterpret_cast<EnclosureTableObject*>(Node->data(0, kPointerRole).value<quintptr>());
}

bool EnclosureNodeValue(const QTreeWidgetItem* Node, std::int32_t& Value)
{
    if (!Node || Node->data(0, kPayloadRole).toInt() != kBlock)
        return false;
    // Reads the int32 from the block: a record id, or the outline value given to AddOutlineItem.
    Value = *reinterpret_cast<const std::int32_t*>(Node->data(0, kPointerRole).value<quintptr>());
    return true;
}

int EnclosureNodeLevel(const QTreeWidgetItem* Node)
{
    // The root counts as 0, so CLAIM DATA and table nodes are 1, records are 2 and estimate
    // sub-items are 3.
    int level = -1;
    for (; Node; Node = Node->parent())
        ++level;
    return level;
}
