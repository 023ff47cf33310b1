// The Windows host's one composition, in the order its parts depend on each other: the code page
// before any text is converted, the file system before the journal's store, the report's windows
// before the dialog can raise. The module path goes through the active code page; one it cannot
// spell is left empty rather than named by another path.
#include "platform/win32/Win32Host.h"

#include "app/PathmendApp.h"
#include "errors/ErrorsReportUi.h"
#include "platform/win32/ComShellLink.h"
#include "platform/win32/Win32CodePage.h"
#include "platform/win32/Win32FileSys.h"
#include "platform/win32/Win32Journal.h"
#include "platform/win32/Win32Text.h"
#include "shell/WinXShellLinkService.h"
#include "shell/WinXShellPlatform.h"

#include <windows.h>
#include <commctrl.h>

CWin32Host::CWin32Host()
{
    InitCommonControls();
    Win32Host_selectCodePage();
    Win32FileSys_install();
    WinX_setShellLinkService(Win32ShellLink_forHost());
    Win32Journal_install();
    WinX_setShellPlatform(&m_shellPlatform);
    Errors_setReportUi(&m_reportUi);

    char module[MAX_PATH];
    wchar_t wide[MAX_PATH * 4] = L"";
    GetModuleFileNameW(nullptr, wide, MAX_PATH * 4);
    if (!Win32Text_narrowInto(wide, module, sizeof module))
        module[0] = 0;
    theApp.SetPlatform(&m_dialogHost);
    theApp.SetModulePath(module);
}

CWin32Host::~CWin32Host() { Errors_setReportUi(nullptr); }
