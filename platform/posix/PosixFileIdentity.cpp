// File identities from stat records.
#include "platform/posix/PosixFileIdentity.h"

namespace {
bool sameTime(const struct timespec& a, const struct timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }
} // namespace

PosixFile_Identity PosixFile_identityOf(const struct stat& st)
{
    PosixFile_Identity id;
    id.known = true;
    id.dev = st.st_dev;
    id.ino = st.st_ino;
    id.size = st.st_size;
    id.mtime = st.st_mtim;
    id.ctime = st.st_ctim;
    return id;
}

bool PosixFile_sameIdentity(const PosixFile_Identity& a, const PosixFile_Identity& b)
{
    // Two unknown identities are not the same, though their default fields all match: without a
    // recorded read there is nothing to confirm. Equal seconds are not enough either: 5 s + 1 ns
    // differs from 5 s + 2 ns.
    return a.known && b.known && a.dev == b.dev && a.ino == b.ino && a.size == b.size && sameTime(a.mtime, b.mtime) &&
           sameTime(a.ctime, b.ctime);
}
