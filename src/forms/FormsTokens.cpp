#include "forms/FormsTokens.h"

#include <charconv>
#include <cmath>

namespace forms {

const char *const TokenKindNames[5] = {"String", "Number", "Ident", "Operator", "Unknown"};

namespace {

constexpr int kClassCount = 13;
constexpr int kStateCount = 12;
constexpr std::uint8_t kStateDone = 10;
constexpr std::uint8_t kStateFailed = 11;

// Next state by [old state][character class]. States: 0 between tokens, 1 in a quoted string,
// 2 after a quote that may close it, 3 after a doubled quote, 4 in an identifier, 5 after a
// blank behind an identifier word, 6 in a number, 7 after a comma in a number, 8 after a point
// in a number, 9 after an operator, 10 done, 11 failed.
constexpr std::uint8_t kNextState[kStateCount * kClassCount] = {
//  ctl  bl  ltr dig  $   ,   .   op  '   (   )  NUL oth
    11,  0,  4,  6,  6, 11, 11,  9,  1, 11, 11, 10, 11,   // 0
    11,  1,  1,  1,  1,  1,  1,  1,  2,  1,  1, 11,  1,   // 1
    11,  0,  4,  6,  6,  9, 11,  9,  3,  9,  9, 10, 11,   // 2
    11,  0,  1,  1,  1,  1,  1,  1,  2,  1,  1, 11, 11,   // 3
    11,  5,  4,  4,  6,  9, 11,  9, 11,  9,  9, 10, 11,   // 4
    11,  5,  4,  4,  6,  9, 11,  9, 11,  9,  9, 10, 11,   // 5
    11,  0,  4,  6, 11,  7,  8,  9,  1,  9,  9, 10, 11,   // 6
    11, 11, 11,  6, 11, 11, 11, 11, 11, 11, 11, 11, 11,   // 7
    11, 11, 11,  6, 11, 11, 11,  9,  1,  9,  9, 10, 11,   // 8
    11,  0,  4,  6,  6, 11, 11,  9,  1,  9,  9, 10, 11,   // 9
    11, 11, 11, 11, 11, 11, 11, 11, 11, 11, 11, 10, 11,   // 10
    11, 11, 11, 11, 11, 11, 11, 11, 11, 11, 11, 10, 11,   // 11
};

enum Action : std::uint8_t {
    aNone = 0,          // the character is not kept
    aStartIdent = 1,    // flush; start an identifier with the character
    aStartString = 2,   // flush; start a string (the opening quote is not kept)
    aStartNumber = 3,   // flush; start a number with the character
    aStartOperator = 4, // flush; start an operator with the character
    aAppend = 5,        // append the character to the pending token
    aFlush = 6,         // flush the pending token
    aFail = 7,          // the scan fails (and runs on to its stop state)
};

// Action by [old state][new state]. Pairs the next-state table never produces are kept as they
// stand; they are never looked up.
constexpr std::uint8_t kAction[kStateCount * kStateCount] = {
//  0  1  2  3  4  5  6  7  8  9 10 11
    0, 2, 0, 0, 1, 0, 3, 0, 0, 4, 6, 7,   // 0
    0, 5, 0, 0, 0, 0, 3, 0, 0, 0, 0, 7,   // 1
    0, 0, 0, 5, 0, 0, 3, 0, 0, 4, 6, 7,   // 2
    0, 5, 0, 7, 7, 7, 7, 0, 0, 0, 7, 7,   // 3
    7, 7, 2, 7, 5, 5, 3, 0, 0, 4, 6, 7,   // 4
    0, 0, 0, 0, 5, 0, 7, 0, 0, 4, 6, 7,   // 5
    0, 2, 7, 7, 1, 7, 5, 0, 5, 4, 6, 7,   // 6
    0, 0, 0, 0, 0, 0, 5, 7, 7, 0, 6, 7,   // 7
    0, 0, 0, 0, 0, 0, 5, 0, 7, 0, 6, 7,   // 8
    0, 2, 7, 7, 1, 7, 3, 0, 0, 0, 6, 7,   // 9
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7, 7,   // 10
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 6, 7,   // 11
};

// Character class by code; built once from the class list so the table stays data.
struct CharClassTable {
    std::uint8_t classes[256];
    constexpr void set(char c, std::uint8_t cls) { classes[static_cast<unsigned char>(c)] = cls; }
    constexpr CharClassTable() : classes{}
    {
        for (int c = 0; c < 256; ++c)
            classes[c] = 12;
        classes[0] = 11;
        for (int c = 1; c < 32; ++c)
            classes[c] = 0;
        classes[8] = 1;    // backspace counts as a blank
        set(' ', 1);
        for (char c = 'A'; c <= 'Z'; ++c)
            set(c, 2);
        for (char c = 'a'; c <= 'z'; ++c)
            set(c, 2);
        set('_', 2);
        for (char c = '0'; c <= '9'; ++c)
            set(c, 3);
        set('$', 4);
        set(',', 5);
        set('.', 6);
        for (char c : {'&', '*', '+', '-', '/'})
            set(c, 7);
        set('\'', 8);
        set('(', 9);
        set(')', 10);
    }
};
constexpr CharClassTable kCharClasses;

// Strict decimal reader standing in for the run-time library's text-to-float conversion.
double textToFloat(std::string_view s)
{
    auto fail = [&]() -> EConvertError {
        return EConvertError("'" + std::string(s) + "' is not a valid floating point value");
    };
    std::size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        negative = s[i] == '-';
        ++i;
    }
    const std::size_t start = i;
    std::size_t digits = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
        ++i;
        ++digits;
    }
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
            ++i;
            ++digits;
        }
    }
    if (digits == 0)
        throw fail();
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-'))
            ++i;
        std::size_t expDigits = 0;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
            ++i;
            ++expDigits;
        }
        if (expDigits == 0)
            throw fail();
    }
    if (i != s.size())
        throw fail();

    // from_chars takes no leading '+' and no leading '.', so give it the digits in a form it takes.
    std::string body(s.substr(start));
    if (body[0] == '.')
        body.insert(body.begin(), '0');
    double value = 0;
    const auto [end, ec] = std::from_chars(body.data(), body.data() + body.size(), value);
    // Out of the range of a double (either way) is refused like any other unreadable text.
    if (ec != std::errc() || end != body.data() + body.size() || !std::isfinite(value))
        throw fail();
    return negative ? -value : value;
}

}  // namespace

void TStringGrid::SetRowCount(int rows)
{
    resize(m_cols, rows < 0 ? 0 : rows);
}

void TStringGrid::SetColCount(int cols)
{
    resize(cols < 0 ? 0 : cols, m_rows);
}

void TStringGrid::resize(int cols, int rows)
{
    std::vector<std::string> cells(static_cast<std::size_t>(cols) * static_cast<std::size_t>(rows));
    for (int r = 0; r < rows && r < m_rows; ++r)
        for (int c = 0; c < cols && c < m_cols; ++c)
            cells[static_cast<std::size_t>(r) * cols + c] =
                std::move(m_cells[static_cast<std::size_t>(r) * m_cols + c]);
    m_cells = std::move(cells);
    m_cols = cols;
    m_rows = rows;
}

std::string &TStringGrid::Cells(int col, int row)
{
    return m_cells.at(static_cast<std::size_t>(row) * m_cols + col);
}

const std::string &TStringGrid::Cells(int col, int row) const
{
    return m_cells.at(static_cast<std::size_t>(row) * m_cols + col);
}

void TTokenList::Add(const std::string &Text, const TTokenInfo &Info)
{
    m_tokens.push_back({Text, Info});
}

void TTokenList::Clear()
{
    m_tokens.clear();
}

void TTokenList::ShowInGrid(TStringGrid &Grid) const
{
    if (Grid.ColCount() < 3)
        Grid.SetColCount(3);
    Grid.SetRowCount(Count() + 1);
    Grid.Cells(0, 0) = "Token Type";
    Grid.Cells(1, 0) = "Token Ref.";
    Grid.Cells(2, 0) = "Token Value";
    for (int i = 0; i < Count(); ++i) {
        const TTokenInfo &info = Objects(i);
        Grid.Cells(0, i + 1) = info.Kind < 5 ? TokenKindNames[info.Kind] : "";
        Grid.Cells(1, i + 1) = std::to_string(info.Ref);
        Grid.Cells(2, i + 1) = Strings(i);
    }
}

int CharClass(unsigned char Ch)
{
    return kCharClasses.classes[Ch];
}

bool Tokenize(std::string_view Text, TTokenList &Tokens, std::size_t &ErrorPos)
{
    Tokens.Clear();
    std::uint8_t pendingKind = tkUnknown;
    std::string pending;
    std::uint8_t state = 0;
    bool result = true;
    std::size_t pos = 0;

    auto flush = [&] {
        if (pendingKind == tkString)
            Tokens.Add(pending, TTokenInfo{pendingKind, 0});
        else if (pendingKind != tkUnknown)
            Tokens.Add(TrimBlanks(pending), TTokenInfo{pendingKind, 0});
    };
    auto start = [&](std::uint8_t kind, std::string text) {
        flush();
        pendingKind = kind;
        pending = std::move(text);
    };

    while (state != kStateDone && state != kStateFailed) {
        ErrorPos = pos;
        // Past the end reads as the terminating NUL, which every state leaves for 10 or 11.
        const char ch = pos < Text.size() ? Text[pos] : '\0';
        const int cls = CharClass(static_cast<unsigned char>(ch));
        const std::uint8_t next = kNextState[state * kClassCount + cls];
        ++pos;
        switch (kAction[state * kStateCount + next]) {
        case aStartIdent: start(tkIdent, std::string(1, ch)); break;
        case aStartString: start(tkString, std::string()); break;
        case aStartNumber: start(tkNumber, std::string(1, ch)); break;
        case aStartOperator: start(tkOperator, std::string(1, ch)); break;
        case aAppend: pending += ch; break;
        case aFlush: flush(); break;
        case aFail: result = false; break;
        default: break;
        }
        state = next;
    }
    return result;
}

bool IsAllBlanks(std::string_view S)
{
    for (char c : S)
        if (c != ' ')
            return false;
    return true;
}

double ParseMoneyText(std::string_view S)
{
    std::string copy;
    copy.reserve(S.size());
    for (char c : S) {
        if (c == '$' || c == ',')
            continue;
        copy += c == 'O' ? '0' : c;
    }
    // Trimmed like the run-time library trims: every code up to and including the space.
    std::size_t b = 0;
    std::size_t e = copy.size();
    while (b < e && static_cast<unsigned char>(copy[b]) <= ' ')
        ++b;
    while (e > b && static_cast<unsigned char>(copy[e - 1]) <= ' ')
        --e;
    if (b == e)
        return 0.0;
    return textToFloat(std::string_view(copy).substr(b, e - b));
}

}  // namespace forms
