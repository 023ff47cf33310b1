// The face the dialogs are drawn in, where the one their templates name is not installed. The
// templates are laid out for 9-point "ＭＳ Ｐゴシック"; a system without it (Wine, a Windows
// without the Japanese fonts) gives the dialog whatever its font mapper finds, under Wine a
// monospaced Gothic whose texts are cut by their controls. The host instead picks the first
// installed face of those whose texts fit the templates (docs/dialog-font.md):
// IPA P Gothic, then Monapo, then Noto Sans CJK JP; with none of them the template's face stays
// and the font mapper decides, as before.
//
// Message boxes and pop-up menus are drawn by the system in its message and menu fonts. Where
// that font is not installed either (Wine's "MS Shell Dlg"), the system's fallback draws them,
// so they get the dialog's face too: a message box's texts and buttons are given it as the box
// is set up, and grown to fit it (Win32DialogFont_messageBox); a menu's items are drawn in it
// (Win32DialogFont_trackMenu). Where the system's fonts are installed they are left alone.
#pragma once
#include <windows.h>

#include <string>

// The face to write into a template naming face (UTF-16): face itself when it is installed or
// is not "ＭＳ Ｐゴシック", else the first installed fitting face, else face. Asked of the
// system once per face.
std::wstring Win32DialogFont_face(const std::wstring& face);
// Whether a font family of that name is installed (EnumFontFamiliesExW finds it).
bool Win32DialogFont_installed(const wchar_t* face);
// MessageBoxW, with the dialog's face where the system's message font is missing.
int Win32DialogFont_messageBox(HWND owner, const wchar_t* text, const wchar_t* caption, UINT style);
// TrackPopupMenu with TPM_RETURNCMD added; where the system's menu font is missing the items
// (plain strings) are drawn by their owner in the dialog's face, the owner's window procedure
// taking the menu's measure and draw messages while the menu is up.
int Win32DialogFont_trackMenu(HMENU menu, UINT flags, int x, int y, HWND owner);
// The dialog's face at the templates' size where the system's message (menu) font is missing,
// else null: what message boxes (menus) are given.
HFONT Win32DialogFont_forMessages();
HFONT Win32DialogFont_forMenus();
