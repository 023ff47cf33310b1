// Attributes, times and size come from GetFileAttributesExW, the same record a FindFirstFile
// gives and the one a shortcut stores; the path goes to the system in UTF-16, so a UTF-8 inner
// code page on a system whose ANSI code page is another one still names the file. The volume facts (type, serial, label) come from
// GetDriveTypeW and GetVolumeInformationW on the root, so a label outside the ANSI code page
// stays whole; when the volume cannot be asked, it stays unknown and no volume record is
// invented. A drive the system calls remote is a network connection: WNetGetConnectionW names
// its \\server\share, and the provider that holds it gives the network type Windows records
// (its WNNC_NET_* value in the high word); a UNC target is a network target by its form. Where
// no provider answers (Wine has none), the share is taken for a LanMan (SMB) one, as nearly every
// share Windows reaches is. Under Wine, whose drives are all local disks to these calls, a drive
// without a connection is asked of the drive table (Win32WineDrives.h), as pathmend-cli asks it.
#include "platform/win32/Win32TargetFacts.h"

#include "platform/win32/Win32Wine.h"
#include "platform/win32/Win32WineDrives.h"

#include "text/CodePage.h"

#include <windows.h>
#include <winnetwk.h>

namespace {
uint64_t filetime(const FILETIME& t) { return (uint64_t(t.dwHighDateTime) << 32) | t.dwLowDateTime; }

std::u16string wide(const char* s);
const wchar_t* wchars(const std::u16string& s);

bool factsOf(const std::string& path, Lnk_FileFacts* f, bool* folder)
{
    WIN32_FILE_ATTRIBUTE_DATA d;
    std::u16string w = wide(path.c_str());
    if (w.empty() || !GetFileAttributesExW(wchars(w), GetFileExInfoStandard, &d))
        return false;
    f->attributes = d.dwFileAttributes;
    f->creationTime = filetime(d.ftCreationTime);
    f->accessTime = filetime(d.ftLastAccessTime);
    f->writeTime = filetime(d.ftLastWriteTime);
    *folder = (d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    f->size = *folder ? 0 : (uint64_t(d.nFileSizeHigh) << 32) | d.nFileSizeLow;
    return true;
}

std::u16string wide(const char* s)
{
    char16_t buf[600];
    return CodePage_toUtf16(s, buf, 600) ? std::u16string(buf) : std::u16string();
}

const wchar_t* wchars(const std::u16string& s) { return reinterpret_cast<const wchar_t*>(s.c_str()); }

enum : uint32_t { kProviderLanMan = 0x00020000 };

uint32_t providerOf(const std::u16string& remote)
{
    NETRESOURCEW want = {};
    want.dwType = RESOURCETYPE_DISK;
    want.lpRemoteName = const_cast<wchar_t*>(wchars(remote));
    alignas(NETRESOURCEW) BYTE buf[4096];
    DWORD size = sizeof buf;
    wchar_t* system = nullptr;
    if (WNetGetResourceInformationW(&want, buf, &size, &system) != NO_ERROR)
        return kProviderLanMan;
    const NETRESOURCEW* got = reinterpret_cast<const NETRESOURCEW*>(buf);
    NETINFOSTRUCT info = {};
    info.cbStructure = sizeof info;
    if (!got->lpProvider || WNetGetNetworkInformationW(got->lpProvider, &info) != NO_ERROR || !info.wNetType)
        return kProviderLanMan;
    return uint32_t(info.wNetType) << 16;
}

void volumeFacts(const std::u16string& root, Lnk_TargetFacts* facts)
{
    UINT type = GetDriveTypeW(wchars(root));
    if (type == DRIVE_REMOTE) {
        wchar_t remote[MAX_PATH + 1];
        DWORD size = MAX_PATH + 1;
        if (WNetGetConnectionW(wchars(root.substr(0, 2)), remote, &size) == NO_ERROR) {
            facts->volumeKnown = true;
            facts->driveType = Lnk_DriveRemote;
            facts->netName = reinterpret_cast<const char16_t*>(remote);
            facts->networkProviderType = providerOf(facts->netName);
            return;
        }
    }
    std::u16string share;
    if (Win32_runningUnderWine() && Win32WineDrives_mappedShare(char(root[0]), &share)) {
        facts->volumeKnown = true;
        facts->driveType = Lnk_DriveRemote;
        facts->netName = share;
        facts->networkProviderType = kProviderLanMan;
        return;
    }
    wchar_t label[MAX_PATH + 1] = {};
    DWORD serial = 0;
    if (GetVolumeInformationW(wchars(root), label, MAX_PATH + 1, &serial, nullptr, nullptr, nullptr, 0)) {
        facts->volumeKnown = true;
        facts->driveType = type;
        facts->serial = serial;
        facts->label = reinterpret_cast<const char16_t*>(label);
    }
}
} // namespace

Lnk_TargetFacts Win32TargetFacts_gather(const std::string& target)
{
    Lnk_TargetFacts facts;
    if (!factsOf(target, &facts.target, &facts.isFolder))
        return facts;
    facts.exists = true;
    // Under Wine the shortcut is Wine's to open: its form (docs/codec.md, "Written for Wine"), in
    // the code page this Wine runs in.
    if (Win32_runningUnderWine()) {
        facts.forWine = true;
        const UINT acp = GetACP();
        facts.ansiCodePage = acp == 932 || acp == 1252 ? int(acp) : 0;
    }

    bool unc = target.rfind("\\\\", 0) == 0;
    size_t rootSeparators = unc ? 4 : 1, seen = 0;
    for (size_t i = 0; i < target.size(); ++i) {
        if (CodePage_isLeadByte(static_cast<unsigned char>(target[i]))) {
            ++i;
            continue;
        }
        if (target[i] == '\\' && ++seen > rootSeparators) {
            Lnk_FileFacts folder;
            bool isFolder = false;
            if (!factsOf(target.substr(0, i), &folder, &isFolder)) {
                facts.folders.clear();
                break;
            }
            facts.folders.push_back(folder);
        }
    }

    if (unc) {
        size_t server = target.find('\\', 2);
        size_t share = server == std::string::npos ? server : target.find('\\', server + 1);
        facts.driveType = Lnk_DriveRemote;
        facts.netName = wide(target.substr(0, share).c_str());
        facts.networkProviderType = providerOf(facts.netName);
        return facts;
    }
    volumeFacts(wide(target.substr(0, 3).c_str()), &facts);
    return facts;
}
