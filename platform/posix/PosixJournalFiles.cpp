// The journaled rewrite and the undo's shortcut files. The undo reads a shortcut through its
// batch's folder, compares it with the batch's digest and rewrites it where it was reached: the
// rewrite expects the very file that was read (its identity), so an edit made between the two,
// or another file put in its place, is refused as a change by another program.
#include "platform/posix/PosixJournalFiles.h"

#include "journal/JournalWrite.h"
#include "platform/posix/PosixFileRewrite.h"
#include "platform/posix/PosixJournalReach.h"
#include "platform/posix/PosixJournalStore.h"
#include "text/CodePage.h"
#include "text/TextCatalogue.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {
// Fills out with the old file through the descriptor the rewrite holds, not by its path, which
// could name another file by now. pread may return less than asked: for 700 bytes, a first read of
// 500 is followed by one at offset 500. A file that ends before its recorded size fails; an empty
// one succeeds without a read.
bool readHeld(const PosixFile_Rewrite& rw, std::vector<uint8_t>* out)
{
    out->resize(size_t(rw.old.st_size));
    size_t done = 0;
    while (done < out->size()) {
        ssize_t n = pread(rw.fd, out->data() + done, out->size() - done, off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}

// Turns the journal's refusal into a file status, so that it stops a rewrite just as a failed file
// operation does.
PosixFile_Status notJournaled(const std::string& why)
{
    return PosixFile_refusal(PosixFile_NotJournaled,
                             TextCatalogue_fill(TEXT_T("the journal did not take the old image: %s"), {why}));
}

// The reason text is empty for some statuses; then the message stands without brackets.
std::string whyOf(const PosixFile_Status& s)
{
    const char* reason = PosixFile_reasonText(s.reason);
    return *reason ? s.message + " (" + TextCatalogue_text(reason) + ")" : s.message;
}

// Device and inode together identify a file whatever its name.
Journal_FileId madeId(const struct stat& made) { return {true, uint64_t(made.st_dev), uint64_t(made.st_ino)}; }

// Keeps the last shortcut read, so the undo must call read and then rewrite for one path before it
// reads the next: after reading A and then B, a rewrite of A is refused.
struct Files final : Journal_Files {
    std::string readPath;
    PosixJournal_Reached reached;

    Journal_ReadResult read(const std::string& folder, const std::string& path, std::vector<uint8_t>* bytes,
                            Journal_FileId* id, std::string* why) override
    {
        // Cleared before the attempt, so that a failed read leaves nothing an earlier read could
        // lend to rewrite.
        readPath.clear();
        Journal_ReadResult r = PosixJournal_reach(folder, path, bytes, &reached, why);
        if (r != Journal_ReadDone)
            return r;
        *id = {true, uint64_t(reached.identity.dev), uint64_t(reached.identity.ino)};
        readPath = path;
        return r;
    }
    bool rewrite(const std::string& path, const std::vector<uint8_t>& image, Journal_FileId* written,
                 std::string* why) override
    {
        if (path != readPath) {
            *why = TEXT_T("the shortcut was not read first");
            return false;
        }
        // One read allows one rewrite, whether it succeeds or not; the next needs fresh bytes and
        // a fresh identity.
        readPath.clear();
        PosixFile_Status s = PosixJournal_rewrite(path, reached.hostPath.c_str(), &reached.identity, image.data(),
                                                  image.size(), false, written);
        if (s.result != PosixFile_Ok)
            *why = whyOf(s);
        return s.result == PosixFile_Ok;
    }
};

Files g_files;
} // namespace

// The checks shared by single and grouped rewrites. With the journal off, a rewrite by rename may
// still go ahead, but one in place is refused, because it overwrites the only copy of the old
// bytes.
PosixFile_Status PosixJournal_prepare(const char* hostPath, const PosixFile_Identity* expected, PosixFile_Rewrite* rw)
{
    rw->inPlaceAllowed = true; // its note can recover a rewrite in place
    PosixFile_Status st = PosixFile_prepareRewrite(hostPath, expected, rw);
    if (st.result == PosixFile_Ok && rw->inPlace && !Journal_keepsNotes())
        return PosixFile_refusal(PosixFile_NotJournaled,
                                 TextCatalogue_fill(TEXT_T("%s can only be rewritten in place (%s), which the "
                                                           "journal, turned off, could not recover"),
                                                    {rw->target, rw->inPlaceWhy}));
    return st;
}

PosixFile_Status PosixJournal_prepareWithOld(const char* hostPath, const PosixFile_Identity* expected,
                                             PosixFile_Rewrite* rw, std::vector<uint8_t>* old)
{
    PosixFile_Status st = PosixJournal_prepare(hostPath, expected, rw);
    if (st.result == PosixFile_Ok && !readHeld(*rw, old))
        return PosixFile_failure(errno ? errno : EIO, "read " + rw->target);
    if (st.result == PosixFile_Ok && rw->inPlace)
        rw->oldImage = *old; // what a failed write in place puts back
    return st;
}

PosixFile_Status PosixJournal_note(const std::string& winPath, const std::vector<uint8_t>& old, const uint8_t* data,
                                   size_t size, bool held, const PosixFile_Rewrite& rw)
{
    std::string why;
    // The hold is a switch in the journal itself, so it is set just for this note and turned off
    // again below; otherwise later single notes would wait for a flush that only a group makes.
    Journal_holdNotes(held);
    // The note names the file that will stand at the path afterwards: a rename brings in the
    // temporary file's inode, while a write in place keeps the old one.
    bool noted =
        Journal_noteRewrite(winPath, old, data, size, &why, madeId(rw.inPlace ? rw.old : rw.tempMade), rw.inPlace);
    Journal_holdNotes(false);
    return noted ? PosixFile_Status() : notJournaled(why);
}

// Runs the steps in a fixed order, each only if the one before succeeded. The temporary file is
// created first because the note needs its identity, and the note precedes the bytes because a
// write in place destroys the old image.
PosixFile_Status PosixJournal_rewrite(const std::string& winPath, const char* hostPath,
                                      const PosixFile_Identity* expected, const uint8_t* data, size_t size,
                                      bool checkOnly, Journal_FileId* written)
{
    PosixFile_Rewrite rw;
    if (checkOnly)
        return PosixJournal_prepare(hostPath, expected, &rw);
    std::vector<uint8_t> old;
    PosixFile_Status st = PosixJournal_prepareWithOld(hostPath, expected, &rw, &old);
    if (st.result == PosixFile_Ok)
        st = PosixFile_createBeside(&rw);
    if (st.result == PosixFile_Ok)
        st = PosixJournal_note(winPath, old, data, size, false, rw);
    if (st.result == PosixFile_Ok)
        st = PosixFile_fillBeside(&rw, data, size);
    if (st.result == PosixFile_Ok)
        st = PosixFile_flushBeside(&rw);
    if (st.result == PosixFile_Ok)
        st = PosixFile_replaceByBeside(&rw);
    if (st.result != PosixFile_Ok)
        return st;
    // The new image is already in place here, so the folder's flush does not alter the status
    // returned.
    PosixFile_flushFolder(rw);
    if (written)
        *written = madeId(rw.inPlace ? rw.old : rw.tempMade);
    return st;
}

std::vector<PosixFile_Status> PosixJournal_commitGroup(PosixFile_RewriteGroup* group)
{
    // The callback appends the notes held by PosixJournal_note with held set. If that fails, its
    // status tells the commit that the journal did not take them.
    return PosixFile_commitGroup(group, [] {
        std::string why;
        return Journal_flushHeldNotes(&why) ? PosixFile_Status() : notJournaled(why);
    });
}

Journal_Files* PosixJournal_files() { return &g_files; }

void PosixJournal_install()
{
    Journal_install(PosixJournal_store(), &g_files);
    PosixFile_setTempKeySource(PosixJournal_tempKey);
    uint64_t limit;
    // The value is parsed here only to warn about it; limit itself is not used further.
    if (!Journal_parseLimit(std::getenv("PATHMEND_JOURNAL_LIMIT"), &limit)) {
        const char* text =
            TEXT_T("PATHMEND_JOURNAL_LIMIT: not a size (bytes, or with K, M or G); the journal keeps to 512M");
        char shown[512];
        // If the text cannot be converted to the active code page, the UTF-8 original is printed,
        // so the warning is not lost.
        std::fprintf(stderr, "%s\n", CodePage_fromUtf8(text, shown, sizeof shown) ? shown : text);
    }
}
