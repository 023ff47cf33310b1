// The report's opens, lock and write on Windows (CliWin32Report.h).
#include "clihost/win32/CliWin32Report.h"

#include "clihost/win32/CliWin32Refusal.h"
#include "platform/win32/Win32Text.h"

#include <windows.h>

namespace {
// Returns false in every case, so that a caller can end with "return fail(...)". Only the detail
// is used, which does not depend on the path.
bool fail(std::string* why, const std::string& what, unsigned long err)
{
    *why = what + ": " + CliWin32_refusal(err).detail;
    return false;
}

// Owns the handle and closes it on every return path. Failure is INVALID_HANDLE_VALUE, as
// CreateFileW gives it, not null. Copying is deleted since two owners would close the same handle
// twice.
class CHandle {
public:
    explicit CHandle(HANDLE h) : m_h(h) {}
    ~CHandle()
    {
        if (m_h != INVALID_HANDLE_VALUE)
            CloseHandle(m_h);
    }
    CHandle(const CHandle&) = delete;
    CHandle& operator=(const CHandle&) = delete;
    HANDLE get() const { return m_h; }
    bool ok() const { return m_h != INVALID_HANDLE_VALUE; }

private:
    HANDLE m_h;
};

bool writeAll(HANDLE h, std::string_view bytes, std::string* why)
{
    // One WriteFile for the run's lines: an append lands whole at the end.
    DWORD done = 0;
    // A short write counts as a failure. ERROR_WRITE_FAULT stands in when the system left no
    // error, because CliWin32_refusal(0) would leave the message without a detail.
    if (!WriteFile(h, bytes.data(), DWORD(bytes.size()), &done, nullptr) || done != bytes.size())
        return fail(why, "write", GetLastError() ? GetLastError() : ERROR_WRITE_FAULT);
    return FlushFileBuffers(h) || fail(why, "flush", GetLastError());
}

// The whole range, as the POSIX host's fcntl lock takes the whole file.
bool lockWhole(HANDLE h, OVERLAPPED* at, std::string* why)
{
    // Unsigned subtraction: a start of 0xFFFFFF00 and a present count of 0x100 give 0x200, 512 ms.
    const DWORD start = GetTickCount(); // differences stay right across its wrap
    while (!LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD, at)) {
        const unsigned long err = GetLastError();
        // Only a lock held by someone else is worth waiting for; any other error ends the loop at
        // once. The time is checked after a failed try, so at least one try is made.
        if (err != ERROR_LOCK_VIOLATION || GetTickCount() - start > 10000)
            return fail(why, "lock", err);
        Sleep(20);
    }
    return true;
}

// An appended file that is what its name says: no reparse point, folder, device or hard link.
bool plainFile(HANDLE h, const std::string& path, std::string* why)
{
    // The questions go to the open handle, not the path, so the answers hold for the very file
    // that is written even if the name is changed meanwhile.
    BY_HANDLE_FILE_INFORMATION info;
    if (GetFileType(h) != FILE_TYPE_DISK || !GetFileInformationByHandle(h, &info)) {
        *why = path + " is not a regular file";
        return false;
    }
    // Tested before the folder bit: a junction carries both attributes and should be reported as a
    // link.
    if (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        *why = path + " is a reparse point (a link or junction), not followed";
        return false;
    }
    if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        *why = path + " is not a regular file";
        return false;
    }
    // A file with one name counts 1; a second hard link makes it 2.
    if (info.nNumberOfLinks > 1) {
        *why = path + " has other hard links, not written";
        return false;
    }
    return true;
}
} // namespace

// The order matters: open, check that the file is plain, lock, write and flush, unlock. Nothing is
// written before the check and the lock have both succeeded.
bool CliWin32Report_append(const std::string& path, std::string_view bytes, std::string* why)
{
    std::wstring w;
    if (!Win32Text_path(path.c_str(), &w))
        return fail(why, "cannot open " + path, ERROR_INVALID_NAME);
    // FILE_READ_ATTRIBUTES is for plainFile's query. Sharing for writing lets other runs open the
    // file and wait their turn at the lock instead of failing here; OPEN_ALWAYS makes the file on
    // the first run.
    const CHandle h(CreateFileW(w.c_str(), FILE_APPEND_DATA | FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!h.ok())
        return fail(why, "cannot open " + path, GetLastError());
    if (!plainFile(h.get(), path, why))
        return false;
    // Zeroed, so the locked range starts at offset 0.
    OVERLAPPED at{};
    if (!lockWhole(h.get(), &at, why))
        return false;
    // The result is kept so that the unlock also follows a failed write.
    const bool ok = writeAll(h.get(), bytes, why);
    // Must name the same offset and length as the lock, or the range is not released.
    UnlockFileEx(h.get(), 0, MAXDWORD, MAXDWORD, &at);
    return ok;
}

bool CliWin32Report_create(const std::string& folder, const std::string& name, std::string_view bytes, std::string* why)
{
    const std::string path = folder + "\\" + name;
    std::wstring w;
    if (!Win32Text_path(path.c_str(), &w))
        return fail(why, "cannot create " + path, ERROR_INVALID_NAME);
    // Share mode 0 keeps others from opening the file until its lines are written and the handle
    // closes.
    const CHandle h(CreateFileW(w.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!h.ok())
        return fail(why, "cannot create " + path, GetLastError());
    return writeAll(h.get(), bytes, why);
}

// A path that cannot be converted, is missing or cannot be queried gives false.
bool CliWin32Report_isFolder(const std::string& path)
{
    std::wstring w;
    const DWORD attrs = Win32Text_path(path.c_str(), &w) ? GetFileAttributesW(w.c_str()) : INVALID_FILE_ATTRIBUTES;
    return attrs != INVALID_FILE_ATTRIBUTES && (attrs & FILE_ATTRIBUTE_DIRECTORY);
}

std::string CliWin32Report_machine()
{
    wchar_t name[MAX_COMPUTERNAME_LENGTH + 1];
    DWORD n = MAX_COMPUTERNAME_LENGTH + 1;
    // On success n excludes the terminator, so "PC1" gives 3 and is passed on as it is.
    return GetComputerNameW(name, &n) ? Win32Text_narrow(name, n) : "unknown";
}

std::string CliWin32Report_user()
{
    wchar_t name[257];
    DWORD n = 257;
    // Here n includes the terminator, unlike GetComputerNameW: "ann" gives 4, and n - 1 passes the
    // three letters.
    return GetUserNameW(name, &n) && n > 0 ? Win32Text_narrow(name, n - 1) : "unknown";
}
