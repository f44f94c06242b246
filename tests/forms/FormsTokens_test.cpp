#include "forms/FormsTokens.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace forms;

namespace {

struct Tok {
    std::uint8_t kind;
    std::string text;
    bool operator==(const Tok &) const = default;
};

std::ostream &operator<<(std::ostream &os, const Tok &t)
{
    return os << TokenKindNames[t.kind] << "<" << t.text << ">";
}

std::vector<Tok> tokensOf(const TTokenList &list)
{
    std::vector<Tok> out;
    for (int i = 0; i < list.Count(); ++i)
        out.push_back({list.Kind(i), list.Strings(i)});
    return out;
}

Tok S(std::string t) { return {tkString, std::move(t)}; }
Tok N(std::string t) { return {tkNumber, std::move(t)}; }
Tok I(std::string t) { return {tkIdent, std::move(t)}; }
Tok O(std::string t) { return {tkOperator, std::move(t)}; }

}  // namespace

TEST(Tokenize, CasesFromTheScannerTables)
{
    // ok == false: errorPos is where the scan failed, and tokens the ones read before.
    // ok == true: errorPos is always the terminator's index, so it is not listed.
    struct Case {
        std::string text;
        bool ok;
        std::vector<Tok> tokens;
        std::size_t errorPos = 0;
    };
    const Case cases[] = {
        {"", true, {}},
        {"GET('Date of loss')", true, {I("GET"), O("("), S("Date of loss"), O(")")}},
        // blanks after an identifier lead to state 5, where a parenthesis is fine
        {"GET ('a')", true, {I("GET"), O("("), S("a"), O(")")}},
        {"'It''s'", true, {S("It's")}},
        {"''''", true, {S("'")}},
        {"12 34", true, {N("12"), N("34")}},
        {"1A", true, {N("1"), I("A")}},
        {"A1", true, {I("A1")}},
        {"A , B", true, {I("A"), O(","), I("B")}},
        // a letter right after a closing quote is dropped, the rest joins the string
        {"'abc'XY", true, {S("abcY")}},
        // the operator right after a number's point is dropped
        {"1.+2", true, {N("1."), N("2")}},
        // an operator straight after ")" is dropped
        {"GET('a')&GET('b')", true,
         {I("GET"), O("("), S("a"), O(")"), I("GET"), O("("), S("b"), O(")")}},
        {"'a' & GET('b')", true, {S("a"), O("&"), I("GET"), O("("), S("b"), O(")")}},
        {"LOSS   DATE", true, {I("LOSS DATE")}},
        {"  A  ", true, {I("A")}},
        {"1,250.00", true, {N("1250.00")}},
        {"$12 * 3", true, {N("$12"), O("*"), N("3")}},
        {"1'a'", true, {N("1"), S("a")}},
        {"'a=b\"!'", true, {S("a=b\"!")}},
        {"'caf\xE9'", true, {S("caf\xE9")}},
        // two quotes then a blank: the string ends, the rest is outside quotes
        {"'a'' b", true, {S("a'"), I("b")}},
        // the text ends at its first NUL
        {std::string("A\0=", 3), true, {I("A")}},

        {"'abc", false, {}, 4},
        {"(1)", false, {}, 0},
        {"A\tB", false, {}, 1},
        {"'a\nb'", false, {}, 2},
        {"GET('a' )", false, {I("GET"), O("(")}, 8},   // a pending token is not flushed on failure
        {"2 * (3)", false, {N("2")}, 4},
        {"'It'' s'", false, {S("It'")}, 7},
        {"'a''='", false, {}, 4},
        {"A.", false, {}, 1},
        {"'a'.", false, {}, 3},
        {"'a'&,", false, {S("a")}, 4},
        {"1,A", false, {}, 2},
        {"A = B", false, {}, 2},
        {"A#", false, {}, 1},
        {"\x80", false, {}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE("text: " + c.text);
        TTokenList list;
        std::size_t errorPos = 99;
        const bool ok = Tokenize(c.text, list, errorPos);
        EXPECT_EQ(ok, c.ok);
        EXPECT_EQ(tokensOf(list), c.tokens);
        if (c.ok)
            EXPECT_EQ(errorPos, std::min(c.text.find('\0'), c.text.size()));
        else
            EXPECT_EQ(errorPos, c.errorPos);
        for (int i = 0; i < list.Count(); ++i)
            EXPECT_EQ(list.Objects(i).Ref, 0);
    }
}

TEST(Tokenize, ClearsTheListFirst)
{
    TTokenList list;
    std::size_t pos = 0;
    ASSERT_TRUE(Tokenize("A & B", list, pos));
    ASSERT_TRUE(Tokenize("'x'", list, pos));
    EXPECT_EQ(tokensOf(list), std::vector<Tok>{S("x")});
}

TEST(CharClass, ClassesByCharacter)
{
    const struct { unsigned char ch; int cls; } cases[] = {
        {0, 11}, {1, 0}, {'\t', 0}, {'\r', 0}, {31, 0}, {8, 1}, {' ', 1},
        {'A', 2}, {'z', 2}, {'_', 2}, {'0', 3}, {'9', 3}, {'$', 4}, {',', 5}, {'.', 6},
        {'&', 7}, {'*', 7}, {'+', 7}, {'-', 7}, {'/', 7}, {'\'', 8}, {'(', 9}, {')', 10},
        {'"', 12}, {'!', 12}, {'=', 12}, {'[', 12}, {127, 12}, {0xE9, 12}, {0xFF, 12},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CharClass(c.ch), c.cls) << int(c.ch);
}

TEST(TTokenList, ShowInGridWritesHeadingsAndOneRowPerToken)
{
    TTokenList list;
    std::size_t pos = 0;
    ASSERT_TRUE(Tokenize("'a' & X", list, pos));
    TStringGrid grid;
    list.ShowInGrid(grid);
    ASSERT_EQ(grid.RowCount(), 4);
    EXPECT_EQ(grid.Cells(0, 0), "Token Type");
    EXPECT_EQ(grid.Cells(1, 0), "Token Ref.");
    EXPECT_EQ(grid.Cells(2, 0), "Token Value");
    EXPECT_EQ(grid.Cells(0, 1), "String");
    EXPECT_EQ(grid.Cells(0, 2), "Operator");
    EXPECT_EQ(grid.Cells(0, 3), "Ident");
    EXPECT_EQ(grid.Cells(1, 3), "0");
    EXPECT_EQ(grid.Cells(2, 3), "X");
}

TEST(ParseMoneyText, ReadsTypedAmounts)
{
    const struct { const char *text; double value; } cases[] = {
        {"$1,234.50", 1234.5}, {"1O0", 100}, {"   ", 0}, {"", 0}, {"-$5", -5},
        {"\t7.25\r\n", 7.25}, {".5", 0.5}, {"5.", 5}, {"1.5E3", 1500}, {"+2", 2},
    };
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(ParseMoneyText(c.text), c.value) << c.text;
}

TEST(ParseMoneyText, RefusesWhatIsNotANumber)
{
    for (const char *text : {"(12)", "abc", "12abc", "1 2", ".", "-", "1e", "1e999", "o"})
        EXPECT_THROW(ParseMoneyText(text), EConvertError) << text;
}

TEST(Blanks, OnlyTheSpaceCounts)
{
    EXPECT_TRUE(IsAllBlanks(""));
    EXPECT_TRUE(IsAllBlanks("   "));
    EXPECT_FALSE(IsAllBlanks("\t"));
    EXPECT_FALSE(IsAllBlanks(" a "));
    EXPECT_EQ(TrimBlanks("  a b  "), "a b");
    EXPECT_EQ(TrimBlanks("\ta\t"), "\ta\t");
    EXPECT_EQ(TrimLeadingBlanks("  a  "), "a  ");
    EXPECT_EQ(TrimTrailingBlanks("  a  "), "  a");
}
