// The shell helpers' platform on Windows: the shell's folder browser, the registry's
// "Personal" value, the environment, CreateProcessW for Explorer and FormatMessageW for system
// texts, each through its "W" form whatever the system's ANSI code page.
// In the suites' build of the host (pm_win32_seamed, PATHMEND_TEST_SEAMS; pathmend.exe has no
// hook) startHook, when set, receives Explorer's command line in place of the start, so that
// tests see exactly what would be started without starting it.
#pragma once
#include "shell/WinXShellPlatform.h"

#include <functional>

class CWin32ShellPlatform final : public WinX_ShellPlatform {
public:
    bool browseFolder(void* owner, const char* title, char* folder) override;
    long personalFolder(char* buf, int cap) override;
    const char* getEnv(const char* name) override;
    int startExplorer(const char* commandLine, const char* folder) override;
    void formatMessage(long status, char* buf, int cap) override;

#ifdef PATHMEND_TEST_SEAMS
    static std::function<int(const char* commandLine)> startHook;
#endif
};
