// Creation and removal of our temporary files: the proof that tells ours from anyone's (the keyed
// name, else the mark), and the lock that tells a live one.
#include "platform/posix/PosixFileTemp.h"

#include "platform/posix/PosixFileCachedStat.h"
#include "platform/posix/PosixFileWriteSteps.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {
constexpr char kMarkValue[] = "1";

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Marks the new file where there is no key to name it by. A file system that refuses user
// attributes leaves it unmarked (and the rewrite goes on); any other failure fails the creation.
bool mark(int fd, bool* marked, int* err)
{
    *marked = false;
    if (PosixFile_tempKey())
        return true;
    *marked = PosixFile_writeSteps().fsetxattr(fd, PosixFile_TempMark, kMarkValue, sizeof kMarkValue - 1, 0) == 0;
    if (*marked || errno == ENOTSUP || errno == EOPNOTSUPP || errno == EPERM)
        return true;
    *err = errno;
    return false;
}

// The folder's inode: held with the folder, or looked at where a caller made the folder itself.
ino_t inodeOf(const PosixFile_Folder& folder)
{
    struct stat st;
    return folder.ino ? folder.ino : PosixFile_cachedStat(folder.fd, &st) == 0 ? st.st_ino : 0;
}

// The name a file at place is to get: keyed where there is a key (its proof for this folder and
// this file), else random (the file carries our mark instead).
std::string nameAt(const PosixFile_TempPlace& place)
{
    const PosixFile_TempKey* key = PosixFile_tempKey();
    return key ? PosixFile_keyedTempName(*key, place) : PosixFile_randomTempName();
}

// The same for the open file fd in folder, looked at for its place.
bool nameFor(const PosixFile_Folder& folder, int fd, std::string* name)
{
    PosixFile_TempPlace place;
    if (PosixFile_tempKey() && !PosixFile_tempPlaceOf(fd, nullptr, inodeOf(folder), &place))
        return false;
    *name = nameAt(place);
    return true;
}

// The file made without a name, marked or keyed, and locked, then linked under its name: no name
// ever leads to a file of ours without its proof, or unlocked. False where the file system
// cannot make such files (none of a share's can, nor FAT's) or gives them no name; *err is set
// only by a failure the named way would meet too.
bool createUnnamed(const PosixFile_Folder& folder, int* fd, std::string* name, struct stat* made, bool* marked,
                   int* err)
{
    int f = openat(folder.fd, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (f < 0) {
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            *err = errno;
        return false;
    }
    // One look gives both the stat as made and the place its keyed name proves (as stat asks).
    struct statx sx;
    if (!mark(f, marked, err) || flock(f, LOCK_EX) != 0 ||
        statx(f, "", AT_EMPTY_PATH, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0) {
        *err = *err ? *err : errno;
        close(f);
        return false;
    }
    PosixFile_statOfStatx(sx, made);
    const PosixFile_TempPlace place = PosixFile_tempPlaceOfStatx(sx, inodeOf(folder));
    const std::string self = "/proc/self/fd/" + std::to_string(f);
    for (int attempt = 0; attempt < 64; ++attempt) {
        const std::string n = nameAt(place);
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

// A file made under a random name takes its keyed name. Nothing else can be there (no one
// without the key can name it), so where the file system cannot refuse to replace (SMB, many
// FUSE servers), the plain rename is as safe. Such a folder is told once: its refusal comes
// only after both names were looked up, with the folder held, which on a share costs two round
// trips in which no other name of the folder can change.
int renameToKeyed(const PosixFile_Folder& folder, const std::string& from, const std::string& to)
{
    if (!folder.noReplaceRefused.load()) {
        if (renameat2(folder.fd, from.c_str(), folder.fd, to.c_str(), RENAME_NOREPLACE) == 0)
            return 0;
        if (errno != EINVAL && errno != ENOSYS)
            return -1;
        folder.noReplaceRefused.store(true);
    }
    return renameat(folder.fd, from.c_str(), folder.fd, to.c_str());
}

// The file made under a random name, then locked and, where there is a key, renamed to its keyed
// name, else marked. Until then it carries no proof, so no clean-up takes it; the look after the
// lock makes sure the name still leads to the file made.
PosixFile_Status createNamed(const PosixFile_Folder& folder, int* fd, std::string* name, struct stat* made, bool* marked)
{
    PosixFile_tempKey(); // asked before a file is made, which would carry no proof while it is asked
    for (int attempt = 0; attempt < 64; ++attempt) {
        std::string n = PosixFile_randomTempName();
        int f = openat(folder.fd, n.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (f < 0 && errno == EEXIST)
            continue;
        if (f < 0)
            return PosixFile_failure(errno, "create a temporary file in " + folder.path);
        struct stat held, named;
        if (flock(f, LOCK_EX) == 0 && PosixFile_cachedStat(f, &held) == 0 &&
            PosixFile_cachedStatAt(folder.fd, n.c_str(), AT_SYMLINK_NOFOLLOW, &named) == 0 && sameFile(held, named)) {
            int err = 0;
            std::string keyed = n;
            if (!mark(f, marked, &err) ||
                (PosixFile_tempKey() && (!nameFor(folder, f, &keyed) || renameToKeyed(folder, n, keyed) != 0))) {
                err = err ? err : errno;
                PosixFile_removeTemp(folder.fd, folder.distant, n, f, n);
                return PosixFile_failure(err, "name the temporary file " + folder.path + "/" + n);
            }
            *fd = f;
            *name = keyed;
            *made = held;
            return {};
        }
        close(f);
    }
    return PosixFile_failure(EAGAIN, "create a temporary file in " + folder.path);
}

// A file the clean-up may consider at all, by its stat: regular, of no other name; for the
// older form, the effective user's too.
bool single(const struct stat& st) { return S_ISREG(st.st_mode) && st.st_nlink == 1; }
bool ownSingle(const struct stat& st) { return single(st) && st.st_uid == geteuid(); }

bool carriesMark(int fd)
{
    char value[sizeof kMarkValue] = {};
    return fgetxattr(fd, PosixFile_TempMark, value, sizeof value) == ssize_t(sizeof kMarkValue - 1) &&
           std::memcmp(value, kMarkValue, sizeof kMarkValue - 1) == 0;
}

// Whether the named file in dir (inode dirIno), of stat st, is ours by its form's rule: a keyed
// name that fits it (any owner), or an older form's own file that carries our mark (fd: the
// file, opened for reading; -1 before it is opened, when it is looked at by name only).
bool provedOurs(int dir, const char* name, ino_t dirIno, const struct stat& st, int fd)
{
    if (PosixFile_isKeyedTempName(name)) {
        const PosixFile_TempKey* key = PosixFile_tempKey();
        PosixFile_TempPlace place;
        return key && single(st) && PosixFile_tempPlaceOf(fd < 0 ? dir : fd, fd < 0 ? name : nullptr, dirIno, &place) &&
               place.file == st.st_ino && PosixFile_keyedNameFits(*key, name, place);
    }
    return ownSingle(st) && (fd < 0 || carriesMark(fd));
}

// A file is looked at by name first; only one whose name or owner proves it ours is opened, for
// reading, to take its lock (and read its mark).
void removeIfStale(int dir, ino_t dirIno, bool distant, const char* name)
{
    struct stat named;
    if (fstatat(dir, name, &named, AT_SYMLINK_NOFOLLOW) != 0 || !provedOurs(dir, name, dirIno, named, -1))
        return;
    int fd = openat(dir, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat held, again;
    if (fstat(fd, &held) == 0 && sameFile(held, named) && provedOurs(dir, name, dirIno, held, fd) &&
        flock(fd, LOCK_EX | LOCK_NB) == 0 && fstatat(dir, name, &again, AT_SYMLINK_NOFOLLOW) == 0 &&
        sameFile(held, again)) {
        PosixFile_removeTemp(dir, distant, name, fd, name); // where it fails, the next run tries again
        return;
    }
    close(fd);
}
} // namespace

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
    PosixFile_tempKey(); // a fix's first clean-up asks it on the main thread, before any worker
    int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return;
    const bool distant = PosixFile_onDistantFs(dir);
    DIR* d = fdopendir(dir);
    if (!d) {
        close(dir);
        return;
    }
    struct stat self;
    const ino_t dirIno = fstat(dirfd(d), &self) == 0 ? self.st_ino : 0;
    while (dirent* e = readdir(d))
        if (PosixFile_isTempName(e->d_name))
            removeIfStale(dirfd(d), dirIno, distant, e->d_name);
    closedir(d);
}

void PosixFile_removeStaleTempsOnce(const std::string& folder)
{
    static std::mutex lock;
    static std::set<std::string> swept;
    {
        std::lock_guard<std::mutex> hold(lock);
        // The folder is noted before its sweep and the mutex let go, so a slow sweep holds up no
        // other folder; a second caller for the same folder may return while the first sweep still
        // runs.
        if (!swept.insert(folder).second)
            return;
    }
    PosixFile_removeStaleTemps(folder);
}
