// The POSIX journal store. The lock waits at most ten seconds: a run of ours holds it only for
// one append or one prune, so a longer wait means a process that hangs, and the rewrite that
// needed the note is better refused with that reason than left waiting for ever.
#include "platform/posix/PosixJournalStore.h"

#include "platform/posix/PosixFileRewrite.h"
#include "platform/posix/PosixFileRead.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {
std::string home()
{
    if (const char* h = std::getenv("HOME"); h && *h)
        return h;
    const passwd* pw = getpwuid(getuid());
    return pw && pw->pw_dir ? pw->pw_dir : "/";
}

// mkdir -p with 0700 for what it makes.
bool makeFolders(const std::string& folder, std::string* why)
{
    for (size_t at = 1; at <= folder.size(); ++at) {
        if (at != folder.size() && folder[at] != '/')
            continue;
        std::string part = folder.substr(0, at);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            *why = "cannot make " + part + ": " + std::strerror(errno);
            return false;
        }
    }
    return true;
}

bool writeAll(int fd, const uint8_t* data, size_t size)
{
    while (size > 0) {
        ssize_t n = write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

struct Store final : Journal_Store {
    int lockFd = -1;

    std::string file() { return PosixJournal_folder() + "/journal"; }
    std::string where() override { return file(); }

    bool lock(std::string* why) override
    {
        std::string folder = PosixJournal_folder();
        if (!makeFolders(folder, why))
            return false;
        std::string path = folder + "/journal.lock";
        lockFd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (lockFd < 0) {
            *why = "cannot open " + path + ": " + std::strerror(errno);
            return false;
        }
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (flock(lockFd, LOCK_EX | LOCK_NB) != 0) {
            if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() > deadline) {
                *why = path + " is held by another process";
                unlock();
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }
    void unlock() override
    {
        if (lockFd >= 0)
            close(lockFd);
        lockFd = -1;
    }
    bool read(std::vector<uint8_t>* bytes, std::string* why) override
    {
        bytes->clear();
        std::string path = file();
        struct stat st;
        if (stat(path.c_str(), &st) != 0 && errno == ENOENT)
            return true;
        PosixFile_Status s = PosixFile_readWhole(path.c_str(), bytes, size_t(1) << 31);
        if (s.result != PosixFile_Ok)
            *why = path + ": " + s.message;
        return s.result == PosixFile_Ok;
    }
    bool readPart(uint64_t offset, size_t length, std::vector<uint8_t>* bytes, std::string* why) override
    {
        bytes->clear();
        const std::string path = file();
        int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            if (errno == ENOENT)
                return true;
            *why = path + ": " + std::strerror(errno);
            return false;
        }
        struct stat st;
        bool ok = fstat(fd, &st) == 0;
        if (ok && uint64_t(st.st_size) > offset) {
            bytes->resize(size_t(std::min<uint64_t>(uint64_t(st.st_size) - offset, length)));
            size_t done = 0;
            while (ok && done < bytes->size()) {
                ssize_t n = pread(fd, bytes->data() + done, bytes->size() - done, off_t(offset + done));
                if (n < 0 && errno == EINTR)
                    continue;
                ok = n > 0;
                done += ok ? size_t(n) : 0;
            }
            bytes->resize(done);
        }
        if (!ok)
            *why = path + ": " + std::strerror(errno ? errno : EIO);
        close(fd);
        return ok;
    }
    uint64_t size() override
    {
        struct stat st;
        return stat(file().c_str(), &st) == 0 ? uint64_t(st.st_size) : 0;
    }
    bool append(const std::vector<uint8_t>& bytes, std::string* why) override
    {
        std::string path = file();
        if (!makeFolders(PosixJournal_folder(), why))
            return false;
        bool existed = access(path.c_str(), F_OK) == 0;
        int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
        bool ok = fd >= 0 && writeAll(fd, bytes.data(), bytes.size()) && fdatasync(fd) == 0;
        if (!ok)
            *why = "cannot write " + path + ": " + std::strerror(errno);
        if (fd >= 0)
            close(fd);
        if (ok && !existed) {
            int dir = open(PosixJournal_folder().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (dir >= 0) {
                fsync(dir);
                close(dir);
            }
        }
        return ok;
    }
    bool replace(const std::vector<uint8_t>& bytes, std::string* why) override
    {
        PosixFile_Status s = PosixFile_writeDurably(file().c_str(), bytes.data(), bytes.size());
        if (s.result != PosixFile_Ok)
            *why = s.message;
        return s.result == PosixFile_Ok;
    }
    // The durable rewrite's steps, with the image written beside in pieces.
    bool replaceByPieces(const std::function<bool(std::vector<uint8_t>* piece, bool* done)>& next,
                         std::string* why) override
    {
        PosixFile_Rewrite rw;
        PosixFile_Status s = PosixFile_prepareRewrite(file().c_str(), nullptr, &rw);
        if (s.result == PosixFile_Ok)
            s = PosixFile_createBeside(&rw);
        if (s.result == PosixFile_Ok)
            s = PosixFile_fillBeside(&rw, nullptr, 0);
        std::vector<uint8_t> piece;
        for (bool done = false; s.result == PosixFile_Ok && !done;) {
            piece.clear();
            if (!next(&piece, &done)) {
                s = PosixFile_dropBeside(&rw, {});
                if (s.result != PosixFile_Ok)
                    *why = s.message;
                return false;
            }
            s = PosixFile_addBeside(&rw, piece.data(), piece.size());
        }
        if (s.result == PosixFile_Ok)
            s = PosixFile_flushBeside(&rw);
        if (s.result == PosixFile_Ok)
            s = PosixFile_replaceByBeside(&rw);
        if (s.result == PosixFile_Ok)
            PosixFile_flushFolder(rw); // a prune's rename lost to a power cut leaves the whole journal
        if (s.result != PosixFile_Ok)
            *why = s.message;
        return s.result == PosixFile_Ok;
    }
};

Store g_store;
} // namespace

Journal_Store* PosixJournal_store() { return &g_store; }

std::string PosixJournal_folder()
{
    const char* state = std::getenv("XDG_STATE_HOME");
    // XDG: a relative path is invalid and to be ignored.
    std::string base = state && state[0] == '/' ? std::string(state) : home() + "/.local/state";
    return base + "/pathmend";
}
