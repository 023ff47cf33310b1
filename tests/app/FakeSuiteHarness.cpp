// The dialog suite's harness on the fake platform (FakeDialogPlatform.h), over the POSIX host's
// file system and shell-link service on a temporary drive: the dialog's logic with no window
// system at all. Input is given as Windows gives it to a dialog: typing or clicking moves the
// focus first (an edit's got-focus notification), a click on an automatic check box toggles it
// before its notification, Enter presses a focused push button and otherwise the default one.
#include "FakeDialogPlatform.h"
#include "FakeServices.h"
#include "app/PathmendDlg.h"
#include "errors/Errors.h"
#include "platform/posix/PosixJournalFiles.h"
#include "platform/posix/PosixShellLink.h"
#include "tests/dialog/DialogHarness.h"
#include "tests/dialog/PosixDialogFiles.h"

namespace {
class FakeSuiteHarness final : public PosixDialogFiles {
public:
    FakeSuiteHarness()
    {
        Errors_resetForTests();
        CodePage_select(CodePage_UTF8);
        WinX_setShellLinkService(PosixShellLink_service());
        PosixJournal_install(); // its state folder is the drive's (TempDrive.h)
        WinX_setShellPlatform(&m_shell);
        m_ui.onBox = [this](const FakeDialogPlatform::Box& b) {
            boxes.push_back({b.text, b.hasCaption ? b.caption : "<application title>", b.style, entries(),
                             m_ui.controls[IDC_BEFORE_EDIT].text, m_ui.controls[IDC_AFTER_EDIT].text});
        };
        m_ui.open(m_dlg);
    }
    ~FakeSuiteHarness() override
    {
        WinX_setShellPlatform(nullptr);
        WinX_setShellLinkService(nullptr);
        Journal_install(nullptr, nullptr);
        Errors_resetForTests();
    }

    std::string text(int id) override { return m_ui.controls[id].text; }
    std::string selectedText(int id) override
    {
        const auto& c = m_ui.controls[id];
        return c.text.substr(size_t(c.selStart), size_t(c.selEnd - c.selStart));
    }
    bool enabled(int id) override { return m_ui.controls[id].enabled; }
    bool checked(int id) override { return m_ui.controls[id].check == 1; }
    int focusId() override { return m_ui.focus; }
    int defId() override { return m_ui.defId; }
    std::vector<std::string> entries() override
    {
        std::vector<std::string> out;
        for (const auto& item : m_ui.controls[IDC_SHORTCUT_LIST].items)
            out.push_back(item.first);
        return out;
    }
    int curSel() override { return m_ui.controls[IDC_SHORTCUT_LIST].curSel; }
    int endResult() override { return m_ui.ended ? m_ui.endResult : -1; }
    CPathmendDlg& dlg() override { return m_dlg; }

    void type(int id, const std::string& s) override
    {
        m_ui.setFocus(id);
        m_ui.type(id, s);
    }
    void click(int id) override
    {
        if (!m_ui.controls[id].enabled)
            return;
        m_ui.setFocus(id);
        if ((styleOf(id) & Res_BS_TYPEMASK) == Res_BS_AUTOCHECKBOX)
            m_ui.controls[id].check = !m_ui.controls[id].check;
        m_ui.click(id);
    }
    void clickRow(int row) override
    {
        m_ui.setFocus(IDC_SHORTCUT_LIST);
        if (row >= int(m_ui.controls[IDC_SHORTCUT_LIST].items.size()))
            return;
        m_ui.controls[IDC_SHORTCUT_LIST].curSel = row;
        m_ui.send(Msg_Command, Ntf_ListSelChange, IDC_SHORTCUT_LIST);
    }
    void focus(int id) override { m_ui.setFocus(id); }
    void pressEnter() override
    {
        const unsigned long style = styleOf(m_ui.focus);
        const bool pushButton = m_ui.controls[m_ui.focus].cls == "BUTTON" && (style & Res_BS_TYPEMASK) != Res_BS_AUTOCHECKBOX;
        if (pushButton)
            m_ui.click(m_ui.focus);
        else
            m_ui.pressEnter();
    }

    // No window system: every way reaches the dialog as WM_CONTEXTMENU from the list.
    DialogHarness_Menu contextMenu(DialogHarness_MenuWay way, int, int choose) override
    {
        if (way != DialogHarness_RightClick)
            m_ui.setFocus(IDC_SHORTCUT_LIST);
        const size_t before = m_ui.menus.size();
        m_ui.menuAnswer = choose;
        m_ui.send(Msg_ContextMenu, Ntf_None, IDC_SHORTCUT_LIST);
        DialogHarness_Menu shown;
        if (m_ui.menus.size() > before)
            for (const CMenuItem& item : m_ui.menus.back())
                shown.push_back({item.text, item.enabled});
        return shown;
    }

private:
    TempDrive& drive() override { return m_drive; }
    static unsigned long styleOf(int id)
    {
        for (int i = 0; i < Res_dialog102.itemCount; ++i)
            if (Res_dialog102.items[i].id == id)
                return Res_dialog102.items[i].style;
        return 0;
    }
    TempDrive m_drive;
    CancellingShell m_shell;
    FakeDialogPlatform m_ui;
    CPathmendDlg m_dlg{&m_ui};
};
} // namespace

std::unique_ptr<DialogHarness> DialogHarness_open() { return std::make_unique<FakeSuiteHarness>(); }
