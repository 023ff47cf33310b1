// pathmend-cli against a hostile folder: FIFOs, hard links, names at and beyond the limits, a
// user who may not write everything, concurrent runs, and runs killed in the middle. Every
// refusal must name its reason, the dry run must meet the same refusals as the real run, and no
// file may ever be anything but its old or its new image.
#include "tests/cli/CliRun.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <set>
#include <thread>
#include <sys/xattr.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
// How the line names a refusal: a read-only file cannot be changed, a permission refusal cannot
// be accessed, the rest cannot be opened.
std::string verbOf(const std::string& reason)
{
    return reason == "read-only" ? " cannot be changed (" : reason == "permission denied" ? " cannot be accessed (" : " cannot be opened (";
}
bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

struct CliSafetyTest : CliTest {
    void SetUp() override
    {
        for (const char* f : {"old/app/a.txt", "new/app/a.txt"})
            drive.file(f);
    }
    void shortcut(const std::string& rel) { link(rel, "C:\\old\\app\\a.txt"); }
    std::string fix(const std::vector<std::string>& extra, const std::string& folder = "C:\\links", const std::string& prefix = "")
    {
        std::vector<std::string> args = {"fix", "--before", "C:\\old", "--after", "C:\\new"};
        args.insert(args.end(), extra.begin(), extra.end());
        args.push_back(folder);
        last = run(args, scratch, prefix);
        return last.out;
    }
    CliRun last;
};
} // namespace

TEST_F(CliSafetyTest, FifoIsReportedAsNotARegularFileAndNothingWaits)
{
    shortcut("links/a.lnk");
    ASSERT_EQ(mkfifo((drive.c / "links/x.lnk").c_str(), 0644), 0);
    const std::string limit = "timeout 30";
    CliRun list = run({"list", "C:\\links"}, scratch, limit);
    EXPECT_EQ(list.status, 1);
    EXPECT_EQ(list.out, "a.lnk → C:\\old\\app\\a.txt\n");
    EXPECT_EQ(list.err, "C:\\links\\x.lnk cannot be opened (not a regular file)\n");
    CliRun show = run({"show", "C:\\links\\x.lnk"}, scratch, limit);
    EXPECT_EQ(show.status, 1);
    EXPECT_EQ(show.err, "C:\\links\\x.lnk cannot be opened (not a regular file)\n");
    fix({}, "C:\\links", limit);
    EXPECT_EQ(last.status, 1);
    EXPECT_TRUE(contains(last.out, "unopenable: C:\\links\\x.lnk cannot be opened (not a regular file)\n")) << last.out;
    EXPECT_TRUE(contains(last.out, "1 changed, 0 missing, 1 unopenable\n")) << last.out;
}

TEST_F(CliSafetyTest, RefusalsCarryTheirReasonAndTheDryRunMeetsThemAll)
{
    shortcut("links/a.lnk");
    shortcut("links/linked.lnk");
    ASSERT_EQ(::link((drive.c / "links/linked.lnk").c_str(), (drive.c / "links/other-name.lnk").c_str()), 0);
    shortcut("links/ro.lnk");
    chmod((drive.c / "links/ro.lnk").c_str(), 0444);
    drive.file("links/broken.lnk", "not a shortcut");
    auto before = snapshot();
    struct {
        std::string file, reason;
    } refused[] = {{"linked.lnk", "has other hard links"},
                   {"other-name.lnk", "has other hard links"},
                   {"ro.lnk", "read-only"},
                   {"broken.lnk", "not a shortcut"}};
    std::string dry = fix({"--dry-run", "--json"}), real;
    EXPECT_EQ(snapshot(), before);
    real = fix({"--json"});
    for (const auto& r : refused) {
        std::string line = "{\"status\":\"unopenable\",\"message\":\"C:\\\\links\\\\" + r.file +
                           " が開けません\",\"reason\":\"" + r.reason + "\",\"detail\":";
        EXPECT_TRUE(contains(dry, line)) << r.file << "\n" << dry;
        EXPECT_TRUE(contains(real, line)) << r.file << "\n" << real;
    }
    EXPECT_TRUE(contains(dry, "{\"would_change\":1,\"missing\":0,\"unopenable\":4,\"dry_run\":true}")) << dry;
    EXPECT_TRUE(contains(real, "{\"changed\":1,\"missing\":0,\"unopenable\":4,\"dry_run\":false}")) << real;
    auto after = snapshot();
    for (const auto& r : refused)
        EXPECT_EQ(after[(drive.c / "links" / r.file).string()], before[(drive.c / "links" / r.file).string()]) << r.file;

    // An after text the rewrite cannot take (relative: it names C:\t\new only through the
    // current folder) is refused by the dry run as by the real run.
    drive.file("t/new/app/a.txt");
    shortcut("rel/a.lnk");
    for (bool dryRun : {true, false}) {
        CliRun r = run({"fix", "--before", "C:\\old", "--after", "t\\new", dryRun ? "--dry-run" : "--json", "C:\\rel"}, scratch);
        EXPECT_TRUE(contains(r.out, "new target cannot be written")) << r.out;
        EXPECT_TRUE(contains(r.out, "0 would change") || contains(r.out, "\"changed\":0")) << r.out;
    }
}

TEST_F(CliSafetyTest, NamesAreNeverCutAndTooLongOnesAreNamedWhole)
{
    // C:\ leaves room for host names up to the system's 255 bytes; C:\links\ (9 bytes) for 250.
    for (size_t len : {245u, 251u, 255u})
        shortcut(std::string(len - 4, 'r') + ".lnk");
    fix({}, "C:\\");
    EXPECT_TRUE(contains(last.out, "3 changed, 0 missing, 0 unopenable\n")) << last.out;

    const std::string fits(246, 'f'), over(247, 'o'), cut(250, 'n');
    shortcut("links/" + fits + ".lnk"); // 259 bytes with its folder
    shortcut("links/" + over + ".lnk"); // 260
    shortcut("links/" + cut + ".lnk");  // 263; cut to 259 bytes, the path names the next file
    link("links/" + cut, "C:\\old\\app\\a.txt");
    std::string cutBytes = slurp(drive.c / "links" / cut);
    const std::string overMsg = "C:\\links\\" + over + ".lnk cannot be opened (name too long)\n",
                      cutMsg = "C:\\links\\" + cut + ".lnk cannot be opened (name too long)\n";
    CliRun flat = run({"list", "C:\\links"}, scratch), deep = run({"list", "-s", "C:\\links"}, scratch);
    for (const CliRun& r : {flat, deep}) {
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, fits + ".lnk → C:\\old\\app\\a.txt\n");
        EXPECT_TRUE(contains(r.err, overMsg) && contains(r.err, cutMsg)) << r.err;
    }
    EXPECT_EQ(flat.err.size(), overMsg.size() + cutMsg.size());
    EXPECT_EQ(deep.err, flat.err);
    for (const char* mode : {"", "-s"}) {
        fix(*mode ? std::vector<std::string>{mode} : std::vector<std::string>{});
        EXPECT_TRUE(contains(last.out, "unopenable: " + overMsg) && contains(last.out, "unopenable: " + cutMsg)) << last.out;
    }
    EXPECT_TRUE(contains(run({"list", "C:\\links"}, scratch).out, fits + ".lnk → C:\\new\\app\\a.txt\n"));
    EXPECT_EQ(slurp(drive.c / "links" / cut), cutBytes);
}

TEST_F(CliSafetyTest, AnotherUserRewritesOnlyWhatItCouldWriteAndKeepsEveryOwner)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root, to run the program as nobody";
    const uid_t nobody = 65534;
    const gid_t nogroup = 65534;
    fs::permissions(drive.root, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                    fs::perms::others_read | fs::perms::others_exec);
    for (const char* f : {"root.lnk", "shared.lnk", "acl.lnk", "own.lnk", "own-ro.lnk"})
        shortcut(std::string("links/") + f);
    fs::permissions(drive.c / "links", fs::perms::all);
    chmod((drive.c / "links/shared.lnk").c_str(), 0666);
    bool acl = std::system(("setfacl -m u:nobody:rw- '" + (drive.c / "links/acl.lnk").string() + "' 2>/dev/null").c_str()) == 0;
    for (const char* f : {"own.lnk", "own-ro.lnk"})
        ASSERT_EQ(chown((drive.c / "links" / f).c_str(), nobody, nogroup), 0);
    chmod((drive.c / "links/own-ro.lnk").c_str(), 0444);
    // nobody's own state folder, for the journal its rewrites are noted in.
    fs::create_directories(drive.root / "state");
    ASSERT_EQ(chown((drive.root / "state").c_str(), nobody, nogroup), 0);
    auto before = snapshot();
    const std::string asNobody = "setpriv --reuid=nobody --regid=nogroup --clear-groups";
    struct {
        const char* file;
        const char* reason;
    } refused[] = {{"root.lnk", "permission denied"},
                   {"shared.lnk", "owner cannot be kept"},
                   {"acl.lnk", acl ? "owner cannot be kept" : "permission denied"},
                   {"own-ro.lnk", "read-only"}};
    for (bool dryRun : {true, false}) {
        std::string out = fix(dryRun ? std::vector<std::string>{"--dry-run"} : std::vector<std::string>{}, "C:\\links", asNobody);
        for (const auto& r : refused)
            EXPECT_TRUE(contains(out, "C:\\links\\" + std::string(r.file) + verbOf(r.reason) + r.reason + ")\n")) << out;
        EXPECT_TRUE(contains(out, dryRun ? "1 would change, 0 missing, 4 unopenable" : "1 changed, 0 missing, 4 unopenable"))
            << out;
    }
    auto after = snapshot();
    for (const auto& r : refused) {
        auto p = drive.c / "links" / r.file;
        EXPECT_EQ(after[p.string()], before[p.string()]) << r.file;
        struct stat st;
        ASSERT_EQ(stat(p.c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, std::string(r.file).rfind("own", 0) == 0 ? nobody : 0u) << r.file;
    }
    struct stat own;
    ASSERT_EQ(stat((drive.c / "links/own.lnk").c_str(), &own), 0);
    EXPECT_NE(after[(drive.c / "links/own.lnk").string()], before[(drive.c / "links/own.lnk").string()]);
    EXPECT_EQ(own.st_uid, nobody);
    EXPECT_EQ(own.st_gid, nogroup);
}

// A shortcut the user may write, in a folder where that user may not create the image beside
// it: the dry run meets the refusal the real run meets, with its reason, and nothing is touched.
// The folder's right is asked once per run and folder, the first shortcut's answer serving the rest.
TEST_F(CliSafetyTest, AFolderTheUserMayNotCreateFilesInRefusesItsShortcutsInTheDryRunToo)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root, to run the program as nobody";
    fs::permissions(drive.root, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                    fs::perms::others_read | fs::perms::others_exec);
    for (const char* f : {"a.lnk", "b.lnk"}) {
        shortcut(std::string("closed/") + f);
        ASSERT_EQ(chown((drive.c / "closed" / f).c_str(), 65534, 65534), 0);
    }
    fs::permissions(drive.c / "closed", fs::perms(0755)); // root's: nobody may read it, not create files in it
    fs::create_directories(drive.root / "state");
    ASSERT_EQ(chown((drive.root / "state").c_str(), 65534, 65534), 0);
    const std::string before = slurp(drive.c / "closed/a.lnk") + slurp(drive.c / "closed/b.lnk");
    for (bool dryRun : {true, false}) {
        std::string out = fix(dryRun ? std::vector<std::string>{"--dry-run"} : std::vector<std::string>{}, "C:\\closed",
                              "setpriv --reuid=nobody --regid=nogroup --clear-groups");
        for (const char* f : {"a.lnk", "b.lnk"})
            EXPECT_TRUE(contains(out, "C:\\closed\\" + std::string(f) + verbOf("permission denied") + "permission denied)\n"))
                << out;
        EXPECT_TRUE(contains(out, dryRun ? "0 would change, 0 missing, 2 unopenable" : "0 changed, 0 missing, 2 unopenable"))
            << out;
    }
    EXPECT_EQ(slurp(drive.c / "closed/a.lnk") + slurp(drive.c / "closed/b.lnk"), before);
    EXPECT_EQ(std::distance(fs::directory_iterator(drive.c / "closed"), fs::directory_iterator()), 2);
}

namespace {
// Starts pathmend-cli fix in the background, output to the given file; returns its process.
// With a gate (a pipe), the program starts only once the caller closes the pipe's write end, so
// that runs started one by one begin their work together.
pid_t startFix(const std::string& folder, const std::string& before, const std::string& after, const fs::path& out,
               const int* gate = nullptr)
{
    return startCli({"fix", "--json", "--before", before, "--after", after, folder}, out, gate);
}

int changedCount(const std::string& jsonOut)
{
    size_t at = jsonOut.rfind("{\"changed\":");
    return at == std::string::npos ? -1 : std::atoi(jsonOut.c_str() + at + 11);
}
} // namespace

// Runs that start together walk the folder in the same order, side by side, and each waits a
// moment between its match and its rewrite (the test seam of the POSIX host), so that a shortcut
// is read by several of them before the first has rewritten it: only the lost-update checks keep
// the others from counting it too. Each round turns the shortcuts back the other way.
TEST_F(CliSafetyTest, ConcurrentRunsNeverCountOneShortcutTwice)
{
    const int n = 100, runs = 6;
    // 10 ms: longer than a rewrite's write and flush, so that a run's match can come before
    // another's rename and its own read after it.
    CliSeam pause("PATHMEND_TEST_REWRITE_PAUSE_US", "10000");
    drive.file("newer/app/a.txt");
    const std::string images[2] = {image("links/s.lnk", "C:\\old\\app\\a.txt"), image("links/s.lnk", "C:\\newer\\app\\a.txt")};
    const char* roots[2] = {"C:\\old", "C:\\newer"};
    fs::create_directories(drive.c / "links");
    for (int i = 0; i < n; ++i)
        std::ofstream(drive.c / "links" / ("s" + std::to_string(i) + ".lnk"), std::ios::binary) << images[0];
    for (int round = 0; round < 4; ++round) {
        const int from = round % 2, to = 1 - from;
        int gate[2];
        ASSERT_EQ(pipe(gate), 0);
        std::vector<pid_t> pids;
        for (int r = 0; r < runs; ++r)
            pids.push_back(startFix("C:\\links", roots[from], roots[to], scratch / ("run" + std::to_string(r) + ".json"), gate));
        close(gate[0]);
        close(gate[1]); // all go
        int total = 0;
        std::string counts;
        for (int r = 0; r < runs; ++r) {
            waitpid(pids[size_t(r)], nullptr, 0);
            int changed = changedCount(slurp(scratch / ("run" + std::to_string(r) + ".json")));
            ASSERT_GE(changed, 0) << "round " << round << ", run " << r;
            total += changed;
            counts += " " + std::to_string(changed);
        }
        EXPECT_EQ(total, n) << "round " << round << ", changed per run:" << counts;
        std::set<std::string> now;
        for (const fs::path& p : filesIn(drive.c / "links"))
            now.insert(slurp(p));
        ASSERT_EQ(now, std::set<std::string>{images[to]}) << "round " << round;
    }
}

TEST_F(CliSafetyTest, KilledFixesLeaveOldOrNewImagesAndTheNextRunFinishes)
{
    const int n = 2000;
    drive.file("newer/app/a.txt"); // a longer target, so that a new image shows in the file's size
    std::string old = image("links/s.lnk", "C:\\old\\app\\a.txt");
    fs::path links = drive.c / "links";
    fs::create_directories(links);
    for (int i = 0; i < n; ++i)
        std::ofstream(links / ("s" + std::to_string(i) + ".lnk"), std::ios::binary) << old;
    std::set<std::string> seen; // every content a shortcut had after a kill
    int temps = 0;
    for (int killAt : {1, 600, 1300}) {
        pid_t fix = startFix("C:\\links", "C:\\old", "C:\\newer", scratch / "killed.json");
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        for (;;) {
            int changed = 0;
            for (const fs::path& p : filesIn(links))
                changed += p.extension() == ".lnk" && fs::file_size(p) != old.size();
            if (changed >= killAt || std::chrono::steady_clock::now() > deadline)
                break;
        }
        kill(fix, SIGKILL);
        waitpid(fix, nullptr, 0);
        for (const fs::path& p : filesIn(links)) {
            if (p.extension() == ".lnk")
                seen.insert(slurp(p));
            else
                ++temps; // a temporary file the dead run left
        }
    }
    std::ofstream(links / ".pathmend-Stale1") << old.substr(0, 10); // as a run dead mid-write leaves it
    setxattr((links / ".pathmend-Stale1").c_str(), "user.pathmend.temp", "1", 1, 0); // and marked as ours
    CliRun last = run({"fix", "--before", "C:\\old", "--after", "C:\\newer", "C:\\links"}, scratch);
    EXPECT_EQ(last.status, 0) << last.out;
    std::set<std::string> now;
    for (const fs::path& p : filesIn(links)) {
        EXPECT_EQ(p.extension(), ".lnk") << p << " left behind";
        now.insert(slurp(p));
    }
    ASSERT_EQ(now.size(), 1u);
    const std::string newImage = *now.begin();
    EXPECT_NE(newImage, old);
    seen.erase(old);
    seen.erase(newImage);
    EXPECT_TRUE(seen.empty()) << seen.size() << " shortcuts were neither their old nor their new image";
    std::printf("temporary files left by the killed runs: %d\n", temps);

    // A run with nothing left to change still clears what a dead run left in the folder.
    std::ofstream(links / ".pathmend-Stale2") << old;
    setxattr((links / ".pathmend-Stale2").c_str(), "user.pathmend.temp", "1", 1, 0);
    EXPECT_EQ(run({"fix", "--before", "C:\\old", "--after", "C:\\newer", "C:\\links"}, scratch).status, 0);
    EXPECT_FALSE(fs::exists(links / ".pathmend-Stale2"));
}

// A fix's saves wait in a group until it is committed; a shortcut another program changes in
// that moment (writing in place, past our lock) is refused at the commit's last look and told
// as unopenable with that reason, never as changed. The second shortcut, changed while the run
// waits between its match and its rewrite (the test seam), is refused by the rewrite's checks.
TEST_F(CliSafetyTest, AShortcutChangedWhileItsGroupWaitsIsRefusedNotCounted)
{
    CliSeam pause("PATHMEND_TEST_REWRITE_PAUSE_US", "1500000");
    shortcut("links/a.lnk");
    shortcut("links/b.lnk");
    const fs::path links = drive.c / "links";
    pid_t fix = startFix("C:\\links", "C:\\old", "C:\\new", scratch / "group.json");
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    auto queued = [&] {
        for (const fs::path& p : filesIn(links))
            if (p.filename().string().rfind(".pathmend-", 0) == 0)
                return true;
        return false;
    };
    while (!queued() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(queued()) << "no save was queued";
    // The first shortcut's image (in the folder's order, which may be b first) is written beside
    // it by a worker while the second is read, and that read may still be to come: on a loaded
    // machine under ASan it came 250 ms after the image. The second's rewrite then waits out the
    // pause, so an edit made well within it falls between its read and its rewrite.
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    std::map<std::string, std::string> edited;
    for (const char* f : {"a.lnk", "b.lnk"}) {
        std::ofstream(links / f, std::ios::binary | std::ios::app) << "their edit";
        edited[f] = slurp(links / f);
    }
    int status = 0;
    waitpid(fix, &status, 0);
    const std::string out = slurp(scratch / "group.json");
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << out;
    for (const char* f : {"a.lnk", "b.lnk"}) {
        EXPECT_TRUE(contains(out, std::string("{\"status\":\"unopenable\",\"message\":\"C:\\\\links\\\\") + f +
                                      " が開けません\",\"reason\":\"changed by another program\""))
            << f << "\n" << out;
        EXPECT_EQ(slurp(links / f), edited[f]) << f;
    }
    EXPECT_FALSE(contains(out, "\"status\":\"changed\"")) << out;
    EXPECT_TRUE(contains(out, "{\"changed\":0,\"missing\":0,\"unopenable\":2,\"dry_run\":false}")) << out;
    EXPECT_EQ(filesIn(links).size(), 2u) << "a temporary file was left";
}
