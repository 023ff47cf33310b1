// The temporary file a rewrite writes beside the shortcut it replaces, and its removal. Its name is
// our own and short (".pathmend-" and 22 letters or digits, 32 bytes, PosixFileTempName.h), so
// that a shortcut name of any length up to the system's limit leaves room for it.
//
// A name of our form is not enough to tell our files from everyone else's: anyone who may write
// in a folder can make a file of that name, and root runs over other users' folders. So each
// file carries its proof from before it has any content (PosixFileTempName.h): its keyed name,
// or, where there is no key, our mark, the extended attribute user.pathmend.temp. Where the file
// system allows it, the file is made without a name (O_TMPFILE), given its proof and locked, and
// only then linked under its name, so that no kill leaves a named file of ours without it;
// elsewhere (shares, FUSE) it is made under a random name, locked and renamed to its keyed name
// (or marked) at once. A keyed name needs nothing taken off once the file is the shortcut; the
// mark is taken off after the rename (PosixFileRewrite.h), which a power cut may undo, and a file
// system that refuses user attributes (FAT, some FUSE servers) leaves the file unmarked, which
// the clean-up then leaves to whoever made it.
//
// The writer holds an exclusive flock on the file for as long as it lives, and the kernel drops
// that lock when the writer dies, even by SIGKILL. The clean-up of a folder removes a file only
// when all of these hold: its name is of our form, it is a regular file with no other hard link,
// its name fits it under our key (whoever owns it: root's leftovers in a user's folder have
// that user's owner) or, for the older form, it belongs to the effective user and carries our
// mark, and the clean-up can take that lock itself (so it is no live run's). It looks at every
// other file by name only, and opens none for writing. A writer that had to make its file under
// its name checks, once locked, that the name still names its file.
//
// Every removal of one of our temporary files is PosixFile_removeTemp: on a network or FUSE file
// system (PosixFileFolder.h) the file is closed before its name is removed, since the client
// would otherwise rename the open file aside instead (and some servers fail that: smbnetfs gives
// EIO, and the file it leaves is busy for the next run); on a local one it is removed while still
// open and locked, so that no other run can take it meanwhile. A removal that fails is tried
// again a few times, then told.
#pragma once
#include "platform/posix/PosixFileFolder.h"
#include "platform/posix/PosixFileStatus.h"
#include "platform/posix/PosixFileTempName.h"

#include <sys/stat.h>

#include <string>

// Our mark's name.
inline constexpr char PosixFile_TempMark[] = "user.pathmend.temp";

// Creates the locked, empty file (mode 0600) in folder: its descriptor, name and stat as made, and
// whether it carries our mark (never where its name is keyed).
PosixFile_Status PosixFile_createTemp(const PosixFile_Folder& folder, int* fd, std::string* name, struct stat* made,
                                      bool* marked);
// Removes our temporary file name in the folder dir (a descriptor), fd its open descriptor, which
// is closed: in the order the file system needs (distant: PosixFile_Folder::distant), tried again
// where it fails. The failure names the file by shownAs (its host path).
PosixFile_Status PosixFile_removeTemp(int dir, bool distant, const std::string& name, int fd, const std::string& shownAs);
// Removes the stale temporary files in folder (a host path), as said above.
void PosixFile_removeStaleTemps(const std::string& folder);
// The same, the first time this process names the folder only: a batch sweeps each folder it
// writes into once, not once per shortcut. Its own temporary files never outlive a rewrite.
void PosixFile_removeStaleTempsOnce(const std::string& folder);
