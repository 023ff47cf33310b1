// What pathmend-cli's listing costs beside the raw floor: a readdir walk of the same tree with
// open, read and close of every shortcut. Both run in one process, alternately, for a number of
// rounds; the figure is the median of the per-round ratios, so that a noisy moment on a shared
// machine touches both sides of a round alike. Warm cache: a first untimed round of each reads
// everything once.
//
// The listing is the CLI's own (CliListing_collect, then the dialog's sort order), without the
// printing. The shortcuts are written once by our writer into a temporary drive (c: → a temp
// folder): N in one folder, and N in 100 folders of N/100. N is PM_BENCH_N (default 10,000);
// rounds PM_BENCH_ROUNDS (default 7); PM_BENCH_DIR the file system to list on (default /tmp);
// PM_BENCH_KEEP keeps the trees for strace; PM_BENCH_COLD adds cold rounds (measureCold); PM_BENCH_COLLATE names a locale to sort in (default:
// the C locale's order). Memory is the peak of live heap bytes during one listing
// and its sort, counted by bench/HeapCount, which wraps malloc itself (Qt and ICU allocate
// with malloc, not with operator new), per shortcut and beyond the two texts every listing must hold: the shortcut's
// path and its entry text. The system calls per shortcut are counted with strace by scripts.
#include "bench/HeapCount.h"
#include "bench/ShortcutTree.h"
#include "cli/CliHost.h"
#include "cli/CliListing.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {
fs::path g_root;

size_t rawWalk(const std::string& dir, std::vector<char>& buf)
{
    size_t files = 0;
    DIR* d = opendir(dir.c_str());
    while (dirent* e = d ? readdir(d) : nullptr) {
        if (e->d_name[0] == '.')
            continue;
        const std::string p = dir + "/" + e->d_name;
        if (e->d_type == DT_DIR) {
            files += rawWalk(p, buf);
            continue;
        }
        const int fd = open(p.c_str(), O_RDONLY);
        if (fd >= 0 && read(fd, buf.data(), buf.size()) > 0)
            ++files;
        if (fd >= 0)
            close(fd);
    }
    if (d)
        closedir(d);
    return files;
}

// The cold floor: the same walk on one thread, naming the files, and their reads spread over
// kColdThreads threads (the machine's cores), each open, read, close, as a reader that asks the
// disk for many files at once would make them.
constexpr int kColdThreads = 15;
void namesBelow(const std::string& dir, std::vector<std::string>* names)
{
    DIR* d = opendir(dir.c_str());
    while (dirent* e = d ? readdir(d) : nullptr) {
        if (e->d_name[0] == '.')
            continue;
        std::string p = dir + "/" + e->d_name;
        if (e->d_type == DT_DIR)
            namesBelow(p, names);
        else
            names->push_back(std::move(p));
    }
    if (d)
        closedir(d);
}

size_t threadedWalk(const std::string& dir)
{
    std::vector<std::string> names;
    namesBelow(dir, &names);
    std::atomic<size_t> files{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < kColdThreads; ++t)
        readers.emplace_back([&, t] {
            std::vector<char> buf(65536);
            for (size_t i = size_t(t); i < names.size(); i += kColdThreads) {
                const int fd = open(names[i].c_str(), O_RDONLY);
                if (fd >= 0 && read(fd, buf.data(), buf.size()) > 0)
                    ++files;
                if (fd >= 0)
                    close(fd);
            }
        });
    for (std::thread& r : readers)
        r.join();
    return files;
}

// Makes the tree's shortcuts cold: every file's cached pages dropped (POSIX_FADV_DONTNEED, after
// one syncfs so that none is dirty). Only the files' data goes: their inodes, names and folders
// stay cached, so a cold round measures the reads of the shortcuts' bytes from the device, not
// the walk's, and disturbs no other program's cache as dropping every cache of the machine would.
void dropData(const std::string& dir)
{
    std::vector<std::string> names;
    namesBelow(dir, &names);
    for (const std::string& name : names) {
        const int fd = open(name.c_str(), O_RDONLY);
        if (fd >= 0)
            posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED), close(fd);
    }
}

size_t cliList(const std::string& folder, bool subtree)
{
    CliListing listing;
    CliListing_collect(folder, subtree, &listing);
    return CliListing_sorted(listing).size() + listing.unopenable.size() * 1000000;
}

// Peak heap of one listing and its sort beyond what was live before it, and the bytes of the
// texts it must keep (path and entry text of each shortcut, with their terminators).
void memoryOf(const std::string& folder, bool subtree, int n)
{
    const long long before = HeapCount_current();
    HeapCount_resetPeak();
    size_t texts = 0;
    {
        CliListing listing;
        CliListing_collect(folder, subtree, &listing);
        std::vector<size_t> order = CliListing_sorted(listing);
        for (size_t i = 0; i < listing.entries.size(); ++i)
            texts += listing.entries.path(i).size() + listing.entries.entry(i).size() + 2;
    }
    const double peak = double(HeapCount_peak() - before) / n;
    std::printf("%-28s N=%-7d peak heap %.0f B per shortcut, %.0f B beyond its two texts (%.0f B)\n", "", n, peak,
                peak - double(texts) / n, double(texts) / n);
}

double seconds(const std::chrono::steady_clock::time_point& since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

void measure(const char* what, const std::string& layout, int n, int rounds)
{
    const std::string host = (g_root / "c" / layout).string();
    const std::string folder = "C:\\" + layout;
    const bool subtree = layout != "flat";
    std::vector<char> buf(65536);
    if (rawWalk(host, buf) != size_t(n) || cliList(folder, subtree) != size_t(n)) {
        std::fprintf(stderr, "%s: the listing or the floor did not find every shortcut\n", what);
        std::exit(1);
    }
    std::vector<double> ratios, ours, floors;
    for (int r = 0; r < rounds; ++r) {
        auto t = std::chrono::steady_clock::now();
        rawWalk(host, buf);
        const double f = seconds(t);
        t = std::chrono::steady_clock::now();
        cliList(folder, subtree);
        const double o = seconds(t);
        floors.push_back(f);
        ours.push_back(o);
        ratios.push_back(o / f);
    }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    std::printf("%-28s N=%-7d list %8.1f ms  floor %8.1f ms  ratio %.2fx  (%.1f us per shortcut)\n", what, n,
                median(ours) * 1e3, median(floors) * 1e3, median(ratios), median(ours) * 1e6 / n);
    memoryOf(folder, subtree, n);
}

// PM_BENCH_COLD: the listing with its shortcuts' data dropped before each side of each round,
// against the threaded floor made as cold.
void measureCold(const char* what, const std::string& layout, int n, int rounds)
{
    const std::string host = (g_root / "c" / layout).string();
    const std::string folder = "C:\\" + layout;
    const int tree = open(host.c_str(), O_RDONLY | O_DIRECTORY);
    if (tree >= 0)
        syncfs(tree), close(tree);
    std::vector<double> ratios, ours, floors;
    for (int r = 0; r < rounds; ++r) {
        dropData(host);
        auto t = std::chrono::steady_clock::now();
        const size_t read = threadedWalk(host);
        floors.push_back(seconds(t));
        dropData(host);
        t = std::chrono::steady_clock::now();
        const size_t listed = cliList(folder, layout != "flat");
        ours.push_back(seconds(t));
        ratios.push_back(ours.back() / floors.back());
        if (read != size_t(n) || listed != size_t(n)) {
            std::fprintf(stderr, "%s: the cold listing or its floor did not find every shortcut\n", what);
            std::exit(1);
        }
    }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    std::printf("%-28s N=%-7d cold %8.1f ms  floor %8.1f ms  ratio %.2fx  (floor: %d threads)\n", what, n,
                median(ours) * 1e3, median(floors) * 1e3, median(ratios), kColdThreads);
}
} // namespace

int main()
{
    const int n = ShortcutTree_envInt("PM_BENCH_N", 10000), rounds = ShortcutTree_envInt("PM_BENCH_ROUNDS", 7);
    const char* parent = std::getenv("PM_BENCH_DIR"); // the file system to list on (tmpfs, a disk)
    g_root = ShortcutTree_drive(std::string(parent && *parent ? parent : "/tmp") + "/pathmend-list-bench-XXXXXX");
    // The listing's order is the locale's collation: PM_BENCH_COLLATE (say en_US.UTF-8) sorts in
    // that one instead of by code point.
    const char* collate = std::getenv("PM_BENCH_COLLATE");
    setenv("LC_ALL", "C.UTF-8", 1);
    CliHost_start();
    if (collate && *collate) { // after the start-up, which takes its code page from LC_ALL
        unsetenv("LC_ALL");
        setenv("LC_COLLATE", collate, 1);
    }
    ShortcutTree_make(g_root, "flat", n, 1);
    ShortcutTree_make(g_root, "tree", n, 100);
    measure("one folder", "flat", n, rounds);
    measure("100 folders, subfolders", "tree", n, rounds);
    if (const char* cold = std::getenv("PM_BENCH_COLD"); cold && *cold) {
        measureCold("one folder, cold", "flat", n, rounds);
        measureCold("100 folders, subfolders, cold", "tree", n, rounds);
    }
    struct rusage ru;
    getrusage(RUSAGE_SELF, &ru);
    std::printf("peak RSS %.1f MiB\n", double(ru.ru_maxrss) / 1024);
    if (std::getenv("PM_BENCH_KEEP")) {
        std::printf("trees kept in %s (WINEPREFIX %s)\n", (g_root / "c").c_str(), (g_root / "prefix").c_str());
        return 0;
    }
    std::error_code ec;
    fs::remove_all(g_root, ec);
    return 0;
}
