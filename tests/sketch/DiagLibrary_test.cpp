/*
 * Tests TDiagLibrary directly on the category table DiagLibCat and the template table DiagLib.
 * Each test prints both tables, one line per row, and compares the result as text. It covers
 * purging rows without a current version, listing categories per user and level, single-row edits
 * and the ids they hand out, failures on rows that are gone, and writes that break off after
 * reaching disk. FailingAfterWrite wraps a table so its write lands and then throws, and those
 * tests check that the library puts both tables back as they were. The last test checks that a
 * saved sketch and its calculation bytes come back exactly as saved.
 */
#include "sketch/library/DiagLibrary.h"

#include "DiagLibFixture.h"
#include "TestSupport.h"
#include "platform/db/DbError.h"
#include "platform/db/ParadoxTable.h"
#include "platform/db/Query.h"

#include <gtest/gtest.h>

#include <functional>

using namespace sketch;
using fixture::integer;
using fixture::text;

namespace {

// The rows of both tables, one line each, in key order: categories "id name user version",
// templates "id name category version".
std::string dump(const db::TableResolver &tables)
{
    std::string out;
    db::TQuery q(tables);
    q.SQL = {"SELECT * FROM DiagLibCat ORDER BY \"Unique\""};
    q.Open();
    for (q.First(); !q.Eof(); q.Next())
        out += "C" + q.FieldByName("Unique").AsString() + " " + q.FieldByName("Name").AsString() + " u"
               + q.FieldByName("UserID").AsString() + " v" + q.FieldByName("VersionID").AsString() + "\n";
    q.SQL = {"SELECT * FROM DiagLib ORDER BY \"Unique\""};
    q.Open();
    for (q.First(); !q.Eof(); q.Next())
        out += "T" + q.FieldByName("Unique").AsString() + " " + q.FieldByName("Name").AsString() + " c"
               + q.FieldByName("Category").AsString() + " v" + q.FieldByName("VersionID").AsString() + " "
               + std::to_string(q.FieldByName("DiagramBlob").AsBytes().size()) + "\n";
    return out;
}

// Declaration order matters: tables is built from dir, and lib from tables.
struct Library {
    Library() { fixture::writeDiagramLibrary(dir.path()); }
    testsupport::ScratchDir dir;
    db::TableResolver tables = db::databaseResolver(dir.path().string());
    TDiagLibrary lib{tables};
};

// A table whose writes reach the table and then fail, as a write that breaks off after the
// row went to disk.
class FailingAfterWrite : public db::TableSource {
public:
    explicit FailingAfterWrite(std::shared_ptr<db::TableSource> inner) : m_inner(std::move(inner)) {}
    std::string name() const override { return m_inner->name(); }
    const std::vector<db::FieldDef> &fields() const override { return m_inner->fields(); }
    int keyFieldCount() const override { return m_inner->keyFieldCount(); }
    std::unique_ptr<db::RowCursor> scan() const override { return m_inner->scan(); }
    void insertRow(const db::Row &row) override
    {
        // The inner write happens first, so the row is on disk when the error is thrown and the
        // library must undo it.
        m_inner->insertRow(row);
        fail();
    }
    void updateRow(const db::Row &current, const db::Row &replacement) override
    {
        m_inner->updateRow(current, replacement);
        fail();
    }
    void deleteRow(const db::Row &current) override
    {
        m_inner->deleteRow(current);
        fail();
    }

private:
    [[noreturn]] static void fail() { throw db::EDBEngineError(db::EngineError::General, "disk full"); }
    std::shared_ptr<db::TableSource> m_inner;
};

}  // namespace

TEST(DiagLibrary, PurgeRemovesRowsOfVersionOneOrLessOrWithout)
{
    testsupport::ScratchDir dir;
    auto categories = fixture::demoDiagLibCategories();
    categories.push_back({{"Unique", integer(3)}, {"Name", text("Old")}, {"UserID", integer(0)},
                          {"VersionID", integer(1)}});
    // A category with no VersionID at all, which the purge also removes.
    categories.push_back({{"Unique", integer(4)}, {"Name", text("Older")}, {"UserID", integer(0)}});
    auto templates = fixture::demoDiagLibTemplates();
    templates.push_back({{"Unique", integer(5)}, {"Name", text("Version 0")}, {"Category", integer(1)},
                         {"VersionID", integer(0)}});
    templates.push_back({{"Unique", integer(6)}, {"Name", text("Version 3")}, {"Category", integer(1)},
                         {"VersionID", integer(3)}});
    fixture::writeDiagramLibrary(dir.path(), categories, templates);
    const auto tables = db::databaseResolver(dir.path().string());

    // Keeps rows with a VersionID of 2 or more: category 3 (version 1) and 4 (none) go, template 5
    // (version 0) goes and template 6 (version 3) stays.
    TDiagLibrary(tables).Purge();
    EXPECT_EQ(dump(tables), "C1 Rooms u0 v2\n"
                            "C2 Decks and porches u0 v2\n"
                            "T1 Kitchen c1 v2 " + std::to_string(fixture::demoTemplateSketch(168, 144, "Kitchen").size())
                                + "\n"
                                  "T2 Square room 12x12 c1 v2 "
                                + std::to_string(fixture::demoTemplateSketch(144, 144, "Room").size())
                                + "\n"
                                  "T3 Deck 12x16 c2 v2 "
                                + std::to_string(fixture::demoTemplateSketch(192, 144, "Deck").size())
                                + "\n"
                                  "T6 Version 3 c1 v3 0\n");
}

TEST(DiagLibrary, ListsCategoriesOfTheUserUnlessLevelTenAndTemplatesInTableOrder)
{
    testsupport::ScratchDir dir;
    auto categories = fixture::demoDiagLibCategories();
    categories.push_back({{"Unique", integer(3)}, {"Name", text("Attics")}, {"UserID", integer(7)},
                          {"VersionID", integer(2)}});
    fixture::writeDiagramLibrary(dir.path(), categories);
    TDiagLibrary lib(db::databaseResolver(dir.path().string()));

    auto names = [](const std::vector<TDiagLibCategory> &list) {
        std::string out;
        for (const auto &c : list)
            out += std::to_string(c.Id) + (c.IsSystem ? "s " : " ") + c.Name + ";";
        return out;
    };
    // Level 0 and user 0 give user 0's categories sorted by name, with ROOMS marked as system.
    EXPECT_EQ(names(lib.Categories(0, 0)), "2 Decks and porches;1s Rooms;");
    EXPECT_EQ(names(lib.Categories(0, 7)), "3 Attics;");
    // Level 10 lists every user's categories, still sorted by name.
    EXPECT_EQ(names(lib.Categories(10, 0)), "3 Attics;2 Decks and porches;1s Rooms;");

    const auto rooms = lib.Templates(1);
    ASSERT_EQ(rooms.size(), 2u);
    EXPECT_EQ(rooms[0].Name, "Kitchen");
    EXPECT_TRUE(rooms[0].IsSystem);
    EXPECT_EQ(rooms[1].Name, "Square room 12x12");
    EXPECT_FALSE(rooms[1].IsSystem);
    // An unknown category has no templates, not an error.
    EXPECT_TRUE(lib.Templates(9).empty());
}

TEST(DiagLibrary, EachStepChangesOneRowAndKeepsTheOthers)
{
    Library l;
    l.lib.Purge();
    const std::string kitchen = std::to_string(fixture::demoTemplateSketch(168, 144, "Kitchen").size());
    const std::string room = std::to_string(fixture::demoTemplateSketch(144, 144, "Room").size());
    const std::string deck = std::to_string(fixture::demoTemplateSketch(192, 144, "Deck").size());
    const struct {
        const char *step;
        std::function<void(TDiagLibrary &)> run;
        std::string rows;
    } steps[] = {
        {"add category", [](TDiagLibrary &lib) { EXPECT_EQ(lib.AddCategory("Garages", 0), 3); },
         "C1 Rooms u0 v2\nC2 Decks and porches u0 v2\nC3 Garages u0 v2\n"
         "T1 Kitchen c1 v2 " + kitchen + "\nT2 Square room 12x12 c1 v2 " + room + "\nT3 Deck 12x16 c2 v2 " + deck + "\n"},
        {"rename category", [](TDiagLibrary &lib) { lib.RenameCategory(3, "Garages and sheds"); },
         "C1 Rooms u0 v2\nC2 Decks and porches u0 v2\nC3 Garages and sheds u0 v2\n"
         "T1 Kitchen c1 v2 " + kitchen + "\nT2 Square room 12x12 c1 v2 " + room + "\nT3 Deck 12x16 c2 v2 " + deck + "\n"},
        {"move template", [](TDiagLibrary &lib) { lib.MoveTemplate(2, 3); },
         "C1 Rooms u0 v2\nC2 Decks and porches u0 v2\nC3 Garages and sheds u0 v2\n"
         "T1 Kitchen c1 v2 " + kitchen + "\nT2 Square room 12x12 c3 v2 " + room + "\nT3 Deck 12x16 c2 v2 " + deck + "\n"},
        {"rename template", [](TDiagLibrary &lib) { lib.RenameTemplate(2, "Single garage"); },
         "C1 Rooms u0 v2\nC2 Decks and porches u0 v2\nC3 Garages and sheds u0 v2\n"
         "T1 Kitchen c1 v2 " + kitchen + "\nT2 Single garage c3 v2 " + room + "\nT3 Deck 12x16 c2 v2 " + deck + "\n"},
        {"delete template", [](TDiagLibrary &lib) { lib.DeleteTemplate(3); },
         "C1 Rooms u0 v2\nC2 Decks and porches u0 v2\nC3 Garages and sheds u0 v2\n"
         "T1 Kitchen c1 v2 " + kitchen + "\nT2 Single garage c3 v2 " + room + "\n"},
        {"delete category", [](TDiagLibrary &lib) { lib.DeleteCategory(2); },
         "C1 Rooms u0 v2\nC3 Garages and sheds u0 v2\n"
         "T1 Kitchen c1 v2 " + kitchen + "\nT2 Single garage c3 v2 " + room + "\n"},
        {"add after delete", [](TDiagLibrary &lib) { EXPECT_EQ(lib.AddCategory("Basements", 0), 4); },
         "C1 Rooms u0 v2\nC3 Garages and sheds u0 v2\nC4 Basements u0 v2\n"
         "T1 Kitchen c1 v2 " + kitchen + "\nT2 Single garage c3 v2 " + room + "\n"},
    };
    for (const auto &s : steps) {
        SCOPED_TRACE(s.step);
        s.run(l.lib);
        EXPECT_EQ(dump(l.tables), s.rows);
    }
}

TEST(DiagLibrary, AChangeOfARowThatIsGoneFailsAndChangesNothing)
{
    Library l;
    const std::string before = dump(l.tables);
    const std::function<void(TDiagLibrary &)> changes[] = {
        [](TDiagLibrary &lib) { lib.RenameCategory(99, "X"); },
        [](TDiagLibrary &lib) { lib.DeleteCategory(99); },
        [](TDiagLibrary &lib) { lib.RenameTemplate(99, "X"); },
        [](TDiagLibrary &lib) { lib.DeleteTemplate(99); },
        [](TDiagLibrary &lib) { lib.MoveTemplate(99, 1); },
        [](TDiagLibrary &lib) { lib.MoveTemplate(2, 99); },   // the category is gone
    };
    for (std::size_t i = 0; i < std::size(changes); ++i) {
        SCOPED_TRACE(i);
        try {
            changes[i](l.lib);
            ADD_FAILURE() << "no failure";
        } catch (const db::EDatabaseError &e) {
            EXPECT_STREQ(e.what(), "An error occurred while Loading the Item");
        }
        EXPECT_EQ(dump(l.tables), before);
    }
}

TEST(DiagLibrary, AWriteFailingPartWayLeavesBothTablesAsTheyWere)
{
    Library l;
    auto categories = fixture::demoDiagLibCategories();
    // An extra category of version 1 gives the Purge case a category row to delete.
    categories.push_back({{"Unique", integer(3)}, {"Name", text("Old")}, {"UserID", integer(0)},
                          {"VersionID", integer(1)}});
    fixture::writeDiagramLibrary(l.dir.path(), categories);
    const std::string before = dump(l.tables);
    const struct {
        const char *failing;   // the table whose write breaks off
        std::function<void(TDiagLibrary &)> run;
    } cases[] = {
        {"DiagLib", [](TDiagLibrary &lib) { lib.MoveTemplate(2, 2); }},
        {"DiagLib", [](TDiagLibrary &lib) { lib.DeleteTemplate(1); }},
        {"DiagLib", [](TDiagLibrary &lib) { lib.SaveTemplate(1, "New", {"[Canvas]\r\n", "x"}); }},
        {"DiagLibCat", [](TDiagLibrary &lib) { lib.AddCategory("New", 0); }},
        {"DiagLibCat", [](TDiagLibrary &lib) { lib.RenameCategory(2, "New"); }},
        {"DiagLibCat", [](TDiagLibrary &lib) { lib.Purge(); }},   // templates purged, then categories fail
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.failing));
        const std::string failing = c.failing;
        // Wraps only the named table in FailingAfterWrite and leaves the other unwrapped, so the
        // write to that table lands and then fails.
        TDiagLibrary broken([&, failing](const std::string &name) -> std::shared_ptr<db::TableSource> {
            auto table = l.tables(name);
            if (table && db::sameNameNoCase(db::splitTableName(name).table, failing))
                return std::make_shared<FailingAfterWrite>(table);
            return table;
        });
        // The engine error reaches the caller, and the dump shows both tables restored.
        EXPECT_THROW(c.run(broken), db::EDBEngineError);
        EXPECT_EQ(dump(l.tables), before);
    }
    // The numbers given out stay unused: the next category still follows the last one kept.
    EXPECT_GE(l.lib.AddCategory("Garages", 0), 4);
}

TEST(DiagLibrary, ASavedSketchLoadsByteForByteAndSurvivesThePurge)
{
    Library l;
    // The text carries a non-ASCII byte, to show the blob is stored as raw bytes.
    QByteArray sketchText = QByteArray::fromStdString(fixture::demoTemplateSketch(120, 96, "Caf\xe9"));
    // The explicit length of 13 keeps the embedded zero byte and the bytes after it.
    QByteArray calc("Waste=12\r\n\0\x01\xff", 13);
    const int id = l.lib.SaveTemplate(2, "Porch \xbd bath", {sketchText, calc});
    // The id follows the rows the fixture wrote.
    EXPECT_EQ(id, 5);
    // Saved with a current version, the template survives the purge.
    l.lib.Purge();   // as the library does when it is next shown

    const auto loaded = l.lib.LoadTemplate(id);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->DiagramBlob, sketchText);
    EXPECT_EQ(loaded->Calc, calc);
    const auto templates = l.lib.Templates(2);
    ASSERT_EQ(templates.size(), 2u);
    // A non-ASCII name also comes back unchanged, listed after Deck 12x16 in table order.
    EXPECT_EQ(templates[1].Name, "Porch \xbd bath");

    EXPECT_FALSE(l.lib.LoadTemplate(99));
    EXPECT_FALSE(l.lib.PreviewImage(99));
    // An existing template gives a preview result even when it is empty, while a missing id gives
    // none.
    EXPECT_TRUE(l.lib.PreviewImage(id)->isEmpty());
    EXPECT_FALSE(l.lib.PreviewImage(1)->isEmpty());
}
