// Which file a handle has open, for telling whether a shortcut is still the one whose bytes were
// read: the volume's serial and the file's index on it (together the file's identity, kept
// across renames and changed by a replace), its size and its last write time. Any write by
// another program changes the time or the size; putting another file in its place changes the
// index. Taken with GetFileInformationByHandle, which every Windows and Wine answers.
#pragma once
#include <windows.h>

#include <cstdint>

struct Win32File_Identity {
    bool known = false;
    DWORD volume = 0, indexHigh = 0, indexLow = 0;
    uint64_t size = 0;
    FILETIME lastWrite = {};
    DWORD links = 0; // names the file has; not part of the comparison
};

// Unknown when the system cannot say.
Win32File_Identity Win32File_identityOf(HANDLE file);
// The same file, unchanged; never true when either side is unknown.
bool Win32File_sameIdentity(const Win32File_Identity& a, const Win32File_Identity& b);
// The same file, changed or not.
bool Win32File_sameFile(const Win32File_Identity& a, const Win32File_Identity& b);
