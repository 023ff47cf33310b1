// The system calls of the durable write that a sound program can still see fail (a full disk, a
// failing device, a file system without xattrs, a FUSE server's close, another program racing
// us), gathered in one table so that tests can make each fail in turn, or watch the order in
// which they run, without interposing on the C library. The program itself never replaces them.
#pragma once
#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>

struct PosixFile_WriteSteps {
    ssize_t (*write)(int fd, const void* data, size_t size);
    int (*fsync)(int fd); // the new file, then its folder (a test tells them apart by fstat)
    int (*fchown)(int fd, uid_t uid, gid_t gid);
    int (*fsetxattr)(int fd, const char* name, const void* value, size_t size, int flags);
    // The last look at the old file before the rename, and the rename, both by name in the
    // rewrite's folder (dir, a descriptor of it).
    int (*recheck)(int dir, const char* name, struct stat* st);
    int (*rename)(int dir, const char* from, const char* to);
    int (*syncfs)(int fd); // a group's new files, all of one file system at once (PosixFileRewriteGroup.h)
    // Our mark taken off the new file once it is renamed (PosixFileTemp.h), the close of the new
    // file, renamed or removed (on a share or FUSE a close sends what the client still held, and
    // can fail), and the removal of a temporary file by name in its folder (dir).
    int (*fremovexattr)(int fd, const char* name);
    int (*close)(int fd);
    int (*unlink)(int dir, const char* name);
};

const PosixFile_WriteSteps& PosixFile_writeSteps();
// Replaces the steps for the whole process; null restores the system's own.
void PosixFile_setWriteSteps(const PosixFile_WriteSteps* steps);
