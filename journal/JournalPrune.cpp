// Pruning the journal to its limit. Whole batches go, oldest first (in the order their heads
// were written), so that every batch left can still be undone in full; the newest batch stays
// even when it alone is larger than the limit, since it is the one an undo is most likely
// asked for. The kept records are written out in their old order through the store's
// whole-file replace, under the store's lock: an append of another run waits for it.
//
// The journal is read a part at a time (JournalParts.h), twice: once to size its batches, once
// to hand the kept records to the replace piece by piece. A journal past its limit holds at least the limit
// (512 MiB by default) and the newest batch, which may be larger (a fix of 100,000 shortcuts
// notes about 45 MB): held whole and copied, it made the fix's peak memory about 1.2 KB per
// shortcut. Parts keep it to a few MiB whatever the journal's size.
//
// The ids it drops are remembered in one pruned record (JournalRecord.h), written first in the
// journal it leaves, so that an undo of a dropped batch can say that the limit took it rather
// than that there never was one; a fix asks beforehand which batches its notes will push out
// (Journal_wouldDrop), so that the user hears it before their undo is gone.
#include "journal/JournalWrite.h"

#include "journal/Journal.h"

#include "journal/JournalParts.h"
#include "journal/JournalRecord.h"
#include "journal/JournalStore.h"

#include <algorithm>
#include <map>

namespace {
struct BatchSize {
    size_t order; // the place of its head
    uint64_t bytes = 0;
};

// The framed pruned record of n ids ("PMJ1", type, length, digest; zero, count, ids), which
// counts against the limit like any record: the journal the prune leaves is within it.
uint64_t prunedRecordBytes(size_t n) { return n ? 17 + 16 + 8 * uint64_t(std::min<size_t>(n, Journal_PrunedKept)) : 0; }

// Every record's batch id (the first field of each record type), or false.
bool batchOf(const Journal_RawRecord& r, uint64_t* id) { return Journal_FieldReader(r).number(id); }

struct Plan {
    std::map<uint64_t, BatchSize> batches; // the kept ones once planned
    size_t dropped = 0; // batches dropped
    std::vector<Journal_DroppedBatch> droppedBatches; // oldest first
    std::vector<uint64_t> pruned;                     // the ids dropped before and now, the latest last
    bool orphans = false;
    size_t damaged = 0;
};

// Sizes every batch and drops the oldest until the rest fit; false with why when a read fails.
// keep: how many of the newest batches stay whatever their size (1 for a prune; 0 where a batch
// yet to be written is the newest).
bool plan(Journal_Store* store, uint64_t size, uint64_t limit, size_t keep, Plan* p, std::string* why)
{
    std::map<uint64_t, uint64_t> bytesOf; // batch id -> its records' bytes, its head found or not
    Journal_PartReader parts(store, 0, size);
    const bool read = parts.toEnd([&](const Journal_RawRecord& r, const uint8_t*) {
        uint64_t id;
        if (r.type == Journal_PrunedRecord) {
            if (!Journal_readPruned(r, &p->pruned))
                p->orphans = true; // a damaged one goes at the rewrite
            return;
        }
        if (r.type == Journal_BatchRecord && batchOf(r, &id) && !p->batches.count(id))
            p->batches[id].order = p->batches.size();
        if (batchOf(r, &id))
            bytesOf[id] += r.length;
        else
            p->orphans = true;
    }, why);
    if (!read)
        return false;
    p->damaged = parts.damaged();
    uint64_t total = 0;
    for (const auto& [id, bytes] : bytesOf) {
        auto b = p->batches.find(id);
        if (b == p->batches.end())
            p->orphans = true; // records of a batch whose head is gone
        else
            total += (b->second.bytes = bytes);
    }
    std::map<size_t, uint64_t> byOrder;
    for (const auto& [id, b] : p->batches)
        byOrder[b.order] = id;
    for (auto it = byOrder.begin();
         total + prunedRecordBytes(p->pruned.size()) > limit && byOrder.size() - p->dropped > keep;
         ++it, ++p->dropped) {
        total -= p->batches[it->second].bytes;
        p->droppedBatches.push_back({it->second, p->batches[it->second].bytes});
        p->pruned.push_back(it->second);
        p->batches.erase(it->second);
    }
    if (p->pruned.size() > Journal_PrunedKept)
        p->pruned.erase(p->pruned.begin(), p->pruned.end() - Journal_PrunedKept);
    return true;
}

// The size of a journal whose store cannot tell it, or has none yet.
bool sizeByReading(Journal_Store* store, uint64_t* size, std::string* why)
{
    std::vector<uint8_t> whole;
    if (!store->read(&whole, why))
        return false;
    *size = whole.size();
    return true;
}

// The kept records, piece by piece, for the store's replace.
bool rewrite(Journal_Store* store, uint64_t size, const Plan& p, std::string* why)
{
    Journal_PartReader parts(store, 0, size);
    std::string readWhy;
    bool first = true;
    const bool ok = store->replaceByPieces(
        [&](std::vector<uint8_t>* piece, bool* done) {
            if (first && !p.pruned.empty()) {
                Journal_Payload ids;
                ids.number(0).number(p.pruned.size());
                for (uint64_t id : p.pruned)
                    ids.number(id);
                *piece = ids.frame(Journal_PrunedRecord);
            }
            first = false;
            const bool read = parts.next([&](const Journal_RawRecord& r, const uint8_t* part) {
                uint64_t id;
                if (r.type != Journal_PrunedRecord && batchOf(r, &id) && p.batches.count(id))
                    piece->insert(piece->end(), part + r.offset, part + r.offset + r.length);
            }, &readWhy);
            *done = parts.atEnd();
            return read;
        },
        why);
    if (!readWhy.empty())
        *why = readWhy;
    return ok;
}
} // namespace

bool Journal_prune(uint64_t limit, std::string* why)
{
    Journal_Store* store = Journal_store();
    if (!store || !store->lock(why))
        return false;
    // Every batch ends here: a journal within its limit is not read back (it may be tens of
    // megabytes, each record's digest checked). Damage in it waits for the prune that is due.
    const uint64_t now = store->size();
    if (now != 0 && now <= limit) {
        store->unlock();
        return true;
    }
    uint64_t size = now;
    bool ok = now != 0 || sizeByReading(store, &size, why);
    Plan p;
    ok = ok && plan(store, size, limit, 1, &p, why);
    if (ok && (p.dropped || p.damaged || p.orphans))
        ok = rewrite(store, size, p, why);
    store->unlock();
    return ok;
}

bool Journal_wouldDrop(uint64_t adding, uint64_t limit, std::vector<Journal_DroppedBatch>* dropped, std::string* why)
{
    dropped->clear();
    Journal_Store* store = Journal_store();
    if (!store || limit == 0)
        return true;
    uint64_t size = store->size();
    if (size + adding <= limit)
        return true;
    if (size == 0 && !sizeByReading(store, &size, why))
        return false;
    Plan p;
    if (!plan(store, size, adding >= limit ? 0 : limit - adding, 0, &p, why))
        return false;
    *dropped = p.droppedBatches;
    return true;
}
