// The POSIX journal store. Every use of the journal starts from the state folder opened by the
// safe walk (PosixSafeFolder.h); from lock to unlock that folder is held, and the lock, the
// appends, the reads and the prune's replace all name their file in it, so nothing is resolved
// by path again between the check and the use. Outside a lock (a listing of the journal, an
// undo's read) each use walks afresh.
//
// The lock waits at most ten seconds: a run of ours holds it only for one append or one prune,
// so a longer wait means a process that hangs, and the rewrite that needed the note is better
// refused with that reason than left waiting for ever.
#include "platform/posix/PosixJournalStore.h"

#include "platform/posix/PosixErrnoText.h"
#include "platform/posix/PosixFileRewrite.h"
#include "platform/posix/PosixFileWriteSteps.h"
#include "platform/posix/PosixSafeFolder.h"
#include "text/TextCatalogue.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {
constexpr size_t kReadCap = size_t(1) << 31;
constexpr char kTempKeyName[] = "temp.key";

std::string home()
{
    if (const char* h = std::getenv("HOME"); h && *h)
        return h;
    const passwd* pw = getpwuid(geteuid());
    return pw && pw->pw_dir ? pw->pw_dir : "/";
}

// With what to do when the folder refused is another user's: the environment of the user who ran
// sudo -E or su without - still names that user's folders.
std::string refusal(const PosixSafe_Folder& f)
{
    if (!f.foreign)
        return f.why;
    return TextCatalogue_fill(TEXT_T("%s; the environment names another user's folders (sudo -E and su without - "
                                     "keep that user's XDG_STATE_HOME and HOME): set XDG_STATE_HOME to a folder of "
                                     "your own, or use sudo -i or su -"),
                              {f.why});
}

// One write may take only part of the bytes, so the rest is offered again until none is left. On
// failure, bytes already written stay in the file.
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

// length bytes of fd from offset, fewer at its end.
bool readAt(int fd, uint64_t offset, size_t length, std::vector<uint8_t>* bytes)
{
    struct stat st;
    if (fstat(fd, &st) != 0)
        return false;
    if (uint64_t(st.st_size) <= offset)
        return true;
    bytes->resize(size_t(std::min<uint64_t>(uint64_t(st.st_size) - offset, length)));
    size_t done = 0;
    bool ok = true;
    while (ok && done < bytes->size()) {
        ssize_t n = pread(fd, bytes->data() + done, bytes->size() - done, off_t(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        done += ok ? size_t(n) : 0;
    }
    bytes->resize(done);
    if (!ok && errno == 0)
        errno = EIO;
    return ok;
}

struct Store final : Journal_Store {
    int lockFd = -1;
    PosixSafe_Folder held; // the state folder, from lock to unlock

    std::string where() override { return PosixJournal_folder() + "/journal"; }

    // The state folder: the one held while locked, else one checked now into *fresh. True with -1
    // where it is missing and make is false.
    bool folder(bool make, PosixSafe_Folder* fresh, int* fd, std::string* why)
    {
        if (held.fd >= 0) {
            *fd = held.fd;
            return true;
        }
        *fresh = PosixSafe_openFolder(PosixJournal_folder(), make);
        *fd = fresh->fd;
        if (fresh->result == PosixSafe_Refused)
            *why = refusal(*fresh);
        return fresh->result != PosixSafe_Refused;
    }
    int open(int dir, const char* name, int flags, bool* created, std::string* why)
    {
        return PosixSafe_openFile(dir, PosixJournal_folder(), name, flags, created, why);
    }
    // The journal for reading: -1 with why empty where there is none. A folder checked afresh
    // has its lock file checked too, as the lock would: a planted one is refused either way.
    int openForReading(PosixSafe_Folder* fresh, std::string* why)
    {
        int dir;
        if (!folder(false, fresh, &dir, why))
            return -1;
        why->clear();
        if (dir < 0 || (dir == fresh->fd && !filesTrusted(dir, why)))
            return -1;
        return open(dir, "journal", O_RDONLY, nullptr, why);
    }

    bool usable(std::string* why) override
    {
        PosixSafe_Folder fresh;
        int dir;
        if (!folder(false, &fresh, &dir, why))
            return false;
        if (dir < 0) {
            *why = fresh.cannotMake;
            return why->empty();
        }
        if (faccessat(dir, ".", W_OK | X_OK, AT_EACCESS) != 0) {
            *why =
                TextCatalogue_fill(TEXT_T("cannot write into %s: %s"), {PosixJournal_folder(), PosixErrno_text(errno)});
            return false;
        }
        return filesTrusted(dir, why);
    }
    // The journal and its lock file, where they are there, pass the checks.
    bool filesTrusted(int dir, std::string* why)
    {
        for (const char* name : {"journal", "journal.lock"}) {
            int fd = open(dir, name, O_RDONLY, nullptr, why);
            if (fd >= 0)
                close(fd);
            else if (!why->empty())
                return false;
        }
        return true;
    }
    bool lock(std::string* why) override
    {
        held = PosixSafe_openFolder(PosixJournal_folder(), true);
        if (held.result != PosixSafe_Ok) {
            *why = refusal(held);
            held = PosixSafe_Folder();
            return false;
        }
        // A journal that would be refused is refused before the lock file is made beside it.
        if (!filesTrusted(held.fd, why) ||
            (lockFd = open(held.fd, "journal.lock", O_RDWR | O_CREAT, nullptr, why)) < 0) {
            held = PosixSafe_Folder();
            return false;
        }
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (flock(lockFd, LOCK_EX | LOCK_NB) != 0) {
            if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() > deadline) {
                *why =
                    TextCatalogue_fill(TEXT_T("%s/journal.lock is held by another process"), {PosixJournal_folder()});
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
        held = PosixSafe_Folder();
    }
    bool read(std::vector<uint8_t>* bytes, std::string* why) override
    {
        bytes->clear();
        PosixSafe_Folder fresh;
        int fd = openForReading(&fresh, why);
        if (fd < 0)
            return why->empty();
        struct stat st;
        bool ok = fstat(fd, &st) == 0;
        if (ok && uint64_t(st.st_size) > kReadCap)
            *why = TextCatalogue_fill(TEXT_T("%s is larger than %s MiB"), {where(), std::to_string(kReadCap >> 20)});
        else if (!ok || !readAt(fd, 0, kReadCap, bytes))
            *why = TextCatalogue_fill(TEXT_T("cannot read %s: %s"), {where(), PosixErrno_text(errno)});
        close(fd);
        return why->empty();
    }
    bool readPart(uint64_t offset, size_t length, std::vector<uint8_t>* bytes, std::string* why) override
    {
        bytes->clear();
        PosixSafe_Folder fresh;
        int fd = openForReading(&fresh, why);
        if (fd < 0)
            return why->empty();
        bool ok = readAt(fd, offset, length, bytes);
        if (!ok)
            *why = TextCatalogue_fill(TEXT_T("cannot read %s: %s"), {where(), PosixErrno_text(errno)});
        close(fd);
        return ok;
    }
    uint64_t size() override
    {
        PosixSafe_Folder fresh;
        std::string why;
        int fd = openForReading(&fresh, &why);
        struct stat st;
        bool ok = fd >= 0 && fstat(fd, &st) == 0;
        if (fd >= 0)
            close(fd);
        return ok ? uint64_t(st.st_size) : 0;
    }
    // A new journal is flushed into its folder before its first note counts, as each folder the
    // walk made was into its parent: after a power cut the note is there, or the rewrite was not.
    bool append(const std::vector<uint8_t>& bytes, std::string* why) override
    {
        PosixSafe_Folder fresh;
        int dir;
        if (!folder(true, &fresh, &dir, why))
            return false;
        bool created = false;
        int fd = open(dir, "journal", O_WRONLY | O_APPEND | O_CREAT, &created, why);
        if (fd < 0)
            return false;
        bool ok = writeAll(fd, bytes.data(), bytes.size()) && fdatasync(fd) == 0;
        if (!ok)
            *why = TextCatalogue_fill(TEXT_T("cannot write %s: %s"), {where(), PosixErrno_text(errno)});
        close(fd);
        if (ok && created && PosixFile_writeSteps().fsync(dir) != 0) {
            *why = TextCatalogue_fill(TEXT_T("cannot flush %s: %s"), {PosixJournal_folder(), PosixErrno_text(errno)});
            ok = false;
        }
        return ok;
    }
    bool replace(const std::vector<uint8_t>& bytes, std::string* why) override
    {
        return replaceByPieces(
            [&](std::vector<uint8_t>* piece, bool* done) {
                *piece = bytes;
                *done = true;
                return true;
            },
            why);
    }
    // The durable rewrite's steps in the held folder, with the image written beside in pieces.
    bool replaceByPieces(const std::function<bool(std::vector<uint8_t>* piece, bool* done)>& next,
                         std::string* why) override
    {
        PosixSafe_Folder fresh;
        int fd;
        if (!folder(false, &fresh, &fd, why))
            return false;
        auto dir = std::make_shared<PosixFile_Folder>();
        dir->path = PosixJournal_folder();
        dir->fd = fd < 0 ? -1 : fcntl(fd, F_DUPFD_CLOEXEC, 0);
        dir->readable = true;
        if (dir->fd < 0) {
            *why =
                TextCatalogue_fill(TEXT_T("cannot open %s: %s"), {dir->path, PosixErrno_text(fd < 0 ? ENOENT : errno)});
            return false;
        }
        PosixFile_Rewrite rw;
        PosixFile_Status s = PosixFile_prepareRewriteAt(dir, "journal", &rw);
        if (s.result == PosixFile_Ok) {
            if (std::string untrusted = PosixSafe_untrusted(rw.old, rw.target); !untrusted.empty())
                s = PosixFile_refusal(PosixFile_Permission, untrusted);
        }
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

// The key, read from the state folder dir, or made there: 32 random bytes, flushed with their
// name before any temporary file is named by them. A key file that is not whole can only be
// one whose making a crash cut short before that flush, which named nothing: it is made again.
// One others may read is no secret and is not used.
bool keyIn(int dir, PosixFile_TempKey* key)
{
    std::string why;
    int fd = PosixSafe_openFile(dir, PosixJournal_folder(), kTempKeyName, O_RDWR | O_CREAT, nullptr, &why);
    if (fd < 0)
        return false;
    struct stat st;
    bool ok = fstat(fd, &st) == 0 && (st.st_mode & 077) == 0;
    if (ok && uint64_t(st.st_size) == key->size()) {
        ok = pread(fd, key->data(), key->size(), 0) == ssize_t(key->size());
    } else if (ok) {
        ok = getrandom(key->data(), key->size(), 0) == ssize_t(key->size()) && ftruncate(fd, 0) == 0 &&
             writeAll(fd, key->data(), key->size()) && PosixFile_writeSteps().fsync(fd) == 0 &&
             PosixFile_writeSteps().fsync(dir) == 0;
    }
    close(fd);
    return ok;
}
} // namespace

bool PosixJournal_tempKey(PosixFile_TempKey* key)
{
    if (Journal_limit() == 0)
        return false; // the journal turned off: its state folder is not ours to make
    if (g_store.held.fd >= 0)
        return keyIn(g_store.held.fd, key); // asked from within our own lock (the prune's replace)
    std::string why;
    if (!g_store.lock(&why))
        return false;
    const bool ok = keyIn(g_store.held.fd, key);
    g_store.unlock();
    return ok;
}

Journal_Store* PosixJournal_store() { return &g_store; }

std::string PosixJournal_folder()
{
    // Read afresh on each call. With /s the folder is /s/pathmend; unset or empty falls back to
    // the home folder.
    const char* state = std::getenv("XDG_STATE_HOME");
    // XDG: a relative path is invalid and to be ignored.
    std::string base = state && state[0] == '/' ? std::string(state) : home() + "/.local/state";
    return base + "/pathmend";
}
