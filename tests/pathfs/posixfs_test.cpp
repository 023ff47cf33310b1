// The POSIX file system on real temporary folders: drive and share mapping, names matched
// without regard to case, the way back from host paths, the current folder, CP932 names stored
// as UTF-8 on the host, and the run-time's search conventions.
#include "tests/pathfs/TempDrives.h"

#include "pathfs/TreeWalk.h"
#include "platform/posix/PosixFolderMemo.h"

#include <algorithm>
#include <climits>
#include <map>
#include <set>
#include <vector>

namespace {
std::vector<std::string> listAll(const char* pattern)
{
    std::vector<std::string> names;
    FileSys* sys = FileSys_get();
    FileSys_FindData d;
    int32_t h = sys->findFirst(pattern, &d);
    if (h == -1)
        return names;
    do
        names.push_back(d.name);
    while (sys->findNext(h, &d) == 0);
    EXPECT_EQ(sys->findNext(h, &d), -1);
    EXPECT_EQ(sys->findClose(h), 0);
    return names;
}

// The names of a search, sorted, each folder's with a final `\`.
std::vector<std::string> kindsOf(const char* pattern, bool kindsOnly)
{
    std::vector<std::string> names;
    FileSys* sys = FileSys_get();
    FileSys_FindData d;
    int32_t h = kindsOnly ? sys->findFirstKinds(pattern, &d) : sys->findFirst(pattern, &d);
    for (int more = h == -1 ? -1 : 0; more == 0; more = sys->findNext(h, &d))
        names.push_back(std::string(d.name) + (d.attrib & FileSys_AttrSubdir ? "\\" : ""));
    if (h != -1)
        sys->findClose(h);
    std::sort(names.begin(), names.end());
    return names;
}
// What a path's mapping and stat gave.
struct Seen {
    bool mapped;
    std::string host;
    int stat;
    uint32_t size;
    bool operator==(const Seen&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Seen& s)
{
    return o << (s.mapped ? s.host : "(no mapping)") << ", stat " << s.stat << ", size " << s.size;
}
} // namespace

using PosixFs = TempDrives;

TEST_F(PosixFs, MapsDrivesSharesAndRelativePaths)
{
    touch("c/a/f.txt");
    touch("share/docs/x.lnk");
    touch("t/y");
    ASSERT_TRUE(PosixFs_setCurrentFolder("C:\\a"));
    struct {
        const char* win;
        const char* host; // under root; null: maps nowhere
    } cases[] = {
        {"C:\\a\\f.txt", "c/a/f.txt"},
        {"c:/a/f.txt", "c/a/f.txt"},
        {"C:\\a\\\\f.txt", "c/a/f.txt"},
        {"T:\\y", "t/y"},
        {"\\\\Srv\\Share\\docs\\x.lnk", "share/docs/x.lnk"},
        {"//srv/SHARE/docs", "share/docs"},
        {"\\a\\f.txt", "c/a/f.txt"},          // rootless: the current drive
        {"f.txt", "c/a/f.txt"},               // relative: the current folder
        {"C:f.txt", "c/a/f.txt"},             // drive-relative on the current drive
        {"T:y", "t/y"},                       // drive-relative elsewhere: that drive's root
        {"C:\\a\\..\\a\\.\\f.txt", "c/a/f.txt"},
        {"C:\\..\\a", "c/a"},
        {"C:\\a\\new.txt", "c/a/new.txt"},    // the final name need not exist
        {"C:\\", "c"},
        {"Q:\\x", nullptr},
        {"\\\\Srv\\None\\x", nullptr},
        {"\\\\Srv", nullptr},
        {"C:\\missing\\x", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.win);
        char host[PATH_MAX];
        bool ok = PosixFs_toHostPath(c.win, host, sizeof host);
        ASSERT_EQ(ok, c.host != nullptr) << host;
        if (ok) {
            EXPECT_EQ(fs::weakly_canonical(host), fs::weakly_canonical(root / c.host));
        }
    }
    char small[8];
    EXPECT_FALSE(PosixFs_toHostPath("C:\\a\\f.txt", small, sizeof small));
}

// Mapped as written, the shortcuts of a folder in a row share their folder's mapping: each path
// must still map as a whole would, whatever came before it, and a drive table read again
// (another prefix, a drive re-pointed) must not leave a folder mapped through the old one.
TEST_F(PosixFs, PathsMappedAsWrittenFollowEachFolderAndTheDriveTable)
{
    mkdir("c/a");
    mkdir("t/a");
    ASSERT_TRUE(PosixFs_setCurrentFolder("T:\\a"));
    auto asWritten = [](const char* win) {
        char host[PATH_MAX];
        return PosixFs_toHostPathAsWritten(win, host, sizeof host) ? std::string(host) : std::string("-");
    };
    const std::string c = fs::canonical(root / "c").string(), t = fs::canonical(root / "t").string();
    struct {
        const char* win;
        std::string host; // "-": maps nowhere
    } cases[] = {
        {"C:\\a\\x.lnk", c + "/a/x.lnk"},
        {"C:\\a\\Y.LNK", c + "/a/Y.LNK"},      // the same folder, the name as written
        {"c:/a/z.lnk", c + "/a/z.lnk"},           // the same folder spelt otherwise
        {"C:\\a\\..", c},                       // a last name that moves up
        {"C:\\a\\.", c + "/a"},
        {"C:\\a\\", c + "/a"},
        {"C:\\a\\x.lnk", c + "/a/x.lnk"},
        {"C:x.lnk", c + "/x.lnk"},                // relative to C:'s root, the current folder being on T:
        {"x.lnk", t + "/a/x.lnk"},                // relative to the current folder
        {"Q:\\a\\x.lnk", "-"},
        {"C:\\a\\x.lnk", c + "/a/x.lnk"},
    };
    for (const auto& k : cases)
        EXPECT_EQ(asWritten(k.win), k.host) << k.win;
    fs::remove(root / "prefix/dosdevices/c:");
    fs::create_directory_symlink(root / "t", root / "prefix/dosdevices/c:");
    PosixFs_reload();
    EXPECT_EQ(asWritten("C:\\a\\x.lnk"), t + "/a/x.lnk");
}

TEST_F(PosixFs, NamesMatchWithoutRegardToAsciiCaseUnlessAmbiguous)
{
    touch("c/Folder/File.TXT");
    mkdir("c/ab");
    mkdir("c/AB");
    FileSys* sys = FileSys_get();
    struct {
        const char* win;
        int want;
    } cases[] = {
        {"C:\\Folder\\File.TXT", 0}, {"C:\\folder\\file.txt", 0}, {"c:\\FOLDER\\fILE.txt", 0},
        {"C:\\ab", 0},               {"C:\\AB", 0},               {"C:\\Ab", -1},
        {"C:\\folder\\File.TX", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sys->access(c.win), c.want) << c.win;
    EXPECT_EQ(listAll("C:\\FOLDER\\*.*"), (std::vector<std::string>{".", "..", "File.TXT"}));
}

// A read-only command maps its targets through a memo of the folders it found: every path must
// map and stat as it does without one (names matched without regard to case, a fold that is not
// the only one refused, a missing folder at any depth, a share), and what the memo saw must not
// outlive its scope, since a dialog maps again after a fix has changed the disk.
TEST_F(PosixFs, AFolderMemoMapsAsTheDiskDoesAndForgetsWhatItSawAtItsEnd)
{
    touch("c/Folder/File.TXT");
    touch("c/Folder/Sub/deep.exe");
    mkdir("c/ab");
    mkdir("c/AB");
    touch("share/docs/x.lnk");
    const char* paths[] = {
        "C:\\Folder\\File.TXT",
        "C:\\folder\\file.txt",
        "c:\\FOLDER\\sub\\DEEP.exe",
        "C:\\Folder\\new.txt",
        "C:\\ab\\x",
        "C:\\AB\\x",
        "C:\\Ab\\x",
        "C:\\Ab",
        "C:\\gone\\x.exe",
        "C:\\gone\\more\\x",
        "C:\\folder\\gone\\x",
        "C:\\Folder\\File.TXT\\x",
        "\\\\srv\\share\\DOCS\\X.lnk",
        "\\\\Srv\\Share\\docs\\gone\\x",
        "C:\\",
    };
    auto look = [](const char* win) {
        char host[PATH_MAX];
        Seen s{PosixFs_toHostPath(win, host, sizeof host), "", 0, 0};
        s.host = s.mapped ? host : "";
        FileSys_Stat st{};
        s.stat = FileSys_get()->stat(win, &st);
        s.size = s.stat == 0 ? st.size : 0;
        return s;
    };
    std::map<std::string, Seen> without;
    for (const char* p : paths)
        without[p] = look(p);
    {
        const PosixFolderMemo_Scope memo;
        for (int pass = 0; pass < 2; ++pass) // the second pass answers from what the first saw
            for (const char* p : paths)
                EXPECT_EQ(look(p), without[p]) << p << " (pass " << pass << ")";
        touch("c/gone/x.exe"); // the memo is a snapshot of its own run
    }
    EXPECT_EQ(look("C:\\gone\\x.exe").stat, 0) << "the folder the memo saw missing, once it has ended";
}

TEST_F(PosixFs, HostPathsMapBackThroughTheLongestDrivePrefix)
{
    mkdir("c/deep/x");
    fs::create_directory_symlink(root / "c/deep", root / "prefix/dosdevices/d:");
    PosixFs_reload();
    struct {
        fs::path host;
        const char* win;
    } cases[] = {
        {root / "c", "C:\\"},
        {root / "c/deep", "D:\\"},
        {root / "c/deep/x", "D:\\x"},
        {root / "c/deep/../deep/x/", "D:\\x"},
        {root / "t/new.txt", "T:\\new.txt"},
        {root / "cc", nullptr}, // a prefix only by its bytes
        {"/proc", nullptr},
    };
    mkdir("cc");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.host);
        char win[260];
        bool ok = PosixFs_toWindowsPath(c.host.c_str(), win, sizeof win);
        ASSERT_EQ(ok, c.win != nullptr) << win;
        if (ok) {
            EXPECT_STREQ(win, c.win);
        }
    }
}

TEST_F(PosixFs, WithoutADriveTableOnlyZIsMappedToTheRoot)
{
    const char* home = std::getenv("HOME");
    std::string oldHome = home ? home : "";
    setenv("WINEPREFIX", (root / "t").c_str(), 1); // no dosdevices there
    setenv("HOME", (root / "t").c_str(), 1);
    PosixFs_reload();
    char win[260], host[PATH_MAX];
    EXPECT_TRUE(PosixFs_toWindowsPath((root / "c").c_str(), win, sizeof win));
    std::string want = "Z:" + fs::canonical(root / "c").string();
    std::replace(want.begin(), want.end(), '/', '\\');
    EXPECT_EQ(std::string(win), want);
    EXPECT_TRUE(PosixFs_toHostPath("Z:\\", host, sizeof host));
    EXPECT_STREQ(host, "/");
    EXPECT_FALSE(PosixFs_toHostPath("C:\\", host, sizeof host));
    if (home)
        setenv("HOME", oldHome.c_str(), 1);
    else
        unsetenv("HOME");
}

TEST_F(PosixFs, CurrentFolderStartsFromTheProcessFolderInWindowsForm)
{
    mkdir("c/work/sub");
    char here[PATH_MAX];
    ASSERT_NE(::getcwd(here, sizeof here), nullptr);
    ASSERT_EQ(::chdir((root / "c/work").c_str()), 0);
    PosixFs_reload();
    char cwd[260];
    EXPECT_STREQ(FileSys_get()->getcwd(cwd, sizeof cwd), "C:\\work");
    EXPECT_EQ(FileSys_get()->getcwd(cwd, 5), nullptr); // does not fit: nothing cut
    EXPECT_TRUE(PosixFs_setCurrentFolder("sub"));
    EXPECT_STREQ(FileSys_get()->getcwd(cwd, sizeof cwd), "C:\\work\\sub");
    EXPECT_FALSE(PosixFs_setCurrentFolder("C:\\nowhere"));
    EXPECT_STREQ(FileSys_get()->getcwd(cwd, sizeof cwd), "C:\\work\\sub");
    ASSERT_EQ(::chdir(here), 0);
}

TEST_F(PosixFs, Cp932NamesAreStoredAsUtf8OnTheHost)
{
    touch("c/ソフト/表.txt");
    touch("c/ソ/a.lnk");
    touch("c/ソフト/\xF0\x9F\x98\x80.txt"); // no CP932 form: not listed
    CodePage_select(CodePage_CP932);
    FileSys* sys = FileSys_get();
    EXPECT_EQ(cp("C:\\ソフト\\表.txt"), "C:\\\x83\x5C\x83\x74\x83\x67\\\x95\x5C.txt");
    EXPECT_EQ(sys->access(cp("C:\\ソフト\\表.txt").c_str()), 0);
    EXPECT_EQ(listAll(cp("C:\\ソフト\\*.*").c_str()), (std::vector<std::string>{".", "..", cp("表.txt")}));
    EXPECT_EQ(listAll(cp("C:\\ソ\\*.*").c_str()), (std::vector<std::string>{".", "..", "a.lnk"}));
    char host[PATH_MAX], win[260];
    ASSERT_TRUE(PosixFs_toHostPath(cp("C:\\ソフト\\表.txt").c_str(), host, sizeof host));
    EXPECT_EQ(fs::path(host).filename(), "表.txt");
    ASSERT_TRUE(PosixFs_toWindowsPath((root / "c/ソフト").c_str(), win, sizeof win));
    EXPECT_EQ(std::string(win), cp("C:\\ソフト"));
    EXPECT_EQ(sys->access("C:\\\x83"), -1); // a broken character does not convert: missing
}

TEST_F(PosixFs, SearchReportsDotsFirstExceptAtARootAndMatchesPatterns)
{
    touch("c/a/one.lnk");
    touch("c/a/two.txt");
    mkdir("c/a/sub");
    touch("c/top.lnk");
    std::vector<std::string> all = listAll("C:\\a\\*.*");
    ASSERT_EQ(all.size(), 5u);
    EXPECT_EQ(all[0], ".");
    EXPECT_EQ(all[1], "..");
    EXPECT_EQ(std::set<std::string>(all.begin() + 2, all.end()),
              (std::set<std::string>{"one.lnk", "two.txt", "sub"}));
    std::vector<std::string> rootNames = listAll("C:\\*.*");
    EXPECT_EQ(std::set<std::string>(rootNames.begin(), rootNames.end()), (std::set<std::string>{"a", "top.lnk"}));
    EXPECT_EQ(listAll("C:\\a\\*.LNK"), (std::vector<std::string>{"one.lnk"}));
    EXPECT_EQ(listAll("C:\\a\\TWO.TXT"), (std::vector<std::string>{"two.txt"}));
    EXPECT_EQ(listAll("C:\\a\\t?o.*"), (std::vector<std::string>{"two.txt"}));
    EXPECT_TRUE(listAll("C:\\a\\*.doc").empty());
    EXPECT_TRUE(listAll("C:\\nowhere\\*.*").empty());

    FileSys_FindData d;
    int32_t h = FileSys_get()->findFirst("C:\\a\\*.*", &d);
    ASSERT_NE(h, -1);
    bool sawSub = false;
    do
        if (std::string(d.name) == "sub")
            sawSub = (d.attrib & FileSys_AttrSubdir) != 0;
    while (FileSys_get()->findNext(h, &d) == 0);
    EXPECT_TRUE(sawSub);
    FileSys_get()->findClose(h);
    EXPECT_EQ(FileSys_get()->findClose(h), -1);
    EXPECT_EQ(FileSys_get()->findNext(h, &d), -1);
}

// A search for kinds only takes folder or file from the folder's entry types, and must give the
// same names and folder bits as the full one: a link is what it points to, a dangling one is
// passed over, and a FIFO is no folder.
TEST_F(PosixFs, SearchForKindsOnlyGivesTheSameNamesAndFolders)
{
    touch("c/k/file.lnk");
    mkdir("c/k/dir.lnk");
    mkdir("c/other");
    touch("c/other/f");
    fs::create_directory_symlink(root / "c/other", root / "c/k/to-dir.lnk");
    fs::create_symlink(root / "c/other/f", root / "c/k/to-file.lnk");
    fs::create_symlink(root / "c/nothing", root / "c/k/dangling.lnk");
    ASSERT_EQ(mkfifo((root / "c/k/pipe.lnk").c_str(), 0644), 0);
    const std::vector<std::string> full = kindsOf("C:\\k\\*.*", false);
    EXPECT_EQ(full, (std::vector<std::string>{"..\\", ".\\", "dir.lnk\\", "file.lnk", "pipe.lnk", "to-dir.lnk\\", "to-file.lnk"}));
    EXPECT_EQ(kindsOf("C:\\k\\*.*", true), full);
}

// The walk without limits hands each file to the read that follows it as found last, regular
// only where its search knew it regular (a plain file, a link to one): a FIFO, whatever comes
// before it, is still looked at before any open.
TEST_F(PosixFs, TheUnboundedWalkHandsOutEachFileAsFoundLast)
{
    touch("c/k/file.lnk");
    touch("c/k/sub/deep.lnk");
    touch("c/other/f");
    fs::create_symlink(root / "c/other/f", root / "c/k/to-file.lnk");
    ASSERT_EQ(mkfifo((root / "c/k/pipe.lnk").c_str(), 0644), 0);
    ASSERT_EQ(mkfifo((root / "c/k/sub/pipe2.lnk").c_str(), 0644), 0);
    const std::string k = fs::canonical(root / "c/k").string();
    std::map<std::string, bool> seen;
    TreeWalk_files("C:\\k", [&](const char* path) {
        const std::string p = path, name = p.substr(p.rfind('\\') + 1);
        const std::string folder = p.find("\\sub\\") != std::string::npos ? k + "/sub" : k;
        seen[p] = PosixFs_lastFoundRegular(folder, name);
        EXPECT_FALSE(PosixFs_lastFoundRegular(folder, "other.lnk")) << p;
        EXPECT_FALSE(PosixFs_lastFoundRegular(k + "/other", name)) << p;
    }, [](const char*) {});
    EXPECT_EQ(seen, (std::map<std::string, bool>{{"C:\\k\\file.lnk", true}, {"C:\\k\\pipe.lnk", false},
                                                  {"C:\\k\\to-file.lnk", true}, {"C:\\k\\sub\\deep.lnk", true},
                                                  {"C:\\k\\sub\\pipe2.lnk", false}}));
}

TEST_F(PosixFs, PathsOfRunTimeLengthOrMoreDoNotExist)
{
    std::string name(200, 'n');
    touch("c/" + name + "/" + std::string(50, 'm'));
    std::string fits = "C:\\" + name + "\\" + std::string(50, 'm'); // 254 bytes
    std::string longer = "C:\\" + name + "\\" + std::string(50, 'm') + "\\..\\" + std::string(50, 'm');
    EXPECT_EQ(FileSys_get()->access(fits.c_str()), 0);
    EXPECT_EQ(FileSys_get()->access(longer.c_str()), -1);
    FileSys_Stat st;
    EXPECT_EQ(FileSys_get()->stat(longer.c_str(), &st), -1);
}
