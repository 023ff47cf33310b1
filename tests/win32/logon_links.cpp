// The logon-script suite's hands inside each Wine prefix (tests/win32/logon-script.sh): shortcuts
// made on a user's desktop by our own writer before the logon, and read back by our own reader
// after it, as the shell would read them there.
//   logon_links make SHORTCUT TARGET   writes a shortcut to TARGET (which need not exist)
//   logon_links read SHORTCUT          prints the target the shell would take; exit 0 only when
//                                      the shortcut reads whole and that target is there to open
// Paths in UTF-8, the program's code page (Win32CodePage.h).
#include "platform/win32/CodecShellLink.h"
#include "platform/win32/Win32CodePage.h"
#include "platform/win32/Win32FileIo.h"
#include "platform/win32/Win32Text.h"
#include "shell/lnk/LnkCreate.h"
#include "shell/lnk/LnkReader.h"
#include "shell/lnk/LnkTarget.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {
int make(const char* shortcut, const char* target)
{
    Lnk_RetargetRequest rq;
    rq.shortcutPath = shortcut;
    rq.newTarget = target;
    rq.facts.exists = true;
    rq.facts.target.attributes = FILE_ATTRIBUTE_ARCHIVE;
    rq.facts.target.size = 4096;
    rq.facts.volumeKnown = true;
    rq.facts.driveType = Lnk_DriveFixed;
    rq.facts.serial = 0x1CE0FF1C;
    std::vector<uint8_t> bytes;
    if (!Lnk_create(rq, Lnk_NewStrings{}, &bytes).ok) {
        std::fprintf(stderr, "logon_links: no shortcut to %s\n", target);
        return 1;
    }
    std::wstring w;
    HANDLE h = Win32Text_path(shortcut, &w)
                   ? CreateFileW(w.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr)
                   : INVALID_HANDLE_VALUE;
    DWORD n = 0;
    const bool ok =
        h != INVALID_HANDLE_VALUE && WriteFile(h, bytes.data(), DWORD(bytes.size()), &n, nullptr) && n == bytes.size();
    if (h != INVALID_HANDLE_VALUE)
        CloseHandle(h);
    if (!ok)
        std::fprintf(stderr, "logon_links: %s not written (error %lu)\n", shortcut, GetLastError());
    return ok ? 0 : 1;
}

int read(const char* shortcut)
{
    std::vector<uint8_t> bytes;
    Lnk_Shortcut sc;
    if (Win32File_readWhole(shortcut, &bytes) != 0 || !Lnk_read(bytes.data(), bytes.size(), &sc).ok) {
        std::printf("unreadable\n");
        return 1;
    }
    const Lnk_Target t = Lnk_target(sc, CodecShellLink_environment());
    std::printf("%s\n", t.path.c_str());
    std::wstring w;
    return t.usable && Win32Text_path(t.path.c_str(), &w) && GetFileAttributesW(w.c_str()) != INVALID_FILE_ATTRIBUTES
               ? 0
               : 1;
}
} // namespace

int main(int argc, char** argv)
{
    Win32Host_selectCodePage();
    if (argc == 4 && !std::strcmp(argv[1], "make"))
        return make(argv[2], argv[3]);
    if (argc == 3 && !std::strcmp(argv[1], "read"))
        return read(argv[2]);
    std::fprintf(stderr, "usage: logon_links make SHORTCUT TARGET | read SHORTCUT\n");
    return 2;
}
