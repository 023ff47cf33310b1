// The journal's state folder on the POSIX host, as root among other users: the journal is trusted
// by root's undo, so a folder, journal or lock file that another user could write, or that a link
// leads to, must be refused with its reason before anything is written there or where a link
// leads; a folder under a sticky folder or behind a link of root's must still serve. A fresh
// state folder is the user's alone, and each name made for it reaches the disk before a note
// counts (each flush watched through the durable write's steps).
#include "journal/JournalStore.h"
#include "journal/JournalWrite.h"
#include "platform/posix/PosixFileWriteSteps.h"
#include "platform/posix/PosixJournalFiles.h"
#include "platform/posix/PosixJournalStore.h"
#include "tests/posix/OtherUser.h"
#include "tests/posix/TempDrive.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <set>

namespace fs = std::filesystem;

namespace {
bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

mode_t modeOf(const fs::path& p)
{
    struct stat st;
    return lstat(p.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Every name below a folder with what it is: a link's target, a file's mode, owner and bytes.
std::map<std::string, std::string> tree(const fs::path& folder)
{
    std::map<std::string, std::string> out;
    for (auto& e : fs::recursive_directory_iterator(folder)) {
        struct stat st;
        lstat(e.path().c_str(), &st);
        std::string what = std::to_string(st.st_mode) + " " + std::to_string(st.st_uid) + " ";
        if (e.is_symlink())
            what += "-> " + fs::read_symlink(e.path()).string();
        else if (e.is_regular_file())
            what += slurp(e.path());
        out[e.path().string()] = what;
    }
    return out;
}

// The folder flushes of the durable write's steps: each folder flushed, with the names it then held.
std::vector<std::pair<std::string, std::set<std::string>>> g_flushes;
int g_failFolderFlush; // errno for each flush of a folder, 0 for none
int watchedFsync(int fd)
{
    struct stat st;
    if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        const fs::path folder = fs::read_symlink("/proc/self/fd/" + std::to_string(fd));
        std::set<std::string> names;
        for (auto& e : fs::directory_iterator(folder))
            names.insert(e.path().filename().string());
        g_flushes.emplace_back(folder.string(), names);
        if (g_failFolderFlush) {
            errno = g_failFolderFlush;
            return -1;
        }
    }
    return fsync(fd);
}

struct JournalStateTest : testing::Test {
    TempDrive drive;
    Journal_Store* store = PosixJournal_store();
    const std::vector<uint8_t> note = {'n', 'o', 't', 'e'};

    void SetUp() override { PosixJournal_install(); }
    void TearDown() override
    {
        Journal_install(nullptr, nullptr);
        PosixFile_setWriteSteps(nullptr);
        setenv("HOME", m_home.c_str(), 1);
    }
    // An append as a batch makes it: under the lock.
    bool append(std::string* why)
    {
        if (!store->lock(why))
            return false;
        bool ok = store->append(note, why);
        store->unlock();
        return ok;
    }

private:
    std::string m_home = std::getenv("HOME") ? std::getenv("HOME") : "/root";
};
} // namespace

TEST_F(JournalStateTest, AFreshStateFolderIsTheUsersAloneAndEachNameMadeIsFlushedIntoItsParentFirst)
{
    const mode_t mask = umask(0); // modes as the program asks for them, nothing taken away
    const fs::path base = drive.root / "x", state = base / "y" / "pathmend";
    setenv("XDG_STATE_HOME", (base / "y").c_str(), 1);
    PosixFile_WriteSteps steps = PosixFile_writeSteps();
    steps.fsync = watchedFsync;
    PosixFile_setWriteSteps(&steps);
    g_flushes.clear();
    g_failFolderFlush = 0;
    std::string why;
    EXPECT_TRUE(store->usable(&why)) << why;
    EXPECT_FALSE(fs::exists(base)) << "the check made something";
    ASSERT_TRUE(append(&why)) << why;
    umask(mask);
    for (const fs::path& p : {base, base / "y", state})
        EXPECT_EQ(modeOf(p), 0700u) << p;
    EXPECT_EQ(modeOf(state / "journal"), 0600u);
    EXPECT_EQ(modeOf(state / "journal.lock"), 0600u);
    EXPECT_EQ(slurp(state / "journal"), "note");
    // Each new name was in its parent when the parent was flushed, before the append returned.
    for (const fs::path& made : {base, base / "y", state, state / "journal"}) {
        bool flushed = false;
        for (const auto& [folder, names] : g_flushes)
            flushed = flushed || (folder == made.parent_path().string() && names.count(made.filename().string()));
        EXPECT_TRUE(flushed) << made << " was not flushed into its folder";
    }

    // A flush that fails refuses the note: the journal would not outlive a power cut.
    setenv("XDG_STATE_HOME", (drive.root / "z").c_str(), 1);
    g_failFolderFlush = EIO;
    EXPECT_FALSE(append(&why));
    EXPECT_TRUE(contains(why, "cannot flush " + drive.root.string() + " after making " + (drive.root / "z").string()))
        << why;
    EXPECT_FALSE(fs::exists(drive.root / "z" / "pathmend" / "journal"));
    fs::create_directories(drive.root / "z" / "pathmend");
    fs::permissions(drive.root / "z" / "pathmend", fs::perms::owner_all);
    EXPECT_FALSE(append(&why)) << "a new journal's flush into its folder failed, yet the note counted";
    EXPECT_TRUE(contains(why, "cannot flush " + (drive.root / "z" / "pathmend").string())) << why;
}

// Each case makes a state folder (or what stands for one) in a folder of its own, owned by root;
// anything another user does there is done as that user, by the kernel's leave.
TEST_F(JournalStateTest, AStateFolderOthersControlIsRefusedWithItsReasonAndNothingIsWrittenThere)
{
    OtherUser_skipUnlessRoot();
    fs::permissions(drive.root, fs::perms::owner_all | fs::perms::others_exec); // nobody may pass
    const std::string hint = "set XDG_STATE_HOME to a folder of your own, or use sudo -i or su -";
    struct Case {
        const char* name;
        std::function<void(const fs::path& base)> make;
        const char* stateHome; // XDG_STATE_HOME below base; null: unset, and HOME is base/home
        std::string why;       // below base; empty: the folder is accepted
        bool foreign;          // the reason is another user's: the message says how to fix it
    } cases[] = {
        {"a state folder of another user", [](const fs::path& b) { OtherUser_own(b / "s/pathmend", 0700); }, "s",
         "s/pathmend belongs to nobody (uid 65534), not to root (uid 0), who runs this", true},
        {"a state folder others may write",
         [](const fs::path& b) {
             fs::create_directories(b / "s/pathmend");
             chmod((b / "s/pathmend").c_str(), 0777);
         },
         "s", "s/pathmend is writable by group or others (mode 0777)", false},
        {"a journal others may write",
         [](const fs::path& b) {
             fs::create_directories(b / "s/pathmend");
             std::ofstream(b / "s/pathmend/journal") << "old";
             chmod((b / "s/pathmend/journal").c_str(), 0666);
         },
         "s", "s/pathmend/journal is writable by group or others (mode 0666)", false},
        {"a journal that is a link to root's file",
         [](const fs::path& b) {
             fs::create_directories(b / "s/pathmend");
             std::ofstream(b / "secret") << "root's";
             fs::create_symlink(b / "secret", b / "s/pathmend/journal");
         },
         "s", "s/pathmend/journal is a symbolic link", false},
        {"a lock file that is a link to nowhere",
         [](const fs::path& b) {
             fs::create_directories(b / "s/pathmend");
             fs::create_symlink(b / "made-by-the-link", b / "s/pathmend/journal.lock");
         },
         "s", "s/pathmend/journal.lock is a symbolic link", false},
        {"a state folder that is a link",
         [](const fs::path& b) {
             fs::create_directories(b / "s");
             fs::create_directories(b / "elsewhere");
             chmod((b / "elsewhere").c_str(), 0700);
             fs::create_directory_symlink(b / "elsewhere", b / "s/pathmend");
         },
         "s", "s/pathmend is a symbolic link", false},
        {"XDG_STATE_HOME in another user's folder",
         [](const fs::path& b) {
             OtherUser_own(b / "theirs");
             ASSERT_EQ(OtherUser_sh("mkdir -m 700 -p '" + (b / "theirs/state/pathmend").string() + "'"), 0);
         },
         "theirs/state", "theirs belongs to nobody (uid 65534), not to root", true},
        {"HOME of another user, as sudo -E keeps it", [](const fs::path& b) { OtherUser_own(b / "home"); }, nullptr,
         "home belongs to nobody (uid 65534), not to root", true},
        {"a folder on the way others may write",
         [](const fs::path& b) {
             fs::create_directories(b / "open/s");
             chmod((b / "open").c_str(), 0777);
         },
         "open/s", "open is writable by group or others (mode 0777) and not sticky", false},
        {"a link on the way that another user planted in a sticky folder",
         [](const fs::path& b) {
             fs::create_directories(b / "tmp");
             chmod((b / "tmp").c_str(), 01777);
             fs::create_directories(b / "roots/s");
             ASSERT_EQ(OtherUser_sh("ln -s '" + (b / "roots").string() + "' '" + (b / "tmp/link").string() + "'"), 0);
         },
         "tmp/link/s", "tmp/link is a symbolic link owned by nobody (uid 65534), not by root", true},
        // Accepted: a sticky folder on the way, and a link of root's to a folder of root's.
        {"a sticky folder on the way",
         [](const fs::path& b) {
             fs::create_directories(b / "tmp");
             chmod((b / "tmp").c_str(), 01777);
         },
         "tmp/s", "", false},
        {"a link of root's on the way, as /home -> /data/home",
         [](const fs::path& b) {
             fs::create_directories(b / "data/home");
             fs::create_directory_symlink(b / "data/home", b / "home");
         },
         "home/s", "", false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path base = drive.root / ("case" + std::to_string(++n));
        fs::create_directories(base);
        c.make(base);
        if (c.stateHome) {
            setenv("XDG_STATE_HOME", (base / c.stateHome).c_str(), 1);
        } else {
            unsetenv("XDG_STATE_HOME");
            setenv("HOME", (base / "home").c_str(), 1);
        }
        const auto before = tree(base);
        std::string why;
        std::vector<uint8_t> bytes;
        const bool usable = store->usable(&why);
        if (c.why.empty()) {
            EXPECT_TRUE(usable) << why;
            EXPECT_TRUE(append(&why)) << why;
            EXPECT_TRUE(store->read(&bytes, &why) && bytes == note) << why;
            continue;
        }
        EXPECT_FALSE(usable);
        EXPECT_EQ(why.rfind((base / c.why).string(), 0), 0u) << why;
        EXPECT_EQ(contains(why, hint), c.foreign) << why;
        why.clear();
        EXPECT_FALSE(append(&why));
        EXPECT_TRUE(contains(why, (base / c.why).string())) << why;
        why.clear();
        EXPECT_FALSE(store->read(&bytes, &why));
        EXPECT_TRUE(contains(why, (base / c.why).string())) << why;
        EXPECT_FALSE(Journal_prune(1, &why)) << "pruned a journal it may not trust";
        EXPECT_EQ(tree(base), before) << "something was written";
    }
}

// The folder checked at the lock is the one used until the unlock, whatever its path names
// meanwhile: the appends and the prune's replace never look the path up again.
TEST_F(JournalStateTest, TheFolderHeldFromLockToUnlockIsTheOneWrittenWhateverThePathNamesMeanwhile)
{
    const fs::path state = drive.root / "state" / "pathmend";
    std::string why;
    ASSERT_TRUE(append(&why)) << why;
    ASSERT_TRUE(store->lock(&why)) << why;
    fs::rename(state, drive.root / "state" / "held");
    fs::create_directory(state);
    fs::permissions(state, fs::perms::owner_all);
    EXPECT_TRUE(store->append(note, &why)) << why;
    EXPECT_TRUE(store->replace({'r', 'e', 'p', 'l', 'a', 'c', 'e', 'd'}, &why)) << why;
    store->unlock();
    EXPECT_EQ(slurp(drive.root / "state" / "held" / "journal"), "replaced");
    EXPECT_TRUE(fs::is_empty(state)) << "a name was looked up again";
}

// The key that names our temporary files is made once in the state folder, 0600, flushed into it
// before it is used, and read back the same afterwards; one cut short before its flush is made
// again, and one that others may read or that another user owns is no secret and is not used. A
// journal turned off makes no state folder for it.
TEST_F(JournalStateTest, TheTemporaryFilesKeyIsMadeOnceFlushedWithItsNameAndKeptSecret)
{
    const fs::path state = drive.root / "s" / "pathmend", key = state / "temp.key";
    setenv("XDG_STATE_HOME", (drive.root / "s").c_str(), 1);
    PosixFile_WriteSteps steps = PosixFile_writeSteps();
    steps.fsync = watchedFsync;
    PosixFile_setWriteSteps(&steps);
    g_flushes.clear();
    g_failFolderFlush = 0;
    PosixFile_TempKey first{}, again{};
    ASSERT_TRUE(PosixJournal_tempKey(&first));
    EXPECT_EQ(modeOf(key), 0600u);
    EXPECT_EQ(fs::file_size(key), first.size());
    bool flushed = false;
    for (const auto& [folder, names] : g_flushes)
        flushed = flushed || (folder == state.string() && names.count("temp.key"));
    EXPECT_TRUE(flushed) << "the key was not flushed into its folder before its use";
    ASSERT_TRUE(PosixJournal_tempKey(&again));
    EXPECT_EQ(again, first) << "a second run would name its files by another key";

    fs::resize_file(key, 0); // a making cut short before its flush
    ASSERT_TRUE(PosixJournal_tempKey(&again));
    EXPECT_EQ(fs::file_size(key), again.size());

    struct {
        const char* what;
        std::function<void()> make;
    } refused[] = {
        {"readable by others", [&] { fs::permissions(key, fs::perms::others_read, fs::perm_options::add); }},
        {"another user's", [&] { ASSERT_EQ(chown(key.c_str(), OtherUser_uid, OtherUser_gid), 0); }},
    };
    for (const auto& c : refused) {
        if (geteuid() != 0 && std::string(c.what) == "another user's")
            continue; // only root can give a file away; root runs this suite in CI
        fs::remove(key);
        ASSERT_TRUE(PosixJournal_tempKey(&again)) << c.what;
        c.make();
        EXPECT_FALSE(PosixJournal_tempKey(&again)) << c.what;
    }

    setenv("XDG_STATE_HOME", (drive.root / "off").c_str(), 1);
    setenv("PATHMEND_JOURNAL_LIMIT", "0", 1);
    EXPECT_FALSE(PosixJournal_tempKey(&again));
    unsetenv("PATHMEND_JOURNAL_LIMIT");
    EXPECT_FALSE(fs::exists(drive.root / "off")) << "a journal turned off made a state folder";
}
