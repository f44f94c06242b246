/*
 * Parses and formats lengths and runs the length calculator's state machine. ParseLinear reads
 * plain numbers, feet-and-inch texts and metre texts, and IsLinearText wraps it as a yes-or-no
 * test. TCalcLMState::press first checks enabled. It then edits m_display at the cursor, which is
 * counted in characters from the right end; or it chains the one pending operation through
 * ApplyOperation; or it works the memory. Every key except memory clear, store and add ends in
 * Refresh, which strips a leading zero, clamps the cursor and recomputes the key enables from the
 * marks in the display. SetText caps the text it is given at kMaxDisplay characters and clamps the
 * cursor.
 */
#include "measure/CalcLMState.h"

#include "datastore/Misc_Funcs.h"
#include "estimate/TextHelpers.h"
#include "platform/text/NumberText.h"

#include <cmath>

namespace measure {

namespace {

constexpr char kFeetMark = '\'';
constexpr char kInchMark = '"';
constexpr double kMetresPerFoot = 0.3048;

bool has(std::string_view s, char c) { return s.find(c) != std::string_view::npos; }

[[noreturn]] void invalid() { throw text::ConversionError("Invalid Linear Measure Value"); }

}  // namespace

double ParseLinear(std::string_view Text)
{
    // A plain number is returned as it is, so "2.5" means feet or metres only by the caller's
    // mode.
    if (const auto n = text::parseFloat(Text))
        return *n;
    // In feet-and-inch form, characters before the feet mark build the feet text and those after
    // it build the inches; the inch mark is allowed only as the last character.
    if (has(Text, kFeetMark) || has(Text, kInchMark)) {
        std::string feet, inches;
        bool feetSeen = false;
        for (std::size_t i = 0; i < Text.size(); ++i) {
            const char c = Text[i];
            if (c == kFeetMark) {
                // A second feet mark, as in "1'2'", is refused.
                if (feetSeen)
                    invalid();
                feetSeen = true;
            } else if (c == kInchMark) {
                if (i + 1 != Text.size())
                    invalid();
            } else {
                (feetSeen ? inches : feet) += c;
            }
        }
        // Inches alone: "6\"" gives 6 / 12 = 0.5 feet.
        if (!feetSeen)
            return text::strToFloat(feet) / 12;
        // Either side may be blank: "10'" gives 10, "'6\"" gives 0.5 and "10'6\"" gives 10 + 6 /
        // 12 = 10.5.
        double result = 0;
        if (!estimate::IsBlank(feet))
            result = text::strToFloat(feet);
        if (!estimate::IsBlank(inches))
            result += text::strToFloat(inches) / 12;
        return result;
    }
    // A metre text drops its last character, the unit mark, before it is read: "2.5m" gives 2.5.
    if (has(Text, 'm') || has(Text, 'M'))
        return text::strToFloat(Text.substr(0, Text.size() - 1));
    return text::strToFloat(Text);
}

bool IsLinearText(std::string_view Text)
{
    // Only a conversion error means "no length"; any other exception still propagates.
    try {
        ParseLinear(Text);
        return true;
    } catch (const text::ConversionError &) {
        return false;
    }
}

TCalcLMState::TCalcLMState()
{
    // ClearAll, which the Clear key also uses, keeps the memory, so the memory is reset separately
    // here.
    ClearAll();
    m_memory = 0;
}

std::string TCalcLMState::FormatLinear(double Value) const
{
    // Metric shows plain metres with an "m" suffix.
    if (m_metric)
        return text::floatToStr(Value) + "m";
    // trunc rounds toward zero, so the fraction keeps Value's sign: 10.5 gives 10 feet and (10.5 -
    // 10) * 12 = 6 inches, while -10.5 gives -10 and -6.
    const double feet = std::trunc(Value);
    return FormatFixed(feet, 0, 0) + kFeetMark + FormatFixed((Value - feet) * 12, 0, 2) + kInchMark;
}

bool TCalcLMState::enabled(Key K) const
{
    switch (K) {
    // The point, feet and inch keys also need the digits enabled, and the inch key works only in
    // English mode.
    case Key::Point: return m_pointEnabled && m_digitsEnabled;
    case Key::Feet: return m_feetEnabled && m_digitsEnabled;
    case Key::Inch: return !m_metric && m_inchEnabled && m_digitsEnabled;
    case Key::Divide: case Key::Multiply: case Key::Subtract: case Key::Add: case Key::Equals:
    case Key::ChangeSign: case Key::ClearEntry: case Key::Back: case Key::Left: case Key::Right:
        return m_operatorsEnabled;
    // Clear and the memory keys stay enabled even after a division by zero.
    case Key::Clear: case Key::MemoryClear: case Key::MemoryRecall: case Key::MemoryStore:
    case Key::MemoryAdd:
        return true;
    default:
        return m_digitsEnabled;   // the digits
    }
}

std::string TCalcLMState::caption(Key K) const
{
    // This relies on Digit0..Digit9 being the first ten enumerators, in order.
    if (K <= Key::Digit9)
        return std::string(1, char('0' + int(K)));
    switch (K) {
    case Key::Point: return ".";
    case Key::Feet: return m_metric ? "m" : "'";
    case Key::Inch: return "\"";
    case Key::Divide: return "/";
    case Key::Multiply: return "x";
    case Key::Subtract: return "-";
    case Key::Add: return "+";
    case Key::Equals: return "=";
    case Key::ChangeSign: return "+/-";
    case Key::Clear: return "C";
    case Key::ClearEntry: return "CE";
    case Key::Back: return "Back";
    case Key::Left: return "<";
    case Key::Right: return ">";
    case Key::MemoryClear: return "MC";
    case Key::MemoryRecall: return "MR";
    case Key::MemoryStore: return "M";
    case Key::MemoryAdd: return "M+";
    default: return {};
    }
}

bool TCalcLMState::press(Key K)
{
    if (!enabled(K))
        return false;
    switch (K) {
    case Key::Divide: case Key::Multiply: case Key::Subtract: case Key::Add:
        // Finishing the earlier operation first chains them: 2 + 3 + makes 5 the new left operand.
        ApplyOperation();
        // The caption's first character is the operator sign. ApplyOperation treats any sign other
        // than '+', '-' and '/' as multiply, so "x" multiplies.
        m_pendingOp = caption(K)[0];
        m_pendingOperand = m_display;
        ClearEntry();
        break;
    case Key::Equals:
        ApplyOperation();
        break;
    case Key::Clear:
        ClearAll();
        break;
    case Key::ClearEntry:
        ClearEntry();
        break;
    case Key::Back: {
        // The offset counts from the right, so pos is the index just right of the cursor and Back
        // deletes the character left of it. Deleting the last character restores "0".
        const std::size_t pos = m_display.size() - m_cursorOffset;
        if (pos > 0)
            m_display.erase(pos - 1, 1);
        if (m_display.empty())
            ClearEntry();
        break;
    }
    case Key::Left:
        // Left moves the cursor leftwards by growing the offset, up to the display's length.
        if (m_cursorOffset < int(m_display.size()))
            ++m_cursorOffset;
        break;
    case Key::Right:
        if (m_cursorOffset > 0)
            --m_cursorOffset;
        break;
    case Key::ChangeSign:
        // A leading '+' becomes '-', and "0" never gets a sign.
        if (m_display != "0") {
            if (m_display[0] == '-')
                m_display.erase(0, 1);
            else if (m_display[0] == '+')
                m_display[0] = '-';
            else
                m_display.insert(0, 1, '-');
            SetText(m_display);
        }
        break;
    // Memory keys return before Refresh because they leave the display as it is. Store and add let
    // a ConversionError from an unreadable display, such as "Error", escape.
    case Key::MemoryClear:
        m_memory = 0;
        return true;
    case Key::MemoryStore:
        m_memory = ParseLinear(m_display);
        return true;
    case Key::MemoryAdd:
        m_memory += ParseLinear(m_display);
        return true;
    case Key::MemoryRecall:
        // A recalled value re-enables the keys and puts the cursor before the final unit mark.
        m_display = FormatLinear(m_memory);
        m_digitsEnabled = m_operatorsEnabled = true;
        m_cursorOffset = 1;
        break;
    default:
        // Digits, the point and the unit marks insert their caption at the cursor.
        Insert(caption(K));
        break;
    }
    Refresh();
    return true;
}

void TCalcLMState::Insert(std::string_view Text)
{
    // With offset 1 in "10'6\"", typing 5 inserts at index 4 and gives "10'65\"".
    m_display.insert(m_display.size() - m_cursorOffset, Text);
    SetText(m_display);
}

void TCalcLMState::SetText(std::string Text)
{
    // Text longer than kMaxDisplay (25) characters is cut, dropping its right end.
    if (Text.size() > kMaxDisplay)
        Text.resize(kMaxDisplay);
    m_display = std::move(Text);
    if (m_cursorOffset > int(m_display.size()))
        m_cursorOffset = int(m_display.size());
}

void TCalcLMState::ApplyOperation()
{
    // With no pending operation, as for a lone Equals, only Refresh runs.
    if (m_pendingOp != ' ') {
        const double a = ParseLinear(m_pendingOperand);
        const double b = ParseLinear(m_display);
        double result = 0;
        bool divisionByZero = false;
        switch (m_pendingOp) {
        case '+': result = a + b; break;
        case '-': result = a - b; break;
        case '/':
            // Division by zero shows "Error" and disables digits and operators until Clear or a
            // memory recall enables them again.
            divisionByZero = b == 0;
            if (!divisionByZero)
                result = a / b;
            break;
        default: result = a * b; break;
        }
        if (divisionByZero) {
            m_display = "Error";
            m_cursorOffset = 0;
            m_digitsEnabled = m_operatorsEnabled = false;
        } else {
            SetText(FormatLinear(result));
            // Before the final unit mark, so that typed digits extend the inches or metres.
            m_cursorOffset = 1;
        }
    }
    m_pendingOp = ' ';
    Refresh();
}

void TCalcLMState::ClearAll()
{
    // Clear enables again the keys that a division by zero disabled; the memory is kept.
    ClearEntry();
    m_pendingOp = ' ';
    m_pendingOperand.clear();
    m_digitsEnabled = m_operatorsEnabled = true;
    Refresh();
}

void TCalcLMState::ClearEntry()
{
    m_display = "0";
    m_cursorOffset = 0;
}

void TCalcLMState::Refresh()
{
    // Each of the point and the two marks may appear once. In metric mode the feet key types "m"
    // and is not limited here.
    m_pointEnabled = !has(m_display, '.');
    m_feetEnabled = m_metric || !has(m_display, kFeetMark);
    m_inchEnabled = !has(m_display, kInchMark);
    // A leading zero is dropped when a digit follows it: pressing 5 on "0" gives "05", shown as
    // "5". "0.", "0'", "0\"" and "0m" keep the zero.
    if (m_display.size() > 1 && m_display[0] == '0') {
        const char second = m_display[1];
        if (second != kInchMark && second != kFeetMark && second != '.' && second != 'M' && second != 'm')
            m_display.erase(0, 1);
    }
    if (m_cursorOffset > int(m_display.size()))
        m_cursorOffset = int(m_display.size());
    // At the right end (offset 0), digits are refused once an inch mark or an m is present,
    // because nothing may follow the final unit mark; inside the text they are allowed.
    if (ErrorShown())
        m_digitsEnabled = false;
    else if (m_cursorOffset == 0)
        m_digitsEnabled = !has(m_display, kInchMark) && !has(m_display, 'm') && !has(m_display, 'M');
    else
        m_digitsEnabled = true;
}

void TCalcLMState::SetDisplayText(std::string_view Text)
{
    if (!IsLinearText(Text))
        return;
    // A blank text shows as "0".
    SetText(estimate::IsBlank(Text) ? std::string("0") : std::string(Text));
    Refresh();
}

bool TCalcLMState::Paste(std::string_view Text)
{
    // Unlike SetDisplayText, blank text is not replaced by "0", and the pending operation and the
    // memory are kept.
    if (!IsLinearText(Text))
        return false;
    SetText(std::string(Text));
    Refresh();
    return true;
}

void TCalcLMState::setEnglish()
{
    // The mode is set before formatting, so the display is written in the new units: "3.048m"
    // becomes 10 feet. If the display does not read, the mode and the memory have already changed
    // when the error propagates.
    m_metric = false;
    m_memory = m_memory / kMetresPerFoot;
    SetText(FormatLinear(ParseLinear(m_display) / kMetresPerFoot));
    Refresh();
}

void TCalcLMState::setMetric()
{
    // This mirrors setEnglish: 10 feet becomes 3.048 metres.
    m_metric = true;
    m_memory = m_memory * kMetresPerFoot;
    SetText(FormatLinear(ParseLinear(m_display) * kMetresPerFoot));
    Refresh();
}

}  // namespace measure
