// The text of one INI file as Windows profile functions see it, kept line by line so that
// writing one value leaves every other line (comments, blank lines, garbage) as it was.
//
// Reading: "[name]" opens a section, "key=value" is an entry, everything else is ignored
// (lines before the first section, lines without "=", lines starting with ";"). Section and
// key names match without regard to case (cp1252 letters); names and values are trimmed of
// surrounding blanks and tabs, in the file and in every call (" Sec" is the section "Sec",
// written "[Sec]"); values are returned exactly as written otherwise, with no quoting or
// escaping. Of two sections or two keys of one name, the first wins.
// Text is cp1252 bytes; lines end in CR LF, LF or CR when read and in CR LF when written.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ini {

class IniDocument {
public:
    IniDocument() = default;
    explicit IniDocument(std::string_view text) { setText(text); }

    void setText(std::string_view text);
    // Every line followed by CR LF.
    std::string text() const;
    void clear() { m_lines.clear(); }

    std::optional<std::string> value(std::string_view section, std::string_view key) const;
    // Replaces the first entry of `key` in place (keeping the key's spelling on disk), or adds
    // it after the section's last entry, or adds the section at the end. Throws IniError when
    // a name or the value holds a line break, the key holds "=" or the section "]".
    void setValue(std::string_view section, std::string_view key, std::string_view value);
    // Removes the first entry of `key`; false when there is none.
    bool removeKey(std::string_view section, std::string_view key);
    // Removes every section of that name with all its lines; false when there is none.
    bool removeSection(std::string_view section);

    // Section names as first spelled, each once, in file order.
    std::vector<std::string> sectionNames() const;
    // The keys of the section in file order (duplicates included).
    std::vector<std::string> keys(std::string_view section) const;
    // "key=value" for each entry of the section in file order.
    std::vector<std::string> keyValues(std::string_view section) const;

private:
    enum class Kind { Section, Entry, Other };
    struct Line {
        Kind kind = Kind::Other;
        std::string raw;     // as read, for lines we never rewrite
        std::string name;    // section or key name, trimmed
        std::string value;   // entry value, trimmed
    };
    static Line parse(std::string_view raw);
    // [begin, end) of the first section of that name's entries; begin is the header index.
    bool findSection(std::string_view section, size_t& header, size_t& end) const;
    std::optional<size_t> findEntry(std::string_view section, std::string_view key) const;

    std::vector<Line> m_lines;
};

// Equality of names without regard to case, cp1252 letters included.
bool sameName(std::string_view a, std::string_view b);

}  // namespace ini
