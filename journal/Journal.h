// The journal as the program reads it: batches in the order they were begun, each with the
// rewrites it noted before making them and, once it ended, how it ended. A batch is one fix (from
// the dialog or pathmend-cli) or one undo; a fix appears in the journal only once it noted its
// first rewrite, an undo always (an undo that found nothing to restore still closes its fix).
// A batch without an end record was killed, or lost its power, or was written by a version of
// ours before end records: the journal cannot tell those apart, and says so.
#pragma once
#include "journal/JournalSha256.h"

#include <cstdint>
#include <string>
#include <vector>

enum Journal_Kind : uint8_t { Journal_Fix = 1, Journal_Undo = 2 };

// Texts in the active code page.
struct Journal_BatchInfo {
    Journal_Kind kind = Journal_Fix;
    uint64_t undoes = 0; // for an undo: the batch it undoes
    std::string folder, before, after;
    std::string options; // as the user gave them ("subfolders", "dialog"...)
};

// Which file a rewrite made (the new file a rename put in the old one's place), as the host
// knows it: on POSIX the device and inode. Unknown where the host cannot tell (a shell that
// writes for us, the Windows host) and in journals written before it was noted. The undo
// compares the file's number only: the volume's may change at the next mount (JournalUndo.cpp).
struct Journal_FileId {
    bool known = false;
    uint64_t volume = 0, file = 0;
    bool operator==(const Journal_FileId&) const = default;
};

// How a batch ended, from its end record. For a fix, rewritten counts the shortcuts whose new
// image was really put in place and failed the shortcuts it reported unopenable; for an undo, the
// shortcuts restored and those it could not restore. complete: the batch went through all it
// set out to do (no raise cut it short).
struct Journal_End {
    bool recorded = false; // false: no end record (see above)
    uint64_t rewritten = 0, failed = 0;
    bool complete = false;
};

struct Journal_Entry {
    std::string path;
    bool pathSpelled = true; // false: the path has no spelling in the active code page (kept in UTF-8)
    std::vector<uint8_t> oldImage;
    bool newKnown = false; // the new image's digest is known (it always is but on a shell that writes for us)
    Journal_Digest newDigest{};
    Journal_FileId written; // the file the rewrite made (for one in place, the file itself)
    // Rewritten in place (the file kept, its bytes overwritten): a kill can leave it half-written,
    // which is told from the old and new images (JournalTorn.h), so the note keeps the new one.
    bool inPlace = false;
    std::vector<uint8_t> newImage; // only for one in place
};

struct Journal_Batch {
    uint64_t id = 0;
    int64_t time = 0; // seconds since 1970, UTC
    Journal_BatchInfo info;
    std::vector<Journal_Entry> entries;
    Journal_End end;
    uint64_t bytes = 0; // its records' size in the journal
    // A later undo of it ended complete and with nothing it failed to restore, so nothing of this
    // batch is left in place; a killed or partly failed undo leaves it open.
    bool undone = false;
};

struct Journal_Contents {
    std::vector<Journal_Batch> batches;
    size_t damagedBytes = 0;
    std::vector<uint64_t> pruned; // ids of batches the prune dropped (the latest Journal_PrunedKept)
};
// How many dropped ids the journal remembers: enough to name every batch of years of use.
enum { Journal_PrunedKept = 4096 };
// The ids of a pruned record, appended to ids; false when it is none or damaged.
struct Journal_RawRecord;
bool Journal_readPruned(const Journal_RawRecord& r, std::vector<uint64_t>* ids);

// Reads the installed store's journal; false with why when it cannot be read.
bool Journal_load(Journal_Contents* out, std::string* why);
// The same over a journal's bytes.
void Journal_parse(const std::vector<uint8_t>& bytes, Journal_Contents* out);
