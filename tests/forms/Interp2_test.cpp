#include "forms/Interp2.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace forms;

namespace {

const std::string kCrLf = "\\\r\n";   // the separator of stored entry lines

struct Message {
    InterpMessageKind kind;
    std::string text;
};

// Records the interpreter's message boxes and log lines; named fields come from a map.
class InterpTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetInterpreterMessageHook([this](InterpMessageKind kind, const std::string &text) {
            messages.push_back({kind, text});
        });
        SetInterpreterLogHook([this](const std::string &text) { log.push_back(text); });
    }
    void TearDown() override
    {
        SetInterpreterMessageHook({});
        SetInterpreterLogHook({});
    }

    void useFields(std::map<std::string, std::string> values)
    {
        fields = std::move(values);
        interp.SetFieldValueCallback([this](std::string &value, bool &found, const std::string &name) {
            const auto it = fields.find(name);
            if (it == fields.end())
                return;
            value = it->second;
            found = true;
        });
    }

    std::string eval(const std::string &expression, const std::string &entries = "")
    {
        std::string result = "stale";
        interp.Evaluate(result, expression, entries);
        return result;
    }

    TInterpreter2 interp;
    std::map<std::string, std::string> fields;
    std::vector<Message> messages;
    std::vector<std::string> log;
};

}  // namespace

TEST_F(InterpTest, EvaluatesExpressionsWithEntries)
{
    const std::string long600 = [] {
        std::string s = "CURRENCY('1";
        while (s.size() < 600)
            s += " + 1";
        return s + "')";
    }();
    struct Case {
        std::string expression;
        std::string entries;
        std::string result;
    };
    const Case cases[] = {
        {"'Name: ' & GET('Insured')", "Smith", "Name: Smith"},
        {"'Name: ' & GET('Insured')", "", "Name: "},
        {"get('Insured')", "Smith", "Smith"},
        {"GET('x') & GET('y')", "A" + kCrLf + "B", "AB"},
        // the & is dropped by the scanner, so the second GET is skipped as a separator
        {"GET('x')&GET('y')", "A" + kCrLf + "B", "A(SyntaxError 5"},
        {"GET('x')", "X", "X"},
        {"GET('a', 'b') & GET('c')", "1" + kCrLf + "2", "12"},
        // a missing line counts: the third GET reads the third line
        {"GET('a') & GET('b') & GET('c')", "1" + kCrLf + kCrLf + "3", "13"},
        // a Number ends the evaluation
        {"'Total ' & 100 & 'more'", "", "Total 100"},
        {"GET('a') & 5 & GET('b')", "A" + kCrLf + "B", "A5"},
        {"& 'x'", "", "&SyntaxError 5"},
        {"'a' & 'b') & 'c'", "", "ab&SyntaxError 5"},
        {"GET", "", "SyntaxError 1"},
        {"GET('a' 'b')", "", "SyntaxError 1"},
        {"'x' & GETMONEY", "", "xSyntaxError 2"},
        {"GETNUMBER", "", "SyntaxError 4"},
        {"CURRENCY", "", "SyntaxError 4"},
        // left to right, no precedence
        {"CURRENCY('10 + 5 * 2')", "", "$30.00"},
        {"GETNUMBER('2 + 3 * 4')", "", "20"},
        {"CURRENCY('1 / 0')", "", "SyntaxError 3"},
        {"CURRENCY('')", "", "$0.00"},
        {"CURRENCY('1 +')", "", "$0.00"},   // an even token count is 0
        {"CURRENCY('0 - 4')", "", "($4.00)"},
        {"CURRENCYZERO('5 - 9')", "", "$0.00"},
        {"CURRENCYZERO('9 - 5')", "", "$4.00"},
        {"CURRENCY('1,000 * 1,000')", "", "$1,000,000.00"},
        {"CURRENCY('1 & 2')", "", "SyntaxError 3"},
        {"CURRENCY('1 2 3')", "", "SyntaxError 3"},
        {"CURRENCY('(1)')", "", "SyntaxError 3"},
        {"GETNUMBER('1250')", "", "1250"},
        {"GETNUMBER('7 / 2')", "", "3.5"},
        {"GETNUMBER('$1,000,000 * 1,000,000,000')", "", "1E+15"},
        {"'n=' & GETNUMBER('1 / 3')", "", "n=0.333333333333333"},
        // an argument past the buffer fails instead of being cut short
        {long600, "", "SyntaxError 3"},
        {"GETMONEY('Amount')", "$1,234.5", "$1,234.50"},
        {"GETMONEY('Amount')", "   ", "$0.00"},
        {"GETMONEY('a') & ' / ' & GETMONEY('b')", "1O" + kCrLf + "2.125", "$10.00 / $2.13"},
        {"GETMONEY('Amount')", "", "$0.00"},
        // no callback registered
        {"'a' & INSURED NAME", "", "aSyntaxError 5"},
        // scan failures: the ten characters up to the failing one, or the first ten
        {"A = 'long expression text'", "", "A = 'long "},
        {"'abcdefghijklmnop' & X = 1", "", "lmnop' & X"},
        {"(1)", "", "(1)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE("expression: " + c.expression);
        EXPECT_EQ(eval(c.expression, c.entries), c.result);
        EXPECT_EQ(interp.ResultText(), c.result);
    }
    EXPECT_TRUE(messages.empty());
}

TEST_F(InterpTest, UnreadableAmountShowsOneBoxAndCountsAsZero)
{
    EXPECT_EQ(eval("GETMONEY('a') & ' ' & GETMONEY('b')", "abc" + kCrLf + "7"), "$0.00 $7.00");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].kind, InterpMessageKind::Error);
    EXPECT_EQ(messages[0].text, "\"abc\" is not a valid currency amount.");
}

TEST_F(InterpTest, NamedFieldsComeFromTheCallback)
{
    useFields({{"LOSS DATE", "01/02/2020"}, {"TOTAL RCV", "$1,500.00"}, {"DEDUCTIBLE", "500"}});
    EXPECT_EQ(eval("'Loss: ' & LOSS   DATE"), "Loss: 01/02/2020");
    EXPECT_EQ(eval("CURRENCY('TOTAL RCV - DEDUCTIBLE')"), "$1,000.00");
    EXPECT_TRUE(log.empty());

    EXPECT_EQ(eval("'a' & NOPE"), "aSyntaxError 5");
    EXPECT_EQ(eval("CURRENCY('NOPE + 1')"), "SyntaxError 3");
    ASSERT_EQ(log.size(), 1u);   // only the plain lookup is logged
    EXPECT_EQ(log[0], "Unknown form field \"NOPE\"");

    interp.SetFieldValueCallback({});
    EXPECT_EQ(eval("LOSS DATE"), "SyntaxError 5");
    EXPECT_EQ(log.back(), "Program error: Interpreter.GetFieldValue");
    EXPECT_TRUE(messages.empty());
}

TEST_F(InterpTest, BadNumberIsReportedOncePerRegistration)
{
    useFields({{"X", "abc"}, {"Y", "2"}});
    EXPECT_EQ(eval("GETNUMBER('X + Y')"), "2");
    EXPECT_EQ(eval("GETNUMBER('Y * X')"), "0");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].kind, InterpMessageKind::Error);
    EXPECT_EQ(messages[0].text, "Invalid number:  abc\nAnswer set to 0.0");

    useFields({{"X", "abc"}});
    EXPECT_EQ(eval("GETNUMBER('X')"), "0");
    EXPECT_EQ(messages.size(), 2u);
}

TEST_F(InterpTest, OverflowInArithmeticWarnsAndFails)
{
    useFields({{"BIG", "1e300"}});
    EXPECT_EQ(eval("'v ' & GETNUMBER('BIG * BIG')"), "v SyntaxError 3");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].kind, InterpMessageKind::Warning);
    EXPECT_EQ(messages[0].text, "Interp.EvalMath: Floating point overflow");
}

TEST_F(InterpTest, CallbackMayEvaluateOtherItemsOnTheSameInstance)
{
    // Item name -> (expression, entries), evaluated by the callback as a form screen does.
    std::map<std::string, std::pair<std::string, std::string>> items = {
        {"A", {"GETMONEY('a')", "100"}},
        {"B", {"GETNUMBER('50')", ""}},
        {"TOTAL", {"CURRENCY('A + B')", ""}},
        {"SELF", {"'x' & SELF", ""}},
        {"P", {"'p' & Q", ""}},
        {"Q", {"'q' & P", ""}},
        {"N", {"GETNUMBER('N + 1')", ""}},
        {"USES P", {"'u' & P", ""}},
    };
    interp.SetFieldValueCallback([&](std::string &value, bool &found, const std::string &name) {
        const auto it = items.find(name);
        if (it == items.end())
            return;
        interp.Evaluate(value, it->second.first, it->second.second);
        found = true;
    });

    // The outer entry counter and running result survive the nested evaluations.
    EXPECT_EQ(eval("'Sum ' & TOTAL & ' of ' & GET('x') & GET('y')", "X1" + kCrLf + "Y2"),
              "Sum $150.00 of X1Y2");
    EXPECT_EQ(interp.ResultText(), "Sum $150.00 of X1Y2");

    // An item that needs its own value stops with a syntax error instead of recursing.
    EXPECT_EQ(eval("'x' & SELF"), "xSyntaxError 5");
    EXPECT_EQ(eval("'p' & Q"), "pSyntaxError 5");
    EXPECT_EQ(eval("USES P"), "SyntaxError 5");
    EXPECT_EQ(eval("GETNUMBER('N')"), "SyntaxError 3");
    // and a cycle leaves nothing behind for the next evaluation
    EXPECT_EQ(eval("TOTAL"), "$150.00");
}

TEST(GetEntryLine, StepsOverBackslashesAndCrLf)
{
    const struct { std::string entries; int index; std::string line; } cases[] = {
        {"", 0, ""},
        {"X", 0, "X"},
        {"A" + kCrLf + "B", 0, "A"},
        {"A" + kCrLf + "B", 1, "B"},
        // a line that begins at the last character is found for any later index too
        {"A" + kCrLf + "B", 2, "B"},
        {"A\\B", 1, "B"},   // a lone backslash separates lines as well
        {"A" + kCrLf + "B" + kCrLf, 1, "B"},
        {"A" + kCrLf + "B" + kCrLf, 2, ""},
        {"AB\r\nCD", 0, "AB\r\nCD"},   // CR LF without a backslash stays in the line
        {std::string("A\0B", 3), 0, "A"},
        {"A" + kCrLf + kCrLf + "C", 1, ""},
        {"A" + kCrLf + kCrLf + "C", 2, "C"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.entries + " #" + std::to_string(c.index));
        std::string line = "stale";
        EXPECT_EQ(TInterpreter2::GetEntryLine(line, c.index, c.entries), static_cast<int>(c.line.size()));
        EXPECT_EQ(line, c.line);
    }
}

TEST_F(InterpTest, ListsInputFieldsWithTheirEntries)
{
    const std::string expr = "GET('A') & GETIMAGE('Logo') & GETMONEY('B')";
    std::vector<std::string> names = {"old"}, values = {"old"};
    interp.ListInputFields(expr, "1" + kCrLf + "2" + kCrLf + "3" + kCrLf + "4", names, values);
    EXPECT_EQ(names, (std::vector<std::string>{"A", "Logo", "B"}));
    EXPECT_EQ(values, (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(interp.CountInputCalls(expr), 2);
    EXPECT_TRUE(interp.NeedsInput(expr));
    EXPECT_FALSE(interp.NeedsInput("'text' & NAME"));

    // missing lines give empty values, one per name
    interp.ListInputFields(expr, "1" + kCrLf, names, values);
    EXPECT_EQ(values, (std::vector<std::string>{"1", "", ""}));

    interp.ListInputFields("GET('A') = 1", "1", names, values);
    EXPECT_TRUE(names.empty());
    EXPECT_TRUE(values.empty());
    EXPECT_EQ(interp.CountInputCalls("GET('A') = 1"), 0);
}

TEST_F(InterpTest, SubfieldKindsNeverPassTheCallersArray)
{
    TTokenList tokens;
    std::size_t pos = 0;
    ASSERT_TRUE(Tokenize("GET('a') & GETMONEY('b') & CURRENCY('1') & 'x' & NAME & GET", tokens, pos));
    std::uint8_t kinds[8];
    int count = -1;
    interp.GetSubfieldKinds(tokens, kinds, count);
    ASSERT_EQ(count, 5);
    EXPECT_EQ((std::vector<int>(kinds, kinds + 5)), (std::vector<int>{sfGet, sfGetMoney, sfArithmetic, sfOther, sfOther}));

    std::uint8_t small[3] = {0xAA, 0xAA, 0xAA};
    interp.GetSubfieldKinds(tokens, std::span<std::uint8_t>(small, 2), count);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(small[0], sfGet);
    EXPECT_EQ(small[1], sfGetMoney);
    EXPECT_EQ(small[2], 0xAA);
}

TEST_F(InterpTest, DumpsTheTokensOfTheLastScan)
{
    eval("'a' & GET('b')");
    EXPECT_EQ(interp.StringGrid1.RowCount(), 7);
    EXPECT_EQ(interp.StringGrid1.Cells(2, 3), "GET");
    EXPECT_EQ(interp.ExpressionText(), "'a' & GET('b')");
}

TEST(FormatNumbers, CurrencyAndGeneral)
{
    const struct { double value; const char *currency; const char *general; } cases[] = {
        {0, "$0.00", "0"},
        {1250, "$1,250.00", "1250"},
        {3.5, "$3.50", "3.5"},
        {-2.25, "($2.25)", "-2.25"},
        {0.125, "$0.13", "0.125"},   // halves round away from zero
        {0.005, "$0.01", "0.005"},
        {-0.001, "$0.00", "-0.001"},
        {999.995, "$1,000.00", "999.995"},
        {123456789012.345, "$123,456,789,012.35", "123456789012.345"},
        {999999999999999, "$999,999,999,999,999.00", "999999999999999"},
        {1e15, "1E+15", "1E+15"},   // too many digits for the money format
        {1e16, "1E+16", "1E+16"},
        {2.0 / 3, "$0.67", "0.666666666666667"},
        {0.0001, "$0.00", "0.0001"},
        {0.00001, "$0.00", "1E-05"},
        {1.5e-7, "$0.00", "1.5E-07"},
        {-1e100, "-1E+100", "-1E+100"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(FormatCurrency(c.value), c.currency);
        EXPECT_EQ(FormatGeneral(c.value), c.general);
    }
}
