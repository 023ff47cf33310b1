// Reading and retargeting 10,000 shortcuts through shortcut access on the POSIX host (drive
// table, whole-file read, our codec, durable rewrite), beside what the file system alone costs:
// reading the same files, and rewriting them durably (write beside, flush, rename) with their
// own bytes. The ratios say what our code adds on top of the unavoidable I/O. The retarget is
// measured bare and as a fix makes it, a batch of the journal with each old image noted and
// flushed ahead of its rewrite (and the journal pruned at the batch's end).
#include "bench/RatioReporter.h"
#include "errors/ErrorsSetUp.h"
#include "journal/JournalWrite.h"
#include "platform/posix/PosixFileRewrite.h"
#include "platform/posix/PosixFs.h"
#include "platform/posix/PosixJournalFiles.h"
#include "platform/posix/PosixShellLink.h"
#include "platform/posix/PosixNewShortcut.h"
#include "shell/WinXShortcut.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

namespace fs = std::filesystem;

namespace {
constexpr int kCount = 10000;
fs::path g_root;
Errors_Storage g_errors;

std::string linkPath(int i) { return "C:\\links\\l" + std::to_string(i) + ".lnk"; }
fs::path hostLink(int i) { return g_root / "c/links" / ("l" + std::to_string(i) + ".lnk"); }

void makeShortcuts()
{
    for (const char* dir : {"c/links", "c/old", "c/new"})
        fs::create_directories(g_root / dir);
    for (int i = 0; i < kCount; ++i) {
        std::string name = "f" + std::to_string(i) + ".txt";
        std::ofstream(g_root / "c/old" / name) << "x";
        std::ofstream(g_root / "c/new" / name) << "x";
        std::vector<uint8_t> bytes;
        Lnk_NewStrings strings;
        strings.description = u"benchmark link";
        strings.workingDir = u"C:\\old";
        if (!PosixNewShortcut_image(linkPath(i), "C:\\old\\" + name, strings, &bytes).ok)
            std::abort();
        std::ofstream(hostLink(i), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
}

std::vector<uint8_t> readRaw(const fs::path& p)
{
    std::vector<uint8_t> out(4096);
    int fd = open(p.c_str(), O_RDONLY);
    ssize_t n = read(fd, out.data(), out.size());
    close(fd);
    out.resize(n > 0 ? size_t(n) : 0);
    return out;
}

void BM_RawRead(benchmark::State& state)
{
    for (auto _ : state)
        for (int i = 0; i < kCount; ++i)
            benchmark::DoNotOptimize(readRaw(hostLink(i)));
}

void BM_ReadTarget(benchmark::State& state)
{
    char target[WinX_PathCapacity];
    for (auto _ : state)
        for (int i = 0; i < kCount; ++i)
            WinX_readShortcutTarget(linkPath(i).c_str(), target);
}

void BM_RawDurableRewrite(benchmark::State& state)
{
    for (auto _ : state)
        for (int i = 0; i < kCount; ++i) {
            std::vector<uint8_t> bytes = readRaw(hostLink(i));
            PosixFile_writeDurably(hostLink(i).c_str(), bytes.data(), bytes.size());
        }
}

// Each pass moves every shortcut to the other folder, so every pass rewrites all of them.
void retarget(benchmark::State& state, bool journaled)
{
    WinX_ShortcutLink link;
    WinX_openShortcutLink(&link);
    bool toNew = true;
    char target[WinX_PathCapacity];
    for (auto _ : state) {
        if (journaled)
            Journal_beginBatch({Journal_Fix, 0, "C:\\links", "C:\\old", "C:\\new", "bench"});
        for (int i = 0; i < kCount; ++i) {
            std::string t = std::string(toNew ? "C:\\new\\f" : "C:\\old\\f") + std::to_string(i) + ".txt";
            WinX_getShortcutTarget(&link, linkPath(i).c_str(), target);
            WinX_setShortcutTarget(&link, linkPath(i).c_str(), t.c_str());
        }
        if (journaled)
            Journal_endBatch({true, uint64_t(kCount), 0, true});
        toNew = !toNew;
    }
    WinX_closeShortcutLink(&link);
}

void BM_Retarget(benchmark::State& state) { retarget(state, false); }
void BM_RetargetJournaled(benchmark::State& state) { retarget(state, true); }
} // namespace

int main(int argc, char** argv)
{
    char tmpl[] = "/tmp/pm-lnk-bench-XXXXXX";
    if (!mkdtemp(tmpl))
        return 1;
    g_root = tmpl;
    fs::create_directories(g_root / "prefix/dosdevices");
    fs::create_directories(g_root / "c");
    fs::create_directory_symlink(g_root / "c", g_root / "prefix/dosdevices/c:");
    setenv("WINEPREFIX", (g_root / "prefix").c_str(), 1);
    setenv("XDG_STATE_HOME", (g_root / "state").c_str(), 1);
    PosixFs_reload();
    PosixFs_install();
    WinX_setShellLinkService(PosixShellLink_service());
    PosixJournal_install();
    Errors_setUp(&g_errors, TryStack_throwingCallback); // any error here ends the run with the fatal report
    makeShortcuts();

    benchmark::RegisterBenchmark("RawRead", BM_RawRead)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("ReadTarget", BM_ReadTarget)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("RawDurableRewrite", BM_RawDurableRewrite)->Unit(benchmark::kMillisecond)->Iterations(2);
    benchmark::RegisterBenchmark("Retarget", BM_Retarget)->Unit(benchmark::kMillisecond)->Iterations(2);
    benchmark::RegisterBenchmark("RetargetJournaled", BM_RetargetJournaled)->Unit(benchmark::kMillisecond)->Iterations(2);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\n%d shortcuts:\n", kCount);
    std::printf("  reading targets:  %.2fx the raw read of the same files\n", reporter.ratio("ReadTarget", "RawRead"));
    std::printf("  retargeting:      %.2fx a durable rewrite of the same files with their own bytes\n",
                reporter.ratio("Retarget/iterations:2", "RawDurableRewrite/iterations:2"));
    std::printf("  with the journal: %.2fx the same durable rewrite (%.2fx the bare retarget)\n",
                reporter.ratio("RetargetJournaled/iterations:2", "RawDurableRewrite/iterations:2"),
                reporter.ratio("RetargetJournaled/iterations:2", "Retarget/iterations:2"));
    benchmark::Shutdown();
    fs::remove_all(g_root);
    return 0;
}
