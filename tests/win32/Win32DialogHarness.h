// The main dialog on the real Win32 host, as pathmend.exe runs it: the system's code page, the
// run-time's file system, the host's shell-link service (our codec under Wine), the Windows shell
// platform with Explorer's start caught, and the dialog built from template 102 by the host,
// modeless so that the test can act between messages. Input goes in as the window system brings
// it: characters as WM_CHAR to the focused edit, keys through IsDialogMessage (which is where
// Windows decides what Enter, Tab and Esc do), clicks as mouse messages. Message boxes are
// answered by the host's hook, which records each with the list as it stood at that moment.
#pragma once
#include "app/PathmendApp.h"
#include "app/PathmendDlg.h"
#include "errors/Errors.h"
#include "platform/win32/CodecShellLink.h"
#include "platform/win32/ComShellLink.h"
#include "platform/win32/Win32CodePage.h"
#include "platform/win32/Win32DialogHost.h"
#include "platform/win32/Win32FileSys.h"
#include "platform/win32/Win32ShellPlatform.h"
#include "platform/win32/Win32TargetFacts.h"
#include "platform/win32/Win32Wine.h"
#include "shell/WinXShellLinkService.h"
#include "shell/lnk/LnkCreate.h"
#include "shell/lnk/LnkReader.h"
#include "tests/errors/Recorder.h"
#include "tests/win32/TempFolder.h"
#include "text/CodePage.h"

#include <windows.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

struct BoxSeen {
    std::string text, caption;
    unsigned style;
    std::vector<std::string> entries; // the list when the box came up
};

class Win32DialogHarness {
public:
    Recorder reportUi;
    CWin32ShellPlatform shell;
    CWin32DialogHost host;
    std::unique_ptr<CPathmendDlg> dlg;
    HWND wnd = nullptr;
    std::vector<BoxSeen> boxes;
    std::vector<std::string> started; // Explorer command lines

    Win32DialogHarness()
    {
        Errors_resetForTests();
        Errors_setReportUi(&reportUi);
        Win32Host_selectCodePage();
        Win32FileSys_install();
        WinX_setShellLinkService(Win32ShellLink_forHost());
        WinX_setShellPlatform(&shell);
        CWin32ShellPlatform::startHook = [this](const char* line) {
            started.push_back(line);
            return 33;
        };
        CWin32DialogHost::messageBoxHook = [this](const char* text, const char* caption, unsigned style) {
            boxes.push_back({text, caption ? caption : "<none>", style, wnd ? entries() : std::vector<std::string>{}});
            return IDAnswer_Ok;
        };
        theApp.SetPlatform(&host);
        theApp.SetModulePath("C:\\Program Files\\Pathmender\\pathmend.exe");
    }
    ~Win32DialogHarness()
    {
        host.destroy();
        dlg.reset();
        CWin32DialogHost::messageBoxHook = nullptr;
        CWin32ShellPlatform::startHook = nullptr;
        WinX_setShellPlatform(nullptr);
        WinX_setShellLinkService(nullptr);
        Errors_setReportUi(nullptr);
        Errors_resetForTests();
        CodePage_select(CodePage_UTF8);
        Lnk_setSystemCp932(false);
        Lnk_setForeignCodePage(932);
    }

    bool open()
    {
        dlg = std::make_unique<CPathmendDlg>(&host);
        wnd = host.create(*dlg, IDD_PATHMEND_DIALOG);
        pump();
        return wnd != nullptr;
    }

    HWND item(int id) const { return GetDlgItem(wnd, id); }
    std::string text(int id) const
    {
        wchar_t buf[1024] = L"";
        int n = GetWindowTextW(item(id), buf, 1024);
        return Win32Text_narrow(buf, size_t(n));
    }
    int endResult() const { return host.endResult(); }
    bool enabled(int id) const { return IsWindowEnabled(item(id)) != FALSE; }
    int focusId() const
    {
        HWND f = GetFocus();
        return f && GetParent(f) == wnd ? GetDlgCtrlID(f) : 0;
    }
    int defId() const
    {
        LRESULT r = SendMessageW(wnd, DM_GETDEFID, 0, 0);
        return HIWORD(r) == DC_HASDEFID ? LOWORD(r) : 0;
    }
    std::vector<std::string> entries() const
    {
        std::vector<std::string> out;
        HWND list = item(IDC_SHORTCUT_LIST);
        int n = int(SendMessageW(list, LB_GETCOUNT, 0, 0));
        for (int i = 0; i < n; ++i) {
            std::wstring s(size_t(SendMessageW(list, LB_GETTEXTLEN, WPARAM(i), 0)) + 1, L'\0');
            s.resize(size_t(SendMessageW(list, LB_GETTEXT, WPARAM(i), reinterpret_cast<LPARAM>(s.data()))));
            out.push_back(Win32Text_narrow(s));
        }
        return out;
    }
    std::vector<std::string> boxTexts() const
    {
        std::vector<std::string> out;
        for (const BoxSeen& b : boxes)
            out.push_back(b.text);
        return out;
    }

    // Whatever the window system has queued for the dialog, handled as the program's loop would.
    void pump()
    {
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE))
            if (!IsDialogMessageW(wnd, &m)) {
                TranslateMessage(&m);
                DispatchMessageW(&m);
            }
    }
    // A key pressed in the focused control.
    void key(UINT vk)
    {
        MSG m = {};
        m.hwnd = GetFocus() ? GetFocus() : wnd;
        m.message = WM_KEYDOWN;
        m.wParam = vk;
        m.lParam = 1;
        if (!IsDialogMessageW(wnd, &m)) {
            TranslateMessage(&m);
            DispatchMessageW(&m);
        }
        pump();
    }
    // A key message (WM_KEYUP, WM_SYSKEYDOWN...) in the focused control, Shift held when shift.
    void keyMessage(UINT message, UINT vk, bool shift = false)
    {
        BYTE state[256] = {}, saved[256] = {};
        GetKeyboardState(saved);
        std::copy(saved, saved + 256, state);
        if (shift)
            state[VK_SHIFT] = state[VK_LSHIFT] = 0x80;
        SetKeyboardState(state);
        MSG m = {};
        m.hwnd = GetFocus() ? GetFocus() : wnd;
        m.message = message;
        m.wParam = vk;
        m.lParam = message == WM_KEYUP || message == WM_SYSKEYUP ? LPARAM(0xC0000001u) : 1;
        if (!IsDialogMessageW(wnd, &m)) {
            TranslateMessage(&m);
            DispatchMessageW(&m);
        }
        pump();
        SetKeyboardState(saved);
    }
    // A right click in the middle of a list entry, or below the entries for a row past them.
    void rightClickRow(int row)
    {
        HWND list = item(IDC_SHORTCUT_LIST);
        RECT r;
        if (SendMessageW(list, LB_GETITEMRECT, WPARAM(row), reinterpret_cast<LPARAM>(&r)) == LB_ERR) {
            GetClientRect(list, &r);
            r.top = r.bottom - 8;
        }
        LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        SendMessageW(list, WM_RBUTTONDOWN, MK_RBUTTON, at);
        SendMessageW(list, WM_RBUTTONUP, 0, at);
        pump();
    }
    void focus(int id)
    {
        SetFocus(item(id));
        pump();
    }
    // Focus on the edit, all its text selected, then the text typed over it (text in the active
    // code page, typed as the UTF-16 characters a keyboard gives); an empty text deletes the
    // selection with Backspace.
    void type(int id, const std::string& s)
    {
        focus(id);
        SendMessageW(item(id), EM_SETSEL, 0, -1);
        if (s.empty()) {
            SendMessageW(item(id), WM_CHAR, VK_BACK, 1);
        } else {
            for (wchar_t c : Win32Text_wide(s.c_str()))
                SendMessageW(item(id), WM_CHAR, c, 1);
        }
        pump();
    }
    void listFolder(const std::string& folder)
    {
        type(IDC_FOLDER_EDIT, folder);
        key(VK_RETURN);
    }
    // A left click in the middle of a control, or of a list entry.
    void click(int id) { clickAt(item(id), rectOf(item(id))); }
    void clickRow(int row)
    {
        RECT r;
        SendMessageW(item(IDC_SHORTCUT_LIST), LB_GETITEMRECT, WPARAM(row), reinterpret_cast<LPARAM>(&r));
        clickAt(item(IDC_SHORTCUT_LIST), r);
    }

    // A shortcut at path to target, made by our own writer with the target's facts from the
    // file system; the target is made as a file first when it does not exist.
    static bool link(const std::string& path, const std::string& target)
    {
        if (TempFolder::attributes(target) == INVALID_FILE_ATTRIBUTES)
            TempFolder::writeFile(target, "x");
        Lnk_RetargetRequest req;
        req.shortcutPath = path;
        req.newTarget = target;
        req.facts = Win32TargetFacts_gather(target);
        req.env = CodecShellLink_environment();
        std::vector<uint8_t> bytes;
        if (!Lnk_create(req, Lnk_NewStrings{}, &bytes).ok)
            return false;
        TempFolder::writeFile(path, std::string(bytes.begin(), bytes.end()));
        return true;
    }
    // The target as the program reads it (or another service), or "error".
    static std::string targetOf(const std::string& shortcut, WinX_ShellLinkService* svc = Win32ShellLink_forHost())
    {
        svc->coInitialize();
        void *link = nullptr, *file = nullptr;
        std::string out = "error";
        if (svc->createShellLink(&link) == 0 && svc->queryPersistFile(link, &file) == 0) {
            char16_t wide[600];
            char buf[260] = "";
            if (CodePage_toUtf16(shortcut.c_str(), wide, 600) && svc->load(file, wide, WinX_STGM_READ) == 0 &&
                svc->getPath(link, buf, 260, WinX_SLGP_UNCPRIORITY) == 0)
                out = buf;
        }
        if (file)
            svc->release(file);
        if (link)
            svc->release(link);
        svc->coUninitialize();
        return out;
    }

private:
    static RECT rectOf(HWND w)
    {
        RECT r;
        GetClientRect(w, &r);
        return r;
    }
    void clickAt(HWND w, const RECT& r)
    {
        LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        SendMessageW(w, WM_LBUTTONDOWN, MK_LBUTTON, at);
        SendMessageW(w, WM_LBUTTONUP, 0, at);
        pump();
    }
};

// A UTF-8 literal in the active code page, as the program's own texts are.
inline std::string cp(const char* utf8)
{
    char buf[1024];
    return CodePage_fromUtf8(utf8, buf, sizeof buf) ? std::string(buf) : std::string("<not convertible>");
}
