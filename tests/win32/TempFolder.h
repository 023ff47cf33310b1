// A fresh folder under the user's temporary folder for one test, removed with its files when the
// test ends. Paths are in the active code page, as the program's own are, and reach the system
// through its "W" calls, so a test names the same files whatever the system's ANSI code page.
#pragma once
#include "platform/win32/Win32Text.h"

#include <windows.h>

#include <cstdio>
#include <string>

// Creates a separate folder for each TempFolder object, lets tests write, read and list files in
// it, and deletes the whole tree when the object is destroyed. Tests hand over narrow paths, which
// wpath widens for the system calls, and names found on disk are narrowed again on the way back. A
// path that cannot be converted turns into a text with angle brackets, which Windows does not
// accept in a file name, so the call that gets it fails.
inline std::wstring wpath(const std::string& path)
{
    std::wstring w;
    return Win32Text_path(path.c_str(), &w) ? w : std::wstring(L"<not convertible>");
}

class TempFolder {
public:
    TempFolder()
    {
        wchar_t base[MAX_PATH];
        GetTempPathW(MAX_PATH, base);
        static unsigned counter;
        // The added part needs at most 28 characters, "pmtest-" and two ten-digit numbers with a
        // dash between, so 40 leaves room for the terminator.
        wchar_t name[MAX_PATH + 40];
        // The process id separates test programs running side by side, and the counter separates
        // folders within one. The temporary path already ends in a backslash.
        std::swprintf(name, MAX_PATH + 40, L"%lspmtest-%lu-%u", base, GetCurrentProcessId(), ++counter);
        path_ = Win32Text_narrow(name, std::wcslen(name));
        CreateDirectoryW(name, nullptr);
    }
    ~TempFolder() { removeTree(wpath(path_)); }
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "\\" + name; }

    static bool makeFolder(const std::string& path) { return CreateDirectoryW(wpath(path).c_str(), nullptr) != FALSE; }
    static DWORD attributes(const std::string& path) { return GetFileAttributesW(wpath(path).c_str()); }
    static bool setAttributes(const std::string& path, DWORD attrs)
    {
        return SetFileAttributesW(wpath(path).c_str(), attrs) != FALSE;
    }
    static void writeFile(const std::string& path, const std::string& bytes)
    {
        HANDLE h = CreateFileW(wpath(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        DWORD done = 0;
        WriteFile(h, bytes.data(), DWORD(bytes.size()), &done, nullptr);
        CloseHandle(h);
    }
    static std::string readFile(const std::string& path)
    {
        HANDLE h = CreateFileW(wpath(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        // The marker tells a missing file from an empty one, which reads as "".
        if (h == INVALID_HANDLE_VALUE)
            return "<missing>";
        std::string out(GetFileSize(h, nullptr), '\0');
        DWORD done = 0;
        ReadFile(h, out.data(), DWORD(out.size()), &done, nullptr);
        CloseHandle(h);
        return out;
    }
    // Names in the folder, "." and ".." left out.
    std::string listing() const
    {
        // Names are joined with "|", as in "a.lnk|b.lnk", in the order the file system returns
        // them.
        std::string out;
        WIN32_FIND_DATAW fd;
        HANDLE h = FindFirstFileW((wpath(path_) + L"\\*").c_str(), &fd);
        if (h == INVALID_HANDLE_VALUE)
            return out;
        do {
            std::wstring n = fd.cFileName;
            if (n != L"." && n != L"..")
                out += (out.empty() ? "" : "|") + Win32Text_narrow(n);
        } while (FindNextFileW(h, &fd));
        FindClose(h);
        return out;
    }

private:
    static void removeTree(const std::wstring& dir)
    {
        WIN32_FIND_DATAW fd;
        HANDLE h = FindFirstFileW((dir + L"\\*").c_str(), &fd);
        if (h != INVALID_HANDLE_VALUE) {
            do {
                std::wstring n = fd.cFileName, p = dir + L"\\" + n;
                // Following "." would recurse without end, and ".." would climb out and delete the
                // parent folder.
                if (n == L"." || n == L"..")
                    continue;
                // DeleteFileW refuses read-only files, so the attributes are reset first.
                SetFileAttributesW(p.c_str(), FILE_ATTRIBUTE_NORMAL);
                if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                    removeTree(p);
                else
                    DeleteFileW(p.c_str());
            } while (FindNextFileW(h, &fd));
            FindClose(h);
        }
        // Only an empty folder can be removed, hence contents first and the search handle closed.
        RemoveDirectoryW(dir.c_str());
    }
    std::string path_;
};
