// The link rule and the open that applies it. The policy is one setting for the process: the
// CLI's option and the dialog set it once at start-up, before any thread reads it.
#include "platform/posix/PosixLinkRule.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {
PosixLink_Policy g_policy = PosixLink_SameOwner;

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Needs a successful stat in look->target, since both the kind and the owner named in the sentence
// come from it.
void refuse(PosixLink_Look* look, const struct stat& link)
{
    const bool folder = S_ISDIR(look->target.st_mode);
    const char* what = folder ? "folder" : "file";
    if (g_policy == PosixLink_Never) {
        look->reason = PosixFile_LinkRefused;
        look->why = std::string("a link to a ") + what + ", and --links is never";
        return;
    }
    look->reason = folder ? PosixFile_LinkToFolder : PosixFile_LinkToFile;
    look->why = "a link of uid " + std::to_string(link.st_uid) + " to a " + what + " of uid " +
                std::to_string(look->target.st_uid) + "; --links always would follow it";
}

// The link held by a path handle, its own stat and its text: what openat would follow.
int holdLink(int dirfd, const char* name, struct stat* link, std::string* text)
{
    // O_PATH with O_NOFOLLOW gives a handle on the link itself, so the owner from fstat and the
    // text from readlinkat belong to the same link even if the name is replaced in between.
    const int fd = openat(dirfd, name, O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return -1;
    char buf[PATH_MAX];
    ssize_t n = -1;
    if (fstat(fd, link) == 0 && S_ISLNK(link->st_mode))
        n = readlinkat(fd, "", buf, sizeof buf);
    close(fd);
    // readlinkat cuts a long text off without an error, so a completely filled buffer counts as
    // failure rather than as a shortened path.
    if (n < 0 || size_t(n) >= sizeof buf)
        return -1;
    text->assign(buf, size_t(n));
    return 0;
}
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

PosixLink_Look PosixLink_judge(int dirfd, const char* path, const struct stat& link)
{
    PosixLink_Look look;
    // Flags of 0 follow path to its end, so target is the final file. On failure reason stays
    // PosixFile_NoReason, which is how PosixLink_openAt tells a dangling link from a refused one.
    if (fstatat(dirfd, path, &look.target, 0) != 0)
        return look; // leads nowhere: errno tells
    switch (g_policy) {
    case PosixLink_Always: look.follow = true; break;
    // Run as uid 0, a link of uid 1000 to a file of uid 1000 is followed; the same user's link to
    // a file of uid 0 is not.
    case PosixLink_SameOwner: look.follow = link.st_uid == geteuid() || link.st_uid == look.target.st_uid; break;
    case PosixLink_Never: look.follow = false; break;
    }
    if (!look.follow)
        refuse(&look, link);
    return look;
}

int PosixLink_openAt(int dirfd, const char* name, int flags, PosixFile_Status* refused)
{
    *refused = {};
    int fd = openat(dirfd, name, flags | O_NOFOLLOW);
    // A link met with O_NOFOLLOW gives ELOOP, or ENOTDIR when flags has O_DIRECTORY. ENOTDIR also
    // comes from a plain file, which holdLink then tells apart.
    if (fd >= 0 || (errno != ELOOP && errno != ENOTDIR))
        return fd;
    const int openErr = errno;
    struct stat link;
    std::string text;
    if (holdLink(dirfd, name, &link, &text) != 0) {
        errno = openErr; // no link: the open's own failure stands
        return -1;
    }
    // Relative link text is resolved from dirfd, so name has to be a direct entry of that folder.
    PosixLink_Look look = PosixLink_judge(dirfd, text.c_str(), link);
    if (!look.follow) {
        if (look.reason != PosixFile_NoReason) {
            *refused = PosixFile_refusal(look.reason, std::string(name) + " is " + look.why);
            errno = ELOOP;
        }
        return -1;
    }
    // The text may itself name another link of a chain, so O_NOFOLLOW is dropped here; the device
    // and inode comparison then ties the result to the judged target.
    fd = openat(dirfd, text.c_str(), flags & ~O_NOFOLLOW);
    struct stat opened;
    if (fd >= 0 && (fstat(fd, &opened) != 0 || !sameFile(opened, look.target))) {
        close(fd);
        *refused = PosixFile_refusal(PosixFile_LinkRefused, std::string(name) + " changed while it was judged");
        // Set last, because close and building the message may change errno.
        errno = ELOOP;
        return -1;
    }
    return fd;
}
