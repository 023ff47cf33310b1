// The dialog platform on user32: the modal dialog built from its res/ template in memory
// (DialogBoxIndirectParamW), every message passed to CDialog::Dispatch with its Windows numbers,
// and each control operation the window message Windows defines for it. Texts cross as UTF-16
// through the "W" functions (Win32Text.h), whatever the system's ANSI code page; edit positions
// are mapped between the dialog logic's bytes and the edit's UTF-16 units.
//
// Tests build the same window modeless (create), so that they can send it the messages a user
// causes and look at it between them; a modeless dialog that ends is hidden and remembers its
// result. In the suites' build of the host (pm_win32_seamed, PATHMEND_TEST_SEAMS; pathmend.exe
// has neither hook) messageBoxHook, when set, answers every box in place of MessageBoxW, the way
// the Qt host's hook does, so no test waits on a window nobody closes; popupMenuHook does the same
// for the list's context menu (WM_CONTEXTMENU from the list, a TrackPopupMenu at the pointer; the
// menu key's release is turned into that request by the list's own window procedure, listProc).
#pragma once
#include "app/DialogPlatform.h"
#include "platform/win32/Win32ListFill.h"

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

class CWin32DialogHost final : public CDialogPlatform {
public:
    int doModal(CDialog& dlg, int templateId) override;
    void endDialog(int result) override;

    // The dialog as a modeless window, shown; null when the template is unknown.
    HWND create(CDialog& dlg, int templateId);
    void destroy();
    // For a window made by create: the result it ended with, -1 while it has not ended.
    int endResult() const { return m_endResult; }
#ifdef PATHMEND_TEST_SEAMS
    // Text and style of the box, its caption already the application's title when none was
    // given; returns the answer (IDAnswer_Ok or IDAnswer_Cancel).
    static std::function<int(const char* text, const char* caption, unsigned style)> messageBoxHook;
    // Given the menu's items, answers the index chosen (-1 for none).
    static std::function<int(const std::vector<CMenuItem>& items)> popupMenuHook;
#endif

    std::string getText(int id) override;
    void setText(int id, const char* text) override;
    void enable(int id, bool enable) override;
    bool isEnabled(int id) override;
    void setFocus(int id) override;
    int getFocus() override;

    int listAddString(int id, const char* text) override;
    void listSetItemData(int id, int index, std::intptr_t data) override;
    std::intptr_t listGetItemData(int id, int index) override;
    std::string listGetText(int id, int index) override;
    int listGetCount(int id) override;
    void listResetContent(int id) override;
    int listGetCurSel(int id) override;
    void listSetCurSel(int id, int index) override;
    void listFillBegin(int id) override;
    void listFillAdd(int id, const char* text, std::intptr_t data) override;
    void listFillEnd(int id) override;
    void updateWindow(int id) override;

    int getCheck(int id) override;
    void setCheck(int id, int state) override;
    void editSetSel(int id, int start, int end) override;
    void editScrollCaret(int id) override;
    void setDefId(int id) override;
    int getDefId() override;

    int messageBox(const char* text, const char* caption, unsigned style) override;
    void beginWaitCursor() override;
    void endWaitCursor() override;

    void dragAcceptFiles(bool accept) override;
    int dragQueryFile(CDropHandle drop, int index, char* buf, int cap) override;
    void dragFinish(CDropHandle drop) override;

    int popupMenu(const std::vector<CMenuItem>& items) override;
    void setForeground() override;
    void* windowHandle() override { return m_wnd; }

    CIconHandle loadIcon(int resourceId) override;
    void setIcon(CIconHandle icon, bool big) override;
    bool isIconic() override;
    void getClientSize(int* width, int* height) override;
    void getIconMetrics(int* width, int* height) override;
    void eraseIconBackground() override;
    void drawIcon(int x, int y, CIconHandle icon) override;
    void defaultPaint() override;

private:
    static INT_PTR CALLBACK dialogProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp);
    static LRESULT CALLBACK listProc(HWND list, UINT msg, WPARAM wp, LPARAM lp);
    void takeListKeys();
    INT_PTR handle(UINT msg, WPARAM wp, LPARAM lp);
    HWND item(int id) const { return GetDlgItem(m_wnd, id); }
    int unitsOfBytes(int id, int bytes);
    HDC paintDc();

    CDialog* m_dlg = nullptr;
    HWND m_wnd = nullptr;
    int m_waitDepth = 0;
    HCURSOR m_savedCursor = nullptr;
    PAINTSTRUCT m_paint = {};
    HDC m_paintDc = nullptr;
    bool m_defaultPaint = false;
    bool m_modeless = false;
    int m_endResult = -1;
    POINT m_menuAt = {};
    WNDPROC m_listProc = nullptr;
    DWORD m_appsMenuClosed = 0; // when the menu the menu key opened closed, 0 while none did
    CWin32ListFill m_fill; // one list's fill at a time
};
