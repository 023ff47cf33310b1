// A rules file's read and write on Windows (CliWin32UserFile.h).
#include "clihost/win32/CliWin32UserFile.h"

#include "clihost/win32/CliWin32Refusal.h"
#include "platform/win32/Win32FileIo.h"
#include "platform/win32/Win32Text.h"

#include <windows.h>

namespace {
// Returns 0 or a Win32 error, and bytes is filled only for 0. A file that another program has open
// for writing is refused with a sharing violation, so a half-written one is not read.
unsigned long readShared(const std::wstring& path, size_t cap, std::vector<uint8_t>* bytes)
{
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return GetLastError();
    unsigned long err = 0;
    LARGE_INTEGER size{};
    // The type is asked first, before any call that supposes a disk file.
    if (GetFileType(h) != FILE_TYPE_DISK)
        err = ERROR_INVALID_FUNCTION; // a pipe or a device: its read could wait for ever
    else if (!GetFileSizeEx(h, &size))
        err = GetLastError();
    else if (size.QuadPart > LONGLONG(cap))
        err = ERROR_FILE_TOO_LARGE;
    // The size has passed the cap by now, so a huge file is refused before memory is taken for it.
    // A file of exactly cap bytes is accepted.
    bytes->assign(err ? 0 : size_t(size.QuadPart), 0);
    DWORD got = 0;
    // An empty file skips the read and succeeds with no bytes. Fewer bytes than the size promised
    // is an error, not a shorter result.
    if (!err && !bytes->empty() &&
        (!ReadFile(h, bytes->data(), DWORD(bytes->size()), &got, nullptr) || got != bytes->size()))
        err = GetLastError() ? GetLastError() : ERROR_READ_FAULT;
    CloseHandle(h);
    return err;
}
} // namespace

bool CliWin32UserFile_read(const std::string& path, size_t cap, std::vector<uint8_t>* bytes, CliRefusal* why)
{
    std::wstring w;
    const unsigned long err = Win32Text_path(path.c_str(), &w) ? readShared(w, cap, bytes) : ERROR_INVALID_NAME;
    if (err == 0)
        return true;
    // On failure the caller gets no partly read bytes.
    bytes->clear();
    *why = CliWin32_refusal(err, path);
    // CliWin32_refusal would call this code "I/O error"; the reason is replaced and the system's
    // detail stays.
    if (err == ERROR_INVALID_FUNCTION)
        why->reason = "not a regular file";
    return false;
}

// Works in two steps: make sure a file exists at the name, then have the durable rewrite replace
// it.
bool CliWin32UserFile_write(const std::string& path, std::string_view bytes, std::string* why)
{
    std::wstring w;
    if (!Win32Text_path(path.c_str(), &w)) {
        *why = CliWin32_refusal(ERROR_INVALID_NAME, path).reason;
        return false;
    }
    // The handle is closed at once, since its share mode of 0 would block the rewrite that
    // follows. A file already there is the ordinary case and goes on to the rewrite; any other
    // error stops here.
    HANDLE made = CreateFileW(w.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (made != INVALID_HANDLE_VALUE)
        CloseHandle(made);
    else if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) {
        const CliRefusal r = CliWin32_refusal(GetLastError(), path);
        *why = r.reason + " (" + r.detail + ")";
        return false;
    }
    // From here new and existing files take the same path, and an error is reported with both
    // phrase and detail.
    const unsigned long err = Win32File_writeDurablyW(w, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    if (err == 0)
        return true;
    const CliRefusal r = CliWin32_refusal(err, path);
    *why = r.reason + " (" + r.detail + ")";
    return false;
}
