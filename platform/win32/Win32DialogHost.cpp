// Messages reach the dialog before the call that caused them returns, as the dialog logic
// expects: SetDlgItemTextW sends EN_CHANGE and SetFocus sends EN_SETFOCUS synchronously, and
// LB_SETCURSEL sends no LBN_SELCHANGE. The close box arrives as WM_CLOSE and becomes
// CDialog::Close; Esc arrives as IDCANCEL through the dialog manager. Painting goes to the
// dialog first; unless it draws the minimized icon itself, the dialog manager paints.
#include "platform/win32/Win32DialogHost.h"

#include "app/Dialog.h"
#include "app/Messages.h"
#include "app/WinApp.h"
#include "platform/win32/Win32DialogFont.h"
#include "platform/win32/Win32DlgTemplate.h"
#include "platform/win32/Win32Text.h"
#include "res/DialogTemplate.h"
#include "res/Resource.h"

#include <shellapi.h>

#include <cstring>
#include <vector>

#ifdef PATHMEND_TEST_SEAMS
// Windows enters through dialogProc, which finds the host object kept in the window and hands the
// message to handle, and handle turns it into a CDialog call. The dialog logic answers through the
// control methods, which send messages back to the same window, so handlers nest inside one
// another. m_wnd and m_dlg tie the two sides together: both must be set before the logic's
// start-up code runs, and m_dlg must outlast the window's destruction. Some members carry state
// from one callback to a later call within the same message, such as the menu position and the
// paint DC.
std::function<int(const char*, const char*, unsigned)> CWin32DialogHost::messageBoxHook;
std::function<int(const std::vector<CMenuItem>&)> CWin32DialogHost::popupMenuHook;
#endif

INT_PTR CALLBACK CWin32DialogHost::dialogProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp)
{
    // lp is the host pointer given to the creating call. Messages sent before WM_INITDIALOG, such
    // as WM_SETFONT, find no host yet and are left to the dialog manager.
    if (msg == WM_INITDIALOG)
        SetWindowLongPtrW(wnd, DWLP_USER, lp);
    auto* host = reinterpret_cast<CWin32DialogHost*>(GetWindowLongPtrW(wnd, DWLP_USER));
    if (!host)
        return FALSE;
    // m_wnd is set here because the creating call has not returned yet, while the start-up code
    // already looks up controls through it.
    if (msg == WM_INITDIALOG)
        host->m_wnd = wnd;
    return host->handle(msg, wp, lp);
}

INT_PTR CWin32DialogHost::handle(UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_INITDIALOG:
        takeListKeys();
        // TRUE lets the dialog manager put the focus on its default control; FALSE keeps the focus
        // the logic has set itself.
        return m_dlg->RunInitDialog() ? TRUE : FALSE;
    case WM_COMMAND:
        m_dlg->Dispatch(Msg_Command, HIWORD(wp), LOWORD(wp), std::intptr_t(lp));
        return TRUE;
    case WM_CLOSE:
        m_dlg->Close();
        return TRUE;
    case WM_PAINT: {
        // The flag is cleared for each paint, and defaultPaint() may set it during Dispatch. A
        // handler has to draw or call defaultPaint(): TRUE without BeginPaint leaves the window
        // invalid, and WM_PAINT would come again.
        m_defaultPaint = false;
        m_dlg->Dispatch(Msg_Paint, 0, 0, 0);
        // paintDc() opens the DC at the first drawing call, so it is closed here only if something
        // was drawn. Otherwise the update region is still whole for the dialog manager.
        if (m_paintDc) {
            EndPaint(m_wnd, &m_paint);
            m_paintDc = nullptr;
        }
        return m_defaultPaint ? FALSE : TRUE;
    }
    case WM_QUERYDRAGICON:
        // This is one of the few messages whose result a dialog procedure returns directly, not
        // through DWLP_MSGRESULT, so the icon handle itself is returned.
        return INT_PTR(m_dlg->Dispatch(Msg_QueryDragIcon, 0, 0, 0));
    case WM_DROPFILES:
        // wp is the drop handle. It stays usable for dragQueryFile until the logic calls
        // dragFinish.
        m_dlg->Dispatch(Msg_DropFiles, 0, 0, std::intptr_t(wp));
        return TRUE;
    case WM_CONTEXTMENU: {
        HWND list = item(IDC_SHORTCUT_LIST);
        if (HWND(wp) != list)
            return FALSE;
        // The system's own request for the menu key's release, after ours (see listProc).
        if (lp == -1 && m_appsMenuClosed && GetTickCount() - m_appsMenuClosed < 500 && !(GetKeyState(VK_SHIFT) & 0x8000))
            return TRUE;
        // From the keyboard (Shift+F10, the menu key) the position is -1, -1: the list's corner.
        m_menuAt = {short(LOWORD(lp)), short(HIWORD(lp))};
        // Screen coordinates, as the menu call needs them: a list whose corner is at 100, 200
        // opens its menu at 108, 208.
        if (lp == -1) {
            RECT r;
            GetWindowRect(list, &r);
            m_menuAt = {r.left + 8, r.top + 8};
        }
        // m_menuAt must be set by now, since popupMenu, called from within this dispatch, reads
        // it.
        m_dlg->Dispatch(Msg_ContextMenu, 0, IDC_SHORTCUT_LIST, 0);
        return TRUE;
    }
    case WM_DESTROY:
        m_dlg->Dispatch(Msg_Destroy, 0, 0, 0);
        return FALSE;
    }
    return FALSE;
}

// The list's window procedure in front of the list box's: the menu key's release asks for the
// context menu, which Wine's list box never does (Windows does, from the default handling of
// that release, which is then not reached, so one key opens one menu); all else goes on.
LRESULT CALLBACK CWin32DialogHost::listProc(HWND list, UINT msg, WPARAM wp, LPARAM lp)
{
    auto* host = reinterpret_cast<CWin32DialogHost*>(GetWindowLongPtrW(list, GWLP_USERDATA));
    if (msg == WM_KEYUP && wp == VK_APPS && host) {
        // Cleared first, so that the request sent on the next line is not taken for the system's
        // repeat and dropped by handle. SendMessageW returns after the menu has closed, and the
        // time is noted then.
        host->m_appsMenuClosed = 0;
        SendMessageW(host->m_wnd, WM_CONTEXTMENU, WPARAM(list), LPARAM(-1));
        // The low bit keeps the value from being 0, which stands for no menu.
        host->m_appsMenuClosed = GetTickCount() | 1;
        return 0;
    }
    return host ? CallWindowProcW(host->m_listProc, list, msg, wp, lp) : DefWindowProcW(list, msg, wp, lp);
}

void CWin32DialogHost::takeListKeys()
{
    HWND list = item(IDC_SHORTCUT_LIST);
    if (!list)
        return;
    // The host pointer goes in before the procedure is replaced, so listProc finds it from its
    // first message on.
    SetWindowLongPtrW(list, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    m_listProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(listProc)));
}

int CWin32DialogHost::doModal(CDialog& dlg, int templateId)
{
    const Res_DialogTemplate* t = Res_findDialog(templateId);
    if (!t)
        return -1;
    // The template must stay in memory while the dialog is created from it.
    std::vector<uint16_t> tpl = Win32Dlg_buildTemplate(*t);
    m_dlg = &dlg;
    INT_PTR r = DialogBoxIndirectParamW(GetModuleHandleW(nullptr), reinterpret_cast<LPCDLGTEMPLATEW>(tpl.data()),
                                        nullptr, dialogProc, reinterpret_cast<LPARAM>(this));
    // The dialog belongs to the caller, so no pointer to it is kept once the modal loop is over.
    m_wnd = nullptr;
    m_dlg = nullptr;
    return int(r);
}

HWND CWin32DialogHost::create(CDialog& dlg, int templateId)
{
    const Res_DialogTemplate* t = Res_findDialog(templateId);
    if (!t)
        return nullptr;
    std::vector<uint16_t> tpl = Win32Dlg_buildTemplate(*t);
    m_dlg = &dlg;
    // Set before the window is made: WM_INITDIALOG runs inside the creating call, and endDialog
    // chooses its way of ending by this flag.
    m_modeless = true;
    m_endResult = -1;
    HWND wnd = CreateDialogIndirectParamW(GetModuleHandleW(nullptr), reinterpret_cast<LPCDLGTEMPLATEW>(tpl.data()),
                                          nullptr, dialogProc, reinterpret_cast<LPARAM>(this));
    if (!wnd) {
        m_dlg = nullptr;
        return nullptr;
    }
    ShowWindow(wnd, SW_SHOW);
    SetForegroundWindow(wnd);
    return wnd;
}

void CWin32DialogHost::destroy()
{
    // DestroyWindow sends WM_DESTROY before it returns, and handle passes that on through m_dlg,
    // so the pointers are cleared only afterwards.
    if (m_wnd)
        DestroyWindow(m_wnd);
    m_wnd = nullptr;
    m_dlg = nullptr;
    m_modeless = false;
}

void CWin32DialogHost::endDialog(int result)
{
    if (m_modeless) {
        // EndDialog only hides a modeless window; the result is kept for whoever made it.
        m_endResult = result;
        ShowWindow(m_wnd, SW_HIDE);
        return;
    }
    // The modal loop ends once the current handler has returned; result then becomes doModal's
    // return value.
    EndDialog(m_wnd, result);
}

std::string CWin32DialogHost::getText(int id)
{
    HWND w = item(id);
    // One unit more for the terminator GetWindowTextW writes. The reported length may exceed the
    // real one, so the string is then cut to the count actually copied.
    std::wstring s(size_t(GetWindowTextLengthW(w)) + 1, L'\0');
    s.resize(size_t(GetWindowTextW(w, s.data(), int(s.size()))));
    return Win32Text_narrow(s);
}

void CWin32DialogHost::setText(int id, const char* text) { SetDlgItemTextW(m_wnd, id, Win32Text_wide(text).c_str()); }
void CWin32DialogHost::enable(int id, bool on) { EnableWindow(item(id), on); }
bool CWin32DialogHost::isEnabled(int id) { return IsWindowEnabled(item(id)) != FALSE; }
void CWin32DialogHost::setFocus(int id) { SetFocus(item(id)); }

int CWin32DialogHost::getFocus()
{
    // 0 means the focus is nowhere or not on a direct child of this dialog.
    HWND f = GetFocus();
    return f && GetParent(f) == m_wnd ? GetDlgCtrlID(f) : 0;
}

int CWin32DialogHost::listAddString(int id, const char* text)
{
    const std::wstring wide = Win32Text_wide(text);
    // Returns the new line's index, the one listSetItemData needs, or a negative LB_ code on
    // failure.
    return int(SendMessageW(item(id), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide.c_str())));
}
void CWin32DialogHost::listSetItemData(int id, int index, std::intptr_t data)
{
    SendMessageW(item(id), LB_SETITEMDATA, WPARAM(index), LPARAM(data));
}
std::intptr_t CWin32DialogHost::listGetItemData(int id, int index)
{
    return std::intptr_t(SendMessageW(item(id), LB_GETITEMDATA, WPARAM(index), 0));
}
std::string CWin32DialogHost::listGetText(int id, int index)
{
    LRESULT len = SendMessageW(item(id), LB_GETTEXTLEN, WPARAM(index), 0);
    // An index outside the list has to stop here: LB_GETTEXT would return -1 too, and resize would
    // throw on it as a huge size.
    if (len == LB_ERR)
        return {};
    std::wstring s(size_t(len) + 1, L'\0');
    s.resize(size_t(SendMessageW(item(id), LB_GETTEXT, WPARAM(index), reinterpret_cast<LPARAM>(s.data()))));
    return Win32Text_narrow(s);
}
int CWin32DialogHost::listGetCount(int id) { return int(SendMessageW(item(id), LB_GETCOUNT, 0, 0)); }
void CWin32DialogHost::listResetContent(int id) { SendMessageW(item(id), LB_RESETCONTENT, 0, 0); }
int CWin32DialogHost::listGetCurSel(int id) { return int(SendMessageW(item(id), LB_GETCURSEL, 0, 0)); }
void CWin32DialogHost::listSetCurSel(int id, int index) { SendMessageW(item(id), LB_SETCURSEL, WPARAM(index), 0); }
void CWin32DialogHost::listFillBegin(int) {}
// The lines are gathered in m_fill and id is ignored; the list named in listFillEnd gets them all.
// Fills of two lists must therefore not overlap.
void CWin32DialogHost::listFillAdd(int, const char* text, std::intptr_t data) { m_fill.add(Win32Text_wide(text), data); }
void CWin32DialogHost::listFillEnd(int id) { m_fill.endInto(item(id)); }

// UpdateWindow sends WM_PAINT to the control itself when it has something to paint, outside the
// message queue: no input is taken while a handler runs.
void CWin32DialogHost::updateWindow(int id) { UpdateWindow(item(id)); }

int CWin32DialogHost::getCheck(int id) { return int(IsDlgButtonChecked(m_wnd, id)); }
void CWin32DialogHost::setCheck(int id, int state) { CheckDlgButton(m_wnd, id, UINT(state)); }
// The dialog logic counts in bytes of the active code page, the edit in UTF-16 units.
int CWin32DialogHost::unitsOfBytes(int id, int bytes)
{
    // Negative values keep their EM_SETSEL meaning: 0, -1 selects the whole text.
    if (bytes <= 0)
        return bytes;
    const std::string text = getText(id);
    // An offset past the end keeps its overshoot. With "あb" in UTF-8 (4 bytes, 2 units), 4 gives 2
    // and 6 gives 4.
    if (bytes >= int(text.size()))
        return int(Win32Text_wide(text.c_str()).size()) + bytes - int(text.size());
    // The units of the text before the offset are counted: in "あb", byte 3 gives 1.
    return int(Win32Text_wide(text.substr(0, size_t(bytes)).c_str()).size());
}

void CWin32DialogHost::editSetSel(int id, int start, int end)
{
    SendMessageW(item(id), EM_SETSEL, WPARAM(unitsOfBytes(id, start)), LPARAM(unitsOfBytes(id, end)));
}
void CWin32DialogHost::editScrollCaret(int id) { SendMessageW(item(id), EM_SCROLLCARET, 0, 0); }
void CWin32DialogHost::setDefId(int id) { SendMessageW(m_wnd, DM_SETDEFID, WPARAM(id), 0); }

int CWin32DialogHost::getDefId()
{
    LRESULT r = SendMessageW(m_wnd, DM_GETDEFID, 0, 0);
    // The high word says whether there is a default button, the low word which: 0x534B0001 gives
    // 1.
    return HIWORD(r) == DC_HASDEFID ? LOWORD(r) : 0;
}

int CWin32DialogHost::messageBox(const char* text, const char* caption, unsigned style)
{
    const char* title = caption ? caption : AfxGetApp()->AppTitle();
#ifdef PATHMEND_TEST_SEAMS
    if (messageBoxHook)
        return messageBoxHook(text, title, style) == IDAnswer_Cancel ? IDAnswer_Cancel : IDAnswer_Ok;
#endif
    // The logic knows two answers, so whatever is not IDCANCEL counts as IDAnswer_Ok, IDNO
    // included.
    return Win32DialogFont_messageBox(m_wnd, Win32Text_wide(text).c_str(), Win32Text_wide(title).c_str(), style) ==
                   IDCANCEL
               ? IDAnswer_Cancel
               : IDAnswer_Ok;
}

int CWin32DialogHost::popupMenu(const std::vector<CMenuItem>& items)
{
#ifdef PATHMEND_TEST_SEAMS
    if (popupMenuHook)
        return popupMenuHook(items);
#endif
    HMENU menu = CreatePopupMenu();
    // Ids start at 1 because TrackPopupMenu returns 0 when nothing is chosen. The final
    // subtraction undoes this: the second item has id 2 and gives index 1, and no choice gives -1.
    for (size_t i = 0; i < items.size(); ++i)
        AppendMenuW(menu, MF_STRING | (items[i].enabled ? MF_ENABLED : MF_GRAYED), UINT_PTR(i + 1),
                    Win32Text_wide(items[i].text.c_str()).c_str());
    int chosen = Win32DialogFont_trackMenu(menu, TPM_NONOTIFY | TPM_RIGHTBUTTON, m_menuAt.x, m_menuAt.y, m_wnd);
    DestroyMenu(menu);
    return chosen - 1;
}

void CWin32DialogHost::beginWaitCursor()
{
    HCURSOR previous = SetCursor(LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_WAIT)));
    // Calls nest: only the outermost saves the cursor, as an inner one would save the hourglass.
    if (m_waitDepth++ == 0)
        m_savedCursor = previous;
}

void CWin32DialogHost::endWaitCursor()
{
    // Two begins need two ends (depth 1, 2, 1, 0) before the cursor returns; an end without a
    // begin does nothing.
    if (m_waitDepth > 0 && --m_waitDepth == 0)
        SetCursor(m_savedCursor ? m_savedCursor : LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW)));
}

void CWin32DialogHost::dragAcceptFiles(bool accept) { DragAcceptFiles(m_wnd, accept); }
// As DragQueryFileA: the count for index -1, else the length of the path copied (cut to the
// buffer between two characters) or, without a buffer, the length it needs.
int CWin32DialogHost::dragQueryFile(CDropHandle drop, int index, char* buf, int cap)
{
    HDROP h = reinterpret_cast<HDROP>(drop);
    if (index < 0)
        return int(DragQueryFileW(h, 0xFFFFFFFFu, nullptr, 0));
    UINT len = DragQueryFileW(h, UINT(index), nullptr, 0);
    std::wstring wide(size_t(len) + 1, L'\0');
    wide.resize(DragQueryFileW(h, UINT(index), wide.data(), len + 1));
    const std::string path = Win32Text_narrow(wide);
    // The length is in bytes of the converted text, not UTF-16 units, and excludes the terminator.
    if (!buf || cap <= 0)
        return int(path.size());
    // One byte is kept for the terminator. With cap 5, "ああ" (6 bytes in UTF-8) has 4 bytes of
    // room, so one whole character is copied and 3 returned.
    const size_t n = Win32Text_wholeChars(path, size_t(cap) - 1);
    std::memcpy(buf, path.data(), n);
    buf[n] = 0;
    return int(n);
}
void CWin32DialogHost::dragFinish(CDropHandle drop) { DragFinish(reinterpret_cast<HDROP>(drop)); }
void CWin32DialogHost::setForeground() { SetForegroundWindow(m_wnd); }

CIconHandle CWin32DialogHost::loadIcon(int resourceId)
{
    // LoadIconW gives a shared icon, which must not be destroyed.
    return CIconHandle(LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(resourceId)));
}
void CWin32DialogHost::setIcon(CIconHandle icon, bool big)
{
    SendMessageW(m_wnd, WM_SETICON, big ? ICON_BIG : ICON_SMALL, LPARAM(icon));
}
bool CWin32DialogHost::isIconic() { return IsIconic(m_wnd) != FALSE; }
void CWin32DialogHost::getClientSize(int* width, int* height)
{
    RECT r;
    GetClientRect(m_wnd, &r);
    *width = r.right - r.left;
    *height = r.bottom - r.top;
}
void CWin32DialogHost::getIconMetrics(int* width, int* height)
{
    *width = GetSystemMetrics(SM_CXICON);
    *height = GetSystemMetrics(SM_CYICON);
}

HDC CWin32DialogHost::paintDc()
{
    // BeginPaint validates the window, so it runs once per WM_PAINT and the drawing calls share
    // its DC until handle ends it. Call this only while Msg_Paint is being dispatched.
    if (!m_paintDc)
        m_paintDc = BeginPaint(m_wnd, &m_paint);
    return m_paintDc;
}
// Has to come before drawIcon, or the background would cover the icon.
void CWin32DialogHost::eraseIconBackground() { SendMessageW(m_wnd, WM_ICONERASEBKGND, WPARAM(paintDc()), 0); }
void CWin32DialogHost::drawIcon(int x, int y, CIconHandle icon) { DrawIcon(paintDc(), x, y, HICON(icon)); }
void CWin32DialogHost::defaultPaint() { m_defaultPaint = true; }
