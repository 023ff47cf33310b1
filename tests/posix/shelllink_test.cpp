// Shortcut access end to end on the POSIX host: our codec behind the shell-link service, Windows
// paths through a temporary drive table, rewrites on disk.
#include "platform/posix/PosixShellLink.h"
#include "platform/posix/PosixNewShortcut.h"
#include "platform/posix/PosixTargetFacts.h"
#include "shell/WinXCodecShellLink.h"
#include "shell/WinXShortcut.h"
#include "tests/errors/Recorder.h"
#include "tests/posix/TempDrive.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <map>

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

// Reads started ahead during a listing go to their own shortcut, whatever order the loads come
// in: one queued but never loaded is passed over, one never queued is read on the spot, and one
// whose folder was typed in another case still finds its file through the mapping.
TEST_F(PosixShellLinkTest, ReadsAheadGoToTheirOwnShortcut)
{
    const int n = 60;
    auto path = [](const char* folder, int i) { return std::string("C:\\") + folder + "\\s" + std::to_string(i) + ".lnk"; };
    for (int i = 0; i < n; ++i) {
        drive.file("t/f" + std::to_string(i) + ".txt");
        makeShortcut("many/s" + std::to_string(i) + ".lnk", "C:\\t\\f" + std::to_string(i) + ".txt");
    }
    PosixShellLink_Seam everywhere;
    everywhere.readAheadEverywhere = true; // the test's disk is no file server
    PosixShellLink_setSeam(&everywhere);
    PosixShellLink_holdFolders(true);
    for (int i = 0; i < n; ++i)
        PosixShellLink_readAhead(path(i < n / 2 ? "many" : "MANY", i).c_str());
    std::vector<int> order = {1, 0, 3}; // 2 is passed over
    for (int i = 4; i < n; ++i)
        order.push_back(i);
    order.push_back(2);
    for (int i : order) {
        char target[WinX_PathCapacity];
        const std::string p = path(i < n / 2 ? "many" : "MANY", i);
        ASSERT_EQ(caughtCode([&] { WinX_readShortcutTarget(p.c_str(), target); }), 0) << p;
        EXPECT_EQ(std::string(target), "C:\\t\\f" + std::to_string(i) + ".txt") << p;
    }
    PosixShellLink_holdFolders(false);
    PosixShellLink_setSeam(nullptr);
}

namespace {
// Shortcuts in memory for the codec: what each path holds, and what was written.
struct MemoryHost final : WinX_CodecHost {
    std::map<std::string, std::vector<uint8_t>> files;
    int reads = 0;
    WinX_Status readShortcut(const std::string& path, std::vector<uint8_t>* bytes) override
    {
        ++reads;
        auto it = files.find(path);
        if (it == files.end())
            return WinX_NotFound;
        *bytes = it->second;
        return 0;
    }
    WinX_Status writeShortcut(const std::string& path, const std::vector<uint8_t>& bytes) override
    {
        files[path] = bytes;
        return 0;
    }
    Lnk_TargetFacts targetFacts(const std::string& target) override { return PosixTargetFacts_gather(target); }
    const Lnk_Environment* environment() override { return PosixShellLink_environment(); }
    void codecRefused(bool, const std::string& why) override { refused = why; }
    void readingAgain(bool again) override { lastAgain = again; }
    std::string refused;
    bool lastAgain = false;
};

std::vector<uint8_t> imageOf(const std::string& path, const std::string& target)
{
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(PosixNewShortcut_image(path, target, Lnk_NewStrings{}, &bytes).ok);
    return bytes;
}
} // namespace

// A load of the path loaded last keeps what it read only when it reads the same bytes again: a
// file changed in between is read afresh, and its rewrite is built from what is there now. Paths
// taken as bytes are refused exactly where their UTF-16 form would be.
TEST(CodecShellLinkTest, LoadAgainKeepsItsReadOnlyForTheSameBytes)
{
    TempDrive drive; // where the images' targets are
    for (const char* f : {"one/a.txt", "two/a.txt", "three/a.txt"})
        drive.file(f);
    MemoryHost host;
    WinX_CodecShellLink codec(host);
    host.files["C:\\a.lnk"] = imageOf("C:\\a.lnk", "C:\\one\\a.txt");
    void *link, *file;
    ASSERT_EQ(codec.createShellLink(&link), 0);
    ASSERT_EQ(codec.queryPersistFile(link, &file), 0);
    char target[260];
    auto loadAndGet = [&](const char* p) {
        target[0] = 0;
        const WinX_Status st = codec.loadBytePath(file, p, WinX_STGM_READ);
        return st ? st : codec.getPath(link, target, sizeof target, 0);
    };
    ASSERT_EQ(loadAndGet("C:\\a.lnk"), 0);
    EXPECT_STREQ(target, "C:\\one\\a.txt");
    host.files["C:\\a.lnk"] = imageOf("C:\\a.lnk", "C:\\two\\a.txt"); // another program's change
    ASSERT_EQ(loadAndGet("C:\\a.lnk"), 0);
    EXPECT_STREQ(target, "C:\\two\\a.txt");
    ASSERT_EQ(codec.setPath(link, "C:\\three\\a.txt"), 0);
    ASSERT_EQ(codec.saveBytePath(file, "C:\\a.lnk", false), 0) << host.refused;
    ASSERT_EQ(loadAndGet("C:\\a.lnk"), 0);
    EXPECT_STREQ(target, "C:\\three\\a.txt");
    ASSERT_EQ(loadAndGet("C:\\a.lnk"), 0); // the same bytes again
    EXPECT_STREQ(target, "C:\\three\\a.txt");

    const int reads = host.reads;
    EXPECT_EQ(codec.loadBytePath(file, "C:\\\xff.lnk", WinX_STGM_READ), WinX_NotFound); // no UTF-8
    EXPECT_EQ(codec.loadBytePath(file, ("C:\\" + std::string(300, 'x')).c_str(), WinX_STGM_READ), WinX_NotFound);
    EXPECT_EQ(codec.load(file, u"", WinX_STGM_READ), WinX_NotFound);
    EXPECT_EQ(host.reads, reads) << "a refused path reached the host";
    EXPECT_NE(codec.saveBytePath(file, "C:\\a.lnk", false), 0) << "saved what no load holds";
    codec.release(file);
    codec.release(link);
}

// A link object made after another was released is a new one, though the service may hand out
// the same memory again: nothing loaded, no target pending, and its first load of the path the
// other loaded last is a first read, not the rewrite's second one.
TEST(CodecShellLinkTest, ALinkMadeAfterAReleaseStartsAfresh)
{
    TempDrive drive;
    for (const char* f : {"one/a.txt", "two/a.txt"})
        drive.file(f);
    MemoryHost host;
    WinX_CodecShellLink codec(host);
    host.files["C:\\a.lnk"] = imageOf("C:\\a.lnk", "C:\\one\\a.txt");
    const std::vector<uint8_t> original = host.files["C:\\a.lnk"];
    char target[260];
    for (int round = 0; round < 2; ++round) {
        void* link;
        ASSERT_EQ(codec.createShellLink(&link), 0);
        EXPECT_EQ(codec.getPath(link, target, sizeof target, 0), WinX_E_FAIL) << round << ": loaded before any load";
        EXPECT_NE(codec.saveBytePath(link, "C:\\a.lnk", false), 0) << round << ": saved before any load";
        host.lastAgain = true;
        ASSERT_EQ(codec.loadBytePath(link, "C:\\a.lnk", WinX_STGM_READ), 0);
        EXPECT_FALSE(host.lastAgain) << round << ": a first load taken for a second read";
        ASSERT_EQ(codec.getPath(link, target, sizeof target, 0), 0);
        EXPECT_STREQ(target, "C:\\one\\a.txt");
        if (round == 0) { // left pending: the next object must not save it
            ASSERT_EQ(codec.setPath(link, "C:\\two\\a.txt"), 0);
        } else {
            ASSERT_EQ(codec.saveBytePath(link, "C:\\a.lnk", false), 0);
            EXPECT_EQ(host.files["C:\\a.lnk"], original) << "the released object's target was saved";
        }
        codec.release(link);
    }
}
