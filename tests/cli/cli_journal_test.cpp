// The journal and undo of pathmend-cli on a temporary drive table (the state folder inside it):
// a fix undone byte for byte, a shortcut another program changed left alone, a fix killed half
// way undone whole, the journal at its size limit, a journal that cannot be used stopping each
// command before it starts, and a dry run that notes nothing.
#include "tests/cli/CliRun.h"
#include "tests/posix/OtherUser.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <functional>

namespace fs = std::filesystem;

namespace {
bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

struct CliJournalTest : CliTest {
    fs::path journal() const { return drive.root / "state" / "pathmend" / "journal"; }
    CliRun fix(const std::string& before = "C:\\old", const std::string& after = "C:\\new", bool dryRun = false)
    {
        std::vector<std::string> args = {"fix", "-s", "--before", before, "--after", after, "C:\\links"};
        if (dryRun)
            args.insert(args.begin() + 1, "--dry-run");
        return run(args, scratch);
    }
};
} // namespace

TEST_F(CliJournalTest, UndoGivesBackEveryByteAndIsItselfABatchThatCanBeUndone)
{
    scene();
    const auto original = snapshot();
    ASSERT_EQ(fix().status, 1) << "gone.lnk's target is missing";
    const auto fixed = snapshot();
    ASSERT_NE(fixed, original);

    CliRun list = run({"journal"}, scratch);
    EXPECT_EQ(list.status, 0);
    EXPECT_TRUE(contains(list.out, "1  ")) << list.out;
    EXPECT_TRUE(contains(list.out, "  fix  2 changed, 1 failed, 2 noted, ")) << list.out;
    EXPECT_TRUE(contains(list.out, " bytes  C:\\links: C:\\old → C:\\new")) << list.out;

    CliRun undo = run({"undo"}, scratch);
    EXPECT_EQ(undo.status, 0) << undo.out << undo.err;
    EXPECT_TRUE(contains(undo.out, "restored: C:\\links\\a.lnk")) << undo.out;
    EXPECT_TRUE(contains(undo.out, "batch 1: 2 restored, 0 changed since")) << undo.out;
    EXPECT_EQ(snapshot(), original);

    // The undo was batch 2; the fix is marked undone and nothing is left for a plain undo.
    list = run({"journal", "--json"}, scratch);
    EXPECT_TRUE(contains(list.out, "\"batch\":1,") && contains(list.out, "\"undone\":true")) << list.out;
    EXPECT_TRUE(contains(list.out, "\"kind\":\"undo\",\"undoes\":1")) << list.out;
    undo = run({"undo"}, scratch);
    EXPECT_EQ(undo.status, 1);
    EXPECT_TRUE(contains(undo.err, "no fix left to undo")) << undo.err;
    // Undoing the undo makes the fix again.
    EXPECT_EQ(run({"undo", "2"}, scratch).status, 0);
    EXPECT_EQ(snapshot(), fixed);
    EXPECT_EQ(run({"undo", "9"}, scratch).status, 2);
    EXPECT_EQ(run({"undo", "x"}, scratch).status, 2);
}

TEST_F(CliJournalTest, AShortcutChangedSinceTheFixIsNamedAndLeftAlone)
{
    scene();
    const auto original = snapshot();
    ASSERT_EQ(fix().status, 1);
    const fs::path a = drive.c / "links/a.lnk";
    const std::string theirs = image("links/a.lnk", "C:\\new\\app\\b.txt"); // another program's rewrite
    std::ofstream(a, std::ios::binary | std::ios::trunc) << theirs;

    CliRun undo = run({"undo"}, scratch);
    EXPECT_EQ(undo.status, 1);
    EXPECT_TRUE(contains(undo.out, "changed since: C:\\links\\a.lnk")) << undo.out;
    EXPECT_TRUE(contains(undo.out, "1 restored, 1 changed since")) << undo.out;
    EXPECT_EQ(slurp(a), theirs);
    auto now = snapshot();
    now[a.string()] = original.at(a.string());
    EXPECT_EQ(now, original);
}

TEST_F(CliJournalTest, AFixKilledHalfWayIsUndoneToEveryOriginalByte)
{
    const int n = 1500;
    drive.file("old/app/a.txt");
    drive.file("newer/app/a.txt"); // a longer target: a new image shows in the file's size
    fs::path links = drive.c / "links";
    fs::create_directories(links);
    std::map<std::string, std::string> original;
    for (int i = 0; i < n; ++i) {
        std::string rel = "links/s" + std::to_string(i) + ".lnk";
        original[(drive.c / rel).string()] = image(rel, "C:\\old\\app\\a.txt");
        std::ofstream(drive.c / rel, std::ios::binary) << original[(drive.c / rel).string()];
    }
    const size_t oldSize = original.begin()->second.size();
    pid_t pid = startCli({"fix", "--before", "C:\\old", "--after", "C:\\newer", "C:\\links"}, scratch / "killed.txt");
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    int changed = 0;
    while (changed < n / 3 && std::chrono::steady_clock::now() < deadline) {
        changed = 0;
        for (const fs::path& p : filesIn(links))
            changed += p.extension() == ".lnk" && fs::file_size(p) != oldSize;
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    ASSERT_GT(changed, 0);

    CliRun undo = run({"undo"}, scratch);
    EXPECT_EQ(undo.status, 0) << undo.err;
    EXPECT_FALSE(contains(undo.out, "changed since:")) << "an entry noted ahead of a rename never made is original";
    std::map<std::string, std::string> now;
    for (const fs::path& p : filesIn(links))
        if (p.extension() == ".lnk")
            now[p.string()] = slurp(p);
    EXPECT_EQ(now, original);
    std::printf("killed after %d of %d rewrites: %s", changed, n, undo.out.substr(undo.out.rfind("batch")).c_str());
}

TEST_F(CliJournalTest, TheJournalKeepsToItsLimitKeepingTheNewestBatchesWhole)
{
    scene();
    drive.file("other/app/a.txt");
    drive.file("other/app/b.txt");
    setenv("PATHMEND_JOURNAL_LIMIT", "1", 1); // below any batch: only the newest stays
    EXPECT_TRUE(contains(fix().out, "2 changed"));
    EXPECT_TRUE(contains(fix("C:\\new", "C:\\other").out, "2 changed"));
    const auto second = snapshot();
    EXPECT_TRUE(contains(fix("C:\\other", "C:\\new").out, "2 changed"));
    // A run that died mid-append leaves a cut record; the next batch's prune clears it away.
    std::ofstream(journal(), std::ios::binary | std::ios::app) << std::string("PMJ1E\x40\x00\x00\x00partial", 16);
    CliRun list = run({"journal"}, scratch);
    EXPECT_TRUE(contains(list.out, "3  ") && !contains(list.out, "\n1  ") && list.out.rfind("1  ", 0) != 0) << list.out;
    EXPECT_EQ(run({"undo"}, scratch).status, 0);
    EXPECT_EQ(snapshot(), second) << "the newest fix is kept whole";
    EXPECT_EQ(run({"undo", "1"}, scratch).status, 2) << "the oldest is gone";
    unsetenv("PATHMEND_JOURNAL_LIMIT");

    // Within the default limit every batch stays, and a damaged stretch between them costs none.
    EXPECT_TRUE(contains(fix("C:\\other", "C:\\new").out, "2 changed"));
    EXPECT_TRUE(contains(fix("C:\\new", "C:\\other").out, "2 changed"));
    list = run({"journal", "--json"}, scratch);
    EXPECT_TRUE(contains(list.out, "\"batch\":4,") && contains(list.out, "\"batch\":5,") &&
                contains(list.out, "\"batch\":6,")) << list.out;
    EXPECT_EQ(run({"undo"}, scratch).status, 0);
    EXPECT_EQ(run({"undo"}, scratch).status, 0);
    EXPECT_EQ(snapshot(), second);
}

// A journal that cannot be used stops a fix, its dry run, an undo and the listing of the journal
// before any shortcut is read, with one message that names the place and says why, and exit 3,
// instead of a refusal per shortcut. (A note that fails once a run is under way still refuses its
// rewrite: journal_test and durable_group_test.) Each case as root, the state folder set up as an
// administrator's mistake or another user's doing would leave it.
TEST_F(CliJournalTest, AJournalThatCannotBeUsedStopsEveryCommandBeforeAnyShortcutAndADryRunNotesNothing)
{
    scene();
    EXPECT_EQ(fix("C:\\old", "C:\\new", true).status, 1);
    EXPECT_FALSE(fs::exists(journal().parent_path())) << "a dry run made the state folder";
    EXPECT_TRUE(contains(run({"journal"}, scratch).out, "no batches"));
    ASSERT_EQ(fix().status, 1); // a batch for the undo
    const auto fixed = snapshot();
    const std::string noted = slurp(journal());
    const fs::path state = journal().parent_path();

    drive.file("../blocked", "a file");
    const bool root = geteuid() == 0; // only root can hand a folder to another user (CI is root)
    if (root) {
        OtherUser_own(drive.root / "their-home");
    }
    struct Case {
        const char* name;
        std::string prefix; // the environment the command runs in
        std::function<void()> make, unmake;
        std::string why;
        bool needsRoot;
    } cases[] = {
        {"a file where a folder of the path should be",
         "XDG_STATE_HOME='" + (drive.root / "blocked/state").string() + "'", [] {}, [] {},
         (drive.root / "blocked").string() + " is not a folder", false},
        {"a state folder others may write", "", [&] { fs::permissions(state, fs::perms::all); },
         [&] { fs::permissions(state, fs::perms::owner_all); },
         state.string() + " is writable by group or others (mode 0777)", false},
        {"a state folder of another user", "", [&] { OtherUser_own(state, 0700); },
         [&] { ASSERT_EQ(chown(state.c_str(), 0, 0), 0); }, state.string() + " belongs to nobody (uid 65534)", true},
        {"another user's HOME kept, as sudo -E keeps it",
         "HOME='" + (drive.root / "their-home").string() + "' XDG_STATE_HOME=", [] {}, [] {},
         (drive.root / "their-home").string() + " belongs to nobody (uid 65534), not to root", true},
    };
    for (const Case& c : cases) {
        if (c.needsRoot && !root)
            continue;
        c.make();
        for (std::vector<std::string> args :
             {std::vector<std::string>{"fix", "--before", "C:\\old", "--after", "C:\\new", "-s", "C:\\links"},
              {"fix", "--dry-run", "--before", "C:\\new", "--after", "C:\\old", "-s", "C:\\links"},
              {"undo"},
              {"journal"}}) {
            CliRun r = run(args, scratch, c.prefix.empty() ? "" : "env " + c.prefix);
            EXPECT_EQ(r.status, 3) << c.name << ": " << args[0] << r.out << r.err;
            EXPECT_EQ(r.out, "") << c.name << ": " << args[0];
            EXPECT_EQ(r.err.rfind("pathmend-cli: the journal cannot be used, nothing was done: ", 0), 0u) << r.err;
            EXPECT_TRUE(contains(r.err, c.why)) << c.name << ": " << r.err;
            EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
            if (c.needsRoot) {
                EXPECT_TRUE(contains(r.err, "set XDG_STATE_HOME to a folder of your own, or use sudo -i or su -"))
                    << r.err;
            }
        }
        c.unmake();
        EXPECT_EQ(snapshot(), fixed) << c.name;
        EXPECT_EQ(slurp(journal()), noted) << c.name;
        EXPECT_FALSE(fs::exists(drive.root / "their-home/.local")) << c.name;
    }
}
