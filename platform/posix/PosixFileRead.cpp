// Whole-file read: refuse what is not a regular file before opening it, open without blocking,
// refuse what is too large or under another's exclusive record lock, then read until the size
// fstat reported (a file that grows meanwhile is cut at the cap check). The fstat after the open
// also refuses a file that became something else between the look and the open. A read relative
// to an open folder looks up only the file's name, for the look and for the open, not its whole
// path. The read goes by offset (pread), so that a read begun elsewhere (a batch's) can be
// finished here from where it stopped.
#include "platform/posix/PosixFileRead.h"

#include "platform/posix/PosixFileLockCheck.h"
#include "platform/posix/PosixLinkRule.h"
#include "platform/posix/PosixLinkTree.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

PosixFile_Status PosixFile_readRest(int fd, size_t got, std::vector<uint8_t>* out)
{
    const size_t size = out->size();
    while (got < size) {
        ssize_t n = pread(fd, out->data() + got, size - got, off_t(got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return PosixFile_failure(errno, "read");
        if (n == 0)
            break;
        got += size_t(n);
    }
    out->resize(got);
    return {};
}

PosixFile_Status PosixFile_checkOpened(int fd, size_t cap, size_t* size, PosixFile_Identity* identity)
{
    struct stat st;
    if (fstat(fd, &st) != 0)
        return PosixFile_failure(errno, "stat");
    if (!S_ISREG(st.st_mode))
        return PosixFile_refusal(PosixFile_NotRegular, "not a regular file");
    if (size_t(st.st_size) > cap)
        return PosixFile_refusal(PosixFile_TooLarge, "file too large for a shortcut");
    if (PosixFile_lockedByOther(fd, PosixFile_ForRead))
        return PosixFile_refusal(PosixFile_Locked, "locked by another process");
    if (identity)
        *identity = PosixFile_identityOf(st);
    *size = size_t(st.st_size);
    return {};
}

namespace {
PosixFile_Status readOpen(int fd, size_t cap, std::vector<uint8_t>* out, PosixFile_Identity* identity)
{
    size_t size = 0;
    PosixFile_Status st = PosixFile_checkOpened(fd, cap, &size, identity);
    if (st.result != PosixFile_Ok)
        return st;
    out->resize(size);
    return PosixFile_readRest(fd, 0, out);
}
} // namespace

PosixFile_Status PosixFile_readWhole(const char* hostPath, std::vector<uint8_t>* out, size_t cap,
                                     PosixFile_Identity* identity)
{
    const std::string path = hostPath;
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos || slash == 0 || PosixLinkTree_below(path) == std::string::npos)
        return PosixFile_readWholeAt(AT_FDCWD, hostPath, out, cap, identity);
    PosixFile_Status refused;
    const int folder = PosixLinkTree_open(path.substr(0, slash), O_PATH | O_DIRECTORY, &refused);
    if (folder < 0)
        return refused.result != PosixFile_Ok ? refused : PosixFile_failure(errno, "stat");
    PosixFile_Status st =
        PosixFile_readWholeAt(folder, hostPath + slash + 1, out, cap, identity, PosixFile_LookFirst, true);
    close(folder);
    return st;
}

PosixFile_Status PosixFile_lookBeforeOpen(int folderFd, const char* name, PosixFile_ReadLook look, bool judged)
{
    struct stat st;
    if (look != PosixFile_LookFirst)
        return {};
    if (fstatat(folderFd, name, &st, judged ? AT_SYMLINK_NOFOLLOW : 0) != 0)
        return PosixFile_failure(errno, "stat");
    if (judged && S_ISLNK(st.st_mode)) { // looked at where the rule leads, and only there
        PosixLink_Look link = PosixLink_judge(folderFd, name, st);
        if (!link.follow)
            return link.reason != PosixFile_NoReason
                       ? PosixFile_refusal(link.reason, std::string(name) + " is " + link.why)
                       : PosixFile_failure(errno, "stat");
        st = link.target;
    }
    if (!S_ISREG(st.st_mode))
        return PosixFile_refusal(PosixFile_NotRegular, "not a regular file");
    return {};
}

int PosixFile_openForRead(int folderFd, const char* name, bool judged, PosixFile_Status* refused)
{
    *refused = {};
    return judged ? PosixLink_openAt(folderFd, name, PosixFile_ReadOpenFlags, refused)
                  : openat(folderFd, name, PosixFile_ReadOpenFlags);
}

PosixFile_Status PosixFile_readWholeAt(int folderFd, const char* name, std::vector<uint8_t>* out, size_t cap,
                                       PosixFile_Identity* identity, PosixFile_ReadLook look, bool judged)
{
    PosixFile_Status looked = PosixFile_lookBeforeOpen(folderFd, name, look, judged);
    if (looked.result != PosixFile_Ok)
        return looked;
    PosixFile_Status refused;
    int fd = PosixFile_openForRead(folderFd, name, judged, &refused);
    if (fd < 0)
        return refused.result != PosixFile_Ok ? refused : PosixFile_failure(errno, "open");
    PosixFile_Status result = readOpen(fd, cap, out, identity);
    close(fd);
    return result;
}
