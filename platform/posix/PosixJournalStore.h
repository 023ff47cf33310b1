// The journal's place on the POSIX host: $XDG_STATE_HOME/pathmend/journal, else
// ~/.local/state/pathmend/journal (the XDG base directories' home for state that should survive
// a restart but is no user document; HOME, else the effective user's home in the password
// database). The state folder is made with mode 0700 when missing, the journal and its lock file
// with 0600.
//
// Anyone who could write the journal could forge a record that an undo then writes over a file,
// as root too. So the state folder is only used where the effective user alone controls it
// (PosixSafeFolder.h: the folders above it owned by root or that user and not writable by others
// unless sticky, the folder, journal and lock owned by that user, not writable by group or others,
// no symbolic link in their place); anything else is refused with the path and the reason. An
// administrator under sudo -E or su without -, whose environment still names a user's folders, is
// refused with how to fix it rather than led into that user's folder, or silently elsewhere.
//
// The lock is an flock on journal.lock beside it, never on the journal itself: the journal is
// replaced by a rename when it is pruned, and a lock on the old inode would no longer keep
// anyone from the new one. Appends are write and fdatasync on a descriptor opened for the
// append alone, in the folder held since the lock; the prune's replace is the durable rewrite
// (PosixFileRewrite.h) in that folder.
//
// The state folder also keeps the key that names our temporary files (PosixFileTempName.h),
// temp.key (0600), made once under the journal's lock and flushed with its name before its first
// use. The first use of a run is on its main thread (a fix's clean-up of its folders, an undo's
// first restore), before any worker makes a temporary file.
#pragma once
#include "journal/JournalStore.h"
#include "platform/posix/PosixFileTempName.h"

Journal_Store* PosixJournal_store();
// The folder the journal lives in, as the environment names it now.
std::string PosixJournal_folder();
// The source of our temporary files' key (PosixFile_setTempKeySource): false where the state
// folder cannot be used or the journal is turned off.
bool PosixJournal_tempKey(PosixFile_TempKey* key);
