#include "platform/text/CodePage.h"

#include "platform/text/Cp1252.h"

#include <QtEndian>

#include <iconv.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <string>

namespace text {
namespace {

// The converter's name for a Windows code page number, or "" when there is none.
std::string iconvName(int cp)
{
    switch (cp) {
    case 1361: return "JOHAB";
    case 10000: return "MACINTOSH";
    case 10007: return "MAC-CYRILLIC";
    case 10029: return "MAC-CENTRALEUROPE";
    case 20866: return "KOI8-R";
    case 21866: return "KOI8-U";
    case 65001: return "UTF-8";
    default: break;
    }
    if (cp >= 28591 && cp <= 28599) return "ISO-8859-" + std::to_string(cp - 28590);
    if ((cp >= 437 && cp <= 869) || cp == 874 || cp == 932 || cp == 936 || cp == 949 || cp == 950
        || (cp >= 1250 && cp <= 1258))
        return "CP" + std::to_string(cp);
    return {};
}

constexpr char16_t kLead = 0xFFFF;   // table mark: the byte starts a longer sequence
constexpr char16_t kUndefined = 0xFFFE;

iconv_t openConverter(int cp)
{
    const std::string name = iconvName(cp);
    if (name.empty()) return iconv_t(-1);
    return iconv_open("UTF-32LE", name.c_str());
}

}  // namespace

struct CodePageDecoder::Impl {
    int cp = 1252;
    iconv_t conv = iconv_t(-1);
    std::array<char16_t, 256> single{};   // a whole character, kLead or kUndefined
    char held[4] = {};
    int heldCount = 0;

    // Converts `n` bytes as one unit: 1 done (code points appended), 0 incomplete, -1 undefined.
    int convert(const char *bytes, std::size_t n, QString *out)
    {
        iconv(conv, nullptr, nullptr, nullptr, nullptr);   // a fresh shift state
        char *in = const_cast<char *>(bytes);
        char32_t buf[8];
        char *o = reinterpret_cast<char *>(buf);
        std::size_t inLeft = n, outLeft = sizeof buf;
        const std::size_t r = iconv(conv, &in, &inLeft, &o, &outLeft);
        if (r == std::size_t(-1) && errno == EINVAL) return 0;
        if (r == std::size_t(-1) || inLeft != 0) return -1;
        // Some converters (Hebrew, Vietnamese) hold a base letter back for a combining mark
        // that may follow; the unit ends here, so what they hold is let out.
        if (iconv(conv, nullptr, nullptr, &o, &outLeft) == std::size_t(-1)) return -1;
        if (out) {
            const std::size_t count = (sizeof buf - outLeft) / sizeof(char32_t);
            for (std::size_t i = 0; i < count; ++i) {
                const char32_t c = char32_t(qFromLittleEndian<quint32>(&buf[i]));
                if (c > 0xFFFF) {
                    out->append(QChar::highSurrogate(c));
                    out->append(QChar::lowSurrogate(c));
                } else {
                    out->append(QChar(char16_t(c)));
                }
            }
        }
        return 1;
    }
};

CodePageDecoder::CodePageDecoder(int codePage) : d(std::make_unique<Impl>())
{
    if (codePage != 1252) d->conv = openConverter(codePage);
    if (d->conv == iconv_t(-1)) {
        for (int b = 0; b < 256; ++b) d->single[std::size_t(b)] = char16_t(cp1252ToUnicode(static_cast<unsigned char>(b)));
        return;
    }
    d->cp = codePage;
    for (int b = 0; b < 256; ++b) {
        const char byte = static_cast<char>(b);
        QString s;
        const int r = d->convert(&byte, 1, &s);
        d->single[std::size_t(b)] = r == 0 ? kLead : r < 0 || s.size() != 1 ? kUndefined : s.at(0).unicode();
    }
}

CodePageDecoder::~CodePageDecoder()
{
    if (d->conv != iconv_t(-1)) iconv_close(d->conv);
}

int CodePageDecoder::codePage() const { return d->cp; }

bool CodePageDecoder::pending() const { return d->heldCount > 0; }

void CodePageDecoder::put(unsigned char byte, QString &out)
{
    if (d->heldCount == 0) {
        const char16_t c = d->single[byte];
        if (c == kUndefined) {
            out.append(QChar::ReplacementCharacter);
        } else if (c == kLead) {
            d->held[d->heldCount++] = static_cast<char>(byte);
        } else {
            out.append(QChar(c));
        }
        return;
    }
    d->held[d->heldCount++] = static_cast<char>(byte);
    const int r = d->convert(d->held, std::size_t(d->heldCount), &out);
    if (r > 0) {
        d->heldCount = 0;
    } else if (r < 0 || d->heldCount == int(sizeof d->held)) {
        // Not a character: the lead byte is undefined on its own, the bytes after it start over.
        out.append(QChar::ReplacementCharacter);
        const int rest = d->heldCount - 1;
        char again[4];
        std::copy(d->held + 1, d->held + d->heldCount, again);
        d->heldCount = 0;
        for (int i = 0; i < rest; ++i) put(static_cast<unsigned char>(again[i]), out);
    }
}

void CodePageDecoder::finish(QString &out)
{
    if (d->heldCount == 0) return;
    d->heldCount = 0;
    out.append(QChar::ReplacementCharacter);
}

bool codePageKnown(int codePage)
{
    if (codePage == 1252) return true;
    const iconv_t c = openConverter(codePage);
    if (c == iconv_t(-1)) return false;
    iconv_close(c);
    return true;
}

int codePageOfCharset(int charset)
{
    switch (charset) {
    case 77: return 10000;    // Mac
    case 128: return 932;     // Shift JIS
    case 129: return 949;     // Hangul
    case 130: return 1361;    // Johab
    case 134: return 936;     // GB2312
    case 136: return 950;     // Big5
    case 161: return 1253;    // Greek
    case 162: return 1254;    // Turkish
    case 163: return 1258;    // Vietnamese
    case 177: return 1255;    // Hebrew
    case 178: return 1256;    // Arabic
    case 186: return 1257;    // Baltic
    case 204: return 1251;    // Cyrillic
    case 222: return 874;     // Thai
    case 238: return 1250;    // Eastern European
    case 254: return 437;     // PC 437
    case 255: return 437;     // OEM
    case 2: return 1252;      // symbol: the bytes are glyph numbers, kept as they were
    default: return 0;        // ANSI, default and the rest
    }
}

}  // namespace text
