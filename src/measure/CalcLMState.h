// The length calculator's state without its window: the display with an editing cursor, one
// pending operation, one memory, English (feet, inches) or metric (metres) mode, and which keys
// are enabled. The calculator form (Dzcalclm.h) shows it and feeds it the keys pressed.
//
// English and metric convert with 0.3048 metres per foot; the linear-measure edit uses 3.2808
// feet per metre (MeasureUnits.h). Texts are cp1252.
#pragma once

#include <string>
#include <string_view>

namespace measure {

// Lengths as the calculator reads and writes them. Both throw text::ConversionError for a text
// that is no length, or with "Invalid Linear Measure Value" for misplaced marks.
// "10'6\"", "6\"", "10'", "2.5m", "2.5" (feet or metres by the mode).
double ParseLinear(std::string_view Text);
bool IsLinearText(std::string_view Text);

class TCalcLMState {
public:
    enum class Key {
        Digit0, Digit1, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9,
        Point, Feet, Inch,                       // the feet key reads "m" in metric mode
        Divide, Multiply, Subtract, Add, Equals,
        ChangeSign, Clear, ClearEntry, Back, Left, Right,
        MemoryClear, MemoryRecall, MemoryStore, MemoryAdd,
    };
    static constexpr std::size_t kMaxDisplay = 25;

    TCalcLMState();

    // A key as the keypad gives it. A disabled key does nothing and returns false. Memory and
    // unit changes let the conversion error of an unreadable display through.
    bool press(Key K);
    bool enabled(Key K) const;
    // The caption of a key ("7", "'" or "m", "x", "M+").
    std::string caption(Key K) const;
    bool inchKeyVisible() const { return !m_metric; }

    // The unit menu: the memory and the display converted, also when already in that mode.
    void setEnglish();
    void setMetric();
    bool metric() const { return m_metric; }

    std::string FormatLinear(double Value) const;

    const std::string &DisplayText() const { return m_display; }
    // Ignored unless IsLinearText; blank gives "0".
    void SetDisplayText(std::string_view Text);
    // The clipboard's text, when it is a length.
    bool Paste(std::string_view Text);
    int CursorOffset() const { return m_cursorOffset; }
    // The display's two halves, left and right of the cursor.
    std::string LeftText() const { return m_display.substr(0, m_display.size() - m_cursorOffset); }
    std::string RightText() const { return m_display.substr(m_display.size() - m_cursorOffset); }
    double Memory() const { return m_memory; }
    char PendingOp() const { return m_pendingOp; }
    // Division by 0 shows "Error": only Clear, the memory keys, the unit menu and the
    // clipboard work until Clear.
    bool ErrorShown() const { return m_display == "Error"; }
    // The OK button's state (disabled with the other operator keys).
    bool okEnabled() const { return m_operatorsEnabled; }

private:
    void ApplyOperation();
    void ClearAll();
    void ClearEntry();
    void Insert(std::string_view Text);
    void Refresh();
    void SetText(std::string Text);

    std::string m_display = "0";
    int m_cursorOffset = 0;
    char m_pendingOp = ' ';
    std::string m_pendingOperand;
    double m_memory = 0;
    bool m_metric = false;
    bool m_operatorsEnabled = true;
    bool m_digitsEnabled = true;
    bool m_pointEnabled = true;
    bool m_feetEnabled = true;
    bool m_inchEnabled = true;
};

}  // namespace measure
