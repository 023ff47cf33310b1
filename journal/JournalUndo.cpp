// The undo of one batch over the installed shortcut files. The digest is compared with what the
// file holds at the moment of the read, and the host's rewrite refuses a file that changed
// after that read, so no one's later edit is ever overwritten.
//
// A file holds what a rewrite of ours wrote when its image's digest and its identity are both
// among the journal's notes: a file a later batch put back with this batch's image (an undo of
// the batch after it) is a file we made too, though not the one this batch made, and so is one
// this undo has just restored under another of its names. A file that merely holds the image
// (a copy, or another user's file planted there with the same bytes) was made by someone else.
//
// The files are told apart by their number within their volume alone (Journal_FileId::file), not
// by the volume's number: the host's is a device number, which a FUSE or network file system
// gets anew at each mount and a local disk may after a reboot, so an undo after one would take
// every file the batch made for someone else's. What the number alone leaves open is another file
// system's file of that number, and the host reaches each file from the batch's folder name by
// name (JournalStore.h), which puts it on the file system that path leads to: where the batch
// wrote it.
#include "journal/JournalUndo.h"

#include "journal/JournalInFolder.h"
#include "journal/JournalStore.h"
#include "journal/JournalTorn.h"
#include "journal/JournalWrite.h"
#include "text/TextCatalogue.h"

#include <algorithm>
#include <set>
#include <tuple>

namespace {
using Made = std::tuple<uint64_t, Journal_Digest>; // file, image digest

struct Undo {
    Journal_Files* files;
    Journal_ImageCheck isShortcut;
    const Journal_Batch* batch;
    std::set<Made> made; // every file the journal noted a rewrite making, with its image

    bool ours(const Journal_Entry& e, const std::vector<uint8_t>& now, const Journal_FileId& id) const
    {
        if (!e.newKnown || Journal_sha256(now.data(), now.size()) != e.newDigest)
            return false;
        return !e.written.known || !id.known || made.count({id.file, e.newDigest});
    }

    Journal_UndoItem entry(const Journal_Entry& e)
    {
        Journal_UndoItem item{e.path, Journal_Damaged, ""};
        std::vector<uint8_t> now;
        Journal_FileId id;
        std::string why;
        if (!e.pathSpelled) {
            item.outcome = Journal_UndoFailed;
            item.why = TEXT_N("the path cannot be written in this code page");
        } else if (!Journal_inFolder(batch->info.folder, e.path)) {
            item.why = TextCatalogue_fill(TEXT_T("damaged record: the path lies outside its batch's folder %s"),
                                          {batch->info.folder});
        } else if (!isShortcut(e.oldImage, &why)) {
            item.why = TextCatalogue_fill(TEXT_T("damaged record: its old image is no shortcut (%s)"), {why});
        } else if (Journal_ReadResult read = files->read(batch->info.folder, e.path, &now, &id, &item.why);
                   read != Journal_ReadDone) {
            item.outcome = read == Journal_ReadRefused ? Journal_Refused : Journal_UndoFailed;
        } else if (ours(e, now, id)) {
            Journal_FileId written;
            item.outcome =
                files->rewrite(e.path, e.oldImage, &written, &item.why) ? Journal_Restored : Journal_UndoFailed;
            if (item.outcome == Journal_Restored && written.known)
                made.insert({written.file, Journal_sha256(e.oldImage.data(), e.oldImage.size())});
        } else if (e.inPlace && Journal_isTorn(now, e.oldImage, e.newImage) &&
                   (!e.written.known || !id.known || id.file == e.written.file)) {
            Journal_FileId written; // a rewrite in place cut short: the old image is all there is to give back
            item.outcome =
                files->rewrite(e.path, e.oldImage, &written, &item.why) ? Journal_Restored : Journal_UndoFailed;
            if (item.outcome == Journal_Restored)
                item.why = TEXT_N("it was left half-written by a rewrite in place cut short");
        } else if (now == e.oldImage) {
            item.outcome = Journal_AlreadyOriginal;
        } else {
            item.outcome = Journal_ChangedSince;
            if (e.newKnown && Journal_sha256(now.data(), now.size()) == e.newDigest)
                item.why = TEXT_N("it holds the image the batch wrote, but in a file the batch did not make");
        }
        return item;
    }
};

void count(Journal_UndoResult* r, Journal_UndoOutcome o)
{
    switch (o) {
    case Journal_Restored: ++r->restored; break;
    case Journal_AlreadyOriginal: ++r->original; break;
    case Journal_ChangedSince: ++r->changedSince; break;
    case Journal_UndoFailed: ++r->failed; break;
    case Journal_Refused: ++r->refused; break;
    case Journal_Damaged: ++r->damaged; break;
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

Journal_UndoResult Journal_undo(uint64_t id, const std::string& options, Journal_ImageCheck isShortcut,
                                const Journal_UndoStep& step)
{
    Journal_UndoResult r;
    Journal_Contents journal;
    Journal_Files* files = Journal_files();
    if (!files || !Journal_store()) {
        r.why = TEXT_N("no journal on this host");
        return r;
    }
    if (!Journal_load(&journal, &r.why))
        return r;
    const Journal_Batch* b = id ? Journal_findBatch(journal, id) : Journal_lastUndoable(journal);
    if (!b) {
        const bool pruned = std::find(journal.pruned.begin(), journal.pruned.end(), id) != journal.pruned.end();
        r.why = !id      ? TEXT_N("no fix left to undo in the journal")
                : pruned ? TextCatalogue_fill(TEXT_T("batch %s was dropped to keep the journal within its limit "
                                                     "(PATHMEND_JOURNAL_LIMIT); its undo is gone"),
                                              {std::to_string(id)})
                         : TextCatalogue_fill(TEXT_T("no batch %s in the journal"), {std::to_string(id)});
        return r;
    }
    r.found = true;
    r.batch = *b;
    r.batch.entries.clear();

    Undo undo{files, isShortcut, b, {}};
    for (const Journal_Batch& any : journal.batches)
        for (const Journal_Entry& e : any.entries)
            if (e.written.known && e.newKnown)
                undo.made.insert({e.written.file, e.newDigest});

    Journal_BatchInfo info;
    info.kind = Journal_Undo;
    info.undoes = b->id;
    info.folder = b->info.folder;
    info.before = b->info.after;
    info.after = b->info.before;
    info.options = options;
    Journal_beginBatch(info);
    r.total = b->entries.size();
    for (auto e = b->entries.rbegin(); e != b->entries.rend(); ++e) {
        if (step && !step(r.items.size(), r.total, e->path)) {
            r.stopped = true;
            break;
        }
        r.items.push_back(undo.entry(*e));
        count(&r, r.items.back().outcome);
    }
    r.undoBatch = Journal_endBatch({true, uint64_t(r.restored), uint64_t(r.failed), !r.stopped});
    return r;
}
