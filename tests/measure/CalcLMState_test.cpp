/*
 * Tests the linear-measure calculator state and the ParseLinear and IsLinearText helpers without
 * any widgets. A helper turns a string of key characters into press calls, so each case reads as
 * the keys a user would hit. The tests then check the display, cursor offset, key enablement and
 * memory. Cases cover arithmetic in feet and inches, cursor editing, sign change, the error
 * display after division by zero, the memory keys, switching between English and metric units, and
 * SetDisplayText filtering. Each test builds its own TCalcLMState, because the state carries the
 * display, the pending operator and the memory from one press to the next.
 */
#include "measure/CalcLMState.h"

#include "platform/text/NumberText.h"

#include <gtest/gtest.h>

#include <string>

using namespace measure;
using Key = TCalcLMState::Key;

namespace {

// One character per key: digits, ".", "'" (the feet or metre key), "\"", "+ - x / =", "~"
// (+/-), "C", "E" (CE), "B" (Back), "<" and ">" (cursor), "S" (M), "A" (M+), "R" (MR),
// "Z" (MC). Returns false when a key was disabled.
bool type(TCalcLMState &calc, std::string_view keys)
{
    // Stays true only if every press reports its key as enabled.
    bool all = true;
    for (char c : keys) {
        Key k{};
        // Digits map by offset from Digit0, so Digit0 to Digit9 must stay consecutive in Key; for
        // example '7' gives Digit0 + 7.
        if (c >= '0' && c <= '9')
            k = Key(int(Key::Digit0) + (c - '0'));
        else switch (c) {
            case '.': k = Key::Point; break;
            case '\'': k = Key::Feet; break;
            case '"': k = Key::Inch; break;
            case '+': k = Key::Add; break;
            case '-': k = Key::Subtract; break;
            case 'x': k = Key::Multiply; break;
            case '/': k = Key::Divide; break;
            case '=': k = Key::Equals; break;
            case '~': k = Key::ChangeSign; break;
            case 'C': k = Key::Clear; break;
            case 'E': k = Key::ClearEntry; break;
            case 'B': k = Key::Back; break;
            case '<': k = Key::Left; break;
            case '>': k = Key::Right; break;
            case 'S': k = Key::MemoryStore; break;
            case 'A': k = Key::MemoryAdd; break;
            case 'R': k = Key::MemoryRecall; break;
            case 'Z': k = Key::MemoryClear; break;
            // An unknown character records a failure and returns at once, without pressing the
            // keys after it.
            default: ADD_FAILURE() << "no key " << c; return false;
        }
        // The press comes first in the expression, so a disabled key is still sent and the later
        // keys are pressed as well.
        all = calc.press(k) && all;
    }
    return all;
}

}  // namespace

// Results are in feet, or metres for a bare or "m" text: 6 inches gives 0.5, and 10 feet 6 inches
// gives 10.5.
TEST(ParseLinear, LengthTexts)
{
    EXPECT_DOUBLE_EQ(ParseLinear("6\""), 0.5);
    EXPECT_DOUBLE_EQ(ParseLinear("2.5m"), 2.5);
    EXPECT_DOUBLE_EQ(ParseLinear("2.5"), 2.5);
    EXPECT_DOUBLE_EQ(ParseLinear("10'6\""), 10.5);
    EXPECT_DOUBLE_EQ(ParseLinear("10' 6.00\""), 10.5);
    EXPECT_DOUBLE_EQ(ParseLinear("10'"), 10);
    // Digits after a leading feet mark are read as inches, so "'6" is half a foot.
    EXPECT_DOUBLE_EQ(ParseLinear("'6"), 0.5);
    EXPECT_DOUBLE_EQ(ParseLinear("-10'-6.00\""), -10.5);
    // A second feet mark, or digits after the inch mark, is rejected with this fixed message.
    for (const char *bad : {"5''", "6\"1"}) {
        SCOPED_TRACE(bad);
        try {
            ParseLinear(bad);
            ADD_FAILURE() << "no error";
        } catch (const text::ConversionError &e) {
            EXPECT_STREQ(e.what(), "Invalid Linear Measure Value");
        }
    }
    EXPECT_THROW(ParseLinear("abc"), text::ConversionError);
    EXPECT_THROW(ParseLinear("m"), text::ConversionError);
    // "Error", the division-by-zero display, does not count as a length.
    EXPECT_FALSE(IsLinearText("Error"));
    EXPECT_TRUE(IsLinearText("3.048m"));
}

TEST(CalcLM, ArithmeticInFeetAndInches)
{
    // A result is shown as whole feet and inches to two places, and bare numbers count as feet:
    // "3x4=" gives 12 feet. An entry still being typed stays as typed, apart from a leading zero
    // being dropped.
    const struct { const char *keys; const char *display; } cases[] = {
        {"10'6\"+1'=", "11'6.00\""},
        {"10'/4=", "2'6.00\""},
        {"3x4=", "12'0.00\""},
        {"5'-7'6\"=", "-2'-6.00\""},
        // An operator completes the pending one before taking its place.
        {"1'+2'+3'=", "6'0.00\""},
        {"07", "7"},
        {"0.5", "0.5"},
        {"0'6", "0'6"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.keys);
        TCalcLMState calc;
        EXPECT_TRUE(type(calc, c.keys));
        EXPECT_EQ(calc.DisplayText(), c.display);
    }
}

// Cursor offsets count from the end of the display.
TEST(CalcLM, ResultTakesMoreDigitsBeforeItsUnitMark)
{
    TCalcLMState calc;
    type(calc, "10'6\"+1'=");
    // Offset 1 puts the cursor just before the trailing inch mark, and LeftText and RightText
    // split the display there.
    EXPECT_EQ(calc.CursorOffset(), 1);
    EXPECT_EQ(calc.LeftText(), "11'6.00");
    EXPECT_EQ(calc.RightText(), "\"");
    // Digits may still go in before the inch mark; point, feet and inch are refused because the
    // display already holds each of them.
    EXPECT_TRUE(calc.enabled(Key::Digit5));
    EXPECT_FALSE(calc.enabled(Key::Point)) << "the display has a point";
    EXPECT_FALSE(calc.enabled(Key::Feet));
    EXPECT_FALSE(calc.enabled(Key::Inch));
    type(calc, ">");
    EXPECT_FALSE(calc.enabled(Key::Digit5)) << "a finished value takes no digits at its end";
}

// "<" moves the cursor left and a digit is inserted at the cursor: "123", two steps left, then 4
// gives "1423" with "23" to its right.
TEST(CalcLM, CursorEditing)
{
    TCalcLMState calc;
    type(calc, "123<<4");
    EXPECT_EQ(calc.DisplayText(), "1423");
    EXPECT_EQ(calc.CursorOffset(), 2);
    // One step right leaves only "3" after the cursor, and Back removes the "2" to its left.
    type(calc, ">B");
    EXPECT_EQ(calc.DisplayText(), "143");
    type(calc, "<<<<<");
    EXPECT_EQ(calc.CursorOffset(), 3) << "stops before the first character";
    type(calc, "B");
    EXPECT_EQ(calc.DisplayText(), "143") << "nothing left of the cursor";
    // Deleting every character falls back to "0" with the cursor at the end.
    type(calc, ">>>BBB");
    EXPECT_EQ(calc.DisplayText(), "0");
    EXPECT_EQ(calc.CursorOffset(), 0);
    // CE throws away the entry just typed and shows "0".
    type(calc, "12E");
    EXPECT_EQ(calc.DisplayText(), "0");
}

// Change of sign does nothing to zero and toggles the minus on any other entry.
TEST(CalcLM, SignAndTheFeetMarkOnce)
{
    TCalcLMState calc;
    type(calc, "~");
    EXPECT_EQ(calc.DisplayText(), "0");
    type(calc, "5~");
    EXPECT_EQ(calc.DisplayText(), "-5");
    type(calc, "~");
    EXPECT_EQ(calc.DisplayText(), "5");

    type(calc, "'");
    // A second feet mark is refused and leaves the display unchanged.
    EXPECT_FALSE(calc.press(Key::Feet));
    EXPECT_EQ(calc.DisplayText(), "5'");
    // Paste rejects any text that ParseLinear rejects and keeps the display; a valid paste
    // replaces it.
    EXPECT_FALSE(calc.Paste("5''"));
    EXPECT_EQ(calc.DisplayText(), "5'");
    EXPECT_TRUE(calc.Paste("6\""));
    EXPECT_EQ(calc.DisplayText(), "6\"");
    // Nothing may follow the inch mark, as with ParseLinear's "6\"1".
    EXPECT_FALSE(calc.enabled(Key::Digit1));
}

TEST(CalcLM, DivisionByZeroShowsErrorUntilClear)
{
    TCalcLMState calc;
    // All four keys report enabled; the error only shows once "=" divides.
    EXPECT_TRUE(type(calc, "5/0="));
    EXPECT_EQ(calc.DisplayText(), "Error");
    EXPECT_TRUE(calc.ErrorShown());
    // Each listed key is refused while the error shows.
    for (Key k : {Key::Digit1, Key::Point, Key::Add, Key::Equals, Key::Back, Key::ClearEntry, Key::Left,
                  Key::ChangeSign})
        EXPECT_FALSE(calc.press(k)) << int(k);
    EXPECT_FALSE(calc.okEnabled());
    EXPECT_EQ(calc.DisplayText(), "Error");
    // The memory keys still work; storing "Error" is a conversion error, not a crash.
    EXPECT_THROW(calc.press(Key::MemoryStore), text::ConversionError);

    // Clear is the way out of the error and enables OK again.
    EXPECT_TRUE(type(calc, "C"));
    EXPECT_EQ(calc.DisplayText(), "0");
    EXPECT_TRUE(calc.okEnabled());
    EXPECT_TRUE(type(calc, "7+1="));
    // Bare numbers count as feet, so 7 + 1 shows as 8'0.00".
    EXPECT_EQ(calc.DisplayText(), "8'0.00\"");
}

TEST(CalcLM, Memory)
{
    TCalcLMState calc;
    // Store keeps the display's value in feet (10); Add then adds 5'6", giving 15.5.
    type(calc, "10'S");
    EXPECT_DOUBLE_EQ(calc.Memory(), 10);
    type(calc, "C5'6\"A");
    EXPECT_DOUBLE_EQ(calc.Memory(), 15.5);
    // Recall shows memory in the result format, with the cursor before the inch mark as after "=".
    type(calc, "CR");
    EXPECT_EQ(calc.DisplayText(), "15'6.00\"");
    EXPECT_EQ(calc.CursorOffset(), 1);
    type(calc, "Z");
    EXPECT_DOUBLE_EQ(calc.Memory(), 0);
    // Recall leaves the error display.
    type(calc, "5/0=R");
    // After MC the memory is 0, so recall shows zero in the result format and enables the
    // operators again.
    EXPECT_EQ(calc.DisplayText(), "0'0.00\"");
    EXPECT_TRUE(calc.enabled(Key::Add));
}

TEST(CalcLM, UnitSwitchConvertsDisplayAndMemory)
{
    TCalcLMState calc;
    type(calc, "10'S");
    // Both the display and the memory are converted: 10 feet × 0.3048 = 3.048 m. The feet key
    // becomes the "m" key and the inch key is hidden.
    calc.setMetric();
    EXPECT_TRUE(calc.metric());
    EXPECT_EQ(calc.DisplayText(), "3.048m");
    EXPECT_DOUBLE_EQ(calc.Memory(), 3.048);
    EXPECT_EQ(calc.caption(Key::Feet), "m");
    EXPECT_FALSE(calc.inchKeyVisible());
    calc.setEnglish();
    EXPECT_EQ(calc.DisplayText(), "10'0.00\"");
    EXPECT_DOUBLE_EQ(calc.Memory(), 10);

    // Metric arithmetic; the menu converts even when metric is already on.
    calc.setMetric();
    // In metric the feet key is the metre mark, so 2.5 + 1 = 3.5m.
    type(calc, "C2.5'+1'=");
    EXPECT_EQ(calc.DisplayText(), "3.5m");
    // 3.5 × 0.3048 = 1.0668, because the conversion runs again even though metric was already on.
    calc.setMetric();
    EXPECT_EQ(calc.DisplayText(), "1.0668m");
}

// Text that is a length is taken as given, spacing included; text that is not a length is ignored.
TEST(CalcLM, SetDisplayTextTakesOnlyLengths)
{
    TCalcLMState calc;
    calc.SetDisplayText("12' 6.00\"");
    EXPECT_EQ(calc.DisplayText(), "12' 6.00\"");
    calc.SetDisplayText("12'6X");
    EXPECT_EQ(calc.DisplayText(), "12' 6.00\"");
    // Overlong text is cut to its first 25 characters.
    calc.SetDisplayText("123456789012345678901234567890");
    EXPECT_EQ(calc.DisplayText(), "1234567890123456789012345");
}
