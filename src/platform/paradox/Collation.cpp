#include "platform/paradox/Collation_p.h"

#include <array>
#include <cstring>
#include <strings.h>

#include "platform/paradox/Error.h"

namespace paradox::detail {

namespace {

// Primary weight of a cp1252 byte in the international order: accents and case dropped.
std::array<std::uint8_t, 256> makeWeights()
{
    std::array<std::uint8_t, 256> w{};
    for (int i = 0; i < 256; ++i)
        w[std::size_t(i)] = std::uint8_t(i);
    for (int c = 'a'; c <= 'z'; ++c)
        w[std::size_t(c)] = std::uint8_t(c - 32);
    const char *groups[] = {
        "A\xC0\xC1\xC2\xC3\xC4\xC5\xE0\xE1\xE2\xE3\xE4\xE5", "C\xC7\xE7", "E\xC8\xC9\xCA\xCB\xE8\xE9\xEA\xEB",
        "I\xCC\xCD\xCE\xCF\xEC\xED\xEE\xEF", "N\xD1\xF1", "O\xD2\xD3\xD4\xD5\xD6\xD8\xF2\xF3\xF4\xF5\xF6\xF8",
        "U\xD9\xDA\xDB\xDC\xF9\xFA\xFB\xFC", "Y\xDD\xFD\xFF\x9F", "S\x8A\x9A", "Z\x8E\x9E",
    };
    for (const char *g : groups)
        for (const char *p = g + 1; *p; ++p)
            w[static_cast<unsigned char>(*p)] = static_cast<std::uint8_t>(g[0]);
    return w;
}

const std::array<std::uint8_t, 256> kWeights = makeWeights();

int compareIntl(const std::uint8_t *a, const std::uint8_t *b, int n)
{
    for (int i = 0; i < n; ++i) {
        const int wa = kWeights[a[i]], wb = kWeights[b[i]];
        if (wa != wb)
            return wa < wb ? -1 : 1;
        if (a[i] == 0)
            break;
    }
    const int c = std::memcmp(a, b, std::size_t(n));
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

} // namespace

Collation collationFor(const std::string &name, const std::string &file)
{
    if (name.empty() || ::strcasecmp(name.c_str(), "ascii") == 0)
        return Collation::Bytes;
    if (::strcasecmp(name.c_str(), "ANSIINTL") == 0 || ::strcasecmp(name.c_str(), "intl") == 0)
        return Collation::International;
    throw Error(Error::Kind::Unsupported, file, "cannot keep keys in sort order \"" + name + "\"");
}

std::uint8_t foldCaseByte(std::uint8_t c)
{
    if (c >= 'a' && c <= 'z')
        return std::uint8_t(c - 32);
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7)
        return std::uint8_t(c - 32);
    if (c == 0x9A || c == 0x9C || c == 0x9E)
        return std::uint8_t(c - 16);
    if (c == 0xFF)
        return 0x9F;
    return c;
}

int compareKeys(const std::vector<Field> &fields, int keyCount, Collation collation, const std::uint8_t *a,
                const std::uint8_t *b, int foldCount)
{
    int pos = 0;
    for (int i = 0; i < keyCount; ++i) {
        const Field &f = fields[std::size_t(i)];
        int c = 0;
        if (f.type == FieldType::Alpha && i < foldCount) {
            for (int k = 0; k < f.size && c == 0; ++k) {
                const int x = collation == Collation::International ? kWeights[a[pos + k]] : foldCaseByte(a[pos + k]);
                const int y = collation == Collation::International ? kWeights[b[pos + k]] : foldCaseByte(b[pos + k]);
                c = x - y;
            }
        } else if (f.type == FieldType::Alpha && collation == Collation::International)
            c = compareIntl(a + pos, b + pos, f.size);
        else
            c = std::memcmp(a + pos, b + pos, std::size_t(f.size));
        if (c != 0)
            return c < 0 ? -1 : 1;
        pos += f.size;
    }
    return 0;
}

} // namespace paradox::detail
