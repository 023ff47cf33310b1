// A ShellLink object on our codec. The object holds the bytes of the shortcut loaded last and a
// pending new target; Save builds the retargeted image from those bytes (Lnk_retarget reads it
// back and checks it before handing it out) and writes it durably where it was loaded from.
// The shell-link and persist-file handles are the same reference-counted object, as in COM.
//
// Statuses follow the HRESULTs the Windows object gives: E_FAIL for a file that is no shortcut,
// the Win32 error as an HRESULT for a file that cannot be read or written, and
// STG_E_SHAREVIOLATION-like refusal for a read-only or locked one. Callers only test for zero.
#include "platform/posix/PosixShellLink.h"

#include "pathfs/CodePage.h"
#include "platform/posix/DurableWrite.h"
#include "platform/posix/FileRead.h"
#include "platform/posix/PosixFs.h"
#include "platform/posix/PosixTargetFacts.h"
#include "shell/ShellLinkService.h"
#include "shell/lnk/LnkReader.h"
#include "shell/lnk/LnkRetarget.h"
#include "shell/lnk/LnkTarget.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {
constexpr WinX_Status kFail = long(0x80004005ul);         // E_FAIL
constexpr WinX_Status kNotFound = long(0x80070002ul);     // HRESULT of ERROR_FILE_NOT_FOUND
constexpr WinX_Status kShareViolation = long(0x80030020ul); // STG_E_SHAREVIOLATION
constexpr WinX_Status kAccessDenied = long(0x80070005ul); // E_ACCESSDENIED

struct LinkObject {
    int refs = 1;
    bool loaded = false;
    std::vector<uint8_t> bytes;
    std::string loadedPath; // Windows path, active code page
    bool targetSet = false;
    std::string newTarget;
};

struct ProcessEnvironment final : Lnk_Environment {
    bool variable(const std::u16string& name, std::u16string* value) const override
    {
        char key[256];
        int len = CodePage_utf16ToUtf8(name.data(), int(name.size()), key, sizeof key - 1);
        if (len < 0)
            return false;
        key[len] = 0;
        const char* v = std::getenv(key);
        if (!v)
            return false;
        std::u16string wide(std::strlen(v) + 1, u'\0');
        int n = CodePage_utf8ToUtf16(v, int(std::strlen(v)), wide.data(), int(wide.size()));
        if (n < 0)
            return false;
        *value = wide.substr(0, size_t(n));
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

WinX_Status statusOf(const PosixFile_Status& s)
{
    if (s.result == PosixFile_Ok)
        return 0;
    if (s.result == PosixFile_Refused)
        return kShareViolation;
    return s.err == ENOENT ? kNotFound : kAccessDenied;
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
        char host[4096];
        if (!toCodePage(path, &o->loadedPath) || !PosixFs_toHostPath(o->loadedPath.c_str(), host, sizeof host))
            return kNotFound;
        WinX_Status status = statusOf(PosixFile_readWhole(host, &o->bytes));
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
        char host[4096];
        if (!o->loaded || !toCodePage(path, &winPath) || winPath != o->loadedPath ||
            !PosixFs_toHostPath(winPath.c_str(), host, sizeof host))
            return kFail;
        if (!o->targetSet) // nothing changed: the file stays as it is
            return 0;
        Lnk_RetargetRequest req;
        req.shortcutPath = winPath;
        req.newTarget = o->newTarget;
        req.facts = PosixTargetFacts_gather(o->newTarget);
        req.env = &env;
        std::vector<uint8_t> image;
        if (!Lnk_retarget(o->bytes.data(), o->bytes.size(), req, &image).ok)
            return kFail;
        return statusOf(PosixFile_writeDurably(host, image.data(), image.size()));
    }
};

Service g_service;
} // namespace

WinX_ShellLinkService* PosixShellLink_service() { return &g_service; }
const Lnk_Environment* PosixShellLink_environment() { return &g_service.env; }
