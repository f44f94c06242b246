#include "platform/db/DbError.h"
#include "platform/db/MemoryTable.h"

#include <gtest/gtest.h>

using namespace db;

namespace {

std::vector<std::string> names(const MemoryTable &t, std::size_t field)
{
    std::vector<std::string> out;
    for (const Row &row : t.rows())
        out.push_back(toText(row[field]));
    return out;
}

EngineError codeOf(const std::function<void()> &work)
{
    try {
        work();
    } catch (const EDBEngineError &e) {
        return e.errorCode();
    }
    return EngineError::General;
}

} // namespace

TEST(MemoryTable, KeepsCompositeKeyOrderAndRefusesADuplicateKey)
{
    MemoryTable t("Rpttmpl2.db", {{"Group", FieldType::Long}, {"Name", FieldType::Alpha, 40},
                                  {"Body", FieldType::Memo}},
                  2);
    t.insertRow({2, "B", "x"});
    t.insertRow({1, "Z", "y"});
    t.insertRow({2, "A", "z"});
    EXPECT_EQ(names(t, 1), (std::vector<std::string>{"Z", "A", "B"}));

    EXPECT_EQ(codeOf([&] { t.insertRow({2, "A", "again"}); }), EngineError::KeyViolation);
    // Moving a row onto another's key is refused; onto a free key it moves in the order.
    EXPECT_EQ(codeOf([&] { t.updateRow({2, "B", Variant()}, {1, "Z", "w"}); }), EngineError::KeyViolation);
    t.updateRow({2, "B", Variant()}, {0, "B", "w"});
    EXPECT_EQ(names(t, 1), (std::vector<std::string>{"B", "Z", "A"}));
    EXPECT_EQ(t.rows()[0][2], Variant("w"));
    t.updateRow({0, "B", Variant()}, {3, "B", "w"});   // and to the end
    EXPECT_EQ(names(t, 1), (std::vector<std::string>{"Z", "A", "B"}));
    t.updateRow({1, "Z", Variant()}, {2, "0", "y"});   // next to its old place
    EXPECT_EQ(names(t, 1), (std::vector<std::string>{"0", "A", "B"}));
    t.updateRow({2, "0", Variant()}, {2, "C", "y"});   // past its neighbour
    EXPECT_EQ(names(t, 1), (std::vector<std::string>{"A", "C", "B"}));
    // A row named by a key that is gone is not found.
    EXPECT_EQ(codeOf([&] { t.deleteRow({0, "B", Variant()}); }), EngineError::NotFound);
    EXPECT_EQ(t.rows().size(), 3u);
}

TEST(MemoryTable, NumbersNewRowsAndNeverRenumbers)
{
    MemoryTable t("DiagLibCat.db", {{"Unique", FieldType::AutoInc}, {"Name", FieldType::Alpha, 30}}, 1);
    t.insertRow({Variant(), "Walls"});
    t.insertRow({Variant(), "Roofs"});
    t.insertRow({10, "Given"});
    t.insertRow({Variant(), "Next"});
    EXPECT_EQ(names(t, 0), (std::vector<std::string>{"1", "2", "10", "11"}));
    EXPECT_EQ(codeOf([&] { t.updateRow({Variant(2)}, {5, "Roofs"}); }), EngineError::ReadOnly);
}

TEST(MemoryTable, ConvertsValuesToTheFieldKindOrRefusesThem)
{
    MemoryTable t("t.db", {{"D", FieldType::Date}, {"S", FieldType::Short}, {"M", FieldType::Money},
                           {"L", FieldType::Logical}});
    t.insertRow({"2026-12-14 10:30:00", "12", 3, "true"});
    EXPECT_EQ(t.rows()[0], (Row{QDate(2026, 12, 14), 12, 3.0, true}));
    EXPECT_THROW(t.insertRow({"14.12.2026", 1, 1.0, true}), EDatabaseError);
    EXPECT_THROW(t.insertRow({Variant(), 40000, 1.0, true}), EDatabaseError);   // beyond a short
    EXPECT_THROW(t.insertRow({Variant(), 1.5, 1.0, true}), EDatabaseError);
    EXPECT_THROW(t.insertRow({Variant(), 1, "ten", true}), EDatabaseError);
}

TEST(MemoryTable, WritesFailWithTheInjectedEngineError)
{
    MemoryTable t("claims.db", {{"Id", FieldType::Long}}, 1);
    t.insertRow({1});
    t.failWrites(EngineError::RecordLocked);
    EXPECT_EQ(codeOf([&] { t.updateRow({1}, {2}); }), EngineError::RecordLocked);
    EXPECT_EQ(codeOf([&] { t.insertRow({3}); }), EngineError::RecordLocked);
    t.failWrites(std::nullopt);
    t.deleteRow({1});
    EXPECT_TRUE(t.rows().empty());
}
