// The tree's folder handle and the opens below it.
#include "platform/posix/PosixLinkTree.h"

#include "platform/posix/PosixLinkRule.h"

#include <cerrno>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <memory>
#include <mutex>

namespace {
// Owns its folder handle. Holders share it by shared_ptr, so replacing g_tree closes the old
// handle only after the last open that uses it has finished.
struct Tree {
    std::string roots[2]; // without a final `/`, except the root folder itself
    int fd = -1;
    ~Tree()
    {
        if (fd >= 0)
            close(fd);
    }
};

// Guards the pointer alone; a published Tree is const and is read without the lock.
std::mutex g_lock;
std::shared_ptr<const Tree> g_tree;

std::shared_ptr<const Tree> current()
{
    std::lock_guard<std::mutex> hold(g_lock);
    return g_tree;
}

std::string trimmed(const std::string& path)
{
    std::string p = path;
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    return p;
}

// For the root "/data/x", the path "/data/x/b" gives 8, where "b" starts, and "/data/x" gives 7,
// its own length, so the rest is empty. "/data/xy" shares the characters but not the name boundary
// and does not match.
size_t belowRoot(const Tree& tree, std::string_view path)
{
    for (const std::string& root : tree.roots) {
        if (root.empty() || path.compare(0, root.size(), root) != 0)
            continue;
        if (root == "/")
            return 1;
        if (path.size() == root.size())
            return path.size();
        if (path[root.size()] == '/')
            return root.size() + 1;
    }
    return std::string_view::npos;
}

// rel from the tree's folder without following any link: -1 with ELOOP where one is on the way,
// ENOSYS (or what a filter gives for it) where the kernel has no such call.
int openNoLinks(int rootFd, const std::string& rel, int flags)
{
    struct open_how how = {};
    how.flags = uint64_t(flags);
    // RESOLVE_BENEATH also fails with EXDEV when the path would leave the tree's folder, for
    // instance through "..".
    how.resolve = RESOLVE_NO_SYMLINKS | RESOLVE_BENEATH;
    return int(syscall(SYS_openat2, rootFd, rel.c_str(), &how, sizeof how));
}

// rel name by name, each link judged by the rule.
int openByNames(int rootFd, const std::string& rel, int flags, PosixFile_Status* refused)
{
    int dir = rootFd;
    size_t at = 0;
    for (;;) {
        const size_t slash = rel.find('/', at);
        const bool last = slash == std::string::npos;
        const std::string name = rel.substr(at, last ? std::string::npos : slash - at);
        // An empty name comes from a doubled or final slash and stays in the same folder. Folders
        // on the way need only a path handle; the caller's flags apply to the last name alone.
        const int fd = name.empty() ? dup(dir)
                                    : PosixLink_openAt(dir, name.c_str(),
                                                       last ? flags : O_PATH | O_DIRECTORY | O_CLOEXEC, refused);
        const int err = errno;
        // Each intermediate handle is closed once the next name has been opened from it, but
        // rootFd belongs to the Tree and must stay open. The errno of the open is kept across
        // close for the caller.
        if (dir != rootFd)
            close(dir);
        errno = err;
        if (fd < 0 || last)
            return fd;
        dir = fd;
        at = slash + 1;
    }
}
} // namespace

void PosixLinkTree_set(const std::string& asWritten, const std::string& mapped)
{
    std::shared_ptr<Tree> tree;
    if (!asWritten.empty() || !mapped.empty()) {
        tree = std::make_shared<Tree>();
        tree->roots[0] = trimmed(asWritten);
        tree->roots[1] = trimmed(mapped);
        // The folder as named, following what leads to it: the user's choice.
        for (const std::string& root : tree->roots)
            if (tree->fd < 0 && !root.empty())
                tree->fd = open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    }
    // The folder was opened before taking the lock, so a slow open does not hold up threads
    // calling current().
    std::lock_guard<std::mutex> hold(g_lock);
    g_tree = std::move(tree);
}

size_t PosixLinkTree_below(std::string_view hostPath)
{
    std::shared_ptr<const Tree> tree = current();
    return tree && tree->fd >= 0 ? belowRoot(*tree, hostPath) : std::string_view::npos;
}

int PosixLinkTree_open(const std::string& hostPath, int flags, PosixFile_Status* refused)
{
    *refused = {};
    // This local reference keeps tree->fd open until the call returns, even if another tree is set
    // meanwhile.
    std::shared_ptr<const Tree> tree = current();
    const size_t at = tree && tree->fd >= 0 ? belowRoot(*tree, hostPath) : std::string_view::npos;
    if (at == std::string_view::npos)
        return open(hostPath.c_str(), flags | O_CLOEXEC);
    const std::string rel = hostPath.substr(at);
    // The held handle is O_PATH and cannot be read from, so the folder is opened again through "."
    // with the caller's flags.
    if (rel.empty())
        return openat(tree->fd, ".", flags | O_CLOEXEC);
    if (PosixLink_policy() == PosixLink_Always)
        return openat(tree->fd, rel.c_str(), flags | O_CLOEXEC);
    const int fd = openNoLinks(tree->fd, rel, flags | O_CLOEXEC);
    // Only these errors lead to the walk by names; others, such as ENOENT, are final answers.
    if (fd >= 0 || (errno != ELOOP && errno != ENOSYS && errno != EPERM && errno != EXDEV))
        return fd;
    return openByNames(tree->fd, rel, flags | O_CLOEXEC, refused);
}
