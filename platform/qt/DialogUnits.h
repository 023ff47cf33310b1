// Dialog units to pixels, as Windows lays out a dialog: the base units are the dialog font's
// average character width (of the 52 Latin letters, rounded) and its character height; a
// horizontal unit is a quarter of the first, a vertical unit an eighth of the second, each
// coordinate rounded to the nearest pixel (MulDiv). Position and size are mapped one by one,
// as the dialog manager creates the controls.
#pragma once
#include <QFont>
#include <QRect>

struct CDialogBaseUnits {
    int cx;
    int cy;
};

CDialogBaseUnits DialogUnits_base(const QFont& font);
// a * b / c rounded half away from zero, as Windows' MulDiv.
int DialogUnits_mulDiv(int a, int b, int c);
QRect DialogUnits_map(const CDialogBaseUnits& base, int x, int y, int cx, int cy);

// The template's font, or the nearest installed one. The Japanese Windows faces are rarely on
// Linux; "ＭＳ Ｐゴシック" falls back to IPA P Gothic (Debian's fonts-ipafont-gothic), whose
// texts fit every rectangle of the templates at their own base units
// (docs/dialog-font.md), then to Noto Sans CJK JP, whose kana are too wide for them; "ＭＳ Ｐ明朝" to
// IPA P Mincho, then Noto Serif CJK JP.
QFont DialogUnits_font(const char* faceUtf8, int points);
