// Searches go through FindFirstFileW and FindNextFileW, queries through GetFileAttributesExW and
// the current folder through GetCurrentDirectoryW, their texts converted to and from the active
// code page (Win32Text.h), so a name means the same whatever the system's ANSI code page (and a
// CP932 name whose last trail byte is 0x5C, as in 表, is not mistaken for one ending in a
// separator, as the run-time's _stat does). A search gives the run-time's
// _finddata32_t record: attributes as they are, times as seconds since 1970 (UTC), -1 where the
// file system keeps none, the size's low 32 bits. A name the record's 260 bytes cannot hold in
// the active code page (a long Japanese name in UTF-8) is given by its short name, which names
// the same file, and skipped when it has none: a cut name would name another file. A search
// handle is a pointer-sized value that fits FileSys's int32_t on this 32-bit build; the
// static_assert keeps a 64-bit build from silently cutting it.
#include "platform/win32/Win32FileSys.h"

#include "pathfs/FileSys.h"
#include "platform/win32/Win32Text.h"

#include <windows.h>

#include <io.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cstring>

static_assert(sizeof(intptr_t) == sizeof(int32_t), "the Windows host is a 32-bit program");
static_assert(sizeof(_finddata32_t) == sizeof(FileSys_FindData), "FileSys_FindData mirrors _finddata32_t");
static_assert(_A_SUBDIR == FILE_ATTRIBUTE_DIRECTORY && _A_RDONLY == FILE_ATTRIBUTE_READONLY, "attributes as the system's");
static_assert(_S_IFDIR == FileSys_ModeDir && _S_IFREG == FileSys_ModeFile, "mode bits as the run-time's");

namespace {
int32_t unixTime(const FILETIME& t)
{
    const uint64_t ticks = (uint64_t(t.dwHighDateTime) << 32) | t.dwLowDateTime;
    const uint64_t epoch = 116444736000000000ull; // 1970-01-01 in 100 ns since 1601
    return ticks < epoch ? -1 : int32_t((ticks - epoch) / 10000000ull);
}

bool copyFind(const WIN32_FIND_DATAW& f, FileSys_FindData* out)
{
    if (!Win32Text_narrowInto(f.cFileName, out->name, sizeof out->name) &&
        (!f.cAlternateFileName[0] || !Win32Text_narrowInto(f.cAlternateFileName, out->name, sizeof out->name)))
        return false;
    out->attrib = f.dwFileAttributes;
    out->timeCreate = unixTime(f.ftCreationTime);
    out->timeAccess = unixTime(f.ftLastAccessTime);
    out->timeWrite = unixTime(f.ftLastWriteTime);
    out->size = f.nFileSizeLow;
    return true;
}

// The next entry the record can hold, or false at the end.
bool nextUsable(HANDLE h, FileSys_FindData* data)
{
    WIN32_FIND_DATAW f;
    while (FindNextFileW(h, &f))
        if (copyFind(f, data))
            return true;
    return false;
}

struct RunTimeFs final : FileSys {
    int32_t findFirst(const char* pattern, FileSys_FindData* data) override
    {
        std::wstring wide;
        WIN32_FIND_DATAW f;
        HANDLE h = Win32Text_path(pattern, &wide) ? FindFirstFileW(wide.c_str(), &f) : INVALID_HANDLE_VALUE;
        if (h == INVALID_HANDLE_VALUE)
            return -1;
        if (!copyFind(f, data) && !nextUsable(h, data)) {
            FindClose(h);
            return -1;
        }
        return int32_t(reinterpret_cast<intptr_t>(h));
    }
    int findNext(int32_t handle, FileSys_FindData* data) override
    {
        return nextUsable(reinterpret_cast<HANDLE>(intptr_t(handle)), data) ? 0 : -1;
    }
    int findClose(int32_t handle) override { return FindClose(reinterpret_cast<HANDLE>(intptr_t(handle))) ? 0 : -1; }
    int stat(const char* path, FileSys_Stat* st) override
    {
        std::wstring wide;
        WIN32_FILE_ATTRIBUTE_DATA d;
        if (!Win32Text_path(path, &wide) || !GetFileAttributesExW(wide.c_str(), GetFileExInfoStandard, &d))
            return -1;
        const bool folder = d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY;
        st->mode = (folder ? _S_IFDIR | _S_IEXEC : _S_IFREG) | _S_IREAD |
                   (d.dwFileAttributes & FILE_ATTRIBUTE_READONLY ? 0 : _S_IWRITE);
        st->size = folder ? 0 : d.nFileSizeLow;
        st->timeWrite = unixTime(d.ftLastWriteTime);
        return 0;
    }
    int access(const char* path) override
    {
        std::wstring wide;
        return Win32Text_path(path, &wide) && GetFileAttributesW(wide.c_str()) != INVALID_FILE_ATTRIBUTES ? 0 : -1;
    }
    char* getcwd(char* buf, int cap) override
    {
        wchar_t wide[MAX_PATH * 4];
        DWORD n = GetCurrentDirectoryW(MAX_PATH * 4, wide);
        return n > 0 && n < MAX_PATH * 4 && Win32Text_narrowInto(std::wstring(wide, n), buf, cap) ? buf : nullptr;
    }
};

RunTimeFs g_fs;
} // namespace

FileSys* Win32FileSys_get() { return &g_fs; }
void Win32FileSys_install() { FileSys_set(&g_fs); }
