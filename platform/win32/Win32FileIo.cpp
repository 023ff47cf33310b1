// The rewrite holds the old file open from its checks to the replace, with read and delete
// sharing only: another Windows program can neither write it in that time nor rename another
// file over it (a file open under a name is not replaced by a rename), and ReplaceFile, which
// opens it for reading and deletion with full sharing, still can. What share modes do not bind,
// a Linux program beside Wine, is caught by a last look at what the path names just before the
// replace. (A deletion through the delete sharing Wine does not show on the open file, so a
// shortcut deleted in that moment comes back with the new target.) ReplaceFile puts the new file
// in the old file's place: unlike a move, it keeps the replaced file's security descriptor,
// attributes, alternate data streams and creation time. A shortcut with other hard links is
// refused: a replace would leave the other names with the old bytes. Every call is the "W" one:
// paths arrive in the active code page and are converted exactly, a path that does not convert
// names no file (ERROR_INVALID_NAME), and the folder part is found in UTF-16, where no trail byte
// can pass for a separator.
#include "platform/win32/Win32FileIo.h"

#include "platform/win32/Win32FileTemp.h"
#include "platform/win32/Win32Text.h"

#include <mutex>
#include <string>

namespace {
struct Handle {
    HANDLE h = INVALID_HANDLE_VALUE;
    ~Handle() { close(); }
    void close()
    {
        if (h != INVALID_HANDLE_VALUE)
            CloseHandle(h);
        h = INVALID_HANDLE_VALUE;
    }
};

void (*g_beforeReplace)(const wchar_t*);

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
unsigned long readOpen(HANDLE h, size_t cap, std::vector<uint8_t>* out)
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

unsigned long lastError(unsigned long otherwise) { return GetLastError() ? GetLastError() : otherwise; }

// The new file, complete and flushed, with the old one's attributes (ReplaceFile carries them
// over on Windows; Wine's does not, so they go first).
unsigned long fillTemp(const std::wstring& folder, DWORD attrs, const uint8_t* data, size_t size, std::wstring* temp)
{
    Handle t;
    if (unsigned long err = Win32File_createTemp(folder, &t.h, temp))
        return err;
    unsigned long err = 0;
    if (!writeAll(t.h, data, size) || !FlushFileBuffers(t.h))
        err = lastError(ERROR_WRITE_FAULT);
    t.close();
    DWORD keep = attrs & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE);
    if (err == 0 && !SetFileAttributesW(temp->c_str(), keep ? keep : FILE_ATTRIBUTE_NORMAL))
        err = lastError(ERROR_WRITE_FAULT);
    if (err != 0)
        DeleteFileW(temp->c_str());
    return err;
}

// Whether the path still names the file held, unchanged.
// The rewrite's checks on the old file, which is left held against writers in old: a read-only
// file or a folder refused, the file the bytes were read from, no other hard links.
unsigned long holdOld(const std::wstring& wpath, const Win32File_Identity* expected, DWORD* attrs, Handle* old,
                      Win32File_Identity* held)
{
    *attrs = GetFileAttributesW(wpath.c_str());
    if (*attrs == INVALID_FILE_ATTRIBUTES)
        return GetLastError();
    if (*attrs & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY))
        return ERROR_ACCESS_DENIED;
    old->h = CreateFileW(wpath.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (old->h == INVALID_HANDLE_VALUE)
        return GetLastError();
    *held = Win32File_identityOf(old->h);
    if (!held->known)
        return lastError(ERROR_READ_FAULT);
    if (expected && !Win32File_sameIdentity(*expected, *held))
        return Win32File_ErrChanged;
    if (held->links > 1)
        return ERROR_TOO_MANY_LINKS;
    return 0;
}

bool stillHeld(const std::wstring& path, const Win32File_Identity& held)
{
    Handle now;
    now.h = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    return now.h != INVALID_HANDLE_VALUE && Win32File_sameIdentity(Win32File_identityOf(now.h), held);
}
} // namespace

void Win32File_setBeforeReplace(void (*hook)(const wchar_t*)) { g_beforeReplace = hook; }

unsigned long Win32File_readWhole(const char* path, std::vector<uint8_t>* out, size_t cap, Win32File_Identity* identity)
{
    out->clear();
    std::wstring wpath;
    if (!Win32Text_path(path, &wpath))
        return ERROR_INVALID_NAME;
    return Win32File_readWholeW(wpath, out, cap, identity);
}

unsigned long Win32File_readWholeW(const std::wstring& wpath, std::vector<uint8_t>* out, size_t cap,
                                   Win32File_Identity* identity)
{
    out->clear();
    Handle f;
    f.h = CreateFileW(wpath.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f.h == INVALID_HANDLE_VALUE)
        return GetLastError();
    if (unsigned long err = readOpen(f.h, cap, out))
        return err;
    if (identity)
        *identity = Win32File_identityOf(f.h);
    return 0;
}

unsigned long Win32File_writeDurably(const char* path, const uint8_t* data, size_t size,
                                     const Win32File_Identity* expected, const Win32File_WhileHeld& whileHeld)
{
    std::wstring wpath;
    if (!Win32Text_path(path, &wpath))
        return ERROR_INVALID_NAME;
    return Win32File_writeDurablyW(wpath, data, size, expected, whileHeld);
}

unsigned long Win32File_writeDurablyW(const std::wstring& wpath, const uint8_t* data, size_t size,
                                      const Win32File_Identity* expected, const Win32File_WhileHeld& whileHeld)
{
    // One rewrite at a time: a sweep takes this process's own temporary files for stale.
    static std::mutex one;
    std::lock_guard<std::mutex> serial(one);
    DWORD attrs = 0;
    Handle old;
    Win32File_Identity held;
    if (unsigned long err = holdOld(wpath, expected, &attrs, &old, &held))
        return err;
    if (whileHeld) {
        std::vector<uint8_t> oldBytes;
        if (unsigned long err = readOpen(old.h, Win32File_DefaultReadCap, &oldBytes))
            return err;
        if (unsigned long err = whileHeld(oldBytes))
            return err;
    }

    const size_t name = wpath.rfind(L'\\');
    const std::wstring folder = name == std::wstring::npos ? std::wstring() : wpath.substr(0, name + 1);
    Win32File_removeStaleTempsOnce(folder);
    std::wstring temp;
    if (unsigned long err = fillTemp(folder, attrs, data, size, &temp))
        return err;
    if (g_beforeReplace)
        g_beforeReplace(wpath.c_str());
    unsigned long err = 0;
    if (!stillHeld(wpath, held))
        err = Win32File_ErrChanged;
    else if (!ReplaceFileW(wpath.c_str(), temp.c_str(), nullptr, REPLACEFILE_WRITE_THROUGH, nullptr, nullptr))
        err = lastError(ERROR_WRITE_FAULT);
    if (err != 0)
        DeleteFileW(temp.c_str());
    return err;
}

unsigned long Win32File_checkRewrite(const char* path, const Win32File_Identity* expected)
{
    std::wstring wpath;
    if (!Win32Text_path(path, &wpath))
        return ERROR_INVALID_NAME;
    DWORD attrs = 0;
    Handle old;
    Win32File_Identity held;
    return holdOld(wpath, expected, &attrs, &old, &held);
}
