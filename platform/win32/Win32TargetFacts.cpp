// Attributes, times and size come from GetFileAttributesExA, the same record a FindFirstFile
// gives and the one a shortcut stores. The volume facts (type, serial, label) come from
// GetDriveTypeA and GetVolumeInformationA on the root; when the volume cannot be asked, it stays
// unknown and no volume record is invented. A UNC target is a network target by its form.
#include "platform/win32/Win32TargetFacts.h"

#include "pathfs/CodePage.h"

#include <windows.h>

namespace {
uint64_t filetime(const FILETIME& t) { return (uint64_t(t.dwHighDateTime) << 32) | t.dwLowDateTime; }

bool factsOf(const std::string& path, Lnk_FileFacts* f, bool* folder)
{
    // Asked in UTF-16: the "A" call reads the path in the system's ANSI code page, which is not
    // the active one outside Japanese systems.
    char16_t wpath[600];
    WIN32_FILE_ATTRIBUTE_DATA d;
    if (!CodePage_toUtf16(path.c_str(), wpath, 600) ||
        !GetFileAttributesExW(reinterpret_cast<const wchar_t*>(wpath), GetFileExInfoStandard, &d))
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
} // namespace

Lnk_TargetFacts Win32TargetFacts_gather(const std::string& target)
{
    Lnk_TargetFacts facts;
    if (!factsOf(target, &facts.target, &facts.isFolder))
        return facts;
    facts.exists = true;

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
        return facts;
    }
    std::string root = target.substr(0, 3);
    char label[MAX_PATH + 1] = {};
    DWORD serial = 0;
    if (GetVolumeInformationA(root.c_str(), label, sizeof label, &serial, nullptr, nullptr, nullptr, 0)) {
        facts.volumeKnown = true;
        facts.driveType = GetDriveTypeA(root.c_str());
        facts.serial = serial;
        facts.label = wide(label);
    }
    return facts;
}
