// Layout of "エラーの詳細": 300 × 127 dialog units in 10-point "ＭＳ Ｐ明朝", centred, without a
// system menu and hence without a close box: OK (or Esc) is the only way out, so the user sees
// the whole text before the program ends.
#include "res/DialogErrorDetail.h"

#include "res/Resource.h"

namespace {
const Res_DialogItem kItems[] = {
    {"EDIT", IDC_ERROR_DETAIL_EDIT, "", 3, 3, 294, 100,
     Res_WS_CHILD | Res_WS_VISIBLE | Res_WS_BORDER | Res_WS_VSCROLL | Res_WS_HSCROLL | Res_WS_TABSTOP |
         Res_ES_MULTILINE | Res_ES_AUTOVSCROLL | Res_ES_AUTOHSCROLL | Res_ES_NOHIDESEL | Res_ES_READONLY |
         Res_ES_WANTRETURN,
     0},
    {"BUTTON", IDOK, "&OK", 134, 109, 40, 12, Res_WS_CHILD | Res_WS_VISIBLE | Res_WS_TABSTOP, 0},
};
} // namespace

const Res_DialogTemplate Res_dialogErrorDetail = {
    0,
    "エラーの詳細",
    0, 0, 300, 127,
    Res_WS_POPUP | Res_WS_CAPTION | Res_DS_MODALFRAME | Res_DS_SETFONT | Res_DS_CENTER,
    0,
    "ＭＳ Ｐ明朝",
    10,
    kItems,
    static_cast<int>(sizeof kItems / sizeof kItems[0]),
};
