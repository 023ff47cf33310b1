// Message boxes with the Windows styles the program uses (OK or OK and Cancel; the stop, warning
// and information icons), modal, answering IDOK (1) or IDCANCEL (2).
//
// QtMessageBox_hook, when set, is asked instead of showing a box: tests record the box and give
// its answer, so that no test waits on a window.
#pragma once
#include <QString>

class QWidget;

using QtMessageBox_Hook = int (*)(const QString& text, const QString& caption, unsigned style);
extern QtMessageBox_Hook QtMessageBox_hook;

int QtMessageBox_show(QWidget* owner, const QString& text, const QString& caption, unsigned style);
