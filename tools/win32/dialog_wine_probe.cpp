// dialog_wine_probe.exe: the Windows side of bench/dialog_wine. The main dialog on the Win32
// host, composed as pathmend.exe composes it (the suites' harness: the system's code page, file
// system, shell-link service and dialog host), lists the folder named on its command line each
// time a line arrives on its standard input, and answers with the listing's seconds and the
// count listed, so that the benchmark can alternate it with the Qt dialog round by round in one
// Wine process (a start of Wine costs more than the listing it would measure).
//
// Timed: the List command from its click to the filled list painted, as the user waits for it.
#include "tests/win32/Win32DialogHarness.h"

#include <chrono>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: dialog_wine_probe FOLDER (a line on standard input lists it)\n");
        return 2;
    }
    Win32DialogHarness h;
    if (!h.open())
        return 1;
    // The folder as the user would type it, in the program's code page.
    const std::string folder = Win32Text_narrow(Win32Text_wide(argv[1]));
    h.type(IDC_FOLDER_EDIT, folder);
    char line[64];
    while (std::fgets(line, sizeof line, stdin)) {
        h.boxes.clear();
        const auto t = std::chrono::steady_clock::now();
        h.click(IDC_LIST_BUTTON);
        UpdateWindow(h.wnd);
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
        const int count = h.boxes.empty() ? int(SendMessageW(h.item(IDC_SHORTCUT_LIST), LB_GETCOUNT, 0, 0)) : -1;
        std::printf("%.6f %d\n", s, count);
        std::fflush(stdout);
    }
    return 0;
}
