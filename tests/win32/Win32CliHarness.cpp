// The command line's suite under Wine (and Windows): the built pathmend-cli.exe started with
// CreateProcessW, its standard output and standard error redirected to files (so that the
// program writes bytes, as into a script's pipe, and not to a console), LOCALAPPDATA set to the
// test's folder for its journal. The folder is under the user's temporary folder; the suite's own
// code page is the program's, UTF-8 (Win32CodePage.h), so that its texts mean the same bytes.
#include "tests/cli/suite/CliSuiteHarness.h"

#include "platform/win32/Win32CodePage.h"
#include "platform/win32/Win32Text.h"
#include "tests/win32/TempFolder.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace clisuite {
namespace {
std::wstring wide(const std::string& s) { return wpath(s); }

// The program's path as the cross build names it: a Linux path is reached through Wine's Z:.
std::wstring program()
{
    std::string p = PATHMEND_CLI;
    if (!p.empty() && p[0] == '/') {
        p = "Z:" + p;
        for (char& c : p)
            c = c == '/' ? '\\' : c;
    }
    return wide(p);
}

std::wstring argument(const std::string& a)
{
    // As CommandLineToArgvW reads it back: quoted, a quote escaped, backslashes before a quote doubled.
    std::wstring w = wide(a), out = L"\"";
    size_t slashes = 0;
    for (wchar_t c : w) {
        if (c == L'\\') {
            ++slashes;
            continue;
        }
        out.append(c == L'"' ? slashes * 2 + 1 : slashes, L'\\');
        slashes = 0;
        out += c;
    }
    out.append(slashes * 2, L'\\');
    return out + L"\"";
}

std::string slurpW(const std::wstring& path)
{
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    std::string out;
    if (h == INVALID_HANDLE_VALUE)
        return out;
    char buf[4096];
    DWORD n = 0;
    while (ReadFile(h, buf, sizeof buf, &n, nullptr) && n > 0)
        out.append(buf, n);
    CloseHandle(h);
    return out;
}

HANDLE inheritable(const std::wstring& path)
{
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
    return CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &sa, CREATE_ALWAYS, 0, nullptr);
}
} // namespace

Scratch::Scratch()
{
    Win32Host_selectCodePage();
    auto folder = std::make_shared<TempFolder>(); // removed with its files, read-only ones too
    m_win = m_host = folder->path();
    m_hold = folder;
    CreateDirectoryW(wide(m_win + "\\state").c_str(), nullptr);
}

Scratch::~Scratch() = default;

Outcome Scratch::run(const std::vector<std::string>& args, const std::string& locale) const
{
    static int runs;
    const std::wstring out = wide(m_win + "\\stdout-" + std::to_string(++runs)),
                       err = wide(m_win + "\\stderr-" + std::to_string(runs));
    std::wstring line = L"\"" + program() + L"\"";
    for (const std::string& a : args)
        line += L" " + argument(a);
    SetEnvironmentVariableW(L"LOCALAPPDATA", wide(m_win + "\\state").c_str());
    // gettext's variables, which the program reads before the user's UI language; under Wine
    // that language is the suite's own Unix locale, which the child takes whatever these say.
    for (const wchar_t* name : {L"LANGUAGE", L"LC_ALL", L"LC_MESSAGES", L"LANG"})
        SetEnvironmentVariableW(name, nullptr);
    if (!locale.empty())
        SetEnvironmentVariableW(L"LC_ALL", wide(locale).c_str());
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = INVALID_HANDLE_VALUE;
    si.hStdOutput = inheritable(out);
    si.hStdError = inheritable(err);
    PROCESS_INFORMATION pi{};
    Outcome r;
    if (CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr, &si, &pi)) {
        WaitForSingleObject(pi.hProcess, 120000);
        DWORD code = DWORD(-1);
        GetExitCodeProcess(pi.hProcess, &code);
        r.status = int(code);
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
    } else {
        ADD_FAILURE() << "pathmend-cli.exe did not start: error " << GetLastError();
    }
    CloseHandle(si.hStdOutput);
    CloseHandle(si.hStdError);
    r.out = slurpW(out);
    r.err = slurpW(err);
    // Wine's own notes on its standard error are not the program's ("wine: ..." lines).
    std::string kept;
    size_t at = 0;
    while (at < r.err.size()) {
        size_t end = r.err.find('\n', at);
        end = end == std::string::npos ? r.err.size() : end + 1;
        if (r.err.compare(at, 6, "wine: ") != 0)
            kept += r.err.substr(at, end - at);
        at = end;
    }
    r.err = kept;
    return r;
}

std::string Scratch::hostFile(const std::string& name) const { return file(name); }

void makeFolder(const std::string& winPath) { CreateDirectoryW(wide(winPath).c_str(), nullptr); }

void writeFile(const std::string& winPath, const std::vector<uint8_t>& bytes)
{
    HANDLE h = CreateFileW(wide(winPath).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE) << winPath;
    DWORD n = 0;
    WriteFile(h, bytes.data(), DWORD(bytes.size()), &n, nullptr);
    CloseHandle(h);
}

std::vector<uint8_t> readFile(const std::string& winPath)
{
    const std::string s = slurpW(wide(winPath));
    return {s.begin(), s.end()};
}

void setReadOnly(const std::string& winPath)
{
    SetFileAttributesW(wide(winPath).c_str(), FILE_ATTRIBUTE_READONLY);
}

std::vector<std::string> namesIn(const std::string& winFolder)
{
    std::vector<std::string> names;
    WIN32_FIND_DATAW found;
    HANDLE h = FindFirstFileW(wide(winFolder + "\\*").c_str(), &found);
    for (bool more = h != INVALID_HANDLE_VALUE; more; more = FindNextFileW(h, &found))
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            names.push_back(Win32Text_narrow(found.cFileName, wcslen(found.cFileName)));
    if (h != INVALID_HANDLE_VALUE)
        FindClose(h);
    std::sort(names.begin(), names.end());
    return names;
}

bool userSpeaksJapanese()
{
    const char* locale = std::getenv("PM_WINE_LOCALE"); // scripts/test-windows.sh's
    return locale ? std::string(locale) == "ja_JP" : PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_JAPANESE;
}

bool hasLinkRule() { return false; }

} // namespace clisuite
