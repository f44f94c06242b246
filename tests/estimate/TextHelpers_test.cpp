#include "estimate/TextHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

using namespace estimate;

TEST(TextHelpers, IsBlank)
{
    const struct { std::string text; bool want; } cases[] = {
        {"", true},
        {"\t  ", true},
        {" \r\n\t", true},
        {"\xA0", false},      // non-breaking space is text
        {"\f", false},        // so is a form feed
        {"  x ", false},
        {std::string("\0", 1), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(IsBlank(c.text), c.want);
    }
}

TEST(TextHelpers, TrimOnlyTakesBlanks)
{
    EXPECT_EQ(TrimBlanks("  a\t "), "a\t");
    EXPECT_EQ(TrimLeadingBlanks("  a\t "), "a\t ");
    EXPECT_EQ(TrimTrailingBlanks("  a\t "), "  a\t");
    EXPECT_EQ(TrimBlanks("\ta b\t"), "\ta b\t");
    EXPECT_EQ(TrimBlanks("   "), "");
    EXPECT_EQ(TrimLeadingBlanks(""), "");
    EXPECT_EQ(TrimTrailingBlanks("   "), "");
    EXPECT_EQ(TrimBlanks(" \xA0 "), "\xA0");
}

TEST(TextHelpers, AliasPathOf)
{
    const std::map<std::string, std::vector<std::string>, std::less<>> aliases = {
        {"QJVCLAIMSDB", {"SERVER NAME=x", "PATH=C:\\Claims\\Data", "PATH=C:\\Other"}},
        {"NOPATH", {"DEFAULT DRIVER=PARADOX", "path=lower"}},
        {"LONG", {"PATH=" + std::string(300, 'd')}},
    };
    const AliasParamsLookup session = [&](std::string_view name) {
        const auto it = aliases.find(name);
        if (it == aliases.end())
            throw std::runtime_error("Unknown database alias");
        return it->second;
    };
    EXPECT_EQ(AliasPathOf(session, "QJVCLAIMSDB"), "C:\\Claims\\Data");   // first, as written
    EXPECT_EQ(AliasPathOf(session, "NOPATH"), "");
    EXPECT_EQ(AliasPathOf(session, "LONG"), std::string(255, 'd'));
    EXPECT_THROW(AliasPathOf(session, "MISSING"), std::runtime_error);
    EXPECT_EQ(AliasPathOf(AliasParamsLookup(), "QJVCLAIMSDB"), "");        // no session
}

TEST(TextHelpers, ParseMoney)
{
    const struct { const char* text; double want; } cases[] = {
        {"($1,2O5.50)", -1205.5},
        {"", 0},
        {" 12 ", 12},
        {"   \t", 0},
        {"$1,234.50", 1234.5},
        {"1O0", 100},
        {"(12", -12},            // one parenthesis is enough
        {"12)", -12},
        {"-5", -5},
        {"-(5)", 5},             // both minus signs count
        {"+7.25", 7.25},
        {"1 000", 1000},         // blanks inside are dropped too
        {".5", 0.5},
        {"5.", 5},
        {"1.5E3", 1500},
        {"()", 0},
        {"(0)", 0},
        {"$", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseMoney(c.text), c.want);
    }
    EXPECT_FALSE(std::signbit(ParseMoney("(0.00)")));
}

TEST(TextHelpers, ParseMoneyRefusesWhatIsNotANumber)
{
    for (const char* text : {"abc", "o", "1.2.3", "12-", "1e", "--1", "inf", "nan", "0x10",
                             "1e999", "$12 USD", "."}) {
        SCOPED_TRACE(text);
        EXPECT_THROW(ParseMoney(text), ConvertError);
    }
}
