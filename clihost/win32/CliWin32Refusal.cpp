// The phrases are the POSIX host's (platform/posix/PosixFileStatus.cpp), since a script that
// reads "unopenable" lines must not need to know which host wrote them.
#include "clihost/win32/CliWin32Refusal.h"

#include "platform/win32/Win32FileIo.h"
#include "platform/win32/Win32Text.h"

#include <windows.h>

namespace {
// Only ERROR_ACCESS_DENIED looks at path; other codes map straight to a phrase, and one without a
// case reads as "I/O error".
const char* phraseOf(unsigned long err, const std::string& path)
{
    switch (err) {
    // Windows gives this one code both for a file marked read-only and for missing rights, so the
    // attributes are read afterwards to tell them apart. If they cannot be read, the answer is
    // "permission denied".
    case ERROR_ACCESS_DENIED: {
        std::wstring w;
        const DWORD attrs = Win32Text_path(path.c_str(), &w) ? GetFileAttributesW(w.c_str()) : INVALID_FILE_ATTRIBUTES;
        return attrs != INVALID_FILE_ATTRIBUTES && (attrs & FILE_ATTRIBUTE_READONLY) ? "read-only" : "permission denied";
    }
    case ERROR_WRITE_PROTECT: return "read-only";
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: return "locked by another process";
    case Win32File_ErrChanged: return "changed by another program";
    case ERROR_TOO_MANY_LINKS: return "has other hard links";
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: return "not found";
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return "disk full";
    case ERROR_FILENAME_EXCED_RANGE: return "name too long";
    case ERROR_INVALID_NAME: return "name not valid in the locale's encoding";
    case ERROR_FILE_TOO_LARGE: return "too large for a shortcut";
    case ERROR_CANNOT_MAKE: return "journal not written";
    default: return "I/O error";
    }
}

// For error 5 an English system gives "Access is denied." and a line end, which becomes "error 5:
// Access is denied"; a code the system has no text for gives just "error N".
std::string systemText(unsigned long err)
{
    wchar_t* text = nullptr;
    // The system allocates the buffer, so it goes back through LocalFree once copied.
    // IGNORE_INSERTS is needed because no arguments are passed for a message's %1.
    const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, err, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring w = n && text ? std::wstring(text, n) : std::wstring();
    if (text)
        LocalFree(text);
    // Callers put the text inside brackets or at the end of a line, where the system's full stop
    // and CR LF would break it.
    while (!w.empty() && (w.back() == L'\n' || w.back() == L'\r' || w.back() == L' ' || w.back() == L'.'))
        w.pop_back();
    return "error " + std::to_string(err) + (w.empty() ? std::string() : ": " + Win32Text_narrow(w));
}
} // namespace

// Error 0 gives an empty refusal, without reason or detail.
CliRefusal CliWin32_refusal(unsigned long err, const std::string& path)
{
    if (err == 0)
        return {};
    return {phraseOf(err, path), systemText(err)};
}
