// statx's record in the shape of struct stat, for the callers that compare and carry stats.
#include "platform/posix/PosixFileCachedStat.h"

#include <fcntl.h>
#include <sys/sysmacros.h>

#include <cstdint>

namespace {
// Asks the kernel for the attributes it already holds and hands them on as a struct stat. Both
// queries call statx with AT_STATX_DONT_SYNC and pass its record through one conversion; when
// statx fails they return -1 with its errno and leave the outputs untouched.
struct timespec timeOf(const struct statx_timestamp& t) { return {t.tv_sec, t.tv_nsec}; }
} // namespace

void PosixFile_statOfStatx(const struct statx& x, struct stat* st)
{
    *st = {};
    // statx gives the device number in two halves; joined again, it can be compared with the
    // st_dev of an ordinary fstat.
    st->st_dev = makedev(x.stx_dev_major, x.stx_dev_minor);
    st->st_ino = x.stx_ino;
    st->st_mode = x.stx_mode;
    st->st_nlink = x.stx_nlink;
    st->st_uid = x.stx_uid;
    st->st_gid = x.stx_gid;
    st->st_rdev = makedev(x.stx_rdev_major, x.stx_rdev_minor);
    st->st_size = static_cast<off_t>(x.stx_size);
    st->st_blksize = static_cast<blksize_t>(x.stx_blksize);
    st->st_blocks = static_cast<blkcnt_t>(x.stx_blocks);
    st->st_atim = timeOf(x.stx_atime);
    st->st_mtim = timeOf(x.stx_mtime);
    st->st_ctim = timeOf(x.stx_ctime);
}

int PosixFile_cachedStatAt(int dir, const char* name, int flags, struct stat* st)
{
    struct statx x;
    if (statx(dir, name, flags | AT_STATX_DONT_SYNC, STATX_BASIC_STATS, &x) != 0)
        return -1;
    PosixFile_statOfStatx(x, st);
    return 0;
}

int PosixFile_cachedStatFlags(int fd, struct stat* st, bool* immutable, bool* flagsKnown)
{
    struct statx x;
    if (statx(fd, "", AT_EMPTY_PATH | AT_STATX_DONT_SYNC, STATX_BASIC_STATS, &x) != 0)
        return -1;
    PosixFile_statOfStatx(x, st);
    // Both bits must be in the mask: if only the immutable one is reported, a clear append-only
    // bit proves nothing, so *flagsKnown is false. Either attribute alone makes *immutable true.
    constexpr uint64_t kFlags = STATX_ATTR_IMMUTABLE | STATX_ATTR_APPEND;
    *flagsKnown = (x.stx_attributes_mask & kFlags) == kFlags;
    *immutable = (x.stx_attributes & kFlags) != 0;
    return 0;
}
