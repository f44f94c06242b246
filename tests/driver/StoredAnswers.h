// How a form item stores the answers of its input fields, for tests that build items.
#pragma once

#include <initializer_list>
#include <string>

namespace uploadtest {

inline const std::string kCrLf = "\r\n";

// Stored answers of a form item: one per input field, separated by a backslash and a break.
inline std::string answers(std::initializer_list<std::string> values)
{
    std::string text;
    for (const auto &v : values) {
        if (!text.empty())
            text += "\\" + kCrLf;
        text += v;
    }
    return text;
}

}  // namespace uploadtest
