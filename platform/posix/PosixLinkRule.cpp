// The link rule and the open that applies it. The policy is one setting for the process: the
// CLI's option and the dialog set it once at start-up, before any thread reads it.
#include "platform/posix/PosixLinkRule.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {
PosixLink_Policy g_policy = PosixLink_SameOwner;

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }
} // namespace

void PosixLink_setPolicy(PosixLink_Policy policy) { g_policy = policy; }
PosixLink_Policy PosixLink_policy() { return g_policy; }

bool PosixLink_parsePolicy(const char* text, PosixLink_Policy* policy)
{
    static const struct {
        const char* name;
        PosixLink_Policy policy;
    } names[] = {{"never", PosixLink_Never}, {"owner", PosixLink_SameOwner}, {"always", PosixLink_Always}};
    for (const auto& n : names)
        if (text && std::strcmp(text, n.name) == 0) {
            *policy = n.policy;
            return true;
        }
    return false;
}

PosixLink_Look PosixLink_judge(int dirfd, const char* name, const struct stat& link)
{
    PosixLink_Look look;
    if (fstatat(dirfd, name, &look.target, 0) != 0)
        return look; // leads nowhere: errno tells
    const bool folder = S_ISDIR(look.target.st_mode);
    switch (g_policy) {
    case PosixLink_Always: look.follow = true; break;
    case PosixLink_SameOwner: look.follow = link.st_uid == geteuid() || link.st_uid == look.target.st_uid; break;
    case PosixLink_Never: look.follow = false; break;
    }
    if (!look.follow)
        look.why = g_policy == PosixLink_Never ? "link, not followed"
                   : folder                    ? "link to another owner's folder, not followed"
                                               : "link to another owner's file, not followed";
    return look;
}

int PosixLink_openAt(int dirfd, const char* name, int flags, std::string* why)
{
    why->clear();
    int fd = openat(dirfd, name, flags | O_NOFOLLOW);
    if (fd >= 0 || (errno != ELOOP && errno != ENOTDIR))
        return fd;
    const int openErr = errno;
    struct stat link;
    if (fstatat(dirfd, name, &link, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(link.st_mode)) {
        errno = openErr;
        return -1;
    }
    PosixLink_Look look = PosixLink_judge(dirfd, name, link);
    if (!look.follow) {
        *why = look.why;
        errno = look.why.empty() ? errno : ELOOP;
        return -1;
    }
    fd = openat(dirfd, name, flags & ~O_NOFOLLOW);
    struct stat opened;
    if (fd >= 0 && (fstat(fd, &opened) != 0 || !sameFile(opened, look.target))) {
        close(fd);
        *why = "link changed while it was looked at, not followed";
        errno = ELOOP;
        return -1;
    }
    return fd;
}
