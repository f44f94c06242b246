/*
 * Tests two routines: RepairEstimateChain, which fills OrigEstType in Estimate.db from each row's
 * chain of ParentID links, and CheckValuationSource, which accepts a Value.db row by its DataYear
 * and by which tool table sits beside it. Each test mounts a claim through MountedClaim and keeps
 * a RecordingDialogs in scope to capture the messages shown. It then reads the tables back from
 * the claim folder. The helpers build estimate rows, map each UniqueTransaction to its stored
 * OrigEstType, and collect message texts in the order they were shown.
 */
#include "printbase/EstimateChain.h"

#include "MountedClaim.h"

#include "platform/fs/NoCase.h"
#include "platform/ui/RecordingDialogs.h"

#include <gtest/gtest.h>

#include <map>

using fixture::integer;
using fixture::text;

namespace {

// An orig below zero leaves OrigEstType out of the row, so it is stored as null; for example, orig
// -1 gives no OrigEstType field.
fixture::EstimateDescription estimate(int id, const char* description, int type, int orig, int parent)
{
    fixture::EstimateDescription e;
    e.values = {{"UniqueTransaction", integer(id)}, {"Description", text(description)},
                {"EstimateType", integer(type)}, {"ParentID", integer(parent)}};
    if (orig >= 0)
        e.values.emplace_back("OrigEstType", integer(orig));
    return e;
}

// Reads every Estimate.db row and reports a null OrigEstType as -1, so the result can be compared
// with the case tables; a repeated UniqueTransaction keeps only the last row.
std::map<int, int> origKinds(const std::filesystem::path& folder)
{
    db::TTable t;
    t.SetDatabaseName(folder.string());
    t.SetTableName("Estimate.db");
    t.Open();
    std::map<int, int> kinds;
    for (t.First(); !t.Eof(); t.Next()) {
        const db::TField& f = t.FieldByName("OrigEstType");
        kinds[t.FieldByName("UniqueTransaction").AsInteger()] = f.IsNull() ? -1 : f.AsInteger();
    }
    return kinds;
}

// Each recorded message must carry the error icon, and the texts come back in the order they were
// shown, so a test can compare the whole sequence at once.
std::vector<std::string> texts(const ui::RecordingDialogs& dialogs)
{
    std::vector<std::string> out;
    for (const ui::RecordedMessage& m : dialogs.messages) {
        EXPECT_EQ(m.icon, ui::Icon::Error);
        out.push_back(m.text);
    }
    return out;
}

// Expected kinds: a supplement (type 1000) with ParentID 2 takes its parent's 9. A base row keeps
// its own type even when OrigEstType said otherwise, as 5 goes from 2 to 9. Rows whose chain
// breaks keep their stored value, with -1 staying null.
TEST(RepairEstimateChain, EachRowTakesTheKindOfItsChain)
{
    struct Case {
        int id;
        const char* description;
        int type, orig, parent;   // orig -1: null
        int expected;
    };
    const Case cases[] = {
        {1, "Dwelling", 2, 0, 0, 2},                     // a base kind without origesttype
        {2, "Contents", 9, 9, 0, 9},
        {3, "Contents supplement", 1000, 0, 2, 9},       // from its parent
        {4, "Contents supplement kept", 1000, 9, 2, 9},  // correct already: left alone
        {5, "Relabelled", 9, 2, 0, 9},                   // origesttype disagrees with the type
        {6, "Orphan", 1000, -1, 99, -1},                 // parent missing: Type 2
        {7, "Second supplement", 1000, 0, 8, 0},         // parent has no kind: Type 1
        {8, "Bare supplement", 1000, 0, 0, 0},           // ParentID 0 finds nothing: Type 2
    };
    fixture::ClaimDescription claim;
    claim.onlyTablesWithRows = true;
    for (const Case& c : cases)
        claim.estimates.push_back(estimate(c.id, c.description, c.type, c.orig, c.parent));
    mounttest::MountedClaim mounted(claim);

    ui::RecordingDialogs dialogs;
    RepairEstimateChain(GetClaimFolder());

    const std::map<int, int> kinds = origKinds(mounted.claimFolder);
    for (const Case& c : cases)
        EXPECT_EQ(kinds.at(c.id), c.expected) << c.description;
    // One message per broken row, in row order (6, 7, then 8), with lines joined by CRLF; the Type
    // 1 text also names the parent whose kind is 0.
    EXPECT_EQ(texts(dialogs),
              (std::vector<std::string>{
                  "Estimate Chain Error Type 2 Cannot Locate Parent\r\nEstimate:Orphan\r\nPlease Call Tech Support",
                  "Estimate Chain Error Type 1\r\nEstimate:Second supplement\r\nParent:Bare supplement\r\n"
                  "Please Call Tech Support",
                  "Estimate Chain Error Type 2 Cannot Locate Parent\r\nEstimate:Bare supplement\r\n"
                  "Please Call Tech Support"}));

    // A second run finds nothing left to mend but the broken chains.
    dialogs.messages.clear();
    // The second run must change no value yet report the same three broken chains again.
    RepairEstimateChain(GetClaimFolder());
    EXPECT_EQ(origKinds(mounted.claimFolder), kinds);
    EXPECT_EQ(dialogs.messages.size(), 3u);
}

// Supplement 2's parent is itself a supplement stored with 0. Both end at 8, so the value repaired
// on row 2 must be seen when row 3 is handled, and no message is shown.
TEST(RepairEstimateChain, SupplementOfARepairedSupplementTakesTheKindDownTheChain)
{
    fixture::ClaimDescription claim;
    claim.onlyTablesWithRows = true;
    claim.estimates = {estimate(1, "A.P.S.", 8, 0, 0), estimate(2, "Supplement 1", 1000, 0, 1),
                       estimate(3, "Supplement 2", 1000, 0, 2)};
    mounttest::MountedClaim mounted(claim);
    ui::RecordingDialogs dialogs;
    RepairEstimateChain(GetClaimFolder());
    EXPECT_EQ(origKinds(mounted.claimFolder), (std::map<int, int>{{1, 8}, {2, 8}, {3, 8}}));
    EXPECT_TRUE(dialogs.messages.empty());
}

// Rows 1 and 2 point at each other and row 3 at itself. The repair must still end, leave all three
// at 0 and report each row, with Self named as its own parent.
TEST(RepairEstimateChain, ACycleOfSupplementsEndsWithAMessagePerRow)
{
    fixture::ClaimDescription claim;
    claim.onlyTablesWithRows = true;
    claim.estimates = {estimate(1, "Loop A", 1000, 0, 2), estimate(2, "Loop B", 1000, 0, 1),
                       estimate(3, "Self", 1000, 0, 3)};
    mounttest::MountedClaim mounted(claim);
    ui::RecordingDialogs dialogs;
    RepairEstimateChain(GetClaimFolder());
    EXPECT_EQ(origKinds(mounted.claimFolder), (std::map<int, int>{{1, 0}, {2, 0}, {3, 0}}));
    ASSERT_EQ(dialogs.messages.size(), 3u);
    EXPECT_NE(dialogs.messages[2].text.find("Estimate:Self\r\nParent:Self"), std::string::npos);
}

TEST(RepairEstimateChain, AClaimWithoutEstimatesIsLeftAlone)
{
    fixture::ClaimDescription claim;
    claim.onlyTablesWithRows = true;
    mounttest::MountedClaim mounted(claim);
    ui::RecordingDialogs dialogs;
    // Counts the entries in the claim folder before and after, so the check fails if the repair
    // creates any table or file.
    const auto before = std::distance(std::filesystem::directory_iterator(mounted.claimFolder), {});
    RepairEstimateChain(GetClaimFolder());
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(mounted.claimFolder), {}), before);
    EXPECT_TRUE(dialogs.messages.empty());
}

// The third argument true must suppress the message without changing the verdict. The cases show
// that a lower-case DataYear can pass, while a longer, a shorter or an empty one fails.
TEST(CheckValuationSource, RecognisesTheToolByItsTableAndDataYear)
{
    struct Case {
        const char* dataYear;
        bool passes;
    };
    const Case cases[] = {
        {"2024Z2E", true}, {"2024i2vc", true}, {"2024I2VF", true},
        {"2024I2VG", false}, {"2024Z2E1", false}, {"Z2E", false}, {"", false},
    };
    fixture::ClaimDescription claim;
    claim.onlyTablesWithRows = true;
    std::vector<fixture::Record> values;
    int id = 0;
    for (const Case& c : cases)
        values.push_back({{"UniqueTransaction", integer(++id)}, {"DataYear", text(c.dataYear)}});
    // Value.db holds one row per case in case order. The StruValu.db beside it is what lets kind 2
    // pass.
    claim.tables = {{"Value.db", values}, {"StruValu.db", {{{"UniqueTransaction", integer(1)}}}}};
    mounttest::MountedClaim mounted(claim);

    db::TTable value;
    value.SetDatabaseName(mounted.claimFolder.string());
    value.SetTableName("Value.db");
    value.Open();
    ui::RecordingDialogs dialogs;
    // The cursor advances once per case, so each call sees the row built from that case.
    value.First();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dataYear);
        dialogs.messages.clear();
        EXPECT_EQ(CheckValuationSource(2, value, true), c.passes);
        EXPECT_TRUE(dialogs.messages.empty());
        EXPECT_EQ(CheckValuationSource(2, value, false), c.passes);
        EXPECT_EQ(dialogs.messages.size(), c.passes ? 0u : 1u);
        if (!c.passes) {
            EXPECT_EQ(dialogs.messages[0].text, "This Valuation was not created by " + GetProductName(false));
        }
        value.Next();
    }

    // No SMVALU.DB in the claim folder: kind 1 fails; other kinds fail without a word.
    value.First();
    dialogs.messages.clear();
    EXPECT_FALSE(CheckValuationSource(1, value, false));
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "This Valuation was not created by Dud Urevu Derura Zedarori");
    EXPECT_FALSE(CheckValuationSource(3, value, false));
    EXPECT_FALSE(CheckValuationSource(0, value, false));
    EXPECT_EQ(dialogs.messages.size(), 1u);

    // The file is written in lower case and kind 1 still finds it. Removing StruValu.db by a
    // case-blind match then makes kind 2 fail on the first row, which passed earlier.
    testsupport::writeFile(mounted.claimFolder / "smvalu.db", "");
    EXPECT_TRUE(CheckValuationSource(1, value, false));
    for (const auto& e : std::filesystem::directory_iterator(mounted.claimFolder))
        if (winfs::SameNameNoCase(e.path().filename().string(), "StruValu.db"))
            std::filesystem::remove(e.path());
    EXPECT_FALSE(CheckValuationSource(2, value, true));
}

}  // namespace
