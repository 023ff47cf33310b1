// Shortcut access over the shell-link service. Each flag of a link object is set right after
// the step it records succeeded, so that after any raise the flags say exactly what to release;
// the one-shot read does the same on locals inside a try/finally frame.
#include "shell/WinXShortcut.h"

#include "errors/TryStack.h"

#define ERRORS_UNIT "WINX-P"

namespace {
WinX_ShellLinkService* g_service;
WinX_Status g_lastFailure = 0; // of the last load or save that raised

struct ServiceHandles {
    void* shellLink = nullptr;
    void* persistFile = nullptr;
    bool comInitialised = false;
    bool linkCreated = false;
    bool persistFileAcquired = false;
};

// The shortcut path as the service takes it. A path that does not convert leaves an empty
// name, which no load accepts: the caller then sees 998 for that shortcut.
void toWide(const char* path, char16_t (&wide)[WinX_PathCapacity])
{
    if (CodePage_toUtf16(path, wide, WinX_PathCapacity) == 0)
        wide[0] = 0;
}

template <class Handles>
void acquire(Handles& h)
{
    g_service->coInitialize();
    h.comInitialised = true;
    if (g_service->createShellLink(&h.shellLink) != 0)
        ERRORS_RAISE(Errors_Unofficial, Errors_Unofficial, "error");
    h.linkCreated = true;
    if (g_service->queryPersistFile(h.shellLink, &h.persistFile) != 0)
        ERRORS_RAISE(Errors_Unofficial, Errors_Unofficial, "error");
    h.persistFileAcquired = true;
}

template <class Handles>
void releaseAll(Handles& h)
{
    if (h.persistFileAcquired)
        g_service->release(h.persistFile);
    if (h.linkCreated)
        g_service->release(h.shellLink);
    if (h.comInitialised)
        g_service->coUninitialize();
}

void load(void* persistFile, const char* shortcutPath, char16_t (&wide)[WinX_PathCapacity])
{
    WinX_Status st;
    if (g_service->takesBytePaths()) {
        st = g_service->loadBytePath(persistFile, shortcutPath, WinX_STGM_READ);
    } else {
        toWide(shortcutPath, wide);
        st = g_service->load(persistFile, wide, WinX_STGM_READ);
    }
    if (st != 0) {
        g_lastFailure = st;
        ERRORS_RAISE(WinX_Err_AccessDenied, WinX_Err_AccessDenied, "%s が開けません", shortcutPath);
    }
}

// The save of the file just loaded; wide holds its path when the service takes UTF-16 paths.
WinX_Status save(void* persistFile, const char* shortcutPath, const char16_t* wide)
{
    return g_service->takesBytePaths() ? g_service->saveBytePath(persistFile, shortcutPath, false)
                                       : g_service->save(persistFile, wide, false);
}

void getPath(void* shellLink, char* target)
{
    target[0] = 0;
    g_service->getPath(shellLink, target, WinX_PathCapacity, WinX_SLGP_UNCPRIORITY);
}
} // namespace

void WinX_setShellLinkService(WinX_ShellLinkService* service) { g_service = service; }
WinX_ShellLinkService* WinX_shellLinkService() { return g_service; }

bool WinX_readShortcutAhead(const char* shortcutPath) { return g_service && g_service->readAhead(shortcutPath); }
WinX_ListingHold::WinX_ListingHold()
{
    if (g_service)
        g_service->holdForListing(true);
}
WinX_ListingHold::~WinX_ListingHold()
{
    if (g_service)
        g_service->holdForListing(false);
}

void WinX_readShortcutTarget(const char* shortcutPath, char* target)
{
    ServiceHandles h;
    TryStack_guardFinally(
        &Errors_tryStack, ERRORS_UNIT, __LINE__,
        [&] {
            acquire(h);
            char16_t wide[WinX_PathCapacity];
            load(h.persistFile, shortcutPath, wide);
            getPath(h.shellLink, target);
        },
        [&] { releaseAll(h); });
}

void WinX_openShortcutLink(WinX_ShortcutLink* link)
{
    link->comInitialised = link->linkCreated = link->persistFileAcquired = false;
    acquire(*link);
}

void WinX_getShortcutTarget(WinX_ShortcutLink* link, const char* shortcutPath, char* target)
{
    char16_t wide[WinX_PathCapacity];
    load(link->persistFile, shortcutPath, wide);
    getPath(link->shellLink, target);
}

void WinX_setShortcutTarget(WinX_ShortcutLink* link, const char* shortcutPath, const char* newTarget)
{
    WinX_setShortcutTargetWith(link, shortcutPath, newTarget, nullptr, nullptr);
}

void WinX_getShortcutFolders(WinX_ShortcutLink* link, char* workingDir, char* iconFile)
{
    if (g_service->getWorkingDirectory(link->shellLink, workingDir, WinX_PathCapacity) != 0)
        workingDir[0] = 0;
    if (g_service->getIconFile(link->shellLink, iconFile, WinX_PathCapacity) != 0)
        iconFile[0] = 0;
}

void WinX_setShortcutTargetWith(WinX_ShortcutLink* link, const char* shortcutPath, const char* newTarget,
                                const char* workingDir, const char* iconFile)
{
    char16_t wide[WinX_PathCapacity];
    load(link->persistFile, shortcutPath, wide);
    g_service->setPath(link->shellLink, newTarget);
    // A field the service cannot set fails the save rather than leaving half of what was asked.
    bool fieldsSet = (!workingDir || g_service->setWorkingDirectory(link->shellLink, workingDir) == 0) &&
                     (!iconFile || g_service->setIconFile(link->shellLink, iconFile) == 0);
    const WinX_Status st = fieldsSet ? save(link->persistFile, shortcutPath, wide) : WinX_E_NOTIMPL;
    if (st == WinX_NotJournaled)
        ERRORS_RAISE(WinX_Err_NotJournaled, WinX_Err_NotJournaled, "%s の修正を記録できません", shortcutPath);
    if (st != 0) {
        g_lastFailure = st;
        ERRORS_RAISE(WinX_Err_AccessDenied, WinX_Err_AccessDenied, "%s が開けません", shortcutPath);
    }
}

WinX_FailureKind WinX_failureKind()
{
    switch (static_cast<unsigned long>(g_lastFailure)) {
    case 0x80030020ul: // STG_E_SHAREVIOLATION
    case 0x80030021ul: // STG_E_LOCKVIOLATION
    case 0x80070020ul: // ERROR_SHARING_VIOLATION
    case 0x80070021ul: // ERROR_LOCK_VIOLATION
        return WinX_FailedSharing;
    case 0x80070005ul: // E_ACCESSDENIED
    case 0x80030005ul: // STG_E_ACCESSDENIED
        return WinX_FailedAccess;
    default:
        return WinX_FailedOther;
    }
}

void WinX_closeShortcutLink(WinX_ShortcutLink* link) { releaseAll(*link); }
