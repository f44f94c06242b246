#include "platform/db/SqlText_p.h"

#include "platform/db/TableSource.h"

namespace db::sql {

namespace {

bool isWordChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'
           || c == '$' || (unsigned char)c >= 0x80;
}

bool isOneOf(std::string_view word, std::initializer_list<std::string_view> words)
{
    for (auto w : words) {
        if (sameNameNoCase(word, w))
            return true;
    }
    return false;
}

} // namespace

std::string quoteName(std::string_view name)
{
    std::string out = "\"";
    for (char c : name) {
        out += c;
        if (c == '"')
            out += '"';
    }
    return out + "\"";
}

PreparedText prepareText(std::string_view s)
{
    PreparedText out;
    bool expectTable = false;
    bool inFrom = false;
    std::vector<bool> fromStack;
    std::size_t i = 0;
    auto copyQuoted = [&](char close) {
        const std::size_t start = i++;
        while (i < s.size()) {
            if (s[i] == close) {
                if (close != ']' && i + 1 < s.size() && s[i + 1] == close) {
                    i += 2;
                    continue;
                }
                ++i;
                break;
            }
            ++i;
        }
        out.sql.append(s.substr(start, i - start));
    };
    while (i < s.size()) {
        const char c = s[i];
        if (c == '\'' ) {
            copyQuoted('\'');
            expectTable = false;
        } else if (c == '"' || c == '[' || c == '`') {
            copyQuoted(c == '[' ? ']' : c);
            expectTable = false;
        } else if (c == '-' && i + 1 < s.size() && s[i + 1] == '-') {
            const std::size_t end = s.find('\n', i);
            const std::size_t stop = end == std::string_view::npos ? s.size() : end;
            out.sql.append(s.substr(i, stop - i));
            i = stop;
        } else if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
            const std::size_t end = s.find("*/", i + 2);
            const std::size_t stop = end == std::string_view::npos ? s.size() : end + 2;
            out.sql.append(s.substr(i, stop - i));
            i = stop;
        } else if (c == ':' && i + 1 < s.size() && isWordChar(s[i + 1])) {
            std::size_t j = i + 1;
            while (j < s.size() && isWordChar(s[j]))
                ++j;
            if (j < s.size() && s[j] == ':') {   // :ALIAS:table
                std::size_t k = j + 1;
                while (k < s.size() && (isWordChar(s[k]) || s[k] == '.'))
                    ++k;
                out.sql += quoteName(s.substr(i, k - i));
                i = k;
            } else {
                out.params.emplace_back(s.substr(i + 1, j - i - 1));
                out.sql.append(s.substr(i, j - i));
                i = j;
            }
            expectTable = false;
        } else if (isWordChar(c) && !(c >= '0' && c <= '9')) {
            std::size_t j = i;
            while (j < s.size() && isWordChar(s[j]))
                ++j;
            const std::string_view word = s.substr(i, j - i);
            if (expectTable) {
                expectTable = false;
                // name.db, where SQLite would read "name" as a schema
                if (j + 3 <= s.size() && s[j] == '.' && sameNameNoCase(s.substr(j + 1, 2), "db")
                    && (j + 3 == s.size() || (!isWordChar(s[j + 3]) && s[j + 3] != '.'))) {
                    out.sql += quoteName(s.substr(i, j + 3 - i));
                    i = j + 3;
                    continue;
                }
            } else if (isOneOf(word, {"from"})) {
                expectTable = inFrom = true;
            } else if (isOneOf(word, {"join", "update", "into"})) {
                expectTable = true;
            } else if (isOneOf(word, {"where", "group", "order", "having", "limit", "union",
                                      "except", "intersect", "on", "using", "set", "values",
                                      "select", "window"})) {
                inFrom = false;
            }
            out.sql.append(word);
            i = j;
        } else {
            if (c == ',' && inFrom)
                expectTable = true;
            else if (c == '(') {
                fromStack.push_back(inFrom);
                inFrom = false;
            } else if (c == ')' && !fromStack.empty()) {
                inFrom = fromStack.back();
                fromStack.pop_back();
            }
            if (c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != ',')
                expectTable = false;
            out.sql += c;
            ++i;
        }
    }
    return out;
}

} // namespace db::sql
