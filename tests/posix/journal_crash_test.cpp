// The journal written ahead of each rewrite on the POSIX host, at the worst moment: a fix whose
// process is killed just before, or just after, the rename of its fourth shortcut (the rename
// step of the durable write made to kill it), its saves made one by one or as one group. Either
// way the undo must give back every original byte: a note made after the rename would miss the
// fourth shortcut, and one made for a rename that never came must count as original, not as
// changed by someone else. A group notes all its shortcuts before its first rename, so its
// undo finds every one of them noted. A group renames on several threads at once, so when the
// fourth rename kills it, others may have been made beside it: whichever they are, the undo
// must give back exactly those and count the rest as original.
#include "app/PathmendUndo.h"
#include "journal/JournalWrite.h"
#include "platform/posix/PosixJournalFiles.h"
#include "platform/posix/PosixNewShortcut.h"
#include "platform/posix/PosixShellLink.h"
#include "platform/posix/PosixFileWriteSteps.h"
#include "platform/posix/PosixWorkPool.h"
#include "shell/WinXShortcut.h"
#include "tests/errors/Recorder.h"
#include "tests/posix/TempDrive.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <map>
#include <sys/wait.h>
#include <unistd.h>

namespace {
constexpr int kShortcuts = 6, kKillAt = 4;
std::atomic<int> g_renames;
bool g_killAfter;

struct Moment {
    bool killAfter; // the rename made before the kill
    bool grouped;   // the saves queued and committed together
    bool workers;   // on tmpfs, without a block device: a group's steps run on the workers
};
void PrintTo(const Moment& m, std::ostream* os)
{
    *os << (m.killAfter ? "killed after" : "killed before") << " the rename, " << (m.grouped ? "grouped" : "one by one")
        << (m.workers ? ", on the workers" : "");
}

int renameThenMaybeDie(int dir, const char* from, const char* to)
{
    bool last = ++g_renames == kKillAt;
    if (last && !g_killAfter)
        raise(SIGKILL);
    int r = renameat(dir, from, dir, to);
    if (last)
        raise(SIGKILL);
    return r;
}

struct JournalCrashTest : testing::TestWithParam<Moment> {
    Framework fw;
    TempDrive drive{GetParam().workers ? "/dev/shm" : "/tmp"};
    void SetUp() override
    {
        WinX_setShellLinkService(PosixShellLink_service());
        PosixJournal_install();
    }
    void TearDown() override
    {
        Journal_install(nullptr, nullptr);
        WinX_setShellLinkService(nullptr);
    }
    std::string linkPath(int i) { return "C:\\links\\s" + std::to_string(i) + ".lnk"; }
    std::map<int, std::string> contents()
    {
        std::map<int, std::string> out;
        for (int i = 0; i < kShortcuts; ++i)
            out[i] = slurp(drive.c / "links" / ("s" + std::to_string(i) + ".lnk"));
        return out;
    }
    // The fix in a child process that the rename step kills.
    void killedFix()
    {
        pid_t pid = fork();
        if (pid == 0) {
            PosixFile_WriteSteps steps = PosixFile_writeSteps();
            steps.rename = renameThenMaybeDie;
            g_killAfter = GetParam().killAfter;
            PosixFile_setWriteSteps(&steps);
            Journal_beginBatch({Journal_Fix, 0, "C:\\links", "C:\\old", "C:\\new", "test"});
            if (GetParam().grouped)
                PosixShellLink_beginGroup(100);
            WinX_ShortcutLink link;
            WinX_openShortcutLink(&link);
            for (int i = 0; i < kShortcuts; ++i)
                WinX_setShortcutTarget(&link, linkPath(i).c_str(), ("C:\\new\\f" + std::to_string(i) + ".txt").c_str());
            PosixShellLink_endGroup();
            _exit(0);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the fix was not killed";
    }
};
} // namespace

TEST_P(JournalCrashTest, AFixKilledAroundARenameIsUndoneToEveryOriginalByte)
{
    for (int i = 0; i < kShortcuts; ++i) {
        drive.file("old/f" + std::to_string(i) + ".txt");
        drive.file("new/f" + std::to_string(i) + ".txt");
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(PosixNewShortcut_image(linkPath(i), "C:\\old\\f" + std::to_string(i) + ".txt", {}, &bytes).ok);
        drive.file("links/s" + std::to_string(i) + ".lnk", std::string(bytes.begin(), bytes.end()));
    }
    const auto original = contents();
    killedFix();
    const int renamedFirst = GetParam().killAfter ? kKillAt : kKillAt - 1;
    const int noted = GetParam().grouped ? kShortcuts : kKillAt;
    int renamed = 0;
    for (const auto& [i, bytes] : contents())
        renamed += bytes != original.at(i);
    if (GetParam().grouped) { // the renames beside the fatal one: up to all but a killed-before one's
        // On the workers a folder's renames run a few at once: one counted before the fatal one
        // may still be on its way to the disk when the kill comes.
        const int inFlight = GetParam().workers ? int(PosixWorkPool_PerFolder) - 1 : 0;
        ASSERT_GE(renamed, renamedFirst - inFlight);
        ASSERT_LE(renamed, GetParam().killAfter ? kShortcuts : kShortcuts - 1);
    } else {
        ASSERT_EQ(renamed, renamedFirst);
    }

    Journal_UndoResult r = Pathmend_undo(0, "test");
    ASSERT_TRUE(r.found) << r.why;
    EXPECT_EQ(r.restored, renamed);
    EXPECT_EQ(r.original, noted - renamed);
    EXPECT_EQ(r.changedSince, 0);
    EXPECT_EQ(contents(), original);
}

INSTANTIATE_TEST_SUITE_P(KilledBeforeAndAfterTheRename, JournalCrashTest,
                         testing::Values(Moment{false, false, false}, Moment{true, false, false}, Moment{false, true, false},
                                         Moment{true, true, false}, Moment{false, true, true}, Moment{true, true, true}),
                         [](const testing::TestParamInfo<Moment>& i) {
                             return std::string(i.param.killAfter ? "After" : "Before") + (i.param.grouped ? "Grouped" : "OneByOne") +
                                    (i.param.workers ? "OnWorkers" : "");
                         });
