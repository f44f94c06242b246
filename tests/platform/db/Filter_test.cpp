#include "platform/db/DbError.h"
#include "platform/db/Filter.h"
#include "platform/db/MemoryTable.h"

#include <gtest/gtest.h>

using namespace db;

namespace {

// A phone-book-like table: a field name with a blank, logicals, money, a date, a memo and a
// picture, and a row of nulls that every comparison must leave out.
MemoryTable phoneBook()
{
    MemoryTable t("LocalPB.db",
                  {{"ContactID", FieldType::Long}, {"Last Name", FieldType::Alpha, 30},
                   {"MT Bool", FieldType::Logical}, {"Carrier", FieldType::Logical},
                   {"Amount", FieldType::Money}, {"Qty", FieldType::Short},
                   {"Since", FieldType::Date}, {"Notes", FieldType::Memo},
                   {"Logo", FieldType::Graphic}},
                  1);
    t.insertRow({1, "Smith", true, false, 10.5, 1, QDate(2026, 1, 5), "a", Variant()});
    t.insertRow({2, "smith", false, true, 20.0, 3, QDate(2026, 12, 14), Variant(), Variant()});
    t.insertRow({3, "O'Brien", true, true, 5.25, 5, QDate(2025, 6, 30), "b", Variant()});
    t.insertRow({4, Variant(), Variant(), Variant(), Variant(), Variant(), Variant(), Variant(), Variant()});
    t.insertRow({5, "5", false, false, -1.0, 3, QDate(2026, 12, 1), "c", Variant()});
    return t;
}

std::vector<int> matching(const MemoryTable &t, const std::string &text)
{
    const Filter filter(text, t.fields());
    std::vector<int> ids;
    for (const Row &row : t.rows()) {
        if (filter.matches(row))
            ids.push_back(int(row[0].intValue()));
    }
    return ids;
}

} // namespace

TEST(Filter, SelectsTheRowsOfEachExpressionShape)
{
    const MemoryTable t = phoneBook();
    const struct { const char *text; std::vector<int> ids; } cases[] = {
        {"", {1, 2, 3, 4, 5}},
        {"   ", {1, 2, 3, 4, 5}},
        {"ContactID = 2", {2}},
        {"contactid=2", {2}},
        {"ContactID <> 2", {1, 3, 4, 5}},
        {"Qty <> 3", {1, 3}},                   // the null row fails <> too
        {"ContactID > 3", {4, 5}},
        {"Qty < 3", {1}},
        {"Qty <= 3", {1, 2, 5}},
        {"Qty >= 3", {2, 3, 5}},
        {"Amount > 10.5", {2}},
        {"Amount >= 10.5", {1, 2}},
        {"Amount < 0", {5}},
        {"Amount = -1", {5}},
        {"Amount > 1e1", {1, 2}},
        {"Last Name = 'Smith'", {1}},           // text compares with case
        {"Last Name = \"smith\"", {2}},
        {"\"Last Name\" = 'Smith'", {1}},
        {"[last name] >= 'S'", {1, 2}},
        {"Last Name = 'O''Brien'", {3}},
        {"Last Name = 5", {5}},                 // a number against text is its text
        {"MT Bool = TRUE", {1, 3}},             // bare name with a blank
        {"mt bool = true", {1, 3}},
        {"[MT Bool] = False", {2, 5}},
        {"Carrier = TRUE and Qty > 3", {3}},
        {"(ContactID = 1) OR (ContactID = 3)", {1, 3}},
        {"(ContactID = 1) or (ContactID = 3) and (Carrier = true)", {1, 3}},   // AND binds first
        {"((ContactID = 1) or (ContactID = 2)) and (Carrier = true)", {2}},
        {"not ContactID = 1", {2, 3, 4, 5}},
        {"NOT (Carrier = TRUE)", {1, 4, 5}},     // the null row passes a negated comparison
        {"not not (Carrier = TRUE)", {2, 3}},
        {"(ContactID = 5) AND (Qty = 3)", {5}},
        {"(ContactID = 2) and (Qty = 3 )", {2}},
        {"Since = '2026-12-14'", {2}},
        {"Since > '12/1/2026'", {2}},
        {"Since < '2026-01-01'", {3}},
        {"Notes = 'b'", {3}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(matching(t, c.text), c.ids);
    }
}

TEST(Filter, RefusesBadTextWithADatabaseError)
{
    const MemoryTable t = phoneBook();
    const char *cases[] = {
        "Nope = 1",                     // no such field
        "MT  Bool = TRUE",              // the name must match as written
        "ContactID = ",                 // value missing
        "ContactID 1",                  // operator missing
        "ContactID == 1",
        "(ContactID = 1",               // parenthesis not closed
        "ContactID = 1)",
        "ContactID = 1 xor Qty = 2",
        "ContactID = abc",              // a bare word is not a value
        "ContactID = 'abc'",            // not a number
        "Carrier = 1",                  // a logical takes TRUE or FALSE
        "Last Name = TRUE",
        "Since = 5",
        "Since = 'yesterday'",
        "Logo = 'x'",                   // pictures cannot be compared
        "Last Name = 'open",
        "\"Last Name = 'x'",
        "= 1",
        "and",
    };
    for (const char *text : cases) {
        SCOPED_TRACE(text);
        EXPECT_THROW(Filter(text, t.fields()), EDatabaseError);
    }
}

TEST(Filter, ErrorNamesTheUnknownField)
{
    const MemoryTable t = phoneBook();
    try {
        Filter("(UserID = 5) and (OptionName = \"DogX\")", t.fields());
        FAIL() << "no error";
    } catch (const EDatabaseError &e) {
        EXPECT_NE(std::string(e.what()).find("'UserID'"), std::string::npos) << e.what();
    }
}

TEST(Filter, DeepNestingIsRefusedAndLongChainsStillWork)
{
    const MemoryTable t = phoneBook();
    std::string nots;
    for (int i = 0; i < 10000; ++i)
        nots += "not ";
    const std::string deep(10000, '(');
    for (const std::string &text : {deep, deep + "Qty = 3" + std::string(10000, ')'), nots + "Qty = 3"}) {
        try {
            Filter(text, t.fields());
            FAIL() << "no error";
        } catch (const EDatabaseError &e) {
            EXPECT_NE(std::string(e.what()).find("nested too deeply"), std::string::npos);
        }
    }

    // Realistic nesting passes; a long flat chain is not nesting.
    std::string nested(50, '(');
    nested.append("Qty = 3").append(50, ')');
    EXPECT_EQ(matching(t, nested), (std::vector<int>{2, 5}));
    std::string ors = "ContactID = 1";
    for (int i = 0; i < 20000; ++i)
        ors += " or ContactID = 3";
    EXPECT_EQ(matching(t, "(" + ors + ") and not Qty = 5"), (std::vector<int>{1}));
}
