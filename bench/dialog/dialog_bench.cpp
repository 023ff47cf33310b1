// The listing as the user meets it: the main dialog on real Qt widgets (offscreen) lists 10,000
// shortcuts in one folder, and 100 folders of 1,000 with subfolders on, through the drive table,
// the walk, our codec and the sorted list. Beside it, what reading the same files costs alone
// (open, read, close of each); the ratio says what the listing adds on top of that I/O.
//
// The shortcuts are written once by our own writer into a temporary drive (c: → a temp folder).
// In the nested tree the folders share their 1,000 images, which changes nothing for a reader.
#include "app/PathmendApp.h"
#include "app/PathmendDlg.h"
#include "bench/RatioReporter.h"
#include "errors/Errors.h"
#include "text/CodePage.h"
#include "platform/posix/PosixFs.h"
#include "platform/posix/PosixShellLink.h"
#include "platform/posix/PosixNewShortcut.h"
#include "platform/qt/QtDialogHost.h"
#include "platform/qt/QtMessageBox.h"
#include "platform/qt/QtShellPlatform.h"
#include "shell/WinXShortcut.h"
#include "shell/WinX.h"

#include <QApplication>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

namespace fs = std::filesystem;

namespace {
// The first kPerFolder flat images are reused in the tree, so kFlat must not be smaller than
// kPerFolder. The tree comes to 100 * 1,000 = 100,000 shortcuts.
constexpr int kFlat = 10000, kFolders = 100, kPerFolder = 1000;
fs::path g_root;
std::vector<fs::path> g_flatFiles, g_treeFiles;
std::unique_ptr<CQtDialogHost> g_host;
std::unique_ptr<CPathmendDlg> g_dlg;
// Never set back to zero: one box, even during the dialog's creation, fails every dialog benchmark
// that runs after it.
int g_boxes = 0;

std::vector<uint8_t> image(const std::string& shortcut, const std::string& target)
{
    std::vector<uint8_t> bytes;
    if (!PosixNewShortcut_image(shortcut, target, Lnk_NewStrings{}, &bytes).ok)
        std::abort();
    return bytes;
}

void put(const fs::path& p, const std::vector<uint8_t>& bytes)
{
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

void makeDrive()
{
    // A writable array, because mkdtemp puts the chosen name in place of the X's.
    char tmpl[] = "/tmp/pathmend-dialog-bench-XXXXXX";
    g_root = mkdtemp(tmpl);
    fs::create_directories(g_root / "prefix/dosdevices");
    for (const char* d : {"c/old", "c/flat", "c/tree"})
        fs::create_directories(g_root / d);
    fs::create_directory_symlink(g_root / "c", g_root / "prefix/dosdevices/c:");
    setenv("WINEPREFIX", (g_root / "prefix").c_str(), 1);
    PosixFs_reload();
    PosixFs_install();

    // One target for each flat shortcut; the tree's shortcuts lead to the first 1,000 of them
    // again.
    for (int i = 0; i < kFlat; ++i)
        std::ofstream(g_root / "c/old" / ("f" + std::to_string(i) + ".txt")) << "x";
    std::vector<std::vector<uint8_t>> shared;
    for (int i = 0; i < kFlat; ++i) {
        const std::string name = "s" + std::to_string(i) + ".lnk";
        auto bytes = image("C:\\flat\\" + name, "C:\\old\\f" + std::to_string(i) + ".txt");
        g_flatFiles.push_back(g_root / "c/flat" / name);
        put(g_flatFiles.back(), bytes);
        // Moving is fine here, since put has already written the bytes. From i = 1000 on, the
        // image is dropped after writing.
        if (i < kPerFolder)
            shared.push_back(std::move(bytes));
    }
    for (int d = 0; d < kFolders; ++d) {
        const fs::path dir = g_root / "c/tree" / ("d" + std::to_string(d));
        fs::create_directories(dir);
        for (int i = 0; i < kPerFolder; ++i) {
            g_treeFiles.push_back(dir / ("s" + std::to_string(i) + ".lnk"));
            // The image keeps the target it was made with: d7/s5.lnk holds the bytes of
            // C:\flat\s5.lnk and leads to C:\old\f5.txt.
            put(g_treeFiles.back(), shared[size_t(i)]);
        }
    }
}

int countBox(const QString& text, const QString&, unsigned)
{
    std::fprintf(stderr, "message box: %s\n", text.toUtf8().constData());
    ++g_boxes;
    return 1;
}

void listThroughDialog(benchmark::State& state, const char* folder, bool subtree, int expected)
{
    // The controls are filled in before the timed loop, so only ListShortcuts is measured.
    g_host->setCheck(IDC_SUBFOLDERS_CHECK, subtree ? 1 : 0);
    g_host->setText(IDC_FOLDER_EDIT, folder);
    for (auto _ : state) {
        g_dlg->ListShortcuts();
        // Checked after each pass, so a count carried over from the pass before (20,000 instead of
        // 10,000) would fail too.
        if (g_dlg->m_shortcutCount != expected || g_boxes) {
            state.SkipWithError("the listing did not find every shortcut");
            // SkipWithError only marks the run as failed; leaving the loop is up to the caller.
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * expected);
}

void rawReads(benchmark::State& state, const std::vector<fs::path>& files)
{
    // Each file gets a single read, so a shortcut above 4,096 bytes would be read only in part.
    std::vector<char> buf(4096);
    for (auto _ : state) {
        size_t total = 0;
        for (const fs::path& p : files) {
            const int fd = open(p.c_str(), O_RDONLY);
            const ssize_t n = fd >= 0 ? read(fd, buf.data(), buf.size()) : -1;
            if (fd >= 0)
                close(fd);
            // A failed open, a failed read and an empty file all end here, with the descriptor
            // already closed.
            if (n <= 0) {
                state.SkipWithError("a shortcut could not be read");
                return;
            }
            total += size_t(n);
        }
        // Keeps the compiler from dropping the sum as unused.
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(files.size()));
}

void BM_DialogListFlat10000(benchmark::State& s) { listThroughDialog(s, "C:\\flat", false, kFlat); }
void BM_RawReadFlat10000(benchmark::State& s) { rawReads(s, g_flatFiles); }
void BM_DialogListTree100x1000(benchmark::State& s) { listThroughDialog(s, "C:\\tree", true, kFolders * kPerFolder); }
void BM_RawReadTree100x1000(benchmark::State& s) { rawReads(s, g_treeFiles); }
} // namespace

// The fixed iteration count becomes part of the reported name ("/iterations:5"), which main spells
// out for its ratios. Change both together, or ratio finds no entry and gives 0.
BENCHMARK(BM_DialogListFlat10000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_RawReadFlat10000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_DialogListTree100x1000)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_RawReadTree100x1000)->Unit(benchmark::kMillisecond)->Iterations(2);

int main(int argc, char** argv)
{
    // Qt picks its platform plugin when QApplication is constructed, so this comes first; a value
    // set by the caller wins.
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    CodePage_select(CodePage_UTF8);
    makeDrive();
    WinX_setShellLinkService(PosixShellLink_service());
    CQtShellPlatform shell;
    WinX_setShellPlatform(&shell);
    QtMessageBox_hook = countBox;
    g_host = std::make_unique<CQtDialogHost>();
    // LoadIcon uses the platform pointer without a null check, so it is set before the dialog is
    // created.
    theApp.SetPlatform(g_host.get());
    theApp.SetModulePath("pathmend");
    g_dlg = std::make_unique<CPathmendDlg>(g_host.get());
    if (!g_host->create(*g_dlg, CPathmendDlg::IDD))
        return 1;

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // A benchmark left out by a filter prints 0.0 here.
    std::printf("dialog listing / raw reads, 10,000 in one folder: %.1f\n",
                reporter.ratio("BM_DialogListFlat10000/iterations:5", "BM_RawReadFlat10000/iterations:5"));
    std::printf("dialog listing / raw reads, 100 folders of 1,000: %.1f\n",
                reporter.ratio("BM_DialogListTree100x1000/iterations:2", "BM_RawReadTree100x1000/iterations:2"));

    g_host->destroy();
    // The dialog was built on the host's pointer, so it goes before the host.
    g_dlg.reset();
    g_host.reset();
    WinX_setShellPlatform(nullptr);
    Errors_resetForTests();
    std::error_code ec;
    // With the error_code a failed removal does not throw, and the exit status stays 0.
    fs::remove_all(g_root, ec);
    return 0;
}
