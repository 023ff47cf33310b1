// Dialog templates as portable data: what a Windows dialog template holds (class, ID, text,
// position and size in dialog units, styles), so that each host builds the same window from one
// table. The style bits carry the Windows values, because the Windows build writes these very
// numbers into its resources and the Qt host reads its meaning from them; the names carry a
// Res_ prefix so that they never collide with the Windows headers' macros.
//
// Texts are UTF-8; a host converts them for display. Dialog units follow the Windows rule: a
// horizontal unit is a quarter of the dialog font's average character width, a vertical unit an
// eighth of its character height.
#pragma once

struct Res_DialogItem {
    const char* windowClass; // "BUTTON", "EDIT", "STATIC", "LISTBOX": the predefined classes
    int id;                  // IDC_STATIC (-1) for texts the program never addresses
    const char* text;
    short x, y, cx, cy;
    unsigned long style;
    unsigned long exStyle;
};

struct Res_DialogTemplate {
    int id; // 0 for a template built in memory rather than kept as a resource
    const char* caption;
    short x, y, cx, cy;
    unsigned long style;
    unsigned long exStyle;
    const char* fontFace;
    int fontPoints;
    const Res_DialogItem* items;
    int itemCount;
};

// Window styles.
constexpr unsigned long Res_WS_POPUP = 0x80000000UL;
constexpr unsigned long Res_WS_CHILD = 0x40000000UL;
constexpr unsigned long Res_WS_VISIBLE = 0x10000000UL;
constexpr unsigned long Res_WS_CAPTION = 0x00C00000UL;
constexpr unsigned long Res_WS_BORDER = 0x00800000UL;
constexpr unsigned long Res_WS_VSCROLL = 0x00200000UL;
constexpr unsigned long Res_WS_HSCROLL = 0x00100000UL;
constexpr unsigned long Res_WS_SYSMENU = 0x00080000UL;
constexpr unsigned long Res_WS_GROUP = 0x00020000UL;
constexpr unsigned long Res_WS_TABSTOP = 0x00010000UL;
constexpr unsigned long Res_WS_MINIMIZEBOX = 0x00020000UL; // on a top-level window only
constexpr unsigned long Res_WS_MAXIMIZEBOX = 0x00010000UL; // on a top-level window only
constexpr unsigned long Res_WS_EX_APPWINDOW = 0x00040000UL;

// Dialog styles.
constexpr unsigned long Res_DS_MODALFRAME = 0x80;
constexpr unsigned long Res_DS_SETFONT = 0x40;
constexpr unsigned long Res_DS_CENTER = 0x800;

// Button styles: the low four bits give the kind.
constexpr unsigned long Res_BS_PUSHBUTTON = 0x0;
constexpr unsigned long Res_BS_DEFPUSHBUTTON = 0x1;
constexpr unsigned long Res_BS_AUTOCHECKBOX = 0x3;
constexpr unsigned long Res_BS_TYPEMASK = 0xF;

// Edit styles.
constexpr unsigned long Res_ES_MULTILINE = 0x4;
constexpr unsigned long Res_ES_AUTOVSCROLL = 0x40;
constexpr unsigned long Res_ES_AUTOHSCROLL = 0x80;
constexpr unsigned long Res_ES_NOHIDESEL = 0x100;
constexpr unsigned long Res_ES_READONLY = 0x800;
constexpr unsigned long Res_ES_WANTRETURN = 0x1000;

// List box styles.
constexpr unsigned long Res_LBS_NOTIFY = 0x1;
constexpr unsigned long Res_LBS_SORT = 0x2;
constexpr unsigned long Res_LBS_NOINTEGRALHEIGHT = 0x100;

// Static styles.
constexpr unsigned long Res_SS_LEFT = 0x0;
constexpr unsigned long Res_SS_NOPREFIX = 0x80;

// The template of a resource ID, or null.
const Res_DialogTemplate* Res_findDialog(int id);
