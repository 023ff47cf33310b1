// Each call of the CLI's interface on the Windows host. What the POSIX host does that Windows
// does by itself, or that has no counterpart here, is nothing here, said at each call:
// - saves are not grouped: each rewrite is whole on its own (ReplaceFileW, written through), and
//   its line is known at once; the reads of a fix are not started ahead;
// - a rewrite is always a replace, never in place, so no shortcut is ever left half-written;
// - the stale temporary files of a folder go with its first rewrite (Win32FileTemp.h);
// - check and suggest keep no memo of folders: the system's own caches answer a look again.
// The user's language is gettext's variables where one is set (LANGUAGE, LC_ALL, LC_MESSAGES,
// LANG, as gettext's Windows builds read them), else the user's UI language
// (GetUserDefaultUILanguage; under Wine, the Unix locale's), as a tag ("ja-JP").
// Windows paths are the host's own paths; an operand in no Windows form is a relative path, made
// whole by the system (GetFullPathNameW).
#include "clihost/win32/CliWin32Platform.h"

#include "cli/CliArgs.h"
#include "cli/JsonLine.h"
#include "clihost/win32/CliWin32Places.h"
#include "clihost/win32/CliWin32Refusal.h"
#include "clihost/win32/CliWin32Report.h"
#include "clihost/win32/CliWin32UserFile.h"
#include "platform/win32/CodecShellLink.h"
#include "platform/win32/Win32CodePage.h"
#include "platform/win32/Win32FileIo.h"
#include "platform/win32/Win32FileSys.h"
#include "platform/win32/Win32Journal.h"
#include "platform/win32/Win32ShellPlatform.h"
#include "platform/win32/Win32Text.h"
#include "platform/win32/Win32Wine.h"
#include "platform/win32/Win32WineDrives.h"
#include "shell/WinXShellLinkService.h"
#include "shell/WinXShellPlatform.h"
#include "shell/lnk/LnkLayout.h"
#include "text/TextCatalogue.h"
#include "text/TextLanguage.h"

#include <windows.h>

#include <csignal>
#include <cstring>

namespace {
// The list box's order (Win32ListFill.cpp): the user's locale, case ignored; no key to make.
class CWin32Collation final : public CCliCollation {
public:
    void foldKey(char16_t*, size_t) const override {}
    bool headOf(std::u16string_view, size_t, uint64_t*) const override { return false; }
    int compareKeys(std::u16string_view a, std::u16string_view b) const override
    {
        const int r = CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, reinterpret_cast<const wchar_t*>(a.data()),
                                     int(a.size()), reinterpret_cast<const wchar_t*>(b.data()), int(b.size()));
        return r == CSTR_LESS_THAN ? -1 : r == CSTR_GREATER_THAN ? 1 : 0;
    }
};

void (*g_onStop)(int) = nullptr;

BOOL WINAPI onConsoleStop(DWORD event)
{
    if ((event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) || !g_onStop)
        return FALSE;
    g_onStop(SIGINT);
    return TRUE;
}

HANDLE handleOf(FILE* stream) { return GetStdHandle(stream == stderr ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE); }

bool isConsole(FILE* stream)
{
    DWORD mode = 0;
    return GetConsoleMode(handleOf(stream), &mode) != 0;
}

std::string driveLine(wchar_t letter)
{
    const wchar_t root[] = {letter, L':', L'\\', 0};
    const UINT type = GetDriveTypeW(root);
    const char* kind = type == DRIVE_REMOTE      ? TEXT_T("network drive")
                       : type == DRIVE_REMOVABLE ? TEXT_T("removable")
                       : type == DRIVE_CDROM     ? TEXT_T("CD-ROM")
                       : type == DRIVE_RAMDISK   ? TEXT_T("RAM disk")
                                                 : TEXT_T("local disk");
    std::string line = std::string(1, char(letter)) + ": " + kind;
    wchar_t remote[1024];
    DWORD size = 1024;
    const wchar_t drive[] = {letter, L':', 0};
    std::u16string wine;
    if (type == DRIVE_REMOTE && WNetGetConnectionW(drive, remote, &size) == NO_ERROR)
        line += " -> " + Win32Text_narrow(remote, wcslen(remote));
    else if (Win32WineDrives_mappedShare(char(letter), &wine))
        line += " -> " + TextCatalogue_fill(TEXT_T("%s (mapped in the Wine prefix's drive table)"),
                                            {Win32Text_narrow(reinterpret_cast<const wchar_t*>(wine.data()), wine.size())});
    return line;
}

// ISO 639 and 3166 names of a language id, as a tag: "ja-JP".
std::string tagOf(LANGID lang)
{
    const LCID lcid = MAKELCID(lang, SORT_DEFAULT);
    wchar_t language[16], country[16];
    if (!GetLocaleInfoW(lcid, LOCALE_SISO639LANGNAME, language, 16))
        return {};
    std::string tag = Win32Text_narrow(language, wcslen(language));
    if (GetLocaleInfoW(lcid, LOCALE_SISO3166CTRYNAME, country, 16))
        tag += "-" + Win32Text_narrow(country, wcslen(country));
    return tag;
}

// An environment variable's value in UTF-8; empty where it is not set.
std::string variable(const wchar_t* name)
{
    wchar_t value[256];
    const DWORD n = GetEnvironmentVariableW(name, value, 256);
    return n > 0 && n < 256 ? Win32Text_narrow(value, n) : std::string();
}

class CCliWin32Platform final : public CCliPlatform {
public:
    std::string startLanguage(const std::vector<std::string>& available) override
    {
        Win32Host_selectCodePage();
        const std::string language = variable(L"LANGUAGE"), all = variable(L"LC_ALL"), messages = variable(L"LC_MESSAGES"),
                          lang = variable(L"LANG");
        if (!language.empty() || TextLanguage_localeSet(all.c_str(), messages.c_str(), lang.c_str()))
            return TextLanguage_choose(language.c_str(), all.c_str(), messages.c_str(), lang.c_str(), available);
        return tagOf(GetUserDefaultUILanguage());
    }

    void compose(const CliArgs* args) override
    {
        if (args)
            m_timeoutMs = args->timeoutMs;
        Win32Host_selectCodePage();
        Win32FileSys_install();
        // Our codec on every Windows, not the shell's object the dialog uses outside Wine: the
        // same listing and the same rewrite as the Linux program for the same files.
        WinX_setShellLinkService(CodecShellLink_service());
        Win32Journal_install();
        WinX_setShellPlatform(&m_shell);
        DWORD mode = 0;
        HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
        if (GetConsoleMode(err, &mode)) // the progress line's \r and erase, where the console has them
            SetConsoleMode(err, mode | 0x0004 /* ENABLE_VIRTUAL_TERMINAL_PROCESSING */);
    }

    bool toWindowsPath(const std::string& operand, std::string* winPath) override
    {
        std::wstring w;
        wchar_t full[MAX_PATH];
        if (operand.empty() || !Win32Text_path(operand.c_str(), &w))
            return false;
        const DWORD n = GetFullPathNameW(w.c_str(), MAX_PATH, full, nullptr);
        if (n == 0 || n >= MAX_PATH)
            return false;
        char narrow[MAX_PATH * 3];
        if (!Win32Text_narrowInto(std::wstring(full, n), narrow, sizeof narrow) || std::strlen(narrow) >= 260)
            return false;
        *winPath = narrow;
        return true;
    }
    bool folderReachable(const std::string&) override { return true; } // the core's query was the host's
    bool readWhole(const std::string& winPath, std::vector<uint8_t>* bytes, CliRefusal* why) override
    {
        const unsigned long err = Win32File_readWhole(winPath.c_str(), bytes);
        if (err == 0)
            return true;
        *why = CliWin32_refusal(err, winPath);
        return false;
    }

    // The bytes read again: our codec keeps none once its load is done.
    const std::vector<uint8_t>* lastRead(const std::string& winPath) override
    {
        return Win32File_readWhole(winPath.c_str(), &m_lastRead) == 0 ? &m_lastRead : nullptr;
    }
    std::unique_ptr<CCliHold> readOnlyMemo() override { return nullptr; }
    void noteTyped(const std::string&) override {} // a share is spelt as the system spells it

    bool readFile(const std::string& path, size_t cap, std::vector<uint8_t>* bytes, CliRefusal* why) override
    {
        return CliWin32UserFile_read(path, cap, bytes, why);
    }
    bool writeFile(const std::string& path, std::string_view bytes, std::string* why) override
    {
        return CliWin32UserFile_write(path, bytes, why);
    }
    bool reportAppend(const std::string& path, std::string_view bytes, std::string* why) override
    {
        return CliWin32Report_append(path, bytes, why);
    }
    bool reportCreate(const std::string& folder, const std::string& name, std::string_view bytes,
                      std::string* why) override
    {
        return CliWin32Report_create(folder, name, bytes, why);
    }
    bool isFolder(const std::string& path) override { return CliWin32Report_isFolder(path); }
    std::string machine() override { return CliWin32Report_machine(); }
    std::string user() override { return CliWin32Report_user(); }
    std::filesystem::path libraryPath(const std::string& path) override
    {
        return std::filesystem::path(std::u8string(path.begin(), path.end()));
    }
    std::string fromLibraryPath(const std::filesystem::path& path) override
    {
        const std::u8string s = path.u8string();
        return std::string(s.begin(), s.end());
    }

    std::string unmappedReason(const std::string& winPath) override
    {
        const std::string place = CliWin32Places_of(winPath);
        if (place.empty())
            return TextCatalogue_fill(TEXT_T("%s is not a whole Windows path"), {winPath});
        std::wstring root;
        if (place.size() == 2 && Win32Text_path((place + "\\").c_str(), &root) &&
            GetDriveTypeW(root.c_str()) == DRIVE_NO_ROOT_DIR)
            return TextCatalogue_fill(TEXT_T("drive %s is not mapped here"), {place});
        const std::string spelled = winPath.substr(0, place.size());
        if (place.size() > 2 && Win32Text_path((spelled + "\\").c_str(), &root) &&
            GetFileAttributesW(root.c_str()) == INVALID_FILE_ATTRIBUTES)
            return TextCatalogue_fill(TEXT_T("share %s is not reachable here (error %s)"),
                                      {spelled, std::to_string(GetLastError())});
        // The first folder on the way that is not there.
        for (size_t at = winPath.find('\\', place.size() + 1); at != std::string::npos; at = winPath.find('\\', at + 1)) {
            std::wstring w;
            const std::string folder = winPath.substr(0, at);
            if (Win32Text_path(folder.c_str(), &w) && GetFileAttributesW(w.c_str()) == INVALID_FILE_ATTRIBUTES)
                return TextCatalogue_fill(TEXT_T("the folder %s does not exist"), {folder});
        }
        return {};
    }
    std::string unmappedHostReason(const std::string& operandUtf8) override
    {
        return TextCatalogue_fill(TEXT_T("%s is not an existing folder"), {operandUtf8});
    }
    std::string tableDescription() override { return TEXT_T("drives: this system's own (no drive table on Windows)"); }
    std::vector<std::string> tableLines() override
    {
        std::vector<std::string> lines;
        const DWORD drives = GetLogicalDrives();
        for (int i = 0; i < 26; ++i)
            if (drives & (1u << i))
                lines.push_back(driveLine(wchar_t(L'A' + i)));
        return lines;
    }
    std::vector<std::string> takeShareChoices() override { return {}; } // a share has one path here

    std::string placeOf(const std::string& winPath) override { return CliWin32Places_of(winPath); }
    std::vector<CliPlace_Answer> probe(const std::vector<std::string>& places, int timeoutMs) override
    {
        return CliWin32Places_probe(places, timeoutMs);
    }
    std::string placeWhy(const CliPlace_Answer& a, const std::string& name, int timeoutMs) override
    {
        return CliWin32Places_why(a, name, timeoutMs ? timeoutMs : m_timeoutMs);
    }

    CliRefusal takeLastRefusal() override
    {
        std::string path;
        const unsigned long err = CodecShellLink_takeLastError(&path);
        return CliWin32_refusal(err, path);
    }
    std::string reasonText(CliReason reason) override
    {
        // The POSIX host's phrases (CliWin32Refusal.cpp); Windows has no immutable file.
        switch (reason) {
        case CliReason_NameTooLong: return "name too long";
        case CliReason_NotEncoded: return "name not valid in the locale's encoding";
        case CliReason_NotFound: return "not found";
        case CliReason_ReadOnly: return "read-only";
        case CliReason_Immutable: return "immutable";
        case CliReason_Permission: return "permission denied";
        case CliReason_TooLarge: return "too large for a shortcut";
        }
        return "I/O error";
    }
    const Lnk_Environment* environment() override { return CodecShellLink_environment(); }

    void setCheckOnly(bool checkOnly) override { CodecShellLink_setCheckOnly(checkOnly); }
    size_t groupLimit() override { return 1; }
    void beginGroup(size_t) override {}
    void endGroup() override {}
    uint64_t lastTicket() override { return 0; }
    std::vector<CliSettled> takeSettled() override { return {}; }
    size_t readsAhead() override { return 0; }
    void readAhead(const std::string&) override {}
    bool asksAhead(const std::string&) override { return false; }
    void wantTarget(const std::string&) override {}
    void clearTargets() override {}
    void prepareFolders(const std::vector<std::string>&) override {}
    bool mayHoldTorn(const std::string&, bool) override { return false; }

    std::string rewriteWay(const std::string& winPath) override
    {
        const unsigned long err = Win32File_checkRewrite(winPath.c_str());
        if (err == 0)
            return "replace";
        const CliRefusal r = CliWin32_refusal(err, winPath);
        return "refused (" + r.reason + ": " + r.detail + ")";
    }
    // Our codec writes Wine's form under Wine (Win32TargetFacts.cpp), Windows 10's elsewhere.
    void rewriteForm(JsonLine* j) override
    {
        if (!Win32_runningUnderWine()) {
            j->utf8("for", "windows").number("item_version", lnk::kBeefVersionWin10);
            return;
        }
        const UINT acp = GetACP();
        j->utf8("for", "wine").number("item_version", lnk::kBeefVersionXp);
        if (acp == 932 || acp == 1252)
            j->number("ansi_code_page", int(acp));
    }

    std::unique_ptr<CCliCollation> collation() override { return std::make_unique<CWin32Collation>(); }

    // A console takes UTF-16 (WriteConsoleW), whatever its code page; anything else (a pipe, a
    // file) gets the program's UTF-8 bytes as they are. The stream's own buffer goes first, so
    // that the lines keep their order.
    void output(FILE* to, std::string_view bytes) override
    {
        if (!isConsole(to)) {
            std::fwrite(bytes.data(), 1, bytes.size(), to);
            return;
        }
        std::fflush(to);
        const std::string s(bytes);
        const std::wstring w = Win32Text_wide(s.c_str());
        DWORD written = 0;
        WriteConsoleW(handleOf(to), w.data(), DWORD(w.size()), &written, nullptr);
    }
    bool isTerminal(FILE* stream) override { return isConsole(stream); }
    size_t columns() override
    {
        CONSOLE_SCREEN_BUFFER_INFO info;
        if (!GetConsoleScreenBufferInfo(GetStdHandle(STD_ERROR_HANDLE), &info))
            return 0;
        return size_t(info.srWindow.Right - info.srWindow.Left + 1);
    }
    void catchStops(void (*onStop)(int)) override
    {
        g_onStop = onStop;
        SetConsoleCtrlHandler(onConsoleStop, TRUE);
    }
    void releaseStops() override
    {
        SetConsoleCtrlHandler(onConsoleStop, FALSE);
        g_onStop = nullptr;
    }

private:
    CWin32ShellPlatform m_shell;
    std::vector<uint8_t> m_lastRead;
    int m_timeoutMs = 3000;
};

CCliWin32Platform g_platform;
} // namespace

CCliPlatform* CliWin32_platform() { return &g_platform; }
