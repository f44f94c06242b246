// Small byte-wise text helpers for cp1252 text where only the ASCII letters and blanks count:
// keys, codes and names compared the way the tables store them.
#pragma once

#include <string>
#include <string_view>

namespace text {

// `c` made A..Z when it is a..z; every other byte, accented letters included, stays as it is.
inline char upperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// `s` with a..z made A..Z; every other byte, accented letters included, stays as it is.
inline std::string upperAscii(std::string_view s)
{
    std::string out(s);
    for (char &c : out)
        c = upperAscii(c);
    return out;
}

// `s` without leading and trailing blanks, tabs and line breaks.
inline std::string trimmed(std::string_view s)
{
    constexpr std::string_view kBlanks = " \t\r\n";
    const auto begin = s.find_first_not_of(kBlanks);
    if (begin == std::string_view::npos)
        return {};
    return std::string(s.substr(begin, s.find_last_not_of(kBlanks) - begin + 1));
}

// `s` without leading and trailing blanks and tabs.
inline std::string_view trimBlanks(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

}  // namespace text
