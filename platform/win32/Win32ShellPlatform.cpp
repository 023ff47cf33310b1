// Every call is the "W" one, its texts converted at the call (Win32Text.h). The browser opens on
// the caller's folder through its callback (BFFM_SETSELECTIONW on BFFM_INITIALIZED) and offers
// file-system folders only (BIF_RETURNONLYFSDIRS); a chosen folder the caller's buffer cannot
// hold counts as none chosen, since a cut path names another folder. The registry value is read
// as it is, its type untested, and the key is closed before any failure is reported. Explorer
// starts through CreateProcessW, with WinExec's results (above 31 when started, else 0, 2, 3 or
// 11), since WinExec itself exists only in the ANSI form; the folder argument is for hosts whose
// opener takes a folder. An environment value stays valid until the same name is asked again.
#include "platform/win32/Win32ShellPlatform.h"

#include "platform/win32/Win32Text.h"

#include <windows.h>
#include <shlobj.h>

#include <map>
#include <string>
#include <vector>

namespace {
int CALLBACK selectOnInit(HWND wnd, UINT msg, LPARAM, LPARAM data)
{
    if (msg == BFFM_INITIALIZED)
        SendMessageW(wnd, BFFM_SETSELECTIONW, TRUE, data);
    return 0;
}

int winExecResult(DWORD err)
{
    switch (err) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        return int(err);
    case ERROR_BAD_EXE_FORMAT:
        return ERROR_BAD_FORMAT;
    default:
        return 0;
    }
}
} // namespace

bool CWin32ShellPlatform::browseFolder(void* owner, const char* title, char* folder)
{
    const std::wstring wideTitle = Win32Text_wide(title), start = Win32Text_wide(folder);
    wchar_t display[MAX_PATH] = L"";
    BROWSEINFOW bi = {};
    bi.hwndOwner = static_cast<HWND>(owner);
    bi.pidlRoot = nullptr;
    bi.pszDisplayName = display;
    bi.lpszTitle = wideTitle.c_str();
    bi.ulFlags = BIF_RETURNONLYFSDIRS;
    bi.lpfn = selectOnInit;
    bi.lParam = reinterpret_cast<LPARAM>(start.c_str());
    LPITEMIDLIST item = SHBrowseForFolderW(&bi);
    if (!item)
        return false;
    wchar_t chosen[MAX_PATH] = L"";
    bool got = SHGetPathFromIDListW(item, chosen) != FALSE;
    CoTaskMemFree(item);
    return got && Win32Text_narrowInto(chosen, folder, MAX_PATH);
}

long CWin32ShellPlatform::personalFolder(char* buf, int cap)
{
    HKEY key;
    LONG status = RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders",
                                0, KEY_READ, &key);
    if (status != ERROR_SUCCESS)
        return status;
    std::vector<wchar_t> value(size_t(cap) + 1, L'\0');
    DWORD size = DWORD(cap) * sizeof(wchar_t);
    status = RegQueryValueExW(key, L"Personal", nullptr, nullptr, reinterpret_cast<BYTE*>(value.data()), &size);
    RegCloseKey(key);
    if (status != ERROR_SUCCESS)
        return status;
    // A value stored without its terminator ends where its size says.
    std::wstring text(value.data(), size / sizeof(wchar_t));
    text.resize(std::wcslen(text.c_str()));
    return Win32Text_narrowInto(text, buf, cap) ? ERROR_SUCCESS : ERROR_MORE_DATA;
}

const char* CWin32ShellPlatform::getEnv(const char* name)
{
    static std::map<std::string, std::string> values;
    const std::wstring wideName = Win32Text_wide(name);
    DWORD n = GetEnvironmentVariableW(wideName.c_str(), nullptr, 0);
    if (n == 0)
        return nullptr;
    std::wstring value(n, L'\0');
    value.resize(GetEnvironmentVariableW(wideName.c_str(), value.data(), n));
    return (values[name] = Win32Text_narrow(value)).c_str();
}

#ifdef PATHMEND_TEST_SEAMS
std::function<int(const char*)> CWin32ShellPlatform::startHook;
#endif

int CWin32ShellPlatform::startExplorer(const char* commandLine, const char*)
{
#ifdef PATHMEND_TEST_SEAMS
    if (startHook)
        return startHook(commandLine);
#endif
    std::wstring line = Win32Text_wide(commandLine);
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESHOWWINDOW;
    si.wShowWindow = SW_SHOWNORMAL;
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return winExecResult(GetLastError());
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return 33;
}

void CWin32ShellPlatform::formatMessage(long status, char* buf, int cap)
{
    wchar_t text[1024];
    DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, DWORD(status),
                             LANG_USER_DEFAULT, text, 1024, nullptr);
    if (n == 0 || cap <= 0)
        return;
    // As FormatMessageA into a short buffer: as much of the text as fits, never half a character.
    std::wstring wide(text, n);
    while (!wide.empty() && !Win32Text_narrowInto(wide, buf, cap))
        wide.pop_back();
}
