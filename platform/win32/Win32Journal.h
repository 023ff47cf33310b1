// The journal on the Windows host: its file in %LOCALAPPDATA%\Pathmender\journal (the user's
// local application data, which stays on this machine and out of a roaming profile), and the
// journaled rewrite that every save of a shortcut takes on this host.
//
// The lock is journal.lock beside it, held open with share mode 0: the journal itself is
// replaced with ReplaceFile when it is pruned, which a handle held on it would prevent. An
// append opens the journal for appending only, writes and flushes (FlushFileBuffers). The
// prune's replace is the durable rewrite of Win32FileIo.
#pragma once
#include "journal/JournalStore.h"
#include "platform/win32/Win32FileIdentity.h"

#include <cstdint>
#include <string>
#include <vector>

Journal_Store* Win32Journal_store();
Journal_Files* Win32Journal_files();
// Installs both.
void Win32Journal_install();

// The durable rewrite of path (active code page) with the journal's note made while the old
// file is held; with expectedOld, refused (ERROR_SHARING_VIOLATION) when the old file holds
// other bytes; with expected, refused (Win32File_ErrChanged) when it is no longer the file that
// was read. A note that cannot be written refuses the rewrite (ERROR_CANNOT_MAKE).
unsigned long Win32Journal_rewrite(const std::string& path, const std::vector<uint8_t>& image,
                                   const std::vector<uint8_t>* expectedOld,
                                   const Win32File_Identity* expected = nullptr);
