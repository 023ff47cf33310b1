// Writing the journal ahead of every rewrite. A fix or an undo opens a batch, then each host's
// rewrite notes the shortcut it is about to replace (its path, its old image, the new image's
// digest) once all the rewrite's checks have passed and before the replace: the note is on the
// disk first, so whatever happens to the process afterwards, the old image can be given back.
// Nothing is written for a fix that rewrites nothing, and a dry run never reaches a note; an undo
// is written even when it rewrote nothing, since its end closes the fix it undid. A batch that
// ends as it should writes an end record with what it changed (JournalRecord.h).
//
// A note that cannot be written refuses its rewrite: an undo that could not find the old image
// would be worse than a shortcut left for the next run.
#pragma once
#include "journal/Journal.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Opens the batch that the following notes belong to (one at a time); no file is touched yet.
void Journal_beginBatch(const Journal_BatchInfo& info);
// Closes it with its end record, which says what it changed: end.rewritten and end.failed come
// from the outcomes the caller saw (a rewrite whose note was made but whose replace was refused
// is no change), end.recorded is set here. Prunes the journal to its limit when this batch wrote
// into it. Returns the batch's id, 0 when it wrote nothing.
uint64_t Journal_endBatch(Journal_End end);
// Closes it without an end record, as a kill would: for a batch cut short by a raise.
void Journal_abandonBatch();

// The scope of one batch: ended by end(), else abandoned when the scope is left.
class Journal_BatchScope {
public:
    explicit Journal_BatchScope(const Journal_BatchInfo& info) { Journal_beginBatch(info); }
    ~Journal_BatchScope()
    {
        if (!m_ended)
            Journal_abandonBatch();
    }
    uint64_t end(const Journal_End& end)
    {
        m_ended = true;
        return Journal_endBatch(end);
    }
    Journal_BatchScope(const Journal_BatchScope&) = delete;
    Journal_BatchScope& operator=(const Journal_BatchScope&) = delete;

private:
    bool m_ended = false;
};

// Before a rewrite of path (active code page) from oldImage to newImage, which will put the file
// written in place (unknown where the host cannot tell). True when noted, or when there is
// nothing to note (no batch open, no store, the journal turned off).
bool Journal_noteRewrite(const std::string& path, const std::vector<uint8_t>& oldImage, const uint8_t* newImage,
                         size_t newSize, std::string* why, const Journal_FileId& written = Journal_FileId());
// For a host that groups its rewrites and shares their flushes: while notes are held, each note
// is kept in memory instead of being appended, and Journal_flushHeldNotes appends every kept note
// at once, with one flush, which the host makes before the group's first replace. True when
// there was nothing to write. Notes still held when the batch ends are dropped: the host made no
// replace for them.
void Journal_holdNotes(bool hold);
bool Journal_flushHeldNotes(std::string* why);
// For a host whose shell writes the file itself: the note before, without the new image, and
// the new image's digest once the shell has written it.
bool Journal_noteShellRewrite(const std::string& path, const std::vector<uint8_t>& oldImage, std::string* why);
void Journal_noteShellWritten(const std::string& path, const std::vector<uint8_t>& newImage);

// Drops the oldest batches until the journal is no larger than limit, never the newest one,
// and any damaged bytes; the file is replaced whole. False with why when it could not be done.
bool Journal_prune(uint64_t limit, std::string* why);
