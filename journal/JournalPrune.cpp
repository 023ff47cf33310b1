// Pruning the journal to its limit. Whole batches go, oldest first (in the order their heads
// were written), so that every batch left can still be undone in full; the newest batch stays
// even when it alone is larger than the limit, since it is the one an undo is most likely
// asked for. The kept records are written out in their old order through the store's
// whole-file replace, under the store's lock: an append of another run waits for it.
#include "journal/JournalWrite.h"

#include "journal/JournalRecord.h"
#include "journal/JournalStore.h"

#include <map>

namespace {
struct BatchSize {
    size_t order; // the place of its head
    uint64_t bytes = 0;
};

// Every record's batch id (the first field of each record type), or false.
bool batchOf(const Journal_RawRecord& r, uint64_t* id) { return Journal_FieldReader(r).number(id); }

bool pruneBytes(const std::vector<uint8_t>& journal, uint64_t limit, std::vector<uint8_t>* out)
{
    size_t damaged;
    std::vector<Journal_RawRecord> records = Journal_scan(journal.data(), journal.size(), &damaged);
    std::map<uint64_t, BatchSize> batches;
    for (const Journal_RawRecord& r : records) {
        uint64_t id;
        if (r.type == Journal_BatchRecord && batchOf(r, &id) && !batches.count(id))
            batches[id].order = batches.size();
    }
    uint64_t total = 0;
    bool orphans = false;
    for (const Journal_RawRecord& r : records) {
        uint64_t id;
        if (batchOf(r, &id) && batches.count(id)) {
            batches[id].bytes += r.length;
            total += r.length;
        } else {
            orphans = true;
        }
    }
    std::map<size_t, uint64_t> byOrder;
    for (const auto& [id, b] : batches)
        byOrder[b.order] = id;
    size_t dropped = 0;
    for (auto it = byOrder.begin(); total > limit && byOrder.size() - dropped > 1; ++it, ++dropped) {
        total -= batches[it->second].bytes;
        batches.erase(it->second);
    }
    if (!dropped && !damaged && !orphans)
        return false;
    out->clear();
    out->reserve(size_t(total)); // the kept batches' bytes: one block, not copied as it grows
    for (const Journal_RawRecord& r : records) {
        uint64_t id;
        if (batchOf(r, &id) && batches.count(id))
            out->insert(out->end(), journal.begin() + long(r.offset), journal.begin() + long(r.offset + r.length));
    }
    return true;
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
    std::vector<uint8_t> journal, pruned;
    bool ok = store->read(&journal, why);
    if (ok && pruneBytes(journal, limit, &pruned))
        ok = store->replace(pruned, why);
    store->unlock();
    return ok;
}
