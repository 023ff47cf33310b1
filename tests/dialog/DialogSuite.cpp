// The main dialog's behaviours as the user meets them, written once and run on every host
// through its harness (DialogHarness.h): the start state and what Enter does in it, the
// fix-button and default-button rules, the listing in sort order with each entry filling the
// fields from its own shortcut, the two check boxes, the placeholder and the count, a selected
// shortcut that cannot be opened, the fix with its changed, missing and unopenable shortcuts and
// its messages, the equal-texts refusal, and the close button; shortcuts that cannot be opened
// named together after a complete listing, the list's context menu (it selects nothing, the
// keyboard opens it, its undo names its batch and keeps to the listed folder), the undo itself
// (every byte back, what another program saved since left and named, the list rebuilt first,
// the undo journaled as a batch of its own), the journal's refusal, and a folder near the path
// limit. The rules are the dialog logic's;
// run on a host, each test shows that the host's controls deliver them.
//
// The names used sort alike in bytes, in the Windows list box and in the locale's collation
// (lower-case ASCII letters and digits), so the expected order is written out once for all.
#include "tests/dialog/DialogHarness.h"

#include "app/PathmendDlg.h"
#include "journal/JournalStore.h"
#include "journal/JournalWrite.h"
#include "res/Resource.h"
#include "tests/TestEntry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>

namespace {
const char* const kNotFound = "指定のフォルダが見つかりません。";
const char* const kPlaceholder = "ショートカットは見つかりません";
std::string found(int n) { return std::to_string(n) + "個のショートカットが見つかりました。"; }
using Texts = std::vector<std::string>;

class DialogSuite : public ::testing::Test {
protected:
    void SetUp() override
    {
        h = DialogHarness_open();
        ASSERT_TRUE(h);
    }
    void TearDown() override { h.reset(); }
    // links\<i>.lnk to t<i>\f.txt for i below n, listed.
    void listOwn(int n)
    {
        for (int i = 0; i < n; ++i)
            ASSERT_TRUE(h->link("links\\" + std::to_string(i) + ".lnk", "t" + std::to_string(i) + "\\f.txt"));
        h->listFolder(h->path("links"));
        ASSERT_EQ(h->dlg().m_shortcutCount, n);
    }
    void fix(const std::string& before, const std::string& after)
    {
        h->type(IDC_BEFORE_EDIT, before);
        h->type(IDC_AFTER_EDIT, after);
        ASSERT_TRUE(h->enabled(IDOK));
        h->boxes.clear();
        h->click(IDOK);
    }
    std::unique_ptr<DialogHarness> h;
};
} // namespace

TEST_F(DialogSuite, StartsInTheFolderFieldAndEnterListsTheInstructionText)
{
    const std::string instruction =
        "ここにショートカットが入ったフォルダのパスを入力して Enter キーまたは「一覧」ボタンを押してください。";
    EXPECT_EQ(h->focusId(), IDC_FOLDER_EDIT);
    EXPECT_EQ(h->text(IDC_FOLDER_EDIT), instruction);
    EXPECT_EQ(h->selectedText(IDC_FOLDER_EDIT), instruction) << "the whole text selected";
    EXPECT_EQ(h->defId(), IDC_LIST_BUTTON);
    EXPECT_FALSE(h->enabled(IDOK));
    EXPECT_TRUE(h->checked(IDC_UPDATE_ON_LIST_CHECK));
    EXPECT_FALSE(h->checked(IDC_SUBFOLDERS_CHECK));
    EXPECT_TRUE(h->entries().empty());
    EXPECT_EQ(h->text(IDC_COUNT_LABEL), "");
    EXPECT_EQ(h->text(IDC_BEFORE_EDIT), "");
    EXPECT_EQ(h->text(IDC_AFTER_EDIT), "");
    EXPECT_EQ(h->dlg().m_shortcutCount, 0);
    EXPECT_TRUE(h->dlg().m_shortcutPaths.empty());
    EXPECT_TRUE(h->boxes.empty());

    h->pressEnter();
    ASSERT_EQ(h->boxTexts(), Texts{kNotFound});
    EXPECT_EQ(h->boxes[0].caption, "Pathmender");
    EXPECT_EQ(h->boxes[0].style, 0u);
    EXPECT_TRUE(h->entries().empty());
    EXPECT_EQ(h->text(IDC_COUNT_LABEL), "");
    EXPECT_EQ(h->dlg().m_shortcutCount, 0);
    EXPECT_EQ(h->utf8(h->dlg().m_folderPath), instruction);
    EXPECT_EQ(h->endResult(), -1);
}

TEST_F(DialogSuite, FixButtonFollowsBothFieldsAndTheStoredShortcuts)
{
    // Nothing listed yet: no texts enable the button.
    h->type(IDC_BEFORE_EDIT, "C:\\old");
    h->type(IDC_AFTER_EDIT, "C:\\new");
    EXPECT_FALSE(h->enabled(IDOK)) << "no shortcut stored";

    listOwn(2);
    struct {
        const char* before;
        const char* after;
        bool enabled;
    } cases[] = {
        {"C:\\old", "", false}, {"", "C:\\new", false}, {"C:\\old", "C:\\new", true}, {"C:\\old", "", false},
        {"", "", false},        {"a", "b", true},       {"C:\\same", "C:\\same", true},
    };
    for (const auto& c : cases) {
        h->type(IDC_BEFORE_EDIT, c.before);
        h->type(IDC_AFTER_EDIT, c.after);
        EXPECT_EQ(h->enabled(IDOK), c.enabled) << "before '" << c.before << "' after '" << c.after << "'";
    }
    // The after field first, then the before field: the rule runs on either's change.
    h->type(IDC_BEFORE_EDIT, "");
    h->type(IDC_AFTER_EDIT, "D:\\new");
    EXPECT_FALSE(h->enabled(IDOK));
    h->type(IDC_BEFORE_EDIT, "C:\\old");
    EXPECT_TRUE(h->enabled(IDOK));
    // Emptying either field disables at once, as its own change.
    h->type(IDC_BEFORE_EDIT, "");
    EXPECT_FALSE(h->enabled(IDOK));
    h->type(IDC_BEFORE_EDIT, "x");
    EXPECT_TRUE(h->enabled(IDOK));
    h->type(IDC_AFTER_EDIT, "");
    EXPECT_FALSE(h->enabled(IDOK));

    // A listing that finds nothing leaves an enabled button as it was, and so does typing into
    // the folder field; the next change of before or after applies the rule again.
    h->type(IDC_AFTER_EDIT, "y");
    ASSERT_TRUE(h->enabled(IDOK));
    h->folder("empty");
    h->listFolder(h->path("empty"));
    EXPECT_EQ(h->dlg().m_shortcutCount, 0);
    EXPECT_TRUE(h->enabled(IDOK));
    h->type(IDC_FOLDER_EDIT, h->path("elsewhere"));
    EXPECT_TRUE(h->enabled(IDOK));
    h->type(IDC_AFTER_EDIT, "z");
    EXPECT_FALSE(h->enabled(IDOK));
}

// Where the focus goes decides the default button: the fix button in the before and after
// fields, the List button in the folder field, and no change anywhere else. Enter presses the
// default only while it is enabled.
TEST_F(DialogSuite, DefaultButtonFollowsTheFocusAndEnterPressesItOnlyWhenEnabled)
{
    const std::vector<std::pair<std::vector<int>, int>> cases = {
        {{IDC_BEFORE_EDIT}, IDOK},
        {{IDC_AFTER_EDIT}, IDOK},
        {{IDC_BEFORE_EDIT, IDC_FOLDER_EDIT}, IDC_LIST_BUTTON},
        {{IDC_AFTER_EDIT, IDC_SHORTCUT_LIST}, IDOK},
        {{IDC_BEFORE_EDIT, IDC_SHORTCUT_LIST, IDC_SUBFOLDERS_CHECK}, IDOK},
        {{IDC_AFTER_EDIT, IDC_SUBFOLDERS_CHECK, IDC_TREE_BUTTON}, IDOK},
        {{IDC_FOLDER_EDIT, IDC_UPDATE_ON_LIST_CHECK}, IDC_LIST_BUTTON},
        {{IDC_SHORTCUT_LIST}, IDC_LIST_BUTTON},
    };
    for (const auto& [order, defId] : cases) {
        h->focus(IDC_FOLDER_EDIT);
        for (int id : order) {
            h->focus(id);
            EXPECT_EQ(h->focusId(), id);
        }
        EXPECT_EQ(h->defId(), defId) << "last focus " << order.back();
    }

    // The fix button is the default but disabled: Enter does nothing at all.
    h->focus(IDC_BEFORE_EDIT);
    ASSERT_FALSE(h->enabled(IDOK));
    h->pressEnter();
    EXPECT_TRUE(h->boxes.empty()) << h->boxes[0].text;
    EXPECT_EQ(h->endResult(), -1);

    // Enabled, Enter in the after field starts the fix: equal texts are refused, nothing read.
    listOwn(1);
    h->type(IDC_BEFORE_EDIT, "C:\\same");
    h->type(IDC_AFTER_EDIT, "C:\\same");
    ASSERT_TRUE(h->enabled(IDOK));
    ASSERT_EQ(h->defId(), IDOK);
    h->boxes.clear();
    h->pressEnter();
    ASSERT_EQ(h->boxTexts(), Texts{"変更前と変更後が同じです。"});
    EXPECT_EQ(h->boxes[0].caption, "エラー");
    EXPECT_EQ(h->endResult(), -1) << "the fix button never ends the dialog";

    // Back in the folder field Enter lists again.
    h->boxes.clear();
    h->listFolder(h->path("nowhere"));
    EXPECT_EQ(h->boxTexts(), Texts{kNotFound});
}

TEST_F(DialogSuite, SortedListingAndEachEntryFillsTheFieldsFromItsOwnShortcut)
{
    // Made in an order that is not the sorted one; each target in a folder of its own.
    for (const char* n : {"b", "c", "a"})
        ASSERT_TRUE(h->link(std::string("links\\") + n + ".lnk", std::string("links\\to-") + n + "\\file.txt"));
    ASSERT_TRUE(h->link("links\\sub\\deep\\d.lnk", "links\\to-d\\file.txt"));
    h->file("links\\not a link.txt");
    for (const char* other : {"lnk", "x.lnk.txt", "x.lnkx"})
        h->file(std::string("links\\") + other);

    h->listFolder(h->path("links"));
    EXPECT_TRUE(h->boxes.empty()) << h->boxes[0].text;
    const Texts flat = {entry("a.lnk", h->path("links\\to-a\\file.txt")), entry("b.lnk", h->path("links\\to-b\\file.txt")),
                        entry("c.lnk", h->path("links\\to-c\\file.txt"))};
    EXPECT_EQ(h->entries(), flat);
    EXPECT_EQ(h->text(IDC_COUNT_LABEL), found(3));
    EXPECT_EQ(h->dlg().m_shortcutCount, 3);
    EXPECT_EQ(h->dlg().m_shortcutPaths.size(), 3u);
    // The first entry is selected after the listing, fills both fields and has the focus in the
    // after field, its text selected, the fix button the default; the texts the program set ran
    // the fix-button rule.
    EXPECT_EQ(h->curSel(), 0);
    EXPECT_EQ(h->text(IDC_BEFORE_EDIT), h->path("links\\to-a"));
    EXPECT_EQ(h->text(IDC_AFTER_EDIT), h->path("links\\to-a"));
    EXPECT_EQ(h->focusId(), IDC_AFTER_EDIT);
    EXPECT_EQ(h->selectedText(IDC_AFTER_EDIT), h->path("links\\to-a"));
    EXPECT_EQ(h->defId(), IDOK);
    EXPECT_TRUE(h->enabled(IDOK));

    // A click on each row reads that entry's shortcut, whatever the order of discovery was.
    for (int row : {2, 1, 0}) {
        h->clickRow(row);
        EXPECT_EQ(h->curSel(), row);
        const std::string folder = h->path(std::string("links\\to-") + char('a' + row));
        EXPECT_EQ(h->text(IDC_BEFORE_EDIT), folder) << "row " << row;
        EXPECT_EQ(h->text(IDC_AFTER_EDIT), folder) << "row " << row;
    }

    // Ticking the subfolder box lists again at once, the shortcut two levels down in its place;
    // clearing it lists flat again, and no stored path of the other listing survives.
    h->click(IDC_SUBFOLDERS_CHECK);
    EXPECT_TRUE(h->checked(IDC_SUBFOLDERS_CHECK));
    Texts all = flat;
    all.push_back(entry("sub\\deep\\d.lnk", h->path("links\\to-d\\file.txt")));
    EXPECT_EQ(h->entries(), all);
    EXPECT_EQ(h->text(IDC_COUNT_LABEL), found(4));
    EXPECT_EQ(h->dlg().m_shortcutCount, 4);
    h->click(IDC_SUBFOLDERS_CHECK);
    EXPECT_EQ(h->entries(), flat);
    EXPECT_EQ(h->dlg().m_shortcutCount, 3);
    ASSERT_EQ(h->dlg().m_shortcutPaths.size(), 3u);
    for (const auto& p : h->dlg().m_shortcutPaths)
        EXPECT_EQ(std::string(p.get()).find("\\sub\\"), std::string::npos) << p.get();
    EXPECT_TRUE(h->boxes.empty());

    // With a text that names no folder the click still lists, and says so; the list is empty
    // and the label keeps the last count.
    h->type(IDC_FOLDER_EDIT, h->path("no such folder"));
    h->click(IDC_SUBFOLDERS_CHECK);
    EXPECT_EQ(h->boxTexts(), Texts{kNotFound});
    EXPECT_TRUE(h->entries().empty());
    EXPECT_EQ(h->dlg().m_shortcutCount, 0);
    EXPECT_EQ(h->text(IDC_COUNT_LABEL), found(3));
}

TEST_F(DialogSuite, WithoutTheUpdateBoxNothingIsSelectedAndTheFieldsKeepTheirTexts)
{
    ASSERT_TRUE(h->link("links\\a.lnk", "old\\a.txt"));
    h->click(IDC_UPDATE_ON_LIST_CHECK);
    EXPECT_FALSE(h->checked(IDC_UPDATE_ON_LIST_CHECK));
    h->type(IDC_BEFORE_EDIT, "typed before");
    h->type(IDC_AFTER_EDIT, "typed after");
    h->listFolder(h->path("links"));
    EXPECT_EQ(h->entries(), Texts{entry("a.lnk", h->path("old\\a.txt"))});
    EXPECT_EQ(h->curSel(), -1);
    EXPECT_EQ(h->text(IDC_BEFORE_EDIT), "typed before");
    EXPECT_EQ(h->text(IDC_AFTER_EDIT), "typed after");
    EXPECT_EQ(h->focusId(), IDC_FOLDER_EDIT);

    h->click(IDC_UPDATE_ON_LIST_CHECK); // ticked again: the next listing selects
    h->listFolder(h->path("links"));
    EXPECT_EQ(h->curSel(), 0);
    EXPECT_EQ(h->text(IDC_BEFORE_EDIT), h->path("old"));
    EXPECT_EQ(h->text(IDC_AFTER_EDIT), h->path("old"));
}

TEST_F(DialogSuite, AFolderWithoutShortcutsShowsThePlaceholderAndZero)
{
    h->file("empty\\readme.txt");
    h->file("empty\\lnk");
    h->type(IDC_BEFORE_EDIT, "kept before");
    h->type(IDC_AFTER_EDIT, "kept after");
    h->listFolder(h->path("empty"));
    EXPECT_TRUE(h->boxes.empty());
    EXPECT_EQ(h->entries(), Texts{kPlaceholder});
    EXPECT_EQ(h->text(IDC_COUNT_LABEL), found(0));
    EXPECT_EQ(h->dlg().m_shortcutCount, 0);
    EXPECT_TRUE(h->dlg().m_shortcutPaths.empty());
    EXPECT_EQ(h->curSel(), -1);

    h->clickRow(0); // the placeholder has no shortcut to read
    EXPECT_TRUE(h->boxes.empty());
    EXPECT_EQ(h->text(IDC_BEFORE_EDIT), "kept before");
    EXPECT_EQ(h->text(IDC_AFTER_EDIT), "kept after");
}

TEST_F(DialogSuite, ASelectedShortcutThatCannotBeOpenedLeavesTheFields)
{
    ASSERT_TRUE(h->link("links\\a.lnk", "old\\a.txt"));
    ASSERT_TRUE(h->link("links\\b.lnk", "old\\b\\b.txt"));
    h->listFolder(h->path("links"));
    EXPECT_EQ(h->text(IDC_AFTER_EDIT), h->path("old"));
    h->remove("links\\b.lnk");
    h->clickRow(1);
    EXPECT_EQ(h->boxTexts(), Texts{h->path("links\\b.lnk") + " が開けません"});
    EXPECT_EQ(h->text(IDC_BEFORE_EDIT), h->path("old"));
    EXPECT_EQ(h->text(IDC_AFTER_EDIT), h->path("old"));
}

TEST_F(DialogSuite, FixCountsChangedMissingAndUnopenableInThreeMessages)
{
    h->file("new\\app\\a.txt");
    h->file("new\\app\\r.txt");
    ASSERT_TRUE(h->link("links\\a.lnk", "old\\app\\a.txt"));
    ASSERT_TRUE(h->link("links\\gone1.lnk", "old\\gone1.txt"));
    ASSERT_TRUE(h->link("links\\gone2.lnk", "old\\gone2.txt"));
    ASSERT_TRUE(h->link("links\\other.lnk", "else\\o.txt"));
    ASSERT_TRUE(h->link("links\\ro.lnk", "old\\app\\r.txt"));
    h->remove("old\\gone1.txt");
    h->remove("old\\gone2.txt");
    h->makeReadOnly("links\\ro.lnk");
    const std::string roBytes = h->bytes("links\\ro.lnk");

    h->listFolder(h->path("links"));
    ASSERT_EQ(h->dlg().m_shortcutCount, 5);
    // The missing message names the last missing one in the order of discovery.
    std::string lastMissing;
    for (const auto& p : h->dlg().m_shortcutPaths)
        if (std::string(p.get()).find("gone") != std::string::npos)
            lastMissing = h->utf8(p.get());
    ASSERT_FALSE(lastMissing.empty());
    fix(h->path("old"), h->path("new"));

    EXPECT_EQ(h->boxTexts(), (Texts{"1 個のショートカットを変更しました。",
                                    "2 個のショートカットはリンク先が見つからないために変更しませんでした。\r\n" +
                                        lastMissing + " など",
                                    "1 個のショートカットはアクセスが拒否されたために変更できませんでした。\r\n" +
                                        h->path("links\\ro.lnk") + " が開けません"}));
    for (const DialogHarness_Box& b : h->boxes) {
        EXPECT_EQ(b.caption, "Pathmender");
        EXPECT_EQ(b.style, 0u);
    }
    // The list was rebuilt before the first box, with the new target showing, and its first
    // entry selected again.
    ASSERT_FALSE(h->boxes.empty());
    const Texts& atFirst = h->boxes[0].entries;
    EXPECT_EQ(atFirst.size(), 5u);
    auto listed = [&](const std::string& e) { return std::find(atFirst.begin(), atFirst.end(), e) != atFirst.end(); };
    EXPECT_TRUE(listed(entry("a.lnk", h->path("new\\app\\a.txt"))));
    EXPECT_TRUE(listed(entry("ro.lnk", h->path("old\\app\\r.txt"))));
    EXPECT_TRUE(listed(entry("gone1.lnk", h->path("old\\gone1.txt"))));
    EXPECT_EQ(h->boxes[0].before, h->path("new\\app"));
    EXPECT_EQ(h->boxes[0].after, h->path("new\\app"));

    EXPECT_EQ(h->targetOf("links\\a.lnk"), h->path("new\\app\\a.txt"));
    EXPECT_EQ(h->targetOf("links\\gone1.lnk"), h->path("old\\gone1.txt"));
    EXPECT_EQ(h->targetOf("links\\other.lnk"), h->path("else\\o.txt"));
    EXPECT_EQ(h->bytes("links\\ro.lnk"), roBytes) << "a read-only shortcut stays untouched";
    EXPECT_EQ(h->endResult(), -1);
}

TEST_F(DialogSuite, NothingChangedShowsThatFirstAndKeepsTheList)
{
    ASSERT_TRUE(h->link("links\\gone.lnk", "old\\gone.txt"));
    ASSERT_TRUE(h->link("links\\k.lnk", "keep\\k.txt"));
    h->remove("old\\gone.txt");
    h->listFolder(h->path("links"));
    const Texts listed = h->entries();
    const char* stored = h->dlg().m_shortcutPaths[0].get();
    fix(h->path("old"), h->path("new"));
    EXPECT_EQ(h->boxTexts(), (Texts{"変更するショートカットは、ありませんでした。",
                                    "1 個のショートカットはリンク先が見つからないために変更しませんでした。\r\n" +
                                        h->path("links\\gone.lnk") + " など"}));
    EXPECT_EQ(h->entries(), listed);
    EXPECT_EQ(h->dlg().m_shortcutPaths[0].get(), stored) << "not listed again";
    EXPECT_EQ(h->text(IDC_BEFORE_EDIT), h->path("old"));
    EXPECT_EQ(h->text(IDC_AFTER_EDIT), h->path("new"));
}

TEST_F(DialogSuite, EqualTextsAreRefusedAndNothingIsRead)
{
    ASSERT_TRUE(h->link("links\\a.lnk", "old\\a.txt"));
    h->listFolder(h->path("links"));
    h->remove("links\\a.lnk"); // were it read, it would count as unopenable
    fix(h->path("old"), h->path("old"));
    ASSERT_EQ(h->boxTexts(), Texts{"変更前と変更後が同じです。"});
    EXPECT_EQ(h->boxes[0].caption, "エラー");
    EXPECT_EQ(h->boxes[0].style, 0u);
    EXPECT_EQ(h->dlg().m_shortcutCount, 1) << "not listed again";
}

TEST_F(DialogSuite, AFolderFieldEditedToNoFolderReportsThatBeforeTheChange)
{
    h->file("new\\a.txt");
    ASSERT_TRUE(h->link("links\\a.lnk", "old\\a.txt"));
    h->listFolder(h->path("links"));
    h->type(IDC_FOLDER_EDIT, h->path("nowhere"));
    fix(h->path("old"), h->path("new"));
    EXPECT_EQ(h->boxTexts(), (Texts{kNotFound, "1 個のショートカットを変更しました。"}));
    EXPECT_TRUE(h->entries().empty());
    EXPECT_EQ(h->dlg().m_shortcutCount, 0);
    EXPECT_EQ(h->targetOf("links\\a.lnk"), h->path("new\\a.txt"));
}

TEST_F(DialogSuite, CloseButtonEndsTheDialogAndTheFixButtonDoesNot)
{
    listOwn(1);
    fix(h->path("t0"), h->path("elsewhere"));
    EXPECT_FALSE(h->boxes.empty()) << "the fix ran";
    h->pressEnter(); // on the fix button, which the click focused: the fix again
    EXPECT_EQ(h->endResult(), -1);
    h->click(IDCANCEL);
    EXPECT_EQ(h->endResult(), IDCANCEL);
}

// Shortcuts that cannot be opened, among readable ones, are all named in one message once the
// listing ends; every readable one is listed, and the count is the rows shown, not the last
// listing's. The lines are in the order of their names; past twenty the rest are counted.
TEST_F(DialogSuite, UnreadableShortcutsAreNamedTogetherAndTheRestListed)
{
    listOwn(6);
    ASSERT_EQ(h->text(IDC_COUNT_LABEL), found(6));
    for (const char* n : {"b", "d", "f"})
        ASSERT_TRUE(h->link(std::string("mixed\\") + n + ".lnk", std::string("old\\") + n + ".txt"));
    for (const char* n : {"a.lnk", "c.lnk", "e.lnk"})
        h->file(std::string("mixed\\") + n); // no shortcut at all
    h->folder("mixed\\g.lnk");               // a folder is a candidate of a flat listing
    h->listFolder(h->path("mixed"));

    const Texts readable = {entry("b.lnk", h->path("old\\b.txt")), entry("d.lnk", h->path("old\\d.txt")),
                            entry("f.lnk", h->path("old\\f.txt"))};
    EXPECT_EQ(h->entries(), readable);
    EXPECT_EQ(h->dlg().m_shortcutCount, 3);
    EXPECT_EQ(h->text(IDC_COUNT_LABEL), found(3));
    ASSERT_EQ(h->boxTexts(), Texts{h->path("mixed\\a.lnk") + " が開けません\r\n" + h->path("mixed\\c.lnk") + " が開けません\r\n" +
                                   h->path("mixed\\e.lnk") + " が開けません\r\n" + h->path("mixed\\g.lnk") + " が開けません"});
    EXPECT_EQ(h->boxes[0].entries, readable) << "the list is complete before the message";
    EXPECT_EQ(h->curSel(), 0) << "the listing ended as usual, its first entry selected";

    // A fix from this screen reaches every readable shortcut, those after the bad ones too.
    h->file("new\\b.txt");
    h->file("new\\f.txt");
    fix(h->path("old"), h->path("new"));
    EXPECT_EQ(h->targetOf("mixed\\b.lnk"), h->path("new\\b.txt"));
    EXPECT_EQ(h->targetOf("mixed\\f.lnk"), h->path("new\\f.txt"));

    // Twenty named, the rest counted.
    for (int i = 0; i < 22; ++i)
        h->file("many\\" + std::string(1, char('a' + i)) + ".lnk");
    h->boxes.clear();
    h->listFolder(h->path("many"));
    ASSERT_EQ(h->boxes.size(), 1u);
    std::string named;
    for (int i = 0; i < 20; ++i)
        named += h->path("many\\" + std::string(1, char('a' + i)) + ".lnk") + " が開けません\r\n";
    EXPECT_EQ(h->boxes[0].text, named + "ほか 2 個のショートカットが開けません");
    EXPECT_EQ(h->entries(), Texts{kPlaceholder});
    EXPECT_EQ(h->text(IDC_COUNT_LABEL), found(0));
}

// A right-click asks for the menu and nothing else: no row is selected and both fields keep
// what the user typed, whether a row was selected before or not. The menu key and Shift+F10
// bring the same menu up from the keyboard.
TEST_F(DialogSuite, TheContextMenuSelectsNothingAndKeepsBothFields)
{
    h->click(IDC_UPDATE_ON_LIST_CHECK); // nothing selected after the listing
    listOwn(3);
    h->type(IDC_BEFORE_EDIT, "typed before");
    h->type(IDC_AFTER_EDIT, "typed after");
    for (int row : {1, 5}) {
        EXPECT_FALSE(h->contextMenu(DialogHarness_RightClick, row, -1).empty()) << "row " << row;
        EXPECT_EQ(h->curSel(), -1) << "row " << row;
        EXPECT_EQ(h->text(IDC_BEFORE_EDIT), "typed before") << "row " << row;
        EXPECT_EQ(h->text(IDC_AFTER_EDIT), "typed after") << "row " << row;
    }
    h->clickRow(0);
    ASSERT_EQ(h->text(IDC_BEFORE_EDIT), h->path("t0"));
    h->type(IDC_BEFORE_EDIT, "typed again");
    h->type(IDC_AFTER_EDIT, "after again");
    EXPECT_FALSE(h->contextMenu(DialogHarness_RightClick, 2, -1).empty());
    EXPECT_EQ(h->curSel(), 0);
    for (DialogHarness_MenuWay way : {DialogHarness_MenuKey, DialogHarness_ShiftF10}) {
        EXPECT_FALSE(h->contextMenu(way, 0, -1).empty()) << "way " << way;
        EXPECT_EQ(h->curSel(), 0);
        EXPECT_EQ(h->text(IDC_BEFORE_EDIT), "typed again") << "way " << way;
        EXPECT_EQ(h->text(IDC_AFTER_EDIT), "after again") << "way " << way;
    }
    EXPECT_TRUE(h->boxes.empty()) << h->boxes[0].text;
}

// The menu's undo names the batch it would take back (its folder, its count, when it was made)
// and is offered only for a fix of the listed folder or one below it; the fix of another
// folder is not offered there. Its result names the batch too.
TEST_F(DialogSuite, TheUndoNamesItsBatchAndIsOfferedOnlyWithinTheListedFolder)
{
    auto stamp = [](std::time_t t) {
        char text[32] = "";
        if (const std::tm* local = std::localtime(&t))
            std::strftime(text, sizeof text, "%Y/%m/%d %H:%M", local);
        return std::string(text);
    };
    ASSERT_TRUE(h->link("links\\a.lnk", "old\\a.txt"));
    ASSERT_TRUE(h->link("other\\b.lnk", "old\\b.txt"));
    ASSERT_TRUE(h->link("other\\c.lnk", "old\\c.txt"));
    for (const char* n : {"a", "b", "c"})
        h->file(std::string("new\\") + n + ".txt");
    const std::time_t t0 = std::time(nullptr);
    h->listFolder(h->path("other"));
    fix(h->path("old"), h->path("new"));
    ASSERT_EQ(h->boxTexts(), Texts{"2 個のショートカットを変更しました。"});

    // Another folder: nothing of it to undo, the item says so and cannot be chosen.
    h->listFolder(h->path("links"));
    const DialogHarness_Menu none = {{"このフォルダに元に戻す修正はありません", false}};
    EXPECT_EQ(h->contextMenu(DialogHarness_RightClick, 0, 0), none);
    EXPECT_EQ(h->targetOf("other\\b.lnk"), h->path("new\\b.txt"));

    // The folder above it: the fix of other is offered, by name.
    h->folder("top");
    h->boxes.clear();
    h->listFolder(h->root());
    const DialogHarness_Menu offered = h->contextMenu(DialogHarness_MenuKey, 0, 0);
    const std::time_t t1 = std::time(nullptr);
    ASSERT_EQ(offered.size(), 1u);
    const std::string label = offered[0].text.substr(std::string("前回の修正を元に戻す: ").size());
    const std::string head = h->path("other") + " (2 個、";
    EXPECT_TRUE(label == head + stamp(t0) + ")" || label == head + stamp(t1) + ")") << offered[0].text;
    EXPECT_EQ(offered[0].text.substr(0, std::string("前回の修正を元に戻す: ").size()), "前回の修正を元に戻す: ");
    EXPECT_TRUE(offered[0].enabled);
    ASSERT_EQ(h->boxTexts(), Texts{"元に戻した修正: " + label + "\r\n2 個のショートカットを元に戻しました。"});
    EXPECT_EQ(h->targetOf("other\\b.lnk"), h->path("old\\b.txt"));
    EXPECT_EQ(h->targetOf("other\\c.lnk"), h->path("old\\c.txt"));

    // Undone, it is offered no more.
    EXPECT_EQ(h->contextMenu(DialogHarness_RightClick, 0, -1), none);
}

// The undo gives each shortcut the fix changed its old bytes back, leaves the one another
// program saved since and names it, and lists again before its message, so that the list shows
// what the files hold now. Chosen once more, the item stands disabled and does nothing. The undo
// is a batch of its own in the journal, which a prune down to the newest batch keeps whole
// through the host's replace.
TEST_F(DialogSuite, TheUndoRestoresEveryByteAndLeavesWhatAnotherProgramSavedSince)
{
    for (const char* n : {"a", "b", "c"}) {
        ASSERT_TRUE(h->link(std::string("links\\") + n + ".lnk", std::string("old\\") + n + ".txt"));
        h->file(std::string("new\\") + n + ".txt");
    }
    const std::string aBytes = h->bytes("links\\a.lnk"), cBytes = h->bytes("links\\c.lnk");
    h->listFolder(h->path("links"));
    fix(h->path("old"), h->path("new"));
    ASSERT_EQ(h->boxTexts(), Texts{"3 個のショートカットを変更しました。"});
    ASSERT_NE(h->bytes("links\\a.lnk"), aBytes);
    Journal_Contents journal;
    std::string why;
    ASSERT_TRUE(Journal_load(&journal, &why)) << why;
    ASSERT_EQ(journal.batches.size(), 1u);
    EXPECT_EQ(journal.batches[0].entries.size(), 3u);

    const std::string theirs = h->bytes("links\\c.lnk"); // c's new image, saved into b.lnk
    h->write("links\\b.lnk", theirs);
    h->boxes.clear();
    const std::string verb = "前回の修正を元に戻す: ";
    const DialogHarness_Menu shown = h->contextMenu(DialogHarness_RightClick, 1, 0);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].enabled);
    const std::string head = verb + h->path("links") + " (3 個、";
    ASSERT_EQ(shown[0].text.substr(0, head.size()), head);
    const std::string label = shown[0].text.substr(verb.size());
    EXPECT_EQ(h->bytes("links\\a.lnk"), aBytes);
    EXPECT_EQ(h->bytes("links\\c.lnk"), cBytes);
    EXPECT_EQ(h->bytes("links\\b.lnk"), theirs);
    ASSERT_EQ(h->boxTexts(),
              Texts{"元に戻した修正: " + label +
                    "\r\n2 個のショートカットを元に戻しました。\r\n"
                    "1 個のショートカットは修正の後にほかのプログラムが変更したために元に戻しませんでした。\r\n" +
                    h->path("links\\b.lnk") + " など"});
    EXPECT_EQ(h->boxes[0].caption, "Pathmender");
    EXPECT_EQ(h->boxes[0].entries, (Texts{entry("a.lnk", h->path("old\\a.txt")), entry("b.lnk", h->path("new\\c.txt")),
                                          entry("c.lnk", h->path("old\\c.txt"))}))
        << "listed again before the message";

    h->boxes.clear();
    EXPECT_EQ(h->contextMenu(DialogHarness_MenuKey, 0, 0),
              (DialogHarness_Menu{{"このフォルダに元に戻す修正はありません", false}}));
    EXPECT_TRUE(h->boxes.empty()) << h->boxes[0].text;
    EXPECT_EQ(h->bytes("links\\a.lnk"), aBytes);

    ASSERT_TRUE(Journal_prune(1, &why)) << why;
    ASSERT_TRUE(Journal_load(&journal, &why)) << why;
    ASSERT_EQ(journal.batches.size(), 1u);
    EXPECT_EQ(journal.batches[0].info.kind, Journal_Undo);
    EXPECT_EQ(journal.batches[0].entries.size(), 2u);
    EXPECT_EQ(journal.damagedBytes, 0u);
}

namespace {
// A journal that takes no note, as on a full disk.
struct RefusingStore final : Journal_Store {
    std::string where() override { return "refusing"; }
    bool lock(std::string*) override { return true; }
    void unlock() override {}
    bool read(std::vector<uint8_t>* out, std::string*) override
    {
        out->clear();
        return true;
    }
    uint64_t size() override { return 0; }
    bool append(const std::vector<uint8_t>&, std::string* why) override
    {
        *why = "disk full";
        return false;
    }
    bool replace(const std::vector<uint8_t>&, std::string* why) override
    {
        *why = "disk full";
        return false;
    }
};
} // namespace

// A rewrite the journal did not take is refused and said to be that, not a sharing violation.
TEST_F(DialogSuite, AJournalThatTakesNoNoteHasItsOwnMessage)
{
    h->file("new\\a.txt");
    ASSERT_TRUE(h->link("links\\a.lnk", "old\\a.txt"));
    const std::string bytes = h->bytes("links\\a.lnk");
    h->listFolder(h->path("links"));
    RefusingStore refusing;
    Journal_Store* const store = Journal_store();
    Journal_Files* const files = Journal_files();
    Journal_install(&refusing, files);
    fix(h->path("old"), h->path("new"));
    Journal_install(store, files);
    EXPECT_EQ(h->boxTexts(), (Texts{"変更するショートカットは、ありませんでした。",
                                    "1 個のショートカットは修正の記録 (ジャーナル) を書けなかったために変更しませんでした。\r\n" +
                                        h->path("links\\a.lnk") + " の修正を記録できません"}));
    EXPECT_EQ(h->bytes("links\\a.lnk"), bytes) << "the shortcut is as it was";
}

// A folder of 253 bytes holds shortcuts whose paths Windows opens (253, `\`, "a.lnk": 259
// bytes); both listings find them. A folder of 255 bytes can hold none, and the listing says so.
TEST_F(DialogSuite, AFolderOf253BytesListsItsShortcuts)
{
    const std::string name = std::string(253 - h->root().size() - 1, 'n');
    ASSERT_EQ(h->path(name).size(), 253u);
    ASSERT_TRUE(h->link(name + "\\a.lnk", "t\\a.txt"));
    for (bool subtree : {false, true}) {
        if (subtree)
            h->click(IDC_SUBFOLDERS_CHECK);
        h->boxes.clear();
        h->listFolder(h->path(name));
        EXPECT_TRUE(h->boxes.empty()) << h->boxes[0].text;
        EXPECT_EQ(h->entries(), Texts{entry("a.lnk", h->path("t\\a.txt"))}) << "subtree " << subtree;
        EXPECT_EQ(h->text(IDC_COUNT_LABEL), found(1));
    }
    const std::string longer = name + "oo";
    h->folder(longer);
    h->boxes.clear();
    h->listFolder(h->path(longer));
    EXPECT_EQ(h->boxTexts(), Texts{h->path(longer) + " はパスが長すぎるために一覧できません。"});
}
