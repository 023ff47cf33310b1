// How the undo reaches a journal entry's shortcut on the POSIX host: from the folder its batch
// was given, never from the entry's whole path. The folder's host path is opened as the user
// named it (following its links: they are the administrator's), and each name below it is
// opened relative to its parent, a symbolic link followed only where the link rule follows it
// (PosixLinkRule.h: the walk and the fix follow the same ones), so that a user who swapped a
// shortcut or one of its folders for a link after the fix cannot lead root's undo into a file
// that user could not write. Only a regular file is opened at the end (a look without
// following first, so that a FIFO or a device is never opened).
//
// The file reached is read from the descriptor the confinement opened, and its identity goes
// to the rewrite, which refuses any other file: the restore writes exactly the file read.
#pragma once
#include "journal/JournalStore.h"
#include "platform/posix/PosixFileIdentity.h"

#include <cstdint>
#include <string>
#include <vector>

struct PosixJournal_Reached {
    std::string hostPath; // where the file read is: its folder's resolved path and its own name
    PosixFile_Identity identity;
};

// Reads the shortcut path (a Windows path in the folder) through folder, the batch's folder.
// Refused with why where a name below the folder is a link the rule does not follow, no folder,
// or no regular file; failed where a read or an open fails for any other reason.
Journal_ReadResult PosixJournal_reach(const std::string& folder, const std::string& path, std::vector<uint8_t>* bytes,
                                      PosixJournal_Reached* reached, std::string* why);
