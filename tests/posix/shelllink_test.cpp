// Shortcut access end to end on the POSIX host: our codec behind the shell-link service, Windows
// paths through a temporary drive table, rewrites on disk.
#include "platform/posix/PosixShellLink.h"
#include "platform/posix/PosixNewShortcut.h"
#include "shell/WINX-P.h"
#include "tests/errors/Recorder.h"
#include "tests/posix/TempDrive.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <iterator>

namespace {

struct PosixShellLinkTest : testing::Test {
    Framework fw;
    TempDrive drive;
    void SetUp() override { WinX_setShellLinkService(PosixShellLink_service()); }
    void TearDown() override { WinX_setShellLinkService(nullptr); }

    // Writes a shortcut at C:\<rel> pointing to target.
    void makeShortcut(const std::string& rel, const std::string& target)
    {
        std::vector<uint8_t> bytes;
        Lnk_NewStrings strings;
        strings.description = u"demo link";
        strings.arguments = u"--flag";
        Lnk_Status st = PosixNewShortcut_image("C:\\" + rel, target, strings, &bytes);
        ASSERT_TRUE(st.ok) << st.message;
        auto host = drive.c / std::filesystem::path(rel);
        std::filesystem::create_directories(host.parent_path());
        std::ofstream(host, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }

    template <class F>
    int caughtCode(F f)
    {
        int code = 0;
        TryStack_guardCatch(&Errors_tryStack, "t", 1, f, [&](Errors_Msg& m) { code = m.code; });
        return code;
    }
};
} // namespace

TEST_F(PosixShellLinkTest, ReadRewriteAndReadBack)
{
    drive.file("old/app/a.txt");
    drive.file("new/app/a.txt");
    makeShortcut("links/a.lnk", "C:\\old\\app\\a.txt");

    char target[WinX_PathCapacity];
    ASSERT_EQ(caughtCode([&] { WinX_readShortcutTarget("C:\\links\\a.lnk", target); }), 0);
    EXPECT_STREQ(target, "C:\\old\\app\\a.txt");

    WinX_ShortcutLink link;
    WinX_openShortcutLink(&link);
    EXPECT_EQ(caughtCode([&] { WinX_setShortcutTarget(&link, "c:/LINKS/A.LNK", "C:\\new\\app\\a.txt"); }), 0);
    EXPECT_EQ(caughtCode([&] { WinX_getShortcutTarget(&link, "C:\\links\\a.lnk", target); }), 0);
    EXPECT_STREQ(target, "C:\\new\\app\\a.txt");
    WinX_closeShortcutLink(&link);
}

TEST_F(PosixShellLinkTest, UnopenableShortcutsRaise998AndStayByteIdentical)
{
    drive.file("old/a.txt");
    drive.file("new/a.txt");
    makeShortcut("ro.lnk", "C:\\old\\a.txt");
    chmod((drive.c / "ro.lnk").c_str(), 0444);
    drive.file("bad.lnk", "not a shortcut at all");
    std::string before = slurp(drive.c / "ro.lnk");

    WinX_ShortcutLink link;
    WinX_openShortcutLink(&link);
    char target[WinX_PathCapacity];
    EXPECT_EQ(caughtCode([&] { WinX_getShortcutTarget(&link, "C:\\ro.lnk", target); }), 0);
    EXPECT_EQ(caughtCode([&] { WinX_setShortcutTarget(&link, "C:\\ro.lnk", "C:\\new\\a.txt"); }), 998);
    EXPECT_EQ(caughtCode([&] { WinX_getShortcutTarget(&link, "C:\\bad.lnk", target); }), 998);
    EXPECT_EQ(caughtCode([&] { WinX_getShortcutTarget(&link, "C:\\missing.lnk", target); }), 998);
    EXPECT_EQ(caughtCode([&] { WinX_getShortcutTarget(&link, "Q:\\nowhere.lnk", target); }), 998);
    WinX_closeShortcutLink(&link);
    EXPECT_EQ(slurp(drive.c / "ro.lnk"), before);
}

// A fix matches a shortcut's target on one read and rewrites it after a second: a shortcut that
// another program (or another run) replaced between the two is refused as changed and keeps
// what that program wrote; one that was only read again in between, by a listing, is not.
TEST_F(PosixShellLinkTest, RewriteMustFindTheFileItsTargetWasMatchedOn)
{
    drive.file("old/a.txt");
    drive.file("new/a.txt");
    makeShortcut("links/a.lnk", "C:\\old\\a.txt");
    makeShortcut("links/theirs.lnk", "C:\\old\\a.txt");
    char target[WinX_PathCapacity];
    WinX_ShortcutLink link;
    WinX_openShortcutLink(&link);
    EXPECT_EQ(caughtCode([&] { WinX_getShortcutTarget(&link, "C:\\links\\a.lnk", target); }), 0);
    std::filesystem::rename(drive.c / "links/theirs.lnk", drive.c / "links/a.lnk");
    std::string theirs = slurp(drive.c / "links/a.lnk");
    PosixShellLink_takeLastStatus();
    EXPECT_EQ(caughtCode([&] { WinX_setShortcutTarget(&link, "C:\\links\\a.lnk", "C:\\new\\a.txt"); }), 998);
    EXPECT_EQ(PosixShellLink_takeLastStatus().reason, PosixFile_Changed);
    EXPECT_EQ(slurp(drive.c / "links/a.lnk"), theirs);

    // Listed, changed by another program, listed again: the fix works on what it then reads.
    ASSERT_EQ(caughtCode([&] { WinX_readShortcutTarget("C:\\links\\a.lnk", target); }), 0);
    makeShortcut("links/a.lnk", "C:\\old\\a.txt");
    ASSERT_EQ(caughtCode([&] { WinX_readShortcutTarget("C:\\links\\a.lnk", target); }), 0);
    EXPECT_EQ(caughtCode([&] { WinX_getShortcutTarget(&link, "C:\\links\\a.lnk", target); }), 0);
    EXPECT_EQ(caughtCode([&] { WinX_setShortcutTarget(&link, "C:\\links\\a.lnk", "C:\\new\\a.txt"); }), 0);
    WinX_closeShortcutLink(&link);
}
