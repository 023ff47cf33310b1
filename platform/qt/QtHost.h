// The Qt host composed: Qt's own texts in Japanese, the POSIX host's services (PosixHost.h),
// the shell platform, the program's version for Qt, the report's windows and the dialog host,
// given to the application object. Made once in main after the QApplication; its end takes the
// report's windows back, so that a report after it goes to standard error.
#pragma once
#include "platform/qt/QtDialogHost.h"
#include "platform/qt/QtReportUi.h"
#include "platform/qt/QtShellPlatform.h"

class QApplication;

class CQtHost {
public:
    explicit CQtHost(QApplication* app);
    ~CQtHost();
    CQtHost(const CQtHost&) = delete;
    CQtHost& operator=(const CQtHost&) = delete;

private:
    CQtShellPlatform m_shellPlatform;
    CQtReportUi m_reportUi;
    CQtDialogHost m_dialogHost;
};
