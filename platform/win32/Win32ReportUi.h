// The error report's windows on Windows: MessageBoxW for the boxes, and the detail window
// "エラーの詳細" as a modeless dialog without parent built from an in-memory template
// (res/DialogErrorDetail.h), with its own message loop until OK or Esc ends it.
#pragma once
#include "errors/ErrorsReportUi.h"

class CWin32ReportUi final : public Errors_ReportUi {
public:
    int messageBox(const char* text, const char* caption, int style) override;
    void showDetail(const char* caption, const char* text) override;
};
