// pathmend-cli on a share with latency: its shortcuts served through latency_fs, which answers
// every open, read and stat after a delay (PM_BENCH_DELAY_US, default 1,000 µs, about one round
// trip to a file server), beside the same work done one file at a time through the same mount —
// the floor a program that waits for each answer in turn cannot go below:
//   list: open, stat, read, close of each shortcut, in the folder's order (its type from the
//         folder's listing, as a share gives it);
//   fix:  per shortcut read, write beside, flush, rename, and one folder flush at the end.
// The figure is how many times faster than that floor the program is (above 1 means it hides
// latency by having several requests in flight). Rounds alternate the two sides; the median of
// the per-round figures is printed, beside the median of the program's times. list and fix run
// as pathmend-cli child processes (their start-up is a few milliseconds beside seconds of round
// trips). N is PM_BENCH_N (default 1,000),
// in one folder and in 10 folders with --subfolders; PM_BENCH_ONLY=list or fix measures that side
// alone (the other's figures print as 0). Needs /dev/fuse and the right to mount.
// Before the rounds, one fix and one one-at-a-time rewrite of each layout run on a mount without
// delay that counts its requests (LATENCY_FS_COUNTS): the round trips per shortcut of each side.
#include "bench/RunProgram.h"
#include "platform/posix/PosixFs.h"
#include "platform/posix/PosixNewShortcut.h"
#include "text/CodePage.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {
fs::path g_top; // root (served), mnt (mount point), prefix (drive table)

int envInt(const char* name, int fallback)
{
    const char* v = std::getenv(name);
    return v && std::atoi(v) > 0 ? std::atoi(v) : fallback;
}

double now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Shortcuts to C:\old\fI.txt in `folders` folders of C:\<layout>; C:\new holds the same names.
void makeTree(const std::string& layout, int n, int folders)
{
    for (int i = 0; i < n; ++i) {
        const std::string sub = folders > 1 ? std::string("d").append(std::to_string(i % folders)) : "";
        const fs::path dir = g_top / "root" / layout / sub;
        fs::create_directories(dir);
        const std::string file = std::string("f").append(std::to_string(i)) + ".txt";
        std::ofstream(g_top / "root/old" / file) << "x";
        std::ofstream(g_top / "root/new" / file) << "x";
        const std::string name = std::string("s").append(std::to_string(i)) + ".lnk";
        std::vector<uint8_t> bytes;
        const std::string win = "C:\\" + layout + (sub.empty() ? "" : "\\" + sub) + "\\" + name;
        if (!PosixNewShortcut_image(win, "C:\\old\\" + file, Lnk_NewStrings{}, &bytes).ok)
            std::abort();
        std::ofstream(dir / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
}

void shortcutsIn(const std::string& dir, std::vector<std::string>* out)
{
    DIR* d = opendir(dir.c_str());
    while (dirent* e = d ? readdir(d) : nullptr) {
        if (e->d_name[0] == '.')
            continue;
        // The listing's entry type, as a share gives it, spares a look at each name.
        const std::string p = dir + "/" + e->d_name;
        struct stat st;
        if (e->d_type == DT_DIR || (e->d_type == DT_UNKNOWN && stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode)))
            shortcutsIn(p, out);
        else
            out->push_back(p);
    }
    if (d)
        closedir(d);
}

std::vector<uint8_t> readOne(const std::string& p)
{
    std::vector<uint8_t> bytes(65536);
    struct stat st;
    int fd = open(p.c_str(), O_RDONLY);
    ssize_t n = fd >= 0 && fstat(fd, &st) == 0 ? read(fd, bytes.data(), bytes.size()) : -1;
    if (fd >= 0)
        close(fd);
    bytes.resize(n > 0 ? size_t(n) : 0);
    return bytes;
}

void listOneAtATime(const std::string& dir)
{
    std::vector<std::string> files;
    shortcutsIn(dir, &files);
    for (const std::string& p : files)
        readOne(p);
}

// The same bytes put back durably, one file after another.
void rewriteOneAtATime(const std::string& dir)
{
    std::vector<std::string> files;
    shortcutsIn(dir, &files);
    for (const std::string& p : files) {
        const std::vector<uint8_t> bytes = readOne(p);
        const std::string temp = p + ".tmp";
        int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0 || write(fd, bytes.data(), bytes.size()) != ssize_t(bytes.size()) || fsync(fd) != 0)
            std::abort();
        close(fd);
        if (rename(temp.c_str(), p.c_str()) != 0)
            std::abort();
    }
    int d = open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    fsync(d);
    close(d);
}

// PM_BENCH_CLI names another build of pathmend-cli to measure (an older one, for a before/after).
int runCli(const std::vector<std::string>& args)
{
    const char* other = std::getenv("PM_BENCH_CLI");
    return RunProgram_wait(other && *other ? other : PATHMEND_CLI, args);
}

double median(std::vector<double> v) // 0 for a side not measured
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// One round of the listing beside its floor, and its figure.
double listRound(const std::string& host, const std::string& folder, const std::vector<std::string>& sub,
                 const char* what, double* ms)
{
    double t = now();
    listOneAtATime(host);
    const double floorList = now() - t;
    std::vector<std::string> args = {"list"};
    args.insert(args.end(), sub.begin(), sub.end());
    args.push_back(folder);
    t = now();
    if (runCli(args) != 0)
        std::fprintf(stderr, "%s: list did not list every shortcut\n", what);
    const double ours = now() - t;
    *ms = ours * 1e3;
    return floorList / ours;
}

std::vector<std::string> fixArgs(const std::string& layout, bool back)
{
    std::vector<std::string> args = {"fix", "--before", back ? "C:\\new" : "C:\\old", "--after", back ? "C:\\old" : "C:\\new"};
    if (layout != "flat")
        args.push_back("--subfolders");
    args.push_back("C:\\" + layout);
    return args;
}

// One round of the fix beside its floor (round r fixes back what round r - 1 changed).
double fixRound(const std::string& host, const std::string& layout, const char* what, int r, double* ms)
{
    double t = now();
    rewriteOneAtATime(host);
    const double floorFix = now() - t;
    const bool back = r % 2 == 1;
    t = now();
    if (runCli(fixArgs(layout, back)) != 0)
        std::fprintf(stderr, "%s: fix did not change every shortcut\n", what);
    const double oursFix = now() - t;
    *ms = oursFix * 1e3;
    return floorFix / oursFix;
}

void measure(const char* what, const std::string& layout, int n, int rounds)
{
    const std::string host = (g_top / "mnt" / layout).string(), folder = "C:\\" + layout;
    std::vector<std::string> sub;
    if (layout != "flat")
        sub.push_back("--subfolders");
    const char* only = std::getenv("PM_BENCH_ONLY");
    const bool lists = !only || std::string(only) != "fix", fixes = !only || std::string(only) != "list";
    std::vector<double> listGain, fixGain, listMs, fixMs;
    for (int r = 0; r < rounds; ++r) {
        double ms = 0;
        if (lists) {
            listGain.push_back(listRound(host, folder, sub, what, &ms));
            listMs.push_back(ms);
        }
        if (fixes) {
            fixGain.push_back(fixRound(host, layout, what, r, &ms));
            fixMs.push_back(ms);
        }
    }
    std::printf("%-24s N=%-6d list %8.0f ms, %5.2fx faster than one at a time; fix %8.0f ms, %5.2fx\n", what, n,
                median(listMs), median(listGain), median(fixMs), median(fixGain));
}

pid_t mountServed(long delayUs);
void unmountServed(pid_t server);

// The delayed requests of the mount's life, by kind, from the file latency_fs writes at its end.
std::string countsOf(const fs::path& file, int n)
{
    std::ifstream in(file);
    std::string kind, out;
    long count = 0, total = 0;
    while (in >> kind >> count) {
        total += count;
        out += " " + kind + " " + std::to_string(count / n);
    }
    return std::to_string(double(total) / n).substr(0, 5) + " (" + out.substr(1) + ")";
}

// One fix and one one-at-a-time rewrite, each on a mount of its own without delay that counts
// its requests; the fix is then undone by a fix back, so that the rounds find the old targets.
void countRoundTrips(const char* what, const std::string& layout, int n)
{
    const std::string host = (g_top / "mnt" / layout).string(), counts = (g_top / "counts").string();
    setenv("LATENCY_FS_COUNTS", counts.c_str(), 1);
    pid_t server = mountServed(0);
    if (server < 0)
        return;
    if (runCli(fixArgs(layout, false)) != 0)
        std::fprintf(stderr, "%s: fix did not change every shortcut\n", what);
    unmountServed(server);
    const std::string fix = countsOf(counts, n);
    server = mountServed(0);
    rewriteOneAtATime(host);
    unmountServed(server);
    const std::string floor = countsOf(counts, n);
    unsetenv("LATENCY_FS_COUNTS");
    server = mountServed(0);
    runCli(fixArgs(layout, true));
    unmountServed(server);
    std::printf("%-24s round trips per shortcut: fix %s, one at a time %s\n", what, fix.c_str(), floor.c_str());
}

pid_t mountServed(long delayUs)
{
    std::fflush(stdout);
    pid_t pid = fork();
    if (pid == 0) {
        const std::string root = (g_top / "root").string(), mnt = (g_top / "mnt").string(), delay = std::to_string(delayUs);
        // A few threads, kept once started: they only do the host's side of each request, and
        // its answer waits out the delay on the server's timer. libfuse 3.14 takes no default
        // for the idle ones ("Ignoring invalid max threads value") and would end every thread
        // that falls idle, starting another for the next request.
        execl(LATENCY_FS, LATENCY_FS, root.c_str(), mnt.c_str(), delay.c_str(), "-f", "-o",
              "max_threads=16,max_idle_threads=16",
              static_cast<char*>(nullptr));
        _exit(127);
    }
    for (int i = 0; i < 100; ++i) { // until the mount answers
        if (fs::exists(g_top / "mnt/old"))
            return pid;
        usleep(50000);
    }
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    return -1;
}

void unmountServed(pid_t server)
{
    const std::string unmount = "fusermount3 -u '" + (g_top / "mnt").string() + "'";
    if (std::system(unmount.c_str()) != 0)
        kill(server, SIGTERM);
    waitpid(server, nullptr, 0);
}
// PM_BENCH_SERVE: the trees stay mounted with their delay until Enter, for strace, perf or gdb
// on a run of one's own; the lines printed say how to start one.
int serveByHand(long delayUs)
{
    const pid_t server = mountServed(delayUs);
    if (server < 0)
        return 1;
    std::printf("mounted at %s with %ld us; run e.g.\n  WINEPREFIX=%s XDG_STATE_HOME=%s LC_ALL=C.UTF-8 %s fix "
                "--before 'C:\\old' --after 'C:\\new' 'C:\\flat'\nEnter unmounts.\n",
                (g_top / "mnt").c_str(), delayUs, (g_top / "prefix").c_str(), (g_top / "state").c_str(), PATHMEND_CLI);
    std::fflush(stdout);
    std::getchar();
    unmountServed(server);
    std::error_code ec;
    fs::remove_all(g_top, ec);
    return 0;
}
} // namespace

int main()
{
    const int n = envInt("PM_BENCH_N", 1000), rounds = envInt("PM_BENCH_ROUNDS", 3);
    const long delay = envInt("PM_BENCH_DELAY_US", 1000);
    char tmpl[] = "/tmp/pathmend-latency-bench-XXXXXX";
    g_top = mkdtemp(tmpl);
    for (const char* d : {"root/old", "root/new", "mnt", "prefix/dosdevices", "make/dosdevices"})
        fs::create_directories(g_top / d);
    // The shortcuts are made on the folder itself (their targets' facts read without delay),
    // then listed and fixed through the mount.
    fs::create_directory_symlink(g_top / "root", g_top / "make/dosdevices/c:");
    fs::create_directory_symlink(g_top / "mnt", g_top / "prefix/dosdevices/c:");
    CodePage_select(CodePage_UTF8);
    setenv("WINEPREFIX", (g_top / "make").c_str(), 1);
    PosixFs_reload();
    PosixFs_install();
    makeTree("flat", n, 1);
    makeTree("tree", n, 10);
    setenv("WINEPREFIX", (g_top / "prefix").c_str(), 1);
    setenv("XDG_STATE_HOME", (g_top / "state").c_str(), 1);
    setenv("LC_ALL", "C.UTF-8", 1);
    if (std::getenv("PM_BENCH_SERVE")) // to look at a run by hand: serve until Enter
        return serveByHand(delay);
    countRoundTrips("one folder", "flat", n);
    countRoundTrips("10 folders, subfolders", "tree", n);
    const pid_t server = mountServed(delay);
    if (server < 0) {
        std::printf("latency_bench: could not mount latency_fs (needs /dev/fuse and the right to mount)\n");
    } else {
        std::printf("round trip %ld us on open, read and stat\n", delay);
        measure("one folder", "flat", n, rounds);
        measure("10 folders, subfolders", "tree", n, rounds);
        unmountServed(server);
    }
    std::error_code ec;
    fs::remove_all(g_top, ec);
    return 0;
}
