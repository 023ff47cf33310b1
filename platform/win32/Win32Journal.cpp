// The Windows journal store and shortcut files. The state folder comes from LOCALAPPDATA as the
// process environment has it (which a test may point elsewhere), else from the shell's
// CSIDL_LOCAL_APPDATA. The lock waits at most ten seconds for another run of ours, which holds
// it only for one append or one prune.
//
// The folder, the journal and the lock file are used only where they pass the trust checks
// (Win32JournalTrust.h). From lock to unlock the folder is held open without sharing it for
// deletion, so it cannot be renamed away or replaced meanwhile; the journal and lock are checked
// on the handle each use opens, the journal's append before it writes. The folders above the
// state folder are not checked: they are the user's profile, which Windows itself protects.
#include "platform/win32/Win32Journal.h"

#include "journal/JournalWrite.h"
#include "platform/win32/Win32FileIo.h"
#include "platform/win32/Win32JournalTrust.h"
#include "platform/win32/Win32Text.h"

#include <windows.h>
#include <shlobj.h>

#include <algorithm>
#include <cstdint>

namespace {
// Worked out anew at each call, so a changed LOCALAPPDATA moves the journal and its lock together.
std::wstring folder()
{
    wchar_t buf[MAX_PATH * 4] = L"";
    DWORD n = GetEnvironmentVariableW(L"LOCALAPPDATA", buf, MAX_PATH * 4);
    // The call returns 0 for an unset or empty variable and the needed size when the buffer is too
    // small; on success n leaves out the terminator and stays below 1040.
    if (n == 0 || n >= MAX_PATH * 4) {
        buf[0] = 0;
        SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA, nullptr, 0, buf);
    }
    return std::wstring(buf) + L"\\Pathmender";
}

std::string failure(const char* what, const std::wstring& path, DWORD err)
{
    return std::string(what) + " " + Win32Text_narrow(path) + ": Windows error " + std::to_string(err);
}

// Whether path (a folder, or a file in the state folder) passes the trust checks; one that is
// not there passes when mayBeMissing.
bool trusted(const std::wstring& path, bool isFolder, bool mayBeMissing, std::string* why)
{
    HANDLE h = Win32JournalTrust_open(path, isFolder);
    if (h == INVALID_HANDLE_VALUE) {
        DWORD err = GetLastError();
        if (mayBeMissing && (err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND))
            return true;
        *why = failure("cannot open", path, err);
        return false;
    }
    *why = Win32JournalTrust_check(h, path);
    CloseHandle(h);
    return why->empty();
}

// The checks on a handle opened for use; closes it when they refuse.
bool trustedHandle(HANDLE* h, const std::wstring& path, std::string* why)
{
    *why = Win32JournalTrust_check(*h, path);
    if (why->empty())
        return true;
    CloseHandle(*h);
    *h = INVALID_HANDLE_VALUE;
    return false;
}

bool makeFolder(const std::wstring& dir, std::string* why)
{
    if (CreateDirectoryW(dir.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS)
        return true;
    *why = failure("cannot make", dir, GetLastError());
    return false;
}

struct Store final : Journal_Store {
    HANDLE lockHandle = INVALID_HANDLE_VALUE;
    HANDLE heldFolder = INVALID_HANDLE_VALUE; // from lock to unlock

    std::wstring file() { return folder() + L"\\journal"; }
    std::string where() override { return Win32Text_narrow(file()); }

    // The journal and its lock file, where they are there, pass the checks; so does the folder,
    // unless it is held (checked when it was taken).
    bool filesTrusted(std::string* why)
    {
        const std::wstring dir = folder();
        return (heldFolder != INVALID_HANDLE_VALUE || trusted(dir, true, true, why)) &&
               trusted(dir + L"\\journal", false, true, why) && trusted(dir + L"\\journal.lock", false, true, why);
    }
    bool usable(std::string* why) override { return filesTrusted(why); }
    bool lock(std::string* why) override
    {
        const std::wstring dir = folder(), path = dir + L"\\journal.lock";
        if (!makeFolder(dir, why))
            return false;
        heldFolder = Win32JournalTrust_open(dir, true);
        if (heldFolder == INVALID_HANDLE_VALUE) {
            *why = failure("cannot open", dir, GetLastError());
            return false;
        }
        if (!trustedHandle(&heldFolder, dir, why) || !filesTrusted(why)) {
            unlock();
            return false;
        }
        for (int waited = 0;; waited += 5) {
            lockHandle = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE | READ_CONTROL, 0, nullptr, OPEN_ALWAYS,
                                     FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
            if (lockHandle != INVALID_HANDLE_VALUE) {
                if (trustedHandle(&lockHandle, path, why))
                    return true;
                unlock();
                return false;
            }
            DWORD err = GetLastError();
            if (err != ERROR_SHARING_VIOLATION || waited > 10000) {
                *why = failure("cannot hold", path, err);
                unlock();
                return false;
            }
            Sleep(5);
        }
    }
    void unlock() override
    {
        if (lockHandle != INVALID_HANDLE_VALUE)
            CloseHandle(lockHandle);
        lockHandle = INVALID_HANDLE_VALUE;
        if (heldFolder != INVALID_HANDLE_VALUE)
            CloseHandle(heldFolder);
        heldFolder = INVALID_HANDLE_VALUE;
    }
    bool read(std::vector<uint8_t>* bytes, std::string* why) override
    {
        bytes->clear();
        if (!filesTrusted(why))
            return false;
        const std::wstring path = file();
        DWORD err = Win32File_readWholeW(path, bytes, size_t(1) << 30);
        if (err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND) {
            bytes->clear();
            return true;
        }
        if (err)
            *why = failure("cannot read", path, err);
        return err == 0;
    }
    // A part of the journal, for the prune and the batch id's tail: a large journal is never
    // read whole for them.
    bool readPart(uint64_t offset, size_t length, std::vector<uint8_t>* bytes, std::string* why) override
    {
        bytes->clear();
        const std::wstring path = file();
        HANDLE h = CreateFileW(path.c_str(), GENERIC_READ | READ_CONTROL, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        if (h != INVALID_HANDLE_VALUE && !trustedHandle(&h, path, why))
            return false;
        if (h == INVALID_HANDLE_VALUE) {
            DWORD err = GetLastError();
            if (err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND)
                return true;
            *why = failure("cannot read", path, err);
            return false;
        }
        LARGE_INTEGER size, at;
        at.QuadPart = LONGLONG(offset);
        DWORD err = GetFileSizeEx(h, &size) && SetFilePointerEx(h, at, nullptr, FILE_BEGIN) ? 0 : GetLastError();
        if (!err && uint64_t(size.QuadPart) > offset) {
            bytes->resize(size_t(std::min<uint64_t>(uint64_t(size.QuadPart) - offset, length)));
            size_t done = 0;
            while (!err && done < bytes->size()) {
                DWORD n = 0, want = DWORD(std::min<size_t>(bytes->size() - done, 1u << 30));
                if (!ReadFile(h, bytes->data() + done, want, &n, nullptr))
                    err = GetLastError();
                else if (n == 0)
                    err = ERROR_HANDLE_EOF;
                done += n;
            }
            bytes->resize(done);
        }
        CloseHandle(h);
        if (err)
            *why = failure("cannot read", path, err);
        return err == 0;
    }
    uint64_t size() override
    {
        WIN32_FILE_ATTRIBUTE_DATA data;
        if (!GetFileAttributesExW(file().c_str(), GetFileExInfoStandard, &data))
            return 0;
        return (uint64_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    }
    bool append(const std::vector<uint8_t>& bytes, std::string* why) override
    {
        const std::wstring path = file();
        // The name is looked at before the open, which would make a file where a dangling link
        // leads on a system that follows it (Wine).
        if (!makeFolder(folder(), why) ||
            (heldFolder == INVALID_HANDLE_VALUE && !trusted(folder(), true, false, why)) ||
            !trusted(path, false, true, why))
            return false;
        HANDLE h = CreateFileW(path.c_str(), FILE_APPEND_DATA | READ_CONTROL, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        DWORD err = 0, done = 0;
        if (h == INVALID_HANDLE_VALUE)
            err = GetLastError();
        else if (!trustedHandle(&h, path, why))
            return false;
        else if (!WriteFile(h, bytes.data(), DWORD(bytes.size()), &done, nullptr) || done != bytes.size() ||
                 !FlushFileBuffers(h))
            err = GetLastError() ? GetLastError() : ERROR_WRITE_FAULT;
        if (h != INVALID_HANDLE_VALUE)
            CloseHandle(h);
        if (err)
            *why = failure("cannot write", path, err);
        return err == 0;
    }
    bool replace(const std::vector<uint8_t>& bytes, std::string* why) override
    {
        const std::wstring path = file();
        if (!filesTrusted(why))
            return false;
        DWORD err = Win32File_writeDurablyW(path, bytes.data(), bytes.size());
        if (err)
            *why = failure("cannot replace", path, err);
        return err == 0;
    }
};

struct Files final : Journal_Files {
    std::string readPath;
    std::vector<uint8_t> readBytes;
    Win32File_Identity readIdentity;

    // The core has checked that path lies in the batch's folder; this host reads it by its path
    // and rewrites the very file read (its identity and bytes). The files it writes are not
    // noted by identity, so the digest alone decides whether a file holds what a fix wrote.
    Journal_ReadResult read(const std::string&, const std::string& path, std::vector<uint8_t>* bytes, Journal_FileId*,
                            std::string* why) override
    {
        readPath.clear();
        if (DWORD err = Win32File_readWhole(path.c_str(), bytes, Win32File_DefaultReadCap, &readIdentity)) {
            *why = "Windows error " + std::to_string(err);
            return Journal_ReadFailed;
        }
        readPath = path;
        readBytes = *bytes;
        return Journal_ReadDone;
    }
    bool rewrite(const std::string& path, const std::vector<uint8_t>& image, Journal_FileId*, std::string* why) override
    {
        if (path != readPath) {
            *why = "the shortcut was not read first";
            return false;
        }
        readPath.clear();
        DWORD err = Win32Journal_rewrite(path, image, &readBytes, &readIdentity);
        if (err)
            *why = err == ERROR_SHARING_VIOLATION || err == Win32File_ErrChanged
                       ? "changed by another program"
                       : "Windows error " + std::to_string(err);
        return err == 0;
    }
};

// One instance of each serves the whole process, so the lock handle and the last shortcut read are
// shared by all callers.
Store g_store;
Files g_files;
} // namespace

Journal_Store* Win32Journal_store() { return &g_store; }
Journal_Files* Win32Journal_files() { return &g_files; }
void Win32Journal_install() { Journal_install(&g_store, &g_files); }

unsigned long Win32Journal_rewrite(const std::string& path, const std::vector<uint8_t>& image,
                                   const std::vector<uint8_t>* expectedOld, const Win32File_Identity* expected)
{
    // The comparison comes before the note, so a rewrite refused for changed content leaves none
    // in the journal. A null expectedOld skips the comparison. The text in why goes no further;
    // the caller gets only the code.
    return Win32File_writeDurably(path.c_str(), image.data(), image.size(), expected, [&](const std::vector<uint8_t>& old) {
        if (expectedOld && old != *expectedOld)
            return DWORD(ERROR_SHARING_VIOLATION);
        std::string why;
        return Journal_noteRewrite(path, old, image.data(), image.size(), &why) ? DWORD(0) : DWORD(ERROR_CANNOT_MAKE);
    });
}
