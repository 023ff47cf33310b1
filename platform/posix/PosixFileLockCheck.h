// Whether another process holds a lock on an open file that a read or a rewrite must respect.
// A rewrite honours both lock families of POSIX, because the programs that share these folders
// use either: flock (BSD locks, used by many desktop tools and by our own rewrite) and fcntl
// record locks (Samba's posix locking of a client's byte ranges, Wine's LockFile, an NFS
// server's locks). A write respects any lock of either family.
//
// A read respects only an exclusive record lock: that is the lock Windows itself enforces, where
// a locked range fails ReadFile, and the one a Windows program on Samba or Wine leaves. A read
// never changes the file, and Windows knows no counterpart to flock, so a read does not probe it:
// the probe cost a lock taken and dropped on every shortcut listed, and made a listing call a
// shortcut that another run of ours was rewriting, whole all the while, unopenable.
#pragma once

enum PosixFile_LockUse { PosixFile_ForRead, PosixFile_ForWrite };

// True when a conflicting lock is held. For a write, fd holds our own exclusive flock on return,
// so that the check and the rewrite that follows are not raced by another cooperating writer;
// a read takes no lock.
bool PosixFile_lockedByOther(int fd, PosixFile_LockUse use);
