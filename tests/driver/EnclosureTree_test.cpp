/*
 * Checks the tree that BuildEnclosureTree fills from a mounted fixture claim. dump flattens each
 * node into a "level caption =value [tag table]" line, and the test compares that list with the
 * expected outline. The estimate and rowsOf helpers add estimate rows and table rows to a fixture
 * claim, and all edits come before MountedClaim mounts it. The other cases cover missing tables, a
 * loop among supplement parents, and a claims table left in insert state. Three of the four cases
 * end with ClearEnclosureTree.
 */
#include "driver/EnclosureTree.h"

#include "MountedClaim.h"

#include "platform/text/Cp1252.h"
#include "platform/ui/RecordingDialogs.h"

#include <QTreeWidget>

#include <gtest/gtest.h>

using fixture::integer;
using fixture::logical;

namespace {

// "level caption =value" per node, depth first; "[tag]" for a node carrying a table.
void dump(const QTreeWidgetItem* node, std::vector<std::string>& out)
{
    // Depth comes first, so the same caption at different levels gives different lines. The
    // caption goes through text::fromQString so the expected outline can be written as byte
    // strings.
    std::string line = std::to_string(EnclosureNodeLevel(node)) + " " + text::fromQString(node->text(0));
    std::int32_t value = 0;
    // The value suffix appears only when EnclosureNodeValue reports one. Section headings such as
    // "CLAIM DATA" carry none, while the claim data leaves carry -1 to -3.
    if (EnclosureNodeValue(node, value))
        line += " =" + std::to_string(value);
    // A node that holds a table object also shows its Tag and table name, e.g. "[2 estimate.db]"
    // on the building heading.
    if (const EnclosureTableObject* t = EnclosureNodeTable(node))
        line += " [" + std::to_string(t->Tag) + " " + t->TableName() + "]";
    out.push_back(line);
    // Children are listed right after their parent and before the next sibling, so the order
    // follows the indentation of the tree.
    for (int i = 0; i < node->childCount(); ++i)
        dump(node->child(i), out);
}

// Flattens every top-level item in order. The outlines expected here start from a single root,
// "Claim Enclosures".
std::vector<std::string> dump(const QTreeWidget& tree)
{
    std::vector<std::string> out;
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
        dump(tree.topLevelItem(i), out);
    return out;
}

// Builds an estimate row. OrigEstType is 2 for type 1000 and the type itself otherwise. So
// estimate(5, ..., 1000, 6) records type 1000, original type 2 and parent 6, and in the expected
// outline such rows sit at level 2 under the building heading, after Dwelling.
fixture::EstimateDescription estimate(int id, const char* description, int type, int parent)
{
    fixture::EstimateDescription e;
    e.values = {{"UniqueTransaction", integer(id)}, {"Description", fixture::text(description)},
                {"EstimateType", integer(type)}, {"OrigEstType", integer(type == 1000 ? 2 : type)},
                {"ParentID", integer(parent)}};
    return e;
}

// Returns the row list of the named table, adding an empty table when the claim has none.
// emplace_back returns a reference to the new pair, and its second member is the list the caller
// pushes into.
std::vector<fixture::Record>& rowsOf(fixture::ClaimDescription& claim, const std::string& table)
{
    for (auto& [name, rows] : claim.tables)
        if (name == table)
            return rows;
    return claim.tables.emplace_back(table, std::vector<fixture::Record>{}).second;
}

TEST(EnclosureTree, DemoClaimGivesLevelsCaptionsTagsAndRecordIds)
{
    fixture::ClaimDescription claim = fixture::demoClaim();
    // The building estimate supplements estimate 5, which supplements estimate 6.
    mounttest::setValue(claim.estimates[0].values, "ParentID", integer(5));
    claim.estimates.push_back(estimate(5, "Dwelling, first cut", 1000, 6));
    claim.estimates.push_back(estimate(6, "Dwelling, original", 1000, 0));
    // Types 10 and 8 land at level 2 under the A.L.E. and A.P.S. headings.
    claim.estimates.push_back(estimate(7, "Living expenses", 10, 0));
    claim.estimates.push_back(estimate(8, "Garage A.P.S.", 8, 0));
    // Estimates with id 0 and -4 are added, but no line of the expected outline lists them.
    claim.estimates.push_back(estimate(0, "No id", 2, 0));
    claim.estimates.push_back(estimate(-4, "Negative id", 2, 0));
    // Locked true on a report row and LockForm true on a form row both give captions that start
    // with the lock byte in the expected outline.
    rowsOf(claim, "Report.db")
        .push_back({{"UniqueTransaction", integer(2)}, {"Description", fixture::text("Locked report")},
                    {"Locked", logical(true)}});
    rowsOf(claim, "Form.db")
        .push_back({{"UniqueTransaction", integer(3)}, {"Description", fixture::text("Signed form")},
                    {"LockForm", logical(true)}});
    // This notebook row uses a lowercase description key and a non-ASCII byte. The expected
    // outline still shows its caption unchanged, with id 3.
    rowsOf(claim, "Books.db").push_back({{"UniqueTransaction", integer(3)}, {"description", fixture::text("Caf\xe9 notes")}});
    mounttest::MountedClaim mounted(claim);

    QTreeWidget odet;
    ui::RecordingDialogs dialogs;
    // Besides filling the widget, the build records it in the EnclosureTree global, which is
    // checked by address.
    BuildEnclosureTree(odet);
    EXPECT_EQ(EnclosureTree, &odet);
    // No dialog may be raised while building from this claim.
    EXPECT_TRUE(dialogs.messages.empty());

    // A one-character string holding byte 0x01, put before the captions of locked report and form
    // rows.
    const std::string lock(1, '\x01');
    const std::vector<std::string> expected = {
        "0 Claim Enclosures",
        "1 CLAIM DATA",
        "2 Loss Information =-1",
        "2 Activity Log/Diary =-2",
        "2 Invoice/Billing =-3",
        "1 NONCON BUILDING ESTIMATE [2 estimate.db]",
        "2 Dwelling =1",
        "3 Scope of Damage =2",
        "3 Total Page =3",
        "2 Dwelling, first cut =5",
        "2 Dwelling, original =6",
        "1 A. P. S. ESTIMATE [8 estimate.db]",
        "2 Detached garage =3",
        "3 Scope of Damage =2",
        "3 Total Page =3",
        "2 Garage A.P.S. =8",
        "3 Scope of Damage =2",
        "3 Total Page =3",
        "1 CONTENTS ESTIMATE [9 estimate.db]",
        "2 Contents =2",
        "3 Inventory of Items =2",
        "3 Inventory Summary =3",
        "1 A. L. E. ESTIMATE [10 estimate.db]",
        "2 Living expenses =7",
        "2 Temporary Housing and Meals =12",
        "1 SQFT VALUATIONS [6 value.db]",
        "2 Dwelling valuation =1",
        "1 REPORTS [3 report.db]",
        "2 First report =1",
        "2 " + lock + "Locked report =2",
        "2 " + lock + "Closing letter (locked) =3",
        "1 FORMS [4 form.db]",
        "2 Proof of Loss =1",
        "2 " + lock + "Advance Payment Request =2",
        "2 " + lock + "Signed form =3",
        "1 DIAGRAMS [7 diags.db]",
        "2 Kitchen floor plan =1",
        "2 Garage plan (picture) =2",
        "1 DIGITAL PHOTOS [1 image.db]",
        "2 Kitchen, north wall =1",
        "2 Hallway, portrait =2",
        "2 Front elevation 16x9 =3",
        "2 IMG_0412.JPG =4",
        "2 Untitled Image =5",
        "2 Range hood with notes =6",
        "2 Cabinet detail, stretched =7",
        "1 SCANNED DOCUMENTS [16 scndoc.db]",
        "2 Mitigation papers =11",
        "2 Signed estimate =12",
        "1 NOTEBOOKS [11 books.db]",
        "2 Field notes =1",
        "2 Site diary =2",
        "2 Caf\xe9 notes =3",
    };
    EXPECT_EQ(dump(odet), expected);

    // Every table object is closed again; the blocks live in the claim's list until cleared.
    for (QTreeWidgetItemIterator it(&odet); *it; ++it)
        if (const EnclosureTableObject* t = EnclosureNodeTable(*it)) {
            EXPECT_FALSE(t->Active());
        }
    // The tagged block count is checked before and after ClearEnclosureTree. Clearing must empty
    // both the widget and the list.
    EXPECT_EQ(TaggedBlockList->count(), 40u);
    ClearEnclosureTree(odet);
    EXPECT_EQ(odet.topLevelItemCount(), 0);
    EXPECT_EQ(TaggedBlockList->count(), 0u);
}

TEST(EnclosureTree, MissingTablesGiveEmptyNodes)
{
    fixture::ClaimDescription claim;
    // With onlyTablesWithRows only Image.db gets rows, yet every section heading must still
    // appear.
    claim.onlyTablesWithRows = true;
    claim.tables = {{"Image.db", {{{"UniqueTransaction", integer(3)}, {"Description", fixture::text("Roof")}}}}};
    mounttest::MountedClaim mounted(claim);
    QTreeWidget odet;
    BuildEnclosureTree(odet);
    const std::vector<std::string> lines = dump(odet);
    // 5 claim data lines (root, CLAIM DATA and its three leaves), plus 11 section headings left
    // empty, plus the single image row "Roof".
    EXPECT_EQ(lines.size(), 5u + 11u + 1u);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "2 Roof =3"), lines.end());
    // No node dumped here mentions attachdoc.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.find("attachdoc") != std::string::npos; }), 0);
    ClearEnclosureTree(odet);
}

TEST(EnclosureTree, ASupplementCycleIsListedOnce)
{
    fixture::ClaimDescription claim;
    claim.onlyTablesWithRows = true;
    // Estimate 1 points at 7, 7 at 8, and 8 back at 7. The building section must still list Loop A
    // and Loop B once each at level 2, and the build must return.
    claim.estimates = {estimate(1, "Dwelling", 2, 7), estimate(7, "Loop A", 1000, 8),
                       estimate(8, "Loop B", 1000, 7), estimate(9, "Contents", 9, 9)};
    mounttest::MountedClaim mounted(claim);
    QTreeWidget odet;
    BuildEnclosureTree(odet);
    const std::vector<std::string> lines = dump(odet);
    // Skips the five claim data lines and takes the six lines of the building section.
    const std::vector<std::string> building(lines.begin() + 5, lines.begin() + 11);
    EXPECT_EQ(building, (std::vector<std::string>{"1 NONCON BUILDING ESTIMATE [2 estimate.db]", "2 Dwelling =1",
                                                  "3 Scope of Damage =2", "3 Total Page =3", "2 Loop A =7",
                                                  "2 Loop B =8"}));
    // A row whose parent is itself, among no supplements: nothing follows it.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "3 Inventory Summary =3"), lines.end());
    ClearEnclosureTree(odet);
}

TEST(EnclosureTree, AClaimsTableInInsertStateBuildsNothing)
{
    fixture::ClaimDescription claim;
    claim.onlyTablesWithRows = true;
    mounttest::MountedClaim mounted(claim);
    // Cancel followed by Append leaves the claims table in insert state, on a new empty record.
    mounted.claims.Cancel();
    mounted.claims.Append();
    QTreeWidget odet;
    BuildEnclosureTree(odet);
    // Nothing is built, yet the widget is still recorded as EnclosureTree.
    EXPECT_EQ(odet.topLevelItemCount(), 0);
    EXPECT_EQ(EnclosureTree, &odet);
}

}  // namespace
