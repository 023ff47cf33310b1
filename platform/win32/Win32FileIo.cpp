// The temporary file's name is short and our own ("~pm" with the process ID and a counter), so
// two writers (or two programs) never share one and a shortcut name of any length leaves room
// for it; it is created with CREATE_NEW, so an existing file is never overwritten. ReplaceFile
// puts it in the old file's place: unlike a move, it keeps the replaced file's security
// descriptor, attributes, alternate data streams and creation time. A shortcut with other hard
// links is refused: a replace would leave the other names with the old bytes.
#include "platform/win32/Win32FileIo.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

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
    Handle f;
    f.h = CreateFileA(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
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
    DWORD attrs = GetFileAttributesA(path);
    if (attrs == INVALID_FILE_ATTRIBUTES)
        return GetLastError();
    if (attrs & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY))
        return ERROR_ACCESS_DENIED;
    {
        // Held for the checks only: the replace below needs the name free again.
        Handle probe;
        probe.h = CreateFileA(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (probe.h == INVALID_HANDLE_VALUE)
            return GetLastError();
        BY_HANDLE_FILE_INFORMATION info;
        if (GetFileInformationByHandle(probe.h, &info) && info.nNumberOfLinks > 1)
            return ERROR_TOO_MANY_LINKS;
    }

    static unsigned counter;
    const char* name = std::strrchr(path, '\\');
    size_t folderLen = name ? size_t(name - path) : 0;
    char temp[MAX_PATH + 40];
    if (std::snprintf(temp, sizeof temp, "%.*s%s~pm%lx-%x.tmp", int(folderLen), path, name ? "\\" : "",
                      GetCurrentProcessId(), ++counter) >= int(MAX_PATH))
        return ERROR_FILENAME_EXCED_RANGE;
    DWORD err = 0;
    {
        Handle t;
        t.h = CreateFileA(temp, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (t.h == INVALID_HANDLE_VALUE)
            return GetLastError();
        if (!writeAll(t.h, data, size) || !FlushFileBuffers(t.h))
            err = GetLastError() ? GetLastError() : ERROR_WRITE_FAULT;
    }
    // ReplaceFile carries the attributes over on Windows; Wine's does not, so they go first.
    DWORD keep = attrs & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE);
    if (err == 0 && !SetFileAttributesA(temp, keep ? keep : FILE_ATTRIBUTE_NORMAL))
        err = GetLastError();
    if (err == 0 && !ReplaceFileA(path, temp, nullptr, REPLACEFILE_WRITE_THROUGH, nullptr, nullptr))
        err = GetLastError();
    if (err != 0)
        DeleteFileA(temp);
    return err;
}
