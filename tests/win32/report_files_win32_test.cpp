// The run report's and the rules file's file steps on Windows (clihost/win32/CliWin32Report.h,
// CliWin32UserFile.h), on the files themselves: an append keeps what was there and adds the run
// whole, a run's own file never goes over a name already there, and a name another user could
// have pointed elsewhere (a hard link; a reparse point, which Wine 8 cannot make) is refused with
// its reason and both names keep their bytes; a rules file is read while another reader holds it,
// and a pipe is refused rather than waited on.
#include "clihost/win32/CliWin32Report.h"
#include "clihost/win32/CliWin32UserFile.h"
#include "platform/win32/Win32CodePage.h"
#include "tests/win32/TempFolder.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace {
struct ReportFiles : ::testing::Test {
    void SetUp() override { Win32Host_selectCodePage(); }
    TempFolder dir;
};
} // namespace

TEST_F(ReportFiles, AnAppendAddsTheRunWholeAndARunsOwnFileNeverGoesOverAName)
{
    const std::string report = dir.file("report.jsonl");
    std::string why;
    ASSERT_TRUE(CliWin32Report_append(report, "{\"run\":1}\n", &why)) << why;
    ASSERT_TRUE(CliWin32Report_append(report, "{\"run\":2}\n{\"run\":2}\n", &why)) << why;
    EXPECT_EQ(TempFolder::readFile(report), "{\"run\":1}\n{\"run\":2}\n{\"run\":2}\n");

    ASSERT_TRUE(CliWin32Report_create(dir.path(), "PC_user_1.jsonl", "{\"run\":3}\n", &why)) << why;
    EXPECT_EQ(TempFolder::readFile(dir.file("PC_user_1.jsonl")), "{\"run\":3}\n");
    EXPECT_FALSE(CliWin32Report_create(dir.path(), "PC_user_1.jsonl", "{\"run\":4}\n", &why));
    EXPECT_NE(why.find("cannot create"), std::string::npos) << why;
    EXPECT_EQ(TempFolder::readFile(dir.file("PC_user_1.jsonl")), "{\"run\":3}\n");
    EXPECT_TRUE(CliWin32Report_isFolder(dir.path()));
    EXPECT_FALSE(CliWin32Report_isFolder(report));
}

TEST_F(ReportFiles, AReportNameHardLinkedToAnotherFileIsRefusedAndBothKeepTheirBytes)
{
    const std::string victim = dir.file("victim.txt"), planted = dir.file("report.jsonl");
    TempFolder::writeFile(victim, "someone else's\n");
    ASSERT_TRUE(CreateHardLinkW(wpath(planted).c_str(), wpath(victim).c_str(), nullptr));
    std::string why;
    EXPECT_FALSE(CliWin32Report_append(planted, "{\"run\":1}\n", &why));
    EXPECT_NE(why.find("other hard links"), std::string::npos) << why;
    EXPECT_EQ(TempFolder::readFile(victim), "someone else's\n");
}

TEST_F(ReportFiles, ARulesFileIsReadBesideAnotherReaderAndAPipeIsRefused)
{
    const std::string rules = dir.file("rules.txt");
    TempFolder::writeFile(rules, "X:\\old\tY:\\new\n");
    HANDLE other = CreateFileW(wpath(rules).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(other, INVALID_HANDLE_VALUE);
    std::vector<uint8_t> bytes;
    CliRefusal why;
    EXPECT_TRUE(CliWin32UserFile_read(rules, 1 << 20, &bytes, &why)) << why.reason << ": " << why.detail;
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "X:\\old\tY:\\new\n");
    CloseHandle(other);
    EXPECT_FALSE(CliWin32UserFile_read(rules, 4, &bytes, &why));
    EXPECT_EQ(why.reason, "too large for a shortcut");

    const std::wstring pipeName = L"\\\\.\\pipe\\pathmend-rules-" + std::to_wstring(GetCurrentProcessId());
    HANDLE pipe = CreateNamedPipeW(pipeName.c_str(), PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE, 1, 0, 0, 0, nullptr);
    ASSERT_NE(pipe, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(CliWin32UserFile_read(Win32Text_narrow(pipeName), 1 << 20, &bytes, &why)); // would wait for ever
    EXPECT_EQ(why.reason, "not a regular file");
    CloseHandle(pipe);
}

TEST_F(ReportFiles, ASuggestedRulesFileIsWrittenWholeOverTheOldOne)
{
    const std::string rules = dir.file("rules.txt");
    std::string why;
    ASSERT_TRUE(CliWin32UserFile_write(rules, "# first\n", &why)) << why;
    EXPECT_EQ(TempFolder::readFile(rules), "# first\n");
    ASSERT_TRUE(CliWin32UserFile_write(rules, "# second\nX:\\a\tY:\\b\n", &why)) << why;
    EXPECT_EQ(TempFolder::readFile(rules), "# second\nX:\\a\tY:\\b\n");
    TempFolder::setAttributes(rules, FILE_ATTRIBUTE_READONLY);
    EXPECT_FALSE(CliWin32UserFile_write(rules, "# third\n", &why));
    EXPECT_EQ(TempFolder::readFile(rules), "# second\nX:\\a\tY:\\b\n");
    TempFolder::setAttributes(rules, FILE_ATTRIBUTE_NORMAL);
}
