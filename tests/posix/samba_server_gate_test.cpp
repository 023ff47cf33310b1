// The Samba checks ask the host's shares only while a Samba server runs: a server that is not
// running has no clients, so nothing it could export is held open, and testparm (a process and
// some 25 ms) is not asked. Seen through a configuration testparm cannot load although it is
// there, which leaves the shares unknown: with a process named smbd running the rewrite is
// refused, its clients unknown; with none it goes ahead. testparm is a stand-in on PATH, the
// server a copy of sleep named smbd. Each check runs in a child of its own, whose answers are
// not kept from an earlier one.
#include "platform/posix/PosixFileRewrite.h"
#include "platform/posix/PosixSambaOpens.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
class SambaServerGateTest : public ::testing::Test {
protected:
    fs::path dir, bin, file;

    void SetUp() override
    {
        char tmpl[] = "/tmp/pathmend-smbgate-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        bin = dir / "bin";
        fs::create_directories(bin);
        const fs::path conf = dir / "smb.conf"; // there, yet testparm says it cannot load it
        std::ofstream(conf) << "[global]\n";
        std::ofstream(bin / "testparm") << "#!/bin/sh\necho 'Load smb config files from " << conf.string()
                                        << "' >&2\necho 'Error loading services.' >&2\nexit 1\n";
        fs::permissions(bin / "testparm", fs::perms(0755));
        fs::copy_file("/bin/sleep", bin / "smbd");
        file = dir / "a.lnk";
        std::ofstream(file) << "an image";
    }
    void TearDown() override { fs::remove_all(dir); }

    // The prepare's outcome in a fresh child, the stand-in testparm first on PATH: 0 for Ok, 1 for
    // the refusal "network clients unknown", 2 for anything else.
    int prepareInChild()
    {
        const pid_t pid = fork();
        if (pid == 0) {
            setenv("PATH", (bin.string() + ":" + std::getenv("PATH")).c_str(), 1);
            PosixFile_Rewrite rw;
            const PosixFile_Status st = PosixFile_prepareRewrite(file.c_str(), nullptr, &rw);
            _exit(st.result == PosixFile_Ok ? 0 : st.reason == PosixFile_ClientsUnknown ? 1 : 2);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    pid_t startServer()
    {
        const pid_t pid = fork();
        if (pid == 0) {
            execl((bin / "smbd").c_str(), "smbd", "30", static_cast<char*>(nullptr));
            _exit(127);
        }
        for (int i = 0; i < 100 && !PosixSamba_serverRunning(true); ++i)
            usleep(10000);
        return pid;
    }
};
} // namespace

TEST_F(SambaServerGateTest, SharesThatCannotBeReadRefuseOnlyWhileAServerRuns)
{
    const pid_t server = startServer();
    ASSERT_TRUE(PosixSamba_serverRunning(true)) << "the stand-in smbd did not start";
    EXPECT_EQ(prepareInChild(), 1);
    kill(server, SIGKILL);
    waitpid(server, nullptr, 0);

    // Another suite's real server on this host would answer for clients too: then it is refused.
    const bool otherServer = PosixSamba_serverRunning(true);
    const int outcome = prepareInChild();
    if (!otherServer && !PosixSamba_serverRunning(true)) {
        EXPECT_EQ(outcome, 0);
    } else {
        EXPECT_EQ(outcome, 1);
    }
}
