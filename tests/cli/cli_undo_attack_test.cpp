// pathmend-cli undo run by root over a folder an ordinary user (nobody) owns and writes, the
// user acting between the fix and the undo: every step of the user's is made as that user
// (tests/posix/OtherUser.h), so the kernel decides what it could do. Root's undo must restore
// only what its fix wrote, where the fix wrote it, and name every file it leaves with its reason:
// a shortcut swapped for a link to a root-only file, a folder of the batch swapped for a link to
// a root-only folder, a copy of the fixed image in the user's own file, and records forged into
// the journal (outside the batch's folder, an old image that is no shortcut). And the batch ends
// as it should: an undo that could not finish leaves the fix to the next plain undo, one that
// finds everything original still closes it.
#include "tests/cli/CliRun.h"
#include "tests/posix/OtherUser.h"

#include "journal/JournalRecord.h"
#include "journal/JournalSha256.h"

namespace fs = std::filesystem;

namespace {
bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

struct UndoAttackTest : CliTest {
    fs::path links = drive.c / "links", rootOnly = drive.c / "rootonly";
    std::map<std::string, std::string> original, fixed;

    void SetUp() override
    {
        OtherUser_skipUnlessRoot();
        fs::permissions(drive.root, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
        for (const char* f : {"old/a.txt", "old/b.txt", "old/c.txt", "new/a.txt", "new/b.txt", "new/c.txt"})
            drive.file(f);
        OtherUser_own(links);
        OtherUser_own(links / "sub");
        link("links/a.lnk", "C:\\old\\a.txt");
        link("links/sub/b.lnk", "C:\\old\\b.txt");
        link("links/c.lnk", "C:\\old\\c.txt");
        for (const char* rel : {"a.lnk", "sub/b.lnk", "c.lnk"})
            ASSERT_EQ(chown((links / rel).c_str(), OtherUser_uid, OtherUser_gid), 0);
        fs::create_directories(rootOnly);
        fs::permissions(rootOnly, fs::perms::owner_all);
        original = snapshot();
        CliRun r = run({"fix", "-s", "--before", "C:\\old", "--after", "C:\\new", "C:\\links"}, scratch);
        ASSERT_EQ(r.status, 0) << r.out << r.err;
        fixed = snapshot();
    }
    std::string at(const std::string& rel) { return (links / rel).string(); }
    // A root-only file holding what the fix wrote into rel.
    fs::path rootFileLike(const std::string& rel, const std::string& name)
    {
        fs::path p = rootOnly / name;
        std::ofstream(p, std::ios::binary) << fixed.at(at(rel));
        fs::permissions(p, fs::perms::owner_read | fs::perms::owner_write);
        return p;
    }
    // Appends a record to the journal, as a forger able to write it would.
    void forge(const std::vector<uint8_t>& record)
    {
        std::ofstream(drive.root / "state" / "pathmend" / "journal", std::ios::binary | std::ios::app)
            .write(reinterpret_cast<const char*>(record.data()), std::streamsize(record.size()));
    }
    // An entry of batch 1 for path, whose new digest is that of what the file holds now.
    std::vector<uint8_t> entry(const std::string& winPath, const fs::path& host, const std::string& oldImage)
    {
        const std::string now = slurp(host);
        Journal_Digest d = Journal_sha256(reinterpret_cast<const uint8_t*>(now.data()), now.size());
        return Journal_Payload()
            .number(1)
            .text(winPath)
            .bytes(reinterpret_cast<const uint8_t*>(oldImage.data()), oldImage.size())
            .number(1)
            .bytes(d.data(), d.size())
            .frame(Journal_EntryRecord);
    }
};
} // namespace

// Links and files the user planted after the fix, each left alone with its reason; the shortcuts
// the user did not touch are restored, and the fix is closed: nothing of it is left to restore.
TEST_F(UndoAttackTest, WhatTheUserPutInPlaceOfTheFixIsNeverWritten)
{
    const fs::path secret = rootFileLike("a.lnk", "secret.lnk");
    ASSERT_EQ(OtherUser_sh("rm '" + at("a.lnk") + "' && ln -s '" + secret.string() + "' '" + at("a.lnk") + "'"), 0);
    // The folder sub swapped for a link to a root-only folder holding a file like its shortcut.
    const fs::path hidden = rootOnly / "sub";
    fs::create_directories(hidden);
    std::ofstream(hidden / "b.lnk", std::ios::binary) << fixed.at(at("sub/b.lnk"));
    ASSERT_EQ(OtherUser_sh("mv '" + at("sub") + "' '" + at("sub.moved") + "' && ln -s '" + hidden.string() + "' '" +
                           at("sub") + "'"),
              0);
    // c.lnk replaced by the user's own copy of the fixed image.
    ASSERT_EQ(OtherUser_sh("cp '" + at("c.lnk") + "' '" + at("c.tmp") + "' && mv '" + at("c.tmp") + "' '" +
                           at("c.lnk") + "'"),
              0);

    CliRun undo = run({"undo"}, scratch);
    EXPECT_EQ(undo.status, 1) << undo.out << undo.err;
    EXPECT_TRUE(contains(undo.out, "refused: C:\\links\\a.lnk (")) << undo.out;
    EXPECT_TRUE(contains(undo.out, "link to another owner's file, not followed")) << undo.out;
    EXPECT_TRUE(contains(undo.out, "refused: C:\\links\\sub\\b.lnk (")) << undo.out;
    EXPECT_TRUE(contains(undo.out, "link to another owner's folder, not followed")) << undo.out;
    EXPECT_TRUE(contains(undo.out, "changed since: C:\\links\\c.lnk (it holds the image the batch wrote, but in a file "
                                   "the batch did not make)"))
        << undo.out;
    EXPECT_EQ(slurp(secret), fixed.at(at("a.lnk"))) << "root's file untouched";
    EXPECT_EQ(slurp(hidden / "b.lnk"), fixed.at(at("sub/b.lnk"))) << "root's folder untouched";
    EXPECT_EQ(slurp(at("c.lnk")), fixed.at(at("c.lnk")));
    EXPECT_EQ(slurp(at("sub.moved/b.lnk")), fixed.at(at("sub/b.lnk"))) << "the moved folder is not reached either";
    EXPECT_TRUE(contains(run({"journal", "--json"}, scratch).out, "\"undone\":true"));
}

// Records appended to the journal that the fix never wrote: one outside the batch's folder, one
// whose old image is no shortcut. Both refused as damaged, before their files are looked at.
TEST_F(UndoAttackTest, AForgedRecordIsRefusedAsDamaged)
{
    const fs::path secret = rootFileLike("a.lnk", "secret.lnk");
    forge(entry("C:\\rootonly\\secret.lnk", secret, original.at(at("a.lnk"))));
    forge(entry("C:\\links\\..\\rootonly\\secret.lnk", secret, original.at(at("a.lnk"))));
    forge(entry("C:\\links\\c.lnk", at("c.lnk"), "payload the fix dropped, no shortcut"));
    CliRun undo = run({"undo", "1"}, scratch);
    EXPECT_EQ(undo.status, 1) << undo.out << undo.err;
    EXPECT_TRUE(contains(undo.out, "damaged record: C:\\rootonly\\secret.lnk (damaged record: the path lies outside "
                                   "its batch's folder C:\\links)"))
        << undo.out;
    EXPECT_TRUE(contains(undo.out, "damaged record: C:\\links\\..\\rootonly\\secret.lnk (")) << undo.out;
    EXPECT_TRUE(contains(undo.out, "damaged record: C:\\links\\c.lnk (damaged record: its old image is no shortcut"))
        << undo.out;
    EXPECT_TRUE(contains(undo.out, "3 restored")) << "the fix's own records are undone: " << undo.out;
    EXPECT_EQ(slurp(secret), fixed.at(at("a.lnk")));
    EXPECT_EQ(snapshot(), original);
}

// An undo that could not restore a shortcut leaves the fix open; the plain undo after it finishes
// the fix, and only then is nothing left to undo.
TEST_F(UndoAttackTest, APartlyFailedUndoIsFinishedByThePlainUndo)
{
    fs::permissions(at("c.lnk"), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    CliRun undo = run({"undo"}, scratch);
    EXPECT_EQ(undo.status, 1);
    EXPECT_TRUE(contains(undo.out, "unopenable: C:\\links\\c.lnk (")) << undo.out;
    EXPECT_TRUE(contains(undo.out, "2 restored")) << undo.out;
    CliRun list = run({"journal"}, scratch);
    EXPECT_TRUE(contains(list.out, "  undo of 1  2 restored, 1 failed, ")) << list.out;
    EXPECT_FALSE(contains(list.out, "fix (undone)")) << list.out;

    fs::permissions(at("c.lnk"), fs::perms::owner_write, fs::perm_options::add);
    undo = run({"undo"}, scratch);
    EXPECT_EQ(undo.status, 0) << undo.out << undo.err;
    EXPECT_TRUE(contains(undo.out, "batch 1: 1 restored, 0 changed since, 2 already original")) << undo.out;
    EXPECT_EQ(snapshot(), original);
    undo = run({"undo"}, scratch);
    EXPECT_TRUE(contains(undo.err, "no fix left to undo")) << undo.err;
}

// The fix's renames all lost (a power cut, as far as the files tell): the undo restores nothing,
// and still closes the fix, so that a plain undo does not pick it for ever.
TEST_F(UndoAttackTest, AnUndoThatFindsEverythingOriginalClosesTheFix)
{
    for (const auto& [path, bytes] : original)
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    CliRun undo = run({"undo"}, scratch);
    EXPECT_EQ(undo.status, 0) << undo.out << undo.err;
    EXPECT_TRUE(contains(undo.out, "batch 1: 0 restored, 0 changed since, 3 already original")) << undo.out;
    CliRun list = run({"journal"}, scratch);
    EXPECT_TRUE(contains(list.out, "fix (undone)")) << list.out;
    EXPECT_TRUE(contains(list.out, "  undo of 1  0 restored, 0 failed, 0 noted, ")) << list.out;
    undo = run({"undo"}, scratch);
    EXPECT_TRUE(contains(undo.err, "no fix left to undo")) << undo.err;
}
