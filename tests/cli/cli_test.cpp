// pathmend-cli as a script sees it: output, exit status and the files on disk, on a temporary
// drive table with shortcuts of our own making.
#include "tests/cli/CliRun.h"

#include <cstring>
#include <fcntl.h>
#include <sys/inotify.h>

#include <functional>
#include <optional>
#include <sstream>


TEST_F(CliTest, ListFlatAndWithSubfoldersReportsUnopenableAndGoesOn)
{
    scene();
    CliRun flat = run({"list", "C:\\links"}, scratch);
    EXPECT_EQ(flat.status, 1);
    EXPECT_EQ(flat.out, "a.lnk → C:\\old\\app\\a.txt\ngone.lnk → C:\\old\\gone.txt\n");
    // A folder named like a shortcut is a candidate of a flat listing only.
    EXPECT_NE(flat.err.find("C:\\links\\broken.lnk cannot be opened (not a shortcut)\n"), std::string::npos) << flat.err;
    EXPECT_NE(flat.err.find("C:\\links\\old.lnk cannot be opened (not a regular file)\n"), std::string::npos) << flat.err;

    CliRun deep = run({"list", "--subfolders", (drive.c / "links").string()}, scratch);
    EXPECT_EQ(deep.status, 1);
    EXPECT_EQ(deep.out, "a.lnk → C:\\old\\app\\a.txt\ngone.lnk → C:\\old\\gone.txt\nsub\\b.lnk → C:\\old\\app\\b.txt\n");
    EXPECT_EQ(deep.err, "C:\\links\\broken.lnk cannot be opened (not a shortcut)\n");

    std::filesystem::remove(drive.c / "links/broken.lnk");
    CliRun json = run({"list", "-s", "--json", "C:\\links"}, scratch);
    EXPECT_EQ(json.status, 0);
    EXPECT_NE(json.out.find("{\"shortcut\":\"sub\\\\b.lnk\",\"path\":\"C:\\\\links\\\\sub\\\\b.lnk\",\"target\":\"C:\\\\old\\\\app\\\\b.txt\"}\n"),
              std::string::npos)
        << json.out;
}

// A shortcut with no file-system target (only the 0x4C-byte header, no IDList and no LinkInfo,
// then the terminal block, as a shell item's link leaves it to the shell) is neither listed
// nor counted, as in the dialog.
TEST_F(CliTest, ListLeavesOutShortcutsWithoutAFileSystemTarget)
{
    drive.file("old/a.txt");
    link("links/a.lnk", "C:\\old\\a.txt");
    std::string header(0x4C + 4, '\0');
    const unsigned char clsid[16] = {0x01, 0x14, 0x02, 0, 0, 0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46};
    header[0] = 0x4C;
    std::memcpy(&header[4], clsid, 16);
    header[0x3C] = 1; // shown normally
    drive.file("links/none.lnk", header);
    for (bool subtree : {false, true}) {
        CliRun r = subtree ? run({"list", "--subfolders", "C:\\links"}, scratch) : run({"list", "C:\\links"}, scratch);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, "a.lnk → C:\\old\\a.txt\n") << (subtree ? "subtree" : "flat");
        EXPECT_EQ(r.err, "");
    }
    CliRun json = run({"list", "--json", "C:\\links"}, scratch);
    EXPECT_EQ(json.out.find("none.lnk"), std::string::npos) << json.out;
}

TEST_F(CliTest, ListWithSubfoldersNotesALoopOnceAndWalksOn)
{
    scene();
    std::filesystem::remove(drive.c / "links/broken.lnk");
    std::filesystem::create_directory_symlink(drive.c / "links", drive.c / "links/sub/up");
    CliRun deep = run({"list", "--subfolders", "C:\\links"}, scratch);
    EXPECT_EQ(deep.status, 0);
    EXPECT_EQ(deep.out, "a.lnk → C:\\old\\app\\a.txt\ngone.lnk → C:\\old\\gone.txt\nsub\\b.lnk → C:\\old\\app\\b.txt\n");
    EXPECT_EQ(deep.err, "C:\\links\\sub\\up leads back to a folder above it, so it is not followed.\n");
}

// The list is in the dialog's order (case folded), whatever order the folder gives, and each
// shortcut is read in its own folder, also when a shortcut of the same name was read just before
// in another one.
TEST_F(CliTest, ListOrdersWithoutCaseAndReadsEachShortcutInItsOwnFolder)
{
    for (const char* f : {"t/one.txt", "t/two.txt", "t/three.txt", "t/four.txt"})
        drive.file(f);
    link("links/B.lnk", "C:\\t\\one.txt");
    link("links/a.lnk", "C:\\t\\two.txt");
    link("links/c.lnk", "C:\\t\\three.txt");
    for (int i = 0; i < 10; ++i) // a name that differs by one digit sorts alike in every locale
        link("links/d" + std::to_string(i) + "/x.lnk", i % 2 ? "C:\\t\\one.txt" : "C:\\t\\four.txt");
    CliRun deep = run({"list", "--subfolders", "C:\\links"}, scratch);
    EXPECT_EQ(deep.status, 0) << deep.err;
    // A folder typed in another case holds no shortcut as written: each is found through the mapping.
    CliRun otherCase = run({"list", "--subfolders", "C:\\LINKS"}, scratch);
    EXPECT_EQ(otherCase.status, 0) << otherCase.err;
    EXPECT_EQ(otherCase.out, deep.out);
    std::vector<std::string> want = {"a.lnk → C:\\t\\two.txt", "B.lnk → C:\\t\\one.txt", "c.lnk → C:\\t\\three.txt"};
    for (int i = 0; i < 10; ++i)
        want.push_back("d" + std::to_string(i) + "\\x.lnk → C:\\t\\" + (i % 2 ? "one.txt" : "four.txt"));
    std::string lines;
    for (const std::string& w : want)
        lines += w + "\n";
    EXPECT_EQ(deep.out, lines);
}

// A FIFO named like a shortcut is reported and never opened, in either walk: inotify sees every
// open of it. (Opened, even without blocking, it could hold up a writer waiting for a reader.)
TEST_F(CliTest, ListNeverOpensAFifoNamedLikeAShortcut)
{
    CliSeam ahead("PATHMEND_TEST_READ_AHEAD", "1"); // reads ahead on this disk as on a file server
    scene();
    std::filesystem::remove(drive.c / "links/broken.lnk");
    const std::string fifo = (drive.c / "links/sub/pipe.lnk").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    const int watch = inotify_init1(IN_NONBLOCK);
    ASSERT_GE(inotify_add_watch(watch, fifo.c_str(), IN_OPEN), 0);
    char events[4096];
    for (const char* folder : {"C:\\links\\sub", "C:\\links"}) {
        const bool deep = std::string(folder) == "C:\\links";
        CliRun r = deep ? run({"list", "--subfolders", folder}, scratch) : run({"list", folder}, scratch);
        EXPECT_EQ(r.status, 1) << folder;
        EXPECT_EQ(r.err, "C:\\links\\sub\\pipe.lnk cannot be opened (not a regular file)\n") << folder;
        EXPECT_NE(r.out.find("b.lnk → C:\\old\\app\\b.txt\n"), std::string::npos) << r.out;
        EXPECT_LT(read(watch, events, sizeof events), 0) << folder << ": the FIFO was opened";
    }
    close(open(fifo.c_str(), O_RDONLY | O_NONBLOCK)); // what the watch sees of an open
    EXPECT_GT(read(watch, events, sizeof events), 0);
    close(watch);
}

// A listing longer than the reads it keeps in flight: every shortcut gets its own target, and the
// unopenable ones are reported in the order the folder gives its names, flat and in subfolders,
// with its reads ahead on threads (as on a file server) and without.
TEST_F(CliTest, ListOfManyGivesEachShortcutItsOwnTargetAndReportsInTheFolderOrder)
{
    const int n = 150;
    for (int i = 0; i < n; ++i) {
        drive.file("t/f" + std::to_string(i) + ".txt");
        const std::string sub = i % 3 ? "" : "d" + std::to_string(i % 2) + "/";
        link("many/" + sub + "s" + std::to_string(i) + ".lnk", "C:\\t\\f" + std::to_string(i) + ".txt");
        if (i % 20 == 0)
            drive.file("many/" + sub + "bad" + std::to_string(i) + ".lnk", "not a shortcut");
    }
    // What each walk must report, in the order the folders give their names (a listing with
    // subfolders enters a folder where the walk meets it).
    std::function<void(const std::filesystem::path&, const std::string&, bool, std::string*)> expect;
    expect = [&](const std::filesystem::path& dir, const std::string& win, bool deep, std::string* err) {
        for (const auto& e : std::filesystem::directory_iterator(dir)) {
            const std::string name = e.path().filename().string();
            if (e.is_directory() && deep)
                expect(e.path(), win + "\\" + name, deep, err);
            else if (name.rfind("bad", 0) == 0)
                *err += win + "\\" + name + " cannot be opened (not a shortcut)\n";
        }
    };
    for (int pass = 0; pass < 4; ++pass) {
        const bool deep = pass % 2, ahead = pass < 2;
        std::optional<CliSeam> seam;
        if (ahead)
            seam.emplace("PATHMEND_TEST_READ_AHEAD", "1");
        CliRun r = deep ? run({"list", "-s", "C:\\many"}, scratch) : run({"list", "C:\\many"}, scratch);
        EXPECT_EQ(r.status, 1) << pass;
        std::string err;
        expect(drive.c / "many", "C:\\many", deep, &err);
        EXPECT_EQ(r.err, err) << pass;
        std::istringstream lines(r.out);
        int listed = 0;
        for (std::string line; std::getline(lines, line); ++listed) {
            const size_t s = line.find('s'), dot = line.find(".lnk");
            ASSERT_NE(dot, std::string::npos) << pass << ": " << line;
            const std::string i = line.substr(s + 1, dot - s - 1);
            EXPECT_EQ(line.substr(dot), ".lnk → C:\\t\\f" + i + ".txt") << pass << ": " << line;
        }
        EXPECT_EQ(listed, deep ? n : n - (n + 2) / 3) << pass;
    }
}

TEST_F(CliTest, FixDryRunWritesNothingThenFixRewritesWhatExists)
{
    scene();
    auto before = snapshot();
    CliRun dry = run({"fix", "-s", "--dry-run", "--before", "c:\\OLD\\", "--after", "C:\\new\\", "C:\\links"}, scratch);
    EXPECT_EQ(dry.status, 1);
    EXPECT_NE(dry.out.find("would change: a.lnk: C:\\old\\app\\a.txt → C:\\new\\app\\a.txt\n"), std::string::npos) << dry.out;
    EXPECT_NE(dry.out.find("missing: gone.lnk: C:\\old\\gone.txt → C:\\new\\gone.txt\n"), std::string::npos);
    EXPECT_NE(dry.out.find("unopenable: C:\\links\\broken.lnk cannot be opened (not a shortcut)\n"), std::string::npos);
    EXPECT_NE(dry.out.find("2 would change, 1 missing, 1 unopenable (dry run: nothing written)\n"), std::string::npos);
    EXPECT_EQ(snapshot(), before);

    CliRun fix = run({"fix", "-s", "--json", "--before", "c:\\OLD\\", "--after", "C:\\new\\", "C:\\links"}, scratch);
    EXPECT_EQ(fix.status, 1);
    EXPECT_NE(fix.out.find("{\"changed\":2,\"missing\":1,\"unopenable\":1,\"dry_run\":false}\n"), std::string::npos) << fix.out;
    CliRun list = run({"list", "-s", "C:\\links"}, scratch);
    EXPECT_EQ(list.out, "a.lnk → C:\\new\\app\\a.txt\ngone.lnk → C:\\old\\gone.txt\nsub\\b.lnk → C:\\new\\app\\b.txt\n");

    // Typed in another case, neither the shortcuts nor their new targets are there as written:
    // each is found through the mapping, none taken for missing or unopenable.
    CliRun again = run({"fix", "-s", "--before", "C:\\new\\", "--after", "C:\\OLD\\", "C:\\LINKS"}, scratch);
    EXPECT_NE(again.out.find("2 changed, 0 missing, 1 unopenable\n"), std::string::npos) << again.out;
}

TEST_F(CliTest, ReadOnlyShortcutIsUnopenableAndUntouched)
{
    scene();
    std::filesystem::remove(drive.c / "links/broken.lnk");
    chmod((drive.c / "links/a.lnk").c_str(), 0444);
    std::string bytes = slurp(drive.c / "links/a.lnk");
    CliRun fix = run({"fix", "--before", "C:\\old", "--after", "C:\\new", "C:\\links"}, scratch);
    EXPECT_EQ(fix.status, 1);
    EXPECT_NE(fix.out.find("unopenable: C:\\links\\a.lnk cannot be changed (read-only)\n"), std::string::npos) << fix.out;
    EXPECT_EQ(slurp(drive.c / "links/a.lnk"), bytes);
}

TEST_F(CliTest, UsageErrorsAndMissingFolderExitTwo)
{
    struct {
        std::vector<std::string> args;
        const char* err;
    } cases[] = {
        {{"list", "C:\\nowhere"}, "The folder given was not found.\n"},
        {{"fix", "--before", "C:\\a", "--after", "C:\\a", "C:\\"}, "--before and --after are the same\n"},
        {{"fix", "--before", "C:\\a", "C:\\"}, "fix needs --before TEXT and --after TEXT"},
        {{"list"}, "list needs exactly one FOLDER"},
        {{"frobnicate", "x"}, "unknown command frobnicate"},
    };
    for (const auto& c : cases) {
        CliRun r = run(c.args, scratch);
        EXPECT_EQ(r.status, 2) << c.args[0];
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    }
    CliRun help = run({"--help"}, scratch);
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("Exit status"), std::string::npos);
}

TEST_F(CliTest, ShowPrintsWhatWasRead)
{
    scene();
    CliRun show = run({"show", "C:\\links\\a.lnk", (drive.c / "links/broken.lnk").string()}, scratch);
    EXPECT_EQ(show.status, 1);
    EXPECT_NE(show.out.find("{\"file\":\"C:\\\\links\\\\a.lnk\",\"target\":\"C:\\\\old\\\\app\\\\a.txt\""), std::string::npos)
        << show.out;
    EXPECT_NE(show.out.find("\"arguments\":\"/open\""), std::string::npos);
    EXPECT_NE(show.out.find("{\"file\":\"C:\\\\links\\\\broken.lnk\",\"error\":"), std::string::npos);
}

// show says which form a fix here writes: Windows 10's, or Wine's where the drive table is a Wine
// prefix (its system.reg beside dosdevices, whose ACP names the code page Wine reads text in), and
// a fix there writes what show said.
TEST_F(CliTest, ShowTellsTheFormAFixWritesHereAndTheFixWritesIt)
{
    scene();
    CliRun windows = run({"show", "C:\\links\\a.lnk"}, scratch);
    EXPECT_NE(windows.out.find("\"rewrite_form\":{\"for\":\"windows\",\"item_version\":9}"), std::string::npos)
        << windows.out;
    std::ofstream(drive.root / "prefix" / "system.reg") << "WINE REGISTRY Version 2\n\"ACP\"=\"932\"\n";
    CliRun wine = run({"show", "C:\\links\\a.lnk"}, scratch);
    EXPECT_NE(wine.out.find("\"rewrite_form\":{\"for\":\"wine\",\"item_version\":3,\"ansi_code_page\":932}"),
              std::string::npos)
        << wine.out;
    ASSERT_EQ(run({"fix", "--before", "C:\\old", "--after", "C:\\new", "C:\\links"}, scratch).status, 1);
    const std::string fixed = slurp(drive.c / "links/a.lnk");
    const std::string v3 = std::string("\x03\x00\x04\x00\xef\xbe", 6), v9 = std::string("\x09\x00\x04\x00\xef\xbe", 6);
    EXPECT_NE(fixed.find(v3), std::string::npos) << "version-3 items";
    EXPECT_EQ(fixed.find(v9), std::string::npos);
}

// An administrator on the file server names a share's folder by its host path: the drive table's
// unc/ entry maps it back to \\SERVER\SHARE, as a drive's folder maps back to its letter, so
// list and fix take it as they take the UNC form.
TEST_F(CliTest, AHostPathInsideAShareOfTheDriveTableIsThatShare)
{
    auto dosdevices = drive.root / "prefix/dosdevices";
    std::filesystem::create_directories(dosdevices / "unc/FILESRV");
    std::filesystem::create_directories(drive.root / "srv/users/anna/Desktop");
    std::filesystem::create_directory_symlink(drive.root / "srv/users", dosdevices / "unc/FILESRV/Users");
    drive.file("old/app.exe");
    drive.file("new/app.exe");
    link("desk/app.lnk", "C:\\old\\app.exe");
    std::filesystem::rename(drive.c / "desk/app.lnk", drive.root / "srv/users/anna/Desktop/app.lnk");
    const std::string host = (drive.root / "srv/users/anna/Desktop").string();
    for (const std::string& folder : {host, host + "/", host + "/../Desktop"}) {
        CliRun list = run({"list", "--json", folder}, scratch);
        EXPECT_EQ(list.status, 0) << folder << "\n" << list.err;
        EXPECT_NE(list.out.find("\"path\":\"\\\\\\\\FILESRV\\\\Users\\\\anna\\\\Desktop\\\\app.lnk\""),
                  std::string::npos)
            << folder << "\n"
            << list.out;
    }
    CliRun fix = run({"fix", "--before", "C:\\old", "--after", "C:\\new", host}, scratch);
    EXPECT_EQ(fix.status, 0) << fix.err;
    EXPECT_NE(fix.out.find("1 changed, 0 missing, 0 unopenable\n"), std::string::npos) << fix.out;
    // Beside the share, a host path is still no folder of the table's.
    CliRun beside = run({"list", (drive.root / "srv").string()}, scratch);
    EXPECT_EQ(beside.status, 2);
}

// The worked example of --help: a share moved from FILESRV to NEWSRV, reached through the drive
// table's unc/ and mapped as M:. The fixed shortcut records the share as a mapped drive's, and a
// target that cannot be mapped is explained once, with the drive table in use.
TEST_F(CliTest, ShareMovedToAnotherServerIsMappedAndUnmappedTargetsAreExplained)
{
    auto dosdevices = drive.root / "prefix/dosdevices";
    std::filesystem::create_directories(dosdevices / "unc/NEWSRV");
    std::filesystem::create_directories(drive.root / "public/Tools");
    std::ofstream(drive.root / "public/Tools/app.exe") << "x";
    std::filesystem::create_directory_symlink(drive.root / "public", dosdevices / "unc/NEWSRV/Public");
    std::filesystem::create_directory_symlink("unc/NEWSRV/Public", dosdevices / "m:");
    // The shortcuts are made while the old server is still there.
    std::filesystem::create_directories(dosdevices / "unc/FILESRV");
    std::filesystem::create_directories(drive.root / "old/Tools");
    std::ofstream(drive.root / "old/Tools/app.exe") << "x";
    std::ofstream(drive.root / "old/Tools/gone.exe") << "x";
    std::filesystem::create_directory_symlink(drive.root / "old", dosdevices / "unc/FILESRV/Public");
    link("desk/app.lnk", "\\\\FILESRV\\Public\\Tools\\app.exe");
    link("desk/gone.lnk", "\\\\FILESRV\\Public\\Tools\\gone.exe");
    link("desk/app2.lnk", "\\\\FILESRV\\Public\\Tools\\app.exe");
    std::filesystem::remove_all(dosdevices / "unc/FILESRV");

    CliRun fix = run({"fix", "--before", "\\\\FILESRV\\Public\\", "--after", "M:\\", "C:\\desk"}, scratch);
    EXPECT_NE(fix.out.find("changed: app.lnk: \\\\FILESRV\\Public\\Tools\\app.exe → M:\\Tools\\app.exe\n"), std::string::npos)
        << fix.out;
    EXPECT_NE(fix.out.find("2 changed, 1 missing, 0 unopenable\n"), std::string::npos) << fix.out;
    EXPECT_EQ(fix.err, "") << "the folders of a missing target exist: nothing to explain";
    CliRun show = run({"show", "C:\\desk\\app.lnk"}, scratch);
    EXPECT_NE(show.out.find("\"net_name\":\"\\\\\\\\NEWSRV\\\\Public\",\"device_name\":\"M:\""), std::string::npos) << show.out;

    CliRun other = run({"fix", "--dry-run", "--before", "M:\\", "--after", "\\\\OTHERSRV\\Public\\", "C:\\desk"}, scratch);
    std::string why = "pathmend-cli: \\\\OTHERSRV\\Public is neither an entry unc/OTHERSRV/Public of the drive table "
                      "nor a mounted SMB/CIFS, NFS or GVfs share\n";
    std::string table = "pathmend-cli: drive table: " + dosdevices.string() + " ($WINEPREFIX); shares: its unc/ entries";
    EXPECT_NE(other.out.find("missing: app.lnk"), std::string::npos) << other.out;
    EXPECT_EQ(other.err.find(why), other.err.rfind(why)) << "once per reason: " << other.err;
    EXPECT_NE(other.err.find(why), std::string::npos) << other.err;
    EXPECT_NE(other.err.find(table), std::string::npos) << other.err;

    struct {
        std::string folder, why;
    } folders[] = {
        {"Q:\\desk", "pathmend-cli: drive Q: is not in the drive table\n"},
        {"C:\\nowhere\\desk", "pathmend-cli: the folder C:\\nowhere does not exist (the host folder " + drive.c.string() +
                                  " has no entry nowhere)\n"},
        {"C:\\desk\\app.lnk", "pathmend-cli: C:\\desk\\app.lnk is not an existing folder\n"},
        {"/no/such/host/folder", "pathmend-cli: /no/such/host/folder lies on no drive of the drive table and in no mounted network share\n"},
    };
    for (const auto& f : folders) {
        CliRun list = run({"list", f.folder}, scratch);
        EXPECT_EQ(list.status, 2) << f.folder;
        EXPECT_NE(list.err.find(f.why), std::string::npos) << list.err;
        EXPECT_NE(list.err.find(table), std::string::npos) << list.err;
    }
}
