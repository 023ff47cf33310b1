// Lock checks by probing: for a write a non-blocking exclusive flock, retried for up to 100 ms,
// then F_GETLK for any record lock of another process over the whole file; for a read F_GETLK
// alone, for an exclusive one. F_GETLK never reports a lock of this process.
#include "platform/posix/PosixFileLockCheck.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {
// A writer waits out a lock held for a moment only (a reader that locks the file around its
// read, as our own reads once did) instead of refusing a file nobody really holds; a lock held
// for longer than that is a lock.
bool flockBriefly(int fd)
{
    const int tries = 20;
    for (int i = 0; i < tries; ++i) {
        if (flock(fd, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK)
            return true;
        if (i + 1 < tries)
            usleep(5000);
    }
    return false;
}
} // namespace

bool PosixFile_lockedByOther(int fd, PosixFile_LockUse use)
{
    if (use == PosixFile_ForWrite && !flockBriefly(fd))
        return true;
    struct flock probe = {};
    probe.l_type = use == PosixFile_ForWrite ? F_WRLCK : F_RDLCK;
    probe.l_whence = SEEK_SET;
    if (fcntl(fd, F_GETLK, &probe) != 0)
        return false;
    return probe.l_type != F_UNLCK;
}
