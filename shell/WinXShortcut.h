// Shortcut access: a shortcut's target read once, or through a link object that serves many
// reads and rewrites. All paths are path buffers in the active code page: the shortcut's own
// path of at most 259 bytes, a target buffer of at least 260.
//
// Failures are raised: 102 Errors_Unofficial when the service cannot be set up, 998
// WinX_Err_AccessDenied "%s が開けません" when a shortcut cannot be loaded or saved (the service's
// status of that failure is kept for the caller that tells the reasons apart, WinX_failureKind),
// 997 WinX_Err_NotJournaled "%s の修正を記録できません" when its save was refused because the
// journal did not take the rewrite's note (the service's WinX_NotJournaled).
#pragma once
#include "shell/WinXShellLinkService.h"

struct WinX_ShortcutLink {
    void* shellLink;
    void* persistFile;
    bool comInitialised;
    bool linkCreated;
    bool persistFileAcquired;
};

enum { WinX_PathCapacity = 260 };

void WinX_readShortcutTarget(const char* shortcutPath, char* target);
// The service's listing hints (WinXShellLinkService.h): a listing holds the service for its
// reads as long as a WinX_ListingHold lives, and names each shortcut ahead of its load.
bool WinX_readShortcutAhead(const char* shortcutPath);
struct WinX_ListingHold {
    WinX_ListingHold();
    ~WinX_ListingHold();
    WinX_ListingHold(const WinX_ListingHold&) = delete;
    WinX_ListingHold& operator=(const WinX_ListingHold&) = delete;
};
void WinX_openShortcutLink(WinX_ShortcutLink* link);
void WinX_getShortcutTarget(WinX_ShortcutLink* link, const char* shortcutPath, char* target);
void WinX_setShortcutTarget(WinX_ShortcutLink* link, const char* shortcutPath, const char* newTarget);
void WinX_closeShortcutLink(WinX_ShortcutLink* link);
// The working folder and the icon file of the shortcut the link loaded last (read right after
// WinX_getShortcutTarget), each into a buffer of 260 bytes; empty when the shortcut has none or
// the service does not tell.
void WinX_getShortcutFolders(WinX_ShortcutLink* link, char* workingDir, char* iconFile);
// WinX_setShortcutTarget that also gives the working folder and the icon file these paths,
// each only where it is not null.
void WinX_setShortcutTargetWith(WinX_ShortcutLink* link, const char* shortcutPath, const char* newTarget,
                                const char* workingDir, const char* iconFile);

// What the last load or save that raised failed of, from the service's status: another program
// holds or changed the file (STG_E_SHAREVIOLATION, ERROR_SHARING_VIOLATION, ERROR_LOCK_VIOLATION),
// the file may not be written (E_ACCESSDENIED, STG_E_ACCESSDENIED: read-only, permissions, what
// the file carries could not be kept), or any other failure (disk full, I/O, the journal).
enum WinX_FailureKind { WinX_FailedSharing, WinX_FailedAccess, WinX_FailedOther };
WinX_FailureKind WinX_failureKind();
