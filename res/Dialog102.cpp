// Dialog template 102. Every number and text here is what the Windows build puts into its
// resources, so the two hosts show the same window: positions and sizes in dialog units of the
// 9-point "ＭＳ Ｐゴシック", the controls in tab order. The List button is the template's default
// button; the dialog's rules move the default between it and the fix button (IDOK) at run time.
// The heading ends with a space, as the window has always shown it. The count label reaches to
// the subfolder check box (200 units rather than the 126 it once had), so that a count of six
// digits is shown whole: at 126 units it was cut after "見つかりまし" from four digits on.
#include "res/Dialog102.h"

#include "res/Resource.h"

namespace {
constexpr unsigned long kChild = Res_WS_CHILD | Res_WS_VISIBLE;
constexpr unsigned long kText = kChild | Res_SS_LEFT;
constexpr unsigned long kEdit = kChild | Res_ES_AUTOHSCROLL | Res_WS_BORDER | Res_WS_TABSTOP;
constexpr unsigned long kButton = kChild | Res_BS_PUSHBUTTON | Res_WS_TABSTOP;
constexpr unsigned long kDefButton = kChild | Res_BS_DEFPUSHBUTTON | Res_WS_TABSTOP;
constexpr unsigned long kCheck = kChild | Res_BS_AUTOCHECKBOX | Res_WS_TABSTOP;
constexpr unsigned long kList = kChild | Res_LBS_NOTIFY | Res_LBS_SORT | Res_LBS_NOINTEGRALHEIGHT |
                                Res_WS_VSCROLL | Res_WS_BORDER | Res_WS_TABSTOP;

const Res_DialogItem kItems[] = {
    {"STATIC", IDC_STATIC, "ショートカットのリンク先をまとめて修正します。 ", 7, 7, 375, 10, kText, 0},
    {"STATIC", IDC_STATIC, "フォルダ・パス(&F)：", 7, 22, 55, 9, kText, 0},
    {"EDIT", IDC_FOLDER_EDIT, "", 7, 33, 343, 13, kEdit, 0},
    {"BUTTON", IDC_LIST_BUTTON, "一覧", 354, 32, 29, 13, kDefButton, 0},
    {"BUTTON", IDC_TREE_BUTTON, "ツリーから選択(&T)", 270, 17, 63, 13, kButton, 0},
    {"BUTTON", IDC_EXPLORER_BUTTON, "ｴｸｽﾌﾟﾛｰﾗ(&E)", 337, 17, 47, 13, kButton, 0},
    {"STATIC", IDC_STATIC, "ショートカット一覧(&L)：", 7, 54, 67, 8, kText, 0},
    {"LISTBOX", IDC_SHORTCUT_LIST, "", 7, 65, 375, 152, kList, 0},
    {"BUTTON", IDC_SUBFOLDERS_CHECK, "サブフォルダも一覧する(&S)", 293, 54, 89, 10, kCheck, 0},
    {"STATIC", IDC_STATIC, "変更前(&B)：", 7, 229, 35, 10, kText, 0},
    {"EDIT", IDC_BEFORE_EDIT, "", 43, 227, 339, 12, kEdit, 0},
    {"STATIC", IDC_STATIC, "変更後(&A)：", 7, 251, 35, 10, kText, 0},
    {"EDIT", IDC_AFTER_EDIT, "", 43, 249, 339, 12, kEdit, 0},
    {"BUTTON", IDC_UPDATE_ON_LIST_CHECK, "一覧したときに、変更前、変更後を更新(&U)", 42, 265, 143, 11, kCheck, 0},
    {"BUTTON", IDOK, "まとめて修正開始(&G)", 123, 285, 77, 14, kButton, 0},
    {"BUTTON", IDCANCEL, "閉じる", 215, 285, 41, 14, kButton, 0},
    {"STATIC", IDC_COUNT_LABEL, "", 88, 54, 200, 10, kText, 0},
};
} // namespace

const Res_DialogTemplate Res_dialog102 = {
    IDD_PATHMEND_DIALOG,
    "Pathmender 1.00",
    0, 0, 390, 311,
    Res_WS_POPUP | Res_WS_VISIBLE | Res_WS_CAPTION | Res_WS_SYSMENU | Res_DS_MODALFRAME | Res_DS_SETFONT,
    Res_WS_EX_APPWINDOW,
    "ＭＳ Ｐゴシック",
    9,
    kItems,
    static_cast<int>(sizeof kItems / sizeof kItems[0]),
};
