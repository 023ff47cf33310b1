// Candidates and entry texts of a listing.
#include "app/PathmendScan.h"

#include "text/CodePage.h"
#include "text/TextAscii.h"

bool Pathmend_isShortcutName(const char* path)
{
    const char* ext = StrX_getExt(path);
    const char* want = "lnk";
    for (; *ext && *want; ++ext, ++want)
        if (TextAscii_toLower(*ext) != *want)
            return false;
    // Both must end together, so "ln" and "lnkx" fail.
    return *ext == 0 && *want == 0;
}

bool Pathmend_canHoldShortcuts(const char* folder)
{
    // The folder's length without its trailing separators, stepping over trail bytes.
    size_t len = 0;
    for (size_t i = 0; folder[i];) {
        // A lead byte right before the terminator counts as one byte, so the walk cannot step past
        // the end.
        const size_t n = CodePage_isLeadByte(static_cast<unsigned char>(folder[i])) && folder[i + 1] ? 2 : 1;
        if (n == 2 || (folder[i] != '\\' && folder[i] != '/'))
            len = i + n;
        i += n;
    }
    // One separator and the four bytes of ".lnk", the shortest candidate name: a folder of 254
    // bytes gives 259 and passes, 255 does not.
    return len + 1 + 4 < StrX_PathMax;
}

char* Pathmend_beginEntry(char* entry, const char* fullPath, const char* folder)
{
    StrX_copy(entry, fullPath, Pathmend_EntryMax);
    StrX_toRelPath(entry, Pathmend_EntryMax, folder);
    size_t len = std::strlen(entry);
    const char* arrow = CP_TEXT(" → ");
    StrX_copy(entry + len, arrow, int(Pathmend_EntryMax - len));
    // Points at the terminator, so a target written here continues the entry.
    return entry + std::strlen(entry);
}
