// The scanner of fill-in form expressions such as 'Date: ' & GET('Date of loss'), and the text
// helpers the interpreter shares with it. The scanner is table driven: every character falls in
// one of 13 classes, a next-state table moves the scanner and an action table says what each
// move does to the pending token. It never throws; a failed scan returns false with the place.
// Texts are cp1252 bytes. Not thread-safe beyond what plain values are.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "estimate/TextHelpers.h"
#include <vector>

namespace forms {

// Token kinds as stored in TTokenInfo::Kind.
enum : std::uint8_t {
    tkString = 0,     // quoted text, quotes removed, '' read as one quote
    tkNumber = 1,     // digits with an optional leading $ and points; commas dropped
    tkIdent = 2,      // a word, single blanks allowed between its parts
    tkOperator = 3,   // & * + - / , ( )
    tkUnknown = 4,    // nothing pending; never stored
};

// Names of the kinds, indexed by kind, for the diagnostic dump.
extern const char *const TokenKindNames[5];

struct TTokenInfo {
    std::uint8_t Kind = tkUnknown;
    std::int32_t Ref = 0;   // always 0 from the scanner; only shown in the dump
};

// The two-dimensional text grid the token dump writes into: a diagnostic view with no window.
class TStringGrid {
public:
    int RowCount() const { return m_rows; }
    int ColCount() const { return m_cols; }
    void SetRowCount(int rows);
    void SetColCount(int cols);
    // Requires: 0 <= col < ColCount(), 0 <= row < RowCount().
    std::string &Cells(int col, int row);
    const std::string &Cells(int col, int row) const;

private:
    void resize(int cols, int rows);
    int m_cols = 5;
    int m_rows = 5;
    std::vector<std::string> m_cells = std::vector<std::string>(25);
};

// The tokens of one expression in text order: each token's text with its kind record.
class TTokenList {
public:
    // Copies Info; the list owns its records.
    void Add(const std::string &Text, const TTokenInfo &Info);
    void Clear();
    int Count() const { return static_cast<int>(m_tokens.size()); }
    // Requires: 0 <= i < Count().
    const std::string &Strings(int i) const { return m_tokens[static_cast<std::size_t>(i)].text; }
    const TTokenInfo &Objects(int i) const { return m_tokens[static_cast<std::size_t>(i)].info; }
    std::uint8_t Kind(int i) const { return Objects(i).Kind; }

    // Row 0 holds the headings; row i + 1 the kind name, Ref and text of token i.
    void ShowInGrid(TStringGrid &Grid) const;

private:
    struct Token {
        std::string text;
        TTokenInfo info;
    };
    std::vector<Token> m_tokens;
};

// Class 0..12 of one character of an expression.
int CharClass(unsigned char Ch);

// Scans Text into Tokens (cleared first). Text ends at its first NUL or at its end, whichever
// comes first. ErrorPos receives the 0-based index of the last character examined (the end
// counts as one character). Returns false when a step of the scan failed; the tokens read up
// to then stay in the list.
bool Tokenize(std::string_view Text, TTokenList &Tokens, std::size_t &ErrorPos);

// Remove space characters (code 32 only) from the start, the end, or both.
using estimate::TrimLeadingBlanks;
using estimate::TrimTrailingBlanks;
using estimate::TrimBlanks;
// True when S is empty or holds only spaces (code 32).
bool IsAllBlanks(std::string_view S);

// The run-time library's conversion error: text that is not a number.
class EConvertError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads an amount a user typed: $ and , are ignored, a capital O is read as 0, an empty text is
// 0. The decimal separator is always the point. Throws EConvertError on anything else.
double ParseMoneyText(std::string_view S);

}  // namespace forms
