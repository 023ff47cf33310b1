// The layout written, word by word: style and extended style (two words each), item count,
// x, y, cx, cy; menu 0 (none), class 0 (the standard dialog class), the caption; with
// DS_SETFONT the point size and the face name. Each item: padding to a 4-byte boundary, style,
// extended style, x, y, cx, cy, ID, class (0xFFFF and the atom, or a string), title, and 0
// bytes of creation data. An ID of IDC_STATIC (-1) is written as 0xFFFF, as resource compilers do.
// The face written is the one the host draws the template in (Win32DialogFont.h): the template's
// own where it is installed.
#include "platform/win32/Win32DlgTemplate.h"

#include "platform/win32/Win32DialogFont.h"

#include "text/CodePage.h"

#include <cstring>
#include <string>

namespace {
void putDword(std::vector<uint16_t>& w, unsigned long v)
{
    w.push_back(uint16_t(v & 0xFFFF));
    w.push_back(uint16_t((v >> 16) & 0xFFFF));
}

std::wstring wide(const char* utf8)
{
    int n = int(std::strlen(utf8));
    std::vector<char16_t> buf(size_t(n) + 1);
    int units = CodePage_utf8ToUtf16(utf8, n, buf.data(), n + 1);
    return std::wstring(reinterpret_cast<const wchar_t*>(buf.data()), size_t(units > 0 ? units : 0));
}

void putWide(std::vector<uint16_t>& w, const std::wstring& s)
{
    for (wchar_t c : s)
        w.push_back(uint16_t(c));
    w.push_back(0);
}

void putText(std::vector<uint16_t>& w, const char* utf8) { putWide(w, wide(utf8)); }

uint16_t classAtom(const char* name)
{
    static const struct {
        const char* name;
        uint16_t atom;
    } kAtoms[] = {{"BUTTON", 0x80}, {"EDIT", 0x81}, {"STATIC", 0x82}, {"LISTBOX", 0x83}};
    for (const auto& a : kAtoms)
        if (std::strcmp(a.name, name) == 0)
            return a.atom;
    return 0;
}
} // namespace

std::vector<uint16_t> Win32Dlg_buildTemplate(const Res_DialogTemplate& t)
{
    std::vector<uint16_t> w;
    putDword(w, t.style);
    putDword(w, t.exStyle);
    w.push_back(uint16_t(t.itemCount));
    for (short v : {t.x, t.y, t.cx, t.cy})
        w.push_back(uint16_t(v));
    w.push_back(0); // no menu
    w.push_back(0); // the standard dialog class
    putText(w, t.caption);
    if (t.style & Res_DS_SETFONT) {
        w.push_back(uint16_t(t.fontPoints));
        putWide(w, Win32DialogFont_face(wide(t.fontFace)));
    }
    for (int i = 0; i < t.itemCount; ++i) {
        const Res_DialogItem& it = t.items[i];
        if (w.size() % 2)
            w.push_back(0);
        putDword(w, it.style);
        putDword(w, it.exStyle);
        for (short v : {it.x, it.y, it.cx, it.cy})
            w.push_back(uint16_t(v));
        w.push_back(uint16_t(it.id));
        if (uint16_t atom = classAtom(it.windowClass)) {
            w.push_back(0xFFFF);
            w.push_back(atom);
        } else {
            putText(w, it.windowClass);
        }
        putText(w, it.text);
        w.push_back(0); // no creation data
    }
    return w;
}
