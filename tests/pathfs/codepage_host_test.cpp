// The POSIX host's code page: the codeset names that select CP932, and the iconv conversion.
#include "platform/posix/PosixCodePage.h"
#include "shell/lnk/LnkReader.h"
#include "text/CodePage.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstring>

// Checks how the host turns a codeset name, the locale or a shortcut setting into a code page, and
// how text converts once CP932 is selected. The active page and the shortcut page are separate
// process-wide settings, so the last two tests end by putting back 932 and UTF-8 for whatever runs
// next.
TEST(PosixCodePage, ShiftJisFamilyCodesetsSelectCp932)
{
    // Case and the choice of '-' or '_' make no difference; EUC-JP, an empty name and null all
    // fall back to UTF-8.
    struct {
        const char* codeset;
        int want;
    } cases[] = {
        {"SHIFT_JIS", CodePage_CP932}, {"Shift_JIS", CodePage_CP932}, {"SJIS", CodePage_CP932},
        {"CP932", CodePage_CP932},     {"WINDOWS-31J", CodePage_CP932}, {"MS932", CodePage_CP932},
        {"shift-jis", CodePage_CP932}, {"SHIFT_JISX0213", CodePage_CP932}, {"UTF-8", CodePage_UTF8},
        {"EUC-JP", CodePage_UTF8},     {"ANSI_X3.4-1968", CodePage_UTF8}, {"", CodePage_UTF8},
        {nullptr, CodePage_UTF8},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PosixCodePage_forCodeset(c.codeset), c.want) << (c.codeset ? c.codeset : "(null)");
}

TEST(PosixCodePage, StartUpFollowsTheLocale)
{
    // The suites run under LC_ALL=C.UTF-8.
    EXPECT_EQ(PosixHost_selectCodePage(), CodePage_UTF8);
    EXPECT_EQ(CodePage_active(), CodePage_UTF8);
    std::setlocale(LC_ALL, "C");
}

TEST(PosixCodePage, ShortcutCodePageSettingNamesWindows932Or1252)
{
    // Each recognised name starts from the other page, so the switch shows. Empty and null count
    // as known, while "1251" returns false.
    struct {
        const char* setting;
        int before;
        bool known;
        int after; // empty and unknown settings leave what was there
    } cases[] = {
        {"1252", 932, true, 1252},         {"932", 1252, true, 932},  {"windows-1252", 932, true, 1252},
        {"cp932", 1252, true, 932},        {"CP1252", 932, true, 1252}, {"", 1252, true, 1252},
        {nullptr, 1252, true, 1252},       {"1251", 1252, false, 1252}, {"utf-8", 932, false, 932},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting ? c.setting : "(null)");
        Lnk_setForeignCodePage(c.before);
        EXPECT_EQ(PosixHost_selectShortcutCodePage(c.setting), c.known);
        EXPECT_EQ(Lnk_foreignCodePage(), c.after);
    }
    Lnk_setForeignCodePage(932);
}

TEST(PosixCodePage, Cp932RoundTripsThroughIconv)
{
    CodePage_setConverter(PosixCodePage_converter());
    CodePage_select(CodePage_CP932);
    char sjis[32], back[32];
    // The count includes the terminating NUL: 3 + 6 + 1 + 2 bytes, plus 1. Both ソ (83 5C) and 表
    // (95 5C) end in the backslash's byte, so a bytewise path split would cut them.
    ASSERT_EQ(CodePage_fromUtf8("C:\\ソフト\\表", sjis, sizeof sjis), 13);
    EXPECT_STREQ(sjis, "C:\\\x83\x5C\x83\x74\x83\x67\\\x95\x5C");
    ASSERT_EQ(CodePage_toUtf8(sjis, back, sizeof back), int(std::strlen("C:\\ソフト\\表")) + 1);
    EXPECT_STREQ(back, "C:\\ソフト\\表");
    EXPECT_EQ(CodePage_fromUtf8("\xF0\x9F\x98\x80", sjis, sizeof sjis), 0); // no CP932 form
    EXPECT_EQ(CodePage_toUtf8("\x83", back, sizeof back), 0);               // a lone lead byte
    // Three characters need 7 bytes with the NUL; the result is 0, not a shortened text.
    EXPECT_EQ(CodePage_fromUtf8("ソフト", sjis, 4), 0);                      // no room
    CodePage_select(CodePage_UTF8);
}
