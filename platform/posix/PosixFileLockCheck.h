// Whether another process holds a lock on an open file that a read or a rewrite must respect.
// Both lock families of POSIX are honoured, because the programs that share these folders use
// either: flock (BSD locks, used by many desktop tools) and fcntl record locks (used by Samba
// and Wine for Windows share modes). A write respects any lock; a read only exclusive ones.
#pragma once

enum PosixFile_LockUse { PosixFile_ForRead, PosixFile_ForWrite };

// True when a conflicting lock is held. On return fd holds our own flock: for writes so that the
// check and the rewrite that follows are not raced by another cooperating writer; for reads a
// shared one, which the read's close drops (one system call fewer than unlocking at once).
bool PosixFile_lockedByOther(int fd, PosixFile_LockUse use);
