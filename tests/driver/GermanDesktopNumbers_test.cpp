// Numbers stored, read and printed while the C library follows a German desktop, whose
// LC_NUMERIC writes a decimal comma: each comes out as it does on the C locale.
#include "TestSupport.h"

#include "contractorprint/ContEstSections.h"
#include "contractorprint/ContEstSimplified.h"
#include "platform/db/DbError.h"
#include "platform/db/RecordLock.h"
#include "platform/db/Table.h"
#include "platform/paradox/TableWriter.h"
#include "platform/paradox/Value.h"
#include "platform/report/NumberFormat.h"
#include "platform/text/NumberText.h"
#include "sketch/blocks/DiagramBlocks.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <functional>

namespace {

using PF = paradox::FieldType;
using paradox::Value;

std::string amounts(db::TTable& t, const char* field)
{
    std::string out;
    for (t.First(); !t.Eof(); t.Next())
        out += text::floatToStr(t.FieldByName(field).AsFloat()) + " ";
    return out;
}

std::string bcdTableRead()
{
    testsupport::ScratchDir dir;
    paradox::TableWriter::create((dir / "Money.db").string(),
                                 paradox::TableSpec().field("Id", PF::Long).field("Amount", PF::Bcd, 2).key(1),
                                 {{Value::integer(1), Value::text("4807.71")}, {Value::integer(2), Value::text("-250000.05")}});
    db::TTable t;
    t.SetDatabaseName(dir.path().string());
    t.SetTableName("Money.db");
    t.Open();
    return amounts(t, "Amount");
}

// The table file itself after a BCD and a money value are posted: byte for byte.
std::string bcdTableWritten()
{
    testsupport::ScratchDir dir;
    paradox::TableWriter::create((dir / "Money.db").string(), paradox::TableSpec()
                                                                  .field("Id", PF::Long)
                                                                  .field("Amount", PF::Bcd, 2)
                                                                  .field("Cost", PF::Money)
                                                                  .key(1));
    db::TTable t;
    t.SetDatabaseName(dir.path().string());
    t.SetTableName("Money.db");
    t.Open();
    t.Append();
    t.FieldByName("Id").SetAsInteger(1);
    t.FieldByName("Amount").SetAsFloat(4807.71);
    t.FieldByName("Cost").SetAsFloat(12.5);
    t.Post();
    t.Close();
    return testsupport::readFile(dir / "Money.db");
}

std::unique_ptr<sketch::blocks::TDiagramControl> hybridBlock()
{
    auto block = sketch::blocks::CreateBlock("TQueldaHybDiagramBlock");
    auto& hybrid = dynamic_cast<sketch::blocks::TQueldaHybDiagramBlock&>(*block);
    hybrid.M1 = 12.75;
    hybrid.Left = -3.5;
    hybrid.Points = {{1.25, 2.5}, {0.1, -4.75}};
    return block;
}

std::string blockRead(std::string_view saved)
{
    const auto block = sketch::blocks::LoadBlockFromText(saved);
    if (!block)
        return "not read";
    const auto& hybrid = dynamic_cast<const sketch::blocks::TQueldaHybDiagramBlock&>(*block);
    std::string out = text::floatToStr(hybrid.M1) + " " + text::floatToStr(hybrid.Left) + " |";
    for (const QPointF& p : hybrid.Points)
        out += " " + text::floatToStr(p.x()) + "," + text::floatToStr(p.y());
    return out;
}

struct Case {
    const char* name;
    std::function<std::string()> result;
    std::string expected;   // empty: the C locale's result, whatever it is
};

const std::vector<Case>& cases()
{
    static const std::vector<Case> all = {
        {"BCD money values read from a table", bcdTableRead, "4807.71 -250000.05 "},
        {"BCD and money values written to a table", bcdTableWritten, ""},
        {"a number field's text",
         [] { return paradox::formatValue(PF::Number, Value::number(1234.56)) + " "
                     + paradox::formatValue(PF::Money, Value::number(-0.05)); },
         "1234.56 -0.05"},
        {"the contractor cover's figures",
         [] {
             return text::floatToStr(contractorprint::IniFigure("4807.71")) + " "
                    + text::floatToStr(contractorprint::IniFigure(" 12.5 ")) + " "
                    + text::floatToStr(contractorprint::IniFigure("1234,56"));
         },
         "4807.71 12.5 0"},
        {"a price sum as plain decimal text", [] { return contractorprint::PlainDecimal(0.35 + 0.05); }, "0.4"},
        {"money and quantities as the prints show them",
         [] { return report::formatNumber("%m %n SF", 4807.71) + " " + report::formatNumber("%.1n SF", 416); },
         "$4,807.71 4,807.71 SF 416.0 SF"},
        {"a diagram block written", [] { return sketch::blocks::SaveBlockToText(*hybridBlock()); }, ""},
        {"a diagram block written and read back", [] { return blockRead(sketch::blocks::SaveBlockToText(*hybridBlock())); },
         "12.75 -3.5 | 1.25,2.5 0.1,-4.75"},
        {"a block written with points read right",
         [] { return blockRead("ClassName=TQueldaHybDiagramBlock\r\nM1=12.75\r\nLeft=-3.5\r\n"
                               "Points=1.25,2.5;0.10000000000000001,-4.75;\r\n"); },
         "12.75 -3.5 | 1.25,2.5 0.1,-4.75"},
    };
    return all;
}

TEST(GermanDesktopNumbers, StoredReadAndPrintedAsOnTheCLocale)
{
    std::vector<std::string> onC;
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        onC.push_back(c.result());
        if (!c.expected.empty())
            EXPECT_EQ(onC.back(), c.expected);
    }

    testsupport::ScopedLocale german(LC_NUMERIC, "de_DE.UTF-8");
    if (!german.available())
        GTEST_SKIP() << "this machine has no de_DE.UTF-8 locale";
    char comma[16];
    std::snprintf(comma, sizeof comma, "%.2f", 1234.56);
    ASSERT_STREQ(comma, "1234,56") << "the locale writes no decimal comma";
    for (std::size_t i = 0; i < cases().size(); ++i) {
        SCOPED_TRACE(cases()[i].name);
        EXPECT_EQ(cases()[i].result(), onC[i]);
    }
}

// A lock taken on one desktop holds the row against a program on another: both name the row
// with the same text.
TEST(GermanDesktopNumbers, RowLockedUnderOneLocaleIsLockedUnderTheOther)
{
    testsupport::ScratchDir dir;
    const std::string table = (dir / "Rates.db").string();
    const db::Row key{db::Variant(2.75)};
    db::RecordLock first;
    first.acquire(table, key);

    testsupport::ScopedLocale german(LC_NUMERIC, "de_DE.UTF-8");
    if (!german.available())
        GTEST_SKIP() << "this machine has no de_DE.UTF-8 locale";
    db::RecordLock second;
    try {
        second.acquire(table, key);
        ADD_FAILURE() << "the row was locked a second time";
    } catch (const db::EDBEngineError& e) {
        EXPECT_EQ(e.errorCode(), db::EngineError::RecordLocked);
    }
}

}  // namespace
