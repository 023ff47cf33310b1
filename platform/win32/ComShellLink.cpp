// The handles of WinX_ShellLinkService are the COM interface pointers themselves; release()
// calls IUnknown::Release on whichever interface it is given, which is what COM asks for each
// reference. GetPath's find-data record is required by the interface and ignored. Paths cross
// IShellLinkW as UTF-16 (Win32Text.h), so a target means the same whatever the system's ANSI
// code page; a target the caller's buffer cannot hold is refused rather than cut. A save is
// journaled around the shell's own write, since its new image is not known before.
#include "platform/win32/ComShellLink.h"

#include "platform/win32/CodecShellLink.h"
#include "platform/win32/Win32FileIo.h"
#include "platform/win32/Win32Text.h"
#include "platform/win32/Win32Wine.h"
#include "shell/WinXShellLinkService.h"
#include "journal/JournalWrite.h"

#include <windows.h>
#include <objbase.h>
#include <objidl.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <string>
#include <vector>

namespace {
struct Service final : WinX_ShellLinkService {
    void coInitialize() override { CoInitialize(nullptr); }
    void coUninitialize() override { CoUninitialize(); }
    WinX_Status createShellLink(void** shellLink) override
    {
        return CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, shellLink);
    }
    WinX_Status queryPersistFile(void* shellLink, void** persistFile) override
    {
        return static_cast<IShellLinkW*>(shellLink)->QueryInterface(IID_IPersistFile, persistFile);
    }
    WinX_Status load(void* persistFile, const char16_t* path, int mode) override
    {
        return static_cast<IPersistFile*>(persistFile)->Load(reinterpret_cast<LPCOLESTR>(path), DWORD(mode));
    }
    WinX_Status getPath(void* shellLink, char* buf, int cap, int flags) override
    {
        WIN32_FIND_DATAW fd;
        wchar_t wide[MAX_PATH * 4] = L"";
        HRESULT hr = static_cast<IShellLinkW*>(shellLink)->GetPath(wide, MAX_PATH * 4, &fd, DWORD(flags));
        if (FAILED(hr))
            return hr;
        return cap > 0 && Win32Text_narrowInto(wide, buf, cap) ? hr : HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER);
    }
    WinX_Status setPath(void* shellLink, const char* path) override
    {
        std::wstring wide;
        if (!Win32Text_path(path, &wide))
            return E_INVALIDARG;
        return static_cast<IShellLinkW*>(shellLink)->SetPath(wide.c_str());
    }
    WinX_Status save(void* persistFile, const char16_t* path, bool remember) override
    {
        // The shell writes the file itself: the journal notes the old image before and the new
        // one's digest after, so an undo can still tell whether the file is the one it wrote.
        char narrow[MAX_PATH * 3];
        std::vector<uint8_t> old;
        std::string why;
        if (!Win32Text_narrowInto(reinterpret_cast<const wchar_t*>(path), narrow, sizeof narrow))
            return HRESULT_FROM_WIN32(ERROR_INVALID_NAME);
        // A save that makes a new file replaces nothing: there is nothing to note.
        DWORD err = Win32File_readWhole(narrow, &old);
        bool rewrite = err != ERROR_FILE_NOT_FOUND;
        if (rewrite && err)
            return HRESULT_FROM_WIN32(err);
        if (rewrite && !Journal_noteShellRewrite(narrow, old, &why))
            return HRESULT_FROM_WIN32(ERROR_CANNOT_MAKE);
        HRESULT hr = static_cast<IPersistFile*>(persistFile)->Save(reinterpret_cast<LPCOLESTR>(path), remember ? TRUE : FALSE);
        std::vector<uint8_t> now;
        if (rewrite && SUCCEEDED(hr) && Win32File_readWhole(narrow, &now) == 0)
            Journal_noteShellWritten(narrow, now);
        return hr;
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
