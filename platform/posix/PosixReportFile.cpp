// The report's opens, lock and write (PosixReportFile.h).
#include "platform/posix/PosixReportFile.h"

#include "platform/posix/PosixLinkRule.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

namespace {
bool fail(std::string* why, const std::string& what, int err)
{
    *why = what + ": " + std::strerror(err);
    return false;
}

// The folder part of path and its last name; "." for a bare name.
void split(const std::string& path, std::string* folder, std::string* name)
{
    const size_t slash = path.find_last_of('/');
    *folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    *name = slash == std::string::npos ? path : path.substr(slash + 1);
}

// Opened without blocking, so that a FIFO planted at the name cannot hold the run; refused unless
// a regular file, then back to blocking writes.
int openRegular(int dirfd, const std::string& name, int flags, std::string* why)
{
    PosixFile_Status refused;
    int fd = PosixLink_openAt(dirfd, name.c_str(), flags | O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, &refused);
    if (fd < 0) {
        if (refused.result != PosixFile_Ok)
            *why = "not followed: " + refused.message;
        else if (errno == ELOOP)
            *why = name + " is a link the link rule does not follow";
        else if (errno == ENXIO) // a FIFO no one reads, a device without its driver
            *why = name + " is not a regular file";
        else
            fail(why, "cannot open " + name, errno);
        return -1;
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        *why = name + " is not a regular file";
        return -1;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

bool writeAll(int fd, std::string_view bytes, std::string* why)
{
    while (!bytes.empty()) {
        ssize_t n = write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return fail(why, "write", n < 0 ? errno : EIO);
        bytes.remove_prefix(size_t(n));
    }
    return true;
}

// A write lock on the whole file, waited for in short steps up to ten seconds, so that a run
// that hangs while it holds the lock stops no other run for long.
bool lockWhole(int fd, std::string* why)
{
    struct flock lk = {};
    lk.l_type = F_WRLCK;
    lk.l_whence = SEEK_SET;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (fcntl(fd, F_OFD_SETLK, &lk) != 0) {
        if ((errno != EAGAIN && errno != EACCES) || std::chrono::steady_clock::now() > until)
            return fail(why, "lock", errno);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

bool finish(int fd, std::string_view bytes, bool lock, std::string* why)
{
    bool ok = (!lock || lockWhole(fd, why)) && writeAll(fd, bytes, why);
    ok = ok && (fsync(fd) == 0 || fail(why, "flush", errno));
    if (close(fd) != 0 && ok)
        return fail(why, "close", errno);
    return ok;
}
} // namespace

bool PosixReportFile_append(const std::string& path, std::string_view bytes, std::string* why)
{
    std::string folder, name;
    split(path, &folder, &name);
    int dirfd = open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (dirfd < 0)
        return fail(why, "cannot open the folder " + folder, errno);
    int fd = openRegular(dirfd, name, O_APPEND | O_CREAT, why);
    close(dirfd);
    return fd >= 0 && finish(fd, bytes, true, why);
}

bool PosixReportFile_create(const std::string& folder, const std::string& name, std::string_view bytes,
                            std::string* why)
{
    int dirfd = open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (dirfd < 0)
        return fail(why, "cannot open the folder " + folder, errno);
    int fd = openRegular(dirfd, name, O_CREAT | O_EXCL, why);
    close(dirfd);
    return fd >= 0 && finish(fd, bytes, false, why);
}

bool PosixReportFile_isFolder(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string PosixReportFile_machine()
{
    struct utsname u;
    return uname(&u) == 0 ? u.nodename : "unknown";
}

std::string PosixReportFile_user()
{
    struct passwd pw, *found = nullptr;
    char buf[4096];
    if (getpwuid_r(geteuid(), &pw, buf, sizeof buf, &found) == 0 && found)
        return found->pw_name;
    return std::to_string(geteuid());
}
