// The retarget rule on one shortcut: which targets begin with the before text when both hold
// CP932 double-byte characters whose trail byte is an ASCII letter's, and the 259-byte limit of
// a new target (one byte more can never be written, and the shortcut stays as it was).
#include "FakeServices.h"
#include "app/PathmendRule.h"
#include "errors/Errors.h"
#include "pathfs/StrX.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#define A_ "\x83\x41" // ア: lead 83, trail 'A'
#define DI "\x83\x61" // ヂ: lead 83, trail 'a'

namespace {
struct Cp932 {
    Cp932() { CodePage_select(CodePage_CP932); }
    ~Cp932() { CodePage_select(CodePage_UTF8); }
};

TEST(RetargetRule, ASCIILettersFoldButDoubleByteCharactersMatchOnlyThemselves)
{
    Cp932 cp;
    struct Case {
        const char* target;
        const char* before;
        bool begins;
    };
    const Case cases[] = {
        {"C:\\" A_ "\\a.txt", "C:\\" A_, true},
        {"C:\\" DI "\\a.txt", "C:\\" A_, false},
        {"C:\\" A_ "\\a.txt", "C:\\" DI, false},
        {"C:\\\x83\x63", "C:\\\x83\x43", false}, // ツ is not イ
        {"C:\\\x83\x65", "C:\\\x83\x45", false}, // テ is not ウ
        {"C:\\\x83\x6A", "C:\\\x83\x4A", false}, // ニ is not カ
        {"C:\\\x83\x74", "C:\\\x83\x54", false}, // フ is not サ
        {"C:\\\x83\x78", "C:\\\x83\x58", false}, // ベ is not ス
        {"c:\\PROGRAM files\\x.exe", "C:\\Prog", true},
        {"C:\\" A_ "x\\a.txt", "c:\\" A_ "X", true},
        {"C:\\a", "C:\\a\\", false}, // a shorter target differs at its end
    };
    for (const Case& c : cases)
        EXPECT_EQ(Pathmend_targetBegins(c.target, c.before, int(std::strlen(c.before))), c.begins)
            << c.target << " | " << c.before;
}

// Every path exists, so only the length decides.
struct EverythingExists final : FileSys {
    int32_t findFirst(const char*, FileSys_FindData*) override { return -1; }
    int findNext(int32_t, FileSys_FindData*) override { return -1; }
    int findClose(int32_t) override { return 0; }
    int stat(const char*, FileSys_Stat*) override { return -1; }
    int access(const char*) override { return 0; }
    char* getcwd(char*, int) override { return nullptr; }
};

// Whole names: the before text must end where a name ends in the text, or end with a
// separator of its own; a CP932 trail byte 0x5C (表 95 5C) is no separator.
TEST(RetargetRule, WholeNamesMatchOnlyAtAComponentsEnd)
{
    Cp932 cp;
    struct Case {
        const char* text;
        const char* before;
        bool plain, whole;
    };
    const Case cases[] = {
        {"C:\\App\\a.exe", "C:\\App", true, true},
        {"C:\\Apps2\\a.exe", "C:\\App", true, false},
        {"C:\\App", "C:\\app", true, true},
        {"C:\\App/a.exe", "C:\\App", true, true},
        {"C:\\Apps2\\a.exe", "C:\\", true, true},
        {"C:\\App\\a.exe", "C:\\App\\", true, true},
        {"D:\\x", "D:", true, true},
        {"C:\\\x95\x5C\x8E\xA6\\a", "C:\\\x95\x5C", true, false}, // 表示 taken for 表
        {"C:\\\x95\x5C\\a", "C:\\\x95\x5C", true, true},
        {"C:\\Other\\a.exe", "C:\\App", false, false},
    };
    for (const Case& c : cases) {
        int len = int(std::strlen(c.before));
        EXPECT_EQ(Pathmend_beginsWith(c.text, c.before, len, false), c.plain) << c.text << " / " << c.before;
        EXPECT_EQ(Pathmend_beginsWith(c.text, c.before, len, true), c.whole) << c.text << " / " << c.before;
    }
}

TEST(RetargetRule, ANewTargetOfMoreThan259BytesCountsAsMissingAndIsNotWritten)
{
    Errors_resetForTests();
    FakeServices services;
    EverythingExists fs;
    FileSys_set(&fs);
    const std::string rest = "\\x.txt";
    for (int newLen : {258, 259, 260, 261}) {
        SCOPED_TRACE(newLen);
        const std::string after = "C:\\" + std::string(size_t(newLen) - 3 - rest.size(), 'n');
        const std::string oldTarget = "C:\\old" + rest;
        services.links.files[u"C:\\l.lnk"] = oldTarget;
        char newTarget[StrX_PathMax], read[StrX_PathMax];
        StrX_copy(newTarget, after.c_str(), sizeof newTarget);
        WinX_ShortcutLink link;
        WinX_openShortcutLink(&link);
        Pathmend_Request request;
        request.link = &link;
        request.shortcutPath = "C:\\l.lnk";
        request.before = "C:\\old";
        request.beforeLen = 6;
        request.newTarget = newTarget;
        request.afterLen = int(after.size());
        request.oldTarget = read;
        request.write = true;
        const Pathmend_Outcome got = Pathmend_retargetOne(request);
        WinX_closeShortcutLink(&link);
        if (newLen <= 259) {
            EXPECT_EQ(got, Pathmend_Changed);
            EXPECT_EQ(services.links.files[u"C:\\l.lnk"], after + rest);
        } else {
            EXPECT_EQ(got, Pathmend_Missing);
            EXPECT_EQ(services.links.files[u"C:\\l.lnk"], oldTarget);
        }
    }
    FileSys_set(nullptr);
    Errors_resetForTests();
}
} // namespace
