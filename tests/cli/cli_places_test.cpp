// pathmend-cli beside a network place that stops answering: a FUSE mount (still_fs) holding the
// drive M:, made silent by stopping its server (every request on it then waits for ever, as on a
// share whose server froze) or gone by killing it (every request fails with ENOTCONN). A command
// on a local folder must not wait on it at all; one on the mount must end within its time-out
// with the reason, and the three reasons (not mapped, silent, gone) must be told apart.
#include "tests/cli/CliRun.h"

#include <signal.h>
#include <sys/mount.h>

#include <chrono>
#include <cstring>
#include <thread>

namespace fs = std::filesystem;

namespace {
bool mounted(const fs::path& point)
{
    std::string table = slurp("/proc/self/mountinfo");
    return table.find(" " + point.string() + " ") != std::string::npos;
}

struct PlacesTest : CliTest {
    fs::path mnt = drive.root / "mnt";
    fs::path dosdevices = drive.root / "prefix/dosdevices";
    pid_t server = -1;

    void SetUp() override
    {
        fs::create_directories(mnt);
        server = fork();
        if (server == 0) {
            FILE* f = std::freopen("/dev/null", "w", stderr);
            (void)f;
            execl(STILL_FS, STILL_FS, mnt.c_str(), nullptr);
            _exit(127);
        }
        for (int i = 0; i < 500 && !mounted(mnt); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_TRUE(mounted(mnt)) << "still_fs did not mount " << mnt << " (needs /dev/fuse and fuse3)";
        fs::create_directory_symlink(mnt, dosdevices / "m:");
        fs::create_directory_symlink(drive.c, dosdevices / "q:"); // for the shortcut's making only
        PosixFs_reload();
        drive.file("data/ok.txt");
        link("links/ok.lnk", "C:\\data\\ok.txt");
        link("links/far.lnk", "M:\\sub"); // still_fs holds folders alone
        link("links/nowhere.lnk", "Q:\\data\\ok.txt");
        fs::remove(dosdevices / "q:");
    }
    void TearDown() override
    {
        if (server > 0) {
            kill(server, SIGCONT);
            kill(server, SIGKILL);
            waitpid(server, nullptr, 0);
        }
        umount2(mnt.c_str(), MNT_DETACH);
    }

    struct Timed {
        CliRun r;
        double seconds;
    };
    Timed timed(const std::vector<std::string>& args)
    {
        auto start = std::chrono::steady_clock::now();
        CliRun r = run(args, scratch, "timeout 60");
        return {r, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count()};
    }
};

struct Case {
    std::vector<std::string> args;
    int status;
    std::string said; // in standard output or standard error
    double within;    // seconds
};

void expectAll(PlacesTest& t, const std::vector<Case>& cases)
{
    for (const Case& c : cases) {
        std::string line;
        for (const std::string& a : c.args)
            line += a + " ";
        SCOPED_TRACE(line);
        PlacesTest::Timed got = t.timed(c.args);
        EXPECT_EQ(got.r.status, c.status) << got.r.out << got.r.err;
        EXPECT_NE((got.r.out + got.r.err).find(c.said), std::string::npos) << got.r.out << got.r.err;
        EXPECT_LT(got.seconds, c.within);
    }
}
} // namespace

TEST_F(PlacesTest, ASilentMountHoldsOnlyTheCommandsThatNeedItAndThoseForItsTimeOutAlone)
{
    const std::string m = (mnt / "sub").string();
    const std::string root = mnt.string();
    ASSERT_EQ(kill(server, SIGSTOP), 0);
    // With --timeout 2, a command that asked the silent mount takes two seconds; one that touched
    // it without the probe would hang until `timeout 60` ends it.
    expectAll(*this, {
                         {{"list", "--timeout", "2", "C:\\links"}, 0, "ok.lnk → C:\\data\\ok.txt", 1.5},
                         {{"list", "--timeout", "2", "-s", "C:\\"}, 0, "links\\far.lnk → M:\\sub", 1.5},
                         {{"journal", "--timeout", "2"}, 0, "", 1.5},
                         {{"show", "--drives", "--timeout", "2"}, 0, "M:  " + root + "  (network: fuse.still_fs", 1.5},
                         {{"list", "--timeout", "2", "M:\\sub"},
                          2,
                          "drive M: did not answer within 2 s (mounted at " + mnt.string() + ")",
                          3},
                         {{"list", "--timeout", "2", "M:\\"}, 2, "drive M: did not answer within 2 s", 3},
                         {{"list", "--timeout", "2", m}, 2, m + " did not answer within 2 s", 3},
                         {{"check", "--timeout", "2", "C:\\links"},
                          1,
                          "unreachable: far.lnk: M:\\sub (M: did not answer within 2 s)",
                          3},
                         {{"fix", "--timeout", "2", "--before", "C:\\data\\", "--after", "M:\\sub\\", "C:\\links"},
                          1,
                          "drive M: did not answer within 2 s",
                          3},
                         {{"fix", "--timeout", "2", "--before", "C:\\data\\", "--after", "M:\\sub\\", "C:\\links"},
                          1,
                          "missing: ok.lnk",
                          3},
                     });
}

TEST_F(PlacesTest, AMountWhoseServerIsGoneIsToldFromOneThatIsSilentAndFromAnUnmappedDrive)
{
    ASSERT_EQ(kill(server, SIGKILL), 0);
    waitpid(server, nullptr, 0);
    server = -1;
    const std::string gone =
        "is mounted at " + mnt.string() + " but that mount is gone (" + std::strerror(ENOTCONN) + ")";
    expectAll(*this, {
                         {{"list", "C:\\links"}, 0, "ok.lnk → C:\\data\\ok.txt", 1.5},
                         {{"list", "M:\\sub"}, 2, "drive M: " + gone, 1.5},
                         {{"check", "C:\\links"}, 1, "unreachable: far.lnk: M:\\sub (M: " + gone + ")", 1.5},
                         {{"check", "C:\\links"},
                          1,
                          "unreachable: nowhere.lnk: Q:\\data\\ok.txt (drive Q: is not mapped here)",
                          1.5},
                         {{"list", "Q:\\"}, 2, "drive Q: is not in the drive table", 1.5},
                     });
}
