// pathmend.exe, the Windows program: the system's code page, the run-time's file system, the
// shell-link service (the shell's own, our codec under Wine) and its journal, the shell helpers,
// the report's windows and the dialog host, then the application object's InitInstance, which
// runs the dialog. The program takes no arguments; a fatal error ends it from the report with 14.
#include "app/PathmendApp.h"
#include "errors/ReportUi.h"
#include "platform/win32/ComShellLink.h"
#include "platform/win32/Win32CodePage.h"
#include "platform/win32/Win32DialogHost.h"
#include "platform/win32/Win32FileSys.h"
#include "platform/win32/Win32Journal.h"
#include "platform/win32/Win32ReportUi.h"
#include "platform/win32/Win32ShellPlatform.h"
#include "platform/win32/Win32Text.h"
#include "shell/ShellLinkService.h"
#include "shell/ShellPlatform.h"

#include <windows.h>
#include <commctrl.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    InitCommonControls();
    Win32Host_selectCodePage();
    Win32FileSys_install();
    WinX_setShellLinkService(Win32ShellLink_forHost());
    Win32Journal_install();
    CWin32ShellPlatform shellPlatform;
    WinX_setShellPlatform(&shellPlatform);
    CWin32ReportUi reportUi;
    Errors_setReportUi(&reportUi);

    char module[MAX_PATH];
    wchar_t wide[MAX_PATH * 4] = L"";
    GetModuleFileNameW(nullptr, wide, MAX_PATH * 4);
    if (!Win32Text_narrowInto(wide, module, sizeof module))
        module[0] = 0;
    CWin32DialogHost host;
    theApp.SetPlatform(&host);
    theApp.SetModulePath(module);
    theApp.InitInstance();
    Errors_setReportUi(nullptr);
    return 0;
}
