// Which file a path named when it was read: device and inode, size, and the modification and
// change times to the nanosecond. Any write, rename over, chmod, chown or xattr change by another
// program alters one of them, so comparing a later stat with the one taken at the read tells a
// rewrite whether its image was built from the bytes that are still there.
#pragma once
#include <sys/stat.h>

struct PosixFile_Identity {
    bool known = false;
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    struct timespec mtime = {}, ctime = {};
};

PosixFile_Identity PosixFile_identityOf(const struct stat& st);
bool PosixFile_sameIdentity(const PosixFile_Identity& a, const PosixFile_Identity& b);
