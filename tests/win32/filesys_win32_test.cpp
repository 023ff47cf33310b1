// The path modules on the Windows host's file system with CP932 names whose last byte is a
// trail byte 0x5C, the byte of `\` (表, ソ, 能, 予定表, 十, 一覧表), or 0x7C, the byte of `|` (ポ):
// each such folder is a folder with or without a separator after it, a file in it exists and is
// no folder, and the flat search and the nested walk find that file under its own name.
#include "pathfs/NestFind.h"
#include "pathfs/FileX.h"
#include "platform/win32/Win32CodePage.h"
#include "platform/win32/Win32FileSys.h"
#include "tests/errors/Recorder.h"
#include "tests/win32/TempFolder.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {
std::wstring wideOf(const char* utf8)
{
    wchar_t buf[MAX_PATH];
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8, -1, buf, MAX_PATH);
    return n > 0 ? std::wstring(buf, size_t(n - 1)) : std::wstring();
}

std::string cp932Of(const char* utf8)
{
    char buf[MAX_PATH];
    return CodePage_fromUtf8(utf8, buf, sizeof buf) ? std::string(buf) : std::string("<unconverted>");
}
} // namespace

TEST(Win32FileSys, FoldersWhoseNamesEndInTrailBytes5CAnd7C)
{
    if (GetACP() != 932)
        GTEST_SKIP() << "the ANSI code page is " << GetACP() << ", not 932";
    Framework fw;
    Win32Host_selectCodePage();
    Win32FileSys_install();
    TempFolder dir;
    const std::wstring wideDir = wideOf(dir.path().c_str());
    for (const char* name : {"表", "ソ", "能", "予定表", "十", "一覧表", "ポ"}) {
        SCOPED_TRACE(name);
        const std::wstring wideFolder = wideDir + L"\\" + wideOf(name);
        ASSERT_TRUE(CreateDirectoryW(wideFolder.c_str(), nullptr));
        HANDLE h = CreateFileW((wideFolder + L"\\a.lnk").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        CloseHandle(h);

        const std::string folder = dir.file(cp932Of(name));
        EXPECT_TRUE(FileX_isFolder(folder.c_str()));
        EXPECT_TRUE(FileX_isFolder((folder + "\\").c_str()));
        EXPECT_TRUE(FileX_exists((folder + "\\a.lnk").c_str()));
        EXPECT_FALSE(FileX_isFolder((folder + "\\a.lnk").c_str()));

        std::set<std::string> flat;
        FileX_Find find;
        FileX_findFirst(&find, folder.c_str());
        while (FileX_findNext(&find) == 0)
            flat.insert(find.data.name);
        FileX_findClose(&find);
        EXPECT_EQ(flat, (std::set<std::string>{".", "..", "a.lnk"}));

        std::set<std::string> walked;
        NestFind_Walker w;
        NestFind_open(&w, folder.c_str(), 0);
        while (NestFind_next(&w))
            walked.insert(NestFind_getPath(&w));
        NestFind_close(&w);
        EXPECT_EQ(walked, std::set<std::string>{folder + "\\a.lnk"});
    }
    CodePage_select(CodePage_UTF8);
}
