// Undoing a batch of the journal, shared by the dialog and pathmend-cli. Each shortcut the batch
// noted gets its old image back where its file still holds the image the batch wrote (its
// digest matches) and is a file our rewrites made (its identity, where the host knows it, is one
// the journal noted a rewrite making with that image, or that this undo made); one that holds
// the old image already (a batch cut short before its rename, or a rewrite that failed) counts
// as original; any other content was written by someone else since, and is left alone. Entries
// are visited newest first, so that a file the batch wrote twice (two names for one file)
// passes back through each image it had.
//
// The undo is confined to what the batch touched: an entry whose path lies outside the batch's
// folder (JournalInFolder.h), or whose old image is no shortcut, is a damaged record, refused
// before the disk is looked at; the host reaches each file from the batch's folder name by name,
// as its link rule allows, and refuses anything else (JournalStore.h). Every refusal says why.
//
// The undo is a batch of its own (kind Journal_Undo), journaled like a fix, so it can be undone
// in turn; it is written even when it restores nothing, and its end record says whether it left
// nothing of the batch in place (nothing failed), which alone marks the batch undone and skips
// it in the default choice: a killed or partly failed undo leaves the batch to a plain undo.
#pragma once
#include "journal/Journal.h"

#include <cstdint>
#include <string>
#include <vector>

enum Journal_UndoOutcome {
    Journal_Restored,
    Journal_AlreadyOriginal,
    Journal_ChangedSince,
    Journal_UndoFailed, // could not be done now (unreadable, locked, refused by the rewrite's checks)
    Journal_Refused,    // the path no longer leads to a file the batch wrote there (see JournalStore.h)
    Journal_Damaged,    // the record itself cannot be the batch's
};

struct Journal_UndoItem {
    std::string path;
    Journal_UndoOutcome outcome;
    std::string why; // for a failure or a refusal: the reason
};

struct Journal_UndoResult {
    bool found = false;   // a batch to undo was there
    std::string why;      // why not, when the journal could not be read or has no such batch
    Journal_Batch batch;  // the batch undone (its entries left out)
    uint64_t undoBatch = 0; // the undo's own batch, 0 when the journal did not take it
    std::vector<Journal_UndoItem> items;
    int restored = 0, original = 0, changedSince = 0, failed = 0, refused = 0, damaged = 0;
};

// Whether an old image is a shortcut, with why not: the codec's reader, given by the caller
// (the journal stands below the codec), so that an undo never writes back bytes no fix read.
using Journal_ImageCheck = bool (*)(const std::vector<uint8_t>& image, std::string* why);

// The newest fix batch not undone yet, or null.
const Journal_Batch* Journal_lastUndoable(const Journal_Contents& journal);
const Journal_Batch* Journal_findBatch(const Journal_Contents& journal, uint64_t id);

// Undoes batch id, 0 for Journal_lastUndoable, through the installed Journal_Files. options is
// recorded in the undo's own batch.
Journal_UndoResult Journal_undo(uint64_t id, const std::string& options, Journal_ImageCheck isShortcut);
