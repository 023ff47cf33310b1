// Pop-up menus in the dialog's face where the system's menu font is missing: each string item
// becomes owner-drawn for the time the menu is up, its text kept as the item's data, and the
// owner window is subclassed meanwhile to answer WM_MEASUREITEM and WM_DRAWITEM for menus, in
// the system's menu colours, with the check-mark width as its left margin, as the system draws
// its own items. Everything else reaches the owner's own procedure.
#include "platform/win32/Win32DialogFont.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {
HFONT g_font = nullptr;
WNDPROC g_ownerProc = nullptr;

void measure(MEASUREITEMSTRUCT* mi)
{
    const wchar_t* text = reinterpret_cast<const wchar_t*>(mi->itemData);
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, g_font);
    RECT r = {0, 0, 0, 0};
    DrawTextW(dc, text, -1, &r, DT_CALCRECT | DT_SINGLELINE);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    const int margin = GetSystemMetrics(SM_CXMENUCHECK);
    mi->itemWidth = UINT(r.right + 2 * margin);
    mi->itemHeight = UINT(std::max<LONG>(r.bottom + 4, GetSystemMetrics(SM_CYMENU)));
}

void draw(const DRAWITEMSTRUCT* di)
{
    const bool selected = di->itemState & ODS_SELECTED, grayed = di->itemState & (ODS_GRAYED | ODS_DISABLED);
    FillRect(di->hDC, &di->rcItem, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_MENU));
    SetBkMode(di->hDC, TRANSPARENT);
    SetTextColor(di->hDC, GetSysColor(grayed ? COLOR_GRAYTEXT : selected ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT));
    HGDIOBJ old = SelectObject(di->hDC, g_font);
    RECT r = di->rcItem;
    r.left += GetSystemMetrics(SM_CXMENUCHECK);
    DrawTextW(di->hDC, reinterpret_cast<const wchar_t*>(di->itemData), -1, &r,
              DT_SINGLELINE | DT_VCENTER | ((di->itemState & ODS_NOACCEL) ? DT_HIDEPREFIX : 0));
    SelectObject(di->hDC, old);
}

LRESULT CALLBACK ownerProc(HWND w, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_MEASUREITEM && reinterpret_cast<MEASUREITEMSTRUCT*>(lp)->CtlType == ODT_MENU) {
        measure(reinterpret_cast<MEASUREITEMSTRUCT*>(lp));
        return TRUE;
    }
    if (msg == WM_DRAWITEM && reinterpret_cast<DRAWITEMSTRUCT*>(lp)->CtlType == ODT_MENU) {
        draw(reinterpret_cast<DRAWITEMSTRUCT*>(lp));
        return TRUE;
    }
    return CallWindowProcW(g_ownerProc, w, msg, wp, lp);
}
} // namespace

int Win32DialogFont_trackMenu(HMENU menu, UINT flags, int x, int y, HWND owner)
{
    flags |= TPM_RETURNCMD;
    HFONT font = Win32DialogFont_forMenus();
    if (!font || !owner || g_ownerProc)
        return int(TrackPopupMenu(menu, flags, x, y, 0, owner, nullptr));
    // The texts, kept while the menu is up: owner-drawn items hold only a pointer to theirs.
    const int count = GetMenuItemCount(menu);
    std::vector<std::wstring> texts(size_t(count > 0 ? count : 0));
    std::vector<bool> grayed(texts.size());
    for (int i = 0; i < count; ++i) {
        MENUITEMINFOW info = {};
        info.cbSize = sizeof info;
        info.fMask = MIIM_FTYPE | MIIM_ID | MIIM_STRING | MIIM_STATE;
        if (!GetMenuItemInfoW(menu, UINT(i), TRUE, &info) || info.fType != MFT_STRING)
            continue;
        texts[size_t(i)].resize(info.cch + 1);
        info.dwTypeData = texts[size_t(i)].data();
        info.cch += 1;
        GetMenuItemInfoW(menu, UINT(i), TRUE, &info);
        texts[size_t(i)].resize(info.cch);
        // ModifyMenu sets every flag anew: a disabled item stays disabled (and is drawn grey).
        grayed[size_t(i)] = info.fState & MFS_GRAYED;
        ModifyMenuW(menu, UINT(i), MF_BYPOSITION | MF_OWNERDRAW | (grayed[size_t(i)] ? MF_GRAYED : 0), info.wID,
                    reinterpret_cast<LPCWSTR>(texts[size_t(i)].c_str()));
    }
    g_font = font;
    g_ownerProc =
        reinterpret_cast<WNDPROC>(SetWindowLongPtrW(owner, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ownerProc)));
    const int chosen = int(TrackPopupMenu(menu, flags, x, y, 0, owner, nullptr));
    SetWindowLongPtrW(owner, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_ownerProc));
    g_ownerProc = nullptr;
    // The items go back to their strings, so that the menu outlives the texts kept here.
    for (int i = 0; i < count; ++i)
        if (!texts[size_t(i)].empty())
            ModifyMenuW(menu, UINT(i), MF_BYPOSITION | MF_STRING | (grayed[size_t(i)] ? MF_GRAYED : 0),
                        GetMenuItemID(menu, i), texts[size_t(i)].c_str());
    return chosen;
}
