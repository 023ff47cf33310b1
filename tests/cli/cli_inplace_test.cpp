// pathmend-cli on a share reached through a FUSE client: a FUSE mount (gvfs_like_fs) of a
// backing folder, the "server", that refuses a mode, an owner and every attribute, so that no
// new file beside a shortcut can be given what the old one has. As an SMB client's mount, and
// as a FUSE mount of no known kind whose refusal of a mode the checks find, the shortcuts are
// rewritten in place: the dry run and the real run agree, the file keeps its identity on the
// server and what the server keeps with it, and the undo gives back the old bytes exactly. As
// GVfs's, which also cannot write into a file, both runs refuse them alike and leave them. A kill in the
// middle of the write (the fix run in a child process with its write steps stopping it) leaves a
// file that the next fix of the folder, or the undo, recognises from the journal and restores.
#include "tests/cli/CliInProcess.h"
#include "tests/cli/CliRun.h"

#include "platform/posix/PosixFileWriteSteps.h"
#include "platform/posix/PosixFs.h"

#include <sys/mount.h>
#include <sys/xattr.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <thread>

namespace fs = std::filesystem;

namespace {
bool mounted(const fs::path& point)
{
    return slurp("/proc/self/mountinfo").find(" " + point.string() + " ") != std::string::npos;
}

struct InPlaceTest : CliTest {
    fs::path server = drive.root / "server", mnt = drive.root / "gvfs";
    pid_t fs = -1;

    // The mount, of the given FUSE subtype; false (with the one line why) where none can be made.
    bool mount(const char* subtype)
    {
        fs::create_directories(server / "links");
        fs::create_directories(mnt);
        fs = fork();
        if (fs == 0) {
            FILE* f = std::freopen("/dev/null", "w", stderr);
            (void)f;
            execl(GVFS_LIKE_FS, GVFS_LIKE_FS, server.c_str(), mnt.c_str(), subtype, nullptr);
            _exit(127);
        }
        for (int i = 0; i < 500 && !mounted(mnt); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (!mounted(mnt)) {
            if (geteuid() == 0)
                ADD_FAILURE() << "gvfs_like_fs did not mount " << mnt << " as root (needs /dev/fuse and fuse3)";
            else
                std::printf("gvfs_like_fs could not be mounted here (needs /dev/fuse): the suite is skipped\n");
            return false;
        }
        fs::create_directory_symlink(mnt, drive.root / "prefix/dosdevices/g:");
        PosixFs_reload(); // the drive table of this test, for the fixes run in a child process
        return true;
    }
    void TearDown() override
    {
        umount2(mnt.c_str(), MNT_DETACH);
        if (fs > 0) {
            kill(fs, SIGKILL);
            waitpid(fs, nullptr, 0);
            fs = -1;
        }
    }
    // A shortcut on the server, as another client left it: mode 0640 and a DOS attribute.
    void serverLink(const std::string& name, const std::string& target)
    {
        const fs::path p = server / "links" / name;
        std::ofstream(p, std::ios::binary) << image("links/" + name, target);
        fs::permissions(p, fs::perms(0640));
        ASSERT_EQ(setxattr(p.c_str(), "user.DOSATTRIB", "0x20", 4, 0), 0) << std::strerror(errno);
    }
    static ino_t inode(const fs::path& p)
    {
        struct stat st;
        return stat(p.c_str(), &st) == 0 ? st.st_ino : 0;
    }
    static std::string dosAttrib(const fs::path& p)
    {
        char buf[64];
        ssize_t n = getxattr(p.c_str(), "user.DOSATTRIB", buf, sizeof buf);
        return n < 0 ? "" : std::string(buf, size_t(n));
    }
};

const std::vector<std::string> kFix = {"fix", "--before", "C:\\old", "--after", "C:\\new", "G:\\links"};
// A shorter new target, so that a new image written whole but not yet cut leaves the old tail.
const std::vector<std::string> kShorter = {"fix", "--before", "C:\\old\\folder", "--after", "C:\\new", "G:\\links"};

std::vector<std::string> with(std::vector<std::string> args, const char* extra)
{
    args.insert(args.begin() + 1, extra);
    return args;
}
} // namespace

TEST_F(InPlaceTest, DryRunAndFixAgreeAndTheFileKeepsItsIdentityAndAttributesAndTheUndoIsExact)
{
    struct {
        const char* subtype;
        const char* way; // show's "rewrite"
        bool fixable;
    } cases[] = {
        {"smbnetfs", "in place (fuse.smbnetfs: ", true},
        {"plainfuse", "in place (the file system refuses to set a mode: ", true},
        // A FUSE client of no known kind that sets modes keeps the replace (its no-op mode
        // request, which moves the change time, is no change by another program).
        {"chmodfuse", "replace", true},
        // GVfs can neither give a new file what the old one has nor write into a file: refused,
        // in the dry run as in the fix, and the server's file left as it was.
        {"gvfsd-fuse", "refused (cannot be rewritten in place: ", false},
    };
    for (const auto& c : cases) {
        if (!mount(c.subtype))
            return;
        for (const char* f : {"old/a.txt", "old/b.txt", "new/a.txt", "new/b.txt"})
            drive.file(f);
        serverLink("a.lnk", "C:\\old\\a.txt");
        serverLink("b.lnk", "C:\\old\\b.txt");
        serverLink("ro.lnk", "C:\\old\\b.txt");
        fs::permissions(server / "links/ro.lnk", fs::perms(0444)); // read-only for root too, in both runs
        const fs::path a = server / "links/a.lnk";
        const std::string oldA = slurp(a);
        const ino_t inoA = inode(a);
        const std::string counts = c.fixable ? "2 %s, 0 missing, 1 unopenable" : "0 %s, 0 missing, 3 unopenable";
        auto has = [&](const CliRun& r, const char* done) {
            char line[64];
            std::snprintf(line, sizeof line, counts.c_str(), done);
            return r.out.find(line) != std::string::npos;
        };

        CliRun show = run({"show", "G:\\links\\a.lnk"}, scratch);
        EXPECT_NE(show.out.find(std::string("\"rewrite\":\"") + c.way), std::string::npos) << show.out << show.err;
        CliRun dry = run(with(kFix, "--dry-run"), scratch);
        EXPECT_TRUE(has(dry, "would change")) << c.subtype << dry.out;
        EXPECT_EQ(slurp(a), oldA);
        CliRun fix = run(kFix, scratch);
        EXPECT_EQ(fix.status, 1) << fix.out << fix.err;
        EXPECT_NE(fix.out.find("unopenable: G:\\links\\ro.lnk cannot be changed (read-only)"), std::string::npos) << fix.out;
        EXPECT_TRUE(has(fix, "changed")) << c.subtype << fix.out;
        const bool replaced = std::strcmp(c.way, "replace") == 0;
        EXPECT_EQ(inode(a) == inoA, !replaced) << c.subtype << ": the server's file itself, rewritten or left";
        if (!replaced) {
            EXPECT_EQ(dosAttrib(a), "0x20");
        }
        EXPECT_EQ(fs::status(a).permissions(), fs::perms(0640));
        for (const auto& e : fs::directory_iterator(server / "links"))
            EXPECT_EQ(e.path().extension(), ".lnk") << "nothing left beside: " << e.path();
        if (!c.fixable) {
            EXPECT_NE(fix.out.find("unopenable: G:\\links\\a.lnk cannot be opened (cannot be rewritten in place)"),
                      std::string::npos)
                << fix.out;
            EXPECT_EQ(slurp(a), oldA);
        } else {
            EXPECT_NE(slurp(a), oldA);
            CliRun undo = run({"undo"}, scratch);
            EXPECT_NE(undo.out.find("2 restored"), std::string::npos) << undo.out << undo.err;
            EXPECT_EQ(slurp(a), oldA);
            if (!replaced) {
                EXPECT_EQ(inode(a), inoA);
                EXPECT_EQ(dosAttrib(a), "0x20");
            }
        }
        TearDown();
        fs::remove(drive.root / "prefix/dosdevices/g:");
        fs::remove_all(server);
        fs::remove_all(drive.root / "state");
    }
}

namespace {
const char* g_stopAt = ""; // "write": half of the new image written; "ftruncate": all of it, not cut
std::string g_target;      // the shortcut the step stops in, through the mount

bool isTarget(int fd)
{
    struct stat held, at;
    return fstat(fd, &held) == 0 && stat(g_target.c_str(), &at) == 0 && held.st_dev == at.st_dev &&
           held.st_ino == at.st_ino;
}

int fixKilled()
{
    PosixFile_WriteSteps steps = PosixFile_writeSteps();
    steps.write = [](int fd, const void* d, size_t n) -> ssize_t {
        if (std::strcmp(g_stopAt, "write") == 0 && isTarget(fd)) {
            (void)!::write(fd, d, n / 2);
            raise(SIGKILL);
        }
        return ::write(fd, d, n);
    };
    steps.ftruncate = [](int fd, off_t length) {
        if (std::strcmp(g_stopAt, "ftruncate") == 0 && isTarget(fd))
            raise(SIGKILL);
        return ::ftruncate(fd, length);
    };
    PosixFile_setWriteSteps(&steps);
    return CliInProcess_fix(kShorter, "/dev/null");
}
} // namespace

TEST_F(InPlaceTest, AKillInTheMiddleOfTheWriteLeavesAFileTheNextFixOrTheUndoRestores)
{
    if (!mount("smbnetfs"))
        return;
    for (const char* f : {"old/folder/a.txt", "new/a.txt"})
        drive.file(f);
    struct {
        const char* stopAt;
        const char* recovery; // "fix" or "undo"
    } cases[] = {{"write", "fix"}, {"write", "undo"}, {"ftruncate", "fix"}, {"ftruncate", "undo"}};
    const fs::path a = server / "links/a.lnk";
    for (const auto& c : cases) {
        fs::remove_all(drive.root / "state");
        serverLink("a.lnk", "C:\\old\\folder\\a.txt");
        const std::string oldA = slurp(a);
        const ino_t inoA = inode(a);
        g_stopAt = c.stopAt;
        g_target = (mnt / "links/a.lnk").string();
        const pid_t child = fork();
        if (child == 0)
            _exit(fixKilled());
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << c.stopAt << ": the fix was not stopped in its write (exit "
                                         << WEXITSTATUS(status) << ")";
        const std::string torn = slurp(a);
        ASSERT_NE(torn, oldA) << c.stopAt;
        ASSERT_EQ(torn.size(), oldA.size()) << c.stopAt << ": the new image is shorter, and not yet cut";

        const std::string restored = "restored: G:\\links\\a.lnk (";
        if (std::strcmp(c.recovery, "undo") == 0) {
            CliRun undo = run({"undo"}, scratch);
            EXPECT_NE(undo.out.find(restored + "it was left half-written"), std::string::npos) << c.stopAt << undo.out;
            EXPECT_EQ(slurp(a), oldA) << c.stopAt;
        } else {
            CliRun dry = run(with(kShorter, "--dry-run"), scratch);
            EXPECT_NE(dry.out.find("would restore: G:\\links\\a.lnk (left half-written"), std::string::npos) << dry.out;
            EXPECT_EQ(slurp(a), torn) << "a dry run writes nothing";
            CliRun fix = run(kShorter, scratch);
            EXPECT_NE(fix.out.find(restored + "left half-written"), std::string::npos) << c.stopAt << fix.out;
            EXPECT_NE(fix.out.find("1 changed, 0 missing, 0 unopenable"), std::string::npos) << c.stopAt << fix.out;
            CliRun undo = run({"undo"}, scratch);
            EXPECT_NE(undo.out.find("1 restored"), std::string::npos) << undo.out;
            EXPECT_EQ(slurp(a), oldA) << c.stopAt << ": the restored shortcut was fixed and undone whole";
        }
        EXPECT_EQ(inode(a), inoA);
    }
}

namespace {
int g_writes = 0;  // the target's writes in the child, the second of which fails
std::string g_out; // the child's standard output

int fixFailing()
{
    PosixFile_WriteSteps steps = PosixFile_writeSteps();
    steps.write = [](int fd, const void* d, size_t n) -> ssize_t {
        if (!isTarget(fd))
            return ::write(fd, d, n);
        if (++g_writes == 1)
            return ::write(fd, d, n / 2); // a short write, as a server may answer
        if (g_writes == 2)
            return errno = ENOSPC, -1;
        return ::write(fd, d, n);
    };
    PosixFile_setWriteSteps(&steps);
    return CliInProcess_fix(with(kShorter, "--json"), g_out.c_str());
}
} // namespace

// A write in place that fails half-way (a full disk on the server) gives the file its old image
// back at once and says so; the next fix then finds nothing half-written and makes the change.
TEST_F(InPlaceTest, AWriteInPlaceThatFailsPutsTheOldImageBackAndSaysSo)
{
    if (!mount("smbnetfs"))
        return;
    for (const char* f : {"old/folder/a.txt", "new/a.txt"})
        drive.file(f);
    serverLink("a.lnk", "C:\\old\\folder\\a.txt");
    const fs::path a = server / "links/a.lnk";
    const std::string oldA = slurp(a);
    g_target = (mnt / "links/a.lnk").string();
    g_out = (scratch / "failing.out").string();
    const pid_t child = fork();
    if (child == 0)
        _exit(fixFailing());
    int status = 0;
    waitpid(child, &status, 0);
    const std::string lines = slurp(g_out);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1) << lines;
    EXPECT_NE(lines.find("\"reason\":\"disk full\""), std::string::npos) << lines;
    EXPECT_NE(lines.find("its old image was put back"), std::string::npos) << lines;
    EXPECT_EQ(slurp(a), oldA);
    CliRun fix = run(kShorter, scratch);
    EXPECT_EQ(fix.out.find("restored:"), std::string::npos) << fix.out;
    EXPECT_NE(fix.out.find("1 changed, 0 missing, 0 unopenable"), std::string::npos) << fix.out;
}

// GVfs itself, over a Samba server of the suite's own (gvfs-share.sh), where both are installed:
// the dry run and the fix refuse the shortcuts alike, and the server's files keep their identity,
// attributes (Samba's DOS attributes and NT ACL among them) and bytes.
TEST(RealGvfs, DryRunAndFixRefuseAlikeAndTheServersFilesStayAsTheyWere)
{
    TempDrive drive;
    const fs::path dir = drive.root / "gvfs-share";
    fs::create_directories(dir);
    const std::string script = std::string(PM_TEST_SCRIPTS) + "/gvfs-share.sh";
    const std::string port = std::to_string(20000 + getpid() % 20000);
    FILE* p = popen(("'" + script + "' start '" + dir.string() + "' " + port + " 2>&1").c_str(), "r");
    std::string share;
    char buf[4096];
    while (std::fgets(buf, sizeof buf, p))
        share += buf;
    const int started = pclose(p);
    struct Stop {
        std::string cmd;
        ~Stop() { (void)!std::system(cmd.c_str()); }
    } stop{"'" + script + "' stop '" + dir.string() + "'"};
    if (WIFEXITED(started) && WEXITSTATUS(started) == 2) {
        std::printf("GVfs over Samba cannot be run here: %s", share.c_str());
        return;
    }
    ASSERT_EQ(started, 0) << share;
    share.erase(share.find_last_not_of('\n') + 1);
    for (const char* f : {"old/a.txt", "new/a.txt"})
        drive.file(f);
    // Made through GVfs, as a desktop user's files are: Samba gives each its attributes.
    const std::string image = CliTest::image("links/a.lnk", "C:\\old\\a.txt");
    for (const char* name : {"a.lnk", "b.lnk"})
        std::ofstream(fs::path(share) / "links" / name, std::ios::binary) << image;
    fs::create_directory_symlink(share, drive.root / "prefix/dosdevices/g:");
    auto snapshot = [&] {
        std::string out;
        for (const char* name : {"a.lnk", "b.lnk"}) {
            const fs::path f = dir / "share/links" / name;
            struct stat st;
            char names[4096];
            const ssize_t n = listxattr(f.c_str(), names, sizeof names);
            out += std::string(name) + " " + std::to_string(stat(f.c_str(), &st) == 0 ? st.st_ino : 0) + " " +
                   std::to_string(n) + " " + slurp(f) + "\n";
            for (ssize_t at = 0; at < n; at += ssize_t(std::strlen(names + at)) + 1) {
                char v[4096];
                const ssize_t len = getxattr(f.c_str(), names + at, v, sizeof v);
                out += std::string(names + at) + "=" + std::string(v, size_t(len > 0 ? len : 0)) + "\n";
            }
        }
        return out;
    };
    const std::string before = snapshot();
    ASSERT_NE(before.find("user.DOSATTRIB"), std::string::npos) << "Samba keeps DOS attributes here:\n" << before;
    ASSERT_EQ(slurp(dir / "share/links/a.lnk"), image);

    CliRun dry = run(with(kFix, "--dry-run"), drive.root);
    CliRun fix = run(kFix, drive.root);
    for (const CliRun* r : {&dry, &fix})
        EXPECT_NE(r->out.find("unopenable: G:\\links\\a.lnk cannot be opened (cannot be rewritten in place)"),
                  std::string::npos)
            << r->out << r->err;
    EXPECT_NE(dry.out.find("0 would change, 0 missing, 2 unopenable"), std::string::npos) << dry.out;
    EXPECT_NE(fix.out.find("0 changed, 0 missing, 2 unopenable"), std::string::npos) << fix.out;
    EXPECT_EQ(snapshot(), before);
}
