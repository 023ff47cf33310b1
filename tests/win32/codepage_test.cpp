// The host's code page: UTF-8 inside whatever the system's ANSI code page, which decides only how
// shortcuts' ANSI text is read; and CP932 converted strictly by the system's tables, so that no
// unmappable character becomes a look-alike.
#include "platform/win32/Win32CodePage.h"
#include "shell/lnk/LnkReader.h"
#include "text/CodePage.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>

// UTF-8 inside on every system; the system's ANSI code page only says how the codec reads the
// ANSI text of shortcuts: CP932 as the system's own, 1252 as a guess to confirm, others CP932.
TEST(Win32CodePage, Utf8InsideOnEverySystemAndTheShortcutsAnsiTextInTheSystems)
{
    const struct {
        unsigned acp;
        bool systemCp932;
        int foreign;
    } cases[] = {{932, true, 932}, {1252, false, 1252}, {65001, false, 932}, {936, false, 932}};
    for (const auto& c : cases) {
        CodePage_select(CodePage_CP932);
        EXPECT_EQ(Win32Host_selectCodePageFor(c.acp), CodePage_UTF8) << c.acp;
        EXPECT_EQ(CodePage_active(), CodePage_UTF8) << c.acp;
        EXPECT_EQ(Lnk_systemCp932(), c.systemCp932) << c.acp;
        EXPECT_EQ(Lnk_foreignCodePage(), c.foreign) << c.acp;
    }
    EXPECT_EQ(Win32Host_selectCodePage(), CodePage_UTF8);
    EXPECT_EQ(Lnk_systemCp932(), GetACP() == 932);
    Lnk_setSystemCp932(false);
    Lnk_setForeignCodePage(932);
}

// The test script names the ANSI code page its locale should give Wine (932 for ja_JP).
TEST(Win32CodePage, SystemGivesTheExpectedAnsiCodePage)
{
    const char* expected = std::getenv("PM_EXPECT_ACP");
    if (!expected || !*expected)
        GTEST_SKIP() << "PM_EXPECT_ACP not set";
    EXPECT_EQ(GetACP(), unsigned(std::atoi(expected)));
}

TEST(Win32CodePage, Cp932ConvertsBothWaysAndRefusesWhatHasNoMapping)
{
    CodePage_Converter* c = Win32CodePage_converter();
    // 表 has the trail byte 0x5C; ｴ is a half-width katakana, one byte.
    const char cp932[] = "\x95\x5C\xB4\\a";
    char16_t wide[8];
    ASSERT_EQ(c->cp932ToUtf16(cp932, 5, wide, 8), 4);
    EXPECT_EQ(std::u16string(wide, 4), u"表ｴ\\a");
    char back[8];
    ASSERT_EQ(c->utf16ToCp932(u"表ｴ\\a", 4, back, 8), 5);
    EXPECT_EQ(std::string(back, 5), std::string(cp932, 5));

    EXPECT_EQ(c->utf16ToCp932(u"ü", 1, back, 8), -1) << "no best-fit 'u'";
    EXPECT_EQ(c->utf16ToCp932(u"测", 1, back, 8), -1);
    EXPECT_EQ(c->cp932ToUtf16("\x81", 1, wide, 8), -1) << "a lone lead byte";
    EXPECT_EQ(c->cp932ToUtf16("abc", 3, wide, 2), -1) << "no room";
}
