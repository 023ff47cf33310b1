// Statuses follow the HRESULTs of the Windows object: E_FAIL for a file that is no shortcut or
// a target the codec cannot rewrite, the Win32 error as an HRESULT for a file that cannot be
// read or written. The shell-link and persist-file handles are one reference-counted object,
// as in COM. Paths reach the file calls in the ANSI code page, which is the active one.
#include "platform/win32/CodecShellLink.h"

#include "pathfs/CodePage.h"
#include "platform/win32/Win32FileIo.h"
#include "platform/win32/Win32TargetFacts.h"
#include "shell/ShellLinkService.h"
#include "shell/lnk/LnkReader.h"
#include "shell/lnk/LnkRetarget.h"
#include "shell/lnk/LnkTarget.h"

#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

namespace {
constexpr WinX_Status kFail = long(0x80004005ul); // E_FAIL

WinX_Status fromWin32(unsigned long err) { return err == 0 ? 0 : long(0x80070000ul | (err & 0xFFFF)); }

struct LinkObject {
    int refs = 1;
    bool loaded = false;
    std::vector<uint8_t> bytes;
    std::string loadedPath;
    bool targetSet = false;
    std::string newTarget;
};

struct ProcessEnvironment final : Lnk_Environment {
    bool variable(const std::u16string& name, std::u16string* value) const override
    {
        wchar_t buf[32768];
        DWORD n = GetEnvironmentVariableW(reinterpret_cast<const wchar_t*>(name.c_str()), buf, 32768);
        if (n == 0 || n >= 32768)
            return false;
        value->assign(reinterpret_cast<const char16_t*>(buf), n);
        return true;
    }
    bool desktop(std::u16string* path) const override
    {
        if (!variable(u"USERPROFILE", path))
            return false;
        *path += u"\\Desktop";
        return true;
    }
};

bool toCodePage(const char16_t* wide, std::string* out)
{
    char buf[1024];
    if (CodePage_fromUtf16(wide, buf, sizeof buf) == 0)
        return false;
    *out = buf;
    return true;
}

struct Service final : WinX_ShellLinkService {
    ProcessEnvironment env;

    void coInitialize() override {}
    void coUninitialize() override {}
    WinX_Status createShellLink(void** out) override
    {
        *out = new LinkObject;
        return 0;
    }
    WinX_Status queryPersistFile(void* link, void** out) override
    {
        ++static_cast<LinkObject*>(link)->refs;
        *out = link;
        return 0;
    }
    void release(void* iface) override
    {
        auto* o = static_cast<LinkObject*>(iface);
        if (--o->refs == 0)
            delete o;
    }

    WinX_Status load(void* iface, const char16_t* path, int) override
    {
        auto* o = static_cast<LinkObject*>(iface);
        o->loaded = o->targetSet = false;
        o->bytes.clear();
        if (!toCodePage(path, &o->loadedPath))
            return fromWin32(ERROR_FILE_NOT_FOUND);
        WinX_Status status = fromWin32(Win32File_readWhole(o->loadedPath.c_str(), &o->bytes));
        if (status != 0)
            return status;
        Lnk_Shortcut sc;
        if (!Lnk_read(o->bytes.data(), o->bytes.size(), &sc).ok)
            return kFail;
        o->loaded = true;
        return 0;
    }

    WinX_Status getPath(void* iface, char* buf, int cap, int) override
    {
        auto* o = static_cast<LinkObject*>(iface);
        buf[0] = 0;
        if (!o->loaded)
            return kFail;
        Lnk_Shortcut sc;
        Lnk_read(o->bytes.data(), o->bytes.size(), &sc);
        Lnk_Target t = Lnk_target(sc, &env);
        // Only an exact target is reported: a guess would become the basis of a rewrite.
        if (!t.usable || int(t.path.size()) >= cap)
            return 1; // S_FALSE: no file-system path
        std::memcpy(buf, t.path.c_str(), t.path.size() + 1);
        return 0;
    }

    WinX_Status setPath(void* iface, const char* path) override
    {
        auto* o = static_cast<LinkObject*>(iface);
        o->newTarget = path;
        o->targetSet = true;
        return 0;
    }

    WinX_Status save(void* iface, const char16_t* path, bool) override
    {
        auto* o = static_cast<LinkObject*>(iface);
        std::string winPath;
        if (!o->loaded || !toCodePage(path, &winPath) || winPath != o->loadedPath)
            return kFail;
        if (!o->targetSet) // nothing changed: the file stays as it is
            return 0;
        Lnk_RetargetRequest req;
        req.shortcutPath = winPath;
        req.newTarget = o->newTarget;
        req.facts = Win32TargetFacts_gather(o->newTarget);
        req.env = &env;
        std::vector<uint8_t> image;
        if (!Lnk_retarget(o->bytes.data(), o->bytes.size(), req, &image).ok)
            return kFail;
        return fromWin32(Win32File_writeDurably(winPath.c_str(), image.data(), image.size()));
    }
};

Service g_service;
} // namespace

WinX_ShellLinkService* CodecShellLink_service() { return &g_service; }
const Lnk_Environment* CodecShellLink_environment() { return &g_service.env; }
