#include "platform/report/TMemoBuf.h"

#include "platform/report/FontMetrics.h"
#include "platform/report/ReportError.h"

namespace report {
namespace {

TBaseReport &need(TBaseReport *report)
{
    if (!report)
        throw ReportError(ReportError::Kind::Usage, "a memo buffer is used without a report");
    return *report;
}

bool isBreak(char c) { return c == '\r' || c == '\n'; }

// Past the line break at `pos`; CR LF counts as one.
std::size_t skipBreak(const std::string &s, std::size_t pos)
{
    if (pos < s.size() && s[pos] == '\r') {
        ++pos;
        if (pos < s.size() && s[pos] == '\n')
            ++pos;
    } else if (pos < s.size() && s[pos] == '\n') {
        ++pos;
    }
    return pos;
}

}  // namespace

void TMemoBuf::SetText(std::string_view cp1252)
{
    m_text.assign(cp1252.substr(0, kMaxMemoText));
    m_pos = 0;
}

void TMemoBuf::AppendText(std::string_view cp1252)
{
    const std::size_t room = kMaxMemoText - m_text.size();
    m_text.append(cp1252.substr(0, room));
}

void TMemoBuf::CutAtZero()
{
    const std::size_t zero = m_text.find('\0');
    if (zero != std::string::npos)
        m_text.erase(zero);
    m_pos = std::min(m_pos, m_text.size());
}

TMemoBuf::WrappedLine TMemoBuf::wrapLine(std::size_t pos, const FontSpec &font) const
{
    return wrapLine(pos, FontMetrics::advancesIn(font));
}

TMemoBuf::WrappedLine TMemoBuf::wrapLine(std::size_t pos, const std::array<double, 256> &advance) const
{
    WrappedLine line;
    const std::string &s = m_text;
    const double width = m_printEnd - m_printStart;
    // Take characters while they fit; stop at the paragraph's end or the first that does not.
    std::size_t end = pos;
    std::size_t lastBlank = std::string::npos;
    double used = 0;
    while (end < s.size() && !isBreak(s[end])) {
        const double w = advance[static_cast<unsigned char>(s[end])];
        if (used + w > width + 1e-9 && end > pos)
            break;
        used += w;
        if (s[end] == ' ')
            lastBlank = end;
        ++end;
    }
    if (end >= s.size() || isBreak(s[end])) {   // the rest of the paragraph fits
        line.text = s.substr(pos, end - pos);
        line.next = skipBreak(s, end);
        return line;
    }
    // Break at the last blank that fits, or between characters in a word wider than the span;
    // the blanks where the line breaks are dropped.
    std::size_t cut = end;
    std::size_t next = end;
    if (s[end] != ' ' && lastBlank != std::string::npos && lastBlank > pos)
        cut = next = lastBlank;
    while (next < s.size() && s[next] == ' ')
        ++next;
    while (cut > pos && s[cut - 1] == ' ')
        --cut;
    line.text = s.substr(pos, cut - pos);
    line.endsParagraph = false;
    line.next = next;
    if (next >= s.size() || isBreak(s[next])) {
        line.endsParagraph = true;
        line.next = skipBreak(s, next);
    }
    return line;
}

int TMemoBuf::countLines(const FontSpec &font) const
{
    const auto advance = FontMetrics::advancesIn(font);
    int n = 0;
    for (std::size_t pos = m_pos; pos < m_text.size(); ++n)
        pos = wrapLine(pos, advance).next;
    return n;
}

int TMemoBuf::MemoLinesLeft() const { return countLines(need(m_report).Font()); }

double TMemoBuf::MemoHeightLeft() const { return MemoLinesLeft() * need(m_report).LineHeight(); }

void TMemoBuf::PrintLines(int lines, bool printTabs) { need(m_report).PrintMemo(*this, lines, printTabs); }

// TBaseReport's memo operations ------------------------------------------------------------------

int TBaseReport::MemoLines(TMemoBuf &memo) { return memo.countLines(m_font); }

std::string TBaseReport::GetMemoLine(TMemoBuf &memo, bool &eol)
{
    if (memo.Empty()) {
        eol = true;
        return {};
    }
    const TMemoBuf::WrappedLine line = memo.wrapLine(memo.position(), m_font);
    memo.setPosition(line.next);
    eol = line.endsParagraph;
    return line.text;
}

void TBaseReport::printMemoLine(TMemoBuf &memo, const std::string &text, bool lastOfParagraph)
{
    const double start = memo.PrintStart(), end = memo.PrintEnd();
    switch (memo.GetJustify()) {
    case Justify::Left:
        PrintLeft(text, start);
        break;
    case Justify::Center:
        PrintCenter(text, (start + end) / 2);
        break;
    case Justify::Right:
        PrintRight(text, end);
        break;
    case Justify::Block: {
        // Spread the words over the span; a paragraph's last line stays left-aligned.
        std::vector<std::string> words;
        std::size_t i = 0;
        while (i < text.size()) {
            while (i < text.size() && text[i] == ' ')
                ++i;
            std::size_t j = i;
            while (j < text.size() && text[j] != ' ')
                ++j;
            if (j > i)
                words.push_back(text.substr(i, j - i));
            i = j;
        }
        if (lastOfParagraph || words.size() < 2) {
            PrintLeft(text, start);
            break;
        }
        double wordsWidth = 0;
        for (const auto &w : words)
            wordsWidth += TextWidth(w);
        const double gap = (end - start - wordsWidth) / double(words.size() - 1);
        double x = start;
        for (const auto &w : words) {
            PrintLeft(w, x);
            x += TextWidth(w) + gap;
        }
        break;
    }
    }
}

void TBaseReport::PrintMemo(TMemoBuf &memo, int lines, bool printTabs)
{
    for (int n = 0; !memo.Empty() && (lines <= 0 || n < lines); ++n) {
        if (printTabs)
            while (m_nextTab < int(m_tabs.size()))
                PrintTab("");
        bool eol = false;
        const std::string text = GetMemoLine(memo, eol);
        printMemoLine(memo, text, eol);
        NewLine();
    }
}

}  // namespace report
