// Creation and removal of our temporary files: the mark that tells ours from anyone's, and the
// lock that tells a live one.
#include "platform/posix/PosixFileTemp.h"

#include "platform/posix/PosixFileCachedStat.h"
#include "platform/posix/PosixFileWriteSteps.h"

#include "text/TextAscii.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {
constexpr char kPrefix[] = ".pathmend-";
constexpr size_t kPrefixLen = sizeof kPrefix - 1, kRandomLen = 6;
constexpr char kMarkValue[] = "1";

// A name of our form with six letters or digits from the kernel's random source (the 62^6 names
// make a clash with a live file of another run rare; a clash only costs another try).
std::string randomName()
{
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char bits[kRandomLen] = {};
    if (getrandom(bits, sizeof bits, 0) != ssize_t(sizeof bits))
        for (size_t i = 0; i < kRandomLen; ++i)
            bits[i] = static_cast<unsigned char>(std::rand());
    std::string name = kPrefix;
    for (unsigned char b : bits)
        name += kAlphabet[b % 62];
    return name;
}

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Marks the new file. A file system that refuses user attributes leaves it unmarked (and the
// rewrite goes on); any other failure fails the creation.
bool mark(int fd, bool* marked, int* err)
{
    *marked = PosixFile_writeSteps().fsetxattr(fd, PosixFile_TempMark, kMarkValue, sizeof kMarkValue - 1, 0) == 0;
    if (*marked || errno == ENOTSUP || errno == EOPNOTSUPP || errno == EPERM)
        return true;
    *err = errno;
    return false;
}

// The file made without a name, marked and locked, then linked under a name of our form: no name
// ever leads to an unmarked or unlocked file of ours. False where the file system cannot make
// such files (none of a share's can, nor FAT's) or gives them no name; *err is set only by a
// failure the named way would meet too.
bool createUnnamed(const PosixFile_Folder& folder, int* fd, std::string* name, struct stat* made, bool* marked,
                   int* err)
{
    int f = openat(folder.fd, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (f < 0) {
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            *err = errno;
        return false;
    }
    if (!mark(f, marked, err) || flock(f, LOCK_EX) != 0 || PosixFile_cachedStat(f, made) != 0) {
        *err = *err ? *err : errno;
        close(f);
        return false;
    }
    const std::string self = "/proc/self/fd/" + std::to_string(f);
    for (int attempt = 0; attempt < 64; ++attempt) {
        std::string n = randomName();
        if (linkat(AT_FDCWD, self.c_str(), folder.fd, n.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            *fd = f;
            *name = n;
            return true;
        }
        if (errno != EEXIST)
            break; // no /proc: the named way
    }
    close(f);
    return false;
}

// The file made under its name, then locked and marked; a clean-up may have removed it before
// the lock, in which case its name is free again.
PosixFile_Status createNamed(const PosixFile_Folder& folder, int* fd, std::string* name, struct stat* made, bool* marked)
{
    for (int attempt = 0; attempt < 64; ++attempt) {
        std::string n = randomName();
        int f = openat(folder.fd, n.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (f < 0 && errno == EEXIST)
            continue;
        if (f < 0)
            return PosixFile_failure(errno, "create a temporary file in " + folder.path);
        struct stat held, named;
        if (flock(f, LOCK_EX) == 0 && PosixFile_cachedStat(f, &held) == 0 &&
            PosixFile_cachedStatAt(folder.fd, n.c_str(), AT_SYMLINK_NOFOLLOW, &named) == 0 && sameFile(held, named)) {
            int err = 0;
            if (!mark(f, marked, &err)) {
                PosixFile_removeTemp(folder.fd, folder.distant, n, f, n);
                return PosixFile_failure(err, "mark the temporary file " + folder.path + "/" + n);
            }
            *fd = f;
            *name = n;
            *made = held;
            return {};
        }
        close(f);
    }
    return PosixFile_failure(EAGAIN, "create a temporary file in " + folder.path);
}

// A file the clean-up may consider at all, by its stat: regular, of no other name, ours.
bool ownSingle(const struct stat& st) { return S_ISREG(st.st_mode) && st.st_nlink == 1 && st.st_uid == geteuid(); }

bool carriesMark(int fd)
{
    char value[sizeof kMarkValue] = {};
    return fgetxattr(fd, PosixFile_TempMark, value, sizeof value) == ssize_t(sizeof kMarkValue - 1) &&
           std::memcmp(value, kMarkValue, sizeof kMarkValue - 1) == 0;
}

// Another owner's file is looked at by name only; ours is opened for reading, to read its mark
// and take its lock.
void removeIfStale(int dir, bool distant, const char* name)
{
    struct stat named;
    if (fstatat(dir, name, &named, AT_SYMLINK_NOFOLLOW) != 0 || !ownSingle(named))
        return;
    int fd = openat(dir, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat held, again;
    if (fstat(fd, &held) == 0 && ownSingle(held) && sameFile(held, named) && carriesMark(fd) &&
        flock(fd, LOCK_EX | LOCK_NB) == 0 && fstatat(dir, name, &again, AT_SYMLINK_NOFOLLOW) == 0 &&
        sameFile(held, again)) {
        PosixFile_removeTemp(dir, distant, name, fd, name); // where it fails, the next run tries again
        return;
    }
    close(fd);
}
} // namespace

bool PosixFile_isTempName(const char* name)
{
    if (std::strncmp(name, kPrefix, kPrefixLen) != 0 || std::strlen(name) != kPrefixLen + kRandomLen)
        return false;
    for (const char* c = name + kPrefixLen; *c; ++c)
        if (!(TextAscii_isLetter(*c) || (*c >= '0' && *c <= '9')))
            return false;
    return true;
}

PosixFile_Status PosixFile_createTemp(const PosixFile_Folder& folder, int* fd, std::string* name, struct stat* made,
                                      bool* marked)
{
    int err = 0;
    if (!folder.distant && createUnnamed(folder, fd, name, made, marked, &err))
        return {};
    if (err)
        return PosixFile_failure(err, "create a temporary file in " + folder.path);
    return createNamed(folder, fd, name, made, marked);
}

PosixFile_Status PosixFile_removeTemp(int dir, bool distant, const std::string& name, int fd, const std::string& shownAs)
{
    const PosixFile_WriteSteps& steps = PosixFile_writeSteps();
    if (distant)
        steps.close(fd); // what the close says no longer matters: the file goes
    int err = 0;
    for (int attempt = 0;; ++attempt) {
        // Gone already: after our close, another run's clean-up may have taken it.
        if (steps.unlink(dir, name.c_str()) == 0 || errno == ENOENT) {
            err = 0;
            break;
        }
        err = errno;
        if (attempt == 2 || err == EACCES || err == EPERM || err == EROFS)
            break;
        usleep(attempt == 0 ? 10000 : 100000); // a server busy with the file a moment ago
    }
    if (!distant)
        steps.close(fd);
    if (!err)
        return {};
    return PosixFile_failure(err, "remove the temporary file " + shownAs);
}

void PosixFile_removeStaleTemps(const std::string& folder)
{
    int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return;
    const bool distant = PosixFile_onDistantFs(dir);
    DIR* d = fdopendir(dir);
    if (!d) {
        close(dir);
        return;
    }
    while (dirent* e = readdir(d))
        if (PosixFile_isTempName(e->d_name))
            removeIfStale(dirfd(d), distant, e->d_name);
    closedir(d);
}

void PosixFile_removeStaleTempsOnce(const std::string& folder)
{
    static std::mutex lock;
    static std::set<std::string> swept;
    {
        std::lock_guard<std::mutex> hold(lock);
        if (!swept.insert(folder).second)
            return;
    }
    PosixFile_removeStaleTemps(folder);
}
