// The host's code page: chosen from the system's ANSI code page, and CP932 converted strictly
// by the system's tables, so that no unmappable character becomes a look-alike.
#include "platform/win32/Win32CodePage.h"
#include "shell/lnk/LnkReader.h"
#include "text/CodePage.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>

TEST(Win32CodePage, SelectionFollowsTheAnsiCodePage)
{
    EXPECT_EQ(Win32CodePage_forAnsiCodePage(932), CodePage_CP932);
    EXPECT_EQ(Win32CodePage_forAnsiCodePage(65001), CodePage_UTF8);
    EXPECT_EQ(Win32CodePage_forAnsiCodePage(1252), CodePage_UTF8);
    int selected = Win32Host_selectCodePage();
    EXPECT_EQ(selected, GetACP() == 932 ? CodePage_CP932 : CodePage_UTF8);
    EXPECT_EQ(CodePage_active(), selected);
    EXPECT_EQ(Lnk_foreignCodePage(), GetACP() == 1252 ? 1252 : 932) << "shortcuts' ANSI text in the system's own";
    CodePage_select(CodePage_UTF8);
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
