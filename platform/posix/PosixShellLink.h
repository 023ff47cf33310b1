// The shell-link service on the POSIX host: our own .lnk codec over the drive table, so that a
// shortcut is read the way the Windows shell reads it and rewritten with only its target
// changed, durably, with the journal written ahead of the write (PosixJournalFiles.h).
//
// In check-only mode (a dry run) a save goes through every step of a real one, the codec's
// image and all the checks of the durable write in their order, and stops before the write.
#pragma once
#include "platform/posix/PosixFileStatus.h"

struct WinX_ShellLinkService;
struct Lnk_Environment;

WinX_ShellLinkService* PosixShellLink_service();
// The user's environment as Windows variables would give it: the process environment.
const Lnk_Environment* PosixShellLink_environment();

void PosixShellLink_setCheckOnly(bool checkOnly);
// While held, a read keeps its shortcut's folder open for the next read (HeldFolder.h): for a
// listing, which reads a folder's shortcuts in a row. Releasing closes it.
void PosixShellLink_holdFolders(bool hold);
// Why the last load or save failed (the service's callers see only error 998), and forgets it:
// Ok after one that succeeded or when none was made since the last call.
PosixFile_Status PosixShellLink_takeLastStatus();
