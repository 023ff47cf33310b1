// GetModuleHandle, not LoadLibrary: ntdll is mapped into every process, and the test must not
// take a reference it would have to give back.
#include "platform/win32/Win32Wine.h"

#include <windows.h>

bool Win32_runningUnderWine()
{
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}
