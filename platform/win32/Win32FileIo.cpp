// The temporary file's name carries the process ID and a counter, so two writers (or two
// programs) never share one; it is created with CREATE_NEW, so an existing file is never
// overwritten. The old file's attributes (hidden, system, archive) go to the new one before the
// move, because MoveFileEx gives the replaced name the attributes of the file moved onto it.
// Every call is the "W" one: paths arrive in the active code page and are converted exactly,
// and a path that does not convert names no file (ERROR_INVALID_NAME).
#include "platform/win32/Win32FileIo.h"

#include "platform/win32/Win32Text.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {
struct Handle {
    HANDLE h = INVALID_HANDLE_VALUE;
    ~Handle()
    {
        if (h != INVALID_HANDLE_VALUE)
            CloseHandle(h);
    }
};

bool writeAll(HANDLE h, const uint8_t* data, size_t size)
{
    while (size > 0) {
        DWORD chunk = size > 0x100000 ? 0x100000 : DWORD(size), done = 0;
        if (!WriteFile(h, data, chunk, &done, nullptr) || done != chunk)
            return false;
        data += done;
        size -= done;
    }
    return true;
}
} // namespace

unsigned long Win32File_readWhole(const char* path, std::vector<uint8_t>* out, size_t cap)
{
    out->clear();
    std::wstring wpath;
    if (!Win32Text_path(path, &wpath))
        return ERROR_INVALID_NAME;
    Handle f;
    f.h = CreateFileW(wpath.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f.h == INVALID_HANDLE_VALUE)
        return GetLastError();
    LARGE_INTEGER size;
    if (!GetFileSizeEx(f.h, &size))
        return GetLastError();
    if (size.QuadPart > LONGLONG(cap))
        return ERROR_FILE_TOO_LARGE;
    out->resize(size_t(size.QuadPart));
    DWORD got = 0;
    if (!out->empty() && (!ReadFile(f.h, out->data(), DWORD(out->size()), &got, nullptr) || got != out->size())) {
        out->clear();
        return ERROR_READ_FAULT;
    }
    return 0;
}

unsigned long Win32File_writeDurably(const char* path, const uint8_t* data, size_t size)
{
    std::wstring wpath;
    if (!Win32Text_path(path, &wpath))
        return ERROR_INVALID_NAME;
    DWORD attrs = GetFileAttributesW(wpath.c_str());
    if (attrs == INVALID_FILE_ATTRIBUTES)
        return GetLastError();
    if (attrs & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY))
        return ERROR_ACCESS_DENIED;
    {
        // Held for the check only: the move below needs the name free again.
        Handle probe;
        probe.h = CreateFileW(wpath.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (probe.h == INVALID_HANDLE_VALUE)
            return GetLastError();
    }

    static unsigned counter;
    wchar_t suffix[40];
    std::swprintf(suffix, 40, L".%lu-%u.pmtmp", GetCurrentProcessId(), ++counter);
    const std::wstring temp = wpath + suffix;
    if (temp.size() >= MAX_PATH)
        return ERROR_FILENAME_EXCED_RANGE;
    DWORD err = 0;
    {
        Handle t;
        t.h = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (t.h == INVALID_HANDLE_VALUE)
            return GetLastError();
        if (!writeAll(t.h, data, size) || !FlushFileBuffers(t.h))
            err = GetLastError() ? GetLastError() : ERROR_WRITE_FAULT;
    }
    DWORD keep = attrs & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE);
    if (err == 0 && !SetFileAttributesW(temp.c_str(), keep ? keep : FILE_ATTRIBUTE_NORMAL))
        err = GetLastError();
    if (err == 0 && !MoveFileExW(temp.c_str(), wpath.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        err = GetLastError();
    if (err != 0)
        DeleteFileW(temp.c_str());
    return err;
}
