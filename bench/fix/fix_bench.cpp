// What pathmend-cli's fix costs beside the floor of a durable rewrite made file by file: for
// each shortcut, its bytes read and written beside it, flushed, renamed over it, and its folder
// flushed. That floor is what a rewrite that flushes every file alone cannot go below; a fix
// that shares its flushes among many shortcuts can. The fix is the built program itself, run as
// a user runs it (listing, rule, codec, checks, journal), with its output thrown away once its
// counts were checked.
//
// Floor and fix alternate round by round in one process, and the figure is the median of the
// per-round ratios, so that a noisy moment on a shared machine touches both sides of a round
// alike. Each round's fix moves every shortcut to the other target folder, so every fix
// rewrites all of them. PM_FIX_BASELINE names another build of pathmend-cli (an older one) to
// run in the same rounds, so that before and after come from one run.
//
// The shortcuts are written once by our writer into a temporary drive (c: → a folder below
// PM_BENCH_DIR, default /tmp; the journal's state folder is there too): N in one folder, and N
// in 100 folders of N/100. N is PM_BENCH_N (default 10,000); rounds PM_BENCH_ROUNDS (default 5).
// Where fsync costs nothing (tmpfs) the floor is only the system calls, and the ratio says how
// much work the fix does beyond them; on a disk it says how much of the flushing the groups save.
// PM_BENCH_KEEP keeps the trees, for strace and perf.
#include "bench/DurableFloor.h"
#include "bench/RunProgram.h"
#include "platform/posix/PosixNewShortcut.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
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

double seconds(const std::chrono::steady_clock::time_point& since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void measure(const char* what, const std::string& layout, int folders, int n, int rounds, const char* baseline)
{
    const std::vector<std::string> hosts = makeTree(layout, n, folders);
    const std::string folder = "C:\\" + layout;
    const char* dirs[2] = {"C:\\old", "C:\\new"};
    std::vector<double> floors, ours, base, ratios, baseRatios;
    int at = 0; // which target folder the shortcuts lead into now
    auto fix = [&](const char* program) {
        runFix(program, folder, folders > 1, dirs[at], dirs[1 - at], n);
        at = 1 - at;
    };
    fix(PATHMEND_CLI); // warm: the cache holds every shortcut, the journal has its first batch
    for (int r = 0; r < rounds; ++r) {
        auto t = std::chrono::steady_clock::now();
        DurableFloor_rewrite(hosts);
        floors.push_back(seconds(t));
        t = std::chrono::steady_clock::now();
        fix(PATHMEND_CLI);
        ours.push_back(seconds(t));
        ratios.push_back(ours.back() / floors.back());
        if (baseline) {
            t = std::chrono::steady_clock::now();
            fix(baseline);
            base.push_back(seconds(t));
            baseRatios.push_back(base.back() / floors.back());
        }
    }
    std::printf("%-26s N=%-7d fix %9.1f ms  floor %9.1f ms  ratio %.2fx  (%.1f us per shortcut)", what, n,
                median(ours) * 1e3, median(floors) * 1e3, median(ratios), median(ours) * 1e6 / n);
    if (baseline)
        std::printf("  baseline %9.1f ms ratio %.2fx", median(base) * 1e3, median(baseRatios));
    std::printf("\n");
    std::fflush(stdout);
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
    setenv("XDG_STATE_HOME", (g_root / "state").c_str(), 1);
    setenv("LC_ALL", "C.UTF-8", 1);
    std::printf("in %s, %d rounds%s\n", g_root.c_str(), rounds, baseline ? ", with the baseline" : "");
    std::fflush(stdout); // before the fixes fork
    measure("one folder", "flat", 1, n, rounds, baseline);
    measure("100 folders, subfolders", "tree", 100, n, rounds, baseline);
    if (std::getenv("PM_BENCH_KEEP")) {
        std::printf("trees kept in %s (WINEPREFIX %s, XDG_STATE_HOME %s)\n", (g_root / "c").c_str(),
                    (g_root / "prefix").c_str(), (g_root / "state").c_str());
        return 0;
    }
    std::error_code ec;
    fs::remove_all(g_root, ec);
    return 0;
}
