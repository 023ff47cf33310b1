// The kept folders: a table from the folder as named to its resolution and handle, under a lock
// held only to look up and to keep, never across the realpath and the open (rewrites are prepared
// on several threads at once). The table is emptied once it holds 64 folders: a rewrite in flight
// keeps its own folder's handle alive, so only the idle ones close, and a run that comes back to
// a folder pays one more open. Each handle is a file descriptor; the callers count three per
// rewrite in flight for that reason (the old file, its image beside and its folder).
#include "platform/posix/PosixFileFolder.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

#include <mutex>
#include <unordered_map>

namespace {
constexpr size_t kKept = 64;

std::shared_ptr<const PosixFile_Folder> openFolder(const std::string& named)
{
    char resolved[PATH_MAX];
    if (!realpath(named.c_str(), resolved))
        return nullptr;
    auto folder = std::make_shared<PosixFile_Folder>();
    folder->path = resolved;
    folder->fd = open(resolved, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    folder->readable = folder->fd >= 0;
    if (folder->fd < 0 && errno == EACCES)
        folder->fd = open(resolved, O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folder->fd < 0)
        return nullptr;
    return folder;
}
} // namespace

PosixFile_Folder::~PosixFile_Folder()
{
    if (fd >= 0)
        close(fd);
}

std::shared_ptr<const PosixFile_Folder> PosixFile_holdFolder(const std::string& named, bool keep)
{
    static std::mutex lock;
    static std::unordered_map<std::string, std::shared_ptr<const PosixFile_Folder>> kept;
    if (!keep)
        return openFolder(named);
    {
        std::lock_guard<std::mutex> hold(lock);
        auto it = kept.find(named);
        if (it != kept.end())
            return it->second;
    }
    std::shared_ptr<const PosixFile_Folder> folder = openFolder(named);
    if (!folder)
        return nullptr;
    std::lock_guard<std::mutex> hold(lock);
    if (kept.size() >= kKept)
        kept.clear();
    return kept.emplace(named, folder).first->second;
}

