// Finding and repairing broken shortcuts with pathmend-cli: check's missing and unreachable on a
// drive table with a share that never answers, suggest on a generated move with decoys, and
// fix moving the working folder and the icon file along with the target.
#include "tests/cli/CliRun.h"

#include "shell/lnk/LnkBuild.h"
#include "shell/lnk/LnkLayout.h"
#include "shell/lnk/LnkReader.h"
#include "shell/lnk/LnkWriter.h"

#include <sys/stat.h>

#include <chrono>
#include <regex>

namespace fs = std::filesystem;

namespace {
// The fixture adds to CliTest's drive what a network needs: entries in the drive table that the
// tests can add, take away or silence. The tests with shares or mapped drives keep one order: add
// the entry and its files, make the shortcuts while the targets are there, and only then remove or
// silence, so that a shortcut is made from a live target and checked against a dead one.
struct RepairTest : CliTest {
    // A mapped drive is a symlink here named after its letter, such as d:, and a share is one
    // below unc/. drive comes from the base class, so it is ready when this initializer runs.
    fs::path dosdevices = drive.root / "prefix/dosdevices";

    // Makes a shortcut whose working folder and icon the test chooses, built in this process and
    // written straight to the drive. The ASSERT leaves only this function: after a failure the
    // calling test goes on without the file.
    void linkWith(const std::string& rel, const std::string& target, const Lnk_NewStrings& strings)
    {
        std::vector<uint8_t> bytes;
        Lnk_Status st = PosixNewShortcut_image("C:\\" + rel, target, strings, &bytes);
        ASSERT_TRUE(st.ok) << rel << ": " << st.message;
        fs::create_directories((drive.c / rel).parent_path());
        std::ofstream(drive.c / rel, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
    }
    // \\SERVER\SHARE as a folder of the drive table's unc/.
    fs::path share(const std::string& server, const std::string& name)
    {
        // The folder is named after the server alone, so two shares of one server made here would
        // be one folder. A test that needs two must make the second itself.
        fs::path folder = drive.root / ("share-" + server);
        fs::create_directories(folder);
        fs::create_directories(dosdevices / "unc" / server);
        // The folder itself lies outside dosdevices, so the returned host path still reaches the
        // files after the share's entry is removed or replaced.
        fs::create_directory_symlink(folder, dosdevices / "unc" / server / name);
        return folder;
    }
    // The entry of \\SERVER\SHARE replaced by a FIFO: opening it waits for a writer for ever, as
    // a mount whose server went away makes every open wait.
    void silence(const std::string& server, const std::string& name)
    {
        // Removes the symlink and not the folder behind it. The name must be free first, since
        // mkfifo fails on one that exists.
        fs::remove(dosdevices / "unc" / server / name);
        ASSERT_EQ(mkfifo((dosdevices / "unc" / server / name).c_str(), 0600), 0);
    }
};

// A plain substring search: a match may begin in the middle of a line. The expected texts that end
// in \n also fix where the line ends.
bool has(const std::string& out, const std::string& line) { return out.find(line) != std::string::npos; }

Lnk_Shortcut readBack(const std::string& bytes)
{
    // Static, so that results of earlier calls stay readable while a test compares two shortcuts.
    // Growing the vector moves the strings but not their heap buffers, and a shortcut, with a
    // header of 76 bytes, is too long to be stored inside the string object itself.
    static std::vector<std::string> keep; // a Lnk_Shortcut refers to its bytes
    keep.push_back(bytes);
    Lnk_Shortcut sc;
    EXPECT_TRUE(Lnk_read(reinterpret_cast<const uint8_t*>(keep.back().data()), keep.back().size(), &sc).ok);
    return sc;
}
} // namespace

// Four kinds of broken target stand side by side: a file gone from C:, a file gone from a share
// that still answers, shares that never answer, and a drive letter with no entry. The first two
// must be told as missing, the others as unreachable.
TEST_F(RepairTest, CheckTellsMissingFromUnreachableAndNamesEachSilentShare)
{
    for (const char* f : {"data/ok.txt", "data/gone.txt", "apps/tool/gone1.exe", "apps/tool/sub/gone2.exe"})
        drive.file(f);
    fs::path good = share("GOOD", "Share");
    std::ofstream(good / "here.txt") << "x";
    std::ofstream(good / "lost.txt") << "x";
    for (const char* server : {"SILENT", "SILENT2"}) {
        fs::path s = share(server, "Share");
        for (int i = 0; i < 5; ++i)
            std::ofstream(s / ("f" + std::to_string(i) + ".txt")) << "x";
    }
    fs::create_directories(drive.root / "d");
    std::ofstream(drive.root / "d/d.txt") << "x";
    fs::create_directory_symlink(drive.root / "d", dosdevices / "d:");
    // Stands after the last entry added to dosdevices and before the first link whose target is
    // named through one of them.
    PosixFs_reload();

    link("links/ok.lnk", "C:\\data\\ok.txt");
    link("links/gone.lnk", "C:\\data\\gone.txt");
    link("links/tool1.lnk", "C:\\apps\\tool\\gone1.exe");
    link("links/deep/tool2.lnk", "C:\\apps\\tool\\sub\\gone2.exe");
    link("links/good.lnk", "\\\\GOOD\\Share\\here.txt");
    link("links/lost.lnk", "\\\\GOOD\\Share\\lost.txt");
    for (int i = 0; i < 5; ++i) {
        link("links/s" + std::to_string(i) + ".lnk", "\\\\SILENT\\Share\\f" + std::to_string(i) + ".txt");
        link("links/t" + std::to_string(i) + ".lnk", "\\\\SILENT2\\Share\\f" + std::to_string(i) + ".txt");
    }
    link("links/d.lnk", "D:\\d.txt");
    link("fine/ok.lnk", "C:\\data\\ok.txt");
    // Has a shortcut's name but not its content. It must be counted as unopenable, apart from the
    // 17 shortcuts of the summary.
    drive.file("links/bad.lnk", "not a shortcut");
    for (const char* f : {"data/gone.txt", "apps/tool/gone1.exe", "apps/tool/sub/gone2.exe"})
        fs::remove(drive.c / f);
    // The share's entry stays, so the absence of this file can be established: missing, not
    // unreachable.
    fs::remove(good / "lost.txt");
    silence("SILENT", "Share");
    silence("SILENT2", "Share");
    // Only the drive's symlink goes; d/d.txt is still on the host. Without a mapping nothing can
    // be said about the file, hence unreachable.
    fs::remove(dosdevices / "d:");

    // How long check waits on silent shares (once for each, not for each shortcut) is measured in
    // bench/repair, SilentShares against SilentOnePerShare; timeout only stops a run that hangs.
    CliRun r = run({"check", "-s", "--timeout", "1", "C:\\links"}, scratch, "timeout 60");
    EXPECT_EQ(r.status, 1) << r.err;
    // The totals follow from the links above: gone, tool1, tool2 and lost are 4 missing; five
    // shortcuts on each of two silent shares and d.lnk are 11 unreachable; with ok.lnk and
    // good.lnk that makes 17. tool1 and tool2 lie in different folders, apps\tool and
    // apps\tool\sub, and are summed under the folder they have in common.
    for (const char* line : {
             "missing: gone.lnk: C:\\data\\gone.txt\n",
             "missing: tool1.lnk: C:\\apps\\tool\\gone1.exe\n",
             "missing: deep\\tool2.lnk: C:\\apps\\tool\\sub\\gone2.exe\n",
             "missing: lost.lnk: \\\\GOOD\\Share\\lost.txt\n",
             "unreachable: s3.lnk: \\\\SILENT\\Share\\f3.txt (\\\\SILENT\\Share did not answer within 1 s)\n",
             "unreachable: t0.lnk: \\\\SILENT2\\Share\\f0.txt (\\\\SILENT2\\Share did not answer within 1 s)\n",
             "unreachable: d.lnk: D:\\d.txt (drive D: is not mapped here)\n",
             "2 → C:\\apps\\tool\\…: missing\n",
             "1 → C:\\data\\…: missing\n",
             "1 → \\\\GOOD\\Share\\…: missing\n",
             "5 → \\\\SILENT\\Share\\…: unreachable\n",
             "5 → \\\\SILENT2\\Share\\…: unreachable\n",
             "1 → D:\\…: unreachable\n",
             "unopenable: C:\\links\\bad.lnk cannot be opened (not a shortcut)\n",
             "15 of 17 shortcuts broken: 4 missing, 11 unreachable; 1 unopenable\n",
         })
        EXPECT_TRUE(has(r.out, line)) << line << "in\n" << r.out;
    // Sound shortcuts are counted but not named, whether their target is on C: or on a share that
    // answers.
    EXPECT_FALSE(has(r.out, "ok.lnk")) << r.out;
    EXPECT_FALSE(has(r.out, "good.lnk")) << r.out;

    // The same folder as JSON lines, and with a fraction of a second as the timeout. Backslashes
    // are doubled twice in the expected texts, once for JSON and once for C++.
    CliRun json = run({"check", "-s", "--json", "--timeout", "0.5", "C:\\links"}, scratch, "timeout 60");
    EXPECT_TRUE(has(json.out, "{\"status\":\"unreachable\",\"shortcut\":\"d.lnk\",\"path\":\"C:\\\\links\\\\d.lnk\","
                              "\"target\":\"D:\\\\d.txt\",\"place\":\"D:\",\"why\":\"drive D: is not mapped here\"}\n"))
        << json.out;
    EXPECT_TRUE(has(json.out, "{\"group\":\"C:\\\\apps\\\\tool\\\\\",\"status\":\"missing\",\"count\":2}\n")) << json.out;
    EXPECT_TRUE(has(json.out, "{\"shortcuts\":17,\"missing\":4,\"unreachable\":11,\"unopenable\":1}\n")) << json.out;

    // Nothing is broken in this folder, so the status is 0 and the summary is the whole output,
    // with no group lines before it.
    CliRun fine = run({"check", "C:\\fine"}, scratch, "timeout 60");
    EXPECT_EQ(fine.status, 0);
    EXPECT_EQ(fine.out, "0 of 1 shortcuts broken: 0 missing, 0 unreachable; 0 unopenable\n");
}

// check reads like the listing: its lines in list's order whatever order the folder gives, and
// one dead server, or one unmapped drive, is one summary group however its shortcuts spell it.
TEST_F(RepairTest, CheckListsInTheListingsOrderAndGroupsEachServerOrDriveCaseBlind)
{
    // The server is spelled in three ways over two shares and the drive letter in two, while the
    // names mix upper and lower case and are not given in sorted order.
    const std::vector<std::pair<std::string, std::string>> links = {
        {"zeta.lnk", "\\\\DEAD\\One\\a.txt"},  {"Beta.lnk", "\\\\dead\\two\\b.txt"},
        {"alpha.lnk", "\\\\Dead\\One\\c.txt"}, {"Delta.lnk", "q:\\x.txt"},
        {"charlie.lnk", "Q:\\y.txt"},          {"echo.lnk", "C:\\gone\\z.txt"},
    };
    // The second share of DEAD is made by hand with a folder of its own, because share() would
    // point both at share-DEAD.
    fs::path one = share("DEAD", "One"), two = drive.root / "share-two";
    fs::create_directories(two);
    fs::create_directory_symlink(two, dosdevices / "unc/DEAD/two");
    fs::create_directories(drive.root / "q");
    fs::create_directory_symlink(drive.root / "q", dosdevices / "q:");
    for (fs::path f : {one / "a.txt", one / "c.txt", two / "b.txt", drive.root / "q/x.txt", drive.root / "q/y.txt"})
        std::ofstream(f) << "x";
    drive.file("gone/z.txt");
    PosixFs_reload();
    for (const auto& [name, target] : links)
        link("links/" + name, target);
    // remove_all does not follow symlinks: both shares lose their entries while their files stay
    // on the host.
    fs::remove_all(dosdevices / "unc/DEAD");
    fs::remove(dosdevices / "q:");
    fs::remove_all(drive.c / "gone");
    CliRun list = run({"list", "C:\\links"}, scratch);
    CliRun r = run({"check", "C:\\links"}, scratch, "timeout 60");
    EXPECT_EQ(r.status, 1);
    std::istringstream listed(list.out), checked(r.out);
    std::vector<std::string> order, lines;
    // The listing's lines begin with the shortcut's name, and no name here holds a space, so the
    // text up to the first space is the name.
    for (std::string line; std::getline(listed, line);)
        order.push_back(line.substr(0, line.find(' ')));
    // Cuts the name out from between the first ": " and the end of ".lnk". In "missing: echo.lnk:
    // C:\gone\z.txt" these are found at 7 and 13, so 13 + 4 - 7 - 2 = 8 characters are taken from
    // position 9: "echo.lnk".
    for (std::string line; std::getline(checked, line);)
        if (line.rfind("missing: ", 0) == 0 || line.rfind("unreachable: ", 0) == 0)
            lines.push_back(line.substr(line.find(": ") + 2, line.find(".lnk") + 4 - line.find(": ") - 2));
    // Comparing bytes would put Beta and Delta before alpha. The expected order ignores case, and
    // check must give the same six names in the same order.
    EXPECT_EQ(order,
              (std::vector<std::string>{"alpha.lnk", "Beta.lnk", "charlie.lnk", "Delta.lnk", "echo.lnk", "zeta.lnk"}));
    EXPECT_EQ(lines, order) << r.out;
    // The two shares of DEAD fall into one group named by the server alone, and q: and Q: into one
    // named Q:.
    for (const char* line :
         {"3 → \\\\DEAD\\…: unreachable\n", "2 → Q:\\…: unreachable\n", "1 → C:\\gone\\…: missing\n"})
        EXPECT_TRUE(has(r.out, line)) << line << "in\n" << r.out;
}

// 500 shortcuts; their targets moved from three old places (one of them a share that is gone)
// into two new trees, with copies of many of them elsewhere (same names and sizes, some with
// the same times too) and same-named files of other sizes. The three true pairs come first, each
// ready to paste, and after running them only the targets that are nowhere stay broken.
TEST_F(RepairTest, SuggestFindsTheThreeTruePairsOfAGeneratedMoveFirst)
{
    fs::path files = share("FILESRV", "Share");
    struct Old {
        std::string win;  // old Windows folder
        fs::path host;    // its host folder
        int count;
    };
    // 200 + 150 + 140 = 490 shortcuts whose targets can be found again; the ten to C:\lost made
    // further down bring the total to 500.
    std::vector<Old> olds = {{"C:\\Apps", drive.c / "Apps", 200},
                             {"C:\\Old Tools", drive.c / "Old Tools", 150},
                             {"\\\\FILESRV\\Share\\Games", files / "Games", 140}};
    // Runs on across the old folders and is not reset, so each file name and each shortcut name
    // occurs once among the originals.
    int n = 0;
    std::vector<std::pair<fs::path, std::string>> made; // host file, relative path below its old folder
    for (const Old& o : olds)
        for (int i = 0; i < o.count; ++i, ++n) {
            std::string rel = "grp" + std::to_string(i % 7) + "/sub" + std::to_string(i % 3) + "/file" +
                              std::to_string(n) + ".exe";
            fs::create_directories((o.host / rel).parent_path());
            // Sizes go from 10 to 59 bytes and repeat every 50 files, so a size alone does not
            // identify a file.
            std::ofstream(o.host / rel) << std::string(10 + n % 50, 'x');
            // In the replacement text of regex_replace only $ is special, so this single backslash
            // is taken as it is.
            std::string winRel = std::regex_replace(rel, std::regex("/"), "\\");
            link("desk/d" + std::to_string(n % 5) + "/s" + std::to_string(n) + ".lnk", o.win + "\\" + winRel);
            made.push_back({o.host / rel, rel});
        }
    // These targets are deleted and neither moved nor copied, which leaves ten shortcuts that no
    // pair can explain.
    for (int i = 0; i < 10; ++i, ++n) {
        drive.file("lost/gone" + std::to_string(i) + ".exe");
        link("desk/s" + std::to_string(n) + ".lnk", "C:\\lost\\gone" + std::to_string(i) + ".exe");
    }
    fs::remove_all(drive.c / "lost");
    // Decoys, made while the originals are still in place: copies with their own times, copies
    // with the originals' times, and same names with other sizes.
    for (size_t i = 0; i < made.size(); i += 3) {
        // i goes up by 3, so its parity alternates and the copies are dealt in turn to Backup\0
        // and Backup\1, each keeping the path below the old folder.
        fs::path copy = drive.c / "Backup" / std::to_string(i % 2) / made[i].second;
        fs::create_directories(copy.parent_path());
        fs::copy_file(made[i].first, copy);
        // The odd copies, all in Backup\1, agree with their originals in name, size and time. Only
        // coverage tells them from the true new folder: of the 200 files of Apps, Backup\1 holds
        // 33.
        if (i % 2)
            fs::last_write_time(copy, fs::last_write_time(made[i].first));
        drive.file("Programs/Misc/" + made[i].first.filename().string(), "other size");
    }
    fs::create_directories(drive.c / "Programs");
    fs::create_directories(drive.c / "Library");
    // A rename keeps the sizes and times of the files, which is what the shortcuts' records can
    // still be compared with. It must come after the decoys, which are copied from the old places.
    fs::rename(drive.c / "Apps", drive.c / "Programs/Apps");
    fs::rename(drive.c / "Old Tools", drive.c / "Programs/Tools");
    fs::rename(files / "Games", drive.c / "Library/Games-moved");
    fs::remove_all(dosdevices / "unc/FILESRV");

    // One search folder is given as a host path and the others as Windows paths; the pair found
    // there must be printed as C:\Library all the same.
    CliRun r = run({"suggest", "-s", "--search", "C:\\Programs", "--search", (drive.c / "Library").string(),
                    "--search", "C:\\Backup", "C:\\desk"},
                   scratch, "timeout 120");
    EXPECT_EQ(r.status, 1) << r.err;
    std::istringstream lines(r.out);
    std::vector<std::string> pairLines, fixLines;
    // Sorts the output into the ready commands, known by their indent, and the rest, which is one
    // line for each pair and the closing count: three pairs make four lines.
    for (std::string line; std::getline(lines, line);)
        (line.rfind("  pathmend-cli fix ", 0) == 0 ? fixLines : pairLines).push_back(line);
    ASSERT_GE(pairLines.size(), 4u) << r.out;
    EXPECT_EQ(pairLines[0], "C:\\Apps → C:\\Programs\\Apps: 200 of 200 shortcuts, 200 files");
    EXPECT_EQ(pairLines[1], "C:\\Old Tools → C:\\Programs\\Tools: 150 of 150 shortcuts, 150 files");
    EXPECT_EQ(pairLines[2], "\\\\FILESRV\\Share\\Games → C:\\Library\\Games-moved: 140 of 140 shortcuts, 140 files");
    EXPECT_EQ(pairLines.back(), "490 of 500 broken shortcuts explained");
    EXPECT_EQ(pairLines.size(), 4u) << "decoys explain nothing the true pairs do not:\n" << r.out;
    ASSERT_EQ(fixLines.size(), 3u);
    // Here --subfolders comes from the -s given to suggest, and the quotes keep the space in "Old
    // Tools" inside one argument.
    EXPECT_EQ(fixLines[1], "  pathmend-cli fix 'C:\\desk' --subfolders --whole-names --before 'C:\\Old Tools' "
                           "--after 'C:\\Programs\\Tools'");

    // Each line as pasted into a shell.
    for (const std::string& line : fixLines) {
        // No shell is started: the two quoted paths are cut out of the line and handed to run() as
        // arguments, with -s where the line says --subfolders.
        std::smatch m;
        ASSERT_TRUE(std::regex_search(line, m, std::regex("--before '([^']*)' --after '([^']*)'"))) << line;
        CliRun fix = run({"fix", "-s", "--whole-names", "--before", m[1], "--after", m[2], "C:\\desk"}, scratch);
        EXPECT_EQ(fix.status, 0) << fix.out;
        EXPECT_TRUE(has(fix.out, " changed, 0 missing, 0 unopenable\n")) << fix.out;
    }
    // The 490 shortcuts now resolve. The remaining ten point to C:, which is mapped, so they are
    // missing and not unreachable.
    CliRun after = run({"check", "-s", "C:\\desk"}, scratch, "timeout 60");
    EXPECT_TRUE(has(after.out, "10 of 500 shortcuts broken: 10 missing, 0 unreachable; 0 unopenable\n")) << after.out;
}

// What each shortcut recorded of its target (here its size) weighs as much as a name: copies of
// other sizes that would explain every shortcut by name lose to the folder whose files keep
// the recorded sizes, since the listing's read of each shortcut carries its header to the search.
TEST_F(RepairTest, SuggestWeighsTheSizeEachShortcutRecordedAboveMoreNamesAlone)
{
    const char* names[] = {"a.exe", "b.exe", "c.exe"};
    for (int i = 0; i < 3; ++i) {
        // The originals have 10, 20 and 30 bytes and must exist before link() is called, so that
        // their sizes can be recorded. The copies made two lines below all hold the same ten-byte
        // text: b.exe was recorded with 20 bytes, and its copy has 10.
        drive.file(std::string("Old/") + names[i], std::string(size_t(10 * (i + 1)), 'x'));
        link(std::string("desk/") + names[i] + ".lnk", std::string("C:\\Old\\") + names[i]);
        drive.file(std::string("New/Copies/") + names[i], "other size");
    }
    fs::create_directories(drive.c / "New/Moved");
    // Only a.exe and b.exe are moved; c.exe is deleted with the old folder. The true pair can
    // therefore explain 2 of 3 shortcuts, while Copies has all three names.
    for (int i = 0; i < 2; ++i)
        fs::rename(drive.c / "Old" / names[i], drive.c / "New/Moved" / names[i]);
    fs::remove_all(drive.c / "Old");
    CliRun r = run({"suggest", "--search", "C:\\New", "C:\\desk"}, scratch);
    // rfind with position 0 matches only at the very start, so the pair must be the first line of
    // the output.
    EXPECT_TRUE(r.out.rfind("C:\\Old → C:\\New\\Moved: 2 of 3 shortcuts, 2 files\n", 0) == 0) << r.out;
    EXPECT_FALSE(has(r.out, "Copies")) << r.out;
}

// Many shortcuts to one file that records no size, found by its name once elsewhere: the pair is
// shown as weak with its support, and its ready fix line only under --weak.
TEST_F(RepairTest, SuggestGivesAPairFromOneNameAloneNoReadyLineUnlessAsked)
{
    drive.file("Windows/system32/calc.exe", ""); // a size of 0 is none recorded
    for (int i = 0; i < 5; ++i)
        link("desk/calc" + std::to_string(i) + ".lnk", "C:\\Windows\\system32\\calc.exe");
    fs::remove_all(drive.c / "Windows");
    drive.file("Tools/calc.exe", "another calculator");
    // Both files are written within moments of each other, so their times might agree by chance. A
    // day's difference leaves the name as the only evidence.
    fs::last_write_time(drive.c / "Tools/calc.exe",
                        fs::last_write_time(drive.c / "Tools/calc.exe") - std::chrono::hours(24));
    // The support and the count of weakly explained shortcuts must read the same in both runs;
    // only the ready command depends on the option.
    for (bool weak : {false, true}) {
        std::vector<std::string> args = {"suggest", "--search", "C:\\Tools", "C:\\desk"};
        if (weak)
            args.insert(args.begin() + 1, "--weak");
        CliRun r = run(args, scratch);
        EXPECT_EQ(r.status, 1) << "a name alone explains nothing yet";
        EXPECT_TRUE(has(r.out, "0 of 5 broken shortcuts explained; 5 more by weak pairs (a name alone)\n")) << r.out;
        EXPECT_TRUE(has(r.out, "C:\\Windows\\system32 → C:\\Tools: 5 of 5 shortcuts, 1 file (weak: one file's "
                               "name alone, no size or time recorded agrees)\n"))
            << r.out;
        // Compares presence with the flag, so the line must be there with --weak and must be
        // absent without it.
        EXPECT_EQ(has(r.out, "  pathmend-cli fix 'C:\\desk' --whole-names --before 'C:\\Windows\\system32' --after "
                             "'C:\\Tools'\n"),
                  weak)
            << r.out;
    }
}

// The target of every shortcut moves in all three runs. The working folder and the icon may follow
// only if --also names them, and each is decided on its own.
TEST_F(RepairTest, FixAlsoMovesWorkingFolderAndIconOnlyWhereTheyMatchAndExist)
{
    // new/app has its a.ico, so the icon has somewhere to go, while old/gone has no counterpart
    // under new.
    for (const char* f : {"old/app/a.exe", "old/app/a.ico", "new/app/a.exe", "new/app/a.ico", "old/app2/b.exe",
                          "new/app2/b.exe", "old/gone/x", "old/app3/c.exe", "new/app3/c.exe"})
        drive.file(f);
    // The second string is the working folder and the fourth the icon, as the checks at the end
    // read them back.
    Lnk_NewStrings both{u"", u"C:\\old\\app", u"", u"C:\\old\\app\\a.ico"};
    Lnk_NewStrings stays{u"", u"C:\\old\\gone", u"", u"%SystemRoot%\\system32\\shell32.dll"};
    Lnk_NewStrings other{u"", u"C:\\Older\\app3", u"", u"C:\\old\\app\\a.ico"};
    // One folder for each choice of --also, with the same three shortcuts in each, so that no run
    // touches the files of another.
    for (const char* folder : {"all", "icon", "none"}) {
        linkWith(std::string(folder) + "/w.lnk", "C:\\old\\app\\a.exe", both);
        linkWith(std::string(folder) + "/n.lnk", "C:\\old\\app2\\b.exe", stays);
        linkWith(std::string(folder) + "/o.lnk", "C:\\old\\app3\\c.exe", other);
    }
    // An icon recorded with an environment-variable path too (HasExpIcon), as the Start menu's are.
    {
        std::string bytes = slurp(drive.c / "all/w.lnk");
        Lnk_Shortcut sc = readBack(bytes);
        Lnk_Image im = Lnk_imageOf(sc);
        std::vector<uint8_t> block;
        ASSERT_TRUE(lnk::buildEnvBlock(u"C:\\old\\app\\a.ico", &block, lnk::kSigIconEnvironment));
        im.blocks.push_back(block);
        // The flags are stored little endian, so bits 8 to 15 are in the second byte: 0x4000 >> 8
        // sets 0x40 there. Without the flag the header would not announce the block just added.
        im.header[lnk::kOffFlags + 1] |= uint8_t(lnk::kHasExpIcon >> 8);
        std::vector<uint8_t> out = Lnk_write(im);
        std::ofstream(drive.c / "all/w.lnk", std::ios::binary).write(reinterpret_cast<const char*>(out.data()), long(out.size()));
    }
    // Taken before any fix runs. all/w.lnk is left out because both of its fields are meant to
    // change, which leaves no field to compare byte for byte.
    std::map<std::string, std::string> before;
    for (const char* f : {"all/n.lnk", "all/o.lnk", "icon/w.lnk", "none/w.lnk"})
        before[f] = slurp(drive.c / f);

    struct Case {
        const char* folder;
        std::vector<std::string> also;
    };
    for (const Case& c : {Case{"all", {"--also", "working-dir,icon"}}, Case{"icon", {"--also", "icon"}}, Case{"none", {}}}) {
        std::vector<std::string> args = {"fix", "--before", "C:\\old", "--after", "C:\\new", std::string("C:\\") + c.folder};
        // The option goes right after the command word; for "none" nothing is inserted.
        args.insert(args.begin() + 1, c.also.begin(), c.also.end());
        CliRun r = run(args, scratch);
        EXPECT_TRUE(has(r.out, "3 changed, 0 missing, 0 unopenable\n")) << c.folder << ": " << r.out << r.err;
        if (std::string(c.folder) == "all") {
            EXPECT_TRUE(has(r.out, "changed: w.lnk: C:\\old\\app\\a.exe → C:\\new\\app\\a.exe (working folder C:\\new\\app) "
                                   "(icon C:\\new\\app\\a.ico)\n"))
                << r.out;
        }
    }
    struct Want {
        const char* file;
        std::u16string workingDir, icon;
    };
    const Want wants[] = {
        {"all/w.lnk", u"C:\\new\\app", u"C:\\new\\app\\a.ico"},
        {"all/n.lnk", u"C:\\old\\gone", u"%SystemRoot%\\system32\\shell32.dll"}, // C:\new\gone does not exist
        {"all/o.lnk", u"C:\\Older\\app3", u"C:\\new\\app\\a.ico"},               // C:\Older is not C:\old
        {"icon/w.lnk", u"C:\\old\\app", u"C:\\new\\app\\a.ico"},
        {"none/w.lnk", u"C:\\old\\app", u"C:\\old\\app\\a.ico"},
    };
    for (const Want& w : wants) {
        std::string now = slurp(drive.c / w.file);
        Lnk_Shortcut sc = readBack(now);
        EXPECT_EQ(sc.strings[lnk::kStrWorkingDir].unicode, w.workingDir) << w.file;
        EXPECT_EQ(sc.strings[lnk::kStrIconLocation].unicode, w.icon) << w.file;
        Lnk_Target t = Lnk_target(sc, nullptr);
        // Seven characters are exactly "C:\new\", so the backslash after the name is checked too.
        EXPECT_EQ(t.path.substr(0, 7), "C:\\new\\") << w.file;
        if (!before.count(w.file))
            continue;
        // A field left alone is the same bytes, not only the same text.
        Lnk_Shortcut old = readBack(before[w.file]);
        for (int field : {lnk::kStrWorkingDir, lnk::kStrIconLocation}) {
            const Lnk_StringField &was = old.strings[field], &is = sc.strings[field];
            // Fields that were meant to change are passed over. For icon/w.lnk the working folder
            // is compared and the icon is not. Each offset comes from its own file, as a field
            // need not start at the same place in both.
            if (was.unicode == is.unicode) {
                EXPECT_EQ(before[w.file].substr(was.raw.off, was.raw.len), now.substr(is.raw.off, is.raw.len))
                    << w.file << " field " << field;
            }
        }
    }
    // The icon's block stores the path twice, as UTF-16 and as ANSI, and both must follow the icon
    // string.
    Lnk_Shortcut env = readBack(slurp(drive.c / "all/w.lnk"));
    EXPECT_EQ(env.iconEnv.unicode, u"C:\\new\\app\\a.ico");
    EXPECT_EQ(env.iconEnv.ansi, "C:\\new\\app\\a.ico");
}

TEST_F(RepairTest, WholeNamesLeavesLongerNamesAlone)
{
    // Apps2 begins with App, and News2 is what a bare prefix replacement makes of it:
    // "C:\Apps2\b.txt" without "C:\App" leaves "s2\b.txt", which gives "C:\News2\b.txt". That file
    // exists, so a missing target cannot be what stops the change.
    for (const char* f : {"App/a.txt", "Apps2/b.txt", "New/a.txt", "News2/b.txt"})
        drive.file(f);
    link("links/a.lnk", "C:\\App\\a.txt");
    link("links/b.lnk", "C:\\Apps2\\b.txt");
    // Without --whole-names both shortcuts match. The dry run writes nothing, so the next run
    // starts from the same two files.
    CliRun dry = run({"fix", "--dry-run", "--before", "C:\\App", "--after", "C:\\New", "C:\\links"}, scratch);
    EXPECT_TRUE(has(dry.out, "2 would change")) << dry.out;
    CliRun whole = run({"fix", "--whole-names", "--before", "C:\\App", "--after", "C:\\New", "C:\\links"}, scratch);
    EXPECT_TRUE(has(whole.out, "changed: a.lnk: C:\\App\\a.txt → C:\\New\\a.txt\n")) << whole.out;
    EXPECT_TRUE(has(whole.out, "1 changed, 0 missing, 0 unopenable\n")) << whole.out;
}

TEST_F(RepairTest, NewOptionsAreRefusedWhereTheyDoNotBelong)
{
    drive.file("links/x");
    struct Case {
        std::vector<std::string> args;
        const char* error;
    };
    // Some options are refused for the command they are given to, others for their value: a
    // timeout of 0 is a number and still not accepted, and of "icon,target" only the unknown word
    // is named.
    const Case cases[] = {
        {{"suggest", "C:\\links"}, "suggest needs at least one --search DIR"},
        {{"check", "--search", "C:\\", "C:\\links"}, "--search belongs to suggest"},
        {{"list", "--whole-names", "C:\\links"}, "--whole-names belong to fix"},
        {{"fix", "--also", "icon,target", "--before", "a", "--after", "b", "C:\\links"},
         "--also takes working-dir and icon, not \"target\""},
        {{"check", "--timeout", "0", "C:\\links"}, "--timeout needs a number of seconds"},
        {{"list", "--timeout", "soon", "C:\\links"},
         "--timeout needs a number of seconds"}, // every command takes it now
        {{"list", "--drives", "C:\\links"}, "--drives belongs to show"},
        {{"show", "--drives", "C:\\links\\x"}, "show --drives takes no FILE"},
        {{"suggest", "--search", "C:\\nowhere", "C:\\links"}, "C:\\nowhere: the folder given was not found"},
    };
    for (const Case& c : cases) {
        CliRun r = run(c.args, scratch);
        // Status 2 marks a command that was refused, as distinct from the 1 of a run that found
        // broken shortcuts. The reason is expected on the error output.
        EXPECT_EQ(r.status, 2) << c.error;
        EXPECT_TRUE(has(r.err, c.error)) << r.err;
    }
}
