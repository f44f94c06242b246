#include "Fixtures.h"

#include <array>
#include <cstdio>
#include <filesystem>
#include <sys/wait.h>

#include "TestSupport.h"

using namespace paradox;

namespace fixtures {

TableSpec everyScalarType(int keyFields)
{
    TableSpec s;
    s.fields = {
        makeField("Id", FieldType::Long),
        makeField("Name", FieldType::Alpha, 12),
        makeField("Count", FieldType::Short),
        makeField("Amount", FieldType::Money),
        makeField("Ratio", FieldType::Number),
        makeField("Seq", FieldType::AutoInc),
        makeField("Day", FieldType::Date),
        makeField("At", FieldType::Time),
        makeField("Stamp", FieldType::Timestamp),
        makeField("Done", FieldType::Logical),
        makeField("Cents", FieldType::Bcd, 2),
        makeField("Raw", FieldType::Bytes, 4),
    };
    s.keyFieldCount = keyFields;
    return s;
}

std::vector<Row> scalarRows()
{
    const std::int64_t y2k = dayNumberFromCivil(2000, 1, 1);
    return {
        {Value::integer(1), Value::text("Alpha"), Value::integer(7), Value::number(12.5), Value::number(-0.25),
         Value::integer(1), Value::integer(y2k), Value::integer(3723004), Value::number(double(y2k) * 86400000.0 + 1000),
         Value::logical(true), Value::text("123.45"), Value::text(std::string("\x00\x01\xFF\x10", 4))},
        {Value::integer(2), Value::text(""), Value::integer(0), Value::number(0), Value::number(0), Value::integer(2),
         Value::integer(1), Value::integer(0), Value::number(0), Value::logical(false), Value::text("0.00"),
         Value::text(std::string("\x01\x00\x00\x00", 4))},
        {Value::integer(-3), Value::text("Caf\xE9 \x80"), Value::integer(-32767), Value::number(-1e9),
         Value::number(1e300), Value::integer(3), Value::integer(dayNumberFromCivil(1899, 12, 31)),
         Value::integer(86399999), Value::number(-5.5), Value::logical(true), Value::text("-7.10"),
         Value::text(std::string("\xFF\xFF\xFF\xFF", 4))},
        {Value::integer(2147483647), Value(), Value(), Value(), Value(), Value::integer(4), Value(), Value(), Value(),
         Value(), Value(), Value()},
        {Value::integer(-2147483647), Value::text("zzzzzzzzzzzz"), Value::integer(32767), Value::number(0.1),
         Value::number(-1e-300), Value::integer(5), Value::integer(dayNumberFromCivil(9999, 12, 31)), Value::integer(1),
         Value::number(1), Value::logical(false), Value::text("99999999999999999999999999999.99"), Value()},
    };
}

std::string hex(const std::string &bytes)
{
    std::string out;
    char buf[4];
    for (unsigned char c : bytes) {
        std::snprintf(buf, sizeof buf, "%02X", c);
        out += buf;
    }
    return out;
}

namespace {
std::string escaped(const std::string &s)
{
    std::string out;
    char buf[8];
    for (unsigned char c : s) {
        if (c >= 0x20 && c < 0x7F && c != '\\')
            out += char(c);
        else {
            std::snprintf(buf, sizeof buf, "\\x%02X", c);
            out += buf;
        }
    }
    return out;
}
} // namespace

std::string oracleLine(const std::vector<Field> &fields, const Row &row)
{
    std::string line;
    char buf[64];
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i)
            line += '\t';
        const Value &v = row[i];
        const Field &f = fields[i];
        if (isBlobType(f.type)) {
            line += "<blob>";
            continue;
        }
        if (v.isNull()) {
            line += "<null>";
            continue;
        }
        switch (f.type) {
        case FieldType::Alpha: line += escaped(v.text()); break;
        case FieldType::Bytes: line += hex(v.text()); break;
        case FieldType::Bcd: line += v.text(); break;
        case FieldType::Logical: line += v.logical() ? "True" : "False"; break;
        case FieldType::Number: case FieldType::Money: case FieldType::Timestamp:
            std::snprintf(buf, sizeof buf, "%.17g", v.number());
            line += buf;
            break;
        default: line += std::to_string(v.integer());
        }
    }
    return line;
}

std::string runTool(const std::string &name, const std::string &args, int *exitCode)
{
    const auto bin = testsupport::binaryDir() / "tools" / name / name;
    const std::string cmd = "'" + bin.string() + "' " + args + " 2>&1";
    FILE *p = ::popen(cmd.c_str(), "r");
    std::string out;
    if (!p)
        return out;
    std::array<char, 4096> buf;
    std::size_t n;
    while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0)
        out.append(buf.data(), n);
    const int status = ::pclose(p);
    if (exitCode)
        *exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return out;
}

bool runOracle(const std::string &file, std::string &out, bool index)
{
    const auto bin = testsupport::binaryDir() / "tools" / "pxoracle" / "pxoracle";
    if (!std::filesystem::exists(bin))
        return false;
    const std::string cmd = "'" + bin.string() + "' " + (index ? "--index " : "") + "'" + file + "' 2>/dev/null";
    FILE *p = ::popen(cmd.c_str(), "r");
    if (!p)
        return false;
    std::array<char, 4096> buf;
    out.clear();
    std::size_t n;
    while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0)
        out.append(buf.data(), n);
    const int status = ::pclose(p);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace fixtures
