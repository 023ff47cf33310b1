// The main dialog's logic against a fake platform, where it reaches into what no host shows:
// the error framework it sets up, the controls its members drive, closing, painting while
// minimized, the destroy handling, and the routing of raised errors into try frames. The
// behaviours a user meets (start state, fix-button and default-button rules, listing, fix) are
// the dialog suite's (tests/dialog), which runs on this fake platform as on each host.
#define ERRORS_UNIT "dialog_test"
#include "FakeDialogPlatform.h"
#include "FakeServices.h"
#include "app/PathmendApp.h"
#include "app/PathmendDlg.h"
#include "errors/TryStack.h"

#include <gtest/gtest.h>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>

namespace {

struct DialogTest : ::testing::Test {
    FakeServices services;
    FakeDialogPlatform ui;
    CPathmendDlg dlg{&ui};
    void SetUp() override
    {
        Errors_resetForTests();
        CodePage_select(CodePage_UTF8);
        ASSERT_TRUE(ui.open(dlg));
    }
    void TearDown() override { Errors_resetForTests(); }
    // What a listing leaves behind: n stored paths, each with its entry.
    void storeShortcuts(int n)
    {
        for (int i = 0; i < n; ++i) {
            const std::string path = "C:\\links\\" + std::to_string(i) + ".lnk";
            auto copy = std::make_unique<char[]>(path.size() + 1);
            std::memcpy(copy.get(), path.c_str(), path.size() + 1);
            dlg.m_shortcutPaths.push_back(std::move(copy));
            const int row = dlg.m_shortcutList.AddString(path.c_str());
            dlg.m_shortcutList.SetItemData(row, i);
        }
        dlg.m_shortcutCount = n;
    }
};

TEST_F(DialogTest, SetsUpTheErrorFrameworkTheIconsAndDrops)
{
    EXPECT_TRUE(ui.acceptDrops);
    EXPECT_EQ(Errors_MsgPool.end - Errors_MsgPool.begin, static_cast<long>(5 * sizeof(Errors_Msg)));
    EXPECT_EQ(Errors_tryStack.capacity, 10);
    EXPECT_EQ(Errors_tryStack.top, 0);
    EXPECT_EQ(Errors_callback, &CPathmendDlg::OnErrorRaised);
    ASSERT_EQ(ui.iconsSet.size(), 2u);
    EXPECT_EQ(ui.iconsSet[0], std::make_pair(CIconHandle{7}, true));
    EXPECT_EQ(ui.iconsSet[1], std::make_pair(CIconHandle{7}, false));
}

// Each member drives the control the template publishes for it, named by number: a text set
// through the member lands in that control, and its enabled state is that control's.
TEST_F(DialogTest, ControlsAreBoundToTheirIds)
{
    CWnd* const members[] = {&dlg.m_updateOnListCheck, &dlg.m_countLabel, &dlg.m_fixButton, &dlg.m_subfoldersCheck,
                             &dlg.m_listButton,        &dlg.m_shortcutList, &dlg.m_folderEdit, &dlg.m_treeButton,
                             &dlg.m_beforeEdit,        &dlg.m_afterEdit};
    const int published[] = {1009, 1008, 1, 1004, 1003, 1000, 1001, 1002, 1005, 1006};
    for (int i = 0; i < 10; ++i) {
        ASSERT_TRUE(members[i]->IsBound()) << published[i];
        const std::string probe = "probe " + std::to_string(i);
        members[i]->SetText(probe.c_str());
        EXPECT_EQ(ui.controls[published[i]].text, probe) << published[i];
        members[i]->EnableWindow(false);
        EXPECT_FALSE(ui.controls[published[i]].enabled) << published[i];
        members[i]->EnableWindow(true);
        EXPECT_TRUE(ui.controls[published[i]].enabled) << published[i];
    }
}

TEST_F(DialogTest, CloseButtonEndsTheDialogAndTheOtherButtonsDoNot)
{
    storeShortcuts(1);
    ui.type(IDC_BEFORE_EDIT, "C:\\old");
    ui.type(IDC_AFTER_EDIT, "D:\\new");
    for (int id : {IDOK, IDC_LIST_BUTTON, IDC_TREE_BUTTON, IDC_EXPLORER_BUTTON})
        ui.click(id);
    EXPECT_EQ(ui.ended, 0);
    EXPECT_EQ(services.shell.explorerFolder, "") << "the Explorer button ran";
    ASSERT_FALSE(ui.boxes.empty()) << "the fix and the listing ran";
    ui.click(IDCANCEL);
    EXPECT_EQ(ui.ended, 1);
    EXPECT_EQ(ui.endResult, IDCANCEL);
}

TEST_F(DialogTest, CloseBoxEndsTheDialogThroughOnCancel)
{
    dlg.Close();
    EXPECT_EQ(ui.ended, 1);
    EXPECT_EQ(ui.endResult, IDCANCEL);
}

struct PaintCase {
    bool iconic;
    int width, height;
    std::vector<std::string> draws;
};

TEST_F(DialogTest, PaintDrawsTheCentredIconOnlyWhileMinimized)
{
    const PaintCase cases[] = {
        {false, 585, 466, {"default"}},
        {true, 585, 466, {"erase", "icon 277 217 #7"}},
        {true, 32, 32, {"erase", "icon 0 0 #7"}},
        {true, 33, 34, {"erase", "icon 1 1 #7"}},
        // (30 - 32 + 1) / 2 truncates toward zero: 0, not -1.
        {true, 30, 29, {"erase", "icon 0 -1 #7"}},
    };
    for (const PaintCase& c : cases) {
        ui.draws.clear();
        ui.iconic = c.iconic;
        ui.clientWidth = c.width;
        ui.clientHeight = c.height;
        ui.send(Msg_Paint);
        EXPECT_EQ(ui.draws, c.draws) << c.width << "x" << c.height;
    }
}

TEST_F(DialogTest, DragIconQueryAnswersTheApplicationIcon)
{
    EXPECT_EQ(dlg.Dispatch(Msg_QueryDragIcon, 0, 0, 0), 7);
}

TEST_F(DialogTest, DestroyFreesTheStoredPathsAndEmptiesTheList)
{
    storeShortcuts(3);
    ui.send(Msg_Destroy);
    EXPECT_TRUE(dlg.m_shortcutPaths.empty());
    EXPECT_EQ(dlg.m_shortcutCount, 0);
    EXPECT_TRUE(ui.controls[IDC_SHORTCUT_LIST].items.empty());
}

// One folder C:\\links holding the names given; every other path is missing.
struct OneFolderFs final : FileSys {
    std::vector<std::string> names;
    size_t next = 0;
    int32_t findFirst(const char* pattern, FileSys_FindData* data) override
    {
        if (std::string(pattern) != "C:\\links\\*.*" || names.empty())
            return -1;
        next = 0;
        findNext(1, data);
        return 1;
    }
    int findNext(int32_t, FileSys_FindData* data) override
    {
        if (next >= names.size())
            return -1;
        std::snprintf(data->name, sizeof data->name, "%s", names[next++].c_str());
        data->attrib = 0;
        return 0;
    }
    int findClose(int32_t) override { return 0; }
    int stat(const char* path, FileSys_Stat* st) override
    {
        st->mode = FileSys_ModeDir;
        return std::string(path) == "C:\\links" ? 0 : -1;
    }
    int access(const char*) override { return -1; }
    char* getcwd(char*, int) override { return nullptr; }
};

// A shortcut whose target is no file-system path (a shell item) is neither listed, stored nor
// counted, whether it comes first or last.
TEST_F(DialogTest, ShortcutsWithoutAFileSystemTargetStayOutOfTheList)
{
    OneFolderFs fs;
    fs.names = {"none1.lnk", "a.lnk", "none2.lnk"};
    FileSys_set(&fs);
    services.links.files[u"C:\\links\\a.lnk"] = "C:\\t\\a.txt";
    services.links.files[u"C:\\links\\none1.lnk"] = "";
    services.links.files[u"C:\\links\\none2.lnk"] = "";
    ui.type(IDC_FOLDER_EDIT, "C:\\links");
    ui.click(IDC_LIST_BUTTON);
    FileSys_set(&services.fs);
    EXPECT_TRUE(ui.boxes.empty());
    ASSERT_EQ(ui.controls[IDC_SHORTCUT_LIST].items.size(), 1u);
    EXPECT_EQ(ui.controls[IDC_SHORTCUT_LIST].items[0].first, "a.lnk → C:\\t\\a.txt");
    ASSERT_EQ(dlg.m_shortcutPaths.size(), 1u);
    EXPECT_STREQ(dlg.m_shortcutPaths[0].get(), "C:\\links\\a.lnk");
    EXPECT_EQ(dlg.m_shortcutCount, 1);
    EXPECT_EQ(ui.controls[IDC_COUNT_LABEL].text, "1個のショートカットが見つかりました。");
}

// The open try frames of the dialog and the file queries, outermost first, as "unit:line" each
// (frames of other units, opened at their own source lines, are left out).
std::string openFrames()
{
    std::string s;
    for (int i = 0; i < Errors_tryStack.top; ++i) {
        const TryStack_Frame& f = Errors_tryStack.frames[i];
        if (std::string(f.file) == "pathmendDlg" || std::string(f.file) == "filex")
            s += std::string(s.empty() ? "" : " ") + f.file + ":" + std::to_string(f.line);
    }
    return s;
}

// OneFolderFs (C:\links holding a.lnk) noting the frames open at each search and current-folder
// read, and a link service noting them at each load.
struct FramesFs final : FileSys {
    OneFolderFs inner;
    std::set<std::string>* seen;
    int32_t findFirst(const char* pattern, FileSys_FindData* data) override
    {
        seen->insert(openFrames());
        return inner.findFirst(pattern, data);
    }
    int findNext(int32_t h, FileSys_FindData* data) override { return inner.findNext(h, data); }
    int findClose(int32_t h) override { return inner.findClose(h); }
    int stat(const char* path, FileSys_Stat* st) override { return inner.stat(path, st); }
    int access(const char* path) override { return inner.access(path); }
    char* getcwd(char* buf, int cap) override
    {
        seen->insert(openFrames());
        return std::snprintf(buf, size_t(cap), "C:\\") < cap ? buf : nullptr;
    }
};

struct FramesLinks final : WinX_ShellLinkService {
    FakeShellLink* inner;
    std::set<std::string>* seen;
    void coInitialize() override { inner->coInitialize(); }
    void coUninitialize() override { inner->coUninitialize(); }
    WinX_Status createShellLink(void** out) override { return inner->createShellLink(out); }
    WinX_Status queryPersistFile(void* l, void** out) override { return inner->queryPersistFile(l, out); }
    WinX_Status load(void* f, const char16_t* path, int mode) override
    {
        seen->insert(openFrames());
        return inner->load(f, path, mode);
    }
    WinX_Status getPath(void* l, char* buf, int cap, int flags) override { return inner->getPath(l, buf, cap, flags); }
    WinX_Status setPath(void* l, const char* path) override { return inner->setPath(l, path); }
    WinX_Status save(void* f, const char16_t* path, bool remember) override { return inner->save(f, path, remember); }
    void release(void* iface) override { inner->release(iface); }
};

// The listing, the selection it makes, each shortcut of a fix and the file query's resolution of
// ".." each run in a frame opened at its own fixed place.
TEST_F(DialogTest, GuardedCommandsOpenTheirFramesAtTheirFixedPlaces)
{
    std::set<std::string> seen;
    FramesFs fs;
    fs.inner.names = {"a.lnk"};
    fs.seen = &seen;
    FramesLinks links;
    links.inner = &services.links;
    links.seen = &seen;
    FileSys_set(&fs);
    WinX_setShellLinkService(&links);
    services.links.files[u"C:\\links\\a.lnk"] = "C:\\t\\a.txt";
    ui.type(IDC_FOLDER_EDIT, "C:\\links");
    ui.click(IDC_LIST_BUTTON); // selects the first entry, whose folder fills before and after
    ui.type(IDC_AFTER_EDIT, "C:\\u\\..\\t");
    ui.click(IDOK);
    FileSys_set(&services.fs);
    WinX_setShellLinkService(&services.links);
    // Each load of the listing has a frame of its own at the listing's place, inside the walk's.
    EXPECT_EQ(seen, (std::set<std::string>{"pathmendDlg:262", "pathmendDlg:262 pathmendDlg:262", "pathmendDlg:262 pathmendDlg:370",
                                           "pathmendDlg:443", "pathmendDlg:443 filex:238"}));
}

TEST_F(DialogTest, RaisedErrorsTravelToTheInnermostFrame)
{
    int caughtCode = 0;
    std::string caughtBody;
    TryStack_guardCatch(
        &Errors_tryStack, "dialog_test", 1,
        [] { ERRORS_RAISE(998, WinX_Err_AccessDenied, "%s が開けません", "C:\\links\\a.lnk"); },
        [&](Errors_Msg& msg) {
            caughtCode = msg.code;
            caughtBody = msg.body;
        });
    EXPECT_EQ(caughtCode, 998);
    EXPECT_EQ(caughtBody, "C:\\links\\a.lnk が開けません");
    EXPECT_EQ(Errors_tryStack.top, 0);
}

TEST_F(DialogTest, UncatchableErrorIsLeftToTheReport)
{
    EXPECT_EQ(CPathmendDlg::OnErrorRaised(1, 5283, "x"), 1);
}

TEST_F(DialogTest, MessageBoxWithoutCaptionLeavesItToTheApplicationTitle)
{
    struct Probe : CPathmendDlg {
        using CPathmendDlg::CPathmendDlg;
        int ask() { return MessageBox("text"); }
    } probe{&ui};
    ui.answer = IDAnswer_Cancel;
    EXPECT_EQ(probe.ask(), IDAnswer_Cancel);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_FALSE(ui.boxes[0].hasCaption);
    EXPECT_EQ(ui.boxes[0].style, MB_Ok);
}
} // namespace
