// The write-ahead side of the journal. A batch gets its id when it writes its first note: under
// the store's lock, one more than the highest id in the journal, so that two programs of ours
// running at once never share one. Its head and that first entry go to the disk in one append.
//
// An append that failed may still have reached the file (a flush that failed after the write):
// when it carried the batch's head, the journal may hold a batch of that id whose notes were
// never acted on. Its id is kept, and the batch's end closes it too, with nothing rewritten, so
// that it never shows as a change that was made.
#include "journal/JournalWrite.h"

#include "journal/JournalParts.h"
#include "journal/JournalRecord.h"
#include "journal/JournalStore.h"
#include "journal/JournalText.h"
#include "text/TextCatalogue.h"

#include <algorithm>
#include <ctime>
#include <functional>

namespace {
// Raises *top to a batch head's id; whether r is a head.
bool headId(const Journal_RawRecord& r, uint64_t* top)
{
    uint64_t id;
    if (r.type != Journal_BatchRecord || !Journal_FieldReader(r).number(&id))
        return false;
    *top = std::max(*top, id);
    return true;
}

struct OpenBatch {
    bool open = false;
    Journal_BatchInfo info;
    uint64_t id = 0; // 0 until the head is written
    std::vector<std::pair<uint64_t, uint64_t>> lostHeads; // id, notes: heads whose append failed
};
OpenBatch g_batch;

// Notes kept for one append, while a host groups its rewrites.
struct HeldNote {
    std::string utf8;
    std::vector<uint8_t> oldImage;
    Journal_Digest digest;
    Journal_FileId written;
    bool inPlace;
    std::vector<uint8_t> newImage; // for one in place
};
bool g_holding = false;
std::vector<HeldNote> g_held;

// The highest batch id in the journal. Ids only grow along the file: each batch takes one more
// than the highest under the store's lock and appends its head in that same locked append, and
// the prune keeps the order. So the last batch head holds the highest id, and only the journal's
// tail is read: from the last 64 KiB back, twice as far each time, until a head is found (a
// record cut at the tail's start is skipped as damaged, as a record cut by a crash is). The
// tail is read a part at a time (JournalParts.h): the last head may be a whole batch back.
bool highestId(Journal_Store* store, uint64_t* top, std::string* why)
{
    const uint64_t size = store->size();
    if (size == 0) { // none yet, or a store that cannot tell its size: read it whole
        std::vector<uint8_t> bytes;
        if (!store->read(&bytes, why))
            return false;
        size_t damaged;
        *top = 0;
        for (const Journal_RawRecord& r : Journal_scan(bytes.data(), bytes.size(), &damaged))
            headId(r, top);
        return true;
    }
    for (uint64_t tail = 64 * 1024;; tail *= 2) {
        const uint64_t from = size > tail ? size - tail : 0;
        Journal_PartReader parts(store, from, size);
        bool found = false;
        *top = 0;
        if (!parts.toEnd([&](const Journal_RawRecord& r, const uint8_t*) { found = headId(r, top) || found; }, why))
            return false;
        if (found || from == 0)
            return true;
    }
}

bool headRecord(uint64_t id, std::vector<uint8_t>* out, std::string* why)
{
    const Journal_BatchInfo& i = g_batch.info;
    std::string folder, before, after, options;
    if (!JournalText_toUtf8(i.folder, &folder) || !JournalText_toUtf8(i.before, &before) ||
        !JournalText_toUtf8(i.after, &after) || !JournalText_toUtf8(i.options, &options)) {
        *why = TEXT_T("the batch's texts are not valid in the code page");
        return false;
    }
    *out = Journal_Payload()
               .number(id)
               .number(uint64_t(std::time(nullptr)))
               .number(i.kind)
               .number(i.undoes)
               .text(folder)
               .text(before)
               .text(after)
               .text(options)
               .frame(Journal_BatchRecord);
    return true;
}

// Appends the record made for the batch's id, preceded by the batch's head when it has none yet
// (notes: how many notes the record holds).
bool appendForBatch(const std::function<std::vector<uint8_t>(uint64_t id)>& record, std::string* why,
                    uint64_t notes = 1)
{
    Journal_Store* store = Journal_store();
    if (!store->lock(why))
        return false;
    std::vector<uint8_t> bytes;
    bool ok = true;
    uint64_t id = g_batch.id;
    if (id == 0) {
        uint64_t top = 0;
        ok = highestId(store, &top, why) && headRecord(id = top + 1, &bytes, why);
    }
    if (ok) {
        std::vector<uint8_t> r = record(id);
        bytes.insert(bytes.end(), r.begin(), r.end());
        ok = store->append(bytes, why);
    }
    store->unlock();
    if (ok)
        g_batch.id = id;
    else if (g_batch.id == 0 && !bytes.empty())
        g_batch.lostHeads.emplace_back(id, notes);
    return ok;
}

std::vector<uint8_t> endRecord(uint64_t id, const Journal_End& end)
{
    return Journal_Payload()
        .number(id)
        .number(end.rewritten)
        .number(end.failed)
        .number(end.complete ? 1 : 0)
        .frame(Journal_EndRecord);
}

// The end of a head whose append failed but may have reached the file: none of its notes was
// acted on. Written without a head of its own: where that head is not there, it is skipped as
// the rest of a batch whose head was lost.
void closeLost(uint64_t id, uint64_t notes)
{
    Journal_Store* store = Journal_store();
    std::string why;
    if (!store->lock(&why))
        return;
    store->append(endRecord(id, {true, 0, notes, true}), &why);
    store->unlock();
}

// Whether notes are to be written at all.
bool noting() { return g_batch.open && Journal_store() && Journal_limit() > 0; }

// An entry of a rewrite in place carries its new image too (inPlace non-null): the bytes a killed
// one leaves are told by it (JournalTorn.h). A reader of an older version stops before them.
std::vector<uint8_t> entryRecord(uint64_t id, const std::string& utf8, const std::vector<uint8_t>& oldImage,
                                 const Journal_Digest* digest, const Journal_FileId& written,
                                 const std::vector<uint8_t>* inPlace = nullptr)
{
    Journal_Payload p;
    p.number(id).text(utf8).bytes(oldImage.data(), oldImage.size()).number(digest ? 1 : 0);
    p.bytes(digest ? digest->data() : nullptr, digest ? digest->size() : 0);
    p.number(written.known ? 1 : 0).number(written.volume).number(written.file);
    if (inPlace)
        p.number(1).bytes(inPlace->data(), inPlace->size());
    return p.frame(Journal_EntryRecord);
}

bool note(const std::string& path, const std::vector<uint8_t>& oldImage, const Journal_Digest* digest,
          const Journal_FileId& written, std::string* why, const std::vector<uint8_t>* inPlace = nullptr)
{
    std::string utf8;
    if (!JournalText_toUtf8(path, &utf8)) {
        *why = TEXT_T("the shortcut's path is not valid in the code page");
        return false;
    }
    if (g_holding && digest) {
        g_held.push_back({std::move(utf8), oldImage, *digest, written, inPlace != nullptr,
                          inPlace ? *inPlace : std::vector<uint8_t>()});
        return true;
    }
    return appendForBatch([&](uint64_t id) { return entryRecord(id, utf8, oldImage, digest, written, inPlace); }, why);
}
} // namespace

void Journal_beginBatch(const Journal_BatchInfo& info)
{
    g_batch = OpenBatch();
    g_batch.open = true;
    g_batch.info = info;
}

uint64_t Journal_endBatch(Journal_End end)
{
    g_held.clear();
    std::string why;
    end.recorded = true;
    // An undo closes the fix it undid even when it rewrote nothing: its head and end go alone.
    if (noting() && (g_batch.id != 0 || g_batch.info.kind == Journal_Undo))
        appendForBatch([&](uint64_t id) { return endRecord(id, end); }, &why, 0);
    for (const auto& [lost, notes] : g_batch.lostHeads)
        if (lost != g_batch.id && noting())
            closeLost(lost, notes);
    const uint64_t id = g_batch.id;
    g_batch = OpenBatch();
    if (id != 0 && Journal_store())
        Journal_prune(Journal_limit(), &why); // a journal left too large is pruned at the next batch
    return id;
}

void Journal_abandonBatch()
{
    g_held.clear();
    g_batch = OpenBatch();
}

bool Journal_noteRewrite(const std::string& path, const std::vector<uint8_t>& oldImage, const uint8_t* newImage,
                         size_t newSize, std::string* why, const Journal_FileId& written, bool inPlace)
{
    if (!noting())
        return true;
    Journal_Digest d = Journal_sha256(newImage, newSize);
    if (!inPlace)
        return note(path, oldImage, &d, written, why);
    const std::vector<uint8_t> image(newImage, newImage + newSize);
    return note(path, oldImage, &d, written, why, &image);
}

bool Journal_keepsNotes() { return Journal_store() && Journal_limit() > 0; }

void Journal_holdNotes(bool hold) { g_holding = hold; }

bool Journal_flushHeldNotes(std::string* why)
{
    if (g_held.empty() || !noting()) {
        g_held.clear();
        return true;
    }
    bool ok = appendForBatch(
        [&](uint64_t id) {
            std::vector<uint8_t> all;
            for (const HeldNote& n : g_held) {
                std::vector<uint8_t> r =
                    entryRecord(id, n.utf8, n.oldImage, &n.digest, n.written, n.inPlace ? &n.newImage : nullptr);
                all.insert(all.end(), r.begin(), r.end());
            }
            return all;
        },
        why, g_held.size());
    g_held.clear();
    return ok;
}

bool Journal_noteShellRewrite(const std::string& path, const std::vector<uint8_t>& oldImage, std::string* why)
{
    return !noting() || note(path, oldImage, nullptr, Journal_FileId(), why);
}

void Journal_noteShellWritten(const std::string& path, const std::vector<uint8_t>& newImage)
{
    std::string utf8, why;
    if (!noting() || g_batch.id == 0 || !JournalText_toUtf8(path, &utf8))
        return;
    Journal_Digest d = Journal_sha256(newImage.data(), newImage.size());
    // Without it the undo finds a file it cannot prove is ours and leaves it: nothing is lost.
    appendForBatch([&](uint64_t id) { return Journal_Payload().number(id).text(utf8).bytes(d.data(), d.size()).frame(Journal_DoneRecord); },
                   &why);
}
