// Texts at the system boundary, in both inner code pages: exact where a path goes in, '?' for a
// character the code page has no form for on the way out, U+FFFD for a shown text's broken
// bytes, and cuts only between characters; and the file system's searches, whose names each
// name their own file.
#include "pathfs/FileSys.h"
#include "platform/win32/Win32CodePage.h"
#include "platform/win32/Win32FileSys.h"
#include "platform/win32/Win32Text.h"
#include "tests/win32/TempFolder.h"
#include "text/CodePage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cwchar>
#include <string>
#include <vector>

namespace {
class Win32TextIn : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        CodePage_setConverter(Win32CodePage_converter());
        CodePage_select(GetParam());
    }
    void TearDown() override { CodePage_select(CodePage_UTF8); }
    static bool cp932() { return GetParam() == CodePage_CP932; }
};
} // namespace

TEST_P(Win32TextIn, ConvertsExactlyOrMarksWhatHasNoForm)
{
    const std::string hyo = cp932() ? "\x95\x5C" : "\xE8\xA1\xA8"; // 表
    const struct {
        const wchar_t* wide;
        std::string narrowCp932, narrowUtf8;
    } out[] = {
        {L"C:\\表\\a", "C:\\\x95\x5C\\a", "C:\\\xE8\xA1\xA8\\a"},
        {L"测.txt", "?.txt", "\xE6\xB5\x8B.txt"},
        {L"x\U0001F600y", "x?y", "x\xF0\x9F\x98\x80y"},  // a surrogate pair is one character
        {L"\xD800z", "?z", "?z"},                         // a lone surrogate has no form at all
    };
    for (const auto& c : out)
        EXPECT_EQ(Win32Text_narrow(c.wide, std::wcslen(c.wide)), cp932() ? c.narrowCp932 : c.narrowUtf8);

    std::wstring w;
    EXPECT_TRUE(Win32Text_path(("C:\\" + hyo + "\\a").c_str(), &w));
    EXPECT_EQ(w, L"C:\\表\\a");
    const char* broken = cp932() ? "a\x81" : "a\xFF";
    EXPECT_FALSE(Win32Text_path(broken, &w)) << "a path that does not convert names no file";
    EXPECT_EQ(Win32Text_wide(broken), L"a\xFFFD");
    EXPECT_EQ(Win32Text_wide(("[" + hyo + "]").c_str()), L"[表]");
}

TEST_P(Win32TextIn, CutsOnlyBetweenCharactersAndRefusesWhatDoesNotFit)
{
    const std::string s = Win32Text_narrow(L"a表b", 3);
    const size_t hyo = cp932() ? 2 : 3;
    EXPECT_EQ(Win32Text_wholeChars(s, 1), 1u);
    EXPECT_EQ(Win32Text_wholeChars(s, hyo), 1u) << "never half of 表";
    EXPECT_EQ(Win32Text_wholeChars(s, 1 + hyo), 1 + hyo);
    EXPECT_EQ(Win32Text_wholeChars(s, 99), s.size());

    char buf[4] = "old";
    EXPECT_FALSE(Win32Text_narrowInto(L"a表b", buf, int(s.size())));
    EXPECT_STREQ(buf, "old");
    char room[8];
    ASSERT_TRUE(Win32Text_narrowInto(L"a表b", room, sizeof room));
    EXPECT_EQ(std::string(room), s);
}

// A name listed through the file system: as it is where the code page can spell it; where it
// cannot, by a short name of the same file or not at all, never by a name of another file.
TEST_P(Win32TextIn, SearchGivesNamesThatNameTheirOwnFileOrNone)
{
    TempFolder dir;
    const std::wstring folder = wpath(dir.path());
    ASSERT_NE(folder, L"<not convertible>");
    TempFolder::writeFile(dir.path() + "\\" + Win32Text_narrow(L"表.txt", 5), "a");
    HANDLE h = CreateFileW((folder + L"\\测.txt").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    CloseHandle(h);
    FileSys* fs = Win32FileSys_get();
    FileSys_FindData fd;
    std::vector<std::string> names;
    int32_t search = fs->findFirst((dir.path() + "\\*.txt").c_str(), &fd);
    ASSERT_NE(search, -1);
    do
        names.push_back(fd.name);
    while (fs->findNext(search, &fd) == 0);
    fs->findClose(search);
    const std::string hyo = Win32Text_narrow(L"表.txt", 5), ce = "\xE6\xB5\x8B.txt";
    EXPECT_NE(std::find(names.begin(), names.end(), hyo), names.end());
    EXPECT_EQ(std::find(names.begin(), names.end(), ce) != names.end(), !cp932());
    EXPECT_LE(names.size(), 2u);
    for (const std::string& n : names) {
        EXPECT_EQ(n.find('?'), std::string::npos) << n;
        EXPECT_EQ(fs->access((dir.path() + "\\" + n).c_str()), 0) << n << " names a file";
    }
    FileSys_Stat st;
    ASSERT_EQ(fs->stat((dir.path() + "\\" + hyo).c_str(), &st), 0);
    EXPECT_EQ(st.mode & FileSys_ModeFile, unsigned(FileSys_ModeFile));
    EXPECT_EQ(st.size, 1u);
}

INSTANTIATE_TEST_SUITE_P(CodePages, Win32TextIn, ::testing::Values(int(CodePage_CP932), int(CodePage_UTF8)),
                         [](const ::testing::TestParamInfo<int>& p) { return p.param == CodePage_CP932 ? "CP932" : "UTF8"; });
