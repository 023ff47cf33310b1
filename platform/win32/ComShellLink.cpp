// The handles of WinX_ShellLinkService are the COM interface pointers themselves; release()
// calls IUnknown::Release on whichever interface it is given, which is what COM asks for each
// reference. GetPath's find-data record is required by the interface and ignored.
#include "platform/win32/ComShellLink.h"

#include "platform/win32/CodecShellLink.h"
#include "platform/win32/WineDetect.h"
#include "shell/ShellLinkService.h"

#include <windows.h>
#include <objbase.h>
#include <objidl.h>
#include <shlobj.h>
#include <shobjidl.h>

namespace {
struct Service final : WinX_ShellLinkService {
    void coInitialize() override { CoInitialize(nullptr); }
    void coUninitialize() override { CoUninitialize(); }
    WinX_Status createShellLink(void** shellLink) override
    {
        return CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA, shellLink);
    }
    WinX_Status queryPersistFile(void* shellLink, void** persistFile) override
    {
        return static_cast<IShellLinkA*>(shellLink)->QueryInterface(IID_IPersistFile, persistFile);
    }
    WinX_Status load(void* persistFile, const char16_t* path, int mode) override
    {
        return static_cast<IPersistFile*>(persistFile)->Load(reinterpret_cast<LPCOLESTR>(path), DWORD(mode));
    }
    WinX_Status getPath(void* shellLink, char* buf, int cap, int flags) override
    {
        WIN32_FIND_DATAA fd;
        return static_cast<IShellLinkA*>(shellLink)->GetPath(buf, cap, &fd, DWORD(flags));
    }
    WinX_Status setPath(void* shellLink, const char* path) override
    {
        return static_cast<IShellLinkA*>(shellLink)->SetPath(path);
    }
    WinX_Status save(void* persistFile, const char16_t* path, bool remember) override
    {
        return static_cast<IPersistFile*>(persistFile)->Save(reinterpret_cast<LPCOLESTR>(path), remember ? TRUE : FALSE);
    }
    void release(void* iface) override { static_cast<IUnknown*>(iface)->Release(); }
};

Service g_service;
} // namespace

WinX_ShellLinkService* ComShellLink_service() { return &g_service; }

WinX_ShellLinkService* Win32ShellLink_forHost()
{
    return Win32_runningUnderWine() ? CodecShellLink_service() : ComShellLink_service();
}
