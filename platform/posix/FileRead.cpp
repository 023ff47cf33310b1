// Whole-file read: open, refuse what is not a regular file, too large or exclusively locked,
// then read until the size fstat reported (a file that grows meanwhile is cut at the cap check).
#include "platform/posix/FileRead.h"

#include "platform/posix/FileLockCheck.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

PosixFile_Status failed(PosixFile_Result r, int err, const char* what)
{
    PosixFile_Status st;
    st.result = r;
    st.err = err;
    st.message = err ? std::string(what) + ": " + std::strerror(err) : what;
    return st;
}

PosixFile_Status readAll(int fd, size_t size, std::vector<uint8_t>* out)
{
    out->resize(size);
    size_t got = 0;
    while (got < size) {
        ssize_t n = read(fd, out->data() + got, size - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return failed(PosixFile_Failed, errno, "read");
        if (n == 0)
            break;
        got += size_t(n);
    }
    out->resize(got);
    return {};
}

} // namespace

PosixFile_Status PosixFile_readWhole(const char* hostPath, std::vector<uint8_t>* out, size_t cap)
{
    int fd = open(hostPath, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return failed(PosixFile_Failed, errno, "open");
    struct stat st;
    PosixFile_Status result;
    if (fstat(fd, &st) != 0)
        result = failed(PosixFile_Failed, errno, "stat");
    else if (!S_ISREG(st.st_mode))
        result = failed(PosixFile_Failed, 0, "not a regular file");
    else if (size_t(st.st_size) > cap)
        result = failed(PosixFile_Failed, 0, "file too large for a shortcut");
    else if (PosixFile_lockedByOther(fd, PosixFile_ForRead))
        result = failed(PosixFile_Refused, 0, "locked by another process");
    else
        result = readAll(fd, size_t(st.st_size), out);
    close(fd);
    return result;
}
