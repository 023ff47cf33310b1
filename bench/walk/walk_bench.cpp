// Speed and memory of the folder walks over the POSIX file system: the nested walk (NestFind),
// the walk without limits that pathmend-cli uses (TreeWalk, which hands out files only) and a
// recursive flat search (FileX_findFirst per folder), each against a plain readdir walk of
// the same generated tree, at 10,000 and 100,000 entries. The program's walks map every folder's
// Windows path to the host, convert names and stat each entry (the find data carries size and
// times), so they cost more than readdir; the ratio says how much, and a readdir walk that also
// stats every entry shows the share of that stat. Memory is shown as the peak
// of live heap bytes during one walk, counted by replacing operator new, and as the peak RSS:
// both must stay flat as the tree grows, since the walk's pool is fixed (TreeWalk's heap follows
// the entries of the widest branch instead, the same in both trees here).
#include "bench/RatioReporter.h"
#include "pathfs/NestFind.h"
#include "pathfs/TreeWalk.h"
#include "pathfs/FileX.h"
#include "platform/posix/PosixFs.h"

#include <benchmark/benchmark.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <new>
#include <string>

namespace {
size_t g_live, g_peak, g_allocs;
} // namespace

void* operator new(size_t n)
{
    size_t* p = static_cast<size_t*>(std::malloc(n + sizeof(size_t)));
    if (!p)
        throw std::bad_alloc();
    *p = n;
    g_live += n;
    ++g_allocs;
    if (g_live > g_peak)
        g_peak = g_live;
    return p + 1;
}
void operator delete(void* q) noexcept
{
    if (!q)
        return;
    size_t* p = static_cast<size_t*>(q) - 1;
    g_live -= *p;
    std::free(p);
}
void operator delete(void* q, size_t) noexcept { operator delete(q); }

namespace {
namespace fs = std::filesystem;
fs::path g_root;
const int kSizes[] = {10000, 100000};

std::string treeDir(int entries) { return (g_root / std::string(1, 't').append(std::to_string(entries))).string(); }

// 10 x 10 x 10 folders, the remaining entries spread as files over the 1000 leaves.
void makeTree(int entries)
{
    const std::string top = treeDir(entries);
    int files = entries - 1110, made = 0;
    for (int a = 0; a < 10; ++a)
        for (int b = 0; b < 10; ++b)
            for (int c = 0; c < 10; ++c) {
                std::string leaf = top + "/f" + std::to_string(a) + "/g" + std::to_string(b) + "/h" +
                                   std::to_string(c);
                fs::create_directories(leaf);
                int here = files / 1000 + ((a * 100 + b * 10 + c) < files % 1000 ? 1 : 0);
                for (int i = 0; i < here; ++i, ++made)
                    ::close(::open((leaf + "/file" + std::to_string(i) + ".lnk").c_str(), O_CREAT | O_WRONLY, 0644));
            }
}

std::string drive(int entries) { return entries == kSizes[0] ? "S:" : "T:"; }

long nestWalk(int entries)
{
    NestFind_Walker w;
    NestFind_open(&w, (drive(entries) + "\\").c_str(), 1);
    long n = 0;
    while (NestFind_next(&w)) {
        benchmark::DoNotOptimize(NestFind_getPath(&w));
        ++n;
    }
    NestFind_close(&w);
    return n;
}

long treeWalk(int entries)
{
    long n = 0;
    TreeWalk_files(
        (drive(entries) + "\\").c_str(),
        [&](const char* path) {
            benchmark::DoNotOptimize(path);
            ++n;
        },
        [](const char*) {});
    return n;
}

long flatWalk(char* folder, size_t len)
{
    FileX_Find find;
    long n = 0;
    FileX_findFirst(&find, folder);
    while (FileX_findNext(&find) == 0) {
        const char* name = find.data.name;
        if (!std::strcmp(name, ".") || !std::strcmp(name, ".."))
            continue;
        ++n;
        if (find.data.attrib & FileSys_AttrSubdir) {
            size_t add = std::strlen(name);
            std::memcpy(folder + len, name, add);
            folder[len + add] = '\\';
            folder[len + add + 1] = 0;
            n += flatWalk(folder, len + add + 1);
            folder[len] = 0;
        }
    }
    FileX_findClose(&find);
    return n;
}

// withStat: fstatat every entry, as the find data needs; else d_type only.
long readdirWalk(int dirFd, bool withStat)
{
    DIR* dir = fdopendir(dirFd);
    long n = 0;
    while (dirent* e = readdir(dir)) {
        if (!std::strcmp(e->d_name, ".") || !std::strcmp(e->d_name, ".."))
            continue;
        ++n;
        bool sub = e->d_type == DT_DIR;
        if (withStat || e->d_type == DT_UNKNOWN) {
            struct stat st;
            sub = fstatat(dirfd(dir), e->d_name, &st, 0) == 0 && S_ISDIR(st.st_mode);
        }
        if (sub)
            n += readdirWalk(openat(dirfd(dir), e->d_name, O_RDONLY | O_DIRECTORY), withStat);
    }
    closedir(dir);
    return n;
}

long runWalk(const std::string& kind, int entries)
{
    if (kind == "NestFind")
        return nestWalk(entries);
    if (kind == "TreeWalk")
        return treeWalk(entries);
    if (kind == "FlatSearch") {
        char folder[300];
        std::snprintf(folder, sizeof folder, "%s\\", drive(entries).c_str());
        return flatWalk(folder, std::strlen(folder));
    }
    return readdirWalk(open(treeDir(entries).c_str(), O_RDONLY | O_DIRECTORY), kind == "ReaddirStat");
}

void BM_Walk(benchmark::State& state, const std::string& kind)
{
    const int entries = int(state.range(0));
    long n = 0;
    for (auto _ : state)
        n = runWalk(kind, entries);
    state.counters["entries"] = double(n);
    state.SetItemsProcessed(state.iterations() * n);
}

long maxRssKb()
{
    rusage u;
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

void measureMemory()
{
    std::printf("\nMemory of one walk (live heap peak above the start, allocations, peak RSS after):\n");
    for (int entries : kSizes)
        for (const char* kind : {"NestFind", "TreeWalk", "FlatSearch"}) {
            size_t start = g_live, allocs = g_allocs;
            g_peak = g_live;
            long n = runWalk(kind, entries);
            std::printf("  %-10s %6d entries (%ld walked): heap peak +%zu bytes, %zu allocations, RSS %ld KiB\n",
                        kind, entries, n, g_peak - start, g_allocs - allocs, maxRssKb());
        }
}
} // namespace

int main(int argc, char** argv)
{
    char tmpl[] = "/tmp/pm-walk-bench-XXXXXX";
    if (!mkdtemp(tmpl))
        return 1;
    g_root = tmpl;
    fs::create_directories(g_root / "prefix/dosdevices");
    for (int entries : kSizes) {
        makeTree(entries);
        std::string link = (g_root / "prefix/dosdevices").string() + "/" +
                           char(std::tolower(drive(entries)[0])) + ":";
        fs::create_directory_symlink(treeDir(entries), link);
    }
    setenv("WINEPREFIX", (g_root / "prefix").c_str(), 1);
    PosixFs_reload();
    PosixFs_install();

    for (const char* kind : {"NestFind", "TreeWalk", "FlatSearch", "Readdir", "ReaddirStat"})
        benchmark::RegisterBenchmark(kind, BM_Walk, std::string(kind))
            ->Arg(kSizes[0])
            ->Arg(kSizes[1])
            ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\nTime against the plain readdir walk of the same tree:\n");
    for (int entries : kSizes) {
        const std::string n = std::string(1, '/').append(std::to_string(entries));
        double base = reporter.seconds["Readdir" + n];
        for (const char* kind : {"NestFind", "TreeWalk", "FlatSearch", "ReaddirStat"})
            if (base > 0 && reporter.seconds.count(kind + n))
                std::printf("  %-10s %6d entries: %.2fx readdir\n", kind, entries, reporter.ratio(kind + n, "Readdir" + n));
    }
    measureMemory();
    benchmark::Shutdown();
    fs::remove_all(g_root);
    return 0;
}
