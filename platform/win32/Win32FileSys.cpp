// The path modules' file system on Windows, through the system's own wide-character calls:
// FindFirstFileW and FindNextFileW for searches, GetFileAttributesExW for the status and the
// existence test, GetCurrentDirectoryW for the current folder, each text converted to and from
// the active code page. The run-time's _stat refuses a CP932 path whose last byte is the trail
// byte 0x5C (表, ソ, 能), taking it for a separator; the system's calls take the name as it is.
//
// A found name the record's 260 bytes cannot hold in the active code page is given by its short
// name, which names the same file, and left out when it has none: a cut or substituted name
// would name another file. Times are seconds since 1970 (UTC), as the run-time's records give
// them. A search handle is pointer-sized and fits FileSys's int32_t on this 32-bit build.
#include "platform/win32/Win32FileSys.h"

#include "pathfs/FileSys.h"
#include "text/CodePage.h"

#include <windows.h>

#include <cstring>
#include <string>

static_assert(sizeof(intptr_t) == sizeof(int32_t), "the Windows host is a 32-bit program");
static_assert(FILE_ATTRIBUTE_DIRECTORY == FileSys_AttrSubdir && FILE_ATTRIBUTE_READONLY == FileSys_AttrReadOnly,
              "attributes as the system's");

namespace {
bool widen(const char* path, std::wstring* out)
{
    std::u16string wide(std::strlen(path) + 1, u'\0');
    const int n = CodePage_toUtf16(path, wide.data(), int(wide.size()));
    if (n <= 0)
        return false;
    out->assign(reinterpret_cast<const wchar_t*>(wide.data()), size_t(n - 1));
    return true;
}

bool narrow(const wchar_t* wide, char* out, int cap)
{
    return CodePage_fromUtf16(reinterpret_cast<const char16_t*>(wide), out, cap) > 0;
}

int32_t unixTime(const FILETIME& t)
{
    const uint64_t ticks = (uint64_t(t.dwHighDateTime) << 32) | t.dwLowDateTime;
    const uint64_t epoch = 116444736000000000ull; // 1970-01-01 in 100 ns steps since 1601
    return ticks < epoch ? -1 : int32_t((ticks - epoch) / 10000000ull);
}

bool copyFind(const WIN32_FIND_DATAW& f, FileSys_FindData* out)
{
    if (!narrow(f.cFileName, out->name, sizeof out->name) &&
        (!f.cAlternateFileName[0] || !narrow(f.cAlternateFileName, out->name, sizeof out->name)))
        return false;
    out->attrib = f.dwFileAttributes;
    out->timeCreate = unixTime(f.ftCreationTime);
    out->timeAccess = unixTime(f.ftLastAccessTime);
    out->timeWrite = unixTime(f.ftLastWriteTime);
    out->size = f.nFileSizeLow;
    return true;
}

bool nextUsable(HANDLE h, FileSys_FindData* data)
{
    WIN32_FIND_DATAW f;
    while (FindNextFileW(h, &f))
        if (copyFind(f, data))
            return true;
    return false;
}

struct SystemFs final : FileSys {
    int32_t findFirst(const char* pattern, FileSys_FindData* data) override
    {
        std::wstring wide;
        WIN32_FIND_DATAW f;
        HANDLE h = widen(pattern, &wide) ? FindFirstFileW(wide.c_str(), &f) : INVALID_HANDLE_VALUE;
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
        if (!widen(path, &wide) || !GetFileAttributesExW(wide.c_str(), GetFileExInfoStandard, &d))
            return -1;
        const bool folder = d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY;
        st->mode = folder ? FileSys_ModeDir : FileSys_ModeFile;
        st->size = folder ? 0 : d.nFileSizeLow;
        st->timeWrite = unixTime(d.ftLastWriteTime);
        return 0;
    }
    int access(const char* path) override
    {
        std::wstring wide;
        return widen(path, &wide) && GetFileAttributesW(wide.c_str()) != INVALID_FILE_ATTRIBUTES ? 0 : -1;
    }
    char* getcwd(char* buf, int cap) override
    {
        wchar_t wide[MAX_PATH * 4];
        const DWORD n = GetCurrentDirectoryW(MAX_PATH * 4, wide);
        return n > 0 && n < MAX_PATH * 4 && narrow(wide, buf, cap) ? buf : nullptr;
    }
    // The volume's serial number and the file's index: one pair per file or folder, however
    // it is reached (a junction to a folder gives that folder's pair).
    bool identify(const char* path, FileSys_Id* id) override
    {
        std::wstring wide;
        if (!widen(path, &wide))
            return false;
        HANDLE h = CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (h == INVALID_HANDLE_VALUE)
            return false;
        BY_HANDLE_FILE_INFORMATION info;
        const bool ok = GetFileInformationByHandle(h, &info);
        CloseHandle(h);
        if (!ok)
            return false;
        id->volume = info.dwVolumeSerialNumber;
        id->file = (uint64_t(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
        return true;
    }
};

SystemFs g_fs;
} // namespace

FileSys* Win32FileSys_get() { return &g_fs; }
void Win32FileSys_install() { FileSys_set(&g_fs); }
