// The durable rewrite, step by step: resolve, check, lock, write beside, flush, rename, flush
// the folder. Our own flock on the old file is held until the rename is done.
#include "platform/posix/DurableWrite.h"

#include "platform/posix/FileLockCheck.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

PosixFile_Status status(PosixFile_Result r, int err, const std::string& what)
{
    PosixFile_Status st;
    st.result = r;
    st.err = err;
    st.message = err ? what + ": " + std::strerror(err) : what;
    return st;
}

bool writeAll(int fd, const uint8_t* data, size_t size)
{
    while (size > 0) {
        ssize_t n = write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

std::string folderOf(const std::string& path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// Writes the temporary file fully and flushes it; on failure it is removed again.
PosixFile_Status writeTemp(const std::string& target, const struct stat& old, const uint8_t* data, size_t size,
                           std::string* tempPath)
{
    std::string name = target.substr(target.rfind('/') + 1);
    std::string tmpl = folderOf(target) + "/." + name + ".pm-XXXXXX";
    int fd = mkstemp(tmpl.data());
    if (fd < 0)
        return status(PosixFile_Failed, errno, "create a temporary file beside " + target);
    // mkstemp opens the file to its owner alone, so the old permissions are set here; 07777 drops
    // the file-type bits of st_mode. errno is saved next because close and unlink may change it.
    bool ok = writeAll(fd, data, size) && fchmod(fd, old.st_mode & 07777) == 0;
    int err = errno;
    // EPERM is let pass: a process that may not give files away still rewrites, and the new file
    // keeps the owner it was created with.
    if (ok && fchown(fd, old.st_uid, old.st_gid) != 0 && errno != EPERM)
        ok = false, err = errno;
    // The flush must come before the caller's rename; otherwise a crash could leave the target's
    // name on data that never reached the disk.
    if (ok && fsync(fd) != 0)
        ok = false, err = errno;
    close(fd);
    if (!ok) {
        unlink(tmpl.c_str());
        return status(PosixFile_Failed, err, "write " + tmpl);
    }
    *tempPath = tmpl;
    return {};
}

PosixFile_Status replace(const std::string& target, const struct stat& old, const uint8_t* data, size_t size)
{
    std::string temp;
    PosixFile_Status st = writeTemp(target, old, data, size, &temp);
    if (st.result != PosixFile_Ok)
        return st;
    if (rename(temp.c_str(), target.c_str()) != 0) {
        int err = errno;
        unlink(temp.c_str());
        return status(PosixFile_Failed, err, "rename over " + target);
    }
    // The rename has already happened, so an error here is not reported: a failure status would
    // tell the caller that the old file is still in place.
    int dir = open(folderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
    return {};
}

} // namespace

PosixFile_Status PosixFile_writeDurably(const char* hostPath, const uint8_t* data, size_t size)
{
    char resolved[PATH_MAX];
    // realpath fails for a path that does not exist, so this rewrites files and creates none.
    // Without it the rename would replace a symlink itself.
    if (!realpath(hostPath, resolved))
        return status(PosixFile_Failed, errno, std::string("resolve ") + hostPath);
    std::string target = resolved;
    int fd = open(resolved, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return status(PosixFile_Failed, errno, "open " + target);
    struct stat old;
    PosixFile_Status st;
    // The first check that fails decides the status. The lock check comes last, as it also takes
    // the exclusive flock for the write. 0222 covers the write bits of owner, group and others:
    // 0444 is refused, 0644 goes on.
    if (fstat(fd, &old) != 0)
        st = status(PosixFile_Failed, errno, "stat " + target);
    else if (!S_ISREG(old.st_mode))
        st = status(PosixFile_Failed, 0, target + " is not a regular file");
    else if ((old.st_mode & 0222) == 0)
        st = status(PosixFile_Refused, 0, target + " is read-only");
    else if (PosixFile_lockedByOther(fd, PosixFile_ForWrite))
        st = status(PosixFile_Refused, 0, target + " is locked by another process");
    else
        st = replace(target, old, data, size);
    // Closing drops that flock, so it must follow replace.
    close(fd);
    return st;
}
