// pathmend-screenshot.exe: the main dialog on the Win32 host after listing a sample folder of
// shortcuts our writer makes (Japanese names, targets of the Wine prefix's own Windows folder),
// its window copied from the screen into a 32-bit DIB and written as a BMP to the path given.
// scripts/screenshot-windows.sh runs it under Wine and turns the BMP into docs/dialog-wine.png.
// Message boxes are answered by the host's hook, so nothing waits for a user.
#include "tests/win32/Win32DialogHarness.h"

#include <cstdio>
#include <cwchar>

namespace {
bool writeBmp(const char* path, HWND wnd)
{
    RECT r;
    GetWindowRect(wnd, &r);
    const int w = r.right - r.left, hgt = r.bottom - r.top;
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = -hgt; // top-down rows
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    HBITMAP dib = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(mem, dib);
    // What the screen shows: Wine's PrintWindow draws the dialog's own background but not its
    // child controls, while the display holds the whole window once it has been painted.
    bool drawn = BitBlt(mem, 0, 0, w, hgt, screen, r.left, r.top, SRCCOPY) != FALSE;
    GdiFlush();
    bool ok = false;
    if (drawn) {
        // BMP files store rows bottom-up; biHeight positive says so.
        const DWORD rowBytes = DWORD(w) * 4, imageBytes = rowBytes * DWORD(hgt);
        BITMAPFILEHEADER fh = {};
        BITMAPINFOHEADER ih = bi.bmiHeader;
        ih.biHeight = hgt;
        fh.bfType = 0x4D42;
        fh.bfOffBits = sizeof fh + sizeof ih;
        fh.bfSize = fh.bfOffBits + imageBytes;
        if (FILE* f = std::fopen(path, "wb")) {
            std::fwrite(&fh, sizeof fh, 1, f);
            std::fwrite(&ih, sizeof ih, 1, f);
            for (int y = hgt - 1; y >= 0; --y)
                std::fwrite(static_cast<const char*>(bits) + size_t(y) * rowBytes, rowBytes, 1, f);
            ok = std::fclose(f) == 0;
        }
    }
    SelectObject(mem, old);
    DeleteObject(dib);
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);
    return ok;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: pathmend-screenshot <out.bmp>\n");
        return 2;
    }
    TempFolder sample;
    Win32DialogHarness h;
    wchar_t windir[MAX_PATH];
    GetWindowsDirectoryW(windir, MAX_PATH);
    const std::string win = Win32Text_narrow(windir, std::wcslen(windir));
    const std::string docs = sample.file(cp("資料"));
    TempFolder::makeFolder(docs);
    const struct {
        const char* name;
        std::string target;
    } links[] = {
        {"メモ帳.lnk", win + "\\notepad.exe"},
        {"レジストリ エディタ.lnk", win + "\\regedit.exe"},
        {"ワードパッド.lnk", win + "\\system32\\wordpad.exe"},
        {"議事録.lnk", docs + cp("\\議事録 2024.txt")},
        {"予定表.lnk", docs + cp("\\予定表.txt")},
    };
    for (const auto& l : links)
        if (!h.link(sample.file(cp(l.name)), l.target)) {
            std::fprintf(stderr, "pathmend-screenshot: no shortcut to %s\n", l.target.c_str());
            return 1;
        }
    if (!h.open())
        return 1;
    h.listFolder(sample.path());
    h.clickRow(1);
    h.type(IDC_AFTER_EDIT, cp("D:\\共有\\資料"));
    h.focus(IDC_AFTER_EDIT);
    UpdateWindow(h.wnd);
    h.pump();
    Sleep(300);
    h.pump();
    return writeBmp(argv[1], h.wnd) ? 0 : 1;
}
