/*
 * Converts between bytes and base64 text. Encoding walks the source in blocks of whole three-byte
 * groups and turns each group into four alphabet characters, with "=" fill after the final bytes.
 * Decoding maps each character through a 256-entry table built at compile time from the alphabet.
 * It skips anything outside the alphabet and collects 6-bit values into groups that carry across
 * blocks. The string-returning functions are thin wrappers that append to an empty string.
 */
#include "forms/Base64.h"

#include <array>

namespace forms {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Every byte outside the alphabet maps to -1, which the decoder skips; each of the 64 alphabet
// characters maps to its position.
constexpr std::array<signed char, 256> decodeTable()
{
    std::array<signed char, 256> t{};
    for (auto &v : t)
        v = -1;
    for (int i = 0; i < 64; ++i)
        t[static_cast<unsigned char>(kAlphabet[i])] = static_cast<signed char>(i);
    return t;
}

constexpr std::array<signed char, 256> kDecode = decodeTable();

void encodeBlock(std::string_view in, std::string &out)
{
    std::size_t i = 0;
    // Each group of three bytes forms a 24-bit value that is split into four 6-bit indices,
    // highest bits first.
    for (; i + 3 <= in.size(); i += 3) {
        const unsigned v = unsigned(static_cast<unsigned char>(in[i])) << 16
                         | unsigned(static_cast<unsigned char>(in[i + 1])) << 8
                         | unsigned(static_cast<unsigned char>(in[i + 2]));
        out.push_back(kAlphabet[(v >> 18) & 63]);
        out.push_back(kAlphabet[(v >> 12) & 63]);
        out.push_back(kAlphabet[(v >> 6) & 63]);
        out.push_back(kAlphabet[v & 63]);
    }
    // One or two leftover bytes are zero-filled on the right. Two bytes give three characters and
    // "=", one byte gives two characters and "=="; five bytes therefore encode to eight
    // characters.
    const std::size_t rest = in.size() - i;
    if (rest == 0)
        return;
    unsigned v = unsigned(static_cast<unsigned char>(in[i])) << 16;
    if (rest == 2)
        v |= unsigned(static_cast<unsigned char>(in[i + 1])) << 8;
    out.push_back(kAlphabet[(v >> 18) & 63]);
    out.push_back(kAlphabet[(v >> 12) & 63]);
    if (rest == 2) {
        out.push_back(kAlphabet[(v >> 6) & 63]);
        out.push_back('=');
    } else {
        out.append("==");
    }
}

}  // namespace

void EncodeBase64Stream(std::string_view Source, std::string &Dest)
{
    // (size + 2) / 3 * 4 is the exact encoded length: 5 bytes reserve 8 characters.
    Dest.reserve(Dest.size() + (Source.size() + 2) / 3 * 4);
    // kBase64EncodeBlock is a multiple of three, so only the last block can end in a partial group
    // and fill appears only at the very end.
    for (std::size_t at = 0; at < Source.size(); at += kBase64EncodeBlock)
        encodeBlock(Source.substr(at, kBase64EncodeBlock), Dest);
}

void DecodeBase64Stream(std::string_view Source, std::string &Dest)
{
    // The unfinished group carries over from one block of text to the next.
    unsigned group = 0;
    int have = 0;
    Dest.reserve(Dest.size() + Source.size() / 4 * 3);
    // Block size does not matter to decoding, because group and have carry over between blocks.
    for (std::size_t at = 0; at < Source.size(); at += kBase64DecodeBlock) {
        for (const char c : Source.substr(at, kBase64DecodeBlock)) {
            const int v = kDecode[static_cast<unsigned char>(c)];
            if (v < 0)
                continue;
            group = group << 6 | unsigned(v);
            if (++have == 4) {
                Dest.push_back(char((group >> 16) & 0xFF));
                Dest.push_back(char((group >> 8) & 0xFF));
                Dest.push_back(char(group & 0xFF));
                group = 0;
                have = 0;
            }
        }
    }
    // A trailing group of three characters holds 18 bits and gives two bytes; two characters give
    // one byte; a single leftover character gives none.
    if (have == 3) {
        group <<= 6;
        Dest.push_back(char((group >> 16) & 0xFF));
        Dest.push_back(char((group >> 8) & 0xFF));
    } else if (have == 2) {
        group <<= 12;
        Dest.push_back(char((group >> 16) & 0xFF));
    }
}

std::string EncodeBase64(std::string_view Source)
{
    std::string out;
    EncodeBase64Stream(Source, out);
    return out;
}

std::string DecodeBase64(std::string_view Source)
{
    std::string out;
    DecodeBase64Stream(Source, out);
    return out;
}

}  // namespace forms
