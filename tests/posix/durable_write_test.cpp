// The durable rewrite on real temporary folders: each step that can fail made to fail in turn
// through the write steps, the order of flush, metadata and rename watched, the metadata a file
// must keep (owner, mode bits, xattrs and ACLs) compared before and after, the refusals of the
// checks, the temporary files a dead run leaves, and another program changing the file between
// our read and our rename. Tests that need root, or a file system with extended attributes,
// say so and skip elsewhere.
#include "platform/posix/PosixFileRewrite.h"
#include "platform/posix/PosixFileRead.h"
#include "platform/posix/PosixFileTemp.h"
#include "platform/posix/PosixFileCachedStat.h"
#include "platform/posix/PosixFileWriteSteps.h"
#include "tests/posix/OtherUser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <utility>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
// A path that cannot be opened reads as an empty string, not as an error, so comparing with
// non-empty bytes also catches a file that has gone missing.
std::string slurpFile(const std::string& p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Truncates and writes in place, so an existing file keeps its inode. The stream is a temporary
// and closes at the end of the statement, so the next call already sees the bytes.
void put(const std::string& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

// Every extended attribute of a file, name to value.
std::map<std::string, std::string> attrs(const std::string& p)
{
    std::map<std::string, std::string> out;
    char names[4096];
    ssize_t n = llistxattr(p.c_str(), names, sizeof names);
    // The list is a run of names, each ended by a zero byte. For "user.a" and "user.bc" n is 15
    // and the loop stops at 0 and 7. A failing call gives -1, so the loop is not entered and the
    // map stays empty.
    for (ssize_t at = 0; at < n; at += ssize_t(std::strlen(names + at)) + 1) {
        char value[4096];
        ssize_t v = lgetxattr(p.c_str(), names + at, value, sizeof value);
        out[names + at] = std::string(value, size_t(v > 0 ? v : 0));
    }
    return out;
}

// Tries a real set on a scratch file, because support depends on the file system. The probe is
// removed again so that it does not show up in a later names().
bool xattrsWork(const std::string& dir)
{
    std::string probe = dir + "/probe";
    put(probe, "");
    bool ok = setxattr(probe.c_str(), "user.pm-probe", "1", 1, 0) == 0;
    unlink(probe.c_str());
    return ok;
}

// Gives each test a fresh folder holding one file, a.lnk with oldBytes. Tests judge a rewrite by
// its status, by the file's bytes and by what names() finds left in the folder.
struct DurableWriteTest : testing::Test {
    std::string dir, file;
    const std::string oldBytes = "old shortcut bytes", newBytes = "new bytes";

    void SetUp() override
    {
        char tmpl[] = "/tmp/pm-durable-XXXXXX";
        dir = mkdtemp(tmpl);
        file = dir + "/a.lnk";
        put(file, oldBytes);
    }
    void TearDown() override
    {
        // Runs also when an ASSERT ended the test early, so a table of steps installed by one test
        // does not stay in force for the next.
        PosixFile_setWriteSteps(nullptr);
        // An immutable file cannot be unlinked, even by root, and remove_all would then throw. The
        // command's failure is ignored, since in most tests there is no flag to clear.
        std::system(("chattr -i '" + file + "' 2>/dev/null").c_str());
        fs::remove_all(dir);
    }
    // Passes no identity of an earlier read. Tests about a change since the read call
    // PosixFile_writeDurably themselves with one.
    PosixFile_Status rewrite(const std::string& path)
    {
        return PosixFile_writeDurably(path.c_str(), reinterpret_cast<const uint8_t*>(newBytes.data()), newBytes.size());
    }
    // Sorted because a directory iterator has no fixed order. Dot files are listed too, so a
    // leftover temporary file makes a comparison fail.
    std::vector<std::string> names() const
    {
        std::vector<std::string> out;
        for (auto& e : fs::directory_iterator(dir))
            out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }
};

// Which step fails, and how, for the fault table; a test installs one at a time.
const char* g_failing = "";
int g_errno = 0;
bool failing(const char* step)
{
    if (std::strcmp(g_failing, step) != 0)
        return false;
    errno = g_errno;
    return true;
}
const PosixFile_WriteSteps g_faulty = {
    [](int fd, const void* d, size_t n) -> ssize_t { return failing("write") ? -1 : ::write(fd, d, n); },
    [](int fd) { return failing("fsync") ? -1 : ::fsync(fd); },
    [](int fd, uid_t u, gid_t g) { return failing("fchown") ? -1 : ::fchown(fd, u, g); },
    [](int fd, const char* n, const void* v, size_t s, int f) { return failing("fsetxattr") ? -1 : ::fsetxattr(fd, n, v, s, f); },
    [](int dir, const char* name, struct stat* st) {
        int r = ::fstatat(dir, name, st, 0);
        if (std::strcmp(g_failing, "recheck") == 0)
            ++st->st_ctim.tv_nsec; // as if another program had touched the file
        return r;
    },
    [](int dir, const char* from, const char* to) { return failing("rename") ? -1 : ::renameat(dir, from, dir, to); },
    ::syncfs,
    ::fremovexattr,
    ::close,
    [](int dir, const char* name) { return ::unlinkat(dir, name, 0); },
};
} // namespace

TEST_F(DurableWriteTest, EachFailingStepLeavesTheOldFileAndNoTemporaryFile)
{
    // A foreign owner and an attribute give the rewrite something to carry over, without which the
    // fchown and fsetxattr rows would prove little.
    if (geteuid() != 0 || !xattrsWork(dir))
        GTEST_SKIP() << "needs root (to give the file another owner) and extended attributes on /tmp";
    ASSERT_EQ(chown(file.c_str(), 1234, 2345), 0);
    ASSERT_EQ(setxattr(file.c_str(), "user.DOSATTRIB", "0x20", 4, 0), 0);
    // Each row names the step, the errno it reports and the reason expected. With "write" and
    // ENOSPC the write step returns -1, the rewrite must answer PosixFile_DiskFull, and the folder
    // must still hold just a.lnk with its old bytes.
    struct {
        const char* step;
        int err;
        PosixFile_Reason reason;
    } faults[] = {
        {"write", ENOSPC, PosixFile_DiskFull},       {"fsync", EIO, PosixFile_IoError},
        {"fchown", EPERM, PosixFile_OwnerNotKept},   {"fsetxattr", ENOTSUP, PosixFile_AttrNotKept},
        {"recheck", 0, PosixFile_Changed},           {"rename", EROFS, PosixFile_ReadOnly},
    };
    PosixFile_setWriteSteps(&g_faulty);
    for (const auto& f : faults) {
        g_failing = f.step;
        g_errno = f.err;
        PosixFile_Status st = rewrite(file);
        EXPECT_NE(st.result, PosixFile_Ok) << f.step;
        EXPECT_EQ(st.reason, f.reason) << f.step << ": " << st.message;
        EXPECT_EQ(slurpFile(file), oldBytes) << f.step;
        EXPECT_EQ(names(), std::vector<std::string>{"a.lnk"}) << f.step;
    }
    // With no step failing, the same table lets the rewrite through. This shows that the refusals
    // came from the injected faults and that none of them left something behind that blocks a
    // later rewrite.
    g_failing = "";
    EXPECT_EQ(rewrite(file).result, PosixFile_Ok);
    EXPECT_EQ(slurpFile(file), newBytes);
}

namespace {
// Watches the steps: the new file must be flushed after its last write, and carry the old
// file's owner, mode and attributes, by the time it is renamed over the old one.
struct Watch {
    ino_t flushed = 0;
    bool writtenSinceFlush = false;
    bool renamedFlushed = false, renamedWithMetadata = false, renamedMarked = false;
    struct stat old = {};
    std::map<std::string, std::string> oldAttrs;
} g_watch;

const PosixFile_WriteSteps g_watching = {
    [](int fd, const void* d, size_t n) -> ssize_t {
        g_watch.writtenSinceFlush = true;
        return ::write(fd, d, n);
    },
    [](int fd) {
        struct stat st;
        // Folders are flushed through this step as well. Recording one would overwrite the new
        // file's inode and clear the written mark without the file having been flushed.
        if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
            g_watch.flushed = st.st_ino;
            g_watch.writtenSinceFlush = false;
        }
        return ::fsync(fd);
    },
    ::fchown,
    ::fsetxattr,
    [](int dir, const char* name, struct stat* st) { return ::fstatat(dir, name, st, 0); },
    [](int dir, const char* from, const char* to) {
        struct stat st;
        ::fstatat(dir, from, &st, 0);
        g_watch.renamedFlushed = st.st_ino == g_watch.flushed && !g_watch.writtenSinceFlush;
        auto now = attrs("/proc/self/fd/" + std::to_string(dir) + "/" + from);
        g_watch.renamedMarked = now.erase(PosixFile_TempMark) == 1; // ours until the rename
        g_watch.renamedWithMetadata = st.st_uid == g_watch.old.st_uid && st.st_gid == g_watch.old.st_gid &&
                                      (st.st_mode & 07777) == (g_watch.old.st_mode & 07777) && now == g_watch.oldAttrs;
        return ::renameat(dir, from, dir, to);
    },
    ::syncfs,
    ::fremovexattr,
    ::close,
    [](int dir, const char* name) { return ::unlinkat(dir, name, 0); },
};
} // namespace

TEST_F(DurableWriteTest, NewFileIsFlushedAndCarriesTheMetadataBeforeTheRename)
{
    chmod(file.c_str(), 0640);
    if (xattrsWork(dir))
        setxattr(file.c_str(), "user.DOSATTRIB", "0x20", 4, 0); // 0x21 is read-only, which refuses
    g_watch = {};
    stat(file.c_str(), &g_watch.old);
    g_watch.oldAttrs = attrs(file);
    PosixFile_setWriteSteps(&g_watching);
    ASSERT_EQ(rewrite(file).result, PosixFile_Ok);
    EXPECT_TRUE(g_watch.renamedFlushed) << "renamed before its last write was flushed";
    EXPECT_TRUE(g_watch.renamedWithMetadata) << "renamed before it had the old file's owner, mode and attributes";
    if (xattrsWork(dir)) {
        EXPECT_TRUE(g_watch.renamedMarked) << "the image beside lost our mark before its rename";
        EXPECT_EQ(attrs(file).count(PosixFile_TempMark), 0u) << "the shortcut kept our mark";
    }
}

TEST_F(DurableWriteTest, OwnerModeAttributesAndAclsAreKeptAndTheTimeIsTheFixTime)
{
    if (!xattrsWork(dir))
        GTEST_SKIP() << "the file system of /tmp has no extended attributes";
    bool root = geteuid() == 0;
    // Changing the owner and writing a security attribute both need privileges, so an ordinary
    // user's run checks the rest. The value contains a zero byte, hence the explicit length.
    if (root) {
        ASSERT_EQ(chown(file.c_str(), 1234, 2345), 0);
        ASSERT_EQ(setxattr(file.c_str(), "security.NTACL", "\x01\x02\x00\x03", 4, 0), 0);
    }
    // The mode is set after the owner because a chown can clear the set-id bits that 06754 adds
    // for root.
    ASSERT_EQ(chmod(file.c_str(), root ? 06754 : 0754), 0);
    ASSERT_EQ(setxattr(file.c_str(), "user.DOSATTRIB", "0x22", 4, 0), 0);
    if (std::system(("setfacl -m u:1000:rw- '" + file + "' 2>/dev/null").c_str()) != 0)
        GTEST_SKIP() << "setfacl (package acl) is not installed or /tmp has no ACLs";
    // A default ACL on the folder gives every new file an ACL; a file without one must stay so.
    std::string plain = dir + "/plain.lnk";
    // Must be created before the folder gets its default ACL below, or this file would have an ACL
    // from the start.
    put(plain, oldBytes);
    // Each name takes 44 or 45 bytes with its ending zero, 1340 in total for the thirty, which
    // still fits the 4096 that attrs() asks with.
    for (int i = 0; i < 30; ++i) // names longer than the first ask's room
        ASSERT_EQ(setxattr(plain.c_str(), ("user.long-attribute-name-to-fill-the-list-" + std::to_string(i)).c_str(), "v", 1, 0), 0);
    ASSERT_EQ(std::system(("setfacl -d -m u:1001:r-- '" + dir + "'").c_str()), 0);
    struct stat before, beforePlain, after;
    ASSERT_EQ(stat(file.c_str(), &before), 0);
    ASSERT_EQ(stat(plain.c_str(), &beforePlain), 0);
    auto attrsBefore = attrs(file), plainBefore = attrs(plain);
    // Confirms the starting point: one file with an ACL and one without. Otherwise the comparisons
    // after the rewrite could pass without testing either case.
    ASSERT_TRUE(attrsBefore.count("system.posix_acl_access"));
    ASSERT_FALSE(plainBefore.count("system.posix_acl_access"));
    // Moves the clock into a later whole second, so that an old time carried over is noticed. A
    // file written at 100.9 is rewritten at 101.9 or later: fixTime is at least 101, and a kept
    // time of 100 fails.
    sleep(1);
    time_t fixTime = time(nullptr);

    for (const std::string& p : {file, plain}) {
        PosixFile_Status st = rewrite(p);
        ASSERT_EQ(st.result, PosixFile_Ok) << p << ": " << st.message;
    }
    ASSERT_EQ(stat(file.c_str(), &after), 0);
    EXPECT_EQ(slurpFile(file), newBytes);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
    EXPECT_GE(after.st_mtime, fixTime);
    EXPECT_EQ(attrs(file), attrsBefore);
    EXPECT_EQ(attrs(plain), plainBefore);
    ASSERT_EQ(stat(plain.c_str(), &after), 0);
    EXPECT_EQ(after.st_mode, beforePlain.st_mode);
}

TEST_F(DurableWriteTest, ChecksRefuseWithTheirReasonAndTouchNothing)
{
    std::string fifo = dir + "/fifo.lnk", linked = dir + "/b.lnk", other = dir + "/c.lnk", ro = dir + "/ro.lnk";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    put(linked, oldBytes);
    // A second name raises the link count to 2. Replacing one name by a rename would leave the
    // other on the old bytes.
    ASSERT_EQ(link(linked.c_str(), (dir + "/b-too.lnk").c_str()), 0);
    put(ro, oldBytes);
    // Root is expected to be refused here too, although root could open such a file for writing,
    // so the refusal cannot rest on a failed open alone.
    chmod(ro.c_str(), 0444);
    struct {
        std::string path;
        PosixFile_Reason reason;
    } cases[] = {{fifo, PosixFile_NotRegular}, {linked, PosixFile_HardLinked}, {ro, PosixFile_ReadOnly}, {dir, PosixFile_NotRegular}};
    for (const auto& c : cases) {
        {
            // The inner block ends this rewrite's life before the complete rewrite of the same
            // path starts, so the two do not overlap.
            PosixFile_Rewrite rw; // the dry run's step
            PosixFile_Status st = PosixFile_prepareRewrite(c.path.c_str(), nullptr, &rw);
            EXPECT_EQ(st.result, PosixFile_Refused) << c.path;
            EXPECT_EQ(st.reason, c.reason) << c.path << ": " << st.message;
        }
        EXPECT_EQ(rewrite(c.path).reason, c.reason) << c.path;
    }
    std::vector<uint8_t> got;
    // A plain open of a FIFO for reading waits for a writer, and this test has none, so a blocking
    // open would hang here.
    EXPECT_EQ(PosixFile_readWhole(fifo.c_str(), &got).reason, PosixFile_NotRegular); // and does not wait
    EXPECT_EQ(slurpFile(linked), oldBytes);
    EXPECT_EQ(slurpFile(ro), oldBytes);

    // Setting the flag needs root and a file system that supports it, so this part runs just when
    // the command succeeded.
    if (geteuid() == 0 && std::system(("chattr +i '" + file + "' 2>/dev/null").c_str()) == 0) {
        EXPECT_EQ(rewrite(file).reason, PosixFile_Immutable);
        std::system(("chattr -i '" + file + "'").c_str());
        EXPECT_EQ(slurpFile(file), oldBytes);
    }
    // "b-too.lnk" sorts before "b.lnk" because '-' comes before '.' in ASCII. No refused rewrite
    // has added a name.
    EXPECT_EQ(names(), (std::vector<std::string>{"a.lnk", "b-too.lnk", "b.lnk", "fifo.lnk", "ro.lnk"}));
}

TEST_F(DurableWriteTest, AnotherProgramsChangeAfterOurReadIsNotOverwritten)
{
    std::vector<uint8_t> read;
    PosixFile_Identity identity;
    // The identity ties the bytes read to the file they came from. Handing it to the write lets a
    // different file under the same path be noticed.
    ASSERT_EQ(PosixFile_readWhole(file.c_str(), &read, PosixFile_DefaultReadCap, &identity).result, PosixFile_Ok);
    // Between our read and our write: a program that replaces the file by rename, as editors do.
    put(dir + "/edited", "their edit");
    ASSERT_EQ(rename((dir + "/edited").c_str(), file.c_str()), 0);
    PosixFile_Status st = PosixFile_writeDurably(file.c_str(), reinterpret_cast<const uint8_t*>(newBytes.data()),
                                                 newBytes.size(), &identity);
    EXPECT_EQ(st.reason, PosixFile_Changed) << st.message;
    EXPECT_EQ(slurpFile(file), "their edit");

    // Between our read and our write: a FIFO in its place. Never waited on, never written.
    ASSERT_EQ(PosixFile_readWhole(file.c_str(), &read, PosixFile_DefaultReadCap, &identity).result, PosixFile_Ok);
    ASSERT_EQ(mkfifo((dir + "/fifo").c_str(), 0644), 0);
    ASSERT_EQ(rename((dir + "/fifo").c_str(), file.c_str()), 0);
    st = PosixFile_writeDurably(file.c_str(), reinterpret_cast<const uint8_t*>(newBytes.data()), newBytes.size(),
                                &identity);
    EXPECT_EQ(st.reason, PosixFile_NotRegular) << st.message;
    struct stat fifo;
    EXPECT_TRUE(lstat(file.c_str(), &fifo) == 0 && S_ISFIFO(fifo.st_mode));
    // Written under another name and renamed into place, since opening the FIFO itself for writing
    // would wait for a reader.
    put(dir + "/edited", "their edit");
    ASSERT_EQ(rename((dir + "/edited").c_str(), file.c_str()), 0);

    // Between our checks and our rename: one that writes in place and ignores our lock.
    ASSERT_EQ(PosixFile_readWhole(file.c_str(), &read, PosixFile_DefaultReadCap, &identity).result, PosixFile_Ok);
    PosixFile_Rewrite rw;
    // Preparing and committing separately opens the gap in which the next line changes the file.
    ASSERT_EQ(PosixFile_prepareRewrite(file.c_str(), &identity, &rw).result, PosixFile_Ok);
    // Appending keeps the inode, so the change has to be noticed by something else, such as size
    // or times.
    std::ofstream(file, std::ios::binary | std::ios::app) << " and more";
    st = PosixFile_commitRewrite(&rw, reinterpret_cast<const uint8_t*>(newBytes.data()), newBytes.size());
    EXPECT_EQ(st.reason, PosixFile_Changed) << st.message;
    EXPECT_EQ(slurpFile(file), "their edit and more");
    // rw is still alive here, so the refusal itself must have cleaned up, not the destructor.
    EXPECT_EQ(names(), std::vector<std::string>{"a.lnk"});
}

TEST_F(DurableWriteTest, AFolderReplacedDuringARunLeadsOnlyToTheFileRead)
{
    const std::string sub = dir + "/sub", moved = dir + "/sub-moved", inSub = sub + "/a.lnk";
    ASSERT_EQ(mkdir(sub.c_str(), 0755), 0);
    put(inSub, oldBytes);
    std::vector<uint8_t> read;
    PosixFile_Identity identity;
    ASSERT_EQ(PosixFile_readWhole(inSub.c_str(), &read, PosixFile_DefaultReadCap, &identity).result, PosixFile_Ok);
    const auto bytes = reinterpret_cast<const uint8_t*>(newBytes.data());
    ASSERT_EQ(PosixFile_writeDurably(inSub.c_str(), bytes, newBytes.size(), &identity).result, PosixFile_Ok);
    // The run holds the folder now; another program moves it away and puts a new one in its place.
    ASSERT_EQ(rename(sub.c_str(), moved.c_str()), 0);
    ASSERT_EQ(mkdir(sub.c_str(), 0755), 0);
    put(inSub, "theirs");
    // This identity belongs to the file in the new folder, while the folder held from the first
    // write contains another a.lnk. The write must notice the mismatch instead of putting an image
    // made from "theirs" over the moved file.
    ASSERT_EQ(PosixFile_readWhole(inSub.c_str(), &read, PosixFile_DefaultReadCap, &identity).result, PosixFile_Ok);
    const std::string fromTheirs = "an image made from theirs";
    EXPECT_EQ(PosixFile_writeDurably(inSub.c_str(), reinterpret_cast<const uint8_t*>(fromTheirs.data()),
                                     fromTheirs.size(), &identity).reason, PosixFile_Changed);
    EXPECT_EQ(slurpFile(inSub), "theirs");
    // The moved file still has the first rewrite's bytes, so the refused write reached neither
    // folder.
    EXPECT_EQ(slurpFile(moved + "/a.lnk"), newBytes);
    EXPECT_EQ(std::distance(fs::directory_iterator(sub), fs::directory_iterator()), 1); // nothing beside it
}

TEST_F(DurableWriteTest, TheCachedStatIsTheStatOfAFileAFolderAndALink)
{
    ASSERT_EQ(symlink("a.lnk", (dir + "/link").c_str()), 0);
    // "." asks for the folder itself through its own descriptor. The link is asked for without
    // following it, so both calls must describe the link and not a.lnk.
    for (const char* name : {"a.lnk", ".", "link"}) {
        struct stat want, got;
        ASSERT_EQ(fstatat(AT_FDCWD, (dir + "/" + name).c_str(), &want, AT_SYMLINK_NOFOLLOW), 0);
        // An O_PATH descriptor cannot read the folder but is enough as the starting point of a
        // lookup.
        const int folder = open(dir.c_str(), O_PATH | O_DIRECTORY);
        ASSERT_EQ(PosixFile_cachedStatAt(folder, name, AT_SYMLINK_NOFOLLOW, &got), 0) << name;
        close(folder);
        EXPECT_TRUE(PosixFile_sameIdentity(PosixFile_identityOf(got), PosixFile_identityOf(want))) << name;
        EXPECT_EQ(got.st_mode, want.st_mode) << name;
        EXPECT_EQ(got.st_nlink, want.st_nlink) << name;
        EXPECT_EQ(got.st_uid, want.st_uid) << name;
        EXPECT_EQ(got.st_gid, want.st_gid) << name;
    }
}

TEST_F(DurableWriteTest, StaleTemporaryFilesGoLiveOnesAndOthersStay)
{
    if (!xattrsWork(dir))
        GTEST_SKIP() << "the file system of /tmp keeps no user attributes, so nothing there carries our mark";
    const std::map<std::string, std::string> files = {
        {".pathmend-Ab12Cd", "stale, full image"}, {".pathmend-Ef34Gh", ""}, {".pathmend-live00", "live"},
        {".pathmend-short", "not ours: wrong form"}, {".a.lnk.pm-XyZ123", "another program's"},
        {".pathmend-NoMark", "of our name form, but unmarked"}};
    for (const auto& [name, bytes] : files) {
        put(dir + "/" + name, bytes);
        if (name != ".pathmend-NoMark") {
            ASSERT_EQ(setxattr((dir + "/" + name).c_str(), PosixFile_TempMark, "1", 1, 0), 0);
        }
    }
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t holder = fork();
    if (holder == 0) { // a run still writing: holds its temporary file locked
        int fd = open((dir + "/.pathmend-live00").c_str(), O_RDONLY);
        flock(fd, LOCK_EX);
        (void)!write(ready[1], "y", 1);
        pause();
        _exit(0);
    }
    char c;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    PosixFile_removeStaleTemps(dir);
    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);
    EXPECT_EQ(names(), (std::vector<std::string>{".a.lnk.pm-XyZ123", ".pathmend-NoMark", ".pathmend-live00",
                                                 ".pathmend-short", "a.lnk"}));

    // Its holder is dead now: the first rewrite in the folder removes it.
    ASSERT_EQ(rewrite(file).result, PosixFile_Ok);
    EXPECT_EQ(names(), (std::vector<std::string>{".a.lnk.pm-XyZ123", ".pathmend-NoMark", ".pathmend-short", "a.lnk"}));
}

// Root cleans up in a folder of an ordinary user, who may put anything there. Only root's own
// stale files of our form, marked, of one name and held by no run go; a file of that user is
// looked at by name only, never opened for writing, even when it carries our mark.
TEST_F(DurableWriteTest, RootsCleanUpInAnotherUsersFolderRemovesOnlyItsOwnMarkedStaleFiles)
{
    OtherUser_skipUnlessRoot();
    if (!xattrsWork(dir))
        GTEST_SKIP() << "the file system of /tmp keeps no user attributes, so nothing there carries our mark";
    const std::string theirs = dir + "/theirs";
    ASSERT_EQ(chmod(dir.c_str(), 0755), 0); // so that they reach their folder
    OtherUser_own(theirs, 0777);
    struct {
        const char* name;
        bool byThem, marked, held, linked, stays;
    } cases[] = {
        {".pathmend-abc123", true, true, false, false, true},   // theirs, marked as ours would be
        {".pathmend-Unmark", false, false, false, false, true}, // root's, not marked
        {".pathmend-Stale0", false, true, false, false, false}, // root's, marked, stale
        {".pathmend-Live00", false, true, true, false, true},   // root's, marked, a live run's
        {".pathmend-Linked", false, true, false, true, true},   // root's, marked, of two names
    };
    for (const auto& c : cases) {
        const std::string p = theirs + "/" + c.name;
        if (c.byThem) {
            ASSERT_EQ(OtherUser_sh("printf 'their bytes' > '" + p + "'"), 0) << c.name;
        } else {
            put(p, "a stale image");
        }
        if (c.marked) { // the owner can mark a file of its own; root marks it here for them
            ASSERT_EQ(setxattr(p.c_str(), PosixFile_TempMark, "1", 1, 0), 0) << c.name;
        }
        if (c.linked) {
            ASSERT_EQ(link(p.c_str(), (theirs + "/other-name").c_str()), 0);
        }
    }
    struct stat st;
    ASSERT_EQ(stat((theirs + "/.pathmend-abc123").c_str(), &st), 0);
    ASSERT_EQ(st.st_uid, OtherUser_uid);
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, (theirs + "/.pathmend-abc123").c_str(),
                                IN_OPEN | IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_DELETE_SELF), 0);
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t holder = fork();
    if (holder == 0) {
        int fd = open((theirs + "/.pathmend-Live00").c_str(), O_RDONLY);
        flock(fd, LOCK_EX);
        (void)!write(ready[1], "y", 1);
        pause();
        _exit(0);
    }
    char byte;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    put(theirs + "/a.lnk", oldBytes);
    ASSERT_EQ(chown((theirs + "/a.lnk").c_str(), OtherUser_uid, OtherUser_gid), 0);
    const PosixFile_Status st2 = rewrite(theirs + "/a.lnk"); // its first rewrite in the folder cleans up
    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);
    ASSERT_EQ(st2.result, PosixFile_Ok) << st2.message;
    alignas(inotify_event) char events[4096];
    const ssize_t n = read(watch, events, sizeof events);
    EXPECT_LT(n, 0) << "their file was opened or touched: " << std::hex
                    << (n > 0 ? reinterpret_cast<inotify_event*>(events)->mask : 0);
    close(watch);
    for (const auto& c : cases)
        EXPECT_EQ(fs::exists(theirs + "/" + c.name), c.stays) << c.name;
    EXPECT_EQ(slurpFile(theirs + "/.pathmend-abc123"), "their bytes");
}

// The mark is on the image beside before its first byte, and on a local disk before it has a
// name (a kill at any moment leaves no file of ours unmarked), and on no shortcut afterwards,
// not even one a killed run left marked.
TEST_F(DurableWriteTest, TheMarkIsOnTheImageBesideFromItsFirstByteAndNeverOnTheShortcut)
{
    if (!xattrsWork(dir))
        GTEST_SKIP() << "the file system of /tmp keeps no user attributes";
    static bool markedAtFirstWrite, unnamedWhenMarked;
    static bool firstWrite, firstMark;
    markedAtFirstWrite = unnamedWhenMarked = false;
    firstWrite = firstMark = true;
    PosixFile_WriteSteps steps = PosixFile_writeSteps();
    steps.fsetxattr = [](int fd, const char* n, const void* v, size_t size, int f) {
        struct stat st;
        if (std::strcmp(n, PosixFile_TempMark) == 0 && std::exchange(firstMark, false)) // not the old file's copied
            unnamedWhenMarked = fstat(fd, &st) == 0 && st.st_nlink == 0;
        return ::fsetxattr(fd, n, v, size, f);
    };
    steps.write = [](int fd, const void* d, size_t n) -> ssize_t {
        if (std::exchange(firstWrite, false)) {
            char v[8];
            struct stat st;
            markedAtFirstWrite = fgetxattr(fd, PosixFile_TempMark, v, sizeof v) == 1 && fstat(fd, &st) == 0 &&
                                 st.st_size == 0 && st.st_nlink == 1;
        }
        return ::write(fd, d, n);
    };
    PosixFile_setWriteSteps(&steps);
    ASSERT_EQ(setxattr(file.c_str(), PosixFile_TempMark, "1", 1, 0), 0); // as a run killed after its rename left it
    ASSERT_EQ(setxattr(file.c_str(), "user.DOSATTRIB", "0x20", 4, 0), 0);
    PosixFile_Status st = rewrite(file);
    ASSERT_EQ(st.result, PosixFile_Ok) << st.message;
    EXPECT_TRUE(markedAtFirstWrite) << "the image beside had bytes before our mark";
    EXPECT_TRUE(unnamedWhenMarked) << "on a local disk, the image beside had a name before our mark";
    EXPECT_EQ(attrs(file), (std::map<std::string, std::string>{{"user.DOSATTRIB", "0x20"}}));
}

namespace {
int g_unlinkFailures = 0; // how many removals fail before one is let through
const char* g_afterRename = ""; // the step after the rename that fails: "folder" or "close"
} // namespace

// A temporary file whose removal fails is tried again; where it still fails, the outcome names it,
// and the next run's clean-up removes it.
TEST_F(DurableWriteTest, AFailedRemovalIsTriedAgainThenNamedAndTheNextCleanUpRemovesIt)
{
    if (!xattrsWork(dir))
        GTEST_SKIP() << "the file system of /tmp keeps no user attributes";
    PosixFile_WriteSteps steps = PosixFile_writeSteps();
    steps.write = [](int, const void*, size_t) -> ssize_t { return errno = ENOSPC, -1; };
    steps.unlink = [](int d, const char* name) { return g_unlinkFailures-- > 0 ? (errno = EBUSY, -1) : ::unlinkat(d, name, 0); };
    PosixFile_setWriteSteps(&steps);
    struct {
        int failures;
        bool left;
    } cases[] = {{1, false}, {2, false}, {3, true}};
    for (const auto& c : cases) {
        g_unlinkFailures = c.failures;
        PosixFile_Status st = rewrite(file);
        EXPECT_EQ(st.reason, PosixFile_DiskFull) << c.failures;
        EXPECT_EQ(st.message.find("remove the temporary file " + dir + "/.pathmend-") != std::string::npos, c.left)
            << c.failures << ": " << st.message;
        EXPECT_EQ(names().size(), c.left ? 2u : 1u) << c.failures;
        EXPECT_EQ(slurpFile(file), oldBytes);
    }
    g_unlinkFailures = 0;
    PosixFile_removeStaleTemps(dir);
    EXPECT_EQ(names(), std::vector<std::string>{"a.lnk"});
}

// On a network or FUSE file system the temporary file is closed before its name goes; on a local
// one its name goes while we still hold it.
TEST_F(DurableWriteTest, ARemovalClosesFirstOnlyWhereTheFileSystemIsDistant)
{
    static std::vector<std::string> order;
    PosixFile_WriteSteps steps = PosixFile_writeSteps();
    steps.close = [](int fd) { return order.push_back("close"), ::close(fd); };
    steps.unlink = [](int d, const char* name) { return order.push_back("unlink"), ::unlinkat(d, name, 0); };
    PosixFile_setWriteSteps(&steps);
    const int folder = open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    for (bool distant : {true, false}) {
        order.clear();
        const int fd = open((dir + "/.pathmend-Remove").c_str(), O_RDWR | O_CREAT, 0600);
        EXPECT_EQ(PosixFile_removeTemp(folder, distant, ".pathmend-Remove", fd, "it").result, PosixFile_Ok);
        EXPECT_EQ(order, distant ? (std::vector<std::string>{"close", "unlink"}) : (std::vector<std::string>{"unlink", "close"}));
        EXPECT_EQ(names(), std::vector<std::string>{"a.lnk"}) << distant;
    }
    close(folder);
}

// The folder's flush or the new file's close failing after the rename cannot undo the change: it
// is made, and its outcome warns that it may not be durable.
TEST_F(DurableWriteTest, AFailureAfterTheRenameLeavesTheChangeWithAWarning)
{
    PosixFile_WriteSteps steps = PosixFile_writeSteps();
    steps.fsync = [](int fd) {
        struct stat st;
        const bool folder = fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
        return folder && std::strcmp(g_afterRename, "folder") == 0 ? (errno = EIO, -1) : ::fsync(fd);
    };
    steps.close = [](int fd) {
        ::close(fd);
        return std::strcmp(g_afterRename, "close") == 0 ? (errno = EIO, -1) : 0;
    };
    PosixFile_setWriteSteps(&steps);
    for (const char* step : {"folder", "close"}) {
        put(file, oldBytes);
        g_afterRename = step;
        PosixFile_Status st = rewrite(file);
        g_afterRename = "";
        EXPECT_EQ(st.result, PosixFile_Ok) << step << ": " << st.message;
        EXPECT_NE(st.warning.find("may not be durable"), std::string::npos) << step << ": " << st.warning;
        EXPECT_NE(st.warning.find(std::strerror(EIO)), std::string::npos) << step << ": " << st.warning;
        EXPECT_EQ(slurpFile(file), newBytes) << step;
        EXPECT_EQ(names(), std::vector<std::string>{"a.lnk"}) << step;
    }
    EXPECT_TRUE(rewrite(file).warning.empty());
}

TEST_F(DurableWriteTest, NamesUpToTheSystemLimitCanBeRewritten)
{
    // The lengths include ".lnk", so 255 means 251 letters and the ending. That is the longest
    // name Linux file systems commonly allow, and a temporary name made by adding even one
    // character to it would be refused.
    for (size_t len : {245u, 251u, 255u}) {
        std::string name = dir + "/" + std::string(len - 4, 'n') + ".lnk";
        put(name, oldBytes);
        PosixFile_Status st = rewrite(name);
        EXPECT_EQ(st.result, PosixFile_Ok) << len << ": " << st.message;
        EXPECT_EQ(slurpFile(name), newBytes) << len;
        unlink(name.c_str());
    }
}
