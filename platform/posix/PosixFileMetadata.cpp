// Owner, extended attributes and mode from the old file to the new one, through the write steps
// that can fail (fchown, fsetxattr), so each failure can be tested.
#include "platform/posix/PosixFileMetadata.h"

#include "platform/posix/PosixFileCachedStat.h"
#include "platform/posix/PosixFileTemp.h"
#include "platform/posix/PosixFileWriteSteps.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace {
// The attribute names of fd; a file system without attributes has none. Asked first with room
// for a usual list, so that one request answers (on a share each is a round trip); only a longer
// list asks its size.
bool names(int fd, std::vector<std::string>* out, int* err)
{
    out->clear();
    // This length is also what the kernel gets as buffer size, so a list of up to 1024 bytes is
    // answered by the first call.
    std::string buf(1024, '\0');
    for (;;) {
        ssize_t n = flistxattr(fd, buf.data(), buf.size());
        if (n < 0 && (errno == ENOTSUP || errno == ENOSYS))
            return true;
        if (n < 0 && errno == ERANGE) {
            n = flistxattr(fd, nullptr, 0);
            if (n >= 0) {
                buf.assign(size_t(n) + 1, '\0'); // + 1: never 0, which would ask the size again
                continue;                         // and it may grow meanwhile
            }
        }
        // Also reached when the size request above failed; errno is then that call's.
        if (n < 0)
            return *err = errno, false;
        // The list is names each ended by a NUL, back to back. With "user.a" and "user.bc" n is
        // 15: at goes 0, 7, 15 and stops. An empty list gives n 0 and no names.
        for (size_t at = 0; at < size_t(n); at += std::strlen(buf.c_str() + at) + 1)
            out->push_back(buf.c_str() + at);
        return true;
    }
}

// Asks the size, then reads into a buffer of that size. The second length counts, as the value may
// have shrunk in between.
bool value(int fd, const std::string& name, std::string* out, int* err)
{
    for (;;) {
        ssize_t n = fgetxattr(fd, name.c_str(), nullptr, 0);
        if (n < 0)
            return *err = errno, false;
        out->assign(size_t(n), '\0');
        n = fgetxattr(fd, name.c_str(), out->data(), out->size());
        if (n >= 0) {
            out->resize(size_t(n));
            return true;
        }
        // ERANGE means the value grew after its size was asked, so the loop asks again; other
        // errors end it.
        if (errno != ERANGE)
            return *err = errno, false;
    }
}

// rfind from position 0 can match only at the start, so "user.security.x" is not privileged.
bool privilegedName(const std::string& name) { return name.rfind("security.", 0) == 0 || name.rfind("trusted.", 0) == 0; }

bool inGroup(gid_t gid)
{
    // getgroups need not list the effective group, so it is compared separately.
    if (gid == getegid())
        return true;
    int n = getgroups(0, nullptr);
    std::vector<gid_t> groups(size_t(n > 0 ? n : 0));
    n = getgroups(int(groups.size()), groups.data());
    for (int i = 0; i < n; ++i)
        if (groups[size_t(i)] == gid)
            return true;
    return false;
}

PosixFile_Status attrFailure(int err, const std::string& what)
{
    PosixFile_Status st = PosixFile_failure(err, what);
    // These errors mean the attribute or mode cannot be carried over here. Others, such as EIO or
    // ENOSPC, keep the reason PosixFile_failure gave them.
    if (err == ENOTSUP || err == EPERM || err == EACCES || err == EINVAL || err == ERANGE || err == E2BIG)
        st.reason = PosixFile_AttrNotKept;
    return st;
}

// The old file's names as listed by the caller, or listed now into *own.
const std::vector<std::string>* listed(int fd, const std::vector<std::string>* given, std::vector<std::string>* own,
                                      int* err)
{
    return given ? given : names(fd, own, err) ? own : nullptr;
}

PosixFile_Status copyAttributes(int oldFd, int newFd, const std::vector<std::string>* given)
{
    std::vector<std::string> own, newNames;
    int err = 0;
    const std::vector<std::string>* oldList = listed(oldFd, given, &own, &err);
    if (!oldList || !names(newFd, &newNames, &err))
        return attrFailure(err, "list extended attributes");
    const std::vector<std::string>& oldNames = *oldList;
    for (const std::string& name : newNames) {
        bool kept = name == PosixFile_TempMark; // ours: it goes once the file is renamed
        for (const std::string& o : oldNames)
            kept = kept || o == name;
        if (!kept && fremovexattr(newFd, name.c_str()) != 0)
            return attrFailure(errno, "remove the inherited attribute " + name);
    }
    std::string v;
    for (const std::string& name : oldNames) {
        if (!value(oldFd, name, &v, &err))
            return attrFailure(err, "read the attribute " + name);
        if (PosixFile_writeSteps().fsetxattr(newFd, name.c_str(), v.data(), v.size(), 0) != 0)
            return attrFailure(errno, "copy the attribute " + name);
    }
    return {};
}
} // namespace

bool PosixFile_attributeNames(int fd, std::vector<std::string>* out, int* err)
{
    // Only a list the file system gave counts: one that refuses to list may still answer the
    // asking of one attribute by its name (a FUSE server, a share), which the caller then asks.
    errno = 0;
    return names(fd, out, err) && errno != ENOTSUP && errno != ENOSYS;
}

PosixFile_Status PosixFile_metadataKeepable(int oldFd, const struct stat& old, const std::vector<std::string>* oldNames)
{
    static const uid_t euid = geteuid(); // the program never changes its user
    if (euid == 0)
        return {};
    if (old.st_uid != euid || !inGroup(old.st_gid))
        return PosixFile_refusal(PosixFile_OwnerNotKept, "the new file could not keep owner " +
                                                             std::to_string(old.st_uid) + " and group " +
                                                             std::to_string(old.st_gid));
    std::vector<std::string> own;
    int err = 0;
    const std::vector<std::string>* list = listed(oldFd, oldNames, &own, &err);
    if (!list)
        return attrFailure(err, "list extended attributes");
    for (const std::string& name : *list)
        if (privilegedName(name))
            return PosixFile_refusal(PosixFile_AttrNotKept, "only root can carry over the attribute " + name);
    return {};
}

PosixFile_Status PosixFile_copyMetadata(int oldFd, const struct stat& old, int newFd, const struct stat& made,
                                        const std::vector<std::string>* oldNames)
{
    struct stat now;
    if ((made.st_uid != old.st_uid || made.st_gid != old.st_gid) &&
        PosixFile_writeSteps().fchown(newFd, old.st_uid, old.st_gid) != 0) {
        PosixFile_Status st = PosixFile_failure(errno, "give the new file owner " + std::to_string(old.st_uid) +
                                                           " and group " + std::to_string(old.st_gid));
        if (st.err == EPERM)
            st.reason = PosixFile_OwnerNotKept;
        return st;
    }
    PosixFile_Status st = copyAttributes(oldFd, newFd, oldNames);
    if (st.result != PosixFile_Ok)
        return st;
    if (fchmod(newFd, old.st_mode & 07777) != 0 || PosixFile_cachedStat(newFd, &now) != 0) // as the chmod left it
        return attrFailure(errno, "give the new file the mode");
    if ((now.st_mode & 07777) != (old.st_mode & 07777))
        return PosixFile_refusal(PosixFile_AttrNotKept, "the new file could not keep the mode");
    return {};
}
