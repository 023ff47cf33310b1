// Temporary files that prove they are ours by their keyed name (PosixFileTempName.h), as root in
// an ordinary user's folder: a killed run's leftover goes whoever owns it by then, since root's
// images beside take the shortcut's owner; a name that does not fit its file (another file under
// it, the file moved to another folder, a name made up) stays, and a file of that user is never
// opened for writing. The images carry no attribute of ours, so nothing is to be taken off the
// shortcut, and a power cut cannot leave one there.
#include "platform/posix/PosixFileRewrite.h"
#include "platform/posix/PosixFileTemp.h"
#include "tests/posix/OtherUser.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

namespace fs = std::filesystem;

namespace {
bool testKey(PosixFile_TempKey* key)
{
    for (size_t i = 0; i < key->size(); ++i)
        (*key)[i] = uint8_t(i * 7 + 1);
    return true;
}
bool noKey(PosixFile_TempKey*) { return false; }

bool hasMark(const std::string& p) { return lgetxattr(p.c_str(), PosixFile_TempMark, nullptr, 0) >= 0; }

struct TempProofTest : testing::Test {
    std::string dir, theirs;

    void SetUp() override
    {
        char tmpl[] = "/tmp/pm-temp-proof-XXXXXX";
        dir = mkdtemp(tmpl);
        theirs = dir + "/theirs";
        PosixFile_setTempKeySource(testKey);
    }
    void TearDown() override
    {
        PosixFile_setTempKeySource(nullptr);
        fs::remove_all(dir);
    }
    // A temporary file as a run makes it in folder (distant: as on a share or FUSE, made under a
    // name first), given to nobody as root's metadata copy gives it the shortcut's owner, and left
    // by the run's death (closed: its lock gone). Its name.
    std::string leftover(const std::string& folder, bool distant, bool* marked, bool toThem = true)
    {
        PosixFile_Folder f;
        f.path = folder;
        f.fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        f.readable = true;
        f.distant = distant;
        int fd = -1;
        std::string name;
        struct stat made;
        const PosixFile_Status st = PosixFile_createTemp(f, &fd, &name, &made, marked);
        EXPECT_EQ(st.result, PosixFile_Ok) << st.message;
        if (fd >= 0) {
            EXPECT_EQ(write(fd, "an image", 8), 8);
            if (toThem) {
                EXPECT_EQ(fchown(fd, OtherUser_uid, OtherUser_gid), 0);
            }
            close(fd);
        }
        return name;
    }
};
} // namespace

TEST_F(TempProofTest, ALeftoverWhoseNameFitsItGoesWhoeverOwnsItAndNoOtherFileIsTaken)
{
    OtherUser_skipUnlessRoot();
    ASSERT_EQ(chmod(dir.c_str(), 0755), 0);
    OtherUser_own(theirs, 0755);
    OtherUser_own(theirs + "/sub", 0755);
    struct Case {
        const char* what;
        bool distant;
        // What happens to the leftover before the clean-up; the path the clean-up is to judge.
        std::function<std::string(const std::string& path, int* held)> after;
        bool stays;
    } cases[] = {
        {"made without a name, theirs now", false, nullptr, false},
        {"made under a name first (share, FUSE)", true, nullptr, false},
        {"held by a live run", false,
         [](const std::string& p, int* held) {
             *held = open(p.c_str(), O_RDONLY);
             flock(*held, LOCK_EX);
             return p;
         },
         true},
        {"of two names", false,
         [this](const std::string& p, int*) {
             EXPECT_EQ(link(p.c_str(), (theirs + "/other-name").c_str()), 0);
             return p;
         },
         true},
        {"its name on another file of theirs", false,
         [](const std::string& p, int*) {
             EXPECT_EQ(OtherUser_sh("rm -f '" + p + "' && printf 'their bytes' > '" + p + "'"), 0);
             return p;
         },
         true},
        {"moved to another of their folders", false,
         [this](const std::string& p, int*) {
             const std::string moved = theirs + "/sub/" + fs::path(p).filename().string();
             EXPECT_EQ(OtherUser_sh("mv '" + p + "' '" + moved + "'"), 0);
             return moved;
         },
         true},
    };
    for (const Case& c : cases) {
        bool marked = true;
        const std::string name = leftover(theirs, c.distant, &marked);
        const std::string made = theirs + "/" + name;
        EXPECT_TRUE(PosixFile_isKeyedTempName(name.c_str())) << c.what << ": " << name;
        EXPECT_FALSE(marked) << c.what;
        EXPECT_FALSE(hasMark(made)) << c.what << ": a keyed image beside carries our attribute";
        int held = -1;
        const std::string judged = c.after ? c.after(made, &held) : made;
        struct stat st;
        ASSERT_EQ(lstat(judged.c_str(), &st), 0) << c.what;
        EXPECT_EQ(st.st_uid, OtherUser_uid) << c.what;
        PosixFile_removeStaleTemps(fs::path(judged).parent_path().string());
        EXPECT_EQ(fs::exists(judged), c.stays) << c.what;
        if (held >= 0)
            close(held);
        fs::remove_all(theirs + "/sub");
        OtherUser_own(theirs + "/sub", 0755);
        for (auto& e : fs::directory_iterator(theirs))
            if (e.path().filename() != "sub")
                fs::remove(e.path());
    }
}

// A name of the keyed form that they made up fits nothing: looked at by name, never opened.
TEST_F(TempProofTest, ANameMadeUpByAnotherUserIsNeverOpened)
{
    OtherUser_skipUnlessRoot();
    ASSERT_EQ(chmod(dir.c_str(), 0755), 0);
    OtherUser_own(theirs, 0755);
    const std::string forged = theirs + "/.pathmend-AAAAAAbbbbbbbbbbbbbbbb";
    ASSERT_EQ(OtherUser_sh("printf 'their bytes' > '" + forged + "'"), 0);
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, forged.c_str(), IN_OPEN | IN_MODIFY | IN_ATTRIB | IN_DELETE_SELF), 0);
    PosixFile_removeStaleTemps(theirs);
    char events[4096];
    EXPECT_LT(read(watch, events, sizeof events), 0) << "their file was opened or touched";
    close(watch);
    EXPECT_TRUE(fs::exists(forged));
}

// Without a key the name is the older form and the file carries our mark, whose rule (the running
// user's own files alone) the durable-write suite holds; a keyed leftover is then left alone.
TEST_F(TempProofTest, WithoutAKeyTheOlderFormAndItsMarkAreUsed)
{
    bool marked = false;
    const std::string keyed = leftover(dir, false, &marked, false);
    PosixFile_setTempKeySource(noKey);
    const std::string older = leftover(dir, false, &marked, false);
    EXPECT_FALSE(PosixFile_isKeyedTempName(older.c_str())) << older;
    EXPECT_TRUE(PosixFile_isTempName(older.c_str())) << older;
    if (marked) { // a file system that takes user attributes
        EXPECT_TRUE(hasMark(dir + "/" + older));
    }
    PosixFile_removeStaleTemps(dir);
    EXPECT_TRUE(fs::exists(dir + "/" + keyed)) << "a keyed name was taken without the key to prove it";
    EXPECT_EQ(fs::exists(dir + "/" + older), !marked) << "our own marked leftover stayed";
}
