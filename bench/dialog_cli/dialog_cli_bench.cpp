// What the dialog's listing costs beside pathmend-cli's listing of the same folder: the main
// dialog on real Qt widgets (offscreen) from the List command to the filled list painted,
// and the CLI's own collection and sort order (CliListing_collect, CliListing_sorted) without
// the printing. Both read through the same drive table, walk and codec, so the ratio is what
// the dialog adds on top: its list, its stored paths, its running count.
//
// Both run in one process, alternately (the side that goes first changes each round), for a
// number of rounds; the figure is the median of the per-round ratios, so that a noisy moment on
// a shared machine touches both sides of a round alike. Warm cache: a first untimed listing of
// each reads everything once, and is the one whose heap is counted (HeapCount.h): the peak above
// the heap before it, and for the dialog also what it keeps, per shortcut, and the same less the
// two texts the dialog keeps of each (its stored path, and the entry text as the list holds it,
// UTF-16).
//
// The shortcuts are written once by our writer into a temporary drive (c: → a temp folder): N in
// one folder, and N in PM_BENCH_FOLDERS folders (default 100) listed with subfolders. N is
// PM_BENCH_N (default 10,000), rounds PM_BENCH_ROUNDS (default 5). The dialog's walk keeps one
// branch in a pool of 3000 entries, so a folder layout whose branch would not fit is left out,
// with a line saying so. The locale is the caller's LC_ALL, else C.UTF-8.
#include "app/PathmendApp.h"
#include "app/PathmendDlg.h"
#include "bench/HeapCount.h"
#include "bench/ShortcutTree.h"
#include "cli/CliHost.h"
#include "cli/CliListing.h"
#include "pathfs/NestFind.h"
#include "platform/qt/QtDialogHost.h"
#include "platform/qt/QtMessageBox.h"
#include "platform/qt/QtShellPlatform.h"
#include "platform/qt/QtText.h"
#include "shell/WinXShortcut.h"

#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {
fs::path g_root;
int g_boxes = 0;
CQtDialogHost* g_host = nullptr;
CPathmendDlg* g_dlg = nullptr;

int countBox(const QString& text, const QString&, unsigned)
{
    std::fprintf(stderr, "message box: %s\n", text.toUtf8().constData());
    ++g_boxes;
    return 1;
}

// The List command, then the events it left (the list's layout and painting), until the window
// shows the filled list.
size_t dialogList()
{
    g_dlg->OnListButton();
    QApplication::processEvents();
    return g_boxes ? 0 : size_t(g_dlg->m_shortcutCount);
}

size_t cliList(const std::string& folder, bool subtree)
{
    CliListing listing;
    CliListing_collect(folder, subtree, &listing);
    return CliListing_sorted(listing).size() + listing.unopenable.size() * 1000000;
}

// The bytes of the two texts the dialog keeps of each shortcut, as it keeps them.
double dialogTextBytes()
{
    double bytes = 0;
    for (const auto& p : g_dlg->m_shortcutPaths)
        bytes += double(std::strlen(p.get()) + 1);
    for (int i = 0; i < g_host->listGetCount(IDC_SHORTCUT_LIST); ++i)
        bytes += double(QtText_fromCodePage(g_host->listGetText(IDC_SHORTCUT_LIST, i).c_str()).size() + 1) * 2;
    return bytes;
}

double seconds(const std::chrono::steady_clock::time_point& since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void measure(const char* what, const std::string& layout, bool subtree, int n, int rounds)
{
    const std::string folder = "C:\\" + layout;
    g_host->setCheck(IDC_SUBFOLDERS_CHECK, subtree ? 1 : 0);
    g_host->setText(IDC_FOLDER_EDIT, folder.c_str());

    dialogList(); // the first listing also fills caches of Qt's that stay, beside the cold reads
    cliList(folder, subtree);
    g_dlg->ClearList();
    long long base = HeapCount_current();
    HeapCount_resetPeak();
    const size_t listed = dialogList();
    const double dialogPeak = double(HeapCount_peak() - base) / n;
    const double dialogKept = double(HeapCount_current() - base) / n;
    const double texts = dialogTextBytes() / n;
    base = HeapCount_current();
    HeapCount_resetPeak();
    const size_t cliListed = cliList(folder, subtree);
    const double cliPeak = double(HeapCount_peak() - base) / n;
    if (listed != size_t(n) || cliListed != size_t(n)) {
        std::fprintf(stderr, "%s: the dialog listed %zu, the CLI %zu of %d\n", what, listed, cliListed, n);
        std::exit(1);
    }

    std::vector<double> ratios, dialogs, clis;
    for (int r = 0; r < rounds; ++r) {
        double d = 0, c = 0;
        for (int side = 0; side < 2; ++side) {
            const auto t = std::chrono::steady_clock::now();
            if ((side == 0) == (r % 2 == 0)) {
                dialogList();
                d = seconds(t);
            } else {
                cliList(folder, subtree);
                c = seconds(t);
            }
        }
        dialogs.push_back(d);
        clis.push_back(c);
        ratios.push_back(d / c);
    }
    std::printf("%-26s N=%-7d dialog %8.1f ms (%.1f us each)  cli %8.1f ms (%.1f us each)  ratio %.2fx\n", what, n,
                median(dialogs) * 1e3, median(dialogs) * 1e6 / n, median(clis) * 1e3, median(clis) * 1e6 / n,
                median(ratios));
    std::printf("%-26s heap per shortcut: dialog peak %.0f B, kept %.0f B, texts %.0f B, beyond the texts %.0f B;"
                " cli peak %.0f B\n",
                "", dialogPeak, dialogKept, texts, dialogPeak - texts, cliPeak);
}
} // namespace

int main(int argc, char** argv)
{
    const int n = ShortcutTree_envInt("PM_BENCH_N", 10000), rounds = ShortcutTree_envInt("PM_BENCH_ROUNDS", 5);
    const int folders = ShortcutTree_envInt("PM_BENCH_FOLDERS", 100);
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (!std::getenv("LC_ALL"))
        setenv("LC_ALL", "C.UTF-8", 1);
    g_root = ShortcutTree_drive("/tmp/pathmend-dialog-cli-bench-XXXXXX");

    QApplication app(argc, argv);
    CliHost_start();
    CQtShellPlatform shell;
    WinX_setShellPlatform(&shell);
    QtMessageBox_hook = countBox;
    auto host = std::make_unique<CQtDialogHost>();
    theApp.SetPlatform(host.get());
    theApp.SetModulePath("pathmend");
    auto dlg = std::make_unique<CPathmendDlg>(host.get());
    if (!host->create(*dlg, CPathmendDlg::IDD))
        return 1;
    g_host = host.get();
    g_dlg = dlg.get();

    ShortcutTree_make(g_root, "flat", n, 1);
    measure("one folder", "flat", false, n, rounds);
    const int perFolder = (n + folders - 1) / folders;
    const std::string tree = std::to_string(folders) + " folders, subfolders";
    if (folders + perFolder <= NestFind_PoolSize) {
        ShortcutTree_make(g_root, "tree", n, folders);
        measure(tree.c_str(), "tree", true, n, rounds);
    } else {
        std::printf("%-26s N=%-7d left out: a branch of %d entries does not fit the walk's pool of %d\n", tree.c_str(),
                    n, folders + perFolder, int(NestFind_PoolSize));
    }

    host->destroy();
    dlg.reset();
    host.reset();
    WinX_setShellPlatform(nullptr);
    std::error_code ec;
    fs::remove_all(g_root, ec);
    return 0;
}
