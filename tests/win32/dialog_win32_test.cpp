// The main dialog on the real Win32 host (under Wine on a virtual display in the test run): Tab
// through the dialog manager, the running count painted during a long listing, a drop of
// Explorer's block, Esc and the close box, the Explorer button's command line, and names in
// Japanese and other scripts listed and fixed through the W calls. The behaviours every host
// shares (start state, fix-button and default-button rules, listing, fix and its messages, the
// list's menu and its undo) are the dialog suite's (tests/dialog), run on this host as
// dialog_suite_win32.
#include "tests/TestEntry.h"
#include "tests/shell/SlowLinkService.h"
#include "tests/win32/Win32DialogHarness.h"

#include <shlobj.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace {
// A row of the list in the active code page, as the dialog holds it.
std::string hostEntry(const std::string& rel, const std::string& target)
{
    return entry(rel, target, cp(TestEntry_arrow));
}

class Win32Dialog : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(h.open()); }
    TempFolder dir;
    Win32DialogHarness h;
};
} // namespace

// Tab goes through the dialog manager: from the folder field to the List button, the next tab
// stop in the template's order.
TEST_F(Win32Dialog, TabFromTheFolderFieldReachesTheListButton)
{
    ASSERT_EQ(h.focusId(), IDC_FOLDER_EDIT);
    h.key(VK_TAB);
    EXPECT_EQ(h.focusId(), IDC_LIST_BUTTON);
    EXPECT_EQ(h.defId(), IDC_LIST_BUTTON);
}

namespace {
// The texts the count label had each time it was painted, seen in the dialog's window procedure:
// a static asks its parent for its colours (WM_CTLCOLORSTATIC) whenever it paints, from
// WM_PAINT or, as Wine's does when its text is set on a visible window, at once. A text is
// noted once however often it is painted.
std::vector<std::string> g_painted;
HWND g_label = nullptr;
WNDPROC g_dialogProc = nullptr;
LRESULT CALLBACK recordPaint(HWND wnd, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_CTLCOLORSTATIC && HWND(lp) == g_label) {
        wchar_t buf[256] = L"";
        const int n = GetWindowTextW(g_label, buf, 256);
        const std::string text = Win32Text_narrow(buf, size_t(n));
        if (g_painted.empty() || g_painted.back() != text)
            g_painted.push_back(text);
    }
    return CallWindowProcW(g_dialogProc, wnd, msg, wp, lp);
}
} // namespace

// 80 shortcuts read at 5 ms each: the listing runs some 400 ms, four periods of its count, and
// each period paints the new count. A character typed during it waits for its end.
TEST_F(Win32Dialog, ALongListingPaintsItsRunningCountAndServesNoInput)
{
    for (int i = 0; i < 80; ++i)
        ASSERT_TRUE(h.link(dir.file("s" + std::to_string(i) + ".lnk"), dir.file("f.txt")));
    h.type(IDC_FOLDER_EDIT, dir.path());
    SlowLinkService slow(WinX_shellLinkService(), std::chrono::milliseconds(5));
    HWND folder = h.item(IDC_FOLDER_EDIT);
    std::string typedDuring;
    slow.onLoad = [&] {
        if (slow.loads == 1)
            PostMessageW(folder, WM_CHAR, L'x', 1);
        else if (h.text(IDC_FOLDER_EDIT) != dir.path())
            typedDuring = h.text(IDC_FOLDER_EDIT);
    };
    g_label = h.item(IDC_COUNT_LABEL);
    g_painted.clear();
    g_dialogProc = WNDPROC(SetWindowLongPtrW(h.wnd, GWLP_WNDPROC, LONG_PTR(recordPaint)));
    WinX_setShellLinkService(&slow);
    MSG m = {folder, WM_KEYDOWN, VK_RETURN, 1, 0, {}};
    IsDialogMessageW(h.wnd, &m); // the listing, without the pump that follows a key
    WinX_setShellLinkService(slow.real);
    std::vector<std::string> during = g_painted;
    SetWindowLongPtrW(h.wnd, GWLP_WNDPROC, LONG_PTR(g_dialogProc));
    const std::string final = cp("80個のショートカットが見つかりました。");
    if (!during.empty() && during.back() == final)
        during.pop_back(); // Wine paints a static as soon as its text is set, the last one too

    EXPECT_EQ(typedDuring, "");
    ASSERT_GE(during.size(), 2u);
    int last = 0;
    for (const std::string& t : during) {
        const int n = std::atoi(t.c_str());
        EXPECT_EQ(t, cp(std::to_string(n).append("個のショートカットが見つかりました。").c_str()));
        EXPECT_GT(n, last);
        EXPECT_LT(n, 80);
        last = n;
    }
    EXPECT_EQ(h.dlg->m_shortcutCount, 80);
    EXPECT_EQ(h.entries().size(), 80u);
    EXPECT_EQ(h.text(IDC_COUNT_LABEL), final);
    h.pump(); // the character typed during the listing arrives now
    EXPECT_EQ(h.text(IDC_FOLDER_EDIT), dir.path() + "x");
}

TEST_F(Win32Dialog, DropPutsTheFirstItemsFolderIntoTheFieldAndLists)
{
    ASSERT_TRUE(h.link(dir.file("x.lnk"), dir.file("x.txt")));
    TempFolder::makeFolder(dir.file("inner"));
    TempFolder::makeFolder(dir.file(cp("ソ表")));
    struct {
        std::string first;
        std::string field;
    } cases[] = {
        {dir.file("x.lnk"), dir.path()},               // a file: its folder
        {dir.file("inner"), dir.file("inner")},       // a folder: itself
        {dir.file(cp("ソ表")), dir.file(cp("ソ表"))}, // its name ends in the trail byte 0x5C
    };
    for (const auto& c : cases) {
        // The block Explorer hands over: DROPFILES, then UTF-16 paths, each terminated, and an
        // empty one at the end.
        const std::wstring paths = wpath(c.first) + L'\0' + wpath(dir.file("x.txt")) + L'\0' + L'\0';
        const size_t bytes = paths.size() * sizeof(wchar_t);
        HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DROPFILES) + bytes);
        ASSERT_TRUE(mem);
        auto* df = static_cast<DROPFILES*>(GlobalLock(mem));
        df->pFiles = sizeof(DROPFILES);
        df->fWide = TRUE;
        std::memcpy(reinterpret_cast<char*>(df) + sizeof(DROPFILES), paths.data(), bytes);
        GlobalUnlock(mem);
        h.boxes.clear();
        SendMessageW(h.wnd, WM_DROPFILES, reinterpret_cast<WPARAM>(mem), 0);
        h.pump();
        EXPECT_EQ(h.text(IDC_FOLDER_EDIT), c.field);
        EXPECT_TRUE(h.boxes.empty());
        EXPECT_EQ(h.dlg->m_folderPath, c.field) << "listed";
    }
    EXPECT_EQ(h.entries(), std::vector<std::string>{cp("ショートカットは見つかりません")});
}

TEST_F(Win32Dialog, EscAndTheCloseBoxEndTheDialogWithCancel)
{
    h.key(VK_ESCAPE);
    EXPECT_EQ(h.endResult(), IDCANCEL);
    EXPECT_FALSE(IsWindowVisible(h.wnd));

    Win32DialogHarness again;
    ASSERT_TRUE(again.open());
    SendMessageW(again.wnd, WM_CLOSE, 0, 0);
    EXPECT_EQ(again.endResult(), IDCANCEL);
}

TEST_F(Win32Dialog, ExplorerButtonStartsExplorerOnTheFieldsFolderOrNone)
{
    const std::string windir = h.shell.getEnv("windir") ? h.shell.getEnv("windir") : "";
    ASSERT_FALSE(windir.empty());
    SetWindowTextW(h.item(IDC_FOLDER_EDIT), wpath(dir.path()).c_str());
    h.click(IDC_EXPLORER_BUTTON);
    SetWindowTextW(h.item(IDC_FOLDER_EDIT), wpath(dir.file("missing")).c_str());
    h.click(IDC_EXPLORER_BUTTON);
    const std::string kana = dir.file(cp("ソ表"));
    ASSERT_TRUE(TempFolder::makeFolder(kana));
    SetWindowTextW(h.item(IDC_FOLDER_EDIT), wpath(kana).c_str());
    h.click(IDC_EXPLORER_BUTTON);
    EXPECT_EQ(h.started, (std::vector<std::string>{windir + "\\explorer.exe /e,\"" + dir.path() + "\"",
                                                   windir + "\\explorer.exe /e,\"\"",
                                                   windir + "\\explorer.exe /e,\"" + kana + "\""}));
}

// Names as the user's system spells them, listed and fixed through the W calls: CP932 names
// whose trail byte is 0x5C (表, ソ, 能), and names CP932 has no form for, on every system (the
// program works in UTF-8 inside on a Japanese one too). Under 932 the shortcuts our codec
// rewrote to names CP932 holds read back through Wine's own ShellLink object too, which reads
// only the ANSI path.
TEST_F(Win32Dialog, ListsAndFixesShortcutsWithJapaneseAndOtherNames)
{
    const std::vector<std::string> cp932Names = {cp("表"), cp("ソフト能")};
    std::vector<std::string> names = cp932Names;
    names.push_back(cp("Grüße-测试-😀"));
    const std::string links = dir.file(cp("ショートカット表")), oldRoot = dir.file(cp("旧ソ")), newRoot = dir.file(cp("新ソ"));
    for (const std::string& f : {links, oldRoot, newRoot})
        ASSERT_TRUE(TempFolder::makeFolder(f)) << f;
    std::vector<std::string> expected;
    for (const std::string& n : names) {
        TempFolder::writeFile(newRoot + "\\" + n + ".txt", "n");
        ASSERT_TRUE(h.link(links + "\\" + n + ".lnk", oldRoot + "\\" + n + ".txt")) << n;
        expected.push_back(hostEntry(n + ".lnk", oldRoot + "\\" + n + ".txt"));
    }

    h.listFolder(links);
    std::vector<std::string> listed = h.entries();
    std::sort(listed.begin(), listed.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(listed, expected);
    EXPECT_EQ(h.text(IDC_COUNT_LABEL), cp(std::to_string(names.size()).append("個のショートカットが見つかりました。").c_str()));

    h.type(IDC_BEFORE_EDIT, oldRoot);
    h.type(IDC_AFTER_EDIT, newRoot);
    EXPECT_EQ(h.text(IDC_AFTER_EDIT), newRoot) << "typed as UTF-16 characters, read back the same";
    h.boxes.clear();
    h.click(IDOK);
    EXPECT_EQ(h.boxTexts(), std::vector<std::string>{cp(std::to_string(names.size()).append(" 個のショートカットを変更しました。").c_str())});
    for (const std::string& n : names)
        EXPECT_EQ(h.targetOf(links + "\\" + n + ".lnk"), newRoot + "\\" + n + ".txt") << n;
    if (GetACP() == 932 && Win32_runningUnderWine()) {
        for (const std::string& n : cp932Names)
            EXPECT_EQ(h.targetOf(links + "\\" + n + ".lnk", ComShellLink_service()), newRoot + "\\" + n + ".txt") << n;
    }
}

// Latin names outside CP932, typed into the after field and found on the disk: on a Japanese
// system a program working in CP932 would make é a '?' and count every shortcut as missing.
// Café.lnk is listed under its own name, and the fix finds Données\Café\résumé.txt.
TEST_F(Win32Dialog, RetargetsToANameOutsideTheAnsiCodePage)
{
    const std::string links = dir.file("links"), oldRoot = dir.file("Old"), newRoot = dir.file(cp("Données"));
    for (const std::string& f : {links, oldRoot, oldRoot + cp("\\Café"), newRoot, newRoot + cp("\\Café")})
        ASSERT_TRUE(TempFolder::makeFolder(f)) << f;
    const std::string rest = cp("\\Café\\résumé.txt");
    TempFolder::writeFile(newRoot + rest, "n");
    ASSERT_TRUE(h.link(links + cp("\\Café.lnk"), oldRoot + rest));

    h.listFolder(links);
    EXPECT_EQ(h.entries(), std::vector<std::string>{hostEntry(cp("Café.lnk"), oldRoot + rest)});
    h.clickRow(0);
    EXPECT_EQ(h.text(IDC_BEFORE_EDIT), oldRoot + cp("\\Café"));
    h.type(IDC_BEFORE_EDIT, oldRoot);
    h.type(IDC_AFTER_EDIT, newRoot);
    h.boxes.clear();
    h.click(IDOK);
    EXPECT_EQ(h.boxTexts(), std::vector<std::string>{cp("1 個のショートカットを変更しました。")});
    EXPECT_EQ(h.targetOf(links + cp("\\Café.lnk")), newRoot + rest);
    EXPECT_EQ(h.entries(), std::vector<std::string>{hostEntry(cp("Café.lnk"), newRoot + rest)});
}
