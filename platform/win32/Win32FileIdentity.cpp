// File identities from open handles.
#include "platform/win32/Win32FileIdentity.h"

// Takes one snapshot of an open handle's metadata and compares two snapshots, the stricter test
// building on the looser one.
Win32File_Identity Win32File_identityOf(HANDLE file)
{
    Win32File_Identity id;
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(file, &info))
        return id;
    id.known = true;
    id.volume = info.dwVolumeSerialNumber;
    id.indexHigh = info.nFileIndexHigh;
    id.indexLow = info.nFileIndexLow;
    // Widened before the shift, as a 32-bit value cannot be shifted by 32: high 1, low 5 gives
    // 4294967301.
    id.size = uint64_t(info.nFileSizeHigh) << 32 | info.nFileSizeLow;
    id.lastWrite = info.ftLastWriteTime;
    id.links = info.nNumberOfLinks;
    return id;
}

bool Win32File_sameFile(const Win32File_Identity& a, const Win32File_Identity& b)
{
    // Two failed queries hold equal zeros and would match without the known tests.
    return a.known && b.known && a.volume == b.volume && a.indexHigh == b.indexHigh && a.indexLow == b.indexLow;
}

bool Win32File_sameIdentity(const Win32File_Identity& a, const Win32File_Identity& b)
{
    // FILETIME has no equality operator, so its halves are compared separately.
    return Win32File_sameFile(a, b) && a.size == b.size && a.lastWrite.dwLowDateTime == b.lastWrite.dwLowDateTime &&
           a.lastWrite.dwHighDateTime == b.lastWrite.dwHighDateTime;
}
