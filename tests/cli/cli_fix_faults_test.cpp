// pathmend-cli's fix when a step after the renames fails: the folder's flush, or the close of a
// renamed shortcut. The fix runs in a child process (the commands are a library) with that step
// made to fail through the write steps, so that its lines, counts and exit status are the ones a
// user sees. The change cannot be taken back: each shortcut it touches is changed, with a warning
// that says what failed, and the run exits 1; every shortcut is its old or its new image.
#include "tests/cli/CliInProcess.h"
#include "tests/cli/CliRun.h"

#include "platform/posix/PosixFileWriteSteps.h"

#include <cerrno>
#include <cstring>

namespace fs = std::filesystem;

namespace {
const char* g_step = ""; // "folder" or "close"
std::string g_failing;   // the host path whose file or folder the step fails for

// By identity: a descriptor's name in /proc is not its path for a file made unnamed and linked.
bool named(int fd)
{
    struct stat held, at;
    return fstat(fd, &held) == 0 && stat(g_failing.c_str(), &at) == 0 && held.st_dev == at.st_dev &&
           held.st_ino == at.st_ino;
}

// The child: the fix of C:\links with subfolders, the step failing; its exit status.
int fixWithFault(const fs::path& out)
{
    PosixFile_WriteSteps steps = PosixFile_writeSteps();
    steps.fsync = [](int fd) { return std::strcmp(g_step, "folder") == 0 && named(fd) ? (errno = EIO, -1) : ::fsync(fd); };
    steps.close = [](int fd) {
        const bool fail = std::strcmp(g_step, "close") == 0 && named(fd);
        ::close(fd);
        return fail ? (errno = EIO, -1) : 0;
    };
    PosixFile_setWriteSteps(&steps);
    return CliInProcess_fix({"fix", "--subfolders", "--before", "C:\\old", "--after", "C:\\new", "C:\\links"}, out.c_str());
}
} // namespace

TEST_F(CliTest, AFolderFlushOrACloseFailingAfterTheRenamesIsWarnedAndExitsOne)
{
    for (const char* f : {"old/a.txt", "new/a.txt"})
        drive.file(f);
    struct {
        const char* step;
        std::string failing; // the path the step fails for
    } cases[] = {{"folder", "links/sub"}, {"close", "links/sub/b.lnk"}};
    for (const auto& c : cases) {
        link("links/a.lnk", "C:\\old\\a.txt");
        link("links/sub/b.lnk", "C:\\old\\a.txt");
        const std::string oldImage = slurp(drive.c / "links/a.lnk");
        const fs::path out = scratch / (std::string(c.step) + ".txt");
        g_step = c.step;
        g_failing = (drive.c / c.failing).string();
        const pid_t child = fork();
        if (child == 0)
            _exit(fixWithFault(out));
        int status = 0;
        waitpid(child, &status, 0);
        const std::string lines = slurp(out);
        ASSERT_TRUE(WIFEXITED(status)) << c.step;
        EXPECT_EQ(WEXITSTATUS(status), 1) << c.step << "\n" << lines;
        EXPECT_NE(lines.find("changed: a.lnk: C:\\old\\a.txt → C:\\new\\a.txt\n"), std::string::npos) << lines;
        const std::string warned = "changed: sub\\b.lnk: C:\\old\\a.txt → C:\\new\\a.txt (warning: the change may not be durable: ";
        EXPECT_NE(lines.find(warned), std::string::npos) << c.step << "\n" << lines;
        EXPECT_NE(lines.find(std::strerror(EIO)), std::string::npos) << c.step << "\n" << lines;
        EXPECT_NE(lines.find("2 changed, 0 missing, 0 unopenable, 1 with warnings\n"), std::string::npos) << lines;
        for (const char* s : {"links/a.lnk", "links/sub/b.lnk"}) {
            const std::string now = slurp(drive.c / s);
            EXPECT_TRUE(now != oldImage && now.find("C:\\new\\a.txt") != std::string::npos)
                << c.step << ": " << s << " is not its new image";
        }
        for (const fs::path& dir : {drive.c / "links", drive.c / "links/sub"})
            for (const fs::path& p : filesIn(dir))
                EXPECT_TRUE(p.extension() == ".lnk" || fs::is_directory(p)) << p << " left behind";
    }
}
