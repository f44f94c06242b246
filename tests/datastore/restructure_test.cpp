#include <gtest/gtest.h>

#include "Catalogue.h"
#include "Fixture.h"
#include "TestSupport.h"
#include "datastore/restructure.h"
#include "platform/db/DbError.h"
#include "platform/db/Table.h"
#include "platform/paradox/Table.h"
#include "platform/paradox/TableWriter.h"

using namespace restructure;
using paradox::FieldType;

namespace {

struct SmallTable {
    testsupport::ScratchDir dir;
    std::string path = (dir / "Small.db").string();
    db::TTable t;
    SmallTable()
    {
        paradox::TableSpec desc;
        desc.field("Id", FieldType::Long).field("Basis", FieldType::Alpha, 20).field("Note", FieldType::Memo, 1).key(1);
        paradox::TableWriter::create(path, desc,
                                     {{paradox::Value::integer(1), paradox::Value::text("Feet of wall"),
                                       paradox::Value::blobData(std::string(500, 'x'))}});
        t.SetDatabaseName(dir.path().string());
        t.SetTableName("Small.db");
        t.SetExclusive(true);
        t.Open();
    }
    std::vector<paradox::Field> fields() const { return paradox::Table(path).info().fields; }
};

}  // namespace

TEST(Restructure, AddFieldsAddsOnlyMissingNamesAndKeepsRows)
{
    SmallTable s;
    AddFields(s.t, {{"BASIS", 1, 0, 40, 0}, {"id", 6, 0, 0, 0}});
    EXPECT_TRUE(s.t.Active());
    EXPECT_EQ(s.fields().size(), 3u);

    AddFields(s.t, {{"basis", 1, 0, 40, 0}, {"Reserve", 7, 21, 0, 0}, {"Extra", 3, 22, 40, 0}});
    ASSERT_TRUE(s.t.Active());
    const auto f = s.fields();
    ASSERT_EQ(f.size(), 5u);
    EXPECT_EQ(f[1].size, 20);   // an existing field stays as it is
    EXPECT_EQ(f[3].name, "Reserve");
    EXPECT_EQ(f[3].type, FieldType::Money);
    EXPECT_EQ(f[4].type, FieldType::Memo);
    s.t.First();
    EXPECT_EQ(s.t.FieldByName("Basis").AsString(), "Feet of wall");
    EXPECT_EQ(s.t.FieldByName("Note").AsString(), std::string(500, 'x'));
    EXPECT_TRUE(s.t.FieldByName("Reserve").IsNull());
}

TEST(Restructure, DeleteFieldDropsByNameWithoutCase)
{
    SmallTable s;
    DeleteField(s.t, "Missing");
    EXPECT_EQ(s.fields().size(), 3u);
    DeleteField(s.t, "NOTE");
    ASSERT_TRUE(s.t.Active());
    const auto f = s.fields();
    ASSERT_EQ(f.size(), 2u);
    EXPECT_EQ(f[1].name, "Basis");
    s.t.First();
    EXPECT_EQ(s.t.FieldByName("Basis").AsString(), "Feet of wall");
}

TEST(Restructure, ChangeFieldWidensAndRetypes)
{
    SmallTable s;
    ChangeField(s.t, s.t.FieldByName("Basis"), {"", 0, 0, 36, 0});
    ASSERT_TRUE(s.t.Active());
    auto f = s.fields();
    EXPECT_EQ(f[1].name, "Basis");
    EXPECT_EQ(f[1].type, FieldType::Alpha);
    EXPECT_EQ(f[1].size, 36);
    s.t.First();
    EXPECT_EQ(s.t.FieldByName("Basis").AsString(), "Feet of wall");

    AddFields(s.t, {{"Rate", 7, 21, 0, 0}});
    s.t.First();
    s.t.Edit();
    s.t.FieldByName("Rate").SetAsFloat(12.5);
    s.t.Post();
    ChangeFields(s.t, {{&s.t.FieldByName("Rate"), {"Rate", 7, 0, 0, 0}}});
    f = s.fields();
    EXPECT_EQ(f[3].type, FieldType::Number);
    s.t.First();
    EXPECT_DOUBLE_EQ(s.t.FieldByName("Rate").AsFloat(), 12.5);
}

TEST(Restructure, PreconditionsRaiseTheirTexts)
{
    SmallTable s;
    s.t.Close();
    auto message = [](auto &&f) {
        try {
            f();
        } catch (const db::EDatabaseError &e) {
            return std::string(e.what());
        }
        return std::string("no error");
    };
    const std::string closed = "Table must be opened to restructure";
    EXPECT_EQ(message([&] { AddFields(s.t, {{"X", 4, 0, 0, 0}}); }), closed);
    EXPECT_EQ(message([&] { DeleteField(s.t, "Basis"); }), closed);

    s.t.SetExclusive(false);
    s.t.Open();
    const std::string shared = "Table must be opened exclusively to restructure";
    EXPECT_EQ(message([&] { AddFields(s.t, {{"X", 4, 0, 0, 0}}); }), shared);
    EXPECT_EQ(message([&] { DeleteField(s.t, "Basis"); }), shared);
    EXPECT_EQ(message([&] { ChangeField(s.t, s.t.FieldByName("Basis"), {"", 0, 0, 36, 0}); }), shared);
    EXPECT_EQ(message([&] { ChangeFields(s.t, {}); }), shared);
    EXPECT_EQ(s.fields().size(), 3u);
}
