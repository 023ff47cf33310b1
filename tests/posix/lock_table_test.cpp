// The kernel's lock table standing for a batch's lock probes: which lines of /proc/locks name a
// record-locked file, and when the text cannot be trusted whole; and, on the real table, that a
// batch still refuses every file another holder has under a write record lock (another process's
// POSIX lock, an OFD lock of another open file of this process), reads a file under a read lock
// or a flock, and sees a lock taken between two of its batches.
#include "platform/posix/PosixFileLockTable.h"
#include "platform/posix/PosixFileReadBatch.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <fstream>
#include <string>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
struct TableCase {
    const char* what;
    std::string text;
    bool whole;
    std::vector<ino_t> inodes;
};

TEST(LockTable, TheKernelsLinesNameTheRecordLockedInodes)
{
    const std::string flocks = [] {
        std::string page;
        while (page.size() < 3900)
            page += "3: FLOCK  ADVISORY  WRITE 841 fe:00:10987356 0 EOF\n";
        return page;
    }();
    const std::vector<TableCase> cases = {
        {"no lock", "", true, {}},
        {"a POSIX lock", "1: POSIX  ADVISORY  WRITE 1234 08:01:7864448 0 EOF\n", true, {7864448}},
        {"an OFD lock, read", "2: OFDLCK ADVISORY  READ  -1 fe:00:42 0 EOF\n", true, {42}},
        {"mandatory", "6: POSIX  MANDATORY WRITE 7 08:01:77 0 EOF\n", true, {77}},
        {"flock, lease, delegation",
         "3: FLOCK  ADVISORY  WRITE 841 fe:00:10987356 0 EOF\n4: LEASE  ACTIVE    READ 99 00:2c:5 0 EOF\n"
         "5: DELEG  ACTIVE    READ 99 00:2c:6 0 EOF\n",
         true,
         {}},
        {"a holder and a blocked request, sorted",
         "5: POSIX  ADVISORY  WRITE 7 00:16:21448 0 EOF\n5: -> POSIX  ADVISORY  WRITE 8 00:16:99 0 EOF\n", true,
         {99, 21448}},
        {"a kind not known", "7: FUTURE ADVISORY  WRITE 1 08:01:5 0 EOF\n", false, {}},
        {"a record lock without its inode", "8: POSIX  ADVISORY  WRITE 1 <none>:0 0 EOF\n", false, {}},
        {"a line cut short", "9: POSIX  ADVISORY  WRITE 1 08:01:5 0 EOF", false, {}},
        {"a read that may have left lines out", flocks, false, {}},
    };
    for (const TableCase& c : cases) {
        std::vector<ino_t> inodes = {123};
        EXPECT_EQ(PosixFile_parseLockTable(c.text, 4096, &inodes), c.whole) << c.what;
        if (c.whole) {
            EXPECT_EQ(inodes, c.inodes) << c.what;
        }
    }
}

// A child that holds a record lock of the kind given on path until it is destroyed.
struct RecordLockHolder {
    pid_t pid = -1;
    int stop = -1;
    RecordLockHolder(const std::string& path, short type)
    {
        int ready[2], hold[2];
        EXPECT_EQ(pipe(ready), 0);
        EXPECT_EQ(pipe(hold), 0);
        pid = fork();
        if (pid == 0) {
            close(hold[1]);
            const int fd = open(path.c_str(), O_RDWR);
            struct flock l = {};
            l.l_type = type;
            l.l_whence = SEEK_SET;
            char c = fcntl(fd, F_SETLK, &l) == 0 ? 'y' : 'n';
            (void)!write(ready[1], &c, 1);
            (void)!read(hold[0], &c, 1);
            _exit(0);
        }
        char c = 0;
        EXPECT_EQ(read(ready[0], &c, 1), 1);
        EXPECT_EQ(c, 'y');
        close(ready[0]), close(ready[1]), close(hold[0]);
        stop = hold[1];
    }
    ~RecordLockHolder()
    {
        close(stop);
        waitpid(pid, nullptr, 0);
    }
};

class LockTableBatch : public ::testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/pm-lock-table-XXXXXX";
        m_dir = mkdtemp(tmpl);
        for (int i = 0; i < 130; ++i)
            std::ofstream(path(i), std::ios::binary) << "shortcut " << i;
    }
    void TearDown() override { fs::remove_all(m_dir); }
    std::string path(int i) const { return m_dir + "/s" + std::to_string(i) + ".lnk"; }

    std::string m_dir;
};

// 130 files in three batches, queued as a listing queues them; the lock on s100 is taken once the
// first batch has run, so only a table read afresh for the next batch sees it.
TEST_F(LockTableBatch, EveryFileUnderAnotherHoldersWriteLockIsRefused)
{
    PosixFile_ReadBatch batch;
    if (!batch.available())
        GTEST_SKIP() << "io_uring is refused here: the batch's reads go untested";
    RecordLockHolder written(path(3), F_WRLCK), read(path(4), F_RDLCK);
    const int ofd = open(path(70).c_str(), O_RDWR | O_CLOEXEC);
    struct flock l = {};
    l.l_type = F_WRLCK;
    l.l_whence = SEEK_SET;
    ASSERT_EQ(fcntl(ofd, F_OFD_SETLK, &l), 0);
    const int flocked = open(path(5).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(flock(flocked, LOCK_EX), 0);
    PosixHeldFolder folder;
    ASSERT_GE(folder.open(m_dir), 0);
    std::unique_ptr<RecordLockHolder> later;
    for (int i = 0; i < 130; ++i) {
        if (i == 0 || i == 64) // as a listing queues them: a batch, taken, then the next
            for (int q = i; q < (i == 0 ? 64 : 130); ++q)
                batch.queue(path(q), folder.shared(), "s" + std::to_string(q) + ".lnk", PosixFile_FoundRegular);
        PosixFile_ReadResult got;
        ASSERT_TRUE(batch.take(path(i), &got)) << i;
        if (i == 0)
            later = std::make_unique<RecordLockHolder>(path(100), F_WRLCK);
        const bool locked = i == 3 || i == 70 || i == 100;
        EXPECT_EQ(got.status.reason, locked ? PosixFile_Locked : PosixFile_NoReason) << "s" << i;
        if (!locked) {
            EXPECT_EQ(std::string(got.bytes.begin(), got.bytes.end()), "shortcut " + std::to_string(i));
        }
    }
    close(ofd);
    close(flocked);
}
} // namespace
