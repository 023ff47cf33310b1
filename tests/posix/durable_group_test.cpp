// Durable rewrites made as a group: the order of the shared flushes (every new image flushed,
// by one syncfs or one fsync each, then the caller's step, then the renames, then each folder
// once), and a failure at any of
// them refusing only the members it touches, each old file left as it was and no temporary
// file left behind (or, where its removal fails, one named in the outcome and removed by a later
// clean-up); a failure after the renames warning the members it touches.
#include "platform/posix/PosixFileRewriteGroup.h"
#include "platform/posix/PosixFileTemp.h"
#include "platform/posix/PosixFileWriteSteps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
std::string slurpFile(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// What the steps saw, in order: "file" for a flush of a regular file, "folder" for a folder's,
// "syncfs" for a whole file system's, "rename", and "ahead" for the caller's step; and which
// image's flush fails (by its descriptor), and whether syncfs does. The commit makes a step's
// calls on several threads at once, so the record is kept under a lock.
std::mutex g_lock;
std::vector<std::string> g_events;
int g_failFd = -1;
bool g_failSyncfs = false;
bool g_failFolderFlush = false, g_failUnlink = false; // every folder's flush, every removal
int g_failCloseFd = -1;                               // which new file's close fails

void record(const char* event)
{
    std::lock_guard<std::mutex> hold(g_lock);
    g_events.push_back(event);
}

const PosixFile_WriteSteps g_steps = {
    ::write,
    [](int fd) {
        struct stat st;
        bool folder = fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
        record(folder ? "folder" : "file");
        if ((!folder && fd == g_failFd) || (folder && g_failFolderFlush)) {
            errno = EIO;
            return -1;
        }
        return ::fsync(fd);
    },
    ::fchown,
    ::fsetxattr,
    [](int dir, const char* name, struct stat* st) { return ::fstatat(dir, name, st, 0); },
    [](int dir, const char* from, const char* to) {
        record("rename");
        return ::renameat(dir, from, dir, to);
    },
    [](int fd) {
        record("syncfs");
        if (g_failSyncfs) {
            errno = EIO;
            return -1;
        }
        return ::syncfs(fd);
    },
    ::fremovexattr,
    [](int fd) {
        const bool fail = fd == g_failCloseFd;
        ::close(fd); // a failing close still frees the descriptor
        if (fail)
            errno = EIO;
        return fail ? -1 : 0;
    },
    [](int dir, const char* name) {
        if (g_failUnlink) {
            errno = EBUSY;
            return -1;
        }
        return ::unlinkat(dir, name, 0);
    },
};

// The events with the image flushes folded: one syncfs (a file system on a block device) or a
// flush per file (elsewhere, or after a failing syncfs) both read "flushed".
std::vector<std::string> folded(const std::vector<std::string>& events)
{
    std::vector<std::string> out;
    for (const std::string& e : events) {
        const bool flush = e == "file" || e == "syncfs";
        if (!flush)
            out.push_back(e);
        else if (out.empty() || out.back() != "flushed")
            out.push_back("flushed");
    }
    return out;
}

struct DurableGroupTest : testing::Test {
    fs::path dir;
    const std::string oldBytes = "old image", newBytes = "new image, longer";
    void SetUp() override
    {
        // On tmpfs (no block device of its own, as a share) the commit's steps run on the
        // workers, as they do where every request is a round trip; a disk's run in turn.
        std::string tmpl = std::string(fs::is_directory("/dev/shm") ? "/dev/shm" : "/tmp") + "/pm-group-XXXXXX";
        dir = mkdtemp(tmpl.data());
        for (int i = 0; i < 3; ++i)
            std::ofstream(file(i), std::ios::binary) << oldBytes;
        g_events.clear();
        g_failFd = -1;
        g_failSyncfs = false;
        g_failFolderFlush = g_failUnlink = false;
        g_failCloseFd = -1;
        PosixFile_setWriteSteps(&g_steps);
    }
    void TearDown() override
    {
        PosixFile_setWriteSteps(nullptr);
        fs::remove_all(dir);
    }
    fs::path file(int i) const { return dir / ("s" + std::to_string(i) + ".lnk"); }
    PosixFile_RewriteGroup queued()
    {
        PosixFile_RewriteGroup g;
        for (int i = 0; i < 3; ++i) {
            auto rw = std::make_unique<PosixFile_Rewrite>();
            EXPECT_EQ(PosixFile_prepareRewrite(file(i).c_str(), nullptr, rw.get()).result, PosixFile_Ok);
            EXPECT_EQ(PosixFile_writeBeside(rw.get(), reinterpret_cast<const uint8_t*>(newBytes.data()), newBytes.size()).result,
                      PosixFile_Ok);
            g.members.push_back(std::move(rw));
        }
        return g;
    }
    size_t entries() const { return size_t(std::distance(fs::directory_iterator(dir), fs::directory_iterator())); }
    static size_t openFiles()
    {
        return size_t(std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator()));
    }
};
} // namespace

TEST_F(DurableGroupTest, ImagesAndTheCallersStepAreFlushedBeforeAnyRenameAndEachFolderOnce)
{
    const size_t openBefore = openFiles();
    PosixFile_RewriteGroup g = queued();
    std::vector<PosixFile_Status> out = PosixFile_commitGroup(&g, [] {
        g_events.push_back("ahead");
        return PosixFile_Status();
    });
    EXPECT_EQ(folded(g_events), (std::vector<std::string>{"flushed", "ahead", "rename", "rename", "rename", "folder"}));
    const size_t flushes = size_t(std::count(g_events.begin(), g_events.end(), "file") +
                                  std::count(g_events.begin(), g_events.end(), "syncfs"));
    EXPECT_TRUE(flushes == 1 || flushes == 3) << "one syncfs or one flush per image, not " << flushes;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(out[size_t(i)].result, PosixFile_Ok) << i << ": " << out[size_t(i)].message;
        EXPECT_EQ(slurpFile(file(i)), newBytes) << i;
    }
    EXPECT_EQ(entries(), 3u) << "a temporary file was left";
    EXPECT_TRUE(g.members.empty());
    PosixFile_settleCloses(); // the old files renamed over are closed on a worker
    EXPECT_EQ(openFiles(), openBefore) << "a file of the group was left open";
}

TEST_F(DurableGroupTest, AFailureRefusesOnlyTheMembersItTouchesAndLeavesTheirOldFiles)
{
    struct {
        const char* what;
        int failFlush; // which image's flush fails (1-based), 0 for none
        PosixFile_Reason ahead; // the caller's step refuses with this, NoReason for not
        std::vector<bool> renamed;
        PosixFile_Reason refusedWith;
    } cases[] = {
        // syncfs failing too, where it is used: the flush of each image then tells which failed.
        {"the second image's flush", 2, PosixFile_NoReason, {true, false, true}, PosixFile_IoError},
        {"the caller's step", 0, PosixFile_NotJournaled, {false, false, false}, PosixFile_NotJournaled},
    };
    for (const auto& c : cases) {
        TearDown(); // a fresh folder for each case
        SetUp();
        g_failSyncfs = c.failFlush != 0;
        PosixFile_RewriteGroup g = queued();
        g_failFd = c.failFlush ? g.members[size_t(c.failFlush - 1)]->tempFd : -1;
        std::vector<PosixFile_Status> out = PosixFile_commitGroup(&g, [&] {
            return c.ahead == PosixFile_NoReason ? PosixFile_Status() : PosixFile_refusal(c.ahead, "journal");
        });
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(out[i].result == PosixFile_Ok, c.renamed[i]) << c.what << ", member " << i;
            if (!c.renamed[i]) {
                EXPECT_EQ(out[i].reason, c.refusedWith) << c.what << ", member " << i << ": " << out[i].message;
            }
            EXPECT_EQ(slurpFile(file(int(i))), c.renamed[i] ? newBytes : oldBytes) << c.what << ", member " << i;
        }
        EXPECT_EQ(entries(), 3u) << c.what << ": a temporary file was left";
    }
}

TEST_F(DurableGroupTest, AFileChangedAfterItsImageWasWrittenIsRefusedAtTheLastLook)
{
    PosixFile_RewriteGroup g = queued();
    std::ofstream(file(1), std::ios::binary | std::ios::app) << " and their edit"; // ignores our lock
    std::vector<PosixFile_Status> out = PosixFile_commitGroup(&g, [] { return PosixFile_Status(); });
    EXPECT_EQ(out[0].result, PosixFile_Ok);
    EXPECT_EQ(out[1].reason, PosixFile_Changed) << out[1].message;
    EXPECT_EQ(out[2].result, PosixFile_Ok);
    EXPECT_EQ(slurpFile(file(1)), oldBytes + " and their edit");
    EXPECT_EQ(entries(), 3u);
}

// A step after the renames that fails cannot undo them: the members it touches are changed, with
// the warning that their change may not be durable, and the others are told nothing.
TEST_F(DurableGroupTest, AFailureAfterTheRenamesWarnsTheMembersItTouches)
{
    struct {
        const char* what;
        bool folderFlush;
        int closeOf; // which new file's close fails (1-based), 0 for none
        std::vector<bool> warned;
    } cases[] = {
        {"the folder's flush", true, 0, {true, true, true}},
        {"the second new file's close", false, 2, {false, true, false}},
    };
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        g_failFolderFlush = c.folderFlush;
        PosixFile_RewriteGroup g = queued();
        g_failCloseFd = c.closeOf ? g.members[size_t(c.closeOf - 1)]->tempFd : -1;
        std::vector<PosixFile_Status> out = PosixFile_commitGroup(&g, [] { return PosixFile_Status(); });
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(out[i].result, PosixFile_Ok) << c.what << ", member " << i << ": " << out[i].message;
            EXPECT_EQ(out[i].warning.find("may not be durable") != std::string::npos, c.warned[i])
                << c.what << ", member " << i << ": " << out[i].warning;
            EXPECT_EQ(slurpFile(file(int(i))), newBytes) << c.what << ", member " << i;
        }
        EXPECT_EQ(entries(), 3u) << c.what << ": a temporary file was left";
    }
}

TEST_F(DurableGroupTest, ARefusedMembersImageThatCannotBeRemovedIsNamedAndALaterCleanUpRemovesIt)
{
    PosixFile_RewriteGroup g = queued();
    char mark[8];
    if (fgetxattr(g.members[0]->tempFd, PosixFile_TempMark, mark, sizeof mark) < 0)
        GTEST_SKIP() << "the file system of " << dir << " keeps no user attributes, so its images beside are unmarked";
    g_failUnlink = true;
    std::vector<PosixFile_Status> out =
        PosixFile_commitGroup(&g, [] { return PosixFile_refusal(PosixFile_NotJournaled, "journal"); });
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(out[i].reason, PosixFile_NotJournaled) << i;
        EXPECT_NE(out[i].message.find("remove the temporary file " + dir.string() + "/.pathmend-"), std::string::npos)
            << i << ": " << out[i].message;
        EXPECT_EQ(slurpFile(file(int(i))), oldBytes) << i;
    }
    EXPECT_EQ(entries(), 6u) << "each refused image beside stays where its removal fails";
    g_failUnlink = false;
    PosixFile_removeStaleTemps(dir.string());
    EXPECT_EQ(entries(), 3u) << "the clean-up left an image beside of ours";
}
