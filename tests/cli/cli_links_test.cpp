// pathmend-cli run by root over a tree an ordinary user owns: the links that user plants below
// FOLDER lead root's walk and fix only where the link rule follows them (the user's own link into
// the user's own files, as a Wine prefix's Desktop link), every other is named once with its
// reason and counted, and root's own shortcuts behind them keep every byte. Names no Windows path
// can hold, and folders past the path limit, are named and counted too, never passed over in
// silence.
#include "tests/cli/CliRun.h"
#include "tests/posix/OtherUser.h"

#include <algorithm>
#include <cstdlib>

namespace fs = std::filesystem;

namespace {
bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

size_t count(const std::string& text, const std::string& part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

const std::string kFolderLink = "C:\\links\\evil cannot be opened (link to another owner's folder, not followed)";
const std::string kFileLink = "C:\\links\\x.lnk cannot be opened (link to another owner's file, not followed)";

// C:\links is nobody's, with nobody's shortcut a.lnk and three links nobody made: evil into
// C:\root-only (root's folder, 0700, holding root's w.lnk), x.lnk to root's w.lnk, and home into
// C:\nobody-home, nobody's own folder with nobody's h.lnk. Every shortcut matches the fix.
struct CliLinksTest : CliTest {
    fs::path links = drive.c / "links", rootOnly = drive.c / "root-only", home = drive.c / "nobody-home";

    void SetUp() override
    {
        OtherUser_skipUnlessRoot();
        for (const fs::path& p : {drive.root, drive.c})
            fs::permissions(p, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                   fs::perms::others_read | fs::perms::others_exec);
        for (const char* f : {"old/app/a.txt", "new/app/a.txt"})
            drive.file(f);
        link("root-only/w.lnk", "C:\\old\\app\\a.txt");
        ASSERT_EQ(chmod(rootOnly.c_str(), 0700), 0);
        nobodys("links/a.lnk");
        nobodys("nobody-home/h.lnk");
        ASSERT_EQ(OtherUser_sh("cd '" + links.string() +
                               "' && ln -s ../root-only evil && ln -s ../root-only/w.lnk x.lnk && ln -s '" +
                               home.string() + "' home"),
                  0);
        rootsBytes = slurp(rootOnly / "w.lnk");
    }
    // A shortcut at C:\rel, and its folder, given to nobody.
    void nobodys(const std::string& rel)
    {
        link(rel, "C:\\old\\app\\a.txt");
        OtherUser_own((drive.c / rel).parent_path());
        ASSERT_EQ(chown((drive.c / rel).c_str(), OtherUser_uid, OtherUser_gid), 0);
    }
    CliRun fix(const std::vector<std::string>& extra)
    {
        std::vector<std::string> args = {"fix", "--before", "C:\\old", "--after", "C:\\new"};
        args.insert(args.end(), extra.begin(), extra.end());
        args.push_back("C:\\links");
        return run(args, scratch);
    }
    std::string rootsBytes;
};
} // namespace

// The default rule: each link not followed is one unopenable line with its reason in list, fix
// (text and JSON, a real run and a dry one) and check, counted once; nobody's own link into
// nobody's folder is followed; root's shortcut keeps its bytes.
TEST_F(CliLinksTest, AnotherOwnersLinksAreNamedCountedAndNotFollowed)
{
    CliRun list = run({"list", "-s", "C:\\links"}, scratch);
    EXPECT_EQ(list.status, 1);
    EXPECT_EQ(list.out, "a.lnk → C:\\old\\app\\a.txt\nhome\\h.lnk → C:\\old\\app\\a.txt\n");
    EXPECT_EQ(count(list.err, kFolderLink + "\n"), 1u) << list.err;
    EXPECT_EQ(count(list.err, kFileLink + "\n"), 1u) << list.err;
    EXPECT_EQ(count(list.err, "\n"), 2u) << list.err;
    CliRun flat = run({"list", "C:\\links"}, scratch); // no folder is entered: only the file link is a candidate
    EXPECT_EQ(flat.err, kFileLink + "\n");

    CliRun check = run({"check", "-s", "C:\\links"}, scratch);
    EXPECT_EQ(check.status, 1);
    EXPECT_EQ(count(check.out, "unopenable: " + kFolderLink + "\n"), 1u) << check.out;
    EXPECT_EQ(count(check.out, "unopenable: " + kFileLink + "\n"), 1u) << check.out;
    EXPECT_TRUE(contains(check.out, "0 of 2 shortcuts broken: 0 missing, 0 unreachable; 2 unopenable\n")) << check.out;

    CliRun dry = fix({"-s", "--dry-run", "--json"});
    EXPECT_EQ(count(dry.out, "\"reason\":\"link to another owner's folder, not followed\""), 1u) << dry.out;
    EXPECT_EQ(count(dry.out, "\"reason\":\"link to another owner's file, not followed\""), 1u) << dry.out;
    EXPECT_TRUE(contains(dry.out, "{\"would_change\":2,\"missing\":0,\"unopenable\":2,\"dry_run\":true}\n")) << dry.out;

    CliRun real = fix({"-s"});
    EXPECT_EQ(real.status, 1);
    EXPECT_EQ(count(real.out, "unopenable: " + kFolderLink + "\n"), 1u) << real.out;
    EXPECT_EQ(count(real.out, "unopenable: " + kFileLink + "\n"), 1u) << real.out;
    EXPECT_TRUE(contains(real.out, "changed: a.lnk: ") && contains(real.out, "changed: home\\h.lnk: ")) << real.out;
    EXPECT_TRUE(contains(real.out, "2 changed, 0 missing, 2 unopenable\n")) << real.out;
    EXPECT_EQ(slurp(rootOnly / "w.lnk"), rootsBytes);
    EXPECT_TRUE(fs::is_symlink(links / "x.lnk") && fs::is_symlink(links / "evil"));
    EXPECT_EQ(run({"list", "C:\\nobody-home"}, scratch).out, "h.lnk → C:\\new\\app\\a.txt\n");
}

// --links always follows every link, as before the rule; --links never none, not even nobody's
// own; the option belongs to the commands that walk.
TEST_F(CliLinksTest, TheOptionWidensAndNarrowsTheRule)
{
    CliRun never = fix({"-s", "--links", "never"});
    for (const char* name : {"evil", "x.lnk", "home"})
        EXPECT_EQ(
            count(never.out, std::string("unopenable: C:\\links\\") + name + " cannot be opened (link, not followed)\n"),
            1u)
            << name << "\n"
            << never.out;
    EXPECT_TRUE(contains(never.out, "1 changed, 0 missing, 3 unopenable\n")) << never.out;
    EXPECT_EQ(run({"list", "C:\\nobody-home"}, scratch).out, "h.lnk → C:\\old\\app\\a.txt\n");

    CliRun always = run({"list", "-s", "--links", "always", "C:\\links"}, scratch);
    EXPECT_EQ(always.status, 0) << always.err;
    EXPECT_TRUE(contains(always.out, "evil\\w.lnk → ") && contains(always.out, "x.lnk → ")) << always.out;
    EXPECT_EQ(fix({"-s", "--links", "always"}).status, 0);
    EXPECT_NE(slurp(rootOnly / "w.lnk"), rootsBytes); // followed, as asked

    EXPECT_EQ(run({"list", "--links", "sometimes", "C:\\links"}, scratch).status, 2);
    EXPECT_EQ(run({"undo", "--links", "never"}, scratch).status, 2);
}

// A folder nobody swaps for a link into root's folder between the fix's read and its rewrite:
// the rewrite is refused and root's shortcut of the same name keeps its bytes.
TEST_F(CliLinksTest, AFolderSwappedForALinkBetweenReadAndRewriteIsRefused)
{
    nobodys("links/sub/s.lnk");
    link("root-only/s.lnk", "C:\\old\\app\\a.txt");
    const std::string roots = slurp(rootOnly / "s.lnk");
    pid_t pid = [&] {
        CliSeam pause("PATHMEND_TEST_REWRITE_PAUSE_US", "1500000");
        return startCli({"fix", "-s", "--before", "C:\\old", "--after", "C:\\new", "C:\\links"}, scratch / "swap.txt");
    }();
    usleep(500000); // listed, and the first rewrite waits
    ASSERT_EQ(OtherUser_sh("cd '" + links.string() + "' && mv sub sub.away && ln -s ../root-only sub"), 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    const std::string out = slurp(scratch / "swap.txt");
    EXPECT_TRUE(contains(out, "unopenable: C:\\links\\sub\\s.lnk cannot be opened (")) << out;
    EXPECT_FALSE(contains(out, "changed: sub\\s.lnk")) << out;
    EXPECT_EQ(slurp(rootOnly / "s.lnk"), roots);
    EXPECT_EQ(slurp(rootOnly / "w.lnk"), rootsBytes);
}

// Names no Windows path can hold, and a folder whose search would pass the path limit: each is
// one unopenable line with its reason, in a listing with and without subfolders as far as it
// meets them, and in the fix's count; every other shortcut is fixed.
TEST_F(CliLinksTest, NamesNoWindowsPathHoldsAndFoldersPastTheLimitAreCounted)
{
    const struct {
        const char* name;
    } bad[] = {{"a\\b.lnk"}, {"c:d.lnk"}, {"e*f.lnk"}, {"g|h.lnk"}};
    for (const auto& b : bad)
        link(std::string("names/") + b.name, "C:\\old\\app\\a.txt");
    link("names/ok.lnk", "C:\\old\\app\\a.txt");
    std::string deep = "names";
    while (deep.size() < 255)
        deep += "/" + std::string(std::min<size_t>(60, 255 - deep.size()), 'd');
    link(deep + "/far.lnk", "C:\\old\\app\\a.txt");
    std::string deepWin = "C:\\" + deep;
    std::replace(deepWin.begin(), deepWin.end(), '/', '\\');
    const std::string tooDeep = deepWin + " cannot be opened (name too long)\n";

    CliRun flat = run({"list", "C:\\names"}, scratch), sub = run({"list", "-s", "C:\\names"}, scratch);
    for (const CliRun* r : {&flat, &sub}) {
        EXPECT_EQ(r->status, 1);
        EXPECT_EQ(r->out, "ok.lnk → C:\\old\\app\\a.txt\n");
        for (const auto& b : bad)
            EXPECT_EQ(count(r->err, std::string("C:\\names\\") + b.name + " cannot be opened (name Windows forbids)\n"), 1u)
                << b.name << "\n"
                << r->err;
    }
    EXPECT_FALSE(contains(flat.err, tooDeep));
    EXPECT_EQ(count(sub.err, tooDeep), 1u) << sub.err;

    CliRun fixed = run({"fix", "-s", "--json", "--before", "C:\\old", "--after", "C:\\new", "C:\\names"}, scratch);
    EXPECT_TRUE(contains(fixed.out, "{\"changed\":1,\"missing\":0,\"unopenable\":5,\"dry_run\":false}\n")) << fixed.out;
    EXPECT_TRUE(contains(fixed.out, "which Windows forbids in names")) << fixed.out;
}
