// Creation and removal of our temporary files.
#include "platform/win32/Win32FileTemp.h"

#include <cwchar>
#include <mutex>
#include <set>

namespace {
constexpr wchar_t kPrefix[] = L"~pm", kSuffix[] = L".tmp";

// Lower-case hexadecimal as swprintf's %lx writes it, 1 to 8 digits; the end of them in *end.
bool hexRun(const wchar_t* s, DWORD* value, const wchar_t** end)
{
    DWORD v = 0;
    int n = 0;
    for (; n < 9 && ((*s >= L'0' && *s <= L'9') || (*s >= L'a' && *s <= L'f')); ++s, ++n)
        v = v * 16 + DWORD(*s <= L'9' ? *s - L'0' : *s - L'a' + 10);
    *value = v;
    *end = s;
    return n >= 1 && n <= 8;
}

// True when no process with this ID runs now (the ID given back to the system, or exited and
// only still held). A process we may not look at is taken for running.
bool writerGone(DWORD pid)
{
    if (pid == GetCurrentProcessId())
        return true;
    HANDLE p = OpenProcess(SYNCHRONIZE, FALSE, pid);
    if (!p)
        return GetLastError() == ERROR_INVALID_PARAMETER;
    bool exited = WaitForSingleObject(p, 0) == WAIT_OBJECT_0;
    CloseHandle(p);
    return exited;
}

void removeIfStale(const std::wstring& folder, const WIN32_FIND_DATAW& found)
{
    DWORD pid = 0;
    if ((found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) ||
        !Win32File_isTempName(found.cFileName, &pid) || !writerGone(pid))
        return;
    const std::wstring path = folder + found.cFileName;
    // Share mode 0: fails while anyone holds the file; the deletion happens as we close it.
    HANDLE h = CreateFileW(path.c_str(), DELETE, 0, nullptr, OPEN_EXISTING,
                           FILE_FLAG_DELETE_ON_CLOSE | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h != INVALID_HANDLE_VALUE)
        CloseHandle(h);
}
} // namespace

bool Win32File_isTempName(const wchar_t* name, DWORD* pid)
{
    const size_t prefix = std::wcslen(kPrefix);
    if (std::wcsncmp(name, kPrefix, prefix) != 0)
        return false;
    DWORD counter = 0;
    const wchar_t* at = name + prefix;
    if (!hexRun(at, pid, &at) || *at++ != L'-' || !hexRun(at, &counter, &at))
        return false;
    return std::wcscmp(at, kSuffix) == 0;
}

std::wstring Win32File_longForm(const std::wstring& path)
{
    if (path.size() < 3 || path.compare(0, 4, L"\\\\?\\") == 0)
        return path;
    std::wstring full(32768, L'\0');
    const DWORD n = GetFullPathNameW(path.c_str(), DWORD(full.size()), full.data(), nullptr);
    if (n == 0 || n >= full.size())
        return path;
    full.resize(n);
    if (full.compare(0, 2, L"\\\\") == 0)
        return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

unsigned long Win32File_createTemp(const std::wstring& given, HANDLE* file, std::wstring* path)
{
    // A short shortcut name in a folder near the limit leaves no room for ours in a plain path.
    const std::wstring folder = given.size() + 40 >= MAX_PATH ? Win32File_longForm(given) : given;
    static unsigned counter;
    for (int attempt = 0; attempt < 16; ++attempt) {
        wchar_t name[40];
        std::swprintf(name, 40, L"%ls%lx-%x%ls", kPrefix, GetCurrentProcessId(), ++counter, kSuffix);
        *path = folder + name;
        *file = CreateFileW(path->c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (*file != INVALID_HANDLE_VALUE)
            return 0;
        if (GetLastError() != ERROR_FILE_EXISTS)
            return GetLastError();
    }
    return ERROR_FILE_EXISTS;
}

void Win32File_removeStaleTemps(const std::wstring& given)
{
    const std::wstring folder = given.size() + 40 >= MAX_PATH ? Win32File_longForm(given) : given;
    WIN32_FIND_DATAW found;
    HANDLE h = FindFirstFileW((folder + kPrefix + L"*" + kSuffix).c_str(), &found);
    if (h == INVALID_HANDLE_VALUE)
        return;
    do
        removeIfStale(folder, found);
    while (FindNextFileW(h, &found));
    FindClose(h);
}

void Win32File_removeStaleTempsOnce(const std::wstring& folder)
{
    static std::mutex lock;
    static std::set<std::wstring> swept;
    {
        std::lock_guard<std::mutex> hold(lock);
        if (!swept.insert(folder).second)
            return;
    }
    Win32File_removeStaleTemps(folder);
}
