// Creation and removal of our temporary files, with the lock that tells a live one.
#include "platform/posix/PosixFileTemp.h"

#include "platform/posix/PosixFileCachedStat.h"

#include "text/TextAscii.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr char kPrefix[] = ".pathmend-";
// sizeof counts the closing zero byte, hence the minus one: 10 characters of prefix and 6 random
// ones make a name of 16.
constexpr size_t kPrefixLen = sizeof kPrefix - 1, kRandomLen = 6;

// A name of our form with six letters or digits from the kernel's random source (the 62^6 names
// make a clash with a live file of another run rare; a clash only costs another try).
std::string randomName()
{
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char bits[kRandomLen] = {};
    // On an error or a short answer std::rand fills all six bytes. Uniqueness does not rest on
    // them: O_EXCL in PosixFile_createTemp turns down a name already taken.
    if (getrandom(bits, sizeof bits, 0) != ssize_t(sizeof bits))
        for (size_t i = 0; i < kRandomLen; ++i)
            bits[i] = static_cast<unsigned char>(std::rand());
    std::string name = kPrefix;
    for (unsigned char b : bits)
        name += kAlphabet[b % 62];
    return name;
}

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Unlinks only while we hold the file's lock and the name still leads to that file: between the
// open and the lock the name may have passed to another writer's new file, which the unlink would
// then take. The close drops the lock.
void removeIfStale(int dir, const char* name)
{
    // Without O_NONBLOCK a FIFO of this name would hold up the open until a writer came;
    // O_NOFOLLOW makes a symlink fail here.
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

PosixFile_Status PosixFile_createTemp(const PosixFile_Folder& folder, int* fd, std::string* name, struct stat* made)
{
    for (int attempt = 0; attempt < 64; ++attempt) {
        std::string n = randomName();
        int f = openat(folder.fd, n.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (f < 0 && errno == EEXIST)
            continue;
        if (f < 0)
            return PosixFile_failure(errno, "create a temporary file in " + folder.path);
        struct stat held, named;
        // This lock waits, since a remover may hold it for a moment. On success the open
        // descriptor, and the lock with it, passes to the caller.
        if (flock(f, LOCK_EX) == 0 && PosixFile_cachedStat(f, &held) == 0 &&
            PosixFile_cachedStatAt(folder.fd, n.c_str(), AT_SYMLINK_NOFOLLOW, &named) == 0 && sameFile(held, named)) {
            *fd = f;
            *name = n;
            *made = held;
            return {};
        }
        close(f); // removed by another run before we held it: its name is free again
    }
    return PosixFile_failure(EAGAIN, "create a temporary file in " + folder.path);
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
        // The folder is noted before its sweep and the mutex let go, so a slow sweep holds up no
        // other folder; a second caller for the same folder may return while the first sweep still
        // runs.
        if (!swept.insert(folder).second)
            return;
    }
    PosixFile_removeStaleTemps(folder);
}
