// The shell helpers on the Windows platform where Wine answers as Windows does: the system's
// own message texts behind an API error, the documents folder from the registry value
// "Personal" of the current user and error 991 when it is gone, and Explorer's command line
// (caught by the platform's hook, never started).
#include "errors/TryStack.h"
#include "platform/win32/Win32CodePage.h"
#include "platform/win32/Win32ShellPlatform.h"
#include "platform/win32/Win32Text.h"
#include "shell/WinX.h"
#include "tests/errors/Recorder.h"
#include "text/CodePage.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {
// Runs the WinX shell functions on the real Windows platform class and compares what they return
// or raise with values the tests get from Windows themselves. raisedBy turns a raised error into a
// plain code and text to compare. The tests change things that outlive them, namely a registry
// value of the current user, a static hook, the installed platform and the code page, so the
// fixture saves the registry value in SetUp and TearDown puts everything back.
const char kShellFolders[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

// Code 0 with an empty body means that nothing was raised, so a comparison with 991 then fails.
struct Raised {
    int code = 0;
    std::string body;
};
template <class F> Raised raisedBy(F body)
{
    Raised r;
    // The handler only copies the code and the text into r; the tests judge them after the guard
    // has ended.
    TryStack_guardCatch(&Errors_tryStack, "shellhelpers_win32_test", __LINE__, body, [&](Errors_Msg& m) {
        r.code = m.code;
        r.body = m.body;
    });
    return r;
}

// The system's own text for a status, fetched here independently of the platform class, in the
// program's code page (UTF-8 inside, whatever the system's ANSI one).
std::string systemText(DWORD status)
{
    wchar_t buf[256] = L"";
    const DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, status,
                                   LANG_USER_DEFAULT, buf, 256, nullptr);
    return Win32Text_narrow(buf, n);
}

class Win32ShellHelpers : public ::testing::Test {
protected:
    void SetUp() override
    {
        Win32Host_selectCodePage();
        WinX_setShellPlatform(&shell);
        // The prefix's own "Personal", put back when the test ends.
        HKEY key;
        // When the key or the value is missing, hadPersonal stays false, and TearDown deletes the
        // value rather than writing an empty one.
        if (RegOpenKeyExA(HKEY_CURRENT_USER, kShellFolders, 0, KEY_READ, &key) == ERROR_SUCCESS) {
            char buf[260];
            DWORD size = sizeof buf, type = 0;
            if (RegQueryValueExA(key, "Personal", nullptr, &type, reinterpret_cast<BYTE*>(buf), &size) == ERROR_SUCCESS) {
                // Takes the size the query returned, so a stored terminator is kept. The type is
                // kept too, since the value may be REG_EXPAND_SZ.
                saved.assign(buf, size);
                savedType = type;
                hadPersonal = true;
            }
            RegCloseKey(key);
        }
    }
    void TearDown() override
    {
        HKEY key;
        if (RegCreateKeyExA(HKEY_CURRENT_USER, kShellFolders, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) ==
            ERROR_SUCCESS) {
            if (hadPersonal)
                RegSetValueExA(key, "Personal", 0, savedType, reinterpret_cast<const BYTE*>(saved.data()), DWORD(saved.size()));
            else
                RegDeleteValueA(key, "Personal");
            RegCloseKey(key);
        }
        // The hook is static and the command line test's lambda refers to a local vector of that
        // test, so it must not stay set. The platform is reset for a like reason: shell is a
        // member of this fixture and is about to be destroyed.
        CWin32ShellPlatform::startHook = nullptr;
        WinX_setShellPlatform(nullptr);
        CodePage_select(CodePage_UTF8);
    }
    // Writes the value, or deletes it when given null, which is how a test brings about the
    // missing case. The registry status is returned for the caller to assert.
    static LONG setPersonal(const std::string* value)
    {
        HKEY key;
        LONG status = RegCreateKeyExA(HKEY_CURRENT_USER, kShellFolders, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr);
        if (status != ERROR_SUCCESS)
            return status;
        const std::wstring wide = value ? Win32Text_wide(value->c_str()) : std::wstring();
        status = value ? RegSetValueExW(key, L"Personal", 0, REG_SZ, reinterpret_cast<const BYTE*>(wide.c_str()),
                                        DWORD((wide.size() + 1) * sizeof(wchar_t)))
                       : RegDeleteValueA(key, "Personal");
        RegCloseKey(key);
        return status;
    }

    Framework fw;
    CWin32ShellPlatform shell;
    std::string saved;
    DWORD savedType = REG_SZ;
    bool hadPersonal = false;
};
} // namespace

TEST_F(Win32ShellHelpers, ApiErrorCarriesTheSystemsTextAndTheStatusSuffix)
{
    // A plain status and an HRESULT. The facility comes from the upper half and the code from the
    // low 16 bits: 0x80070005 gives 7 and 5, while 2 gives 0 and 2.
    struct {
        long status;
        const char* suffix;
    } cases[] = {
        {2, ", allcode = 00000002 (Facility=0, Code=2)"},
        {long(0x80070005ul), ", allcode = 80070005 (Facility=7, Code=5)"},
    };
    for (const auto& c : cases) {
        const std::string text = systemText(DWORD(c.status));
        ASSERT_FALSE(text.empty()) << "the system has a text for " << c.status;
        // The file name and the number 41 are arbitrary; they must come back as "caller.cpp(41)"
        // at the end of the text.
        const Raised r = raisedBy([&] { WinX_raiseApiError(c.status, "caller.cpp", 41); });
        EXPECT_EQ(r.code, 991);
        EXPECT_EQ(r.body, "API Error : " + text + c.suffix + " in caller.cpp(41)");
    }
}

TEST_F(Win32ShellHelpers, DocumentsFolderIsTheRegistryValueOrError991)
{
    char japanese[64];
    // Converted to the inner code page, because the result is compared byte for byte. Under 932
    // the path ends in the byte 0x5C, so code that took that byte for a closing separator would
    // damage the name.
    ASSERT_TRUE(CodePage_fromUtf8("C:\\users\\テスト\\ドキュメント表", japanese, sizeof japanese));
    for (const std::string& folder : {std::string("C:\\users\\test\\My Documents"), std::string(japanese)}) {
        ASSERT_EQ(setPersonal(&folder), ERROR_SUCCESS);
        EXPECT_STREQ(WinX_getPersonalFolder(), folder.c_str());
    }

    ASSERT_EQ(setPersonal(nullptr), ERROR_SUCCESS);
    const Raised r = raisedBy([] { WinX_getPersonalFolder(); });
    EXPECT_EQ(r.code, 991);
    // Ends at "in ", and only that much of the body is compared, since the file and line after it
    // are those of the code that raises.
    const std::string expected = "API Error : " + systemText(ERROR_FILE_NOT_FOUND) + ", allcode = 00000002 (Facility=0, Code=2) in ";
    EXPECT_EQ(r.body.substr(0, expected.size()), expected) << r.body;
}

TEST_F(Win32ShellHelpers, ExplorerCommandLineIsTheWindowsFolderAndTheQuotedFolder)
{
    std::vector<std::string> lines;
    // Records each command line instead of starting it. The 42 must come back unchanged from
    // WinX_openExplorer, which shows that the start result is passed on.
    CWin32ShellPlatform::startHook = [&](const char* line) {
        lines.push_back(line);
        return 42;
    };
    const char* windir = std::getenv("windir");
    ASSERT_TRUE(windir);
    const std::string blanks = "C:\\My Folder\\with blanks";
    char dbcs[64];
    ASSERT_TRUE(CodePage_fromUtf8("C:\\ソフト\\表", dbcs, sizeof dbcs)); // 表 ends in the byte 0x5C
    // An empty folder still gets its pair of quotes on the command line.
    EXPECT_EQ(WinX_openExplorer(""), 42);
    EXPECT_EQ(WinX_openExplorer(blanks.c_str()), 42);
    EXPECT_EQ(WinX_openExplorer(dbcs), 42);
    // Comparing the whole vector also proves one start for each call, in the order of the calls.
    EXPECT_EQ(lines, (std::vector<std::string>{std::string(windir) + "\\explorer.exe /e,\"\"",
                                               std::string(windir) + "\\explorer.exe /e,\"" + blanks + "\"",
                                               std::string(windir) + "\\explorer.exe /e,\"" + dbcs + "\""}));
}

// Without the hook the command line is started for real, with WinExec's results: above 31 when
// the program started, 2 when there is no such program.
TEST_F(Win32ShellHelpers, ExplorerStartReportsAsWinExec)
{
    const char* windir = std::getenv("windir");
    ASSERT_TRUE(windir);
    char line[300];
    // cmd.exe with "/c exit" ends by itself, so the real start leaves no program running behind
    // the test.
    std::snprintf(line, sizeof line, "%s\\system32\\cmd.exe /c exit", windir);
    EXPECT_GT(shell.startExplorer(line, ""), 31);
    EXPECT_EQ(shell.startExplorer("C:\\nowhere\\none.exe", ""), 2);
}
