// pathmend-cli.exe, the command line on Windows: the command line taken in UTF-16 and handed on
// in UTF-8 (the program's code page inside on every system, Win32CodePage.h), standard output and
// standard error in binary mode (lines end in \n alone, as on Linux, for scripts that read both),
// then the shared run (cli/CliMain.h). --links is the POSIX host's rule for symbolic links and is
// refused here: on Windows a junction or a symbolic link to a folder is a reparse point that the
// walk enters as a folder, and one leading back into its branch is noted and not entered
// (pathfs/TreeWalk.h, by the file identity Win32FileSys gives), so there is no rule to choose.
#include "cli/CliMain.h"
#include "clihost/win32/CliWin32Platform.h"
#include "text/TextCatalogue.h"

#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {
bool refuseLinks(const CliArgs& args, std::string* why)
{
    if (!args.linksSet)
        return true;
    *why = TEXT_T("--links is for symbolic links on Linux; on Windows the walk enters junctions and folder links "
                  "as folders and never one that leads back into its branch, so there is nothing to choose");
    return false;
}

std::string utf8(const wchar_t* w)
{
    const int n = WideCharToMultiByte(CP_UTF8, 0, w, -1, nullptr, 0, nullptr, nullptr);
    std::string s(n > 0 ? size_t(n) : 1, '\0');
    if (n > 0)
        WideCharToMultiByte(CP_UTF8, 0, w, -1, s.data(), n, nullptr, nullptr);
    s.resize(std::char_traits<char>::length(s.c_str()));
    return s;
}
} // namespace

int main()
{
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    int argc = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &argc);
    std::vector<std::string> words;
    for (int i = 0; i < argc; ++i)
        words.push_back(utf8(wide[i]));
    LocalFree(wide);
    std::vector<char*> argv;
    for (std::string& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);

    CliMain_HostOptions host;
    host.platform = CliWin32_platform();
    host.refuse = refuseLinks;
    return Cli_main(argc, argv.data(), host);
}
