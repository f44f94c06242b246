// Windows code page 1252 <-> Unicode. Tables, INI files and report texts hold cp1252 bytes;
// convert only where text meets the screen, a PDF or a file name.
//
// The five byte values cp1252 leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1
// control characters of the same value, as Windows does, so every byte round-trips.
#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace text {

// Unicode code point of one cp1252 byte.
char32_t cp1252ToUnicode(unsigned char byte);

// cp1252 byte for a code point, or '?' when cp1252 has none.
char unicodeToCp1252(char32_t codePoint);

std::string cp1252ToUtf8(std::string_view cp1252);
// Invalid UTF-8 sequences and characters outside cp1252 become '?'.
std::string utf8ToCp1252(std::string_view utf8);

QString toQString(std::string_view cp1252);
std::string fromQString(const QString& s);

// Upper case of every cp1252 letter (accented ones, s and z caron, oe and y diaeresis
// included), so names typed with accents match in any case.
unsigned char upperCp1252(unsigned char c);
std::string upperCp1252(std::string_view s);

}  // namespace text
