// Small text helpers shared across the estimate calculations and the prints: the blank test,
// blank trimming, the folder of a database alias and the number in a money text.
// Texts are cp1252 bytes.
#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace estimate {

// Text that is not a number where one is required. Callers that accept user input catch it.
class ConvertError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// True when Text is empty or holds only blanks, tabs, carriage returns and line feeds.
// Other white space (a non-breaking space, a form feed) is text.
bool IsBlank(std::string_view Text);

// Remove leading, trailing, or both, blanks (character 32 only: tabs and line ends stay).
std::string TrimLeadingBlanks(std::string_view Text);
std::string TrimTrailingBlanks(std::string_view Text);
std::string TrimBlanks(std::string_view Text);

// What the database session knows of an alias: its parameter lines ("PATH=..."), in order.
// It throws the session's own error for an alias it does not know. An empty function stands
// for "no session".
using AliasParamsLookup = std::function<std::vector<std::string>(std::string_view aliasName)>;

// The rest (at most 255 characters) of the first parameter line of the alias that begins with
// "PATH=", as written: neither upper-cased nor cached. Empty without a session or when no
// line begins so. An unknown alias lets the session's error through.
std::string AliasPathOf(const AliasParamsLookup& session, std::string_view AliasName);

// The number in a money text: "(1,234.50)" and "$1,234.50)" are -1234.5. Characters of code
// 32 and below are dropped, then "$", "," and the parentheses; a capital letter O reads as the
// digit 0 (a common typing slip). An empty rest is 0. A parenthesis anywhere makes the value
// negative. Throws ConvertError when the rest is not a decimal number.
double ParseMoney(std::string_view Text);

}  // namespace estimate
