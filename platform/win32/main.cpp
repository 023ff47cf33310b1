// pathmend.exe, the Windows program: the host composed (Win32Host.h), then the application
// object's InitInstance, which runs the dialog. The program takes no arguments; a fatal error
// ends it from the report with 14.
#include "app/PathmendApp.h"
#include "platform/win32/Win32Host.h"

#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    CWin32Host host;
    theApp.InitInstance();
    return 0;
}
