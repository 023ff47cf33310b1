// The in-memory templates: the header and item layout Windows reads, and real windows created
// from them with the controls, IDs, styles and texts of res/.
#include "platform/win32/Win32DlgTemplate.h"
#include "res/Dialog102.h"
#include "res/DialogErrorDetail.h"
#include "res/Resource.h"
#include "text/CodePage.h"

#include <windows.h>

#include <gtest/gtest.h>

namespace {
// Checks the word vector from Win32Dlg_buildTemplate in two ways: one test walks it word by word,
// the other hands it to Windows and compares the window that results. The walk keeps a single
// cursor counted in 16-bit words, which textAt moves past each string, so the checks have to
// follow the order of the layout. dword joins two words low half first, as Windows stores a DWORD.
unsigned long dword(const std::vector<uint16_t>& w, size_t at) { return w[at] | (unsigned long)(w[at + 1]) << 16; }

// Leaves *at just past the terminator, ready for the next field. The words from *at on must hold a
// zero, since only that ends the loop.
std::u16string textAt(const std::vector<uint16_t>& w, size_t* at)
{
    std::u16string s;
    while (w[*at])
        s += char16_t(w[(*at)++]);
    ++*at;
    return s;
}

INT_PTR CALLBACK plainProc(HWND, UINT msg, WPARAM, LPARAM) { return msg == WM_INITDIALOG; }
} // namespace

TEST(DialogTemplate, DetailWindowLayoutIsTheStandardOne)
{
    std::vector<uint16_t> w = Win32Dlg_buildTemplate(Res_dialogErrorDetail);
    EXPECT_EQ(dword(w, 0), (unsigned long)(WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_SETFONT | DS_CENTER));
    EXPECT_EQ(dword(w, 2), 0u);
    EXPECT_EQ(w[4], 2);
    EXPECT_EQ(std::vector<uint16_t>(w.begin() + 5, w.begin() + 9), (std::vector<uint16_t>{0, 0, 300, 127}));
    EXPECT_EQ(w[9], 0) << "no menu";
    EXPECT_EQ(w[10], 0) << "standard class";
    size_t at = 11;
    EXPECT_EQ(textAt(w, &at), u"エラーの詳細");
    // The point size and the typeface after it belong to the header only because DS_SETFONT is set
    // in the style.
    EXPECT_EQ(w[at++], 10);
    EXPECT_EQ(textAt(w, &at), u"ＭＳ Ｐ明朝");

    const uint16_t ids[] = {IDC_ERROR_DETAIL_EDIT, IDOK}, atoms[] = {0x81, 0x80};
    const char16_t* titles[] = {u"", u"&OK"};
    for (int i = 0; i < 2; ++i) {
        // Items start on DWORD boundaries, so an odd word index skips one padding word. The first
        // item starts at 26 and ends at 39, which puts the second at 40.
        at += at % 2;
        EXPECT_EQ(at % 2, 0u) << "item " << i << " on a 4-byte boundary";
        const Res_DialogItem& it = Res_dialogErrorDetail.items[i];
        EXPECT_EQ(dword(w, at), it.style);
        EXPECT_EQ(w[at + 4], uint16_t(it.x));
        EXPECT_EQ(w[at + 7], uint16_t(it.cy));
        EXPECT_EQ(w[at + 8], ids[i]);
        // 0xFFFF says that the class is an atom in the next word: 0x81 for an edit control, 0x80
        // for a button.
        EXPECT_EQ(w[at + 9], 0xFFFF);
        EXPECT_EQ(w[at + 10], atoms[i]);
        at += 11;
        EXPECT_EQ(textAt(w, &at), titles[i]);
        EXPECT_EQ(w[at++], 0) << "no creation data";
    }
    EXPECT_EQ(at, w.size());
}

TEST(DialogTemplate, MainDialogWindowHasEveryControlOfTemplate102)
{
    CodePage_select(CodePage_UTF8);
    std::vector<uint16_t> w = Win32Dlg_buildTemplate(Res_dialog102);
    HWND dlg = CreateDialogIndirectParamW(GetModuleHandleA(nullptr), reinterpret_cast<LPCDLGTEMPLATEW>(w.data()),
                                          nullptr, plainProc, 0);
    ASSERT_NE(dlg, nullptr) << GetLastError();
    wchar_t caption[64];
    GetWindowTextW(dlg, caption, 64);
    EXPECT_EQ(std::u16string(reinterpret_cast<char16_t*>(caption)), u"Pathmender 1.00");

    // Children in template order: the same classes, IDs and control styles.
    HWND child = GetWindow(dlg, GW_CHILD);
    for (int i = 0; i < Res_dialog102.itemCount; ++i) {
        const Res_DialogItem& it = Res_dialog102.items[i];
        ASSERT_NE(child, nullptr) << "item " << i;
        char cls[32];
        GetClassNameA(child, cls, sizeof cls);
        EXPECT_STRCASEEQ(cls, it.windowClass) << "item " << i;
        // Both sides are cut to 16 bits so that an ID of -1 in the table equals 65535 from the
        // window.
        EXPECT_EQ(uint16_t(GetDlgCtrlID(child)), uint16_t(it.id)) << "item " << i;
        // Only the low half holds the styles particular to a control class; the WS_ bits above it
        // can change during creation.
        EXPECT_EQ(GetWindowLongA(child, GWL_STYLE) & 0xFFFF, long(it.style & 0xFFFF)) << "item " << i;
        child = GetWindow(child, GW_HWNDNEXT);
    }
    EXPECT_EQ(child, nullptr);
    wchar_t text[64];
    GetDlgItemTextW(dlg, IDC_TREE_BUTTON, text, 64);
    EXPECT_EQ(std::u16string(reinterpret_cast<char16_t*>(text)), u"ツリーから選択(&T)");
    DestroyWindow(dlg);
}
