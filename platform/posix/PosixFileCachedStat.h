// A file's stat as the kernel holds it, without asking the file's server again (statx with
// AT_STATX_DONT_SYNC). On a share or a FUSE server that keeps no attributes, every stat is a
// round trip; yet the answer to the request just made (the lookup of an open by name, a create,
// a chmod) already brought the attributes, and asking again tells nothing new. On local file
// systems it is the same as stat.
//
// Used only where nothing rests on the attributes being newer than that answer: the device and
// inode of a file just opened or created (which no later change alters), the mode a chmod just
// set, and the old file's stat a rewrite takes on opening it, which every later look by name
// (made the usual way) must match before the rewrite goes on.
#pragma once
#include <fcntl.h>
#include <sys/stat.h>

// As fstatat(dir, name, st, flags) with AT_EMPTY_PATH and AT_SYMLINK_NOFOLLOW allowed in flags.
int PosixFile_cachedStatAt(int dir, const char* name, int flags, struct stat* st);
// As fstat(fd, st).
inline int PosixFile_cachedStat(int fd, struct stat* st) { return PosixFile_cachedStatAt(fd, "", AT_EMPTY_PATH, st); }
// The same, with the file's immutable and append-only flags from the same answer: *flagsKnown is
// false where the file system does not report them in statx (then FS_IOC_GETFLAGS must ask).
int PosixFile_cachedStatFlags(int fd, struct stat* st, bool* immutable, bool* flagsKnown);
// statx's record as a struct stat.
void PosixFile_statOfStatx(const struct statx& x, struct stat* st);
