// Shell helpers for the folder commands: the folder browser, the documents folder, the Windows
// folder, the Explorer start, and the raise of a failed platform call with the system's text.
// Results that point into module buffers are valid until the next call of the same operation.
#pragma once
#include "shell/WinXShellPlatform.h"

bool WinX_browseFolder(void* owner, const char* title, char* folder);
const char* WinX_getPersonalFolder();
const char* WinX_getWindowsDir();
int WinX_openExplorer(const char* folder);
[[noreturn]] void WinX_raiseApiError(long status, const char* file, int line);

// The command line WinX_openExplorer starts: "%s\explorer.exe /e,"%s"" into 520 bytes.
void WinX_formatExplorerCommand(const char* windowsDir, const char* folder, char* out, int cap);
