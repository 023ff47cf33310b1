// The browser opens on the caller's folder through its callback (BFFM_SETSELECTIONA on
// BFFM_INITIALIZED) and offers file-system folders only (BIF_RETURNONLYFSDIRS). The registry
// value is read as it is, its type untested, and the key is closed before any failure is
// reported. Explorer gets the command line WinX built; the folder argument is for hosts whose
// opener takes a folder.
#include "platform/win32/Win32ShellPlatform.h"

#include <windows.h>
#include <shlobj.h>

#include <cstdlib>

namespace {
int CALLBACK selectOnInit(HWND wnd, UINT msg, LPARAM, LPARAM data)
{
    if (msg == BFFM_INITIALIZED)
        SendMessageA(wnd, BFFM_SETSELECTIONA, TRUE, data);
    return 0;
}
} // namespace

bool CWin32ShellPlatform::browseFolder(void* owner, const char* title, char* folder)
{
    BROWSEINFOA bi = {};
    bi.hwndOwner = static_cast<HWND>(owner);
    bi.pidlRoot = nullptr;
    bi.pszDisplayName = folder;
    bi.lpszTitle = title;
    bi.ulFlags = BIF_RETURNONLYFSDIRS;
    bi.lpfn = selectOnInit;
    bi.lParam = reinterpret_cast<LPARAM>(folder);
    LPITEMIDLIST item = SHBrowseForFolderA(&bi);
    if (!item)
        return false;
    SHGetPathFromIDListA(item, folder);
    CoTaskMemFree(item);
    return true;
}

long CWin32ShellPlatform::personalFolder(char* buf, int cap)
{
    HKEY key;
    LONG status = RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders",
                                0, KEY_READ, &key);
    if (status != ERROR_SUCCESS)
        return status;
    DWORD size = DWORD(cap);
    status = RegQueryValueExA(key, "Personal", nullptr, nullptr, reinterpret_cast<BYTE*>(buf), &size);
    RegCloseKey(key);
    if (status == ERROR_SUCCESS && (size == 0 || buf[size - 1] != 0)) {
        // A value stored without its terminator: terminate it, or fail when there is no room.
        if (size >= DWORD(cap))
            return ERROR_MORE_DATA;
        buf[size] = 0;
    }
    return status;
}

const char* CWin32ShellPlatform::getEnv(const char* name) { return std::getenv(name); }

std::function<int(const char*)> CWin32ShellPlatform::startHook;

int CWin32ShellPlatform::startExplorer(const char* commandLine, const char*)
{
    if (startHook)
        return startHook(commandLine);
    return int(WinExec(commandLine, SW_SHOWNORMAL));
}

void CWin32ShellPlatform::formatMessage(long status, char* buf, int cap)
{
    FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, DWORD(status), LANG_USER_DEFAULT,
                   buf, DWORD(cap), nullptr);
}
