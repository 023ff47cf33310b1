// A shell-link service that hands every call to another one and slows each load down, so that a
// few shortcuts make a listing long enough to see what happens while it runs. onLoad runs before
// each load; the load numbered failAt (counting from 1) fails, as a file that cannot be opened.
#pragma once
#include "shell/WinXShellLinkService.h"

#include <chrono>
#include <functional>
#include <thread>

struct SlowLinkService final : WinX_ShellLinkService {
    explicit SlowLinkService(WinX_ShellLinkService* real, std::chrono::milliseconds perLoad)
        : real(real), perLoad(perLoad)
    {
    }
    WinX_ShellLinkService* real;
    std::chrono::milliseconds perLoad;
    std::function<void()> onLoad;
    int loads = 0, failAt = 0;

    void coInitialize() override { real->coInitialize(); }
    void coUninitialize() override { real->coUninitialize(); }
    WinX_Status createShellLink(void** link) override { return real->createShellLink(link); }
    WinX_Status queryPersistFile(void* link, void** file) override { return real->queryPersistFile(link, file); }
    WinX_Status load(void* file, const char16_t* path, int mode) override
    {
        ++loads;
        if (onLoad)
            onLoad();
        std::this_thread::sleep_for(perLoad);
        return loads == failAt ? WinX_Status(0x80004005ul) : real->load(file, path, mode);
    }
    WinX_Status getPath(void* link, char* buf, int cap, int flags) override { return real->getPath(link, buf, cap, flags); }
    WinX_Status setPath(void* link, const char* path) override { return real->setPath(link, path); }
    WinX_Status save(void* file, const char16_t* path, bool remember) override { return real->save(file, path, remember); }
    void release(void* iface) override { real->release(iface); }
};
