/*
 * End-to-end tests of the tabledump tool: each test writes a table with TableWriter, runs the tool
 * through fixtures::runTool and searches its output for expected lines. The tests cover structure
 * lines, rows for every field type, validity checks, secondary indexes and a restructured table.
 * They also check the exit status and the file name reported for a damaged file.
 */
#include <gtest/gtest.h>

#include "Fixtures.h"
#include "TestSupport.h"
#include "platform/paradox/TableWriter.h"

using namespace paradox;
using testsupport::ScratchDir;

TEST(Tabledump, PrintsStructureAndEveryFieldType)
{
    ScratchDir dir;
    const std::string path = (dir / "DUMP.DB").string();
    TableSpec desc = fixtures::everyScalarType(1);
    desc.fields.push_back(makeField("Memo", FieldType::Memo, 2));
    std::vector<Row> rows = fixtures::scalarRows();
    const Value memo = Value::blobData("line one\r\nline two");
    // Only the first row gets a memo. Its CR LF pair must appear escaped in the output rather than
    // break the line.
    for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i].push_back(i == 0 ? memo : Value::null());
    TableWriter::create(path, desc, rows);
    int rc = -1;
    // The path is wrapped in single quotes because runTool takes one argument string, and the
    // scratch path may contain spaces.
    const std::string out = fixtures::runTool("tabledump", "--key --blobs '" + path + "'", &rc);
    EXPECT_EQ(rc, 0) << out;
    // Each expected text only needs to appear somewhere in the output. Bytes that are not
    // printable, such as 0xE9 and 0x80, are expected as \xNN escapes.
    for (const char *want : {
             "version: 11 (level 5), keyed, block size 2048, header size 2048, record size 88",
             "records: 5, key fields: 1, sort order: ascii (0), code page: 1252, next autoincrement: 6",
             "  1 Id I *", "  2 Name A12", "  11 Cents #2", "  12 Raw Y4", "  13 Memo M2",
             "-2147483647 | zzzzzzzzzzzz | 32767 | 0.1 | -1e-300 | 5 | 9999-12-31 | 00:00:00.001 | "
             "0000-12-31 00:00:00.001 | False | 99999999999999999999999999999.99 | <null> | <null>",
             "-3 | Caf\\xE9 \\x80 | -32767 | -1000000000 | 1e+300 | 3 | 1899-12-31 | 23:59:59.999 | "
             "0000-12-30 23:59:59.994 | True | -7.10 | FFFFFFFF | <null>",
             "1 | Alpha | 7 | 12.5 | -0.25 | 1 | 2000-01-01 | 01:02:03.004 | 2000-01-01 00:00:01.000 | True | 123.45 | "
             "0001FF10 | line one\\x0D\\x0Aline two",
             "2147483647 | <null> | <null> | <null> | <null> | 4 | <null>",
         })
        EXPECT_NE(out.find(want), std::string::npos) << want << "\n" << out;
}

TEST(Tabledump, ShowsACreatedThenRestructuredTable)
{
    ScratchDir dir;
    const std::string path = (dir / "MTINV.DB").string();
    TableSpec desc;
    desc.fields = {makeField("Index", FieldType::AutoInc), makeField("Hourly", FieldType::Money),
                   makeField("Schedule Name", FieldType::Alpha, 40)};
    desc.keyFieldCount = 1;
    ValidityCheck zero;
    zero.field = 1;
    zero.defaultValue = Value::number(0);
    desc.checks = {zero};
    desc.secondaryIndexes = {{"ByName", {"Schedule Name", "Hourly"}, true, false}};
    // The autoincrement and money values are left null so the writer supplies them. The dump then
    // shows Index 1 and Hourly 0.
    TableWriter::create(path, desc, {{Value(), Value(), Value::text("Standard")}});
    {
        TableWriter w(path);
        // Fields 0 and 2 are kept as they are, Hourly becomes a Number field, and a memo called
        // Comment is appended as field 4.
        w.restructure({{0, w.info().fields[0]}, {1, makeField("Hourly", FieldType::Number)},
                       {2, w.info().fields[2]}, {-1, makeField("Comment", FieldType::Memo, 1)}});
    }
    const std::string out = fixtures::runTool("tabledump", "'" + path + "'");
    for (const char *want : {"  1 Index + *", "  2 Hourly N", "  4 Comment M1", "check: Hourly default=0",
                             "index: ByName (Schedule Name, Hourly) case-insensitive", "1 | 0 | Standard | <null>"})
        EXPECT_NE(out.find(want), std::string::npos) << want << "\n" << out;
}

TEST(Tabledump, ReportsDamageWithTheFileName)
{
    ScratchDir dir;
    // 100 bytes of 0x01 make a file that cannot be read as a table. The tool must exit with status
    // 1 and name the file together with the word "damaged".
    testsupport::writeFile(dir / "BAD.DB", std::string(100, '\x01'));
    int rc = 0;
    const std::string out = fixtures::runTool("tabledump", "'" + (dir / "BAD.DB").string() + "'", &rc);
    EXPECT_EQ(rc, 1);
    EXPECT_NE(out.find("BAD.DB"), std::string::npos) << out;
    EXPECT_NE(out.find("damaged"), std::string::npos) << out;
}
