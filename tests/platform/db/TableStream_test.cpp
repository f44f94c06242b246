#include "platform/db/TableStream.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using db::FieldType;
using db::Variant;

tablestream::Table everyKind()
{
    tablestream::Table t;
    t.fields = {{"Name", FieldType::Alpha, 60},  {"Count", FieldType::Long, 4},   {"Key", FieldType::AutoInc, 4},
                {"Price", FieldType::Money, 8},  {"Done", FieldType::Logical, 1}, {"Day", FieldType::Date, 4},
                {"At", FieldType::Time, 4},      {"Stamp", FieldType::Timestamp, 8}, {"Notes", FieldType::Memo, 1},
                {"Data", FieldType::Binary, 1}};
    t.rows = {
        {Variant("Caf\xe9"), Variant(-2), Variant(7), Variant(12.5), Variant(true), Variant(QDate(2026, 12, 14)),
         Variant(QTime(13, 5, 0, 250)), Variant(QDateTime(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC)),
         Variant(std::string("[Options]\r\nText=a\0b", 19)), Variant(QByteArray("\x00\xff", 2))},
        // Null in every field, then empty text and an empty blob, which are values.
        db::Row(10),
        {Variant(""), Variant(), Variant(), Variant(), Variant(false), Variant(), Variant(), Variant(), Variant(""),
         Variant(QByteArray())},
    };
    return t;
}

TEST(TableStream, KeepsFieldsAndEveryKindOfValue)
{
    const tablestream::Table in = everyKind();
    const tablestream::Table out = tablestream::decode(tablestream::encode(in));
    ASSERT_EQ(out.fields.size(), in.fields.size());
    for (std::size_t i = 0; i < in.fields.size(); ++i) {
        SCOPED_TRACE(in.fields[i].name);
        EXPECT_EQ(out.fields[i].name, in.fields[i].name);
        EXPECT_EQ(out.fields[i].type, in.fields[i].type);
        EXPECT_EQ(out.fields[i].size, in.fields[i].size);
    }
    EXPECT_EQ(out.rows, in.rows);
}

TEST(TableStream, RefusesDamage)
{
    const tablestream::Table table = everyKind();
    const std::string good = tablestream::encode(table);
    std::size_t rowCountAt = 12;
    for (const auto& f : table.fields)
        rowCountAt += 1 + f.name.size() + 1 + 4;
    const std::size_t lastRowAt = good.size() - 23;   // "" (5), six nulls and false (8), "" and an empty blob (10)
    // Offsets: magic 0-7, version 8-9, field count 10-11, then "Name": length 12, name 13-16,
    // type 17, size 18-21.
    auto with = [&](std::size_t at, std::string_view bytes) {
        std::string s = good;
        s.replace(at, bytes.size(), bytes);
        return s;
    };
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"another magic", with(0, "CPREPORT")},
        {"a newer version", with(8, std::string("\x02\x00", 2))},
        {"no fields", with(10, std::string("\x00\x00", 2))},
        {"more fields than written", with(10, std::string("\x0b\x00", 2))},
        {"an empty field name", with(12, std::string("\x00", 1))},
        {"an unknown field type", with(17, std::string("\x63", 1))},
        {"a bad value flag", with(lastRowAt, "\x07")},
        {"a row count past the end", with(rowCountAt, "\xff\xff\xff\x7f")},
        {"a byte after the last row", good + '\0'},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_THROW(tablestream::decode(c.bytes), tablestream::FormatError);
    }
    // Every cut is refused, whichever value it falls in.
    for (std::size_t n = 0; n < good.size(); ++n)
        EXPECT_THROW(tablestream::decode(good.substr(0, n)), tablestream::FormatError) << n;
}

TEST(TableStream, RefusesToWriteWhatItCouldNotRead)
{
    tablestream::Table wrongKind;
    wrongKind.fields = {{"Count", FieldType::Long, 4}};
    wrongKind.rows = {{Variant("seven")}};
    EXPECT_THROW(tablestream::encode(wrongKind), tablestream::FormatError);

    tablestream::Table shortRow;
    shortRow.fields = {{"A", FieldType::Alpha, 1}, {"B", FieldType::Alpha, 1}};
    shortRow.rows = {{Variant("a")}};
    EXPECT_THROW(tablestream::encode(shortRow), tablestream::FormatError);

    EXPECT_THROW(tablestream::encode({}), tablestream::FormatError);
}

}  // namespace
