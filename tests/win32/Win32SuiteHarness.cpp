// The dialog suite's harness on the Win32 host (under Wine in the test run): the dialog as
// pathmend.exe runs it (Win32DialogHarness.h), input through the window system and the dialog
// manager, files in a temporary folder of the user's. The dialog works in the system's code
// page; texts cross to the suite in UTF-8, converted here at the boundary.
#include "tests/dialog/DialogHarness.h"
#include "tests/win32/Win32DialogHarness.h"

#include "journal/JournalStore.h"
#include "platform/win32/Win32Journal.h"

#include <vector>

namespace {
// Through buffers as long as the text: a listing's message can pass any fixed size.
std::string toUtf8(const std::string& host)
{
    std::vector<char16_t> wide(host.size() + 1);
    const int units = CodePage_toUtf16(host.c_str(), wide.data(), int(wide.size()));
    std::vector<char> buf(host.size() * 3 + 1); // a unit of UTF-16 is at most 3 bytes of UTF-8
    const int n = units ? CodePage_utf16ToUtf8(wide.data(), units - 1, buf.data(), int(buf.size())) : -1;
    return n >= 0 ? std::string(buf.data(), size_t(n)) : std::string("<not convertible>");
}

class Win32SuiteHarness final : public DialogHarness {
public:
    Win32SuiteHarness()
    {
        // The journal in a temporary state folder, as the program keeps it in the user's.
        SetEnvironmentVariableW(L"LOCALAPPDATA", wpath(m_state.path()).c_str());
        Win32Journal_install();
        CWin32DialogHost::messageBoxHook = [this](const char* text, const char* caption, unsigned style) {
            boxes.push_back({toUtf8(text), caption ? toUtf8(caption) : "<application title>", style, entries(),
                             this->text(IDC_BEFORE_EDIT), this->text(IDC_AFTER_EDIT)});
            return IDAnswer_Ok;
        };
    }
    ~Win32SuiteHarness() override
    {
        Journal_install(nullptr, nullptr);
        SetEnvironmentVariableW(L"LOCALAPPDATA", nullptr);
    }
    bool open() { return m_h.open(); }

    std::string text(int id) override { return m_h.wnd ? toUtf8(m_h.text(id)) : std::string(); }
    std::string selectedText(int id) override
    {
        DWORD start = 0, end = 0;
        SendMessageW(m_h.item(id), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        std::wstring all(size_t(GetWindowTextLengthW(m_h.item(id))) + 1, L'\0');
        all.resize(size_t(GetWindowTextW(m_h.item(id), all.data(), int(all.size()))));
        const std::wstring part = all.substr(start, end - start);
        return toUtf8(Win32Text_narrow(part));
    }
    bool enabled(int id) override { return m_h.enabled(id); }
    bool checked(int id) override { return IsDlgButtonChecked(m_h.wnd, id) == BST_CHECKED; }
    int focusId() override { return m_h.focusId(); }
    int defId() override
    {
        // The dialog manager's default, which must also be the button drawn as the default.
        const int id = m_h.defId();
        return id && (GetWindowLongW(m_h.item(id), GWL_STYLE) & BS_DEFPUSHBUTTON) ? id : -1;
    }
    std::vector<std::string> entries() override
    {
        std::vector<std::string> out;
        if (m_h.wnd)
            for (const std::string& e : m_h.entries())
                out.push_back(toUtf8(e));
        return out;
    }
    int curSel() override { return int(SendMessageW(m_h.item(IDC_SHORTCUT_LIST), LB_GETCURSEL, 0, 0)); }
    int endResult() override { return m_h.endResult(); }
    CPathmendDlg& dlg() override { return *m_h.dlg; }
    std::string utf8(const std::string& hostText) override { return toUtf8(hostText); }

    void type(int id, const std::string& s) override { m_h.type(id, cp(s.c_str())); }
    void click(int id) override { m_h.click(id); }
    void clickRow(int row) override { m_h.clickRow(row); }
    void focus(int id) override { m_h.focus(id); }
    void pressEnter() override { m_h.key(VK_RETURN); }

    // The menu is answered by the host's hook; the input is the window system's: the buttons'
    // messages to the list, the menu key's release and Shift+F10's system key.
    DialogHarness_Menu contextMenu(DialogHarness_MenuWay way, int row, int choose) override
    {
        DialogHarness_Menu shown;
        CWin32DialogHost::popupMenuHook = [&](const std::vector<CMenuItem>& items) {
            for (const CMenuItem& item : items)
                shown.push_back({toUtf8(item.text), item.enabled});
            return choose;
        };
        if (way == DialogHarness_RightClick) {
            m_h.rightClickRow(row);
        } else {
            m_h.focus(IDC_SHORTCUT_LIST);
            if (way == DialogHarness_MenuKey) {
                m_h.key(VK_APPS);
                m_h.keyMessage(WM_KEYUP, VK_APPS);
            } else {
                m_h.keyMessage(WM_SYSKEYDOWN, VK_F10, true);
                m_h.keyMessage(WM_SYSKEYUP, VK_F10, true);
            }
        }
        CWin32DialogHost::popupMenuHook = nullptr;
        return shown;
    }

    std::string root() override { return toUtf8(m_dir.path()); }
    bool link(const std::string& rel, const std::string& target) override
    {
        makeParents(rel);
        makeParents(target);
        return Win32DialogHarness::link(host(rel), host(target));
    }
    void file(const std::string& rel) override
    {
        makeParents(rel);
        TempFolder::writeFile(host(rel), "x");
    }
    void folder(const std::string& rel) override
    {
        makeParents(rel);
        TempFolder::makeFolder(host(rel));
    }
    void remove(const std::string& rel) override { DeleteFileW(wpath(host(rel)).c_str()); }
    void makeReadOnly(const std::string& rel) override { TempFolder::setAttributes(host(rel), FILE_ATTRIBUTE_READONLY); }
    std::string bytes(const std::string& rel) override { return TempFolder::readFile(host(rel)); }
    void write(const std::string& rel, const std::string& bytes) override { TempFolder::writeFile(host(rel), bytes); }
    std::string targetOf(const std::string& rel) override
    {
        const std::string t = Win32DialogHarness::targetOf(host(rel));
        return t == "error" ? t : toUtf8(t);
    }

private:
    std::string host(const std::string& rel) const { return m_dir.file(cp(rel.c_str())); }
    // Every folder on the way to rel, below the root.
    void makeParents(const std::string& rel) const
    {
        for (size_t at = rel.find('\\'); at != std::string::npos; at = rel.find('\\', at + 1))
            TempFolder::makeFolder(host(rel.substr(0, at)));
    }
    TempFolder m_state, m_dir;
    Win32DialogHarness m_h;
};
} // namespace

std::unique_ptr<DialogHarness> DialogHarness_open()
{
    auto h = std::make_unique<Win32SuiteHarness>();
    return h->open() ? std::move(h) : nullptr;
}
