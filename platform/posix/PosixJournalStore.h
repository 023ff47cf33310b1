// The journal's place on the POSIX host: $XDG_STATE_HOME/pathmend/journal, else
// ~/.local/state/pathmend/journal (the XDG base directories' home for state that should survive
// a restart but is no user document), made with mode 0700 when missing, as XDG asks.
//
// The lock is an flock on journal.lock beside it, never on the journal itself: the journal is
// replaced by a rename when it is pruned, and a lock on the old inode would no longer keep
// anyone from the new one. Appends are write and fdatasync on a descriptor opened for the
// append alone, so each lands in whichever journal the name holds at that moment; the prune's
// replace is the durable rewrite (PosixFileRewrite.h).
#pragma once
#include "journal/JournalStore.h"

Journal_Store* PosixJournal_store();
// The folder the journal lives in, as the environment names it now.
std::string PosixJournal_folder();
