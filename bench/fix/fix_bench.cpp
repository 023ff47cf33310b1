// What pathmend-cli's fix costs beside two floors of a durable rewrite of the same shortcuts:
//   per-file: for each shortcut, its bytes read and written beside it, flushed, renamed over it,
//     and its folder flushed; what a rewrite that flushes every file alone cannot go below;
//   grouped: on 4 threads every shortcut read and written beside it, one syncfs, the renames on
//     4 threads, one fsync per folder; what a rewrite that shares its flushes, as the fix does,
//     cannot go below (floorGrouped).
// The fix is the built program itself, run as a user runs it (listing, rule, codec, checks,
// journal), with its output thrown away once its counts were checked.
//
// Floor and fix alternate round by round in one process, and the figure is the median of the
// per-round ratios, so that a noisy moment on a shared machine touches both sides of a round
// alike. Each round's fix moves every shortcut to the other target folder, so every fix
// rewrites all of them. PM_FIX_BASELINE names another build of pathmend-cli (an older one) to
// run in the same rounds, so that before and after come from one run.
//
// The shortcuts are written once by our writer into a temporary drive (c: → a folder below
// PM_BENCH_DIR, default /tmp; the journals' state folders are there too, one per layout): N in one folder, and N
// in 100 folders of N/100. N is PM_BENCH_N (default 10,000); rounds PM_BENCH_ROUNDS (default 5).
// Where fsync costs nothing (tmpfs) the floor is only the system calls, and the ratio says how
// much work the fix does beyond them; on a disk it says how much of the flushing the groups save.
// PM_BENCH_KEEP keeps the trees, for strace and perf; PM_BENCH_GROUPED_ONLY leaves out the
// per-file floor (at 100,000 shortcuts on a disk it takes minutes a round);
// PM_BENCH_FLOOR_THREADS runs the grouped floor on that many threads instead of 4 (on 1 it is
// what the fix, which makes its steps on a disk on one thread, is to be held to). After the rounds, one
// more fix runs inside a child of the benchmark, where bench/HeapCount counts its heap: its peak
// per shortcut, and beyond the texts it must hold for each (path, old and new target).
#include "bench/DurableFloor.h"
#include "bench/HeapCount.h"
#include "bench/RunProgram.h"
#include "cli/CliArgs.h"
#include "cli/CliCommands.h"
#include "cli/CliHost.h"
#include "platform/posix/PosixNewShortcut.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {
fs::path g_root;
constexpr int kTargets = 1000; // shortcuts share their targets: the targets are not what is measured

int envInt(const char* name, int fallback)
{
    const char* v = std::getenv(name);
    return v && std::atoi(v) > 0 ? std::atoi(v) : fallback;
}

std::string slurp(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// N shortcuts into C:\old, in `folders` folders below C:\<layout>; their host paths.
std::vector<std::string> makeTree(const std::string& layout, int n, int folders)
{
    std::vector<std::string> hosts;
    for (int i = 0; i < n; ++i) {
        const int folder = i % folders;
        const std::string sub = folders > 1 ? std::string("\\d").append(std::to_string(folder)) : "";
        const fs::path dir = g_root / "c" / layout / (folders > 1 ? std::string("d").append(std::to_string(folder)) : "");
        if (i < folders)
            fs::create_directories(dir);
        const std::string name = std::string("s").append(std::to_string(i)) + ".lnk";
        std::vector<uint8_t> bytes;
        const std::string target = std::string("C:\\old\\f").append(std::to_string(i % kTargets)) + ".txt";
        if (!PosixNewShortcut_image("C:\\" + layout + sub + "\\" + name, target, Lnk_NewStrings{}, &bytes).ok)
            std::abort();
        hosts.push_back((dir / name).string());
        std::ofstream(hosts.back(), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    return hosts;
}

void check(bool ok, const char* what) { DurableFloor_check(ok, what); }

// The floor of a grouped rewrite, which shares its flushes as the fix does: on 4 threads, each
// file read and its new image written beside it under a name of its own; one syncfs for them all;
// on 4 threads the renames over the originals; then one fsync per folder, on 4 threads. Nothing
// is checked, locked, noted or kept open: the system calls of the durable steps alone.
void floorGrouped(const std::vector<std::string>& hosts)
{
    const int kThreads = envInt("PM_BENCH_FLOOR_THREADS", 4);
    auto onThreads = [&](size_t n, const std::function<void(size_t)>& each) {
        std::atomic<size_t> next{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&] {
                for (size_t i; (i = next++) < n;)
                    each(i);
            });
        for (std::thread& t : threads)
            t.join();
    };
    auto temp = [&](size_t i) { return hosts[i].substr(0, hosts[i].rfind('/')) + "/.floor-" + std::to_string(i); };
    onThreads(hosts.size(), [&](size_t i) {
        char buf[65536];
        int in = open(hosts[i].c_str(), O_RDONLY | O_CLOEXEC);
        ssize_t n = in >= 0 ? read(in, buf, sizeof buf) : -1;
        if (in >= 0)
            close(in);
        int out = open(temp(i).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        check(n > 0 && out >= 0 && write(out, buf, size_t(n)) == n, "floor: write failed");
        close(out);
    });
    int any = open(hosts.front().c_str(), O_RDONLY | O_CLOEXEC);
    check(any >= 0 && syncfs(any) == 0, "floor: syncfs failed");
    close(any);
    onThreads(hosts.size(), [&](size_t i) { check(rename(temp(i).c_str(), hosts[i].c_str()) == 0, "floor: rename failed"); });
    std::vector<std::string> folders;
    for (const std::string& p : hosts)
        folders.push_back(p.substr(0, p.rfind('/')));
    std::sort(folders.begin(), folders.end());
    folders.erase(std::unique(folders.begin(), folders.end()), folders.end());
    onThreads(folders.size(), [&](size_t i) {
        int dir = open(folders[i].c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        check(dir >= 0 && fsync(dir) == 0, "floor: folder flush failed");
        close(dir);
    });
}

// One fix by the given program, checked to have changed all n shortcuts.
void runFix(const char* program, const std::string& folder, bool subtree, const char* before, const char* after, int n)
{
    const fs::path out = g_root / "fix-out.txt";
    std::vector<std::string> args = {"fix", "--before", before, "--after", after};
    if (subtree)
        args.push_back("-s");
    args.push_back(folder);
    const int status = RunProgram_wait(program, args, out.c_str());
    const std::string text = slurp(out), counts = std::to_string(n) + " changed, 0 missing, 0 unopenable\n";
    check(status == 0 && text.size() >= counts.size() &&
              text.compare(text.size() - counts.size(), counts.size(), counts) == 0,
          ("the fix did not change every shortcut: " + text.substr(text.size() > 300 ? text.size() - 300 : 0)).c_str());
}

// Peak heap of one fix beyond what was live before it, per shortcut: the CLI's own fix, run as
// main runs it, in a child (its output thrown away), which sends its figure back through a pipe.
// texts: the bytes per shortcut of what any fix must hold and print for it (its path, its old
// target and its new one, with their terminators), which the figure is also given beyond.
void memoryOf(const std::string& folder, bool subtree, const char* before, const char* after, int n, double texts)
{
    int pipeFds[2];
    check(pipe(pipeFds) == 0, "no pipe");
    const pid_t pid = fork();
    if (pid == 0) {
        close(pipeFds[0]);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        std::vector<std::string> args = {"pathmend-cli", "fix", "--before", before, "--after", after};
        if (subtree)
            args.push_back("-s");
        args.push_back(folder);
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        CliArgs parsed;
        std::string error;
        if (!CliArgs_parse(int(argv.size()), argv.data(), &parsed, &error))
            _exit(2);
        CliHost_startFor(parsed);
        const long long live = HeapCount_current();
        HeapCount_resetPeak();
        const int status = Cli_fix(parsed);
        const long long peak = HeapCount_peak() - live;
        std::fflush(stdout);
        (void)!write(pipeFds[1], &peak, sizeof peak);
        _exit(status);
    }
    close(pipeFds[1]);
    long long peak = -1;
    const bool got = read(pipeFds[0], &peak, sizeof peak) == ssize_t(sizeof peak);
    close(pipeFds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    check(got && WIFEXITED(status) && WEXITSTATUS(status) == 0, "the fix in the child did not change every shortcut");
    std::printf("%-26s N=%-7d peak heap %.0f B per shortcut, %.0f B beyond its texts (%.0f B)\n", "", n,
                double(peak) / n, double(peak) / n - texts, texts);
    std::fflush(stdout);
}

double seconds(const std::chrono::steady_clock::time_point& since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void measure(const char* what, const std::string& layout, int folders, int n, int rounds, const char* baseline,
             bool perFile)
{
    const std::vector<std::string> hosts = makeTree(layout, n, folders);
    // A journal of its own per layout: one that reaches its limit makes every later fix prune it
    // (a rewrite of the whole journal, PosixJournalStore.h), a cost of how many fixes ran before,
    // not of this layout; at 100,000 shortcuts the first layout's rounds alone come near it.
    setenv("XDG_STATE_HOME", (g_root / ("state-" + layout)).c_str(), 1);
    const std::string folder = "C:\\" + layout;
    const char* dirs[2] = {"C:\\old", "C:\\new"};
    std::vector<double> floors, grouped, ours, base, ratios, groupedRatios, baseRatios;
    int at = 0; // which target folder the shortcuts lead into now
    auto fix = [&](const char* program) {
        runFix(program, folder, folders > 1, dirs[at], dirs[1 - at], n);
        at = 1 - at;
    };
    fix(PATHMEND_CLI); // warm: the cache holds every shortcut, the journal has its first batch
    // Each side starts on a disk with nothing left to write: what the side before it left (the
    // blocks of 100,000 files replaced, their discards) would otherwise be paid by this one.
    auto start = [] {
        sync();
        return std::chrono::steady_clock::now();
    };
    for (int r = 0; r < rounds; ++r) {
        auto t = start();
        if (perFile) {
            DurableFloor_rewrite(hosts);
            floors.push_back(seconds(t));
        }
        t = start();
        floorGrouped(hosts);
        grouped.push_back(seconds(t));
        t = start();
        fix(PATHMEND_CLI);
        ours.push_back(seconds(t));
        if (perFile)
            ratios.push_back(ours.back() / floors.back());
        groupedRatios.push_back(ours.back() / grouped.back());
        if (baseline) {
            t = start();
            fix(baseline);
            base.push_back(seconds(t));
            baseRatios.push_back(base.back() / grouped.back());
        }
    }
    std::printf("%-26s N=%-7d fix %9.1f ms (%.1f us per shortcut)  grouped floor %8.1f ms ratio %.2fx", what, n,
                median(ours) * 1e3, median(ours) * 1e6 / n, median(grouped) * 1e3, median(groupedRatios));
    if (perFile)
        std::printf("  per-file floor %9.1f ms ratio %.2fx", median(floors) * 1e3, median(ratios));
    if (baseline)
        std::printf("  baseline %9.1f ms ratio %.2fx (grouped)", median(base) * 1e3, median(baseRatios));
    std::printf("\n");
    std::fflush(stdout);
    double texts = 0; // path, old and new target of each shortcut, as the fix holds them
    for (int i = 0; i < n; ++i) {
        const std::string target = std::string("\\f").append(std::to_string(i % kTargets)) + ".txt";
        const std::string path = hosts[size_t(i)].substr(hosts[size_t(i)].rfind("/c/") + 2);
        texts += double(2 + path.size() + 1 + 2 * (std::strlen(dirs[0]) + target.size() + 1));
    }
    memoryOf(folder, folders > 1, dirs[at], dirs[1 - at], n, texts / n);
    at = 1 - at;
}
} // namespace

int main()
{
    const int n = envInt("PM_BENCH_N", 10000), rounds = envInt("PM_BENCH_ROUNDS", 5);
    const char* baseline = std::getenv("PM_FIX_BASELINE");
    const char* parent = std::getenv("PM_BENCH_DIR");
    std::string tmpl = std::string(parent && *parent ? parent : "/tmp") + "/pathmend-fix-bench-XXXXXX";
    check(mkdtemp(tmpl.data()) != nullptr, "cannot make the benchmark's folder");
    g_root = tmpl;
    fs::create_directories(g_root / "prefix/dosdevices");
    for (const char* d : {"c/old", "c/new"})
        fs::create_directories(g_root / d);
    for (int i = 0; i < kTargets; ++i)
        for (const char* d : {"c/old", "c/new"})
            std::ofstream(g_root / d / (std::string("f").append(std::to_string(i)) + ".txt")) << "x";
    fs::create_directory_symlink(g_root / "c", g_root / "prefix/dosdevices/c:");
    setenv("WINEPREFIX", (g_root / "prefix").c_str(), 1);
    setenv("LC_ALL", "C.UTF-8", 1);
    std::printf("in %s, %d rounds%s\n", g_root.c_str(), rounds, baseline ? ", with the baseline" : "");
    std::fflush(stdout); // before the fixes fork
    const bool perFile = !std::getenv("PM_BENCH_GROUPED_ONLY");
    measure("one folder", "flat", 1, n, rounds, baseline, perFile);
    measure("100 folders, subfolders", "tree", 100, n, rounds, baseline, perFile);
    if (std::getenv("PM_BENCH_KEEP")) {
        std::printf("trees kept in %s (WINEPREFIX %s, XDG_STATE_HOME %s-flat or -tree)\n", (g_root / "c").c_str(),
                    (g_root / "prefix").c_str(), (g_root / "state").c_str());
        return 0;
    }
    std::error_code ec;
    fs::remove_all(g_root, ec);
    return 0;
}
