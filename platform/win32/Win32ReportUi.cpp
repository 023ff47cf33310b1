// The detail window is modeless with a loop of its own rather than DialogBoxIndirect, because
// the report may run while no message loop of ours exists (an error before or after the main
// dialog); IsDialogMessage gives it Tab, Enter and Esc all the same. Texts reach the window and
// the boxes as UTF-16 (Win32Text.h), whatever the system's ANSI code page.
#include "platform/win32/Win32ReportUi.h"

#include "platform/win32/Win32DialogFont.h"

#include "platform/win32/Win32DlgTemplate.h"
#include "platform/win32/Win32Text.h"
#include "res/DialogErrorDetail.h"
#include "res/Resource.h"

#include <windows.h>

namespace {
struct DetailState {
    const char* text;
    bool done;
};

INT_PTR CALLBACK detailProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp)
{
    auto* state = reinterpret_cast<DetailState*>(GetWindowLongPtrW(dlg, DWLP_USER));
    switch (msg) {
    case WM_INITDIALOG:
        SetWindowLongPtrW(dlg, DWLP_USER, lp);
        SetDlgItemTextW(dlg, IDC_ERROR_DETAIL_EDIT, Win32Text_wide(reinterpret_cast<DetailState*>(lp)->text).c_str());
        SetFocus(GetDlgItem(dlg, IDOK));
        return FALSE; // the focus is set
    case WM_COMMAND:
        if (LOWORD(wp) == IDOK || LOWORD(wp) == IDCANCEL) {
            state->done = true;
            return TRUE;
        }
        return FALSE;
    }
    return FALSE;
}
} // namespace

int CWin32ReportUi::messageBox(const char* text, const char* caption, int style)
{
    const std::wstring wideCaption = caption ? Win32Text_wide(caption) : std::wstring();
    int answer = Win32DialogFont_messageBox(nullptr, Win32Text_wide(text).c_str(),
                                            caption ? wideCaption.c_str() : nullptr, UINT(style));
    return answer == IDCANCEL ? Errors_IDCANCEL : Errors_IDOK;
}

void CWin32ReportUi::showDetail(const char*, const char* text)
{
    // The caption is the template's own ("エラーの詳細"); the parameter carries the same.
    std::vector<uint16_t> tpl = Win32Dlg_buildTemplate(Res_dialogErrorDetail);
    DetailState state{text, false};
    HWND dlg = CreateDialogIndirectParamW(GetModuleHandleW(nullptr), reinterpret_cast<LPCDLGTEMPLATEW>(tpl.data()),
                                          nullptr, detailProc, reinterpret_cast<LPARAM>(&state));
    if (!dlg)
        return;
    ShowWindow(dlg, SW_SHOW);
    MSG msg;
    while (!state.done && GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (!IsDialogMessageW(dlg, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    DestroyWindow(dlg);
}
