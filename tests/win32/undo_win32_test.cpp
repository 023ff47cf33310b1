// The journal and undo on the Win32 host (under Wine in the test run): the dialog's fix noted
// into %LOCALAPPDATA%\Pathmender\journal (pointed at a temporary folder), then the list's
// context menu, which arrives as WM_CONTEXTMENU from the list and is answered by the host's
// hook, naming the fix and giving back every byte but those of a shortcut another program
// changed since, which is named; and the journal pruned with the host's durable replace, still
// whole afterwards.
#include "tests/win32/Win32DialogHarness.h"

#include "journal/JournalUndo.h"
#include "journal/JournalWrite.h"
#include "platform/win32/Win32Journal.h"

#include <gtest/gtest.h>

namespace {
class Win32Undo : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetEnvironmentVariableW(L"LOCALAPPDATA", wpath(state.path()).c_str());
        Win32Journal_install();
        ASSERT_TRUE(h.open());
    }
    void TearDown() override
    {
        CWin32DialogHost::popupMenuHook = nullptr;
        Journal_install(nullptr, nullptr);
        SetEnvironmentVariableW(L"LOCALAPPDATA", nullptr);
    }
    // Opens the list's context menu as the menu key does and chooses its first item; returns
    // the items it showed, a disabled one marked so.
    std::vector<std::string> undoFromMenu()
    {
        std::vector<std::string> shown;
        CWin32DialogHost::popupMenuHook = [&](const std::vector<CMenuItem>& items) {
            for (const CMenuItem& item : items)
                shown.push_back(item.enabled ? item.text : "(disabled) " + item.text);
            return 0;
        };
        SendMessageW(h.wnd, WM_CONTEXTMENU, WPARAM(h.item(IDC_SHORTCUT_LIST)), LPARAM(-1));
        return shown;
    }
    TempFolder state, dir;
    Win32DialogHarness h;
};
} // namespace

TEST_F(Win32Undo, TheListsMenuUndoesTheDialogsFixAndLeavesWhatChangedSince)
{
    const std::string oldRoot = dir.file("old"), newRoot = dir.file("new"), links = dir.file("links");
    for (const std::string& f : {oldRoot, newRoot, links})
        TempFolder::makeFolder(f);
    for (const char* n : {"a", "b", "c"}) {
        TempFolder::writeFile(oldRoot + "\\" + n + ".txt", "o");
        TempFolder::writeFile(newRoot + "\\" + n + ".txt", "n");
        ASSERT_TRUE(h.link(links + "\\" + n + ".lnk", oldRoot + "\\" + n + ".txt"));
    }
    const std::string a = links + "\\a.lnk", b = links + "\\b.lnk", c = links + "\\c.lnk";
    const std::string aBytes = TempFolder::readFile(a), cBytes = TempFolder::readFile(c);
    h.listFolder(links);
    h.type(IDC_BEFORE_EDIT, oldRoot);
    h.type(IDC_AFTER_EDIT, newRoot);
    h.click(IDOK);
    ASSERT_EQ(h.boxTexts(), std::vector<std::string>{cp("3 個のショートカットを変更しました。")});
    ASSERT_NE(TempFolder::readFile(a), aBytes);
    EXPECT_FALSE(TempFolder::readFile(state.file("Pathmender\\journal")).empty());

    const std::string theirs = TempFolder::readFile(c); // another program's image in b.lnk
    TempFolder::writeFile(b, theirs);
    h.boxes.clear();
    const std::vector<std::string> shown = undoFromMenu();
    const std::string head = cp("前回の修正を元に戻す: ") + links + cp(" (3 個、");
    ASSERT_EQ(shown.size(), 1u);
    ASSERT_EQ(shown[0].substr(0, head.size()), head);
    const std::string label = shown[0].substr(cp("前回の修正を元に戻す: ").size());
    EXPECT_EQ(TempFolder::readFile(a), aBytes);
    EXPECT_EQ(TempFolder::readFile(c), cBytes);
    EXPECT_EQ(TempFolder::readFile(b), theirs);
    ASSERT_EQ(h.boxes.size(), 1u);
    EXPECT_EQ(h.boxes[0].text, cp("元に戻した修正: ") + label + cp("\r\n2 個のショートカットを元に戻しました。\r\n"
                                  "1 個のショートカットは修正の後にほかのプログラムが変更したために元に戻しませんでした。\r\n") +
                                   b + cp(" など"));
    EXPECT_NE(std::find(h.boxes[0].entries.begin(), h.boxes[0].entries.end(),
                        "a.lnk" + cp(" → ") + oldRoot + "\\a.txt"),
              h.boxes[0].entries.end())
        << "the list was rebuilt before the message";

    // The journal now holds the fix and its undo; pruned to one byte it keeps the undo whole.
    std::string why;
    ASSERT_TRUE(Journal_prune(1, &why)) << why;
    Journal_Contents j;
    ASSERT_TRUE(Journal_load(&j, &why)) << why;
    ASSERT_EQ(j.batches.size(), 1u);
    EXPECT_EQ(j.batches[0].info.kind, Journal_Undo);
    EXPECT_EQ(j.batches[0].entries.size(), 2u);
    EXPECT_EQ(j.damagedBytes, 0u);
    h.boxes.clear();
    EXPECT_EQ(undoFromMenu(), std::vector<std::string>{"(disabled) " + cp("このフォルダに元に戻す修正はありません")});
    EXPECT_TRUE(h.boxes.empty());
}
