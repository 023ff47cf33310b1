// The journaled rewrite and the undo's shortcut files. The undo reads a shortcut, compares it
// with the batch's digest and rewrites it: the rewrite expects the very file that was read, so
// an edit made between the two is refused as a change by another program.
#include "platform/posix/PosixJournalFiles.h"

#include "journal/JournalWrite.h"
#include "platform/posix/PosixFileRewrite.h"
#include "platform/posix/PosixFileRead.h"
#include "platform/posix/PosixFs.h"
#include "platform/posix/PosixJournalStore.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {
// Replaces a shortcut only after its old bytes have been offered to the journal.
// PosixJournal_rewrite prepares the rewrite, reads the old image through the descriptor that
// preparation opened, notes it and then commits; a failed step returns before the commit. For a
// group, notes can be held back, and PosixJournal_commitGroup supplies the flush. The undo enters
// through Files, where read must come before rewrite on the same path, as it records the identity
// that rewrite expects.
bool readHeld(const PosixFile_Rewrite& rw, std::vector<uint8_t>* out)
{
    out->resize(size_t(rw.old.st_size));
    size_t done = 0;
    while (done < out->size()) {
        ssize_t n = pread(rw.fd, out->data() + done, out->size() - done, off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        // Zero means the file ended before its recorded size: with 100 bytes recorded and 60
        // present, the second pread returns 0 and the short image is refused.
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}

PosixFile_Status notJournaled(const std::string& why)
{
    return PosixFile_refusal(PosixFile_NotJournaled, "the journal did not take the old image: " + why);
}

std::string whyOf(const PosixFile_Status& s)
{
    const char* reason = PosixFile_reasonText(s.reason);
    return *reason ? s.message + " (" + reason + ")" : s.message;
}

struct Files final : Journal_Files {
    std::string readPath;
    PosixFile_Identity readIdentity;

    bool read(const std::string& path, std::vector<uint8_t>* bytes, std::string* why) override
    {
        char host[4096];
        // Cleared before anything can fail, so a failed read leaves no earlier path that rewrite
        // would accept.
        readPath.clear();
        if (!PosixFs_toHostPath(path.c_str(), host, sizeof host)) {
            *why = "the path maps onto no drive or file";
            return false;
        }
        PosixFile_Status s = PosixFile_readWhole(host, bytes, PosixFile_DefaultReadCap, &readIdentity);
        if (s.result != PosixFile_Ok) {
            *why = whyOf(s);
            return false;
        }
        readPath = path;
        return true;
    }
    bool rewrite(const std::string& path, const std::vector<uint8_t>& image, std::string* why) override
    {
        char host[4096];
        // The path is compared as text, so another spelling of the same file is refused as well.
        if (path != readPath || !PosixFs_toHostPath(path.c_str(), host, sizeof host)) {
            *why = "the shortcut was not read first";
            return false;
        }
        // One read allows one rewrite: the path is forgotten before the attempt, and even a failed
        // rewrite needs a new read.
        readPath.clear();
        PosixFile_Status s = PosixJournal_rewrite(path, host, &readIdentity, image.data(), image.size(), false);
        if (s.result != PosixFile_Ok)
            *why = whyOf(s);
        return s.result == PosixFile_Ok;
    }
};

Files g_files;
} // namespace

PosixFile_Status PosixJournal_prepareWithOld(const char* hostPath, const PosixFile_Identity* expected,
                                             PosixFile_Rewrite* rw, std::vector<uint8_t>* old)
{
    PosixFile_Status st = PosixFile_prepareRewrite(hostPath, expected, rw);
    if (st.result == PosixFile_Ok && !readHeld(*rw, old))
        return PosixFile_failure(errno ? errno : EIO, "read " + rw->target);
    return st;
}

PosixFile_Status PosixJournal_note(const std::string& winPath, const std::vector<uint8_t>& old, const uint8_t* data,
                                   size_t size, bool held)
{
    std::string why;
    // Holding is switched on for this one note and off again straight after, so a later note is
    // not held by accident; a held one waits for Journal_flushHeldNotes.
    Journal_holdNotes(held);
    bool noted = Journal_noteRewrite(winPath, old, data, size, &why);
    Journal_holdNotes(false);
    return noted ? PosixFile_Status() : notJournaled(why);
}

PosixFile_Status PosixJournal_rewrite(const std::string& winPath, const char* hostPath,
                                      const PosixFile_Identity* expected, const uint8_t* data, size_t size,
                                      bool checkOnly)
{
    PosixFile_Rewrite rw;
    // A check stops after preparation: the old image is not read, the journal gets no note and
    // data is not touched.
    if (checkOnly)
        return PosixFile_prepareRewrite(hostPath, expected, &rw);
    std::vector<uint8_t> old;
    PosixFile_Status st = PosixJournal_prepareWithOld(hostPath, expected, &rw, &old);
    if (st.result == PosixFile_Ok)
        st = PosixJournal_note(winPath, old, data, size, false);
    return st.result == PosixFile_Ok ? PosixFile_commitRewrite(&rw, data, size) : st;
}

std::vector<PosixFile_Status> PosixJournal_commitGroup(PosixFile_RewriteGroup* group)
{
    // The flush is passed as a callback, so the group commit chooses its moment and learns from
    // the returned status whether the journal took the notes.
    return PosixFile_commitGroup(group, [] {
        std::string why;
        return Journal_flushHeldNotes(&why) ? PosixFile_Status() : notJournaled(why);
    });
}

Journal_Files* PosixJournal_files() { return &g_files; }

void PosixJournal_install()
{
    Journal_install(PosixJournal_store(), &g_files);
    uint64_t limit;
    // The parsed limit is not used here; the call is made for its verdict, and a bad size prints a
    // message without stopping the start.
    if (!Journal_parseLimit(std::getenv("PATHMEND_JOURNAL_LIMIT"), &limit))
        std::fprintf(stderr, "PATHMEND_JOURNAL_LIMIT: not a size (bytes, or with K, M or G); the journal keeps to 32M\n");
}
