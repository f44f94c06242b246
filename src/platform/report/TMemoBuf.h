// A memo buffer: a text printed as word-wrapped lines between two x positions of a report page,
// with a read position that printing advances and Reset rewinds. Lines break at CR LF, LF or
// CR and wrap at blanks; a word wider than the span is broken between characters. A line break
// at the very end of the text ends the last line and adds no empty line.
//
// The text holds at most kMaxMemoText characters (cp1252); longer texts are cut there.
// Wrapping uses the font of the report the buffer is printed on, at the time of the call.
#pragma once

#include "platform/report/TBaseReport.h"

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace report {

inline constexpr std::size_t kMaxMemoText = 65520;

class TMemoBuf {
public:
    TMemoBuf() = default;
    virtual ~TMemoBuf() = default;

    const std::string &Text() const { return m_text; }
    void SetText(std::string_view cp1252);
    void AppendText(std::string_view cp1252);
    // Removes everything from the first zero character on.
    void CutAtZero();

    double PrintStart() const { return m_printStart; }
    double PrintEnd() const { return m_printEnd; }
    void SetPrintStart(double x) { m_printStart = x; }
    void SetPrintEnd(double x) { m_printEnd = x; }
    Justify GetJustify() const { return m_justify; }
    void SetJustify(Justify justify) { m_justify = justify; }

    // The report MemoLinesLeft and PrintLines measure and print with.
    void SetBaseReport(TBaseReport *report) { m_report = report; }
    TBaseReport *BaseReport() const { return m_report; }

    // Lines left from the read position, and their height at the report's line height.
    // Both require a base report.
    int MemoLinesLeft() const;
    double MemoHeightLeft() const;
    void PrintLines(int lines, bool printTabs);
    // Every line left has been taken.
    bool Empty() const { return m_pos >= m_text.size(); }
    // Back to the first line.
    void Reset() { m_pos = 0; }

    // The next wrapped line from `pos` for `font`: its text, where the line after it starts,
    // and whether it ends a paragraph (the last line of a paragraph is never spread in Block).
    struct WrappedLine {
        std::string text;
        std::size_t next = 0;
        bool endsParagraph = true;
    };
    WrappedLine wrapLine(std::size_t pos, const FontSpec &font) const;
    WrappedLine wrapLine(std::size_t pos, const std::array<double, 256> &advance) const;
    // Lines from the read position for `font`.
    int countLines(const FontSpec &font) const;
    std::size_t position() const { return m_pos; }
    void setPosition(std::size_t pos) { m_pos = std::min(pos, m_text.size()); }

private:
    std::string m_text;
    std::size_t m_pos = 0;
    double m_printStart = 0;
    double m_printEnd = 0;
    Justify m_justify = Justify::Left;
    TBaseReport *m_report = nullptr;
};

// A memo buffer loaded from a memo field. The report layer knows no tables: the caller hands
// the field's text to SetField (a null field is an empty text).
class TDBMemoBuf : public TMemoBuf {
public:
    void SetField(std::string_view fieldText) { SetText(fieldText); }
};

}  // namespace report
