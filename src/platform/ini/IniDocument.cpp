/*
 * Keeps an INI file as a list of parsed lines. setText splits the text and parse classifies each
 * line; findSection and findEntry turn names into indexes into m_lines. The editing calls change,
 * insert or erase only the lines concerned, and text() joins every raw line back with CR LF.
 * Lookups and edits go through the first section and first entry of a name, so a later duplicate
 * is reached only by removeSection, sectionNames and nothing else.
 */
#include "platform/ini/IniDocument.h"

#include "platform/ini/IniError.h"
#include "platform/text/Ascii.h"
#include "platform/text/Cp1252.h"

#include <algorithm>

namespace ini {
namespace {

// Used by setValue to refuse any name or value that would split one line into several.
bool hasLineBreak(std::string_view s)
{
    return s.find_first_of("\r\n") != std::string_view::npos;
}

}  // namespace

// Compares byte by byte after cp1252 upper-casing, so names of different byte length never match.
bool sameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (text::upperCp1252(static_cast<unsigned char>(a[i])) != text::upperCp1252(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Classifies one line and keeps its raw text; anything that is not a section header or a key=value
// entry stays Other.
IniDocument::Line IniDocument::parse(std::string_view raw)
{
    Line line;
    line.raw = std::string(raw);
    const std::string_view t = text::trimBlanks(raw);
    if (t.empty() || t.front() == ';')
        return line;
    if (t.front() == '[') {
        // The last ']' closes the name, so "[ Sec ] x" is the section "Sec"; "[Sec" without any
        // ']' stays Other.
        const size_t close = t.rfind(']');
        if (close != std::string_view::npos) {
            line.kind = Kind::Section;
            line.name = std::string(text::trimBlanks(t.substr(1, close - 1)));
        }
        return line;
    }
    // The first '=' splits, so "a=b=c" is the key "a" with the value "b=c"; "=c" has an empty key
    // and stays Other.
    const size_t eq = t.find('=');
    if (eq == std::string_view::npos)
        return line;
    const std::string_view key = text::trimBlanks(t.substr(0, eq));
    if (key.empty())
        return line;
    line.kind = Kind::Entry;
    line.name = std::string(key);
    line.value = std::string(text::trimBlanks(t.substr(eq + 1)));
    return line;
}

// Replaces all lines. A CR LF pair ends one line, and a lone CR or LF ends one too, so "a\r\n\nb"
// gives "a", an empty line and "b". A break at the very end adds no empty last line, and empty
// text gives no lines.
void IniDocument::setText(std::string_view text)
{
    m_lines.clear();
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string_view::npos) {
            m_lines.push_back(parse(text.substr(pos)));
            break;
        }
        m_lines.push_back(parse(text.substr(pos, end - pos)));
        pos = end + 1;
        if (text[end] == '\r' && pos < text.size() && text[pos] == '\n')
            ++pos;
    }
}

// Each line, the last included, gets CR LF, so text read without a final break gains one on the
// way out.
std::string IniDocument::text() const
{
    std::string out;
    for (const Line& line : m_lines) {
        out += line.raw;
        out += "\r\n";
    }
    return out;
}

// end is the index of the next section header of any name, or the line count; later sections of
// the same name are not looked at.
bool IniDocument::findSection(std::string_view section, size_t& header, size_t& end) const
{
    const std::string_view want = text::trimBlanks(section);
    for (size_t i = 0; i < m_lines.size(); ++i) {
        if (m_lines[i].kind == Kind::Section && sameName(m_lines[i].name, want)) {
            header = i;
            end = i + 1;
            while (end < m_lines.size() && m_lines[end].kind != Kind::Section)
                ++end;
            return true;
        }
    }
    return false;
}

// Searches for the key only between the header and the end of the first matching section.
std::optional<size_t> IniDocument::findEntry(std::string_view section, std::string_view key) const
{
    size_t header = 0, end = 0;
    if (!findSection(section, header, end))
        return std::nullopt;
    const std::string_view want = text::trimBlanks(key);
    for (size_t i = header + 1; i < end; ++i)
        if (m_lines[i].kind == Kind::Entry && sameName(m_lines[i].name, want))
            return i;
    return std::nullopt;
}

std::optional<std::string> IniDocument::value(std::string_view section, std::string_view key) const
{
    if (const auto i = findEntry(section, key))
        return m_lines[*i].value;
    return std::nullopt;
}

void IniDocument::setValue(std::string_view section, std::string_view key, std::string_view value)
{
    const std::string_view s = text::trimBlanks(section);
    const std::string_view k = text::trimBlanks(key);
    // Written raw, a line break would split the line and plant lines of its own.
    if (hasLineBreak(s) || hasLineBreak(k) || hasLineBreak(value))
        throw IniError("INI names and values cannot hold line breaks: [" + std::string(s) + "] "
                       + std::string(k));
    // A key starting with ';' or '[' would read back as a comment or a header, and one holding '='
    // would split at the wrong place.
    if (k.empty() || k.find('=') != std::string_view::npos || k.front() == ';'
        || k.front() == '[')
        throw IniError("Not a valid INI key: \"" + std::string(k) + "\"");
    if (s.find(']') != std::string_view::npos)
        throw IniError("Not a valid INI section name: \"" + std::string(s) + "\"");

    if (const auto i = findEntry(s, k)) {
        Line& line = m_lines[*i];
        // The stored value is trimmed while the raw line keeps the value exactly as given; the key
        // keeps its spelling from the file.
        line.value = std::string(text::trimBlanks(value));
        line.raw = line.name + "=" + std::string(value);
        return;
    }
    // Built through parse so that kind, name and value agree with how the line will read back.
    Line entry = parse(std::string(k) + "=" + std::string(value));
    size_t header = 0, end = 0;
    if (findSection(s, header, end)) {
        // New entries go after the section's last entry, or right after the header when it has
        // none, so trailing comments and blank lines stay below them.
        size_t at = header + 1;
        for (size_t i = header + 1; i < end; ++i)
            if (m_lines[i].kind == Kind::Entry)
                at = i + 1;
        m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(at), std::move(entry));
        return;
    }
    // A blank line separates a new section from a non-blank last line; then the header and the
    // entry are appended.
    if (!m_lines.empty() && !text::trimBlanks(m_lines.back().raw).empty())
        m_lines.push_back(parse(""));
    m_lines.push_back(parse("[" + std::string(s) + "]"));
    m_lines.push_back(std::move(entry));
}

bool IniDocument::removeKey(std::string_view section, std::string_view key)
{
    const auto i = findEntry(section, key);
    if (!i)
        return false;
    m_lines.erase(m_lines.begin() + static_cast<std::ptrdiff_t>(*i));
    return true;
}

bool IniDocument::removeSection(std::string_view section)
{
    bool removed = false;
    size_t header = 0, end = 0;
    // findSection finds only the first section of a name, so the loop erases from header up to the
    // next header until none is left.
    while (findSection(section, header, end)) {
        m_lines.erase(m_lines.begin() + static_cast<std::ptrdiff_t>(header),
                      m_lines.begin() + static_cast<std::ptrdiff_t>(end));
        removed = true;
    }
    return removed;
}

std::vector<std::string> IniDocument::sectionNames() const
{
    std::vector<std::string> names;
    for (const Line& line : m_lines) {
        if (line.kind != Kind::Section)
            continue;
        // Linear search over the names kept so far; the first spelling of a name wins.
        const bool seen = std::any_of(names.begin(), names.end(),
                                      [&](const std::string& n) { return sameName(n, line.name); });
        if (!seen)
            names.push_back(line.name);
    }
    return names;
}

std::vector<std::string> IniDocument::keys(std::string_view section) const
{
    std::vector<std::string> out;
    size_t header = 0, end = 0;
    if (findSection(section, header, end))
        for (size_t i = header + 1; i < end; ++i)
            if (m_lines[i].kind == Kind::Entry)
                out.push_back(m_lines[i].name);
    return out;
}

std::vector<std::string> IniDocument::keyValues(std::string_view section) const
{
    std::vector<std::string> out;
    size_t header = 0, end = 0;
    if (findSection(section, header, end))
        for (size_t i = header + 1; i < end; ++i)
            if (m_lines[i].kind == Kind::Entry)
                out.push_back(m_lines[i].name + "=" + m_lines[i].value);
    return out;
}

}  // namespace ini
