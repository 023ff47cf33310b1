// Shell helpers: the Explorer command line, the API-error text, the documents folder's failure
// path and the browser's pass-through, over a recording platform.
#include "shell/WinX.h"
#include "tests/errors/Recorder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {
// Answers the shell helpers from fields a test sets beforehand, and keeps what startExplorer was
// given so that the test can compare it afterwards.
struct FakeShell final : WinX_ShellPlatform {
    const char* windir = "C:\\WINDOWS";
    long personalStatus = 0;
    std::string personal = "C:\\Users\\u\\Documents";
    std::string startedLine, startedFolder;
    std::string chosen;
    bool confirm = true;

    bool browseFolder(void*, const char* title, char* folder) override
    {
        EXPECT_STREQ(title, "ショートカットが入っているフォルダ");
        if (!confirm)
            return false;
        // With chosen empty the buffer stays as the caller filled it, like a user who confirms the
        // folder offered at the start.
        if (!chosen.empty())
            std::strcpy(folder, chosen.c_str());
        return true;
    }
    long personalFolder(char* buf, int cap) override
    {
        std::snprintf(buf, size_t(cap), "%s", personal.c_str());
        return personalStatus;
    }
    // Only windir has a value; other names give null, as an unset variable does.
    const char* getEnv(const char* name) override { return std::strcmp(name, "windir") == 0 ? windir : nullptr; }
    int startExplorer(const char* line, const char* folder) override
    {
        startedLine = line;
        startedFolder = folder;
        // The Explorer test expects this same number back from WinX_openExplorer, which shows that
        // the platform's result is passed on.
        return 33;
    }
    void formatMessage(long status, char* buf, int cap) override
    {
        // The line break at the end is deliberate: the expected error bodies have it before ",
        // allcode".
        const char* text = status == 2 ? "The system cannot find the file specified.\r\n" : "Access is denied.\r\n";
        std::snprintf(buf, size_t(cap), "%s", text);
    }
};

struct WinxTest : testing::Test {
    Framework fw;
    FakeShell shell;
    void SetUp() override { WinX_setShellPlatform(&shell); }
    // The platform is set by address, so it is taken out again before the fixture and its shell
    // member go away.
    void TearDown() override { WinX_setShellPlatform(nullptr); }
};
} // namespace

TEST_F(WinxTest, ExplorerCommandLineQuotesTheFolderWhole)
{
    // An empty folder still gets its pair of quotes, and a folder with a space stays one quoted
    // argument.
    struct {
        const char* folder;
        const char* line;
    } cases[] = {
        {"", "C:\\WINDOWS\\explorer.exe /e,\"\""},
        {"C:\\My Documents\\ソフト", "C:\\WINDOWS\\explorer.exe /e,\"C:\\My Documents\\ソフト\""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WinX_openExplorer(c.folder), 33);
        EXPECT_EQ(shell.startedLine, c.line);
        EXPECT_EQ(shell.startedFolder, c.folder);
    }
}

TEST_F(WinxTest, ApiErrorAppendsAllcodeFacilityAndCode)
{
    // allcode is the whole status in eight hex digits, and the other two numbers are parts of it:
    // 0x80070005 has 7 in the facility bits of its upper half and 5 in its lower 16 bits.
    struct {
        long status;
        const char* body;
    } cases[] = {
        {2, "API Error : The system cannot find the file specified.\r\n, allcode = 00000002 (Facility=0, Code=2) in caller.c(77)"},
        {long(0x80070005ul), "API Error : Access is denied.\r\n, allcode = 80070005 (Facility=7, Code=5) in caller.c(77)"},
    };
    for (const auto& c : cases) {
        // Starting at 0 makes a call that raises nothing fail the check for 991.
        int code = 0;
        std::string body;
        TryStack_guardCatch(
            &Errors_tryStack, "t", 1, [&] { WinX_raiseApiError(c.status, "caller.c", 77); },
            [&](Errors_Msg& m) {
                code = m.code;
                body = m.body;
            });
        EXPECT_EQ(code, 991);
        EXPECT_EQ(body, c.body);
    }
}

TEST_F(WinxTest, PersonalFolderOrApiErrorWithItsStatus)
{
    EXPECT_STREQ(WinX_getPersonalFolder(), "C:\\Users\\u\\Documents");
    // The fake still fills in the folder name, so the raise has to come from the status alone.
    shell.personalStatus = 2;
    std::string line;
    TryStack_guardCatch(&Errors_tryStack, "t", 1, [] { WinX_getPersonalFolder(); },
                        [&](Errors_Msg& m) { line = m.text; });
    // The expected text stops at "Winx(", before the source line number, so moving code in that
    // source does not break the test.
    EXPECT_NE(line.find("code = 991, WinX_Err_API_Error, API Error : The system cannot find the file specified.\r\n, "
                        "allcode = 00000002 (Facility=0, Code=2) in Winx("),
              std::string::npos)
        << line;
}

TEST_F(WinxTest, BrowseAnswersChosenFolderOrCancel)
{
    char folder[260] = "C:\\Users\\u\\Documents";
    EXPECT_TRUE(WinX_browseFolder(nullptr, "ショートカットが入っているフォルダ", folder));
    EXPECT_STREQ(folder, "C:\\Users\\u\\Documents");
    // Cancelling must come back as false even though the buffer already holds a usable folder.
    shell.confirm = false;
    EXPECT_FALSE(WinX_browseFolder(nullptr, "ショートカットが入っているフォルダ", folder));
}
