// Any bytes parse as INI text; writing the text back and reading it again gives the same
// sections, keys and values; a write changes only its own key.
#include "platform/ini/IniDocument.h"
#include "platform/ini/IniError.h"
#include "platform/text/Ascii.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void check(bool ok)
{
    if (!ok)
        std::abort();
}

void checkSame(const ini::IniDocument& a, const ini::IniDocument& b)
{
    check(a.sectionNames() == b.sectionNames());
    for (const std::string& s : a.sectionNames())
        check(a.keyValues(s) == b.keyValues(s));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    // The last line (up to 64 bytes) names a section, key and value to write.
    const size_t cut = bytes.size() > 64 ? bytes.size() - 64 : 0;
    const std::string text = bytes.substr(0, cut);
    const std::string cmd = bytes.substr(cut);

    ini::IniDocument doc(text);
    ini::IniDocument again(doc.text());
    checkSame(doc, again);

    const size_t a = cmd.find('\x01'), b = cmd.find('\x02');
    if (a == std::string::npos || b == std::string::npos || b < a)
        return 0;
    const std::string section = cmd.substr(0, a), key = cmd.substr(a + 1, b - a - 1),
                      value = cmd.substr(b + 1);
    const auto sectionsBefore = doc.sectionNames();
    try {
        doc.setValue(section, key, value);
    } catch (const ini::IniError&) {
        checkSame(doc, again);   // a refused write changes nothing
        return 0;
    }
    const auto read = doc.value(section, key);
    check(read.has_value());
    ini::IniDocument reread(doc.text());
    checkSame(doc, reread);
    // Every other section reads as before; names are trimmed as the document trims them.
    for (const std::string& s : sectionsBefore)
        if (!ini::sameName(s, text::trimBlanks(section)))
            check(doc.keyValues(s) == again.keyValues(s));
    return 0;
}
