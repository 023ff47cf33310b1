// Reading the journal back into batches. Records are taken in file order: a batch record opens
// a batch, entry records join the batch they name, a done record completes the entry of its
// batch and path that was noted without its new image, and an end record says how its batch
// ended; an undo's end marks the batch it undid as undone only when it left nothing of it in
// place. Records that name no batch of the journal (the rest of a batch whose head was lost)
// are skipped; so are records whose fields do not read, which a whole record with a good digest
// can only be when another version wrote it.
#include "journal/Journal.h"

#include "journal/JournalRecord.h"
#include "journal/JournalStore.h"
#include "journal/JournalText.h"

#include <cstring>
#include <map>

namespace {
bool readBatch(const Journal_RawRecord& r, Journal_Batch* b)
{
    Journal_FieldReader f(r);
    uint64_t time, kind;
    std::string folder, before, after, options;
    if (!f.number(&b->id) || !f.number(&time) || !f.number(&kind) || !f.number(&b->info.undoes) ||
        !f.text(&folder) || !f.text(&before) || !f.text(&after) || !f.text(&options) ||
        (kind != Journal_Fix && kind != Journal_Undo))
        return false;
    b->time = int64_t(time);
    b->info.kind = Journal_Kind(kind);
    JournalText_fromUtf8(folder, &b->info.folder);
    JournalText_fromUtf8(before, &b->info.before);
    JournalText_fromUtf8(after, &b->info.after);
    JournalText_fromUtf8(options, &b->info.options);
    return true;
}

bool readEntry(const Journal_RawRecord& r, uint64_t* batch, Journal_Entry* e)
{
    Journal_FieldReader f(r);
    std::string path;
    uint64_t known;
    std::vector<uint8_t> digest;
    if (!f.number(batch) || !f.text(&path) || !f.bytes(&e->oldImage) || !f.number(&known) || !f.bytes(&digest) ||
        (known && digest.size() != e->newDigest.size()))
        return false;
    e->pathSpelled = JournalText_fromUtf8(path, &e->path);
    e->newKnown = known != 0;
    if (e->newKnown)
        std::memcpy(e->newDigest.data(), digest.data(), digest.size());
    uint64_t made; // the file the rewrite made, in entries noted since it was kept
    if (f.atEnd())
        return true;
    if (!f.number(&made) || !f.number(&e->written.volume) || !f.number(&e->written.file))
        return false;
    e->written.known = made != 0;
    return true;
}

bool readEnd(const Journal_RawRecord& r, uint64_t* batch, Journal_End* end)
{
    Journal_FieldReader f(r);
    uint64_t complete;
    if (!f.number(batch) || !f.number(&end->rewritten) || !f.number(&end->failed) || !f.number(&complete))
        return false;
    end->recorded = true;
    end->complete = complete != 0;
    return true;
}

// An undo's end: the batch it undid is undone when the undo went through all of it and failed
// on none (everything restored, already original, or no longer the fix's to restore).
void ended(uint64_t batch, const Journal_End& end, const std::map<uint64_t, size_t>& index, Journal_Contents* out)
{
    Journal_Batch& b = out->batches[index.at(batch)];
    if (b.end.recorded)
        return;
    b.end = end;
    if (b.info.kind == Journal_Undo && end.complete && end.failed == 0 && index.count(b.info.undoes))
        out->batches[index.at(b.info.undoes)].undone = true;
}

void completeEntry(const Journal_RawRecord& r, const std::map<uint64_t, size_t>& index, Journal_Contents* out)
{
    Journal_FieldReader f(r);
    uint64_t batch;
    std::string path, spelled;
    std::vector<uint8_t> digest;
    if (!f.number(&batch) || !f.text(&path) || !f.bytes(&digest) || digest.size() != 32 || !index.count(batch))
        return;
    JournalText_fromUtf8(path, &spelled);
    auto& entries = out->batches[index.at(batch)].entries;
    for (auto e = entries.rbegin(); e != entries.rend(); ++e)
        if (!e->newKnown && e->path == spelled) {
            e->newKnown = true;
            std::memcpy(e->newDigest.data(), digest.data(), digest.size());
            return;
        }
}
} // namespace

void Journal_parse(const std::vector<uint8_t>& bytes, Journal_Contents* out)
{
    *out = Journal_Contents();
    std::map<uint64_t, size_t> index;
    for (const Journal_RawRecord& r : Journal_scan(bytes.data(), bytes.size(), &out->damagedBytes)) {
        if (r.type == Journal_BatchRecord) {
            Journal_Batch b;
            if (readBatch(r, &b) && !index.count(b.id)) {
                index[b.id] = out->batches.size();
                b.bytes = r.length;
                out->batches.push_back(std::move(b));
            }
            continue;
        }
        uint64_t batch;
        if (!Journal_FieldReader(r).number(&batch) || !index.count(batch))
            continue;
        Journal_Batch& b = out->batches[index[batch]];
        if (r.type == Journal_EntryRecord) {
            Journal_Entry e;
            if (readEntry(r, &batch, &e))
                b.entries.push_back(std::move(e));
        } else if (r.type == Journal_DoneRecord) {
            completeEntry(r, index, out);
        } else if (r.type == Journal_EndRecord) {
            Journal_End end;
            if (readEnd(r, &batch, &end))
                ended(batch, end, index, out);
        }
        b.bytes += r.length;
    }
}

bool Journal_load(Journal_Contents* out, std::string* why)
{
    *out = Journal_Contents();
    Journal_Store* store = Journal_store();
    if (!store)
        return true;
    std::vector<uint8_t> bytes;
    if (!store->read(&bytes, why))
        return false;
    Journal_parse(bytes, out);
    return true;
}
