// The main dialog on the real Win32 host (under Wine on a virtual display in the test run): the
// start state and what Enter does in it, Enter pressing the default button only while that
// button is enabled, the fix-button and default-button rules as typing and focus changes meet
// them, the sorted listing of shortcuts our writer made with each entry filling the fields from
// its own shortcut, a fix with changed, missing and unopenable shortcuts and its three messages,
// a drop, and the ways the dialog ends. The rules themselves are the dialog logic's; what is
// tested here is that the Windows controls and the dialog manager deliver them.
#include "tests/shell/SlowLinkService.h"
#include "tests/win32/Win32DialogHarness.h"

#include <shlobj.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace {
std::string entry(const std::string& rel, const std::string& target) { return rel + cp(" → ") + target; }

class Win32Dialog : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(h.open()); }
    // A folder of n shortcuts "<i>.lnk" to files of their own folder, listed.
    void listOwn(int n)
    {
        for (int i = 0; i < n; ++i) {
            std::string sub = dir.file("t" + std::to_string(i));
            TempFolder::makeFolder(sub);
            ASSERT_TRUE(h.link(dir.file(std::to_string(i) + ".lnk"), sub + "\\f.txt"));
        }
        h.listFolder(dir.path());
        ASSERT_EQ(h.dlg->m_shortcutCount, n);
    }
    TempFolder dir;
    Win32DialogHarness h;
};
} // namespace

TEST_F(Win32Dialog, StartsInTheFolderFieldAndEnterListsTheInstructionText)
{
    EXPECT_EQ(h.focusId(), IDC_FOLDER_EDIT);
    const std::string instruction = h.text(IDC_FOLDER_EDIT);
    EXPECT_EQ(instruction, cp("ここにショートカットが入ったフォルダのパスを入力して Enter キーまたは「一覧」ボタンを押してください。"));
    DWORD start = 0, end = 0;
    SendMessageW(h.item(IDC_FOLDER_EDIT), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 0u);
    EXPECT_EQ(end, DWORD(GetWindowTextLengthW(h.item(IDC_FOLDER_EDIT)))) << "the whole text selected";
    EXPECT_EQ(h.defId(), IDC_LIST_BUTTON);
    EXPECT_FALSE(h.enabled(IDOK));
    EXPECT_EQ(IsDlgButtonChecked(h.wnd, IDC_UPDATE_ON_LIST_CHECK), UINT(BST_CHECKED));
    EXPECT_EQ(IsDlgButtonChecked(h.wnd, IDC_SUBFOLDERS_CHECK), UINT(BST_UNCHECKED));

    h.key(VK_RETURN);
    ASSERT_EQ(h.boxTexts(), std::vector<std::string>{cp("指定のフォルダが見つかりません。")});
    EXPECT_EQ(h.boxes[0].caption, "Pathmender");
    EXPECT_EQ(h.endResult(), -1);
}

TEST_F(Win32Dialog, FixButtonFollowsBothFieldsAndTheStoredShortcuts)
{
    // Nothing listed yet: no texts enable the button.
    h.type(IDC_BEFORE_EDIT, "C:\\old");
    h.type(IDC_AFTER_EDIT, "C:\\new");
    EXPECT_FALSE(h.enabled(IDOK)) << "no shortcut stored";

    listOwn(2);
    struct {
        const char* before;
        const char* after;
        bool enabled;
    } cases[] = {
        {"C:\\old", "", false}, {"", "C:\\new", false}, {"C:\\old", "C:\\new", true},
        {"C:\\old", "", false}, {"", "", false},         {"a", "b", true},
    };
    for (const auto& c : cases) {
        h.type(IDC_BEFORE_EDIT, c.before);
        h.type(IDC_AFTER_EDIT, c.after);
        EXPECT_EQ(h.enabled(IDOK), c.enabled) << "before '" << c.before << "' after '" << c.after << "'";
    }
    // Emptying either field disables at once, as its own change.
    h.type(IDC_BEFORE_EDIT, "");
    EXPECT_FALSE(h.enabled(IDOK));
    h.type(IDC_BEFORE_EDIT, "x");
    EXPECT_TRUE(h.enabled(IDOK));
    h.type(IDC_AFTER_EDIT, "");
    EXPECT_FALSE(h.enabled(IDOK));

    // A listing that finds nothing leaves an enabled button as it was.
    h.type(IDC_AFTER_EDIT, "y");
    ASSERT_TRUE(h.enabled(IDOK));
    TempFolder empty;
    h.listFolder(empty.path());
    EXPECT_EQ(h.dlg->m_shortcutCount, 0);
    EXPECT_TRUE(h.enabled(IDOK));
    h.type(IDC_AFTER_EDIT, "z");
    EXPECT_FALSE(h.enabled(IDOK));
}

TEST_F(Win32Dialog, DefaultButtonFollowsTheFocusAndEnterPressesItOnlyWhenEnabled)
{
    // Tab from the folder field through the dialog manager: List, tree, Explorer buttons, the list.
    h.key(VK_TAB);
    EXPECT_EQ(h.focusId(), IDC_LIST_BUTTON);
    struct {
        int focus;
        int defId;
    } steps[] = {
        {IDC_BEFORE_EDIT, IDOK},          {IDC_SHORTCUT_LIST, IDOK}, {IDC_SUBFOLDERS_CHECK, IDOK},
        {IDC_FOLDER_EDIT, IDC_LIST_BUTTON}, {IDC_SHORTCUT_LIST, IDC_LIST_BUTTON},
        {IDC_AFTER_EDIT, IDOK},           {IDC_FOLDER_EDIT, IDC_LIST_BUTTON},
    };
    for (const auto& s : steps) {
        h.focus(s.focus);
        EXPECT_EQ(h.focusId(), s.focus);
        EXPECT_EQ(h.defId(), s.defId) << "focus on " << s.focus;
    }
    // The dialog manager draws the default button as the default.
    h.focus(IDC_BEFORE_EDIT);
    EXPECT_TRUE(GetWindowLongW(h.item(IDOK), GWL_STYLE) & BS_DEFPUSHBUTTON);

    // The fix button is the default but disabled: Enter does nothing at all.
    ASSERT_FALSE(h.enabled(IDOK));
    h.key(VK_RETURN);
    EXPECT_TRUE(h.boxes.empty()) << h.boxes[0].text;
    EXPECT_EQ(h.endResult(), -1);

    // Enabled, Enter in the after field starts the fix (equal texts: its refusal).
    listOwn(1);
    h.type(IDC_BEFORE_EDIT, "C:\\same");
    h.type(IDC_AFTER_EDIT, "C:\\same");
    ASSERT_TRUE(h.enabled(IDOK));
    ASSERT_EQ(h.defId(), IDOK);
    h.boxes.clear();
    h.key(VK_RETURN);
    ASSERT_EQ(h.boxTexts(), std::vector<std::string>{cp("変更前と変更後が同じです。")});
    EXPECT_EQ(h.boxes[0].caption, cp("エラー"));
    EXPECT_EQ(h.endResult(), -1) << "the fix button never ends the dialog";

    // Back in the folder field Enter lists again.
    h.focus(IDC_FOLDER_EDIT);
    h.boxes.clear();
    SetWindowTextW(h.item(IDC_FOLDER_EDIT), wpath(dir.file("nowhere")).c_str());
    h.key(VK_RETURN);
    EXPECT_EQ(h.boxTexts(), std::vector<std::string>{cp("指定のフォルダが見つかりません。")});
}

TEST_F(Win32Dialog, SortedListingAndEachEntryFillsTheFieldsFromItsOwnShortcut)
{
    // Made in an order that is not the sorted one; each target in a folder of its own.
    const char* names[] = {"b.lnk", "c.lnk", "a.lnk"};
    for (const char* n : names) {
        std::string folder = dir.file(std::string("to-") + n[0]);
        TempFolder::makeFolder(folder);
        ASSERT_TRUE(h.link(dir.file(n), folder + "\\file.txt"));
    }
    TempFolder::makeFolder(dir.file("sub"));
    TempFolder::makeFolder(dir.file("to-d"));
    ASSERT_TRUE(h.link(dir.file("sub\\d.lnk"), dir.file("to-d\\file.txt")));
    TempFolder::writeFile(dir.file("not a link.txt"), "x");

    h.listFolder(dir.path());
    EXPECT_EQ(h.entries(), (std::vector<std::string>{
                               entry("a.lnk", dir.file("to-a\\file.txt")),
                               entry("b.lnk", dir.file("to-b\\file.txt")),
                               entry("c.lnk", dir.file("to-c\\file.txt")),
                           }));
    EXPECT_EQ(h.text(IDC_COUNT_LABEL), cp("3個のショートカットが見つかりました。"));
    // The first entry is selected after the listing and fills both fields.
    EXPECT_EQ(SendMessageW(h.item(IDC_SHORTCUT_LIST), LB_GETCURSEL, 0, 0), 0);
    EXPECT_EQ(h.text(IDC_BEFORE_EDIT), dir.file("to-a"));
    EXPECT_EQ(h.text(IDC_AFTER_EDIT), dir.file("to-a"));

    // A click on each row reads that entry's shortcut, whatever the order of discovery was.
    for (int row : {2, 1}) {
        h.clickRow(row);
        EXPECT_EQ(SendMessageW(h.item(IDC_SHORTCUT_LIST), LB_GETCURSEL, 0, 0), row);
        const std::string folder = dir.file(std::string("to-") + char('a' + row));
        EXPECT_EQ(h.text(IDC_BEFORE_EDIT), folder) << "row " << row;
        EXPECT_EQ(h.text(IDC_AFTER_EDIT), folder) << "row " << row;
    }

    // Ticking the subfolder box lists again at once, the subfolder's shortcut in its place.
    h.click(IDC_SUBFOLDERS_CHECK);
    EXPECT_EQ(IsDlgButtonChecked(h.wnd, IDC_SUBFOLDERS_CHECK), UINT(BST_CHECKED));
    const std::vector<std::string> all = h.entries();
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[3], entry("sub\\d.lnk", dir.file("to-d\\file.txt")));
    EXPECT_EQ(h.text(IDC_COUNT_LABEL), cp("4個のショートカットが見つかりました。"));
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

TEST_F(Win32Dialog, FixCountsChangedMissingAndUnopenableInThreeMessages)
{
    const std::string oldRoot = dir.file("old"), newRoot = dir.file("new"), links = dir.file("links");
    for (const std::string& f : {oldRoot, newRoot, links, oldRoot + "\\app", newRoot + "\\app"})
        TempFolder::makeFolder(f);
    TempFolder::writeFile(newRoot + "\\app\\a.txt", "n");
    TempFolder::writeFile(newRoot + "\\app\\r.txt", "n");
    ASSERT_TRUE(h.link(links + "\\a.lnk", oldRoot + "\\app\\a.txt"));
    ASSERT_TRUE(h.link(links + "\\gone.lnk", oldRoot + "\\gone.txt"));
    ASSERT_TRUE(h.link(links + "\\other.lnk", dir.file("else.txt")));
    ASSERT_TRUE(h.link(links + "\\ro.lnk", oldRoot + "\\app\\r.txt"));
    const std::string ro = links + "\\ro.lnk", roBytes = TempFolder::readFile(ro);
    ASSERT_TRUE(TempFolder::setAttributes(ro, FILE_ATTRIBUTE_READONLY));

    h.listFolder(links);
    ASSERT_EQ(h.dlg->m_shortcutCount, 4);
    h.type(IDC_BEFORE_EDIT, oldRoot);
    h.type(IDC_AFTER_EDIT, newRoot);
    ASSERT_TRUE(h.enabled(IDOK));
    h.boxes.clear();
    h.click(IDOK);

    EXPECT_EQ(h.boxTexts(), (std::vector<std::string>{
                                cp("1 個のショートカットを変更しました。"),
                                cp("1 個のショートカットはリンク先が見つからないために変更しませんでした。\r\n") + links +
                                    "\\gone.lnk" + cp(" など"),
                                cp("1 個のショートカットは共有違反により変更できませんでした。\r\n") + ro + cp(" が開けません"),
                            }));
    for (const BoxSeen& b : h.boxes) {
        EXPECT_EQ(b.caption, "Pathmender");
        EXPECT_EQ(b.style, 0u);
    }
    // The list was rebuilt before the first message, with the new target in it.
    ASSERT_FALSE(h.boxes.empty());
    const std::vector<std::string>& atFirst = h.boxes[0].entries;
    EXPECT_NE(std::find(atFirst.begin(), atFirst.end(), entry("a.lnk", newRoot + "\\app\\a.txt")), atFirst.end());
    EXPECT_NE(std::find(atFirst.begin(), atFirst.end(), entry("ro.lnk", oldRoot + "\\app\\r.txt")), atFirst.end());

    EXPECT_EQ(h.targetOf(links + "\\a.lnk"), newRoot + "\\app\\a.txt");
    EXPECT_EQ(h.targetOf(links + "\\gone.lnk"), oldRoot + "\\gone.txt");
    EXPECT_EQ(h.targetOf(links + "\\other.lnk"), dir.file("else.txt"));
    EXPECT_EQ(TempFolder::readFile(ro), roBytes) << "a read-only shortcut stays untouched";
    EXPECT_TRUE(IsWindowVisible(h.wnd));
    EXPECT_EQ(h.endResult(), -1);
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
// whose trail byte is 0x5C (表, ソ, 能), on every system, and where the ANSI code page is not 932
// (the program then works in UTF-8) also names CP932 has no form for. Under 932 the shortcuts
// our codec rewrote read back through Wine's own ShellLink object too.
TEST_F(Win32Dialog, ListsAndFixesShortcutsWithJapaneseAndOtherNames)
{
    std::vector<std::string> names = {cp("表"), cp("ソフト能")};
    if (GetACP() != 932)
        names.push_back(cp("Grüße-测试-😀"));
    const std::string links = dir.file(cp("ショートカット表")), oldRoot = dir.file(cp("旧ソ")), newRoot = dir.file(cp("新ソ"));
    for (const std::string& f : {links, oldRoot, newRoot})
        ASSERT_TRUE(TempFolder::makeFolder(f)) << f;
    std::vector<std::string> expected;
    for (const std::string& n : names) {
        TempFolder::writeFile(newRoot + "\\" + n + ".txt", "n");
        ASSERT_TRUE(h.link(links + "\\" + n + ".lnk", oldRoot + "\\" + n + ".txt")) << n;
        expected.push_back(entry(n + ".lnk", oldRoot + "\\" + n + ".txt"));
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
    for (const std::string& n : names) {
        EXPECT_EQ(h.targetOf(links + "\\" + n + ".lnk"), newRoot + "\\" + n + ".txt") << n;
        if (GetACP() == 932 && Win32_runningUnderWine()) {
            EXPECT_EQ(h.targetOf(links + "\\" + n + ".lnk", ComShellLink_service()), newRoot + "\\" + n + ".txt") << n;
        }
    }
}
