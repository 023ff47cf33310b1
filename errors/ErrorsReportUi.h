// The windows of the error report, as each host provides them: a message box and the detail
// window "エラーの詳細". The core ships one implementation writing to standard error and
// answering OK, for tests and command-line use; hosts install real windows at start-up.
#pragma once

enum { Errors_MB_OK = 0x0, Errors_MB_OKCANCEL = 0x1, Errors_MB_ICONHAND = 0x10 };
enum { Errors_IDOK = 1, Errors_IDCANCEL = 2 };

struct Errors_ReportUi {
    // Blocks until answered; returns Errors_IDOK or Errors_IDCANCEL. Texts in the active code page.
    virtual int messageBox(const char* text, const char* caption, int style) = 0;
    // Shows the read-only detail text with an OK button; returns when it is closed.
    virtual void showDetail(const char* caption, const char* text) = 0;

protected:
    ~Errors_ReportUi() = default;
};

void Errors_setReportUi(Errors_ReportUi* ui); // null restores the standard-error one
Errors_ReportUi* Errors_reportUi();
