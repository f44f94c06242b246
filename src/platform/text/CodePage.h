// Bytes of a Windows code page (single-byte, double-byte or UTF-8) to Unicode, fed one byte at a
// time as a reader meets them, through the C library's converters. Documents from other programs
// name their code page (RTF: \ansicpg, a font's \fcharset); cp1252 is the fallback for any code
// page the converters do not know, and decodes exactly as text::cp1252ToUnicode.
#pragma once

#include <QString>

#include <memory>

namespace text {

class CodePageDecoder {
public:
    // A code page the converters do not know decodes as cp1252.
    explicit CodePageDecoder(int codePage);
    ~CodePageDecoder();
    CodePageDecoder(const CodePageDecoder &) = delete;
    CodePageDecoder &operator=(const CodePageDecoder &) = delete;

    // The code page the bytes are decoded with (1252 when the asked one is unknown).
    int codePage() const;
    // Appends to `out` what the byte completes: nothing after a lead byte, the character once its
    // trail byte comes. A byte or sequence the code page leaves undefined gives U+FFFD.
    void put(unsigned char byte, QString &out);
    // A lead byte still waiting for its trail byte becomes U+FFFD.
    void finish(QString &out);
    bool pending() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// Whether the converters know the code page.
bool codePageKnown(int codePage);

// The code page of an RTF/Windows font character set (\fcharset), or 0 for the ANSI and default
// sets, which follow the document's code page, and for sets that name none.
int codePageOfCharset(int charset);

}  // namespace text
