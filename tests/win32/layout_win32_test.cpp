// The dialogs' texts against their controls as Windows lays them out from the templates, in the
// font the dialog got (under Wine: the replacement of "ＭＳ Ｐゴシック" the test prefix sets,
// scripts/wine-env.sh). A static text wraps at its width and is clipped at its height, so it must
// fit both as DrawText breaks it; a check box's text gets the width beside its box, a push
// button's the width inside its edges. The count label is tried with a six-digit count.
#include "platform/win32/Win32DialogFont.h"
#include "platform/win32/Win32DlgTemplate.h"
#include "platform/win32/Win32Wine.h"
#include "res/Dialog102.h"
#include "res/DialogErrorDetail.h"
#include "res/Resource.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace {
INT_PTR CALLBACK plainProc(HWND, UINT msg, WPARAM, LPARAM) { return msg == WM_INITDIALOG; }

std::string utf8(const std::wstring& s)
{
    char buf[512];
    int n = WideCharToMultiByte(CP_UTF8, 0, s.data(), int(s.size()), buf, sizeof buf, nullptr, nullptr);
    return std::string(buf, size_t(n > 0 ? n : 0));
}

// Empty when the control's text fits, else what is cut and by how much.
std::string misfit(HWND control)
{
    wchar_t cls[32] = L"", text[256] = L"";
    GetClassNameW(control, cls, 32);
    GetWindowTextW(control, text, 256);
    const std::wstring kind = cls;
    if ((kind != L"Static" && kind != L"Button") || !text[0])
        return {};
    std::wstring shown;
    for (const wchar_t* p = text; *p; ++p)
        if (*p != L'&')
            shown += *p;
    RECT client;
    GetClientRect(control, &client);
    HDC dc = GetDC(control);
    HGDIOBJ old = SelectObject(dc, HGDIOBJ(SendMessageW(control, WM_GETFONT, 0, 0)));
    TEXTMETRICW tm;
    GetTextMetricsW(dc, &tm);
    RECT need = {0, 0, client.right, 0}, room = client;
    const LONG style = GetWindowLongW(control, GWL_STYLE);
    if (kind == L"Static") {
        DrawTextW(dc, shown.c_str(), -1, &need, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    } else {
        DrawTextW(dc, shown.c_str(), -1, &need, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
        if ((style & BS_TYPEMASK) == BS_AUTOCHECKBOX)
            room.left += GetSystemMetrics(SM_CXMENUCHECK) + tm.tmAveCharWidth / 2;
        else
            InflateRect(&room, -(GetSystemMetrics(SM_CXEDGE) + 2), -(GetSystemMetrics(SM_CYEDGE) + 1));
    }
    SelectObject(dc, old);
    ReleaseDC(control, dc);
    const LONG width = need.right - need.left, height = need.bottom - need.top;
    if (width <= room.right - room.left && height <= room.bottom - room.top)
        return {};
    return "\"" + utf8(shown) + "\": text " + std::to_string(width) + "x" + std::to_string(height) + " px, room " +
           std::to_string(room.right - room.left) + "x" + std::to_string(room.bottom - room.top);
}

std::string misfits(HWND dlg)
{
    std::string out;
    for (HWND c = GetWindow(dlg, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        if (std::string m = misfit(c); !m.empty())
            out += m + "; ";
    return out;
}

HWND build(const Res_DialogTemplate& t)
{
    std::vector<uint16_t> w = Win32Dlg_buildTemplate(t);
    return CreateDialogIndirectParamW(GetModuleHandleW(nullptr), reinterpret_cast<LPCDLGTEMPLATEW>(w.data()), nullptr,
                                      plainProc, 0);
}
} // namespace

TEST(DialogLayout, EveryTextOfTheMainDialogFitsItsControl)
{
    HWND dlg = build(Res_dialog102);
    ASSERT_TRUE(dlg);
    for (const wchar_t* count : {L"", L"1個のショートカットが見つかりました。", L"5010個のショートカットが見つかりました。",
                                 L"123456個のショートカットが見つかりました。"}) {
        SetDlgItemTextW(dlg, IDC_COUNT_LABEL, count);
        EXPECT_EQ(misfits(dlg), "") << "count label \"" << utf8(count) << "\"";
    }
    DestroyWindow(dlg);
}

TEST(DialogLayout, EveryTextOfTheErrorDetailWindowFitsItsControl)
{
    HWND dlg = build(Res_dialogErrorDetail);
    ASSERT_TRUE(dlg);
    EXPECT_EQ(misfits(dlg), "");
    DestroyWindow(dlg);
}

// Where the templates' "ＭＳ Ｐゴシック" is missing (a Wine prefix as it comes), the host writes
// the first installed face whose texts fit; a face that is installed, or one without stand-ins,
// is written as it is.
TEST(DialogLayout, AMissingTemplateFaceGivesWayToAnInstalledOneThatFits)
{
    const std::wstring measured = L"ＭＳ Ｐゴシック";
    std::wstring expected = measured;
    if (!Win32DialogFont_installed(measured.c_str()))
        for (const wchar_t* f : {L"IPAPGothic", L"Monapo", L"Noto Sans CJK JP"})
            if (Win32DialogFont_installed(f)) {
                expected = f;
                break;
            }
    EXPECT_EQ(utf8(Win32DialogFont_face(measured)), utf8(expected));
    if (Win32_runningUnderWine()) {
        EXPECT_EQ(utf8(expected), "IPAPGothic") << "the test prefix has IPA P Gothic and no registry line";
    }
    EXPECT_EQ(utf8(Win32DialogFont_face(L"ＭＳ Ｐ明朝")), utf8(L"ＭＳ Ｐ明朝"));
}

namespace {
// What the message box showed, read from inside it before it is closed.
std::string g_boxFace, g_boxMisfit;
void CALLBACK readBox(HWND, UINT, UINT_PTR timer, DWORD)
{
    KillTimer(nullptr, timer);
    HWND box = FindWindowW(L"#32770", L"layout test");
    if (!box)
        return;
    for (HWND c = GetWindow(box, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        wchar_t cls[16] = L"";
        GetClassNameW(c, cls, 16);
        if (lstrcmpiW(cls, L"Static") == 0 && GetWindowTextLengthW(c) > 0) {
            LOGFONTW lf = {};
            GetObjectW(HGDIOBJ(SendMessageW(c, WM_GETFONT, 0, 0)), sizeof lf, &lf);
            g_boxFace = utf8(lf.lfFaceName);
            g_boxMisfit = misfit(c);
        }
    }
    PostMessageW(box, WM_COMMAND, IDOK, 0);
}
} // namespace

// Where the system's message font is missing (Wine's "MS Shell Dlg"), a message box gets the
// dialog's face, and its text still fits the box.
TEST(DialogLayout, MessageBoxesGetTheDialogsFaceWhereTheSystemsIsMissing)
{
    NONCLIENTMETRICSW m = {};
    m.cbSize = sizeof m;
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof m, &m, 0));
    if (Win32DialogFont_installed(m.lfMessageFont.lfFaceName))
        GTEST_SKIP() << "the system's message font is installed and draws its boxes";
    g_boxFace.clear();
    SetTimer(nullptr, 0, 300, readBox);
    const wchar_t* text = L"C:\\Users\\テスト\\デスクトップ\\とても長い名前のショートカット.lnk が開けません\n"
                          L"2 個のショートカットはリンク先がないため変更しませんでした。";
    EXPECT_EQ(Win32DialogFont_messageBox(nullptr, text, L"layout test", MB_OK | MB_ICONINFORMATION), IDOK);
    EXPECT_EQ(g_boxFace, utf8(Win32DialogFont_face(L"ＭＳ Ｐゴシック")));
    EXPECT_EQ(g_boxMisfit, "");
}

namespace {
HMENU g_menu = nullptr;
HWND g_menuOwner = nullptr;
bool g_ownerDrawn = false;
LONG g_itemWidth = 0;
void CALLBACK readMenu(HWND, UINT, UINT_PTR timer, DWORD)
{
    KillTimer(nullptr, timer);
    MENUITEMINFOW info = {};
    info.cbSize = sizeof info;
    info.fMask = MIIM_FTYPE;
    g_ownerDrawn = GetMenuItemInfoW(g_menu, 0, TRUE, &info) && (info.fType & MFT_OWNERDRAW);
    RECT r = {};
    GetMenuItemRect(g_menuOwner, g_menu, 0, &r);
    g_itemWidth = r.right - r.left;
    EndMenu();
}
} // namespace

// Where the system's menu font is missing, a pop-up menu's items are drawn in the dialog's face,
// each as wide as its text needs in it; once the menu is closed they are strings again.
TEST(DialogLayout, MenusGetTheDialogsFaceWhereTheSystemsIsMissing)
{
    if (!Win32DialogFont_forMenus())
        GTEST_SKIP() << "the system's menu font is installed and draws its menus";
    HWND owner = build(Res_dialog102);
    ASSERT_TRUE(owner);
    ShowWindow(owner, SW_SHOW);
    const wchar_t* text = L"前回の修正を元に戻す(&U)";
    HMENU menu = CreatePopupMenu();
    AppendMenuW(menu, MF_STRING, 1, text);
    g_menu = menu;
    g_menuOwner = owner;
    g_ownerDrawn = false;
    SetTimer(nullptr, 0, 300, readMenu);
    SetForegroundWindow(owner);
    EXPECT_EQ(Win32DialogFont_trackMenu(menu, TPM_NONOTIFY, 10, 10, owner), 0) << "closed without a choice";
    EXPECT_TRUE(g_ownerDrawn);
    HDC dc = GetDC(owner);
    HGDIOBJ old = SelectObject(dc, Win32DialogFont_forMenus());
    RECT need = {0, 0, 0, 0};
    DrawTextW(dc, text, -1, &need, DT_CALCRECT | DT_SINGLELINE);
    SelectObject(dc, old);
    ReleaseDC(owner, dc);
    EXPECT_GE(g_itemWidth, need.right) << "the item is measured in the dialog's face";
    MENUITEMINFOW info = {};
    info.cbSize = sizeof info;
    info.fMask = MIIM_FTYPE;
    ASSERT_TRUE(GetMenuItemInfoW(menu, 0, TRUE, &info));
    EXPECT_EQ(info.fType, UINT(MFT_STRING));
    wchar_t back[64] = L"";
    GetMenuStringW(menu, 0, back, 64, MF_BYPOSITION);
    EXPECT_EQ(utf8(back), utf8(text));
    DestroyMenu(menu);
    DestroyWindow(owner);
}
