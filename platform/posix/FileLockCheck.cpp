// Lock checks by probing: a non-blocking flock of the kind the use needs, and F_GETLK for a
// record lock of another process over the whole file.
#include "platform/posix/FileLockCheck.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>

bool PosixFile_lockedByOther(int fd, PosixFile_LockUse use)
{
    int kind = use == PosixFile_ForWrite ? LOCK_EX : LOCK_SH;
    if (flock(fd, kind | LOCK_NB) != 0 && errno == EWOULDBLOCK)
        return true;
    if (use == PosixFile_ForRead)
        flock(fd, LOCK_UN);
    struct flock probe = {};
    probe.l_type = use == PosixFile_ForWrite ? F_WRLCK : F_RDLCK;
    probe.l_whence = SEEK_SET;
    if (fcntl(fd, F_GETLK, &probe) != 0)
        return false;
    return probe.l_type != F_UNLCK;
}
