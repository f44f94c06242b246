#include "platform/text/Cp1252.h"

#include <gtest/gtest.h>

TEST(Cp1252, EveryByteRoundTripsThroughUtf8AndQString)
{
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    EXPECT_EQ(text::utf8ToCp1252(text::cp1252ToUtf8(all)), all);
    EXPECT_EQ(text::fromQString(text::toQString(all)), all);
}

TEST(Cp1252, KnownMappings)
{
    struct Case { unsigned char byte; char32_t cp; };
    const Case cases[] = {
        {0x41, U'A'}, {0x80, 0x20AC}, {0x92, 0x2019}, {0x96, 0x2013}, {0x9F, 0x0178},
        {0xA0, 0x00A0}, {0xE9, 0x00E9}, {0xFF, 0x00FF},
        // undefined in cp1252: kept as the C1 control of the same value
        {0x81, 0x0081}, {0x8D, 0x008D}, {0x8F, 0x008F}, {0x90, 0x0090}, {0x9D, 0x009D},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(text::cp1252ToUnicode(c.byte), c.cp) << int(c.byte);
        EXPECT_EQ(static_cast<unsigned char>(text::unicodeToCp1252(c.cp)), c.byte) << int(c.byte);
    }
}

TEST(Cp1252, UnmappableAndBrokenUtf8BecomeQuestionMarks)
{
    EXPECT_EQ(text::utf8ToCp1252("\xE4\xB8\xAD"), "?");       // a CJK character
    EXPECT_EQ(text::utf8ToCp1252("a\xC3"), "a?");             // cut sequence
    EXPECT_EQ(text::utf8ToCp1252("\xFF" "b"), "?b");          // invalid lead byte
    EXPECT_EQ(text::utf8ToCp1252("caf\xC3\xA9 \xE2\x82\xAC"), "caf\xE9 \x80");
}

TEST(Cp1252, UpperCaseMatchesUnicodeWhereCp1252HasTheCapital)
{
    for (int b = 0; b < 256; ++b) {
        const char32_t upper = QChar::toUpper(text::cp1252ToUnicode(static_cast<unsigned char>(b)));
        const char mapped = text::unicodeToCp1252(upper);
        const unsigned char want = mapped == '?' && upper != U'?' ? static_cast<unsigned char>(b)
                                                                  : static_cast<unsigned char>(mapped);
        EXPECT_EQ(text::upperCp1252(static_cast<unsigned char>(b)), want) << b;
    }
    EXPECT_EQ(text::upperCp1252("abc \xE9\x9A\xFF"), "ABC \xC9\x8A\x9F");
}
