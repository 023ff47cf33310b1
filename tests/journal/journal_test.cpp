// The journal's portable core over in-memory host services: the digest, records found again
// behind damage, batches pruned oldest first, how each batch ended, the undo's choice for each
// shortcut, its confinement to what the batch wrote, and when a fix counts as undone.
#include "tests/journal/MemoryJournal.h"

#include "journal/JournalInFolder.h"
#include "journal/JournalParts.h"
#include "journal/JournalRecord.h"
#include "journal/JournalTorn.h"
#include "journal/JournalUndo.h"
#include "text/CodePage.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>

namespace {
std::string hex(const Journal_Digest& d)
{
    std::string out;
    char buf[3];
    for (uint8_t b : d) {
        std::snprintf(buf, sizeof buf, "%02x", b);
        out += buf;
    }
    return out;
}

std::vector<uint8_t> bytesOf(const std::string& s) { return {s.begin(), s.end()}; }

// The suites' stand-in for the codec's verdict: an image is a shortcut unless it starts with '!'.
bool isImage(const std::vector<uint8_t>& image, std::string* why)
{
    if (!image.empty() && image[0] == '!') {
        *why = "no shell-link header";
        return false;
    }
    return true;
}

Journal_UndoResult undo(uint64_t id) { return Journal_undo(id, "test", isImage); }

struct JournalTest : testing::Test {
    MemoryStore store;
    MemoryFiles files;
    void SetUp() override
    {
        CodePage_select(CodePage_UTF8);
        Journal_install(&store, &files);
    }
    void TearDown() override { Journal_install(nullptr, nullptr); }

    // One fix batch rewriting each (path, image) in turn; returns its id.
    uint64_t batch(const std::vector<std::pair<std::string, std::string>>& rewrites, const std::string& after = "D:\\")
    {
        Journal_beginBatch({Journal_Fix, 0, "C:\\links", "C:\\", after, "test"});
        for (const auto& [path, image] : rewrites)
            EXPECT_TRUE(files.fix(path, image));
        return Journal_endBatch({true, rewrites.size(), 0, true});
    }
    Journal_Contents contents()
    {
        Journal_Contents c;
        Journal_parse(store.bytes, &c);
        return c;
    }
};
} // namespace

TEST(JournalDigest, MatchesSha256AcrossEveryPaddingCase)
{
    auto pattern = [](size_t n) {
        std::vector<uint8_t> v(n);
        for (size_t i = 0; i < n; ++i)
            v[i] = uint8_t(i * 7 + 3);
        return v;
    };
    struct Case {
        std::vector<uint8_t> data;
        const char* digest;
    } cases[] = {
        {{}, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {bytesOf("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {pattern(55), "e7313d333c272e639f790978283f9eb392e843d0f29b7016828bb1daa4aac70b"},
        {pattern(56), "4324d65f3c103567f5589c710bc08f8523f929a9272e3af36fc968e52abc6c27"},
        {pattern(63), "81c80242132f230c3bd41b3e63bbcff16107339549214a99614ff26664625055"},
        {pattern(64), "39e3d7b6b5d075d37d053ad89b24b41bef4f3c29760c84447cab3f3be1882241"},
        {pattern(119), "9ce7368e4daf32341631b492e80359dc9f594b48453cd0dd5bf0b19279cc177e"},
        {std::vector<uint8_t>(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    // Both ways of compressing: through the CPU's instructions where it has them, and portably.
    for (const Case& c : cases) {
        EXPECT_EQ(hex(Journal_sha256(c.data.data(), c.data.size())), c.digest) << c.data.size() << " bytes";
        EXPECT_EQ(hex(Journal_sha256Portable(c.data.data(), c.data.size())), c.digest) << c.data.size() << " bytes";
    }
    std::vector<uint8_t> noise(4096);
    uint32_t x = 12345;
    for (uint8_t& b : noise)
        b = uint8_t((x = x * 1103515245 + 12345) >> 16);
    for (size_t n = 0; n <= noise.size(); n += 1 + n / 8)
        ASSERT_EQ(hex(Journal_sha256(noise.data(), n)), hex(Journal_sha256Portable(noise.data(), n))) << n << " bytes";
}

TEST(JournalRecords, ARecordCutAnywhereCostsOnlyItself)
{
    std::vector<uint8_t> a = Journal_Payload().number(1).text("first").frame(Journal_BatchRecord);
    std::vector<uint8_t> b = Journal_Payload().number(1).text("second, cut").frame(Journal_EntryRecord);
    std::vector<uint8_t> c = Journal_Payload().number(2).text("third").frame(Journal_BatchRecord);
    for (size_t cut = 0; cut < b.size(); ++cut) {
        std::vector<uint8_t> journal = a;
        journal.insert(journal.end(), b.begin(), b.begin() + long(cut));
        journal.insert(journal.end(), c.begin(), c.end());
        size_t damaged;
        auto records = Journal_scan(journal.data(), journal.size(), &damaged);
        ASSERT_EQ(records.size(), 2u) << "cut at " << cut;
        EXPECT_EQ(records[1].offset, a.size() + cut);
        EXPECT_EQ(damaged, cut);
        std::string text;
        uint64_t id;
        Journal_FieldReader f(records[1]);
        EXPECT_TRUE(f.number(&id) && f.text(&text) && text == "third");
    }
    // A flipped byte inside a record makes it damage too.
    std::vector<uint8_t> journal = a;
    journal.insert(journal.end(), b.begin(), b.end());
    journal[a.size() + 12] ^= 1;
    size_t damaged;
    EXPECT_EQ(Journal_scan(journal.data(), journal.size(), &damaged).size(), 1u);
    EXPECT_EQ(damaged, b.size());
}

// A journal read a part at a time (the prune's way) gives the records and the damage one scan of
// the whole gives, wherever the parts end: inside a head, a payload or a digest, in damage.
TEST(JournalRecords, ScanningInPartsFindsWhatOneScanFinds)
{
    std::vector<uint8_t> journal = Journal_Payload().number(1).text("first").frame(Journal_BatchRecord);
    std::vector<uint8_t> cut = Journal_Payload().number(1).text(std::string(40, 'c')).frame(Journal_EntryRecord);
    journal.insert(journal.end(), cut.begin(), cut.begin() + 30);
    for (const char* text : {"second", "third, flipped", "fourth"}) {
        std::vector<uint8_t> r = Journal_Payload().number(2).text(text).frame(Journal_EntryRecord);
        if (text[0] == 't')
            r[12] ^= 1;
        journal.insert(journal.end(), r.begin(), r.end());
    }
    journal.insert(journal.end(), cut.begin(), cut.begin() + 20); // cut at the very end
    size_t wholeDamage;
    std::vector<size_t> whole;
    for (const Journal_RawRecord& r : Journal_scan(journal.data(), journal.size(), &wholeDamage))
        whole.push_back(r.offset);
    ASSERT_EQ(whole.size(), 3u);

    for (size_t part = 1; part <= journal.size(); ++part) {
        std::vector<size_t> found;
        size_t damage = 0;
        for (size_t at = 0, want = part; at < journal.size();) {
            const size_t n = std::min(want, journal.size() - at);
            size_t d, used;
            auto records = Journal_scanPart(journal.data() + at, n, journal.size() - at, &d, &used);
            if (used == 0 && at + n < journal.size()) {
                want *= 2; // as the prune does for a record longer than its part
                continue;
            }
            for (const Journal_RawRecord& r : records)
                found.push_back(at + r.offset);
            damage += d;
            at += used;
            want = part;
        }
        ASSERT_EQ(found, whole) << "parts of " << part;
        ASSERT_EQ(damage, wholeDamage) << "parts of " << part;
    }
}

TEST_F(JournalTest, PruningDropsWholeBatchesOldestFirstAndNeverTheNewest)
{
    files.files["C:\\links\\a.lnk"] = bytesOf("a0");
    files.files["C:\\links\\b.lnk"] = bytesOf("b0");
    batch({{"C:\\links\\a.lnk", std::string(300, '1')}, {"C:\\links\\b.lnk", "b1"}});
    const size_t first = store.bytes.size();
    batch({{"C:\\links\\a.lnk", "a2"}});
    batch({{"C:\\links\\b.lnk", "b3"}});
    const size_t all = store.bytes.size();
    EXPECT_EQ(store.replaces, 0) << "within the default limit nothing is pruned";
    EXPECT_EQ(store.reads + store.partReads, 3) << "one read per batch, for its id; none at its end within the limit";

    // A prune that drops batches leaves the record of their ids (17 bytes of frame, 16 of count,
    // 8 per id), which counts against the limit like the batches it keeps.
    const uint64_t prunedOne = 17 + 16 + 8;
    struct Case {
        uint64_t limit;
        std::vector<uint64_t> kept;
    } cases[] = {
        {all, {1, 2, 3}},
        {all - first + prunedOne, {2, 3}},
        {all - first + prunedOne - 1, {3}},
        {1, {3}},
    };
    const std::vector<uint8_t> whole = store.bytes;
    // Read in parts of the default size, of a few bytes (every record is longer: its part grows
    // to hold it) and of about one record.
    for (size_t part : {size_t(0), size_t(7), size_t(60)}) {
        Journal_setPartSize(part);
        for (const Case& c : cases) {
            store.bytes = whole;
            std::string why;
            ASSERT_TRUE(Journal_prune(c.limit, &why)) << why;
            Journal_Contents j = contents();
            EXPECT_EQ(j.damagedBytes, 0u);
            std::vector<uint64_t> kept;
            for (const auto& b : j.batches)
                kept.push_back(b.id);
            ASSERT_EQ(kept, c.kept) << "limit " << c.limit << ", parts of " << part;
            std::vector<uint64_t> dropped;
            for (uint64_t id = 1; id < c.kept.front(); ++id)
                dropped.push_back(id);
            EXPECT_EQ(j.pruned, dropped) << "the ids the prune dropped, for an undo to name";
            EXPECT_TRUE(store.bytes.size() <= c.limit || kept.size() == 1);
            EXPECT_EQ(j.batches.back().entries.size(), 1u);
            EXPECT_EQ(std::string(j.batches.back().entries[0].oldImage.begin(), j.batches.back().entries[0].oldImage.end()), "b1");
        }
    }
    Journal_setPartSize(0);
    // Ids go on from the highest left, so a pruned journal never hands one out twice.
    EXPECT_EQ(batch({{"C:\\links\\a.lnk", "a4"}}), 4u);
}

TEST_F(JournalTest, ANewBatchTakesItsIdFromTheJournalsTailWhereverTheLastHeadLies)
{
    // 200 KiB of batch 6, the heads of 7 and 8, then 150 KiB more of batch 7, which ran beside
    // 8 and went on noting after 8's head: the highest id is neither the last record's nor in
    // the last 64 KiB, and the whole journal need not be read to find it.
    const std::vector<uint8_t> image(50 * 1024, 'x');
    const Journal_Digest digest{};
    auto head = [](uint64_t id) {
        return Journal_Payload().number(id).number(0).number(Journal_Fix).number(0).text("C:\\links").text("C:\\")
            .text("D:\\").text("test").frame(Journal_BatchRecord);
    };
    auto entry = [&](uint64_t id) {
        return Journal_Payload().number(id).text("C:\\links\\a.lnk").bytes(image.data(), image.size()).number(1)
            .bytes(digest.data(), digest.size()).frame(Journal_EntryRecord);
    };
    std::vector<std::vector<uint8_t>> records = {head(6), entry(6), entry(6), entry(6), entry(6), head(7), head(8)};
    for (int i = 0; i < 3; ++i)
        records.push_back(entry(7));
    for (const auto& r : records)
        store.bytes.insert(store.bytes.end(), r.begin(), r.end());
    files.files["C:\\links\\a.lnk"] = bytesOf("a0");
    EXPECT_EQ(batch({{"C:\\links\\a.lnk", "a1"}}), 9u);
    EXPECT_EQ(store.reads, 0) << "the whole journal was read for the id";
    EXPECT_GT(store.partReads, 0);
    EXPECT_EQ(contents().batches.back().id, 9u);
}

TEST_F(JournalTest, UndoRestoresWhatItWroteLeavesOthersAndPassesBackThroughEachImage)
{
    const std::string a = "C:\\links\\a.lnk", b = "C:\\links\\b.lnk", c = "C:\\links\\c.lnk", d = "C:\\links\\d.lnk";
    files.files = {{a, bytesOf("a0")}, {b, bytesOf("b0")}, {c, bytesOf("c0")}};
    // One batch writes a.lnk twice (two names for one file do that), b.lnk and c.lnk once.
    uint64_t id = batch({{a, "a1"}, {b, "b1"}, {a, "a2"}, {c, "c1"}});
    Journal_UndoResult r;
    // A rewrite the process died in, after its note and before its rename.
    Journal_beginBatch({Journal_Fix, 0, "C:\\links", "C:\\", "D:\\", "test"});
    std::string why;
    files.files[d] = bytesOf("d0");
    ASSERT_TRUE(Journal_noteRewrite(d, bytesOf("d0"), reinterpret_cast<const uint8_t*>("d1"), 2, &why));
    ASSERT_EQ(Journal_endBatch({true, 0, 1, true}), id + 1);
    r = undo(0);
    ASSERT_EQ(r.items.size(), 1u);
    EXPECT_EQ(r.items[0].outcome, Journal_AlreadyOriginal);
    EXPECT_EQ(r.undoBatch, id + 2) << "an undo that rewrote nothing still closes its fix";

    files.replace(b, "theirs");
    files.files.erase(c);

    r = undo(id);
    ASSERT_TRUE(r.found) << r.why;
    EXPECT_EQ(r.batch.id, id);
    EXPECT_EQ(files.text(a), "a0");
    EXPECT_EQ(files.text(b), "theirs");
    EXPECT_EQ(r.restored, 2);
    EXPECT_EQ(r.changedSince, 1);
    EXPECT_EQ(r.failed, 1) << "c.lnk is gone";
    EXPECT_EQ(r.undoBatch, id + 3);

    Journal_Contents j = contents();
    ASSERT_EQ(j.batches.size(), 4u);
    EXPECT_FALSE(j.batches[0].undone) << "c.lnk was not restored: the fix stays open";
    EXPECT_TRUE(j.batches[1].undone);
    EXPECT_EQ(j.batches[3].info.kind, Journal_Undo);
    EXPECT_EQ(j.batches[3].info.undoes, id);
    EXPECT_EQ(j.batches[3].entries.size(), 2u);
    EXPECT_EQ(j.batches[3].end.rewritten, 2u);
    EXPECT_EQ(j.batches[3].end.failed, 1u);
    EXPECT_EQ(undo(0).batch.id, id) << "the newest fix not undone: the one the undo could not finish";
}

TEST_F(JournalTest, AShellThatWritesForUsIsUndoneOnlyWhereItsImageIsKnown)
{
    // The shell writes the new image itself: noted before without it, completed after.
    struct Case {
        bool completed;
        const char* fileNow;
        Journal_UndoOutcome outcome;
        const char* after;
    } cases[] = {
        {true, "new", Journal_Restored, "old"},
        {false, "new", Journal_ChangedSince, "new"}, // died before the completion: cannot be proved ours
        {false, "old", Journal_AlreadyOriginal, "old"}, // died before the shell wrote
        {true, "edited", Journal_ChangedSince, "edited"},
    };
    for (const Case& c : cases) {
        store.bytes.clear();
        files.files = {{"C:\\s.lnk", bytesOf("old")}};
        Journal_beginBatch({Journal_Fix, 0, "C:\\", "C:\\", "D:\\", "shell"});
        std::string why;
        ASSERT_TRUE(Journal_noteShellRewrite("C:\\s.lnk", files.files["C:\\s.lnk"], &why));
        files.files["C:\\s.lnk"] = bytesOf("new");
        if (c.completed)
            Journal_noteShellWritten("C:\\s.lnk", files.files["C:\\s.lnk"]);
        Journal_endBatch({true, 1, 0, true});
        files.files["C:\\s.lnk"] = bytesOf(c.fileNow);
        Journal_UndoResult r = undo(0);
        ASSERT_EQ(r.items.size(), 1u);
        EXPECT_EQ(r.items[0].outcome, c.outcome) << c.fileNow << (c.completed ? ", completed" : "");
        EXPECT_EQ(files.text("C:\\s.lnk"), c.after);
    }
}

TEST_F(JournalTest, ANoteThatCannotBeWrittenRefusesItsRewriteAndNoBatchNotesNothing)
{
    files.files["C:\\a.lnk"] = bytesOf("a0");
    std::string why;
    EXPECT_TRUE(Journal_noteRewrite("C:\\a.lnk", bytesOf("a0"), nullptr, 0, &why));
    EXPECT_TRUE(store.bytes.empty()) << "outside a batch nothing is noted";
    store.failAppends = true;
    Journal_beginBatch({Journal_Fix, 0, "C:\\", "C:\\", "D:\\", ""});
    EXPECT_FALSE(files.fix("C:\\a.lnk", "a1"));
    EXPECT_EQ(Journal_endBatch({true, 0, 1, true}), 0u);
    EXPECT_EQ(files.text("C:\\a.lnk"), "a0");
}

TEST_F(JournalTest, ABatchRecordsWhatItChangedAndHowItEndedAndOldJournalsStillRead)
{
    const std::string a = "C:\\links\\a.lnk", b = "C:\\links\\b.lnk";
    files.files = {{a, bytesOf("a0")}, {b, bytesOf("b0")}};
    // A journal of an older version: a head and an entry without the file it made, no end.
    const Journal_Digest a1 = Journal_sha256(reinterpret_cast<const uint8_t*>("a1"), 2);
    for (const auto& r : {Journal_Payload()
                              .number(1)
                              .number(0)
                              .number(Journal_Fix)
                              .number(0)
                              .text("C:\\links")
                              .text("C:\\")
                              .text("D:\\")
                              .text("old")
                              .frame(Journal_BatchRecord),
                          Journal_Payload()
                              .number(1)
                              .text(a)
                              .bytes(files.files[a].data(), 2)
                              .number(1)
                              .bytes(a1.data(), a1.size())
                              .frame(Journal_EntryRecord)})
        store.bytes.insert(store.bytes.end(), r.begin(), r.end());
    files.files[a] = bytesOf("a1");
    // A fix that noted two, renamed one and failed one, and one a raise cut short.
    Journal_beginBatch({Journal_Fix, 0, "C:\\links", "C:\\", "D:\\", "test"});
    ASSERT_TRUE(files.fix(b, "b1"));
    std::string why;
    ASSERT_TRUE(Journal_noteRewrite(a, files.files[a], reinterpret_cast<const uint8_t*>("a9"), 2, &why));
    ASSERT_EQ(Journal_endBatch({false, 1, 1, true}), 2u);
    Journal_beginBatch({Journal_Fix, 0, "C:\\links", "C:\\", "D:\\", "test"});
    ASSERT_TRUE(files.fix(b, "b2"));
    Journal_abandonBatch();

    Journal_Contents j = contents();
    ASSERT_EQ(j.batches.size(), 3u);
    EXPECT_FALSE(j.batches[0].end.recorded);
    ASSERT_EQ(j.batches[0].entries.size(), 1u);
    EXPECT_FALSE(j.batches[0].entries[0].written.known);
    EXPECT_TRUE(j.batches[1].end.recorded) << "set by the end itself";
    EXPECT_EQ(j.batches[1].end.rewritten, 1u);
    EXPECT_EQ(j.batches[1].end.failed, 1u);
    EXPECT_TRUE(j.batches[1].end.complete);
    EXPECT_EQ(j.batches[1].entries.size(), 2u) << "noted is not changed";
    EXPECT_TRUE(j.batches[1].entries[0].written.known);
    EXPECT_FALSE(j.batches[2].end.recorded);
    uint64_t bytes = 0;
    for (const Journal_Batch& batch : j.batches)
        bytes += batch.bytes;
    EXPECT_EQ(bytes, store.bytes.size()) << "every record counted in its batch's size";

    // The old batch is undone by its digest alone: it never noted which file it made.
    files.ids[a] = 77;
    Journal_UndoResult r = undo(1);
    EXPECT_EQ(r.restored, 1);
    EXPECT_EQ(files.text(a), "a0");
}

// A fix counts as undone once an undo of it ended with nothing of it left in place; an undo
// killed, or one that could not restore a shortcut, leaves it to the next plain undo.
TEST_F(JournalTest, OnlyAnUndoThatLeftNothingOfTheFixInPlaceClosesIt)
{
    const std::string a = "C:\\links\\a.lnk", b = "C:\\links\\b.lnk";
    files.files = {{a, bytesOf("a0")}, {b, bytesOf("b0")}};
    const uint64_t fix = batch({{a, "a1"}, {b, "b1"}});
    const std::vector<uint8_t> b1 = files.files[b];
    const uint64_t b1id = files.ids[b];

    files.files.erase(b); // unreadable for now
    Journal_UndoResult r = undo(0);
    EXPECT_EQ(r.restored, 1);
    EXPECT_EQ(r.failed, 1);
    EXPECT_FALSE(contents().batches[0].undone);

    // An undo killed before its end: its records are there, its end is not.
    Journal_beginBatch({Journal_Undo, fix, "C:\\links", "D:\\", "C:\\", "test"});
    std::string why;
    ASSERT_TRUE(Journal_noteRewrite(b, b1, reinterpret_cast<const uint8_t*>("b0"), 2, &why));
    Journal_abandonBatch();
    EXPECT_FALSE(contents().batches[0].undone);

    files.files[b] = b1;
    files.ids[b] = b1id;
    r = undo(0);
    ASSERT_TRUE(r.found) << r.why;
    EXPECT_EQ(r.batch.id, fix) << "the plain undo finishes the fix";
    EXPECT_EQ(r.restored, 1);
    EXPECT_EQ(r.original, 1);
    EXPECT_EQ(files.text(b), "b0");
    EXPECT_TRUE(contents().batches[0].undone);
    EXPECT_FALSE(undo(0).found);
}

// A power cut lost every rename of a fix: its notes are there, its shortcuts are all original.
TEST_F(JournalTest, AnUndoThatFindsNothingToRestoreStillClosesItsFix)
{
    Journal_beginBatch({Journal_Fix, 0, "C:\\links", "C:\\", "D:\\", "test"});
    std::string why;
    for (const char* name : {"a", "b", "c"}) {
        const std::string path = std::string("C:\\links\\") + name + ".lnk";
        files.files[path] = bytesOf(std::string(name) + "0");
        ASSERT_TRUE(Journal_noteRewrite(path, files.files[path], reinterpret_cast<const uint8_t*>("x1"), 2, &why));
    }
    Journal_abandonBatch();
    const size_t before = store.bytes.size();
    Journal_UndoResult r = undo(0);
    EXPECT_EQ(r.original, 3);
    EXPECT_NE(r.undoBatch, 0u);
    EXPECT_GT(store.bytes.size(), before);
    Journal_Contents j = contents();
    ASSERT_EQ(j.batches.size(), 2u);
    EXPECT_TRUE(j.batches[0].undone);
    EXPECT_TRUE(j.batches[1].end.recorded);
    EXPECT_EQ(j.batches[1].end.rewritten, 0u);
    r = undo(0);
    EXPECT_FALSE(r.found);
    EXPECT_EQ(r.why, "no fix left to undo in the journal");
}

// Each entry of a batch restored or refused, with why: refused before the disk is looked at when
// the record cannot be the batch's; left where the host would not reach the file or the file
// holding the batch's image is not one our rewrites made. None of these holds the fix open.
TEST_F(JournalTest, TheUndoIsConfinedToWhatItsBatchWrote)
{
    struct Case {
        const char* what;
        std::string path, old;
        std::function<void(MemoryFiles*, const std::string&)> after; // what happens after the fix
        Journal_UndoOutcome outcome;
        const char* why; // a part of the reason
        bool looked;     // the host was asked for the file
    } cases[] = {
        {"restored", "C:\\links\\sub\\a.lnk", "a0", nullptr, Journal_Restored, "", true},
        {"restored after a mount gave the volume another number", "C:\\links\\a.lnk", "a0",
         [](MemoryFiles* f, const std::string&) { f->volume = 10; }, Journal_Restored, "", true},
        {"outside the folder", "C:\\other\\a.lnk", "a0", nullptr, Journal_Damaged, "outside its batch's folder", false},
        {"climbing out", "C:\\links\\..\\secret\\a.lnk", "a0", nullptr, Journal_Damaged, "outside", false},
        {"prefix only", "C:\\links2\\a.lnk", "a0", nullptr, Journal_Damaged, "outside", false},
        {"old image no shortcut", "C:\\links\\a.lnk", "!junk", nullptr, Journal_Damaged, "no shell-link header", false},
        {"link not followed", "C:\\links\\a.lnk", "a0",
         [](MemoryFiles* f, const std::string& p) { f->refused[p] = "link to another owner's file, not followed"; },
         Journal_Refused, "not followed", true},
        {"same image, another file", "C:\\links\\a.lnk", "a0",
         [](MemoryFiles* f, const std::string& p) { f->replace(p, "a1"); }, Journal_ChangedSince, "did not make", true},
    };
    for (const Case& c : cases) {
        store.bytes.clear();
        files = MemoryFiles();
        files.files[c.path] = bytesOf(c.old);
        batch({{c.path, "a1"}});
        if (c.after)
            c.after(&files, c.path);
        const std::string held = files.text(c.path);
        Journal_UndoResult r = undo(0);
        ASSERT_EQ(r.items.size(), 1u) << c.what;
        EXPECT_EQ(r.items[0].outcome, c.outcome) << c.what;
        EXPECT_NE(r.items[0].why.find(c.why), std::string::npos) << c.what << ": " << r.items[0].why;
        EXPECT_EQ(files.text(c.path), c.outcome == Journal_Restored ? c.old : held) << c.what;
        EXPECT_EQ(!files.readFolders.empty(), c.looked) << c.what;
        if (!files.readFolders.empty()) {
            EXPECT_EQ(files.readFolders[0], "C:\\links") << c.what << ": reached from its batch's folder";
        }
        EXPECT_TRUE(contents().batches[0].undone) << c.what;
    }
}

// An undo of the later of two fixes puts the earlier one's image back in a file of its own: that
// file is ours too, so the earlier fix can still be undone.
TEST_F(JournalTest, AFileALaterUndoPutBackIsOursToUndo)
{
    const std::string a = "C:\\links\\a.lnk";
    files.files[a] = bytesOf("a0");
    const uint64_t first = batch({{a, "a1"}});
    const uint64_t second = batch({{a, "a2"}});
    EXPECT_EQ(undo(second).restored, 1);
    EXPECT_EQ(files.text(a), "a1");
    Journal_UndoResult r = undo(first);
    EXPECT_EQ(r.restored, 1) << (r.items.empty() ? "" : r.items[0].why);
    EXPECT_EQ(files.text(a), "a0");
}

// A group whose notes reached the journal but whose append still failed made none of its renames:
// its batch, whatever id it took, ends as a change of nothing.
TEST_F(JournalTest, NotesWhoseAppendFailedNeverShowAsAChange)
{
    const std::string a = "C:\\links\\a.lnk", b = "C:\\links\\b.lnk";
    files.files = {{a, bytesOf("a0")}, {b, bytesOf("b0")}};
    Journal_beginBatch({Journal_Fix, 0, "C:\\links", "C:\\", "D:\\", "test"});
    store.failAfterWriting = true;
    EXPECT_FALSE(files.fix(a, "a1"));
    store.failAfterWriting = false;
    EXPECT_TRUE(files.fix(b, "b1"));
    Journal_endBatch({true, 1, 1, true});
    Journal_Contents j = contents();
    ASSERT_EQ(j.batches.size(), 2u) << "the failed append's head is in the journal, the next took another id";
    for (const Journal_Batch& batch : j.batches) {
        EXPECT_TRUE(batch.end.recorded) << batch.id;
        EXPECT_EQ(batch.end.rewritten, batch.id == j.batches[0].id ? 0u : 1u) << batch.id;
    }
}

// What a rewrite in place leaves when it is cut short at each moment, and what it never leaves.
TEST(JournalTorn, TellsWhatACutRewriteInPlaceLeavesFromAnythingElse)
{
    const std::vector<uint8_t> longOld = bytesOf("OOOOOOOO"), shortNew = bytesOf("nnnnn");
    const std::vector<uint8_t> shortOld = bytesOf("ooooo"), longNew = bytesOf("NNNNNNNN");
    struct {
        const char* now;
        const std::vector<uint8_t>&oldImage, &newImage;
        bool torn;
    } cases[] = {
        {"OOOOOOOO", longOld, shortNew, false},  // not begun
        {"nnnnn", longOld, shortNew, false},     // done
        {"nnOOOOOO", longOld, shortNew, true},   // cut in the write
        {"nnnnnOOO", longOld, shortNew, true},   // written, not yet cut to length: reads as the new one
        {"OOnnnOOO", longOld, shortNew, true},   // a power cut kept the later block only
        {"nnnnnOO", longOld, shortNew, true},    // cut to a length between the two
        {"nnnnnOOOx", longOld, shortNew, false}, // longer than either
        {"nnnn", longOld, shortNew, false},      // shorter than either
        {"nnXOOOOO", longOld, shortNew, false},  // a byte neither wrote: someone else's
        {"NNNoo", shortOld, longNew, true},      // cut in the write, the new one longer
        {"NNNNNNN", shortOld, longNew, true},    // its last bytes not yet written
    };
    for (const auto& c : cases)
        EXPECT_EQ(Journal_isTorn(bytesOf(c.now), c.oldImage, c.newImage), c.torn) << c.now;
}

TEST_F(JournalTest, AShortcutARewriteInPlaceLeftTornIsRestoredByUndoAndByTheNextFix)
{
    const std::string a = "C:\\links\\a.lnk", b = "C:\\links\\b.lnk", other = "C:\\elsewhere\\c.lnk";
    const Journal_FileId fileA{true, 9, 41}, fileB{true, 9, 42};
    // Rewrites in place keep the file: the note names the file itself, and holds the new image.
    auto inPlace = [&](const std::string& path, const Journal_FileId& id, const char* was, const char* now) {
        std::string why;
        EXPECT_TRUE(Journal_noteRewrite(path, bytesOf(was), reinterpret_cast<const uint8_t*>(now), std::strlen(now),
                                        &why, id, true))
            << why;
    };
    Journal_beginBatch({Journal_Fix, 0, "C:\\links", "C:\\", "D:\\", "test"});
    inPlace(a, fileA, "a-old-image", "a-new");
    inPlace(b, fileB, "b-old-image", "b-new");
    Journal_abandonBatch(); // killed
    Journal_Contents j = contents();
    ASSERT_EQ(j.batches.size(), 1u);
    ASSERT_EQ(j.batches[0].entries.size(), 2u);
    EXPECT_TRUE(j.batches[0].entries[0].inPlace);
    EXPECT_EQ(j.batches[0].entries[0].newImage, bytesOf("a-new"));
    EXPECT_EQ(j.batches[0].entries[0].written, fileA);

    // Both were written and not yet cut to length; another file now stands in b.lnk's place.
    files.files = {{a, bytesOf("a-new-image")}, {b, bytesOf("b-new-image")}, {other, bytesOf("x")}};
    files.ids = {{a, 41}, {b, 77}};
    std::string why;
    std::vector<Journal_UndoItem> seen = Journal_repairTorn("C:\\links", isImage, true, &why);
    ASSERT_EQ(seen.size(), 1u) << why;
    EXPECT_EQ(seen[0].path, a);
    EXPECT_EQ(files.text(a), "a-new-image") << "a dry run only names it";
    EXPECT_TRUE(Journal_repairTorn("C:\\other", isImage, false, &why).empty()) << "another folder's fix";

    std::vector<Journal_UndoItem> fixed = Journal_repairTorn("C:\\links", isImage, false, &why);
    ASSERT_EQ(fixed.size(), 1u);
    EXPECT_EQ(fixed[0].outcome, Journal_Restored);
    EXPECT_EQ(files.text(a), "a-old-image");
    EXPECT_EQ(files.text(b), "b-new-image") << "not the file the rewrite wrote";

    // The undo restores what it finds torn as well, and leaves what it cannot call its own.
    files.files[a] = bytesOf("a-new-image");
    files.ids[a] = 41;
    Journal_UndoResult r = undo(0);
    ASSERT_EQ(r.items.size(), 2u);
    EXPECT_EQ(r.items[1].outcome, Journal_Restored);
    EXPECT_NE(r.items[1].why.find("half-written"), std::string::npos);
    EXPECT_EQ(r.items[0].outcome, Journal_ChangedSince);
    EXPECT_EQ(files.text(a), "a-old-image");
}

TEST(JournalInFolder, ComparesAsWindowsDoesOnSeparatorBoundaries)
{
    struct Case {
        int codePage;
        std::string folder, path;
        bool in;
    } cases[] = {
        {CodePage_UTF8, "C:\\links", "C:\\links\\a.lnk", true},
        {CodePage_UTF8, "C:\\links", "c:\\LINKS\\sub\\a.lnk", true},
        {CodePage_UTF8, "C:\\links\\", "C:\\links\\a.lnk", true},
        {CodePage_UTF8, "C:\\links", "C:/links/a.lnk", true},
        {CodePage_UTF8, "C:\\", "C:\\a.lnk", true},
        {CodePage_UTF8, "\\\\server\\share", "\\\\SERVER\\share\\a.lnk", true},
        {CodePage_UTF8, "C:\\links", "C:\\links2\\a.lnk", false},
        {CodePage_UTF8, "\\\\server\\share", "\\\\server\\shared\\a.lnk", false},
        {CodePage_UTF8, "C:\\links", "C:\\links", false},
        {CodePage_UTF8, "C:\\links", "C:\\links\\", false},
        {CodePage_UTF8, "C:\\links", "D:\\links\\a.lnk", false},
        {CodePage_UTF8, "C:\\links", "C:\\links\\..\\x.lnk", false},
        {CodePage_UTF8, "C:\\links", "C:\\links\\sub/../../x.lnk", false},
        {CodePage_UTF8, "C:\\links\\..", "C:\\links\\..\\a.lnk", false},
        {CodePage_UTF8, "", "C:\\a.lnk", false},
        {CodePage_UTF8, "\\", "\\a.lnk", false},
        {CodePage_UTF8, "C:\\l\xc3\xa9", "C:\\L\xc3\xa9\\a.lnk", true},
        // CP932: 表 is 95 5C, ア 83 41, ャ 83 61. A trail byte is neither a separator nor folded.
        {CodePage_CP932, "C:\\\x95\x5c", "C:\\\x95\x5c\\a.lnk", true},
        {CodePage_CP932, "C:\\\x95\x5c", std::string("C:\\\x95\x5c") + "a.lnk", false},
        {CodePage_CP932, "C:\\\x83\x41", "C:\\\x83\x61\\a.lnk", false},
        {CodePage_CP932, "C:\\a\x83\x41", "C:\\A\x83\x41\\x.lnk", true},
        {CodePage_CP932, "C:\\\x95", "C:\\\x95\x5c\\a.lnk", false},
    };
    for (const Case& c : cases) {
        CodePage_select(c.codePage);
        EXPECT_EQ(Journal_inFolder(c.folder, c.path), c.in) << c.folder << " / " << c.path << " in " << c.codePage;
    }
    CodePage_select(CodePage_UTF8);
}

TEST(JournalLimit, ReadsBytesAndBinaryUnits)
{
    struct Case {
        const char* text;
        bool ok;
        uint64_t limit;
    } cases[] = {
        {nullptr, true, 512u << 20}, {"", true, 512u << 20}, {"0", true, 0},
        {"4096", true, 4096},        {"8k", true, 8192},     {"2M", true, 2u << 20},
        {"1G", true, 1u << 30},      {"1.5M", false, 0},     {"M", false, 0},
        {"12MB", false, 0},          {"-1", false, 0},
    };
    for (const Case& c : cases) {
        uint64_t limit = 0;
        EXPECT_EQ(Journal_parseLimit(c.text, &limit), c.ok) << (c.text ? c.text : "(unset)");
        if (c.ok) {
            EXPECT_EQ(limit, c.limit) << (c.text ? c.text : "(unset)");
        }
    }
}
