// ASCII case as every name comparison of the program relies on it: exactly A-Z and a-z fold,
// and no other byte or UTF-16 unit changes, above all not the neighbours one bit away (@ [ `
// {), nor Latin-1 letters (á 0xE1 would become Á 0xC1 under a bit trick), nor full-width
// letters. The expectations are spelt out here, not computed with the helpers' own rule.
#include "text/TextAscii.h"

#include <gtest/gtest.h>

#include <string>

namespace {
const std::string kUpper = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
const std::string kLower = "abcdefghijklmnopqrstuvwxyz";

// What a byte becomes upper-cased, from the two alphabets above.
char expectedUpper(char c)
{
    const size_t at = kLower.find(c);
    return at == std::string::npos ? c : kUpper[at];
}

char expectedLower(char c)
{
    const size_t at = kUpper.find(c);
    return at == std::string::npos ? c : kLower[at];
}
} // namespace

TEST(TextAscii, EveryByteFoldsOnlyWhenItIsAnAsciiLetter)
{
    for (int v = 0; v < 256; ++v) {
        const char c = char(v);
        const bool letter = kUpper.find(c) != std::string::npos || kLower.find(c) != std::string::npos;
        EXPECT_EQ(TextAscii_isLetter(c), letter) << v;
        EXPECT_EQ(TextAscii_toUpper(c), expectedUpper(c)) << v;
        EXPECT_EQ(TextAscii_toLower(c), expectedLower(c)) << v;
        EXPECT_EQ(TextAscii_isLetter(char16_t(v)), letter) << v;
        EXPECT_EQ(TextAscii_toUpper(char16_t(v)), char16_t(static_cast<unsigned char>(expectedUpper(c)))) << v;
        EXPECT_EQ(TextAscii_toLower(char16_t(v)), char16_t(static_cast<unsigned char>(expectedLower(c)))) << v;
    }
}

TEST(TextAscii, WideUnitsBeyondAsciiKeepTheirCase)
{
    // Several of them have an ASCII letter as their low byte (U+0161 š, U+0171 ű, U+0141 Ł,
    // U+FF41 full-width a), which a fold of the low byte alone would change.
    const char16_t units[] = {0x00E1, 0x0161, 0x0171, 0x0141, 0x0441, 0xFF41, 0xFF21, 0x3042, 0xD83D};
    for (char16_t c : units) {
        EXPECT_EQ(TextAscii_toUpper(c), c) << int(c);
        EXPECT_EQ(TextAscii_toLower(c), c) << int(c);
        EXPECT_FALSE(TextAscii_isLetter(c)) << int(c);
    }
}

TEST(TextAscii, FoldedComparisonOfWholeTexts)
{
    struct Case {
        std::string a, b;
        bool equal;
    } cases[] = {
        {"C:\\Links\\A.lnk", "c:\\LINKS\\a.LNK", true},
        {"FileSrv", "filesrv", true},
        {"", "", true},
        {"abc", "abcd", false},    // a prefix is not the text
        {"a@", "A`", false},       // 0x40 and 0x60 differ only in the case bit
        {"[x]", "{X}", false},     // so do [ and {
        {"\xE1", "\xC1", false},   // Latin-1 á and Á are not ASCII
        {"\x83\x41", "\x83\x61", true}, // unit by unit: keeping ア and ヂ apart is the scanner's job
        {std::string("a\0b", 3), std::string("A\0B", 3), true},
        {std::string("a\0b", 3), "a", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TextAscii_equalFolded(c.a, c.b), c.equal) << c.a << " / " << c.b;
        EXPECT_EQ(TextAscii_equalFolded(c.b, c.a), c.equal) << c.b << " / " << c.a;
    }
    EXPECT_TRUE(TextAscii_equalFolded(std::u16string(u"\\\\Srv\\Share"), std::u16string(u"\\\\SRV\\share")));
    EXPECT_FALSE(TextAscii_equalFolded(std::u16string(u"\uFF53rv"), std::u16string(u"\uFF33RV"))); // full-width s/S
    EXPECT_FALSE(TextAscii_equalFolded(std::u16string(u"\u00E9"), std::u16string(u"\u00C9")));     // é/É
    EXPECT_FALSE(TextAscii_equalFolded(std::u16string(u"ab"), std::u16string(u"AB\0", 3)));
}

TEST(TextAscii, UpperLeavesEveryOtherByte)
{
    EXPECT_EQ(TextAscii_upper("srv-01.example_x@[`{]"), "SRV-01.EXAMPLE_X@[`{]");
    EXPECT_EQ(TextAscii_upper("c:/\xE3\x81\x82/\x83\x61"), "C:/\xE3\x81\x82/\x83\x41");
    EXPECT_EQ(TextAscii_upper(std::string("a\0b", 3)), std::string("A\0B", 3));
    EXPECT_EQ(TextAscii_upper(""), "");
}
