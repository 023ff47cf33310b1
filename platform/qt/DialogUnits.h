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

// The template's font, or the nearest installed one: the Japanese Windows faces are rarely on
// Linux, so "ＭＳ Ｐゴシック" falls back to Noto Sans CJK JP and "ＭＳ Ｐ明朝" to Noto Serif CJK JP.
QFont DialogUnits_font(const char* faceUtf8, int points);
