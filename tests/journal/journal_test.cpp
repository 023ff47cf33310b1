// The journal's portable core over in-memory host services: the digest, records found again
// behind damage, batches pruned oldest first, and the undo's choice for each shortcut.
#include "tests/journal/MemoryJournal.h"

#include "journal/JournalParts.h"
#include "journal/JournalRecord.h"
#include "journal/JournalUndo.h"
#include "text/CodePage.h"

#include <gtest/gtest.h>

#include <cstdio>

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
        return Journal_endBatch();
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

    struct Case {
        uint64_t limit;
        std::vector<uint64_t> kept;
    } cases[] = {
        {all, {1, 2, 3}},
        {all - first, {2, 3}},
        {all - first - 1, {3}},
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
    files.files = {{"C:\\a.lnk", bytesOf("a0")}, {"C:\\b.lnk", bytesOf("b0")}, {"C:\\c.lnk", bytesOf("c0")}};
    // One batch writes a.lnk twice (two names for one file do that), b.lnk and c.lnk once.
    uint64_t id = batch({{"C:\\a.lnk", "a1"}, {"C:\\b.lnk", "b1"}, {"C:\\a.lnk", "a2"}, {"C:\\c.lnk", "c1"}});
    Journal_UndoResult r;
    // A rewrite the process died in, after its note and before its rename.
    Journal_beginBatch({Journal_Fix, 0, "C:\\links", "C:\\", "D:\\", "test"});
    std::string why;
    files.files["C:\\d.lnk"] = bytesOf("d0");
    ASSERT_TRUE(Journal_noteRewrite("C:\\d.lnk", bytesOf("d0"), reinterpret_cast<const uint8_t*>("d1"), 2, &why));
    ASSERT_EQ(Journal_endBatch(), id + 1);
    r = Journal_undo(0, "test");
    ASSERT_EQ(r.items.size(), 1u);
    EXPECT_EQ(r.items[0].outcome, Journal_AlreadyOriginal);
    EXPECT_EQ(r.undoBatch, 0u) << "an undo that rewrote nothing leaves no batch";

    files.files["C:\\b.lnk"] = bytesOf("theirs");
    files.files.erase("C:\\c.lnk");

    r = Journal_undo(id, "test");
    ASSERT_TRUE(r.found) << r.why;
    EXPECT_EQ(r.batch.id, id);
    EXPECT_EQ(files.text("C:\\a.lnk"), "a0");
    EXPECT_EQ(files.text("C:\\b.lnk"), "theirs");
    EXPECT_EQ(r.restored, 2);
    EXPECT_EQ(r.changedSince, 1);
    EXPECT_EQ(r.failed, 1) << "c.lnk is gone";
    EXPECT_EQ(r.undoBatch, id + 2);

    Journal_Contents j = contents();
    ASSERT_EQ(j.batches.size(), 3u);
    EXPECT_TRUE(j.batches[0].undone);
    EXPECT_EQ(j.batches[2].info.kind, Journal_Undo);
    EXPECT_EQ(j.batches[2].info.undoes, id);
    EXPECT_EQ(j.batches[2].entries.size(), 2u);
    EXPECT_EQ(Journal_undo(0, "test").batch.id, id + 1) << "the newest fix not undone";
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
        Journal_endBatch();
        files.files["C:\\s.lnk"] = bytesOf(c.fileNow);
        Journal_UndoResult r = Journal_undo(0, "test");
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
    EXPECT_EQ(Journal_endBatch(), 0u);
    EXPECT_EQ(files.text("C:\\a.lnk"), "a0");
}

TEST(JournalLimit, ReadsBytesAndBinaryUnits)
{
    struct Case {
        const char* text;
        bool ok;
        uint64_t limit;
    } cases[] = {
        {nullptr, true, 32u << 20}, {"", true, 32u << 20}, {"0", true, 0},     {"4096", true, 4096},
        {"8k", true, 8192},         {"2M", true, 2u << 20}, {"1G", true, 1u << 30}, {"1.5M", false, 0},
        {"M", false, 0},            {"12MB", false, 0},     {"-1", false, 0},
    };
    for (const Case& c : cases) {
        uint64_t limit = 0;
        EXPECT_EQ(Journal_parseLimit(c.text, &limit), c.ok) << (c.text ? c.text : "(unset)");
        if (c.ok) {
            EXPECT_EQ(limit, c.limit) << (c.text ? c.text : "(unset)");
        }
    }
}
