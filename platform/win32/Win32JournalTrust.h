// Whether the journal's folder and files may be trusted on Windows: an undo writes the journal's
// bytes back over shortcuts, so a journal that another user could write (or a folder where they
// could put one) must not be read or written. The rule is the POSIX host's, in Windows' terms:
//   - the owner is the token's user, or Administrators where that is the token's owner (an
//     elevated administrator's files are owned by the group);
//   - the DACL lets no principal write but that user, the owner's group above, SYSTEM and
//     Administrators (who can take any file anyway, as root can); an inherit-only entry does not
//     apply to the object itself and is passed over; no DACL at all lets everyone write;
//   - it is no reparse point (a junction or symbolic link would lead the journal elsewhere).
// Each object is opened as itself (FILE_FLAG_OPEN_REPARSE_POINT), never through a link, and the
// checks are made on that handle, and on the name's attributes as well (Wine follows a link
// even when asked to open the link itself).
#pragma once
#include <windows.h>

#include <string>

// The object at path opened for the checks (READ_CONTROL), a folder with backup semantics; the
// folder is not shared for deletion, so it cannot be renamed or removed while the handle is held.
// INVALID_HANDLE_VALUE with GetLastError when it cannot be opened.
HANDLE Win32JournalTrust_open(const std::wstring& path, bool folder);
// Why the object open in h (path, for the message) may not be trusted; empty when it may.
std::string Win32JournalTrust_check(HANDLE h, const std::wstring& path);
