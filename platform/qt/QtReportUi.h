// The error report's windows on Qt: its message boxes, and the detail window "エラーの詳細"
// built from its layout in res/ (read-only multi-line text, an OK button, no close box).
//
// QtReportUi_detailHook, when set, receives the built detail window instead of running it, so a
// test can look at it; the window is closed afterwards either way.
#pragma once
#include "errors/ErrorsReportUi.h"

class QDialog;

using QtReportUi_DetailHook = void (*)(QDialog& window);
extern QtReportUi_DetailHook QtReportUi_detailHook;

class CQtReportUi final : public Errors_ReportUi {
public:
    int messageBox(const char* text, const char* caption, int style) override;
    void showDetail(const char* caption, const char* text) override;
};
