// Creation and removal of our temporary files, with the lock that tells a live one.
#include "platform/posix/PosixFileTemp.h"

#include "text/TextAscii.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr char kPrefix[] = ".pathmend-";
constexpr size_t kPrefixLen = sizeof kPrefix - 1, kRandomLen = 6;

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

void removeIfStale(int dir, const char* name)
{
    int fd = openat(dir, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat held, named;
    if (fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        fstatat(dir, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && sameFile(held, named))
        unlinkat(dir, name, 0);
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

PosixFile_Status PosixFile_createTemp(const std::string& folder, int* fd, std::string* path, struct stat* made)
{
    for (int attempt = 0; attempt < 8; ++attempt) {
        std::string name = folder + "/" + kPrefix + std::string(kRandomLen, 'X');
        int f = mkostemp(name.data(), O_CLOEXEC);
        if (f < 0)
            return PosixFile_failure(errno, "create a temporary file in " + folder);
        struct stat held, named;
        if (flock(f, LOCK_EX) == 0 && fstat(f, &held) == 0 && stat(name.c_str(), &named) == 0 && sameFile(held, named)) {
            *fd = f;
            *path = name;
            *made = held;
            return {};
        }
        close(f); // removed by another run before we held it: its name is free again
    }
    return PosixFile_failure(EAGAIN, "create a temporary file in " + folder);
}

void PosixFile_removeStaleTemps(const std::string& folder)
{
    DIR* d = opendir(folder.c_str());
    if (!d)
        return;
    while (dirent* e = readdir(d))
        if (PosixFile_isTempName(e->d_name))
            removeIfStale(dirfd(d), e->d_name);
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
