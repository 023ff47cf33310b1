// The whole-file read and the durable rewrite on a real folder: a rewrite replaces the content
// and keeps the mode; a symlinked shortcut is rewritten where it points and stays a link; a
// read-only file (even for root) and a file another process holds locked (flock or fcntl) are
// refused and left byte-identical, where a read refuses only the record lock; no temporary file
// is ever left behind; a read ahead on another thread or in a batch is the same read.
#include "LnkTestSupport.h"
#include "platform/posix/PosixFileRewrite.h"
#include "platform/posix/PosixFileRead.h"
#include "platform/posix/PosixFileReadAhead.h"
#include "platform/posix/PosixFileReadBatch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <future>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using lnktest::readBytes;
using lnktest::writeBytes;

namespace {

class PosixFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/pm-posix-file-XXXXXX";
        m_dir = mkdtemp(tmpl);
        m_file = m_dir + "/a.lnk";
        writeBytes(m_file, m_old);
    }
    void TearDown() override { fs::remove_all(m_dir); }
    size_t entries() const { return size_t(std::distance(fs::directory_iterator(m_dir), fs::directory_iterator())); }

    std::string m_dir, m_file;
    std::vector<uint8_t> m_old = {1, 2, 3, 4, 5};
    std::vector<uint8_t> m_new = {9, 8, 7};
};

// A child process that holds a lock of the given kind on path until told to stop.
struct LockHolder {
    pid_t pid = -1;
    int pipeFd = -1;
    LockHolder(const std::string& path, bool useFcntl)
    {
        int ready[2], stop[2];
        EXPECT_EQ(pipe(ready), 0);
        EXPECT_EQ(pipe(stop), 0);
        pid = fork();
        if (pid == 0) {
            close(ready[0]);
            close(stop[1]); // so that the parent's close is seen as the end of the pipe
            int fd = open(path.c_str(), O_RDWR);
            struct flock l = {};
            l.l_type = F_WRLCK;
            l.l_whence = SEEK_SET;
            bool ok = useFcntl ? fcntl(fd, F_SETLK, &l) == 0 : flock(fd, LOCK_EX) == 0;
            char c = ok ? 'y' : 'n';
            (void)!write(ready[1], &c, 1);
            (void)!read(stop[0], &c, 1);
            _exit(0);
        }
        char c = 0;
        EXPECT_EQ(read(ready[0], &c, 1), 1);
        EXPECT_EQ(c, 'y');
        close(ready[0]);
        close(ready[1]);
        close(stop[0]);
        pipeFd = stop[1];
    }
    ~LockHolder()
    {
        close(pipeFd);
        waitpid(pid, nullptr, 0);
    }
};

} // namespace

TEST_F(PosixFileTest, RewriteReplacesContentAndKeepsMode)
{
    chmod(m_file.c_str(), 0640);
    PosixFile_Status st = PosixFile_writeDurably(m_file.c_str(), m_new.data(), m_new.size());
    ASSERT_EQ(st.result, PosixFile_Ok) << st.message;
    EXPECT_EQ(readBytes(m_file), m_new);
    struct stat s;
    ASSERT_EQ(stat(m_file.c_str(), &s), 0);
    EXPECT_EQ(s.st_mode & 07777, 0640u);
    EXPECT_EQ(entries(), 1u);
}

TEST_F(PosixFileTest, SymlinkIsRewrittenWhereItPointsAndStays)
{
    std::string link = m_dir + "/link.lnk";
    ASSERT_EQ(symlink("a.lnk", link.c_str()), 0);
    PosixFile_Status st = PosixFile_writeDurably(link.c_str(), m_new.data(), m_new.size());
    ASSERT_EQ(st.result, PosixFile_Ok) << st.message;
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(readBytes(m_file), m_new);
    EXPECT_EQ(entries(), 2u);

    // And so when the rewrite knows its read, which opens the file at once where it can.
    std::vector<uint8_t> read, again = {'L', 0, 0, 0};
    PosixFile_Identity identity;
    ASSERT_EQ(PosixFile_readWhole(link.c_str(), &read, PosixFile_DefaultReadCap, &identity).result, PosixFile_Ok);
    st = PosixFile_writeDurably(link.c_str(), again.data(), again.size(), &identity);
    ASSERT_EQ(st.result, PosixFile_Ok) << st.message;
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(readBytes(m_file), again);
    EXPECT_EQ(entries(), 2u);
}

TEST_F(PosixFileTest, ReadOnlyAndLockedFilesAreLeftUntouched)
{
    struct {
        const char* what;
        mode_t mode;
        int lock; // 0 none, 1 flock, 2 fcntl
    } cases[] = {{"read-only", 0444, 0}, {"no write bit at all", 0000, 0}, {"flock", 0644, 1}, {"fcntl", 0644, 2}};
    for (const auto& c : cases) {
        writeBytes(m_file, m_old);
        chmod(m_file.c_str(), c.mode);
        std::unique_ptr<LockHolder> holder;
        if (c.lock)
            holder = std::make_unique<LockHolder>(m_file, c.lock == 2);
        PosixFile_Status st = PosixFile_writeDurably(m_file.c_str(), m_new.data(), m_new.size());
        EXPECT_EQ(st.result, PosixFile_Refused) << c.what << ": " << st.message;
        holder.reset();
        chmod(m_file.c_str(), 0644);
        EXPECT_EQ(readBytes(m_file), m_old) << c.what;
        EXPECT_EQ(entries(), 1u) << c.what;
    }
}

TEST_F(PosixFileTest, FailureLeavesNoTemporaryFile)
{
    std::string missing = m_dir + "/missing.lnk";
    EXPECT_EQ(PosixFile_writeDurably(missing.c_str(), m_new.data(), m_new.size()).result, PosixFile_Failed);
    EXPECT_EQ(PosixFile_writeDurably(m_dir.c_str(), m_new.data(), m_new.size()).reason, PosixFile_NotRegular);
    EXPECT_EQ(entries(), 1u);
    EXPECT_EQ(readBytes(m_file), m_old);
}

TEST_F(PosixFileTest, ReadHonoursCapAndExclusiveLocks)
{
    std::vector<uint8_t> got;
    ASSERT_EQ(PosixFile_readWhole(m_file.c_str(), &got).result, PosixFile_Ok);
    EXPECT_EQ(got, m_old);
    EXPECT_EQ(PosixFile_readWhole(m_file.c_str(), &got, 4).reason, PosixFile_TooLarge);
    EXPECT_EQ(PosixFile_readWhole((m_dir + "/none").c_str(), &got).result, PosixFile_Failed);
    // A write record lock is the one Windows enforces on a read; a flock only keeps writers out.
    {
        LockHolder holder(m_file, true);
        EXPECT_EQ(PosixFile_readWhole(m_file.c_str(), &got).reason, PosixFile_Locked);
    }
    {
        LockHolder holder(m_file, false);
        got.clear();
        EXPECT_EQ(PosixFile_readWhole(m_file.c_str(), &got).result, PosixFile_Ok);
        EXPECT_EQ(got, m_old);
    }
}

// A FIFO or device named like a shortcut is never opened, not even without blocking: inotify
// sees every open of the FIFO, by path or relative to its open folder.
TEST_F(PosixFileTest, ReadNeverOpensWhatIsNoRegularFile)
{
    const std::string fifo = m_dir + "/x.lnk";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    const int folder = open(m_dir.c_str(), O_PATH | O_DIRECTORY);
    const int watch = inotify_init1(IN_NONBLOCK);
    ASSERT_GE(folder, 0);
    ASSERT_GE(inotify_add_watch(watch, fifo.c_str(), IN_OPEN), 0);
    std::vector<uint8_t> got;
    EXPECT_EQ(PosixFile_readWhole(fifo.c_str(), &got).reason, PosixFile_NotRegular);
    EXPECT_EQ(PosixFile_readWholeAt(folder, "x.lnk", &got).reason, PosixFile_NotRegular);
    char events[4096];
    EXPECT_LT(read(watch, events, sizeof events), 0) << "the FIFO was opened";
    // The watch itself sees an open: a read that opened the FIFO would have been noticed.
    close(open(fifo.c_str(), O_RDONLY | O_NONBLOCK));
    EXPECT_GT(read(watch, events, sizeof events), 0);
    close(watch);
    close(folder);
}

// A read ahead is the read itself, done on another thread or in a batch: for every kind of file
// it gives the status (result, reason, errno, message), the bytes and the identity a read of its
// own gives, and it never opens a FIFO. Results go to the key they were queued under, whatever
// order they are taken in; reads queued before the one taken are dropped, a key never queued
// finds nothing. A batch holds at most 64 reads, so 150 go in three.
template <class Reader>
void expectReadsAsItsOwn(Reader& ahead, const std::string& dir, const std::vector<uint8_t>& first)
{
    ASSERT_EQ(mkfifo((dir + "/pipe.lnk").c_str(), 0644), 0);
    fs::create_directory(dir + "/folder.lnk");
    writeBytes(dir + "/big.lnk", std::vector<uint8_t>(PosixFile_DefaultReadCap + 1, 7));
    writeBytes(dir + "/empty.lnk", {});
    writeBytes(dir + "/flocked.lnk", first);
    writeBytes(dir + "/locked.lnk", first);
    LockHolder flocked(dir + "/flocked.lnk", false), locked(dir + "/locked.lnk", true);
    const int watch = inotify_init1(IN_NONBLOCK);
    ASSERT_GE(inotify_add_watch(watch, (dir + "/pipe.lnk").c_str(), IN_OPEN), 0);
    PosixHeldFolder folder;
    ASSERT_GE(folder.open(dir), 0);
    std::vector<std::string> names = {"a.lnk",       "pipe.lnk",   "folder.lnk", "big.lnk", "empty.lnk",
                                      "flocked.lnk", "locked.lnk", "none.lnk", "vanished.lnk"};
    for (int i = 0; i < 150; ++i) {
        names.push_back("n" + std::to_string(i) + ".lnk");
        writeBytes(dir + "/" + names.back(), std::vector<uint8_t>(size_t(i) * 37, uint8_t(i)));
    }
    // Every other read stands on the caller's look, as a walk's does; vanished.lnk is gone after it.
    auto look = [](size_t i) { return i % 2 ? PosixFile_LookFirst : PosixFile_FoundRegular; };
    for (size_t i = 0; i < names.size(); ++i)
        ahead.queue("key " + names[i], folder.shared(), names[i], look(i));
    std::vector<size_t> order = {0, 2, 1}; // 1 was dropped when 2 was taken
    for (size_t i = 3; i < names.size(); ++i)
        order.push_back(i);
    for (size_t i : order) {
        PosixFile_ReadResult got;
        const bool taken = ahead.take("key " + names[i], &got);
        EXPECT_EQ(taken, i != 1) << names[i];
        if (!taken)
            continue;
        std::vector<uint8_t> bytes;
        PosixFile_Identity identity;
        const PosixFile_Status own = PosixFile_readWholeAt(folder.open(dir), names[i].c_str(), &bytes,
                                                           PosixFile_DefaultReadCap, &identity, look(i));
        EXPECT_EQ(got.status.result, own.result) << names[i];
        EXPECT_EQ(got.status.reason, own.reason) << names[i];
        EXPECT_EQ(got.status.err, own.err) << names[i];
        EXPECT_EQ(got.status.message, own.message) << names[i];
        EXPECT_EQ(got.bytes, bytes) << names[i];
        EXPECT_EQ(got.identity.known, identity.known) << names[i];
        EXPECT_EQ(got.identity.ino, identity.ino) << names[i];
    }
    PosixFile_ReadResult again;
    EXPECT_FALSE(ahead.take("key a.lnk", &again)) << "taken twice";
    char events[4096];
    EXPECT_LT(read(watch, events, sizeof events), 0) << "the FIFO was opened";
    close(watch);

    // A folder that could not be opened fails each read of it as the look would have.
    PosixHeldFolder gone;
    EXPECT_LT(gone.open(dir + "/gone"), 0);
    ahead.queue("gone", gone.shared(), "a.lnk", PosixFile_LookFirst);
    PosixFile_ReadResult got;
    ASSERT_TRUE(ahead.take("gone", &got));
    EXPECT_EQ(got.status.err, ENOENT);
    EXPECT_EQ(got.status.message, PosixFile_failure(ENOENT, "stat").message);
}

size_t openFiles() { return size_t(std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator())); }

TEST_F(PosixFileTest, ReadAheadGivesExactlyWhatTheReadGives)
{
    PosixFile_ReadAhead ahead(3);
    expectReadsAsItsOwn(ahead, m_dir, m_old);
}

// Workers sleep when the queue is empty and are woken only as reads need them: a read queued
// once they all sleep, a local or a distant folder's, alone or after others, is still read; a
// lost wake would leave its take waiting for ever (given up here after five seconds).
TEST_F(PosixFileTest, ReadAheadReadsWhatIsQueuedOnceItsWorkersSleep)
{
    PosixFile_ReadAhead ahead(3);
    for (bool distant : {false, true}) {
        const int fd = open(m_dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        auto folder = std::make_shared<const PosixHeldFolder_Handle>(fd, 0, distant);
        for (int round = 0; round < 6; ++round) {
            usleep(20000); // every worker has found the queue empty
            const int reads = round % 2 ? 1 : 5;
            for (int i = 0; i < reads; ++i)
                ahead.queue("r" + std::to_string(i), folder, "a.lnk", PosixFile_LookFirst);
            auto taken = std::async(std::launch::async, [&] {
                PosixFile_ReadResult got;
                return ahead.take("r" + std::to_string(reads - 1), &got) ? got.bytes : std::vector<uint8_t>();
            });
            if (taken.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
                ADD_FAILURE() << (distant ? "distant" : "local") << " round " << round << ": a read was never made";
                std::_Exit(1); // the take waits for ever
            }
            EXPECT_EQ(taken.get(), m_old) << round;
        }
    }
}

// The same where the ring is refused, and through io_uring where the system offers it (a
// container's seccomp filter may refuse it: the test says so and skips that half); no file of a
// batch stays open.
TEST_F(PosixFileTest, BatchedReadsGiveExactlyWhatTheReadGives)
{
    {
        PosixFile_ReadBatch refused(false);
        EXPECT_FALSE(refused.available());
        expectReadsAsItsOwn(refused, m_dir, m_old);
    }
    fs::remove_all(m_dir);
    fs::create_directory(m_dir);
    writeBytes(m_file, m_old);
    const size_t before = openFiles();
    {
        PosixFile_ReadBatch batch;
        if (!batch.available())
            GTEST_SKIP() << "io_uring is refused here: the reads through the ring go untested";
        expectReadsAsItsOwn(batch, m_dir, m_old);
    }
    EXPECT_EQ(openFiles(), before);
}

// The rest of a read begun elsewhere: from the byte it stopped at to the file's end, and cut
// where the file ends before the room made for it.
TEST_F(PosixFileTest, TheRestOfAReadStartsWhereItStopped)
{
    const int fd = open(m_file.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    std::vector<uint8_t> got = {1, 2, 0, 0, 0};
    EXPECT_EQ(PosixFile_readRest(fd, 2, &got).result, PosixFile_Ok);
    EXPECT_EQ(got, m_old);
    got.assign(9, 0);
    got[0] = 1;
    EXPECT_EQ(PosixFile_readRest(fd, 1, &got).result, PosixFile_Ok);
    EXPECT_EQ(got, m_old);
    close(fd);
}
