// Two facts from Wine itself, no Unix call of ours: the link's text, as Wine's mount manager
// gives it to winecfg (IOCTL_MOUNTMGR_QUERY_UNIX_DRIVE on \\.\MountPointManager: the readlink of
// dosdevices/x:, relative or absolute, read afresh on each ask, so a link made after Wine
// started counts), and where the dosdevices folder is (wine_get_unix_file_name of the drive's
// root, "<dosdevices>/x:/"). The text is resolved against that folder by names alone, as
// PosixShares' linkIntoUnc does, since only the text says which share the user meant. The
// request's layout is Wine's since 5.x (serial and unix_dev before the letter); an older Wine
// refuses it and the drive stays local. Each letter's answer is kept for two seconds, as the
// POSIX host keeps its volume facts, because a fix asks once per new target.
#include "platform/win32/Win32WineDrives.h"

#include "text/CodePage.h"
#include "text/TextAscii.h"

#include <windows.h>
#include <winioctl.h>

#include <vector>

namespace {
struct UnixDriveQuery { // Wine's struct mountmgr_unix_drive
    ULONG size;
    ULONG type;
    ULONG fs_type;
    DWORD serial;
    ULONGLONG unix_dev;
    WCHAR letter;
    USHORT mount_point; // offsets of NUL-terminated Unix texts in the answer, 0 when none
    USHORT device;
    USHORT label;
};
constexpr DWORD kQueryUnixDrive = CTL_CODE(0x6D, 33, METHOD_BUFFERED, FILE_READ_ACCESS);

bool linkText(char letter, std::string* text)
{
    HANDLE mgr = CreateFileW(L"\\\\.\\MountPointManager", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                             OPEN_EXISTING, 0, nullptr);
    if (mgr == INVALID_HANDLE_VALUE)
        return false;
    UnixDriveQuery in = {};
    in.size = sizeof in;
    in.letter = WCHAR(TextAscii_toLower(letter));
    alignas(8) char out[4096] = {};
    DWORD got = 0;
    BOOL ok = DeviceIoControl(mgr, kQueryUnixDrive, &in, sizeof in, out, sizeof out - 1, &got, nullptr);
    CloseHandle(mgr);
    const auto* d = reinterpret_cast<const UnixDriveQuery*>(out);
    if (!ok || got < sizeof in || !d->mount_point || d->mount_point >= got)
        return false;
    *text = out + d->mount_point;
    return !text->empty();
}

// "<dosdevices>/m:/" -> "<dosdevices>"
bool dosdevicesFolder(char letter, std::string* folder)
{
    using UnixName = char*(CDECL*)(const WCHAR*);
    auto unixName = reinterpret_cast<UnixName>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    const WCHAR root[] = {WCHAR(letter), L':', L'\\', 0};
    char* name = unixName ? unixName(root) : nullptr;
    if (!name)
        return false;
    std::string s = name;
    HeapFree(GetProcessHeap(), 0, name);
    size_t cut = s.size() >= 4 ? s.size() - 4 : std::string::npos; // "/m:/"
    if (cut == std::string::npos || s[cut] != '/' || s[cut + 2] != ':')
        return false;
    *folder = s.substr(0, cut);
    return true;
}

// The names of a Unix path after "." and ".." are taken out by their text.
std::vector<std::string> namesOf(const std::string& path)
{
    std::vector<std::string> names;
    size_t at = 0;
    while (at <= path.size()) {
        size_t end = path.find('/', at);
        std::string n = path.substr(at, end == std::string::npos ? end : end - at);
        if (n == "..") {
            if (!names.empty())
                names.pop_back();
        } else if (!n.empty() && n != ".")
            names.push_back(n);
        if (end == std::string::npos)
            break;
        at = end + 1;
    }
    return names;
}

bool shareOfLink(char letter, std::u16string* netName)
{
    std::string text, dosdevices;
    if (!linkText(letter, &text) || !dosdevicesFolder(letter, &dosdevices))
        return false;
    std::vector<std::string> target = namesOf(text[0] == '/' ? text : dosdevices + "/" + text);
    std::vector<std::string> base = namesOf(dosdevices + "/unc");
    if (target.size() < base.size() + 2 || !std::equal(base.begin(), base.end(), target.begin()))
        return false;
    std::string unc = "\\";
    for (size_t i = base.size(); i < target.size(); ++i)
        unc += "\\" + target[i];
    std::u16string wide(unc.size() + 1, u'\0');
    int n = CodePage_utf8ToUtf16(unc.data(), int(unc.size()), wide.data(), int(wide.size()));
    if (n <= 0)
        return false;
    wide.resize(size_t(n));
    *netName = wide;
    return true;
}

struct Kept {
    ULONGLONG at = 0;
    bool asked = false, mapped = false;
    std::u16string netName;
};
Kept g_kept[26];
} // namespace

bool Win32WineDrives_mappedShare(char letter, std::u16string* netName)
{
    char up = TextAscii_toUpper(letter);
    if (up < 'A' || up > 'Z')
        return false;
    Kept& k = g_kept[up - 'A'];
    ULONGLONG now = GetTickCount64();
    if (!k.asked || now - k.at >= 2000) {
        k.mapped = shareOfLink(up, &k.netName);
        k.asked = true;
        k.at = now;
    }
    if (k.mapped)
        *netName = k.netName;
    return k.mapped;
}
