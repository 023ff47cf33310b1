// The temporary file a rewrite writes beside the shortcut it replaces. Its name is our own and
// short, ".pathmend-XXXXXX" (16 bytes), so that a shortcut name of any length up to the system's
// limit leaves room for it, and so that a later run can tell our files from everyone else's.
//
// The writer holds an exclusive flock on it for as long as it lives, and the kernel drops that
// lock when the writer dies, even by SIGKILL. A later run removes a file of our name form in a
// folder only when it can take that lock itself, so it never removes the file of a run still
// writing. A writer checks, once locked, that its name still names its file, since a remover may
// have taken the new file for a stale one in the moment between its creation and its lock.
#pragma once
#include "platform/posix/PosixFileFolder.h"
#include "platform/posix/PosixFileStatus.h"

#include <sys/stat.h>

#include <string>

// Creates the locked, empty file (mode 0600) in folder: its descriptor, name and stat as made.
PosixFile_Status PosixFile_createTemp(const PosixFile_Folder& folder, int* fd, std::string* name, struct stat* made);
bool PosixFile_isTempName(const char* name);
// Removes the stale temporary files in folder (a host path).
void PosixFile_removeStaleTemps(const std::string& folder);
// The same, the first time this process names the folder only: a batch sweeps each folder it
// writes into once, not once per shortcut. Its own temporary files never outlive a rewrite.
void PosixFile_removeStaleTempsOnce(const std::string& folder);
