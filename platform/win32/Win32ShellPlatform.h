// The shell helpers' platform on Windows: the shell's folder browser, the registry's
// "Personal" value, the environment, WinExec for Explorer and FormatMessageA for system texts.
#pragma once
#include "shell/ShellPlatform.h"

class CWin32ShellPlatform final : public WinX_ShellPlatform {
public:
    bool browseFolder(void* owner, const char* title, char* folder) override;
    long personalFolder(char* buf, int cap) override;
    const char* getEnv(const char* name) override;
    int startExplorer(const char* commandLine, const char* folder) override;
    void formatMessage(long status, char* buf, int cap) override;
};
