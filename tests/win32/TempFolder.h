// A fresh folder under the user's temporary folder for one test, removed with its files when the
// test ends. Paths are ANSI, as every "A" call of the host takes them.
#pragma once
#include <windows.h>

#include <cstdio>
#include <string>

class TempFolder {
public:
    TempFolder()
    {
        char base[MAX_PATH];
        GetTempPathA(MAX_PATH, base);
        static unsigned counter;
        char name[MAX_PATH + 40];
        std::snprintf(name, sizeof name, "%spmtest-%lu-%u", base, GetCurrentProcessId(), ++counter);
        path_ = name;
        CreateDirectoryA(path_.c_str(), nullptr);
    }
    ~TempFolder() { removeTree(path_); }
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "\\" + name; }

    static void writeFile(const std::string& path, const std::string& bytes)
    {
        HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        DWORD done = 0;
        WriteFile(h, bytes.data(), DWORD(bytes.size()), &done, nullptr);
        CloseHandle(h);
    }
    static std::string readFile(const std::string& path)
    {
        HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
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
        std::string out;
        WIN32_FIND_DATAA fd;
        HANDLE h = FindFirstFileA((path_ + "\\*").c_str(), &fd);
        if (h == INVALID_HANDLE_VALUE)
            return out;
        do {
            std::string n = fd.cFileName;
            if (n != "." && n != "..")
                out += (out.empty() ? "" : "|") + n;
        } while (FindNextFileA(h, &fd));
        FindClose(h);
        return out;
    }

private:
    static void removeTree(const std::string& dir)
    {
        WIN32_FIND_DATAA fd;
        HANDLE h = FindFirstFileA((dir + "\\*").c_str(), &fd);
        if (h != INVALID_HANDLE_VALUE) {
            do {
                std::string n = fd.cFileName, p = dir + "\\" + n;
                if (n == "." || n == "..")
                    continue;
                SetFileAttributesA(p.c_str(), FILE_ATTRIBUTE_NORMAL);
                if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                    removeTree(p);
                else
                    DeleteFileA(p.c_str());
            } while (FindNextFileA(h, &fd));
            FindClose(h);
        }
        RemoveDirectoryA(dir.c_str());
    }
    std::string path_;
};
