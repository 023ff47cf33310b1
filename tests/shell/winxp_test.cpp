// Shortcut access over a fake service: the calls and their order, what each failure raises,
// and that exactly what was acquired is released.
#include "shell/WinXShortcut.h"
#include "tests/errors/Recorder.h"
#include "tests/shell/FakeShellLink.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {
using Calls = std::vector<std::string>;

// Sets up two shortcuts with known targets in a fresh fake for each test, and installs that fake
// by address for as long as the test runs.
struct WinXTest : testing::Test {
    Framework fw;
    FakeShellLink service;
    void SetUp() override
    {
        WinX_setShellLinkService(&service);
        service.files[u"C:\\s\\a.lnk"] = "C:\\old\\a.txt";
        service.files[u"C:\\s\\b.lnk"] = "C:\\old\\b.txt";
    }
    void TearDown() override { WinX_setShellLinkService(nullptr); }

    // Runs f inside a guarded block and returns the code and body it raised (0 when none).
    template <class F>
    std::pair<int, std::string> caught(F f)
    {
        // A code of 0 that survives the call means f ran to its end without raising.
        std::pair<int, std::string> r{0, ""};
        TryStack_guardCatch(&Errors_tryStack, "t", 1, f, [&](Errors_Msg& m) { r = {m.code, m.body}; });
        return r;
    }
};
} // namespace

TEST_F(WinXTest, OneShotReadAcquiresReadsAndReleasesInOrder)
{
    char target[WinX_PathCapacity];
    EXPECT_EQ(caught([&] { WinX_readShortcutTarget("C:\\s\\a.lnk", target); }).first, 0);
    EXPECT_STREQ(target, "C:\\old\\a.txt");
    // Release runs in reverse: the persist-file (2) goes before the link (1) it was queried from,
    // and COM is closed last. The numbers after GetPath are the buffer's capacity and the flags.
    EXPECT_EQ(service.calls, (Calls{"CoInitialize", "CoCreateInstance", "QueryInterface", "Load", "GetPath 260 2",
                                    "Release 2", "Release 1", "CoUninitialize"}));
}

TEST_F(WinXTest, OneShotReadOfBadFileRaises998AndReleasesEverything)
{
    char target[WinX_PathCapacity];
    // broken.lnk is not in the table, so the failure comes at Load, when both handles are already
    // held and both must be released.
    auto r = caught([&] { WinX_readShortcutTarget("C:\\s\\broken.lnk", target); });
    EXPECT_EQ(r.first, 998);
    EXPECT_EQ(r.second, "C:\\s\\broken.lnk が開けません");
    EXPECT_EQ(service.held, 0);
    EXPECT_EQ(service.comDepth, 0);
    // The next read works normally.
    EXPECT_EQ(caught([&] { WinX_readShortcutTarget("C:\\s\\b.lnk", target); }).first, 0);
    EXPECT_STREQ(target, "C:\\old\\b.txt");
}

TEST_F(WinXTest, SetUpFailuresRaise102AndReleaseOnlyWhatWasAcquired)
{
    // afterFailure is the end of the call log. When the query fails the link already exists, so
    // "Release 1" comes before the COM close; when the create fails there is no handle to release.
    struct Case {
        bool failCreate, failQuery;
        Calls afterFailure;
    } cases[] = {
        {true, false, {"CoUninitialize"}},
        {false, true, {"Release 1", "CoUninitialize"}},
    };
    for (const auto& c : cases) {
        service.calls.clear();
        // Both switches are assigned on every pass, so the first case's failCreate does not carry
        // over into the second.
        service.failCreate = c.failCreate;
        service.failQuery = c.failQuery;
        char target[WinX_PathCapacity];
        auto r = caught([&] { WinX_readShortcutTarget("C:\\s\\a.lnk", target); });
        EXPECT_EQ(r.first, 102);
        EXPECT_EQ(r.second, "error");
        // Only the tail is compared: for the failed query, the last two of five calls.
        EXPECT_EQ(Calls(service.calls.end() - c.afterFailure.size(), service.calls.end()), c.afterFailure);

        // The link object stops where the raise came, and its close releases just that.
        WinX_ShortcutLink link;
        // Garbage bytes make the open set every field that the close looks at; a handle left at
        // 0xAA would show up as an extra Release in the log.
        std::memset(&link, 0xAA, sizeof link);
        service.calls.clear();
        EXPECT_EQ(caught([&] { WinX_openShortcutLink(&link); }).first, 102);
        WinX_closeShortcutLink(&link);
        EXPECT_EQ(Calls(service.calls.end() - c.afterFailure.size(), service.calls.end()), c.afterFailure);
        EXPECT_EQ(service.held, 0);
        EXPECT_EQ(service.comDepth, 0);
    }
}

TEST_F(WinXTest, LinkObjectServesGetsAndSetsAndStaysUsableAfterRaise)
{
    WinX_ShortcutLink link;
    WinX_openShortcutLink(&link);
    char target[WinX_PathCapacity];

    // A failed load must not spoil the open link: the next get uses the same object without
    // reopening it.
    auto r = caught([&] { WinX_getShortcutTarget(&link, "C:\\s\\none.lnk", target); });
    EXPECT_EQ(r.first, 998);
    EXPECT_EQ(caught([&] { WinX_getShortcutTarget(&link, "C:\\s\\a.lnk", target); }).first, 0);
    EXPECT_STREQ(target, "C:\\old\\a.txt");

    service.calls.clear();
    EXPECT_EQ(caught([&] { WinX_setShortcutTarget(&link, "C:\\s\\a.lnk", "D:\\new\\a.txt"); }).first, 0);
    // A plain "Save" shows that the remember argument was false.
    EXPECT_EQ(service.calls, (Calls{"Load", "SetPath", "Save"}));
    // This get loads from the table again, so it sees the new target only if the save stored it.
    EXPECT_EQ(caught([&] { WinX_getShortcutTarget(&link, "C:\\s\\a.lnk", target); }).first, 0);
    EXPECT_STREQ(target, "D:\\new\\a.txt");

    // SetPath has already changed the pending target when Save fails, so the check on files shows
    // that the stored shortcut kept its old one.
    service.failSave = true;
    r = caught([&] { WinX_setShortcutTarget(&link, "C:\\s\\b.lnk", "D:\\new\\b.txt"); });
    EXPECT_EQ(r.first, 998);
    EXPECT_EQ(r.second, "C:\\s\\b.lnk が開けません");
    EXPECT_EQ(service.files[u"C:\\s\\b.lnk"], "C:\\old\\b.txt");

    service.calls.clear();
    WinX_closeShortcutLink(&link);
    EXPECT_EQ(service.calls, (Calls{"Release 2", "Release 1", "CoUninitialize"}));
    EXPECT_EQ(service.held, 0);
}

TEST_F(WinXTest, LongestPathConvertsWholly)
{
    // A 259-byte path of three-byte characters: each character is one UTF-16 unit.
    std::string path = "C:\\";
    // Sizes go up by 3 from 3 and stop at 252, which is 83 characters after the drive. The
    // six-byte name makes 258, and the resize adds one more k to reach 259.
    while (path.size() + 3 + 6 <= 259)
        path += "表";
    path += "\\x.lnk";
    path.resize(259, 'k');
    char16_t wide[WinX_PathCapacity];
    ASSERT_GT(CodePage_toUtf16(path.c_str(), wide, WinX_PathCapacity), 0);
    // The key is the full converted path, so a reader that cut the path short would not find the
    // entry.
    service.files[wide] = "C:\\t";
    char target[WinX_PathCapacity];
    EXPECT_EQ(caught([&] { WinX_readShortcutTarget(path.c_str(), target); }).first, 0);
    EXPECT_STREQ(target, "C:\\t");
}
