// Lock checks by probing: a non-blocking flock of the kind the use needs, and F_GETLK for a
// record lock of another process over the whole file. A writer retries its flock for up to 100 ms.
#include "platform/posix/PosixFileLockCheck.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {
// A writer waits out the moment another run of ours holds the file for its read (a shared lock
// taken and dropped at once) instead of refusing a file nobody really holds; a lock held for
// longer than that is a lock.
bool flockBriefly(int fd, int kind)
{
    int tries = kind == LOCK_EX ? 20 : 1;
    for (int i = 0; i < tries; ++i) {
        if (flock(fd, kind | LOCK_NB) == 0 || errno != EWOULDBLOCK)
            return true;
        if (i + 1 < tries)
            usleep(5000);
    }
    return false;
}
} // namespace

bool PosixFile_lockedByOther(int fd, PosixFile_LockUse use)
{
    int kind = use == PosixFile_ForWrite ? LOCK_EX : LOCK_SH;
    if (!flockBriefly(fd, kind))
        return true;
    struct flock probe = {};
    probe.l_type = use == PosixFile_ForWrite ? F_WRLCK : F_RDLCK;
    probe.l_whence = SEEK_SET;
    if (fcntl(fd, F_GETLK, &probe) != 0)
        return false;
    return probe.l_type != F_UNLCK;
}
