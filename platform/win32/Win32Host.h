// The Windows host composed: the common controls, the system's code page, the run-time's file
// system, the shell-link service (the shell's own, our codec under Wine) and its journal, the
// shell helpers, the report's windows and the dialog host, given to the application object with
// the program's own path. Made once in WinMain; its end takes the report's windows back.
#pragma once
#include "platform/win32/Win32DialogHost.h"
#include "platform/win32/Win32ReportUi.h"
#include "platform/win32/Win32ShellPlatform.h"

class CWin32Host {
public:
    CWin32Host();
    ~CWin32Host();
    CWin32Host(const CWin32Host&) = delete;
    CWin32Host& operator=(const CWin32Host&) = delete;

private:
    CWin32ShellPlatform m_shellPlatform;
    CWin32ReportUi m_reportUi;
    CWin32DialogHost m_dialogHost;
};
