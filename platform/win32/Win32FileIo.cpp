// The temporary file's name is short and our own ("~pm" with the process ID and a counter), so
// two writers (or two programs) never share one and a shortcut name of any length leaves room
// for it; it is created with CREATE_NEW, so an existing file is never overwritten. ReplaceFile
// puts it in the old file's place: unlike a move, it keeps the replaced file's security
// descriptor, attributes, alternate data streams and creation time. A shortcut with other hard
// links is refused: a replace would leave the other names with the old bytes. Every call is the
// "W" one: paths arrive in the active code page and are converted exactly, a path that does not
// convert names no file (ERROR_INVALID_NAME), and the folder part is found in UTF-16, where no
// trail byte can pass for a separator.
#include "platform/win32/Win32FileIo.h"

#include "platform/win32/Win32Text.h"

#include <windows.h>

#include <cwchar>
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
// The whole file behind an open handle, from its start.
DWORD readOpen(HANDLE h, size_t cap, std::vector<uint8_t>* out)
{
    out->clear();
    LARGE_INTEGER size;
    if (!GetFileSizeEx(h, &size))
        return GetLastError();
    if (size.QuadPart > LONGLONG(cap))
        return ERROR_FILE_TOO_LARGE;
    out->resize(size_t(size.QuadPart));
    DWORD got = 0;
    if (!out->empty() && (!ReadFile(h, out->data(), DWORD(out->size()), &got, nullptr) || got != out->size())) {
        out->clear();
        return ERROR_READ_FAULT;
    }
    return 0;
}
} // namespace

unsigned long Win32File_readWhole(const char* path, std::vector<uint8_t>* out, size_t cap)
{
    out->clear();
    std::wstring wpath;
    if (!Win32Text_path(path, &wpath))
        return ERROR_INVALID_NAME;
    return Win32File_readWholeW(wpath, out, cap);
}

unsigned long Win32File_readWholeW(const std::wstring& wpath, std::vector<uint8_t>* out, size_t cap)
{
    out->clear();
    Handle f;
    f.h = CreateFileW(wpath.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f.h == INVALID_HANDLE_VALUE)
        return GetLastError();
    return readOpen(f.h, cap, out);
}

unsigned long Win32File_writeDurably(const char* path, const uint8_t* data, size_t size,
                                     const Win32File_BeforeReplace& beforeReplace)
{
    std::wstring wpath;
    if (!Win32Text_path(path, &wpath))
        return ERROR_INVALID_NAME;
    return Win32File_writeDurablyW(wpath, data, size, beforeReplace);
}

unsigned long Win32File_writeDurablyW(const std::wstring& wpath, const uint8_t* data, size_t size,
                                      const Win32File_BeforeReplace& beforeReplace)
{
    DWORD attrs = GetFileAttributesW(wpath.c_str());
    if (attrs == INVALID_FILE_ATTRIBUTES)
        return GetLastError();
    if (attrs & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY))
        return ERROR_ACCESS_DENIED;
    {
        // Held for the checks only: the replace below needs the name free again.
        Handle probe;
        probe.h = CreateFileW(wpath.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (probe.h == INVALID_HANDLE_VALUE)
            return GetLastError();
        BY_HANDLE_FILE_INFORMATION info;
        if (GetFileInformationByHandle(probe.h, &info) && info.nNumberOfLinks > 1)
            return ERROR_TOO_MANY_LINKS;
        if (beforeReplace) {
            std::vector<uint8_t> old;
            if (DWORD err = readOpen(probe.h, Win32File_DefaultReadCap, &old))
                return err;
            if (DWORD err = beforeReplace(old))
                return err;
        }
    }

    static unsigned counter;
    const size_t name = wpath.rfind(L'\\');
    wchar_t tempName[40];
    std::swprintf(tempName, 40, L"~pm%lx-%x.tmp", GetCurrentProcessId(), ++counter);
    const std::wstring temp = (name == std::wstring::npos ? std::wstring() : wpath.substr(0, name + 1)) + tempName;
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
    // ReplaceFile carries the attributes over on Windows; Wine's does not, so they go first.
    DWORD keep = attrs & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE);
    if (err == 0 && !SetFileAttributesW(temp.c_str(), keep ? keep : FILE_ATTRIBUTE_NORMAL))
        err = GetLastError();
    if (err == 0 && !ReplaceFileW(wpath.c_str(), temp.c_str(), nullptr, REPLACEFILE_WRITE_THROUGH, nullptr, nullptr))
        err = GetLastError();
    if (err != 0)
        DeleteFileW(temp.c_str());
    return err;
}
