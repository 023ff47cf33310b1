// The kept folders: a table from the folder as named to its resolution and handle, under a lock
// held only to look up and to keep, never across the realpath and the open (rewrites are prepared
// on several threads at once). The table is emptied once it holds 64 folders: a rewrite in flight
// keeps its own folder's handle alive, so only the idle ones close, and a run that comes back to
// a folder pays one more open. Each handle is a file descriptor; the callers count three per
// rewrite in flight for that reason (the old file, its image beside and its folder).
#include "platform/posix/PosixFileFolder.h"

#include "platform/posix/PosixLinkTree.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <mutex>
#include <unordered_map>

namespace {
constexpr size_t kKept = 64;

// The path the kernel has for the open folder.
bool pathOf(int fd, std::string* path)
{
    char link[64], resolved[PATH_MAX];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = readlink(link, resolved, sizeof resolved);
    if (n <= 0 || size_t(n) >= sizeof resolved || resolved[0] != '/')
        return false;
    path->assign(resolved, size_t(n));
    return true;
}

// The open folder's device, inode and kind of file system, asked once.
bool known(const std::shared_ptr<PosixFile_Folder>& folder)
{
    struct stat st;
    if (fstat(folder->fd, &st) != 0)
        return false;
    folder->dev = st.st_dev;
    folder->ino = st.st_ino;
    folder->distant = PosixFile_onDistantFs(folder->fd);
    return true;
}

std::shared_ptr<const PosixFile_Folder> openInTree(const std::string& named, PosixFile_Status* refused)
{
    auto folder = std::make_shared<PosixFile_Folder>();
    folder->fd = PosixLinkTree_open(named, O_RDONLY | O_DIRECTORY, refused);
    folder->readable = folder->fd >= 0;
    if (folder->fd < 0 && errno == EACCES)
        folder->fd = PosixLinkTree_open(named, O_PATH | O_DIRECTORY, refused);
    if (folder->fd < 0)
        return nullptr;
    if (!pathOf(folder->fd, &folder->path)) {
        errno = ENOENT;
        return nullptr;
    }
    return known(folder) ? folder : nullptr;
}

std::shared_ptr<const PosixFile_Folder> openFolder(const std::string& named, PosixFile_Status* refused)
{
    *refused = {};
    if (PosixLinkTree_below(named) != std::string::npos)
        return openInTree(named, refused);
    char resolved[PATH_MAX];
    if (!realpath(named.c_str(), resolved))
        return nullptr;
    auto folder = std::make_shared<PosixFile_Folder>();
    folder->path = resolved;
    folder->fd = open(resolved, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    folder->readable = folder->fd >= 0;
    if (folder->fd < 0 && errno == EACCES)
        folder->fd = open(resolved, O_PATH | O_DIRECTORY | O_CLOEXEC);
    return folder->fd >= 0 && known(folder) ? folder : nullptr;
}
} // namespace

bool PosixFile_onDistantFs(int fd)
{
    struct statfs st;
    if (fd < 0 || fstatfs(fd, &st) != 0)
        return false;
    switch (static_cast<unsigned long>(st.f_type)) {
    case 0x65735546: // FUSE (sshfs, rclone, smbnetfs, gvfs's fuse)
    case 0x6969:     // NFS
    case 0x517B:     // SMB
    case 0xFF534D42: // CIFS
    case 0xFE534D42: // SMB2
    case 0x01021997: // 9P
    case 0x00C36400: // Ceph
    case 0x5346414F: // AFS
    case 0x47504653: // GPFS
        return true;
    default:
        return false;
    }
}

PosixFile_Folder::~PosixFile_Folder()
{
    if (fd >= 0)
        close(fd);
}

std::shared_ptr<const PosixFile_Folder> PosixFile_holdFolder(const std::string& named, bool keep,
                                                             PosixFile_Status* refused)
{
    static std::mutex lock;
    static std::unordered_map<std::string, std::shared_ptr<const PosixFile_Folder>> kept;
    PosixFile_Status ignored;
    if (!refused)
        refused = &ignored;
    if (!keep)
        return openFolder(named, refused);
    {
        std::lock_guard<std::mutex> hold(lock);
        auto it = kept.find(named);
        if (it != kept.end())
            return it->second;
    }
    std::shared_ptr<const PosixFile_Folder> folder = openFolder(named, refused);
    if (!folder)
        return nullptr;
    std::lock_guard<std::mutex> hold(lock);
    if (kept.size() >= kKept)
        kept.clear();
    return kept.emplace(named, folder).first->second;
}

