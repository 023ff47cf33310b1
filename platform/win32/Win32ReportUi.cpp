// The detail window is modeless with a loop of its own rather than DialogBoxIndirect, because
// the report may run while no message loop of ours exists (an error before or after the main
// dialog); IsDialogMessage gives it Tab, Enter and Esc all the same. The text reaches the edit
// through SetDlgItemTextA, in the active code page, which is the system's ANSI one.
#include "platform/win32/Win32ReportUi.h"

#include "platform/win32/DialogTemplateBuilder.h"
#include "res/DialogErrorDetail.h"
#include "res/resource.h"

#include <windows.h>

namespace {
struct DetailState {
    const char* text;
    bool done;
};

INT_PTR CALLBACK detailProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp)
{
    auto* state = reinterpret_cast<DetailState*>(GetWindowLongPtrA(dlg, DWLP_USER));
    switch (msg) {
    case WM_INITDIALOG:
        SetWindowLongPtrA(dlg, DWLP_USER, lp);
        SetDlgItemTextA(dlg, IDC_ERROR_DETAIL_EDIT, reinterpret_cast<DetailState*>(lp)->text);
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
    return MessageBoxA(nullptr, text, caption, UINT(style)) == IDCANCEL ? Errors_IDCANCEL : Errors_IDOK;
}

void CWin32ReportUi::showDetail(const char*, const char* text)
{
    // The caption is the template's own ("エラーの詳細"); the parameter carries the same.
    std::vector<uint16_t> tpl = Win32Dlg_buildTemplate(Res_dialogErrorDetail);
    DetailState state{text, false};
    HWND dlg = CreateDialogIndirectParamW(GetModuleHandleA(nullptr), reinterpret_cast<LPCDLGTEMPLATEW>(tpl.data()),
                                          nullptr, detailProc, reinterpret_cast<LPARAM>(&state));
    if (!dlg)
        return;
    ShowWindow(dlg, SW_SHOW);
    MSG msg;
    while (!state.done && GetMessageA(&msg, nullptr, 0, 0) > 0) {
        if (!IsDialogMessageA(dlg, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
    DestroyWindow(dlg);
}
