// The durable rewrite, step by step. Our flock on the old file is held from the first check to
// the end of the rewrite, so another run of ours cannot pass its checks on the same file until
// the rename is done, and then finds a different file than the one it read.
#include "platform/posix/PosixFileRewrite.h"

#include "platform/posix/PosixErrnoText.h"
#include "platform/posix/PosixFileCachedStat.h"
#include "platform/posix/PosixFileInPlace.h"
#include "platform/posix/PosixFileLockCheck.h"
#include "platform/posix/PosixFileMetadata.h"
#include "platform/posix/PosixFileSambaChecks.h"
#include "platform/posix/PosixFileTemp.h"
#include "platform/posix/PosixFileWriteSteps.h"
#include "platform/posix/PosixLinkRule.h"
#include "platform/posix/PosixLinkTree.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {
// How the old file is opened: never through a symlink, never waiting on a FIFO.
constexpr int kOldFileOpen = O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC;

// The host path of name in folder (a resolved host path).
std::string inFolder(const std::string& folder, const std::string& name) { return (folder == "/" ? "" : folder) + "/" + name; }

std::string folderOf(const std::string& path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// The file in its kept folder (PosixFileFolder.h), as the path names it: a rewrite that knows
// which file it read keeps each folder's resolution and handle for the rest of the run (a fix
// writes many shortcuts per folder, and realpath looks at every name of the path). False where
// the path is not absolute or its folder cannot be resolved and opened (*refused says why where
// the link rule refused a link on the way). keep: whether the folder is kept for the run.
bool inKeptFolder(const char* hostPath, PosixFile_Rewrite* rw, PosixFile_Status* refused, bool keep = true)
{
    const std::string path = hostPath;
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos || slash == 0 || path[0] != '/')
        return false;
    std::shared_ptr<const PosixFile_Folder> folder = PosixFile_holdFolder(path.substr(0, slash), keep, refused);
    if (!folder)
        return false;
    rw->name = path.substr(slash + 1);
    rw->target = inFolder(folder->path, rw->name);
    rw->dir = std::move(folder);
    return true;
}

// The path with every symlink resolved, its folder held and its name in it. Where the file is
// no symlink in a kept folder, *seen is the lstat it was looked at with (else st_mode 0): on a
// share every look is a round trip, and the checks need not look again. In the walk's tree the
// folder is always the one opened with its links judged, and a file that is a link is judged:
// false with *refused where the rule does not follow it, else *judged is what it leads to, which
// the file opened there must be; the link is then resolved from that folder, not from the path.
bool resolve(const char* hostPath, bool mayKeep, PosixFile_Rewrite* rw, struct stat* seen, PosixFile_Status* refused,
             struct stat* judged)
{
    seen->st_mode = 0;
    const bool inTree = PosixLinkTree_below(hostPath) != std::string::npos;
    std::string from = hostPath;
    if ((mayKeep || inTree) && inKeptFolder(hostPath, rw, refused, mayKeep)) {
        if (fstatat(rw->dir->fd, rw->name.c_str(), seen, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISLNK(seen->st_mode))
            return true;
        if (inTree && S_ISLNK(seen->st_mode)) {
            PosixLink_Look look = PosixLink_judge(rw->dir->fd, rw->name.c_str(), *seen);
            if (!look.follow && look.reason != PosixFile_NoReason) {
                *refused = PosixFile_refusal(look.reason, rw->target + " is " + look.why);
                return false;
            }
            *judged = look.target;
            from = rw->target; // the judged folder, as the kernel names it
        }
        seen->st_mode = 0;
    } else if (refused->result != PosixFile_Ok) {
        return false;
    }
    char resolved[PATH_MAX];
    if (!realpath(from.c_str(), resolved))
        return false;
    rw->target = resolved;
    rw->name = rw->target.substr(rw->target.rfind('/') + 1);
    rw->dir = PosixFile_holdFolder(folderOf(rw->target), mayKeep);
    return rw->dir != nullptr;
}

// A rewrite that knows which file it read opens it at once, as its read did, without a look
// first: it was a regular file a moment ago, the open neither follows a symlink nor blocks, and
// the stat after the open refuses what is not a regular file. False where it does not open so
// (a symlink, a file gone): the way with a look first then resolves it, or tells why not.
bool openedAsRead(const char* hostPath, PosixFile_Rewrite* rw, PosixFile_Status* refused)
{
    if (!inKeptFolder(hostPath, rw, refused))
        return false;
    rw->fd = openat(rw->dir->fd, rw->name.c_str(), kOldFileOpen);
    return rw->fd >= 0;
}

bool immutable(const PosixFile_Rewrite& rw)
{
    if (rw.oldFlagsKnown)
        return rw.oldImmutable;
    int flags = 0;
    return ioctl(rw.fd, FS_IOC_GETFLAGS, &flags) == 0 && (flags & (FS_IMMUTABLE_FL | FS_APPEND_FL));
}

// Whether the running user may create files in the folder: asked once per folder held.
bool creatableByUs(const PosixFile_Folder& dir, int* err)
{
    int known = dir.creatable.load();
    if (known < 0) {
        known = faccessat(dir.fd, ".", W_OK | X_OK, AT_EACCESS) == 0 ? 1 : -errno;
        if (known == 1)
            dir.creatable.store(1); // a refusal is asked again, and names its errno each time
    }
    *err = known == 1 ? 0 : -known;
    return known == 1;
}

// access(W_OK) of the open file itself, where the kernel can ask it of a descriptor (Linux 5.8
// and later: no look at its name again); else of its name.
bool writableByUs(const PosixFile_Rewrite& rw)
{
    if (faccessat(rw.fd, "", W_OK, AT_EACCESS | AT_EMPTY_PATH) == 0)
        return true;
    return (errno == EINVAL || errno == ENOSYS) && faccessat(rw.dir->fd, rw.name.c_str(), W_OK, AT_EACCESS) == 0;
}

PosixFile_Status writable(PosixFile_Rewrite& rw)
{
    const std::string& t = rw.target;
    if ((rw.old.st_mode & 0222) == 0)
        return PosixFile_refusal(PosixFile_ReadOnly, t + " is read-only");
    int err = 0;
    rw.oldAttrsListed = PosixFile_attributeNames(rw.fd, &rw.oldAttrs, &err);
    if (PosixFile_Status samba = PosixFile_sambaRefusal(rw); samba.result != PosixFile_Ok)
        return samba;
    if (immutable(rw))
        return PosixFile_refusal(PosixFile_Immutable, t + " is immutable or append-only");
    if (!writableByUs(rw)) {
        PosixFile_Status st = PosixFile_failure(errno, "write " + t);
        st.result = PosixFile_Refused;
        return st;
    }
    PosixFile_Status way = PosixFile_chooseWay(&rw);
    if (way.result != PosixFile_Ok || rw.inPlace)
        return way; // the file itself is written: no file is created, nothing carried over
    if (!creatableByUs(*rw.dir, &err)) {
        PosixFile_Status st = PosixFile_failure(err, "create files in " + rw.folder());
        st.result = PosixFile_Refused;
        return st;
    }
    return PosixFile_metadataKeepable(rw.fd, rw.old, rw.oldAttrsListed ? &rw.oldAttrs : nullptr);
}

// Every check from the open on, the old file open in rw->fd.
PosixFile_Status opened(const PosixFile_Identity* expected, PosixFile_Rewrite* rw)
{
    const std::string& t = rw->target;
    if (PosixFile_cachedStatFlags(rw->fd, &rw->old, &rw->oldImmutable, &rw->oldFlagsKnown) != 0) // the looks by name below are made afresh
        return PosixFile_failure(errno, "stat " + t);
    if (!S_ISREG(rw->old.st_mode))
        return PosixFile_refusal(PosixFile_NotRegular, t + " is not a regular file");
    if (PosixFile_lockedByOther(rw->fd, PosixFile_ForWrite))
        return PosixFile_refusal(PosixFile_Locked, t + " is locked by another process");
    // Locked now: only a program that ignores locks can still change what the path names.
    PosixFile_Identity held = PosixFile_identityOf(rw->old);
    struct stat named;
    if (fstatat(rw->dir->fd, rw->name.c_str(), &named, 0) != 0 ||
        !PosixFile_sameIdentity(PosixFile_identityOf(named), held) ||
        (expected && !PosixFile_sameIdentity(*expected, held)))
        return PosixFile_refusal(PosixFile_Changed, t + " was changed by another program");
    if (rw->old.st_nlink > 1)
        return PosixFile_refusal(PosixFile_HardLinked, t + " has " + std::to_string(rw->old.st_nlink - 1) +
                                                           " other hard link(s)");
    return writable(*rw);
}

// named: the target's lstat when resolve made one (st_mode 0 when not): a file that is no symlink
// stats the same either way. FIFOs, devices and sockets are refused before they are opened.
// judged: what the rule found a link to lead to (st_ino 0 when no link was judged).
PosixFile_Status checks(const PosixFile_Identity* expected, PosixFile_Rewrite* rw, struct stat named,
                        const struct stat& judged)
{
    const std::string& t = rw->target;
    if (named.st_mode == 0 && fstatat(rw->dir->fd, rw->name.c_str(), &named, 0) != 0)
        return PosixFile_failure(errno, "stat " + t);
    if (!S_ISREG(named.st_mode))
        return PosixFile_refusal(PosixFile_NotRegular, t + " is not a regular file");
    rw->fd = openat(rw->dir->fd, rw->name.c_str(), kOldFileOpen);
    if (rw->fd < 0)
        return errno == ELOOP ? PosixFile_refusal(PosixFile_Changed, t + " was changed by another program")
                              : PosixFile_failure(errno, "open " + t);
    struct stat now;
    if (judged.st_ino && (fstat(rw->fd, &now) != 0 || now.st_dev != judged.st_dev || now.st_ino != judged.st_ino))
        return PosixFile_refusal(PosixFile_LinkRefused, t + ": the link changed while it was judged");
    return opened(expected, rw);
}

} // namespace

PosixFile_Status PosixFile_stillTheFileRead(const PosixFile_Rewrite& rw)
{
    struct stat now;
    if (PosixFile_writeSteps().recheck(rw.dir->fd, rw.name.c_str(), &now) != 0) {
        if (errno != ENOENT)
            return PosixFile_failure(errno, "stat " + rw.target);
    } else if (PosixFile_sameIdentity(PosixFile_identityOf(now), PosixFile_identityOf(rw.old))) {
        return {};
    }
    return PosixFile_refusal(PosixFile_Changed, rw.target + " was changed by another program");
}

namespace {
// The renamed file without our mark, and closed: either failing leaves the change made, with a
// warning.
void settleRenamed(PosixFile_Rewrite* rw, PosixFile_Status* st)
{
    const PosixFile_WriteSteps& steps = PosixFile_writeSteps();
    if (rw->tempMarked && steps.fremovexattr(rw->tempFd, PosixFile_TempMark) != 0 && errno != ENODATA)
        st->warning = rw->target + " still carries the attribute " + PosixFile_TempMark + ": " + PosixErrno_text(errno);
    if (steps.close(rw->tempFd) != 0)
        PosixFile_warnNotDurable(st, PosixFile_failure(errno, "closing " + rw->target + " after its rename failed"));
    rw->tempFd = -1;
}
} // namespace

PosixFile_Rewrite::~PosixFile_Rewrite()
{
    PosixFile_dropBeside(this, {});
    if (writeFd >= 0)
        close(writeFd);
    if (fd >= 0)
        close(fd); // drops our flock
}

PosixFile_Status PosixFile_dropBeside(PosixFile_Rewrite* rw, PosixFile_Status outcome)
{
    if (rw->tempFd < 0)
        return outcome;
    // Still ours: our lock on it kept every other run away. Root gave it the old file's owner;
    // it takes it back, so that where the removal fails its own next run's clean-up may remove it.
    if (geteuid() == 0 && rw->tempMade.st_uid != rw->old.st_uid)
        (void)!fchown(rw->tempFd, rw->tempMade.st_uid, rw->tempMade.st_gid);
    PosixFile_Status removal = PosixFile_removeTemp(rw->dir->fd, rw->dir->distant, rw->tempName, rw->tempFd, rw->tempPath());
    rw->tempFd = -1;
    if (removal.result == PosixFile_Ok)
        return outcome;
    if (rw->tempMarked)
        removal.message += " (a later run in the folder removes it)";
    if (outcome.result == PosixFile_Ok)
        return removal;
    outcome.message += "; " + removal.message;
    return outcome;
}

void PosixFile_warnNotDurable(PosixFile_Status* outcome, const PosixFile_Status& failed)
{
    const std::string why = "the change may not be durable: " + failed.message;
    outcome->warning = outcome->warning.empty() ? why : outcome->warning + "; " + why;
}

PosixFile_Status PosixFile_prepareRewrite(const char* hostPath, const PosixFile_Identity* expected,
                                          PosixFile_Rewrite* rw)
{
    PosixFile_Status refused;
    if (expected && openedAsRead(hostPath, rw, &refused))
        return opened(expected, rw);
    if (refused.result != PosixFile_Ok)
        return refused;
    struct stat seen, judged = {};
    if (!resolve(hostPath, expected != nullptr, rw, &seen, &refused, &judged))
        return refused.result != PosixFile_Ok ? refused : PosixFile_failure(errno, std::string("resolve ") + hostPath);
    return checks(expected, rw, seen, judged);
}

PosixFile_Status PosixFile_prepareRewriteAt(std::shared_ptr<const PosixFile_Folder> dir, const std::string& name,
                                            PosixFile_Rewrite* rw)
{
    rw->dir = std::move(dir);
    rw->name = name;
    rw->target = inFolder(rw->dir->path, name);
    struct stat seen, judged = {}; // a link is no regular file, so checks refuses it
    if (fstatat(rw->dir->fd, name.c_str(), &seen, AT_SYMLINK_NOFOLLOW) != 0)
        return PosixFile_failure(errno, "stat " + rw->target);
    return checks(nullptr, rw, seen, judged);
}

PosixFile_Status PosixFile_createBeside(PosixFile_Rewrite* rw)
{
    if (rw->inPlace)
        return {};
    PosixFile_removeStaleTempsOnce(rw->folder());
    return PosixFile_createTemp(*rw->dir, &rw->tempFd, &rw->tempName, &rw->tempMade, &rw->tempMarked);
}

PosixFile_Status PosixFile_fillBeside(PosixFile_Rewrite* rw, const uint8_t* data, size_t size)
{
    if (rw->inPlace) {
        rw->image.assign(data, data + size);
        return {};
    }
    PosixFile_Status st;
    if (!PosixFile_writeAll(rw->tempFd, data, size))
        st = PosixFile_failure(errno, "write " + rw->tempPath());
    else
        st = PosixFile_copyMetadata(rw->fd, rw->old, rw->tempFd, rw->tempMade, rw->oldAttrsListed ? &rw->oldAttrs : nullptr);
    return st.result == PosixFile_Ok ? st : PosixFile_dropBeside(rw, st);
}

PosixFile_Status PosixFile_addBeside(PosixFile_Rewrite* rw, const uint8_t* data, size_t size)
{
    if (rw->inPlace) {
        rw->image.insert(rw->image.end(), data, data + size);
        return {};
    }
    if (PosixFile_writeAll(rw->tempFd, data, size))
        return {};
    return PosixFile_dropBeside(rw, PosixFile_failure(errno, "write " + rw->tempPath()));
}

PosixFile_Status PosixFile_writeBeside(PosixFile_Rewrite* rw, const uint8_t* data, size_t size)
{
    PosixFile_Status st = PosixFile_createBeside(rw);
    return st.result == PosixFile_Ok ? PosixFile_fillBeside(rw, data, size) : st;
}

PosixFile_Status PosixFile_flushBeside(PosixFile_Rewrite* rw)
{
    if (rw->inPlace || PosixFile_writeSteps().fsync(rw->tempFd) == 0)
        return {};
    return PosixFile_dropBeside(rw, PosixFile_failure(errno, "flush " + rw->tempPath()));
}

PosixFile_Status PosixFile_replaceByBeside(PosixFile_Rewrite* rw)
{
    if (rw->inPlace)
        return PosixFile_writeInPlace(rw);
    PosixFile_Status st = PosixFile_stillTheFileRead(*rw);
    if (st.result == PosixFile_Ok && PosixFile_writeSteps().rename(rw->dir->fd, rw->tempName.c_str(), rw->name.c_str()) != 0)
        st = PosixFile_failure(errno, "rename over " + rw->target);
    if (st.result != PosixFile_Ok)
        return PosixFile_dropBeside(rw, st);
    settleRenamed(rw, &st); // the name is the shortcut's now
    return st;
}

PosixFile_Status PosixFile_flushFolder(const PosixFile_Rewrite& rw)
{
    // A folder we may only search cannot be opened to be flushed, by us or anyone (PosixFileFolder.h).
    if (!rw.dir->readable || PosixFile_writeSteps().fsync(rw.dir->fd) == 0)
        return {};
    return PosixFile_failure(errno, "flushing the folder " + rw.folder() + " failed");
}

PosixFile_Status PosixFile_commitRewrite(PosixFile_Rewrite* rw, const uint8_t* data, size_t size)
{
    PosixFile_Status st = PosixFile_writeBeside(rw, data, size);
    if (st.result == PosixFile_Ok)
        st = PosixFile_flushBeside(rw);
    if (st.result == PosixFile_Ok)
        st = PosixFile_replaceByBeside(rw);
    if (st.result == PosixFile_Ok) {
        PosixFile_Status flushed = PosixFile_flushFolder(*rw);
        if (flushed.result != PosixFile_Ok)
            PosixFile_warnNotDurable(&st, flushed);
    }
    return st;
}

PosixFile_Status PosixFile_writeDurably(const char* hostPath, const uint8_t* data, size_t size,
                                        const PosixFile_Identity* expected)
{
    PosixFile_Rewrite rw;
    PosixFile_Status st = PosixFile_prepareRewrite(hostPath, expected, &rw);
    return st.result == PosixFile_Ok ? PosixFile_commitRewrite(&rw, data, size) : st;
}
