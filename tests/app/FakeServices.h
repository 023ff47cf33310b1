// Services the dialog's commands reach besides its platform, for tests that press buttons
// without a real file system: nothing exists, no shortcut can be loaded, the folder browser is
// cancelled and the file manager is never started.
#pragma once
#include "pathfs/FileSys.h"
#include "shell/WinXShellPlatform.h"
#include "shell/WinXShortcut.h"
#include "tests/shell/FakeShellLink.h"

#include <cstdio>
#include <string>

struct EmptyFileSys final : FileSys {
    int32_t findFirst(const char*, FileSys_FindData*) override { return -1; }
    int findNext(int32_t, FileSys_FindData*) override { return -1; }
    int findClose(int32_t) override { return 0; }
    int stat(const char*, FileSys_Stat*) override { return -1; }
    int access(const char*) override { return -1; }
    char* getcwd(char* buf, int cap) override { return std::snprintf(buf, size_t(cap), "C:\\") < cap ? buf : nullptr; }
};

struct CancellingShell final : WinX_ShellPlatform {
    std::string explorerFolder = "(not started)";
    bool browseFolder(void*, const char*, char*) override { return false; }
    long personalFolder(char* buf, int cap) override
    {
        std::snprintf(buf, size_t(cap), "%s", "C:\\Documents");
        return 0;
    }
    const char* getEnv(const char*) override { return "C:\\WINDOWS"; }
    int startExplorer(const char*, const char* folder) override
    {
        explorerFolder = folder;
        return 33;
    }
    void formatMessage(long, char*, int) override {}
};

struct FakeServices {
    EmptyFileSys fs;
    CancellingShell shell;
    FakeShellLink links;
    FakeServices()
    {
        FileSys_set(&fs);
        WinX_setShellPlatform(&shell);
        WinX_setShellLinkService(&links);
    }
    ~FakeServices()
    {
        FileSys_set(nullptr);
        WinX_setShellPlatform(nullptr);
        WinX_setShellLinkService(nullptr);
    }
};
