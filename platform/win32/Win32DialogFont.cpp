// The face chosen once per template face and kept for the process: installed fonts do not come
// and go while a dialog runs. The message box is refitted from a CBT hook set around
// MessageBoxW: the box's window (the dialog class, "#32770") is subclassed as it is created, so
// that once the system has laid it out for its own font (WM_INITDIALOG), its controls get the
// dialog's face and the text grows the box downwards where it now needs more lines, the
// buttons moving with it.
#include "platform/win32/Win32DialogFont.h"

#include "res/Dialog102.h"
#include "text/CodePage.h"

#include <cstring>
#include <map>

namespace {
// The face the measurements were made for, and its stand-ins in the order the measurements
// of docs/dialog-font.md rank them: every text of template 102 fits in the first; the others cut fewer
// texts than the font mapper's own choice. Other faces (the error report's Mincho) have none.
const wchar_t kMeasured[] = L"ＭＳ Ｐゴシック";
const wchar_t* const kFitting[] = {L"IPAPGothic", L"Monapo", L"Noto Sans CJK JP"};

int CALLBACK countFace(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found)
{
    *reinterpret_cast<bool*>(found) = true;
    return 0;
}

std::wstring wide(const char* utf8)
{
    char16_t buf[64];
    const int n = CodePage_utf8ToUtf16(utf8, int(std::strlen(utf8)), buf, 63);
    return n > 0 ? std::wstring(reinterpret_cast<const wchar_t*>(buf), size_t(n)) : std::wstring();
}

// The main dialog's face at its size, where the system's own font (message or menu) is not
// installed; null where it is and draws them itself.
HFONT standIn(const LOGFONTW& system)
{
    if (Win32DialogFont_installed(system.lfFaceName))
        return nullptr;
    const std::wstring face = Win32DialogFont_face(wide(Res_dialog102.fontFace));
    HDC screen = GetDC(nullptr);
    const int height = -MulDiv(Res_dialog102.fontPoints, GetDeviceCaps(screen, LOGPIXELSY), 72);
    ReleaseDC(nullptr, screen);
    return CreateFontW(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, face.c_str());
}

NONCLIENTMETRICSW systemFonts()
{
    NONCLIENTMETRICSW m = {};
    m.cbSize = sizeof m;
    if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof m, &m, 0))
        m.cbSize = 0;
    return m;
}

bool isClass(HWND w, const wchar_t* name)
{
    wchar_t cls[16] = L"";
    GetClassNameW(w, cls, 16);
    return lstrcmpiW(cls, name) == 0;
}

RECT rectIn(HWND parent, HWND child)
{
    RECT r;
    GetWindowRect(child, &r);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

void move(HWND w, const RECT& r) { MoveWindow(w, r.left, r.top, r.right - r.left, r.bottom - r.top, FALSE); }

// The box's controls in the dialog's face; the message grown to its text, and the buttons and
// the box moved down by what it grew.
void refit(HWND box, HFONT font)
{
    HWND text = nullptr;
    for (HWND c = GetWindow(box, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        SendMessageW(c, WM_SETFONT, WPARAM(font), FALSE);
        if (isClass(c, L"Static") && (GetWindowLongW(c, GWL_STYLE) & SS_TYPEMASK) != SS_ICON &&
            GetWindowTextLengthW(c) > 0)
            text = c;
    }
    if (!text)
        return;
    std::wstring s(size_t(GetWindowTextLengthW(text)) + 1, L'\0');
    s.resize(size_t(GetWindowTextW(text, s.data(), int(s.size()))));
    RECT at = rectIn(box, text), need = {0, 0, at.right - at.left, 0};
    HDC dc = GetDC(text);
    HGDIOBJ old = SelectObject(dc, font);
    DrawTextW(dc, s.c_str(), -1, &need, DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX);
    SelectObject(dc, old);
    ReleaseDC(text, dc);
    const int dx = (need.right - need.left) - (at.right - at.left),
              dy = (need.bottom - need.top) - (at.bottom - at.top);
    if (dx <= 0 && dy <= 0) {
        InvalidateRect(box, nullptr, TRUE);
        return;
    }
    const int growX = dx > 0 ? dx : 0, growY = dy > 0 ? dy : 0;
    at.right += growX;
    at.bottom += growY;
    move(text, at);
    for (HWND c = GetWindow(box, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        if (isClass(c, L"Button")) {
            RECT b = rectIn(box, c);
            OffsetRect(&b, growX / 2, growY);
            move(c, b);
        }
    RECT w;
    GetWindowRect(box, &w);
    SetWindowPos(box, nullptr, 0, 0, w.right - w.left + growX, w.bottom - w.top + growY, SWP_NOMOVE | SWP_NOZORDER);
    InvalidateRect(box, nullptr, TRUE);
}

HHOOK g_hook = nullptr;
HWND g_box = nullptr;
WNDPROC g_boxProc = nullptr;

LRESULT CALLBACK boxProc(HWND w, UINT msg, WPARAM wp, LPARAM lp)
{
    const LRESULT r = CallWindowProcW(g_boxProc, w, msg, wp, lp);
    if (msg == WM_INITDIALOG && w == g_box)
        refit(w, Win32DialogFont_forMessages());
    return r;
}

LRESULT CALLBACK onCreate(int code, WPARAM wp, LPARAM lp)
{
    if (code == HCBT_CREATEWND && !g_box && isClass(HWND(wp), L"#32770")) {
        g_box = HWND(wp);
        g_boxProc =
            reinterpret_cast<WNDPROC>(SetWindowLongPtrW(g_box, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(boxProc)));
    }
    return CallNextHookEx(g_hook, code, wp, lp);
}
} // namespace

bool Win32DialogFont_installed(const wchar_t* face)
{
    LOGFONTW lf = {};
    lf.lfCharSet = DEFAULT_CHARSET;
    if (!face[0] || std::wcslen(face) >= LF_FACESIZE)
        return false;
    std::wcscpy(lf.lfFaceName, face);
    bool found = false;
    HDC screen = GetDC(nullptr);
    EnumFontFamiliesExW(screen, &lf, countFace, reinterpret_cast<LPARAM>(&found), 0);
    ReleaseDC(nullptr, screen);
    return found;
}

std::wstring Win32DialogFont_face(const std::wstring& face)
{
    static std::map<std::wstring, std::wstring> chosen;
    auto at = chosen.find(face);
    if (at != chosen.end())
        return at->second;
    std::wstring pick = face;
    if (face == kMeasured && !Win32DialogFont_installed(face.c_str()))
        for (const wchar_t* f : kFitting)
            if (Win32DialogFont_installed(f)) {
                pick = f;
                break;
            }
    chosen[face] = pick;
    return pick;
}

int Win32DialogFont_messageBox(HWND owner, const wchar_t* text, const wchar_t* caption, UINT style)
{
    if (!Win32DialogFont_forMessages() || g_hook)
        return MessageBoxW(owner, text, caption, style);
    g_hook = SetWindowsHookExW(WH_CBT, onCreate, nullptr, GetCurrentThreadId());
    const int r = MessageBoxW(owner, text, caption, style);
    if (g_hook)
        UnhookWindowsHookEx(g_hook);
    g_hook = nullptr;
    g_box = nullptr;
    g_boxProc = nullptr;
    return r;
}

HFONT Win32DialogFont_forMessages()
{
    static HFONT font = [] {
        const NONCLIENTMETRICSW m = systemFonts();
        return m.cbSize ? standIn(m.lfMessageFont) : HFONT(nullptr);
    }();
    return font;
}

HFONT Win32DialogFont_forMenus()
{
    static HFONT font = [] {
        const NONCLIENTMETRICSW m = systemFonts();
        return m.cbSize ? standIn(m.lfMenuFont) : HFONT(nullptr);
    }();
    return font;
}
