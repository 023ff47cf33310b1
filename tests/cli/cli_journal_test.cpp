// The journal and undo of pathmend-cli on a temporary drive table (the state folder inside it):
// a fix undone byte for byte, a shortcut another program changed left alone, a fix killed half
// way undone whole, a fix and an undo stopped by Ctrl+C, the journal at its size limit and its
// warning before a fix drops a batch, a journal that cannot be used stopping each
// command before it starts, and a dry run that notes nothing.
#include "tests/cli/CliRun.h"
#include "tests/posix/OtherUser.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <functional>
#include <thread>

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

// Ctrl+C (and SIGTERM) in the middle of a large fix: it stops taking shortcuts, commits the group
// it holds whole, prints its lines and its summary and exits 130; no temporary file of ours is
// left, the summary's count is what is on disk, and the undo gives back every original byte.
TEST_F(CliJournalTest, AFixStoppedByASignalSettlesItsGroupPrintsItsSummaryAndIsUndoneExactly)
{
    const int n = 10000;
    drive.file("old/app/a.txt");
    drive.file("newer/app/a.txt"); // a longer target: a new image shows in the file's size
    fs::path links = drive.c / "links";
    fs::create_directories(links);
    std::map<std::string, std::string> original;
    const std::string bytes = image("links/s.lnk", "C:\\old\\app\\a.txt");
    for (int i = 0; i < n; ++i) {
        const fs::path p = links / ("s" + std::to_string(i) + ".lnk");
        std::ofstream(p, std::ios::binary) << bytes;
        original[p.string()] = bytes;
    }
    for (int sig : {SIGINT, SIGTERM}) {
        const fs::path out = scratch / ("stopped-" + std::to_string(sig) + ".txt");
        pid_t pid = [&] {
            CliSeam pause("PATHMEND_TEST_REWRITE_PAUSE_US", "300"); // about 3 s for the whole fix
            return startCli({"fix", "--before", "C:\\old", "--after", "C:\\newer", "C:\\links"}, out);
        }();
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!contains(slurp(out), "changed: ") && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20)); // the first group's lines
        kill(pid, sig);
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFEXITED(status)) << "killed by the signal itself";
        EXPECT_EQ(WEXITSTATUS(status), 130);
        int changed = 0, temporaries = 0;
        for (const fs::path& p : filesIn(links)) {
            temporaries += p.filename().string().rfind(".pathmend-", 0) == 0;
            changed += p.extension() == ".lnk" && fs::file_size(p) != bytes.size();
        }
        EXPECT_EQ(temporaries, 0);
        EXPECT_GT(changed, 0);
        EXPECT_LT(changed, n) << "the signal came too late to show a stop";
        const std::string printed = slurp(out);
        EXPECT_TRUE(contains(printed, "\n" + std::to_string(changed) + " changed, 0 missing, 0 unopenable\n"))
            << changed
            << " on disk; the end of the output: " << printed.substr(printed.size() > 200 ? printed.size() - 200 : 0);

        CliRun undo = run({"undo"}, scratch);
        EXPECT_EQ(undo.status, 0) << undo.err;
        EXPECT_TRUE(contains(undo.out, " " + std::to_string(changed) + " restored, 0 changed since, ")) << undo.out;
        std::map<std::string, std::string> now;
        for (const fs::path& p : filesIn(links))
            now[p.string()] = slurp(p);
        EXPECT_EQ(now, original);
    }
}

// Ctrl+C during an undo stops it between shortcuts: the counts so far, exit 130, each shortcut
// restored or still as the fix left it; the batch stays undoable, and the next undo finishes it.
TEST_F(CliJournalTest, AnUndoStoppedByASignalStopsBetweenShortcutsAndTheNextUndoFinishesIt)
{
    const int n = 3000; // about two seconds of durable restores
    drive.file("old/app/a.txt");
    drive.file("newer/app/a.txt");
    fs::path links = drive.c / "links";
    fs::create_directories(links);
    std::map<std::string, std::string> original;
    const std::string bytes = image("links/s.lnk", "C:\\old\\app\\a.txt");
    for (int i = 0; i < n; ++i) {
        const fs::path p = links / ("s" + std::to_string(i) + ".lnk");
        std::ofstream(p, std::ios::binary) << bytes;
        original[p.string()] = bytes;
    }
    ASSERT_EQ(run({"fix", "--before", "C:\\old", "--after", "C:\\newer", "C:\\links"}, scratch).status, 0);
    const fs::path out = scratch / "undo-stopped.txt";
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = startCli({"undo"}, out);
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    kill(pid, SIGINT);
    int status = 0;
    waitpid(pid, &status, 0);
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 130) << "after " << took << " s";
    int restored = 0;
    for (const fs::path& p : filesIn(links))
        restored += slurp(p) == bytes;
    EXPECT_LT(restored, n);
    EXPECT_TRUE(contains(slurp(out), "batch 1: " + std::to_string(restored) + " restored, 0 changed since, "))
        << restored << " on disk: " << slurp(out).substr(slurp(out).rfind("batch"));
    CliRun rest = run({"undo"}, scratch);
    EXPECT_EQ(rest.status, 0) << rest.err;
    EXPECT_TRUE(contains(rest.out, "batch 1: " + std::to_string(n - restored) + " restored, 0 changed since, " +
                                       std::to_string(restored) + " already original"))
        << rest.out.substr(rest.out.rfind("batch"));
    std::map<std::string, std::string> now;
    for (const fs::path& p : filesIn(links))
        now[p.string()] = slurp(p);
    EXPECT_EQ(now, original);
}

// A fix whose notes will push older batches out says so first, naming them with the sizes the
// journal lists; an undo of a batch dropped so says why it is gone, across later prunes too,
// and one of a batch that never was still says there is none.
TEST_F(CliJournalTest, AFixWarnsOfTheBatchesItsNotesWillDropAndTheirUndoSaysWhy)
{
    scene();
    drive.file("other/app/a.txt");
    drive.file("other/app/b.txt");
    CliRun first = fix();
    EXPECT_EQ(first.err.find("will drop"), std::string::npos) << first.err;
    CliRun listed = run({"journal", "--json"}, scratch);
    const size_t at = listed.out.find("\"bytes\":") + 8;
    const std::string bytes = listed.out.substr(at, listed.out.find(',', at) - at);
    setenv("PATHMEND_JOURNAL_LIMIT", "1K", 1); // the second batch alone fills it
    CliRun second = fix("C:\\new", "C:\\other");
    EXPECT_TRUE(contains(second.err, "pathmend-cli: this fix will drop batch 1 (" + bytes +
                                         " bytes) from the journal to keep it within its limit of 1024 bytes "
                                         "(PATHMEND_JOURNAL_LIMIT); their undo goes with them\n"))
        << second.err;
    EXPECT_TRUE(contains(second.out, "2 changed")) << second.out;
    CliRun dry = run({"fix", "-s", "--dry-run", "--before", "C:\\other", "--after", "C:\\new", "C:\\links"}, scratch);
    EXPECT_FALSE(contains(dry.err, "will drop")) << "a dry run notes nothing, so drops nothing";
    EXPECT_TRUE(contains(fix("C:\\other", "C:\\new").err, "will drop batch 2 ("));
    unsetenv("PATHMEND_JOURNAL_LIMIT");
    for (const char* gone : {"1", "2"}) {
        CliRun undo = run({"undo", gone}, scratch);
        EXPECT_EQ(undo.status, 2);
        EXPECT_TRUE(
            contains(undo.err, "batch " + std::string(gone) +
                                   " was dropped to keep the journal within its limit (PATHMEND_JOURNAL_LIMIT)"))
            << undo.err;
    }
    CliRun never = run({"undo", "99"}, scratch);
    EXPECT_EQ(never.status, 2);
    EXPECT_TRUE(contains(never.err, "no batch 99 in the journal")) << never.err;
    EXPECT_EQ(run({"undo", "3"}, scratch).status, 0) << "the batch kept is whole";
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
