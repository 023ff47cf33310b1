// Speed and memory of `pathmend-cli check` and `pathmend-cli suggest` on a generated move:
// 100,000 shortcuts (PM_REPAIR_SHORTCUTS; PM_REPAIR_KEEP keeps the trees) whose targets all moved from C:\old into a search tree
// of 1,000,000 files (PM_REPAIR_FILES; the moved targets and filler), beside the floor: a plain
// readdir walk of the same trees in a child process of its own, measured in the same run.
//
// The commands run as the program a user runs (a child process, output to /dev/null), so the
// times include what a user waits for: start-up, the listing, reading every shortcut, the
// probe of C:, the search. Memory is each child's peak RSS (wait4's ru_maxrss). Floors: the
// shortcut folder walked (check's share of walking), the same with every shortcut's bytes read
// (what check cannot avoid), and the shortcut folder with the search tree walked (suggest's).
// "Start" is the program listing an empty folder: its fixed cost in time and memory (the
// libraries it loads), which a child that only walks does not pay; "StartUnc" the same with
// 1,000 unc/ entries in the drive table, and "UncHostPath" an empty folder named by its host
// path inside one of those shares, which needs the unc/ map to be named as a Windows path.
// "SilentShares" is `check --timeout 1` over 50 shortcuts on two shares that never answer (their
// unc/ entries FIFOs, whose open waits for ever, as a mount whose server went away); its floor,
// "SilentOnePerShare", the same over one shortcut on each: the one wait per share the program
// cannot avoid. Waiting once per share keeps the ratio near 1, once per shortcut near 25.
//
// The floors, each a walk below: check's is WalkDeskRead (one read of every shortcut); suggest's
// is SuggestFloor (one read of every shortcut, one walk of the search tree, a stat of each file
// whose name is a moved target's).  WalkDesk and WalkDeskAndSearch are the bare walks.
#include "bench/RatioReporter.h"
#include "platform/posix/PosixFs.h"
#include "bench/RunProgram.h"
#include "platform/posix/PosixNewShortcut.h"

#include <benchmark/benchmark.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {
namespace fs = std::filesystem;
fs::path g_root;
int g_shortcuts = 100000, g_files = 1000000;
std::map<std::string, long> g_rssKb;

int envInt(const char* name, int fallback)
{
    const char* v = std::getenv(name);
    return v && std::atoi(v) > 0 ? std::atoi(v) : fallback;
}

void touch(const std::string& path, size_t bytes)
{
    int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
    std::string body(bytes, 'x');
    if (fd >= 0) {
        ssize_t n = ::write(fd, body.data(), body.size());
        (void)n;
        ::close(fd);
    }
}

// C:\old\gNNN\fileN.exe for every shortcut (made while there), C:\desk\dNNN\sN.lnk, then C:\old
// moved to C:\new\Programs and filler added to C:\new until it holds g_files files.
void makeScene()
{
    fs::path c = g_root / "c";
    const int perFolder = 100;
    for (int i = 0; i < g_shortcuts; ++i) {
        std::string dir = (c / "old" / (std::string("g").append(std::to_string(i / perFolder)))).string();
        if (i % perFolder == 0)
            fs::create_directories(dir);
        touch(dir + std::string("/file").append(std::to_string(i)) + ".exe", 1 + i % 200);
    }
    std::vector<uint8_t> bytes;
    Lnk_NewStrings strings;
    for (int i = 0; i < g_shortcuts; ++i) {
        std::string folder = std::string("d").append(std::to_string(i / 1000));
        if (i % 1000 == 0)
            fs::create_directories(c / "desk" / folder);
        std::string target = std::string("C:\\old\\g").append(std::to_string(i / perFolder)) + std::string("\\file").append(std::to_string(i)) + ".exe";
        std::string rel = "desk\\" + folder + std::string("\\s").append(std::to_string(i)) + ".lnk";
        if (!PosixNewShortcut_image("C:\\" + rel, target, strings, &bytes).ok)
            std::abort();
        std::ofstream((c / "desk" / folder / (std::string("s").append(std::to_string(i)) + ".lnk")).string(), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
    }
    fs::create_directories(c / "new");
    fs::rename(c / "old", c / "new/Programs");
    const int filler = g_files > g_shortcuts ? g_files - g_shortcuts : 0;
    for (int i = 0; i < filler; ++i) {
        std::string dir = (c / "new/filler" / (std::string("a").append(std::to_string(i / 100000))) / (std::string("b").append(std::to_string(i / 1000 % 100)))).string();
        if (i % 1000 == 0)
            fs::create_directories(dir);
        touch(dir + std::string("/data").append(std::to_string(i)) + ".dat", 0);
    }
}

// statAll: a stat of each file whose name ends in .exe, the names suggest looks up (every
// moved target is fileN.exe, the filler dataN.dat): its floor asks each matching name once.
long walk(int dirFd, bool readFiles, bool statExe = false)
{
    DIR* dir = fdopendir(dirFd);
    long n = 0;
    char buf[65536];
    while (dirent* e = readdir(dir)) {
        if (!std::strcmp(e->d_name, ".") || !std::strcmp(e->d_name, ".."))
            continue;
        if (e->d_type == DT_DIR) {
            n += walk(openat(dirfd(dir), e->d_name, O_RDONLY | O_DIRECTORY), readFiles, statExe);
            continue;
        }
        ++n;
        const size_t len = std::strlen(e->d_name);
        struct stat st;
        if (statExe && len > 4 && !std::strcmp(e->d_name + len - 4, ".exe"))
            n += fstatat(dirfd(dir), e->d_name, &st, 0) == 0 ? 0 : 1000000;
        if (readFiles) {
            int fd = openat(dirfd(dir), e->d_name, O_RDONLY);
            while (fd >= 0 && ::read(fd, buf, sizeof buf) > 0) {
            }
            if (fd >= 0)
                ::close(fd);
        }
    }
    closedir(dir);
    return n;
}

// Runs child in a process of its own: wall seconds, and its peak RSS into rssKb.
template <class Child>
double inChild(Child&& child, long* rssKb)
{
    auto start = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        child();
        _exit(0);
    }
    int status = 0;
    rusage use{};
    wait4(pid, &status, 0, &use);
    *rssKb = use.ru_maxrss;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// PM_BENCH_CLI: another build of the program, measured against the same floors.
const char* cliProgram()
{
    const char* other = std::getenv("PM_BENCH_CLI");
    return other && *other ? other : PATHMEND_CLI;
}

// prefix: the drive table to run with, where not the scene's.
void runCli(const std::vector<std::string>& args, const char* prefix = nullptr)
{
    if (prefix)
        setenv("WINEPREFIX", prefix, 1);
    RunProgram_exec(cliProgram(), args);
}

// A drive table like the scene's with 1,000 unc/ entries (100 servers of 10 shares, each a
// folder of its own), and an empty folder in one share named by its host path, which maps back
// through the unc/ entry that holds it.
std::string g_uncPrefix, g_uncEmpty;
void makeUncTable()
{
    const fs::path prefix = g_root / "unc-prefix";
    fs::create_directories(prefix / "dosdevices");
    fs::create_directory_symlink(g_root / "c", prefix / "dosdevices/c:");
    for (int s = 0; s < 100; ++s)
        for (int h = 0; h < 10; ++h) {
            const fs::path folder = g_root / "shares" / ("srv" + std::to_string(s)) / ("share" + std::to_string(h));
            fs::create_directories(folder);
            fs::create_directories(prefix / "dosdevices/unc" / ("SRV" + std::to_string(s)));
            fs::create_directory_symlink(folder, prefix / "dosdevices/unc" / ("SRV" + std::to_string(s)) /
                                                     ("SHARE" + std::to_string(h)));
        }
    g_uncEmpty = (g_root / "shares/srv57/share3/empty").string();
    fs::create_directories(g_uncEmpty);
    g_uncPrefix = prefix.string();
}

// A drive table of C: and two silent shares, \\SILENT0\Share and \\SILENT1\Share, with
// C:\silent\many (25 shortcuts on each share) and C:\silent\one (one on each). The shortcuts
// are made while the shares are folders and that drive table is installed (a UNC target's facts
// are the table's); then each unc/ entry becomes a FIFO.
const int kSilentPerShare = 25;
std::string g_silentPrefix;
void makeSilentShares()
{
    const fs::path prefix = g_root / "silent-prefix";
    fs::create_directories(prefix / "dosdevices");
    fs::create_directory_symlink(g_root / "c", prefix / "dosdevices/c:");
    for (int share = 0; share < 2; ++share) {
        const fs::path folder = g_root / "silent-shares" / std::to_string(share);
        fs::create_directories(folder);
        for (int i = 0; i < kSilentPerShare; ++i)
            touch((folder / ("f" + std::to_string(i) + ".txt")).string(), 1);
        fs::create_directories(prefix / "dosdevices/unc" / ("SILENT" + std::to_string(share)));
        fs::create_directory_symlink(folder, prefix / "dosdevices/unc" / ("SILENT" + std::to_string(share)) / "Share");
    }
    setenv("WINEPREFIX", prefix.c_str(), 1);
    PosixFs_reload();
    std::vector<uint8_t> bytes;
    for (int share = 0; share < 2; ++share) {
        const std::string server = "SILENT" + std::to_string(share);
        for (int i = 0; i < kSilentPerShare; ++i) {
            const std::string target = "\\\\" + server + "\\Share\\f" + std::to_string(i) + ".txt";
            for (const char* folder : {"many", "one"}) {
                if (std::string(folder) == "one" && i > 0)
                    continue;
                const std::string name = server + "-" + std::to_string(i) + ".lnk";
                fs::create_directories(g_root / "c/silent" / folder);
                const Lnk_Status st = PosixNewShortcut_image(std::string("C:\\silent\\") + folder + "\\" + name, target,
                                                             Lnk_NewStrings{}, &bytes);
                if (!st.ok) {
                    std::fprintf(stderr, "repair_bench: %s: %s\n", name.c_str(), st.message.c_str());
                    std::abort();
                }
                std::ofstream((g_root / "c/silent" / folder / name).string(), std::ios::binary)
                    .write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
            }
        }
    }
    for (int share = 0; share < 2; ++share) {
        const fs::path entry = prefix / "dosdevices/unc" / ("SILENT" + std::to_string(share)) / "Share";
        fs::remove(entry);
        if (mkfifo(entry.c_str(), 0600) != 0)
            std::abort();
    }
    setenv("WINEPREFIX", (g_root / "prefix").c_str(), 1);
    PosixFs_reload();
    g_silentPrefix = prefix.string();
}

// The silent cases measure a wait only while check really waits on the shares: each of their
// shortcuts must be reported unreachable.
bool silentSharesAnswerNothing()
{
    const std::string out = (g_root / "silent-check.txt").string();
    setenv("WINEPREFIX", g_silentPrefix.c_str(), 1);
    RunProgram_wait(cliProgram(), {"check", "--timeout", "1", "C:\\silent\\many"}, out.c_str());
    setenv("WINEPREFIX", (g_root / "prefix").c_str(), 1);
    std::ifstream in(out);
    int unreachable = 0;
    for (std::string line; std::getline(in, line);)
        unreachable += line.rfind("unreachable: ", 0) == 0;
    return unreachable == 2 * kSilentPerShare;
}

void BM_Repair(benchmark::State& state, const std::string& kind)
{
    const std::string desk = (g_root / "c/desk").string(), search = (g_root / "c/new").string();
    long rss = 0;
    for (auto _ : state) {
        double s = inChild(
            [&] {
                if (kind == "Start")
                    runCli({"list", "C:\\empty"});
                else if (kind == "Check")
                    runCli({"check", "-s", "C:\\desk"});
                else if (kind == "Suggest")
                    runCli({"suggest", "-s", "--search", "C:\\new", "C:\\desk"});
                else if (kind == "StartUnc")
                    runCli({"list", "C:\\empty"}, g_uncPrefix.c_str());
                else if (kind == "UncHostPath")
                    runCli({"list", g_uncEmpty}, g_uncPrefix.c_str());
                else if (kind == "SilentShares")
                    runCli({"check", "--timeout", "1", "C:\\silent\\many"}, g_silentPrefix.c_str());
                else if (kind == "SilentOnePerShare")
                    runCli({"check", "--timeout", "1", "C:\\silent\\one"}, g_silentPrefix.c_str());
                else if (kind == "SuggestFloor")
                    benchmark::DoNotOptimize(walk(::open(desk.c_str(), O_RDONLY | O_DIRECTORY), true) +
                                             walk(::open(search.c_str(), O_RDONLY | O_DIRECTORY), false, true));
                else if (kind == "WalkDesk" || kind == "WalkDeskRead")
                    benchmark::DoNotOptimize(walk(::open(desk.c_str(), O_RDONLY | O_DIRECTORY), kind == "WalkDeskRead"));
                else
                    benchmark::DoNotOptimize(walk(::open(desk.c_str(), O_RDONLY | O_DIRECTORY), false) +
                                             walk(::open(search.c_str(), O_RDONLY | O_DIRECTORY), false));
            },
            &rss);
        state.SetIterationTime(s);
    }
    g_rssKb[kind] = rss;
    state.counters["peak_rss_MiB"] = double(rss) / 1024;
}
} // namespace

int main(int argc, char** argv)
{
    g_shortcuts = envInt("PM_REPAIR_SHORTCUTS", g_shortcuts);
    g_files = envInt("PM_REPAIR_FILES", g_files);
    char tmpl[] = "/tmp/pm-repair-bench-XXXXXX";
    if (!mkdtemp(tmpl))
        return 1;
    g_root = tmpl;
    fs::create_directories(g_root / "prefix/dosdevices");
    fs::create_directories(g_root / "c/empty");
    fs::create_directory_symlink(g_root / "c", g_root / "prefix/dosdevices/c:");
    setenv("WINEPREFIX", (g_root / "prefix").c_str(), 1);
    setenv("LC_ALL", "C.UTF-8", 1);
    PosixFs_reload();
    PosixFs_install();
    auto made = std::chrono::steady_clock::now();
    makeScene();
    makeUncTable();
    makeSilentShares();
    std::printf("%d shortcuts, %d files in the search tree (made in %.0f s)\n", g_shortcuts, g_files,
                std::chrono::duration<double>(std::chrono::steady_clock::now() - made).count());
    if (!silentSharesAnswerNothing()) {
        std::fprintf(stderr, "repair_bench: check did not report every shortcut on the silent shares unreachable\n");
        fs::remove_all(g_root);
        return 1;
    }

    for (const char* kind : {"Start", "StartUnc", "UncHostPath", "WalkDesk", "WalkDeskRead", "WalkDeskAndSearch",
                             "SuggestFloor", "Check", "Suggest", "SilentOnePerShare", "SilentShares"})
        benchmark::RegisterBenchmark(kind, BM_Repair, std::string(kind))
            ->UseManualTime()
            ->Iterations(3)
            ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    auto line = [&](const char* what, const char* base) {
        std::printf("  %-8s %6.2fx time, %6.2fx peak RSS of %s\n", what,
                    reporter.ratio(std::string(what) + "/iterations:3/manual_time", std::string(base) + "/iterations:3/manual_time"),
                    g_rssKb[base] ? double(g_rssKb[what]) / double(g_rssKb[base]) : 0.0, base);
    };
    std::printf("\nAgainst the floors (plain walks of the same trees; the silent shares' one wait each; same run):\n");
    line("Check", "WalkDesk");
    line("Check", "WalkDeskRead");
    line("Suggest", "WalkDeskAndSearch");
    line("Suggest", "SuggestFloor");
    line("StartUnc", "Start");
    line("UncHostPath", "Start");
    line("SilentShares", "SilentOnePerShare");
    std::printf("Peak RSS (MiB): program start %.1f, walk %.1f, walk+read %.1f, walk both %.1f, check %.1f, suggest %.1f\n",
                g_rssKb["Start"] / 1024.0, g_rssKb["WalkDesk"] / 1024.0, g_rssKb["WalkDeskRead"] / 1024.0, g_rssKb["WalkDeskAndSearch"] / 1024.0,
                g_rssKb["Check"] / 1024.0, g_rssKb["Suggest"] / 1024.0);
    benchmark::Shutdown();
    if (std::getenv("PM_REPAIR_KEEP")) // for a profiler: the trees stay, WINEPREFIX=<root>/prefix
        std::printf("kept %s\n", g_root.c_str());
    else
        fs::remove_all(g_root);
    return 0;
}
