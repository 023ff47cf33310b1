// The file steps around the codec: a whole read, and a rewrite that replaces the file whole and
// leaves nothing beside it; read-only and locked files are refused and stay byte-identical.
#include "platform/win32/Win32FileIo.h"
#include "platform/win32/Win32FileTemp.h"
#include "platform/win32/Win32Wine.h"
#include "tests/win32/TempFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <cwchar>
#include <set>

namespace {
const std::string kOld = std::string("old shortcut bytes\0\x01\x02", 21);
const std::string kNew = std::string(5000, 'n') + std::string("\0end", 4);
} // namespace

TEST(Win32FileIo, ReadsTheWholeFileAndRefusesWhatIsTooLarge)
{
    TempFolder dir;
    TempFolder::writeFile(dir.file("a.lnk"), kOld);
    std::vector<uint8_t> bytes;
    EXPECT_EQ(Win32File_readWhole(dir.file("a.lnk").c_str(), &bytes), 0u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), kOld);
    EXPECT_EQ(Win32File_readWhole(dir.file("a.lnk").c_str(), &bytes, 20), (unsigned long)ERROR_FILE_TOO_LARGE);
    EXPECT_TRUE(bytes.empty());
    EXPECT_EQ(Win32File_readWhole(dir.file("missing.lnk").c_str(), &bytes), (unsigned long)ERROR_FILE_NOT_FOUND);
}

// Also a name whose last character ends in the byte 0x5C in CP932 (表), which no search for the
// last separator in the bytes may take for one.
TEST(Win32FileIo, RewriteReplacesTheFileAndLeavesNothingBeside)
{
    for (const std::wstring& name : {std::wstring(L"a.lnk"), std::wstring(L"予定表")}) {
        TempFolder dir;
        const std::string path = dir.file(Win32Text_narrow(name));
        TempFolder::writeFile(path, kOld);
        TempFolder::setAttributes(path, FILE_ATTRIBUTE_HIDDEN);
        auto* data = reinterpret_cast<const uint8_t*>(kNew.data());
        ASSERT_EQ(Win32File_writeDurably(path.c_str(), data, kNew.size()), 0u) << path;
        EXPECT_EQ(TempFolder::readFile(path), kNew);
        EXPECT_EQ(dir.listing(), Win32Text_narrow(name));
        EXPECT_TRUE(TempFolder::attributes(path) & FILE_ATTRIBUTE_HIDDEN);
    }
}

TEST(Win32FileIo, ReadOnlyAndLockedFilesAreRefusedAndUntouched)
{
    TempFolder dir;
    auto* data = reinterpret_cast<const uint8_t*>(kNew.data());
    TempFolder::writeFile(dir.file("ro.lnk"), kOld);
    TempFolder::setAttributes(dir.file("ro.lnk"), FILE_ATTRIBUTE_READONLY);
    EXPECT_EQ(Win32File_writeDurably(dir.file("ro.lnk").c_str(), data, kNew.size()), (unsigned long)ERROR_ACCESS_DENIED);
    EXPECT_EQ(TempFolder::readFile(dir.file("ro.lnk")), kOld);

    TempFolder::writeFile(dir.file("held.lnk"), kOld);
    HANDLE other = CreateFileW(wpath(dir.file("held.lnk")).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(other, INVALID_HANDLE_VALUE);
    std::vector<uint8_t> bytes;
    EXPECT_EQ(Win32File_readWhole(dir.file("held.lnk").c_str(), &bytes), (unsigned long)ERROR_SHARING_VIOLATION);
    EXPECT_EQ(Win32File_writeDurably(dir.file("held.lnk").c_str(), data, kNew.size()),
              (unsigned long)ERROR_SHARING_VIOLATION);
    CloseHandle(other);
    EXPECT_EQ(TempFolder::readFile(dir.file("held.lnk")), kOld);
    EXPECT_EQ(dir.listing(), "held.lnk|ro.lnk");
}

TEST(Win32FileIo, HardLinkedShortcutIsRefusedAndLongNamesCanBeRewritten)
{
    TempFolder dir;
    auto* data = reinterpret_cast<const uint8_t*>(kNew.data());
    TempFolder::writeFile(dir.file("a.lnk"), kOld);
    ASSERT_TRUE(CreateHardLinkW(wpath(dir.file("b.lnk")).c_str(), wpath(dir.file("a.lnk")).c_str(), nullptr));
    EXPECT_EQ(Win32File_writeDurably(dir.file("a.lnk").c_str(), data, kNew.size()), (unsigned long)ERROR_TOO_MANY_LINKS);
    EXPECT_EQ(TempFolder::readFile(dir.file("b.lnk")), kOld);
    DeleteFileW(wpath(dir.file("b.lnk")).c_str());

    // A path of 259 bytes: no room for a temporary name made from it, room for our own.
    std::string longName(259 - dir.file("").size() - 4, 'n');
    longName += ".lnk";
    ASSERT_EQ(dir.file(longName).size(), 259u);
    TempFolder::writeFile(dir.file(longName), kOld);
    EXPECT_EQ(Win32File_writeDurably(dir.file(longName).c_str(), data, kNew.size()), 0u);
    EXPECT_EQ(TempFolder::readFile(dir.file(longName)), kNew);
    EXPECT_EQ(dir.listing(), "a.lnk|" + longName);
}

// A short name in a folder so deep that the shortcut's path is 259 bytes: our temporary name
// beside it is longer than the shortcut's own, and only the \\?\ form reaches it.
TEST(Win32FileIo, AShortNameInAFolderNearTheLimitIsRewrittenThroughTheLongForm)
{
    TempFolder dir;
    std::string deep = dir.path();
    while (deep.size() + 1 + 100 + 1 + 5 <= 259) {
        deep += "\\" + std::string(100, 'd');
        ASSERT_TRUE(TempFolder::makeFolder(deep)) << deep;
    }
    deep += "\\" + std::string(259 - deep.size() - 1 - 6, 'e');
    ASSERT_TRUE(TempFolder::makeFolder(deep)) << deep;
    const std::string shortcut = deep + "\\a.lnk";
    ASSERT_EQ(shortcut.size(), 259u);
    TempFolder::writeFile(shortcut, kOld);
    auto* data = reinterpret_cast<const uint8_t*>(kNew.data());
    EXPECT_EQ(Win32File_writeDurably(shortcut.c_str(), data, kNew.size()), 0u);
    EXPECT_EQ(TempFolder::readFile(shortcut), kNew);
    WIN32_FIND_DATAW found;
    HANDLE h = FindFirstFileW(Win32File_longForm(wpath(deep + "\\*")).c_str(), &found);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    std::vector<std::wstring> names;
    do
        if (std::wcscmp(found.cFileName, L".") != 0 && std::wcscmp(found.cFileName, L"..") != 0)
            names.push_back(found.cFileName);
    while (FindNextFileW(h, &found));
    FindClose(h);
    EXPECT_EQ(names, std::vector<std::wstring>{L"a.lnk"}); // nothing of ours left beside it
}

namespace {
// Another program's edits of a shortcut between our read and our rewrite.
void rewriteInPlace(const std::string& path, const std::string& bytes) { TempFolder::writeFile(path, bytes); }
// The same size and a later last write time: a time a second on, as a coarse clock could
// otherwise give the edit the time of the read.
void rewriteSameSize(const std::string& path, const std::string& bytes)
{
    TempFolder::writeFile(path, bytes);
    HANDLE h = CreateFileW(wpath(path).c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    FILETIME t;
    GetFileTime(h, nullptr, nullptr, &t);
    ULARGE_INTEGER later{{t.dwLowDateTime, t.dwHighDateTime}};
    later.QuadPart += 10000000;
    t = {later.LowPart, later.HighPart};
    SetFileTime(h, nullptr, nullptr, &t);
    CloseHandle(h);
}
void replaceByAnother(const std::string& path, const std::string& bytes)
{
    TempFolder::writeFile(path + ".new", bytes);
    MoveFileExW(wpath(path + ".new").c_str(), wpath(path).c_str(), MOVEFILE_REPLACE_EXISTING);
}
} // namespace

TEST(Win32FileIo, ShortcutChangedSinceItWasReadIsRefusedAndKeepsTheOtherEdit)
{
    const std::string theirs = std::string(kOld.size(), 't'), longer = kOld + "more";
    struct {
        const char* what;
        void (*change)(const std::string&, const std::string&);
        std::string bytes;
    } cases[] = {{"written in place", rewriteInPlace, longer},
                 {"written in place, same size", rewriteSameSize, theirs},
                 {"replaced by another file", replaceByAnother, theirs}};
    auto* data = reinterpret_cast<const uint8_t*>(kNew.data());
    for (const auto& c : cases) {
        TempFolder dir;
        const std::string path = dir.file("a.lnk");
        TempFolder::writeFile(path, kOld);
        std::vector<uint8_t> bytes;
        Win32File_Identity read;
        ASSERT_EQ(Win32File_readWhole(path.c_str(), &bytes, Win32File_DefaultReadCap, &read), 0u);
        c.change(path, c.bytes);
        ASSERT_EQ(TempFolder::readFile(path), c.bytes) << c.what;
        EXPECT_EQ(Win32File_writeDurably(path.c_str(), data, kNew.size(), &read), Win32File_ErrChanged) << c.what;
        EXPECT_EQ(TempFolder::readFile(path), c.bytes) << c.what;
        EXPECT_EQ(dir.listing(), "a.lnk") << c.what;
    }
    // Unchanged since the read: rewritten.
    TempFolder dir;
    TempFolder::writeFile(dir.file("a.lnk"), kOld);
    std::vector<uint8_t> bytes;
    Win32File_Identity read;
    ASSERT_EQ(Win32File_readWhole(dir.file("a.lnk").c_str(), &bytes, Win32File_DefaultReadCap, &read), 0u);
    EXPECT_EQ(Win32File_writeDurably(dir.file("a.lnk").c_str(), data, kNew.size(), &read), 0u);
    EXPECT_EQ(TempFolder::readFile(dir.file("a.lnk")), kNew);
}

namespace {
// Another program's edit in the last moment before our replace, and what it met (0: done).
enum OtherEdit { WriteIt, RenameOver, UnixRenameOver };
OtherEdit g_edit;
DWORD g_otherResult;

// A Linux program's rename over the file, which Wine's share modes do not stop: mv, started
// through Wine's support for Unix programs. False where there is no Wine to ask.
bool unixRenameOver(const std::string& path)
{
    using UnixName = char*(__stdcall*)(const wchar_t*);
    FARPROC found = GetProcAddress(GetModuleHandleW(L"kernel32"), "wine_get_unix_file_name");
    if (!found)
        return false;
    UnixName unixName;
    std::memcpy(&unixName, &found, sizeof unixName);
    TempFolder::writeFile(path + ".new", "theirs");
    std::string from = unixName(wpath(path + ".new").c_str()), to = unixName(wpath(path).c_str());
    std::wstring cmd = L"/bin/mv " + Win32Text_wide(("\"" + from + "\" \"" + to + "\"").c_str());
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi;
    if (!CreateProcessW(L"Z:\\bin\\mv", cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return false;
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    for (int i = 0; i < 500 && TempFolder::attributes(path + ".new") != INVALID_FILE_ATTRIBUTES; ++i)
        Sleep(10); // Wine's handle of a Unix program does not wait for its end
    return TempFolder::attributes(path + ".new") == INVALID_FILE_ATTRIBUTES;
}

void editInTheLastMoment(const wchar_t* path)
{
    const std::string p = Win32Text_narrow(path, std::wcslen(path));
    g_otherResult = ERROR_GEN_FAILURE;
    if (g_edit == WriteIt) {
        HANDLE h = CreateFileW(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, 0, nullptr);
        g_otherResult = h == INVALID_HANDLE_VALUE ? GetLastError() : 0;
        DWORD n = 0;
        if (h != INVALID_HANDLE_VALUE && WriteFile(h, "theirs", 6, &n, nullptr))
            SetEndOfFile(h);
        if (h != INVALID_HANDLE_VALUE)
            CloseHandle(h);
    } else if (g_edit == RenameOver) {
        TempFolder::writeFile(p + ".new", "theirs");
        g_otherResult = MoveFileExW(wpath(p + ".new").c_str(), path, MOVEFILE_REPLACE_EXISTING) ? 0 : GetLastError();
        DeleteFileW(wpath(p + ".new").c_str());
    } else if (unixRenameOver(p)) {
        g_otherResult = 0;
    }
}
} // namespace

// From the checks to the replace the old file is held with read and delete sharing only: a
// Windows program's write or rename over it is turned away, and what gets past the share modes
// (a Linux program's rename, under Wine) is seen by the last look before the replace. Either
// way exactly one of the two edits is made, and the other is told.
TEST(Win32FileIo, NoEditGetsLostInTheLastMomentBeforeTheReplace)
{
    auto* data = reinterpret_cast<const uint8_t*>(kNew.data());
    struct {
        OtherEdit edit;
        bool getsThrough;
    } cases[] = {{WriteIt, false}, {RenameOver, false}, {UnixRenameOver, true}};
    for (const auto& c : cases) {
        if (c.edit == UnixRenameOver && !Win32_runningUnderWine())
            continue; // no Linux program to start
        TempFolder dir;
        const std::string path = dir.file("a.lnk");
        TempFolder::writeFile(path, kOld);
        g_edit = c.edit;
        Win32File_setBeforeReplace(editInTheLastMoment);
        unsigned long ours = Win32File_writeDurably(path.c_str(), data, kNew.size());
        Win32File_setBeforeReplace(nullptr);
        EXPECT_EQ(g_otherResult == 0, c.getsThrough) << c.edit << ": " << g_otherResult;
        EXPECT_EQ(ours, c.getsThrough ? Win32File_ErrChanged : 0u) << c.edit;
        EXPECT_EQ(TempFolder::readFile(path), c.getsThrough ? "theirs" : kNew) << c.edit;
        EXPECT_EQ(dir.listing(), "a.lnk") << c.edit;
    }
}

namespace {
// A process of cmd.exe, ended (run to its end) or running (suspended until the caller ends it).
PROCESS_INFORMATION startCmd(bool suspended)
{
    wchar_t cmd[MAX_PATH + 20];
    GetSystemDirectoryW(cmd, MAX_PATH);
    std::wcscat(cmd, L"\\cmd.exe /c exit");
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessW(nullptr, cmd, nullptr, nullptr, FALSE, CREATE_NO_WINDOW | (suspended ? CREATE_SUSPENDED : 0),
                        nullptr, nullptr, &si, &pi))
        return pi;
    if (!suspended) {
        WaitForSingleObject(pi.hProcess, INFINITE);
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
    }
    return pi;
}

std::string tempName(DWORD pid, const char* rest)
{
    char name[64];
    std::snprintf(name, sizeof name, "~pm%lx%s", pid, rest);
    return name;
}

std::set<std::string> namesIn(const TempFolder& dir)
{
    std::set<std::string> names;
    const std::string listing = dir.listing();
    for (size_t at = 0; at <= listing.size();) {
        size_t bar = listing.find('|', at);
        if (bar == std::string::npos)
            bar = listing.size();
        names.insert(listing.substr(at, bar - at));
        at = bar + 1;
    }
    return names;
}
} // namespace

// What a killed run left is removed by the next rewrite in the folder; a file its writer still
// holds open, a file of a process that runs (another run of ours between its write and its
// replace, when it cannot hold its file) and every name not of our form stay.
TEST(Win32FileIo, ARewriteRemovesTheTemporaryFilesOfEndedRunsOnly)
{
    const DWORD ended = startCmd(false).dwProcessId;
    const PROCESS_INFORMATION running = startCmd(true);
    ASSERT_NE(ended, 0u);
    ASSERT_NE(running.dwProcessId, 0u);
    struct {
        std::string name;
        bool removed;
    } cases[] = {
        {tempName(ended, "-1.tmp"), true}, // a killed run's
        {tempName(ended, "-1f.tmp"), true},
        {tempName(GetCurrentProcessId(), "-ab.tmp"), true}, // this process's own: none outlives a rewrite
        {tempName(ended, "-2.tmp"), false},                 // held open by its writer
        {tempName(running.dwProcessId, "-1.tmp"), false},
        {tempName(ended, ".tmp"), false}, // not our form
        {tempName(ended, "-1.tmp.lnk"), false},
        {tempName(ended, "-x.tmp"), false},
        {"x" + tempName(ended, "-1.tmp"), false},
        {"~pm123456789-1.tmp", false},
    };
    TempFolder dir;
    std::set<std::string> kept = {"a.lnk"};
    for (const auto& c : cases) {
        TempFolder::writeFile(dir.file(c.name), kOld);
        if (!c.removed)
            kept.insert(c.name);
    }
    HANDLE writer = CreateFileW(wpath(dir.file(tempName(ended, "-2.tmp"))).c_str(), GENERIC_WRITE, 0, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    TempFolder::writeFile(dir.file("a.lnk"), kOld);
    auto* data = reinterpret_cast<const uint8_t*>(kNew.data());
    EXPECT_EQ(Win32File_writeDurably(dir.file("a.lnk").c_str(), data, kNew.size()), 0u);
    CloseHandle(writer);
    TerminateProcess(running.hProcess, 0);
    CloseHandle(running.hThread);
    CloseHandle(running.hProcess);
    EXPECT_EQ(namesIn(dir), kept);
    EXPECT_EQ(TempFolder::readFile(dir.file("a.lnk")), kNew);
}
