// The walk to a folder only the running user controls. It holds the folder it has reached and
// looks up the next name in it, so a name once judged cannot be swapped for another behind it:
// every open is relative to a descriptor whose stat was checked, with O_NOFOLLOW, and its result
// must be the very file the look before it judged (device and inode). The folders above the last
// are held as path handles (O_PATH), which need no read permission, only search, as a walk by
// path does; the last is opened for reading, so that it can be flushed.
#include "platform/posix/PosixSafeFolder.h"

#include "platform/posix/PosixErrnoText.h"
#include "platform/posix/PosixFileWriteSteps.h"
#include "text/TextCatalogue.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

namespace {
// As the kernel's own limit on the links of one path.
constexpr int kMaxLinks = 40;

std::string userName(uid_t uid)
{
    const passwd* pw = getpwuid(uid);
    return (pw && pw->pw_name ? std::string(pw->pw_name) + " " : std::string()) + "(uid " + std::to_string(uid) + ")";
}

std::string modeText(mode_t mode)
{
    char text[8];
    std::snprintf(text, sizeof text, "%04o", unsigned(mode & 07777));
    return text;
}

std::string joined(const std::string& folder, const std::string& name)
{
    return folder == "/" ? "/" + name : folder + "/" + name;
}

std::string parentOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
}

// The names of path, in order, put ahead of those still to walk ("" and "." walk nowhere).
void putAhead(const std::string& path, std::deque<std::string>* names)
{
    std::deque<std::string> parts;
    for (size_t at = 0; at <= path.size();) {
        size_t slash = path.find('/', at);
        if (slash == std::string::npos)
            slash = path.size();
        std::string name = path.substr(at, slash - at);
        if (!name.empty() && name != ".")
            parts.push_back(std::move(name));
        at = slash + 1;
    }
    names->insert(names->begin(), parts.begin(), parts.end());
}

// Why a name above the safe folder, path, may not be passed through when it belongs to owner:
// whom it may belong to is root, and also the user who runs this where that is not root. Each
// case is a whole sentence, as the translator sees it.
std::string notOurs(bool link, const std::string& path, uid_t owner)
{
    if (geteuid() == 0)
        return link ? TextCatalogue_fill(TEXT_T("%s is a symbolic link owned by %s, not by root, who runs this"),
                                         {path, userName(owner)})
                    : TextCatalogue_fill(TEXT_T("%s belongs to %s, not to root, who runs this"),
                                         {path, userName(owner)});
    return link ? TextCatalogue_fill(
                      TEXT_T("%s is a symbolic link owned by %s, neither by root nor by %s, who runs this"),
                      {path, userName(owner), userName(geteuid())})
                : TextCatalogue_fill(TEXT_T("%s belongs to %s, neither to root nor to %s, who runs this"),
                                     {path, userName(owner), userName(geteuid())});
}

// Why a folder above the safe one may not be passed through, empty when it may.
std::string aboveRefusal(const struct stat& st, const std::string& path, bool* foreign)
{
    if (st.st_uid != 0 && st.st_uid != geteuid()) {
        *foreign = true;
        return notOurs(false, path, st.st_uid);
    }
    if ((st.st_mode & 022) != 0 && (st.st_mode & S_ISVTX) == 0)
        return TextCatalogue_fill(TEXT_T("%s is writable by group or others (mode %s) and not sticky"),
                                  {path, modeText(st.st_mode)});
    return "";
}

class CWalk {
public:
    explicit CWalk(bool make) : m_make(make) {}
    ~CWalk()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    PosixSafe_Folder run(const std::string& path);

private:
    bool refuse(const std::string& why)
    {
        m_out.result = PosixSafe_Refused;
        m_out.why = why;
        return false;
    }
    // A failing call's refusal: format names what could not be done ("cannot open %s: %s"), its
    // last place taking errno's text.
    bool failed(const char* format, const std::string& name)
    {
        return refuse(TextCatalogue_fill(format, {name, PosixErrno_text(errno)}));
    }
    bool failed(const char* format, const std::string& name, const std::string& other)
    {
        return refuse(TextCatalogue_fill(format, {name, other, PosixErrno_text(errno)}));
    }
    // Holds next (a folder whose stat is st, at path), once it passes the rule for its place.
    bool enter(int next, const struct stat& st, const std::string& path, bool last);
    bool fromRoot();
    bool step(const std::string& name, bool last);
    bool makeFolder(const std::string& name, const std::string& path);
    bool followLink(const std::string& name, const std::string& path, const struct stat& st);

    bool m_make;
    int m_fd = -1;    // the folder reached
    std::string m_at; // its path as walked
    std::deque<std::string> m_names;
    int m_links = 0;
    PosixSafe_Folder m_out;
};

bool CWalk::enter(int next, const struct stat& st, const std::string& path, bool last)
{
    std::string why = last ? PosixSafe_untrusted(st, path, &m_out.foreign) : aboveRefusal(st, path, &m_out.foreign);
    if (m_fd >= 0)
        close(m_fd);
    m_fd = next;
    m_at = path;
    return why.empty() || refuse(why);
}

bool CWalk::fromRoot()
{
    int root = open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
    struct stat st;
    if (root < 0 || fstat(root, &st) != 0) {
        if (root >= 0)
            close(root);
        return failed(TEXT_T("cannot open %s: %s"), "/");
    }
    return enter(root, st, "/", false);
}

// mkdir with 0700 (whatever the umask leaves), then the parent flushed so the new name outlives
// a power cut. A folder another run made meanwhile is taken as found.
bool CWalk::makeFolder(const std::string& name, const std::string& path)
{
    if (mkdirat(m_fd, name.c_str(), 0700) != 0)
        return errno == EEXIST || failed(TEXT_T("cannot make %s: %s"), path);
    fchmodat(m_fd, name.c_str(), 0700, 0);
    int parent = openat(m_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    bool flushed = parent >= 0 && PosixFile_writeSteps().fsync(parent) == 0;
    int err = errno;
    if (parent >= 0)
        close(parent);
    errno = err;
    return flushed || failed(TEXT_T("cannot flush %s after making %s: %s"), m_at, path);
}

bool CWalk::followLink(const std::string& name, const std::string& path, const struct stat& st)
{
    if (st.st_uid != 0 && st.st_uid != geteuid()) {
        m_out.foreign = true;
        return refuse(notOurs(true, path, st.st_uid));
    }
    if (++m_links > kMaxLinks)
        return refuse(TextCatalogue_fill(TEXT_T("%s: too many symbolic links"), {path}));
    char target[PATH_MAX];
    ssize_t n = readlinkat(m_fd, name.c_str(), target, sizeof target - 1);
    if (n <= 0)
        return failed(TEXT_T("cannot read the link %s: %s"), path);
    target[n] = 0;
    putAhead(target, &m_names);
    return target[0] != '/' || fromRoot();
}

bool CWalk::step(const std::string& name, bool last)
{
    if (name == "..") {
        int up = openat(m_fd, "..", O_PATH | O_DIRECTORY | O_CLOEXEC);
        struct stat st;
        if (up < 0 || fstat(up, &st) != 0)
            return failed(TEXT_T("cannot open %s: %s"), m_at + "/..");
        return last ? refuse(TextCatalogue_fill(TEXT_T("%s/.. names no folder of its own"), {m_at}))
                    : enter(up, st, parentOf(m_at), false);
    }
    const std::string path = joined(m_at, name);
    struct stat seen;
    if (fstatat(m_fd, name.c_str(), &seen, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno != ENOENT)
            return failed(TEXT_T("cannot look at %s: %s"), path);
        if (!m_make) {
            m_out.result = PosixSafe_Missing;
            if (faccessat(m_fd, ".", W_OK | X_OK, AT_EACCESS) != 0)
                m_out.cannotMake = TextCatalogue_fill(TEXT_T("cannot make %s: %s"), {path, PosixErrno_text(errno)});
            return false;
        }
        if (!makeFolder(name, path))
            return false;
        if (fstatat(m_fd, name.c_str(), &seen, AT_SYMLINK_NOFOLLOW) != 0)
            return failed(TEXT_T("cannot look at %s: %s"), path);
    }
    if (S_ISLNK(seen.st_mode))
        return last ? refuse(TextCatalogue_fill(TEXT_T("%s is a symbolic link"), {path}))
                    : followLink(name, path, seen);
    if (!S_ISDIR(seen.st_mode))
        return refuse(TextCatalogue_fill(TEXT_T("%s is not a folder"), {path}));
    int next = openat(m_fd, name.c_str(), (last ? O_RDONLY : O_PATH) | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat st;
    if (next < 0 || fstat(next, &st) != 0) {
        if (next >= 0)
            close(next);
        return failed(TEXT_T("cannot open %s: %s"), path);
    }
    if (st.st_dev != seen.st_dev || st.st_ino != seen.st_ino) {
        close(next);
        return refuse(TextCatalogue_fill(TEXT_T("%s was replaced while it was looked at"), {path}));
    }
    return enter(next, st, path, last);
}

PosixSafe_Folder CWalk::run(const std::string& path)
{
    putAhead(path, &m_names);
    if (path.empty() || path[0] != '/' || m_names.empty()) {
        refuse(TextCatalogue_fill(TEXT_T("'%s' is no absolute path of a folder below /"), {path}));
        return std::move(m_out);
    }
    if (!fromRoot())
        return std::move(m_out);
    while (!m_names.empty()) {
        std::string name = std::move(m_names.front());
        m_names.pop_front();
        if (!step(name, m_names.empty()))
            return std::move(m_out);
    }
    m_out.result = PosixSafe_Ok;
    m_out.fd = m_fd;
    m_fd = -1;
    return std::move(m_out);
}
} // namespace

PosixSafe_Folder::PosixSafe_Folder(PosixSafe_Folder&& other) noexcept { *this = std::move(other); }

PosixSafe_Folder& PosixSafe_Folder::operator=(PosixSafe_Folder&& other) noexcept
{
    if (this != &other) {
        if (fd >= 0)
            close(fd);
        result = other.result;
        fd = other.fd;
        why = std::move(other.why);
        foreign = other.foreign;
        cannotMake = std::move(other.cannotMake);
        other.fd = -1;
    }
    return *this;
}

PosixSafe_Folder::~PosixSafe_Folder()
{
    if (fd >= 0)
        close(fd);
}

PosixSafe_Folder PosixSafe_openFolder(const std::string& path, bool make) { return CWalk(make).run(path); }

std::string PosixSafe_untrusted(const struct stat& st, const std::string& path, bool* foreign)
{
    if (st.st_uid != geteuid()) {
        if (foreign && st.st_uid != 0)
            *foreign = true;
        return TextCatalogue_fill(TEXT_T("%s belongs to %s, not to %s, who runs this"),
                                  {path, userName(st.st_uid), userName(geteuid())});
    }
    if ((st.st_mode & 022) != 0)
        return TextCatalogue_fill(TEXT_T("%s is writable by group or others (mode %s)"), {path, modeText(st.st_mode)});
    return "";
}

int PosixSafe_openFile(int dir, const std::string& dirPath, const char* name, int flags, bool* created,
                       std::string* why)
{
    const std::string path = joined(dirPath, name);
    const int base = (flags & ~(O_CREAT | O_EXCL)) | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    bool made = false;
    int fd = -1;
    if (flags & O_CREAT) {
        fd = openat(dir, name, base | O_CREAT | O_EXCL, 0600);
        made = fd >= 0;
    }
    if (fd < 0 && (!(flags & O_CREAT) || errno == EEXIST))
        fd = openat(dir, name, base);
    if (fd < 0) {
        if (errno == ELOOP)
            *why = TextCatalogue_fill(TEXT_T("%s is a symbolic link"), {path});
        else if (errno == ENOENT && !(flags & O_CREAT))
            why->clear();
        else
            *why = TextCatalogue_fill(TEXT_T("cannot open %s: %s"), {path, PosixErrno_text(errno)});
        return -1;
    }
    struct stat st;
    std::string refusal;
    if (fstat(fd, &st) != 0)
        refusal = TextCatalogue_fill(TEXT_T("cannot look at %s: %s"), {path, PosixErrno_text(errno)});
    else if (!S_ISREG(st.st_mode))
        refusal = TextCatalogue_fill(TEXT_T("%s is not a regular file"), {path});
    else
        refusal = PosixSafe_untrusted(st, path);
    if (!refusal.empty()) {
        close(fd);
        *why = refusal;
        errno = EPERM;
        return -1;
    }
    if (made && (st.st_mode & 07777) != 0600)
        fchmod(fd, 0600); // a umask may have taken more than group and others
    if (created)
        *created = made;
    return fd;
}
