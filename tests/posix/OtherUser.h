// The adversary of the suites that matter for root: an ordinary user (nobody) who owns folders
// in the tree root works on, plants links and files there and writes wherever that user may.
// Each step runs as that user for real, through setpriv, so the kernel's own checks decide what
// it can do, not the test. A suite that is not root cannot play both sides; it says so in one
// line (OtherUser_skipUnlessRoot), and CI, which runs as root, always runs it.
#pragma once
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

constexpr uid_t OtherUser_uid = 65534; // nobody
constexpr gid_t OtherUser_gid = 65534; // nogroup
// A command prefix that runs what follows as nobody.
inline const std::string OtherUser_prefix = "setpriv --reuid=nobody --regid=nogroup --clear-groups";

#define OtherUser_skipUnlessRoot()                                                                                   \
    do {                                                                                                             \
        if (geteuid() != 0)                                                                                          \
            GTEST_SKIP() << "needs root, to play root against an ordinary user";                                    \
    } while (0)

// Runs a shell command line as nobody; its exit status.
inline int OtherUser_sh(const std::string& line)
{
    std::string quoted = "'";
    for (char c : line)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    int status = std::system((OtherUser_prefix + " sh -c " + quoted + "'").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Gives a folder (made when missing) to nobody, with the given mode.
inline void OtherUser_own(const std::filesystem::path& p, mode_t mode = 0755)
{
    std::filesystem::create_directories(p);
    ASSERT_EQ(chown(p.c_str(), OtherUser_uid, OtherUser_gid), 0) << p;
    ASSERT_EQ(chmod(p.c_str(), mode), 0) << p;
}
