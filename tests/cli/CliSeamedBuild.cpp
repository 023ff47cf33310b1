// The seam of pathmend-cli-seamed, the test build of pathmend-cli that the CLI suites start
// where a run needs one (tests/cli/CliSeam.h): the program's own main and commands, with this
// file linked in beside them. The suite hands the child its seam through the child's
// environment, which only this build reads; the release program links no seam.
//
// PATHMEND_TEST_REWRITE_PAUSE_US: each rewrite waits that many microseconds before its checks,
// the moment between a run's match and its rewrite, in which another run can change the file.
// PATHMEND_TEST_READ_AHEAD (not empty): a listing reads ahead on threads on any file system.
#include "platform/posix/PosixShellLink.h"

#include <cstdlib>
#include <unistd.h>

namespace {
void pauseBeforeRewrite()
{
    static const long us = [] {
        const char* v = std::getenv("PATHMEND_TEST_REWRITE_PAUSE_US");
        return v ? std::atol(v) : 0L;
    }();
    if (us > 0)
        usleep(useconds_t(us));
}

PosixShellLink_Seam seamFromEnvironment()
{
    const char* ahead = std::getenv("PATHMEND_TEST_READ_AHEAD");
    PosixShellLink_Seam seam;
    seam.beforeRewrite = pauseBeforeRewrite;
    seam.readAheadEverywhere = ahead && *ahead;
    return seam;
}

// Set before main: the setter's pointer is constant-initialised, so the order of the two files'
// initialisation does not matter.
const PosixShellLink_Seam g_seam = seamFromEnvironment();
const bool g_set = (PosixShellLink_setSeam(&g_seam), true);
} // namespace
