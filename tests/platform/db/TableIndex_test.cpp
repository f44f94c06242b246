#include <gtest/gtest.h>

#include <functional>

#include "TestSupport.h"
#include "platform/db/DbError.h"
#include "platform/db/Table.h"
#include "platform/paradox/Table.h"
#include "platform/paradox/TableWriter.h"

namespace fs = std::filesystem;
using paradox::FieldType;
using paradox::Value;

namespace {

// An unkeyed list of print templates, as older releases kept it.
void writeTemplates(const fs::path &folder, std::vector<std::pair<int, std::string>> rows)
{
    paradox::TableSpec desc;
    desc.field("PGTID", FieldType::AutoInc).field("Description", FieldType::Alpha, 60);
    std::vector<paradox::Row> stored;
    for (const auto &[id, name] : rows)
        stored.push_back({Value::integer(id), Value::text(name)});
    paradox::TableWriter::create((folder / "PGT.db").string(), desc, stored);
}

struct Opened {
    db::TTable t;
    Opened(const fs::path &folder, bool exclusive)
    {
        t.SetDatabaseName(folder.string());
        t.SetTableName("PGT.db");
        t.SetExclusive(exclusive);
        t.Open();
    }
    std::vector<std::string> descriptions()
    {
        std::vector<std::string> out;
        for (t.First(); !t.Eof(); t.Next())
            out.push_back(t.FieldByName("Description").AsString());
        return out;
    }
};

}  // namespace

TEST(TableIndexes, PrimaryThenCaseInsensitiveSecondaryThenDelete)
{
    testsupport::ScratchDir dir;
    writeTemplates(dir.path(), {{3, "beta"}, {1, "Gamma"}, {2, "Alpha"}});
    {
        Opened p(dir.path(), true);
        EXPECT_TRUE(p.t.IndexDefs().empty());
        p.t.AddIndex("", "PGTID", {.Primary = true});
        p.t.AddIndex("DescrIndex", "Description", {.CaseInsensitive = true});
        const auto defs = p.t.IndexDefs();
        ASSERT_EQ(defs.size(), 2u);
        EXPECT_TRUE(defs[0].Options.Primary);
        EXPECT_EQ(defs[0].Fields, std::vector<std::string>{"PGTID"});
        EXPECT_EQ(defs[1].Name, "DescrIndex");
        EXPECT_TRUE(defs[1].Options.CaseInsensitive);
        EXPECT_EQ(p.descriptions(), (std::vector<std::string>{"Gamma", "Alpha", "beta"}));   // by id now
        p.t.SetIndexName("DescrIndex");
        EXPECT_EQ(p.descriptions(), (std::vector<std::string>{"Alpha", "beta", "Gamma"}));
    }
    // What was added is in the files: another reader sees the key and the index.
    paradox::Table onDisk((dir / "PGT.db").string());
    EXPECT_EQ(onDisk.info().keyFieldCount, 1);
    ASSERT_EQ(onDisk.secondaryIndexes().size(), 1u);
    EXPECT_TRUE(onDisk.secondaryIndexes()[0].caseInsensitive);

    {
        // An order named before the table opens is the one it opens on; an unknown one fails.
        db::TTable t;
        t.SetDatabaseName(dir.path().string());
        t.SetTableName("PGT.db");
        t.SetIndexName("descrindex");
        t.Open();
        t.First();
        EXPECT_EQ(t.FieldByName("Description").AsString(), "Alpha");
        t.Close();
        t.SetIndexName("NoSuchOrder");
        EXPECT_THROW(t.Open(), db::EDatabaseError);
        EXPECT_FALSE(t.Active());
    }

    Opened p(dir.path(), true);
    p.t.SetIndexName("DescrIndex");
    p.t.DeleteIndex("descrindex");
    EXPECT_EQ(p.t.IndexName(), "");   // the order it stood on went with it
    EXPECT_TRUE(p.t.IndexNames().empty());
    EXPECT_EQ(p.descriptions(), (std::vector<std::string>{"Gamma", "Alpha", "beta"}));
}

TEST(TableIndexes, RefusalsLeaveTheTableAsItWas)
{
    struct Case {
        const char *what;
        bool exclusive;
        std::vector<std::pair<int, std::string>> rows;
        std::function<void(db::TTable &)> change;
    };
    const Case cases[] = {
        {"not exclusive", false, {{1, "a"}}, [](db::TTable &t) { t.AddIndex("", "PGTID", {.Primary = true}); }},
        {"repeated key", true, {{1, "a"}, {1, "b"}}, [](db::TTable &t) { t.AddIndex("", "PGTID", {.Primary = true}); }},
        {"key not leading", true, {{1, "a"}}, [](db::TTable &t) { t.AddIndex("", "Description", {.Primary = true}); }},
        {"secondary without key", true, {{1, "a"}},
         [](db::TTable &t) { t.AddIndex("DescrIndex", "Description", {.CaseInsensitive = true}); }},
        {"unknown field", true, {{1, "a"}}, [](db::TTable &t) { t.AddIndex("", "Nope", {.Primary = true}); }},
        {"no such index", true, {{1, "a"}}, [](db::TTable &t) { t.DeleteIndex("Estimator"); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::ScratchDir dir;
        writeTemplates(dir.path(), c.rows);
        Opened p(dir.path(), c.exclusive);
        EXPECT_THROW(c.change(p.t), db::EDatabaseError);
        EXPECT_TRUE(p.t.Active());
        EXPECT_EQ(int(p.descriptions().size()), int(c.rows.size()));
        p.t.Close();
        EXPECT_EQ(paradox::Table((dir / "PGT.db").string()).info().keyFieldCount, 0);
    }
}

// A range over a secondary index is cut from the order kept for it: every change of the rows,
// by this dataset (written at once or held) or by another one, must show in the next range.
TEST(TableIndexes, RangesFollowEveryChangeOfTheRowsInIndexOrder)
{
    testsupport::ScratchDir dir;
    writeTemplates(dir.path(), {{1, "delta"}, {2, "bravo"}, {3, "alpha"}, {4, "charlie"}});
    {
        Opened p(dir.path(), true);
        p.t.AddIndex("", "PGTID", {.Primary = true});
        p.t.AddIndex("DescrIndex", "Description", {});
    }
    auto ranged = [](db::TTable &t, const char *from, const char *to) {
        t.SetRange({db::Variant(std::string(from))}, {db::Variant(std::string(to))});
        std::vector<std::string> out;
        for (t.First(); !t.Eof(); t.Next())
            out.push_back(t.FieldByName("Description").AsString());
        return out;
    };
    using Texts = std::vector<std::string>;

    Opened shared(dir.path(), false);
    shared.t.SetIndexName("DescrIndex");
    EXPECT_EQ(ranged(shared.t, "b", "d"), (Texts{"bravo", "charlie"}));
    // Written at once by this dataset: "alpha" becomes "cobra" and moves into the range.
    shared.t.CancelRange();
    ASSERT_TRUE(shared.t.Locate("PGTID", {db::Variant(3)}));
    shared.t.Edit();
    shared.t.FieldByName("Description").SetAsString("cobra");
    shared.t.Post();
    EXPECT_EQ(ranged(shared.t, "b", "d"), (Texts{"bravo", "charlie", "cobra"}));
    // Written by another dataset, seen after a refresh.
    {
        Opened other(dir.path(), false);
        ASSERT_TRUE(other.t.Locate("PGTID", {db::Variant(1)}));
        other.t.Edit();
        other.t.FieldByName("Description").SetAsString("bingo");
        other.t.Post();
    }
    shared.t.CancelRange();
    shared.t.Refresh();
    EXPECT_EQ(ranged(shared.t, "b", "d"), (Texts{"bingo", "bravo", "charlie", "cobra"}));
    shared.t.Close();

    // Held posts of an exclusive table change the order in memory before they are written.
    db::TTable held;
    held.SetDatabaseName(dir.path().string());
    held.SetTableName("PGT.db");
    held.SetExclusive(true);
    held.SetCachedUpdates(true);
    held.Open();
    held.SetIndexName("DescrIndex");
    EXPECT_EQ(ranged(held, "a", "bz"), (Texts{"bingo", "bravo"}));
    held.CancelRange();
    ASSERT_TRUE(held.Locate("PGTID", {db::Variant(4)}));
    held.Edit();
    held.FieldByName("Description").SetAsString("apple");
    held.Post();
    EXPECT_TRUE(held.UpdatesPending());
    EXPECT_EQ(ranged(held, "a", "bz"), (Texts{"apple", "bingo", "bravo"}));
    held.CancelRange();
    held.SetIndexName("");
    held.SetIndexName("DescrIndex");
    EXPECT_EQ(ranged(held, "c", "d"), (Texts{"cobra"}));
    held.Close();
}
