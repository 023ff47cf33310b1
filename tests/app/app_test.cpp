// The application object: its title from the executable's name and its one run of the dialog.
#include "FakeDialogPlatform.h"
#include "app/PathmendApp.h"
#include "app/PathmendDlg.h"
#include "errors/Errors.h"

#include <gtest/gtest.h>

namespace {
// Checks how a module path becomes a title, then runs the global theApp once on a fake platform.
// The fake goes through the dialog's whole life inside doModal, so InitInstance returns without
// input and the outcome is read from the fake's records. The code page, error state and theApp's
// platform outlive a single test, so the tests that change them restore or reset them at the end.
struct TitleCase {
    int codePage;
    const char* path;
    const char* title;
};

TEST(AppTitle, IsTheExecutableNameWithoutFolderAndExtension)
{
    // Only the last extension goes, so "pathmend.1.exe" keeps ".1", and the dot in the folder
    // "tools.d" does not count as one.
    const TitleCase cases[] = {
        {CodePage_UTF8, "/usr/local/bin/pathmend", "pathmend"},
        {CodePage_UTF8, "C:\\Tools\\pathmend.exe", "pathmend"},
        {CodePage_UTF8, "pathmend", "pathmend"},
        {CodePage_UTF8, "C:/Tools/pathmend.1.exe", "pathmend.1"},
        {CodePage_UTF8, "/opt/tools.d/pathmend", "pathmend"},
        {CodePage_UTF8, "/home/user/ツール/修復.exe", "修復"},
        // 表 is 0x95 0x5C in CP932: its trail byte is no separator.
        {CodePage_CP932, "C:\\\x95\x5C.exe", "\x95\x5C"},
        {CodePage_CP932, "C:\\bin\\\x95\x5C\\p.exe", "p"},
    };
    for (const TitleCase& c : cases) {
        CodePage_select(c.codePage);
        EXPECT_EQ(App_titleFromPath(c.path), c.title) << c.path;
    }
    CodePage_select(CodePage_UTF8);
}

TEST(AppTitle, NamedApplicationKeepsItsName)
{
    CWinApp named("Named");
    named.SetModulePath("/usr/bin/pathmend");
    EXPECT_STREQ(named.AppTitle(), "Named");
}

TEST(PathmendApp, RunsTheDialogOnceAndAnswersFalse)
{
    Errors_resetForTests();
    FakeDialogPlatform ui;
    CDialogPlatform* before = theApp.Platform();
    theApp.SetPlatform(&ui);
    theApp.SetModulePath("/usr/bin/pathmend");
    EXPECT_FALSE(theApp.InitInstance());
    EXPECT_EQ(ui.modalTemplates, std::vector<int>{IDD_PATHMEND_DIALOG});
    EXPECT_FALSE(ui.controls[IDC_FOLDER_EDIT].text.empty()); // the dialog was initialised
    EXPECT_EQ(theApp.m_pMainWnd, nullptr);
    EXPECT_STREQ(AfxGetApp()->AppTitle(), "pathmend");
    // ui is a local, so theApp must let go of it before the test returns.
    theApp.SetPlatform(before);
    Errors_resetForTests();
}
} // namespace
