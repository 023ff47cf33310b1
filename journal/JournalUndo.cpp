// The undo of one batch over the installed shortcut files. The digest is compared with what the
// file holds at the moment of the read, and the host's rewrite refuses a file that changed
// after that read, so no one's later edit is ever overwritten.
#include "journal/JournalUndo.h"

#include "journal/JournalStore.h"
#include "journal/JournalWrite.h"

namespace {
// An entry whose new digest is unknown never matches, so undoEntry never rewrites its file: it can
// only report it as already original or changed since.
bool holds(const std::vector<uint8_t>& now, const Journal_Entry& e)
{
    return e.newKnown && Journal_sha256(now.data(), now.size()) == e.newDigest;
}

Journal_UndoItem undoEntry(Journal_Files* files, const Journal_Entry& e)
{
    // The outcome starts as failed, so the two branches that stop early need only leave a reason
    // in why.
    Journal_UndoItem item{e.path, Journal_UndoFailed, ""};
    std::vector<uint8_t> now;
    if (!e.pathSpelled)
        item.why = "the path cannot be written in this code page";
    else if (!files->read(e.path, &now, &item.why))
        ;
    else if (holds(now, e))
        item.outcome = files->rewrite(e.path, e.oldImage, &item.why) ? Journal_Restored : Journal_UndoFailed;
    else
        item.outcome = now == e.oldImage ? Journal_AlreadyOriginal : Journal_ChangedSince;
    return item;
}

void count(Journal_UndoResult* r, Journal_UndoOutcome o)
{
    switch (o) {
    case Journal_Restored: ++r->restored; break;
    case Journal_AlreadyOriginal: ++r->original; break;
    case Journal_ChangedSince: ++r->changedSince; break;
    case Journal_UndoFailed: ++r->failed; break;
    }
}
} // namespace

// The result points into journal.batches and lasts only as long as that vector is left unchanged.
// Undo batches are passed over here and can be undone only by id.
const Journal_Batch* Journal_lastUndoable(const Journal_Contents& journal)
{
    for (auto b = journal.batches.rbegin(); b != journal.batches.rend(); ++b)
        if (b->info.kind == Journal_Fix && !b->undone)
            return &*b;
    return nullptr;
}

const Journal_Batch* Journal_findBatch(const Journal_Contents& journal, uint64_t id)
{
    for (const Journal_Batch& b : journal.batches)
        if (b.id == id)
            return &b;
    return nullptr;
}

Journal_UndoResult Journal_undo(uint64_t id, const std::string& options)
{
    Journal_UndoResult r;
    Journal_Contents journal;
    Journal_Files* files = Journal_files();
    if (!files || !Journal_store()) {
        r.why = "no journal on this host";
        return r;
    }
    if (!Journal_load(&journal, &r.why))
        return r;
    const Journal_Batch* b = id ? Journal_findBatch(journal, id) : Journal_lastUndoable(journal);
    if (!b) {
        r.why = id ? "no batch " + std::to_string(id) + " in the journal" : "no fix left to undo in the journal";
        return r;
    }
    r.found = true;
    // This is a copy, so clearing its entries leaves b->entries whole for the loop below.
    r.batch = *b;
    r.batch.entries.clear();

    Journal_BatchInfo info;
    info.kind = Journal_Undo;
    info.undoes = b->id;
    info.folder = b->info.folder;
    // The two texts trade places because the undo runs the batch backwards.
    info.before = b->info.after;
    info.after = b->info.before;
    info.options = options;
    Journal_beginBatch(info);
    // Take a file written A to B, then B to C. Backwards, C matches the second entry and becomes
    // B, which matches the first and becomes A. Forwards, the first entry would find C and report
    // a change, and the file would end at B.
    for (auto e = b->entries.rbegin(); e != b->entries.rend(); ++e) {
        r.items.push_back(undoEntry(files, *e));
        count(&r, r.items.back().outcome);
    }
    // Closing the batch resets its id, so the id has to be taken from this call, after the last
    // rewrite.
    r.undoBatch = Journal_endBatch();
    return r;
}
