// Undoing a batch of the journal, shared by the dialog and pathmend-cli. Each shortcut the batch
// noted gets its old image back where its file still holds the image the batch wrote (its
// digest matches); one that holds the old image already (a batch cut short before its rename,
// or a rewrite that failed) counts as original; any other content was written by someone else
// since, and is left alone. Entries are visited newest first, so that a file the batch wrote
// twice (two names for one file) passes back through each image it had.
//
// The undo is a batch of its own (kind Journal_Undo), journaled like a fix, so it can be undone
// in turn; the batch it undid is marked as undone and skipped by the default choice.
#pragma once
#include "journal/Journal.h"

#include <cstdint>
#include <string>
#include <vector>

enum Journal_UndoOutcome { Journal_Restored, Journal_AlreadyOriginal, Journal_ChangedSince, Journal_UndoFailed };

struct Journal_UndoItem {
    std::string path;
    Journal_UndoOutcome outcome;
    std::string why; // for a failure: the host's reason
};

struct Journal_UndoResult {
    bool found = false;   // a batch to undo was there
    std::string why;      // why not, when the journal could not be read or has no such batch
    Journal_Batch batch;  // the batch undone (its entries left out)
    uint64_t undoBatch = 0; // the undo's own batch, 0 when it rewrote nothing
    std::vector<Journal_UndoItem> items;
    int restored = 0, original = 0, changedSince = 0, failed = 0;
};

// The newest fix batch not undone yet, or null.
const Journal_Batch* Journal_lastUndoable(const Journal_Contents& journal);
const Journal_Batch* Journal_findBatch(const Journal_Contents& journal, uint64_t id);

// Undoes batch id, 0 for Journal_lastUndoable, through the installed Journal_Files. options is
// recorded in the undo's own batch.
Journal_UndoResult Journal_undo(uint64_t id, const std::string& options);
