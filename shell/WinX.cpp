// Shell helpers over WinX_ShellPlatform. The API error keeps the system's text untrimmed (a line
// break at its end stays) and appends the status split into facility and code, as a developer
// reading a report expects from Windows.
#include "shell/WinX.h"

#include "errors/Errors.h"

#include <cstdio>
#include <cstring>

#define ERRORS_UNIT "Winx"

namespace {
WinX_ShellPlatform* g_platform;
char g_personal[260];
char g_apiText[256 + 48];
} // namespace

void WinX_setShellPlatform(WinX_ShellPlatform* platform) { g_platform = platform; }
WinX_ShellPlatform* WinX_shellPlatform() { return g_platform; }

bool WinX_browseFolder(void* owner, const char* title, char* folder)
{
    return g_platform->browseFolder(owner, title, folder);
}

const char* WinX_getPersonalFolder()
{
    long status = g_platform->personalFolder(g_personal, sizeof g_personal);
    if (status != 0)
        WinX_raiseApiError(status, ERRORS_UNIT, __LINE__);
    return g_personal;
}

const char* WinX_getWindowsDir() { return g_platform->getEnv("windir"); }

void WinX_formatExplorerCommand(const char* windowsDir, const char* folder, char* out, int cap)
{
    // Without "windir" the folder part stays empty; only Windows ever reads this line.
    std::snprintf(out, size_t(cap), "%s\\explorer.exe /e,\"%s\"", windowsDir ? windowsDir : "", folder);
}

int WinX_openExplorer(const char* folder)
{
    char commandLine[520];
    WinX_formatExplorerCommand(WinX_getWindowsDir(), folder, commandLine, sizeof commandLine);
    return g_platform->startExplorer(commandLine, folder);
}

void WinX_raiseApiError(long status, const char* file, int line)
{
    g_platform->formatMessage(status, g_apiText, 256);
    g_apiText[255] = 0;
    size_t len = std::strlen(g_apiText);
    unsigned long bits = static_cast<unsigned long>(status) & 0xFFFFFFFFul;
    std::snprintf(g_apiText + len, sizeof g_apiText - len, ", allcode = %08lX (Facility=%d, Code=%d)", bits,
                  int((bits >> 16) & 0xFFF), int(bits & 0xFFFF));
    ERRORS_RAISE(WinX_Err_API_Error, WinX_Err_API_Error, "API Error : %s in %s(%d)", g_apiText, file, line);
    // Only a raise without a callback returns; callers rely on not getting control back.
    Errors_exit();
}
