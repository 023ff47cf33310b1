// What the Win32 dialog's listing under Wine costs beside the Qt dialog's listing of the same
// folder: the same List command, from the click to the filled list painted, on pathmend.exe's
// host (dialog_wine_probe.exe, started once under Wine and asked for one listing a round
// through a pipe, since a start of Wine costs more than a listing) and on real Qt widgets
// (offscreen) in this process. Both read the same shortcuts, through Wine's drive Z: and through
// a drive table's C:, with the same walk and codec, so the ratio is what the Win32 host and Wine
// add: the system calls of its reads, the conversions, the list box's fill.
//
// The sides alternate (the one that goes first changes each round); the figure is the median
// of the per-round ratios. Warm cache: each side lists once untimed first. N is PM_BENCH_N
// (default 10,000) shortcuts in one folder, PM_BENCH_ROUNDS rounds (default 5). The probe is
// PM_WINE_PROBE, else the Windows build's (build-win/tools);
// WINEPREFIX names the prefix Wine runs in (scripts/bench.sh makes a private one), and Wine
// needs a display (bench.sh gives it a virtual one).
#include "app/PathmendApp.h"
#include "app/PathmendDlg.h"
#include "bench/ShortcutTree.h"
#include "cli/CliHost.h"
#include "platform/qt/QtDialogHost.h"
#include "platform/qt/QtMessageBox.h"
#include "platform/qt/QtShellPlatform.h"
#include "shell/WinXShortcut.h"

#include <QApplication>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {
int g_boxes = 0;

int countBox(const QString& text, const QString&, unsigned)
{
    std::fprintf(stderr, "message box: %s\n", text.toUtf8().constData());
    ++g_boxes;
    return 1;
}

// The probe under Wine, its standard input and output ours.
struct WineProbe {
    pid_t pid = -1;
    FILE* in = nullptr;
    FILE* out = nullptr;

    bool start(const std::string& probe, const std::string& folder, const char* prefix)
    {
        int toChild[2], fromChild[2];
        if (pipe(toChild) != 0 || pipe(fromChild) != 0)
            return false;
        pid = fork();
        if (pid == 0) {
            dup2(toChild[0], 0);
            dup2(fromChild[1], 1);
            close(toChild[1]);
            close(fromChild[0]);
            if (prefix)
                setenv("WINEPREFIX", prefix, 1);
            else
                unsetenv("WINEPREFIX");
            execlp("wine", "wine", probe.c_str(), folder.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        close(toChild[0]);
        close(fromChild[1]);
        in = fdopen(toChild[1], "w");
        out = fdopen(fromChild[0], "r");
        return pid > 0 && in && out;
    }
    // One listing: its seconds, or a negative number when the probe did not list them all.
    double list(int n)
    {
        std::fputs("list\n", in);
        std::fflush(in);
        double s = 0;
        int count = 0;
        if (std::fscanf(out, "%lf %d", &s, &count) != 2 || count != n) {
            std::fprintf(stderr, "the Win32 dialog listed %d of %d\n", count, n);
            return -1;
        }
        return s;
    }
    ~WineProbe()
    {
        if (in)
            std::fclose(in); // the probe ends at the end of its input
        if (out)
            std::fclose(out);
    }
};

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}
} // namespace

int main(int argc, char** argv)
{
    const int n = ShortcutTree_envInt("PM_BENCH_N", 10000), rounds = ShortcutTree_envInt("PM_BENCH_ROUNDS", 5);
    const char* probeEnv = std::getenv("PM_WINE_PROBE");
    const std::string probe = probeEnv && *probeEnv ? probeEnv : PM_WINE_PROBE_DEFAULT;
    if (!fs::exists(probe)) {
        std::printf("left out: no %s (build it: cmake -S . -B build-win "
                    "-DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake, target dialog_wine_probe)\n",
                    probe.c_str());
        return 0;
    }
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (!std::getenv("LC_ALL"))
        setenv("LC_ALL", "C.UTF-8", 1);
    // The drive table takes WINEPREFIX over; Wine keeps the caller's.
    const char* callerPrefix = std::getenv("WINEPREFIX");
    const std::string winePrefix = callerPrefix ? callerPrefix : "";
    const fs::path root = ShortcutTree_drive("/tmp/pathmend-dialog-wine-bench-XXXXXX");
    ShortcutTree_make(root, "flat", n, 1);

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
    host->setText(IDC_FOLDER_EDIT, "C:\\flat");
    const auto qtList = [&]() {
        const auto t = std::chrono::steady_clock::now();
        dlg->OnListButton();
        QApplication::processEvents();
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
        return g_boxes || dlg->m_shortcutCount != n ? -1.0 : s;
    };

    std::string wineFolder = "Z:" + (root / "c/flat").string();
    std::replace(wineFolder.begin(), wineFolder.end(), '/', '\\');
    int status = 0;
    {
        WineProbe wine;
        if (!wine.start(probe, wineFolder, winePrefix.empty() ? nullptr : winePrefix.c_str()) || wine.list(n) < 0 ||
            qtList() < 0) {
            std::fprintf(stderr, "dialog_wine_bench: a first listing failed\n");
            status = 1;
        }
        std::vector<double> ratios, wines, qts;
        for (int r = 0; r < rounds && status == 0; ++r) {
            double w = 0, q = 0;
            for (int side = 0; side < 2; ++side) {
                if ((side == 0) == (r % 2 == 0))
                    w = wine.list(n);
                else
                    q = qtList();
            }
            if (w < 0 || q < 0) {
                status = 1;
                break;
            }
            wines.push_back(w);
            qts.push_back(q);
            ratios.push_back(w / q);
        }
        if (status == 0)
            std::printf("one folder N=%-7d win32 under Wine %8.1f ms (%.1f us each)  qt %8.1f ms (%.1f us each)  "
                        "ratio %.2fx\n",
                        n, median(wines) * 1e3, median(wines) * 1e6 / n, median(qts) * 1e3, median(qts) * 1e6 / n,
                        median(ratios));
    }
    host->destroy();
    dlg.reset();
    host.reset();
    WinX_setShellPlatform(nullptr);
    std::error_code ec;
    fs::remove_all(root, ec);
    return status;
}
