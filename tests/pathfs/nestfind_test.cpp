// The nested walk: its order on a file system with a known order, and its limits and paths on
// real temporary folders.
#include "tests/pathfs/TempDrives.h"

#include "pathfs/NestFind.h"
#include "pathfs/TreeWalk.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <vector>

namespace {
// A file system that reports each folder's entries in the order given, to pin the walk's order.
struct OrderedFs final : FileSys {
    std::map<std::string, std::vector<std::string>> folders; // "T\\D\\" -> names; folders end in '\\'
    // One listing serves all searches, so a findFirst on a subfolder replaces its parent's. A walk
    // has to read a folder to its end before it goes down, or it loses the parent's remaining
    // names.
    std::vector<std::string> entries;
    size_t next = 0;
    // Searches begun less searches closed; the tests expect 0 after a walk.
    int open = 0;

    int32_t findFirst(const char* pattern, FileSys_FindData* data) override
    {
        // Cuts the final "*.*" and keeps the backslash, to match the keys: "T\D\*.*" gives "T\D\".
        // The pattern must have at least those three bytes.
        std::string folder(pattern, std::strlen(pattern) - 3);
        auto it = folders.find(folder);
        if (it == folders.end())
            return -1;
        entries = it->second;
        // With the dots put in front, even an empty folder has a first entry, so the findNext
        // below cannot fail. It also makes the walk prove that it passes over them.
        entries.insert(entries.begin(), {".", ".."});
        next = 0;
        ++open;
        findNext(1, data);
        return 1;
    }
    int findNext(int32_t, FileSys_FindData* data) override
    {
        if (next >= entries.size())
            return -1;
        std::string n = entries[next++];
        // The final backslash only marks a folder in the table; it is taken off before the name is
        // handed out. Names must not be empty, since back() needs a character.
        bool folder = n.back() == '\\';
        if (folder)
            n.pop_back();
        std::strcpy(data->name, n.c_str());
        data->attrib = folder ? FileSys_AttrSubdir : 0;
        data->size = uint32_t(n.size());
        return 0;
    }
    int findClose(int32_t) override { return --open, 0; }
    // These all fail, so a walk over this file system has to manage with what the searches report.
    int stat(const char*, FileSys_Stat*) override { return -1; }
    int access(const char*) override { return -1; }
    char* getcwd(char*, int) override { return nullptr; }
};

// Mode 0 hands out files only, mode 1 folders as well. With relative set, the paths start below
// the folder walked. The extra NestFind_next after the loop checks that a finished walk stays
// finished.
std::vector<std::string> walk(const char* folder, unsigned char mode, bool relative = false)
{
    std::vector<std::string> out;
    NestFind_Walker w;
    NestFind_open(&w, folder, mode);
    while (NestFind_next(&w))
        out.push_back(relative ? NestFind_getRelPath(&w) : NestFind_getPath(&w));
    EXPECT_FALSE(NestFind_next(&w));
    NestFind_close(&w);
    return out;
}

// Runs a walk in a guarded block; the caught record's code, file, line and body.
Errors_Msg walkCatching(const char* folder, int* handedOut = nullptr)
{
    // Zeroed, so that a code of 0 in the result means that nothing was raised.
    Errors_Msg seen{};
    // Kept outside the guarded block, so the count of files reached before a raise is still there
    // afterwards.
    int n = 0;
    TryStack_guardCatch(
        &Errors_tryStack, "nestfind_test", __LINE__,
        [&] {
            NestFind_Walker w;
            NestFind_open(&w, folder, 0);
            while (NestFind_next(&w))
                ++n;
        },
        [&](Errors_Msg& m) { seen = m; });
    if (handedOut)
        *handedOut = n;
    return seen;
}
} // namespace

TEST(NestFind, WalksDepthFirstInThePlatformsOrder)
{
    OrderedFs ofs;
    ofs.folders = {{"T\\", {"a.lnk", "D\\", "b.lnk"}}, {"T\\D\\", {"c.lnk", "E\\"}}, {"T\\D\\E\\", {"d.lnk"}}};
    FileSys_set(&ofs);
    EXPECT_EQ(walk("T", 0), (std::vector<std::string>{"T\\a.lnk", "T\\D\\c.lnk", "T\\D\\E\\d.lnk", "T\\b.lnk"}));
    // In mode 1 a folder follows its own contents but comes before its parent's next entry: E
    // after d.lnk, D after E, and only then b.lnk. T itself is not handed out.
    EXPECT_EQ(walk("T\\", 1), (std::vector<std::string>{"T\\a.lnk", "T\\D\\c.lnk", "T\\D\\E\\d.lnk", "T\\D\\E",
                                                        "T\\D", "T\\b.lnk"}));
    EXPECT_EQ(walk("T", 0, true), (std::vector<std::string>{"a.lnk", "D\\c.lnk", "D\\E\\d.lnk", "b.lnk"}));
    EXPECT_EQ(ofs.open, 0);
    // ofs is a local of this test, so it is taken out of use before it goes away.
    FileSys_set(nullptr);
}

TEST(NestFind, EmptyFoldersAreHandedOutOnlyInMode1DeepestFirst)
{
    OrderedFs ofs;
    ofs.folders = {{"T\\", {"A\\", "B\\"}}, {"T\\A\\", {"A1\\"}}, {"T\\A\\A1\\", {}}, {"T\\B\\", {}}};
    FileSys_set(&ofs);
    EXPECT_TRUE(walk("T", 0).empty());
    // A holds nothing but A1, so A1 comes first, then A, then B. A missing folder, unlike an empty
    // one, is no error and gives nothing in mode 1 either.
    EXPECT_EQ(walk("T", 1), (std::vector<std::string>{"T\\A\\A1", "T\\A", "T\\B"}));
    EXPECT_TRUE(walk("Missing", 1).empty());
    FileSys_set(nullptr);
}

using NestFindOnDisk = TempDrives;

TEST_F(NestFindOnDisk, SameTreeWithOrWithoutTrailingBackslash)
{
    touch("t/a.lnk");
    touch("t/D/c.lnk");
    touch("t/D/E/d.lnk");
    touch("t/b.lnk");
    std::vector<std::string> plain = walk("T:\\", 0), slashed = walk("T:", 0);
    // The host lists a folder in no fixed order, so the paths are compared sorted. Capitals sort
    // before small letters by byte, which puts D\E before D\c.lnk and both before a.lnk.
    std::sort(plain.begin(), plain.end());
    EXPECT_EQ(plain, (std::vector<std::string>{"T:\\D\\E\\d.lnk", "T:\\D\\c.lnk", "T:\\a.lnk", "T:\\b.lnk"}));
    mkdir("c/t");
    touch("c/t/a.lnk");
    EXPECT_EQ(walk("C:\\t", 0), (std::vector<std::string>{"C:\\t\\a.lnk"}));
    EXPECT_EQ(walk("C:\\t\\", 0), (std::vector<std::string>{"C:\\t\\a.lnk"}));
    std::vector<std::string> rel = walk("T:\\", 0, true);
    EXPECT_EQ(std::set<std::string>(rel.begin(), rel.end()),
              (std::set<std::string>{"a.lnk", "b.lnk", "D\\c.lnk", "D\\E\\d.lnk"}));
}

TEST_F(NestFindOnDisk, Mode1HandsOutEachFolderOnceAfterItsContents)
{
    touch("t/D/c.lnk");
    touch("t/D/E/d.lnk");
    touch("t/D/E/e.lnk");
    // F and G hold no file at all, yet mode 1 must hand out both.
    mkdir("t/F/G");
    touch("t/x.lnk");
    std::vector<std::string> got = walk("T:\\", 1);
    // A path handed out twice would make the set smaller than the list; the set comparison after
    // it would not notice.
    EXPECT_EQ(std::set<std::string>(got.begin(), got.end()).size(), got.size());
    EXPECT_EQ(std::set<std::string>(got.begin(), got.end()),
              (std::set<std::string>{"T:\\D", "T:\\D\\c.lnk", "T:\\D\\E", "T:\\D\\E\\d.lnk", "T:\\D\\E\\e.lnk",
                                     "T:\\F", "T:\\F\\G", "T:\\x.lnk"}));
    auto at = [&](const std::string& p) { return std::find(got.begin(), got.end(), p) - got.begin(); };
    for (const std::string& p : got)
        for (const std::string folder : {"T:\\D", "T:\\D\\E", "T:\\F", "T:\\F\\G"}) {
            // The backslash is part of the prefix so that only what lies inside the folder counts,
            // not a sibling whose name begins alike. T:\D\E\d.lnk is held against both E and D,
            // and E itself against D.
            if (p != folder && p.rfind(folder + "\\", 0) == 0) {
                EXPECT_LT(at(p), at(folder)) << p << " before " << folder;
            }
        }
}

TEST_F(NestFindOnDisk, A3000EntryFolderWalksAndOneMoreRaisesDuringOpen)
{
    for (int i = 0; i < 3000; ++i)
        touch("t/full/" + std::to_string(i));
    int n = 0;
    // 3000 files fill the walk's buffer exactly, which also shows that the two dot entries take no
    // slot in it.
    EXPECT_EQ(walkCatching("T:\\full", &n).code, 0);
    EXPECT_EQ(n, 3000);

    touch("t/full/one-more");
    Errors_Msg m{};
    TryStack_guardCatch(
        &Errors_tryStack, "nestfind_test", __LINE__,
        [&] {
            NestFind_Walker w;
            NestFind_open(&w, "T:\\full", 0);
            // Reached only if open returns: the folder given to open is read there, so its
            // overflow has to be raised before the first NestFind_next.
            ADD_FAILURE() << "open returned";
        },
        [&](Errors_Msg& caught) { m = caught; });
    EXPECT_EQ(m.code, 9992);
    EXPECT_STREQ(m.file, "NESTFIND");
    EXPECT_EQ(m.line, 433);
    EXPECT_NE(std::strstr(m.text, "NestFind_Err_OverBuf"), nullptr);
    // The folder is named with the backslash that the walk added to it.
    EXPECT_STREQ(m.body, "NestFind: over Buf (T:\\full\\)\n");
    EXPECT_EQ(Errors_tryStack.top, 0);
}

TEST_F(NestFindOnDisk, SiblingFoldersReuseTheSlotsOfTheFirst)
{
    touch("t/few/a.lnk");
    for (const char* sub : {"one", "two"})
        for (int i = 0; i < 2000; ++i)
            touch(std::string("t/few/") + sub + "/" + std::to_string(i));
    int n = 0;
    EXPECT_EQ(walkCatching("T:\\few", &n).code, 0);
    // 4001 files are more than the 3000 slots, but one branch needs few at a time: the three
    // entries of few and the 2000 of one subfolder, 2003 together. It works only if the slots of
    // the first subfolder are given back before the second is read.
    EXPECT_EQ(n, 4001);
}

TEST_F(NestFindOnDisk, FortyNineLevelsWalkAndTheFiftiethRaisesNamingItsFolder)
{
    std::string host = "t/deep", win = "T:\\deep";
    // 49 folders below deep come to a path of 7 + 49 * 2 = 105 bytes, far below the path limit, so
    // only the depth is tested.
    for (int i = 1; i <= 49; ++i) {
        host += "/d";
        win += "\\d";
    }
    touch(host + "/x.lnk");
    int n = 0;
    EXPECT_EQ(walkCatching("T:\\deep", &n).code, 0);
    EXPECT_EQ(n, 1);

    // z is the fiftieth level and is empty: going into it is what raises, not anything found
    // there. Whether x.lnk is handed out before that depends on the host's order, so the count is
    // not checked this time.
    mkdir(host + "/z");
    Errors_Msg m = walkCatching("T:\\deep");
    EXPECT_EQ(m.code, 9991);
    EXPECT_STREQ(m.file, "NESTFIND");
    EXPECT_EQ(m.line, 154);
    EXPECT_EQ(std::string(m.body), "NestFind: over Nest (" + win + "\\z)\n");
    EXPECT_EQ(Errors_tryStack.top, 0);
}

TEST_F(NestFindOnDisk, EntriesWhosePathWouldNotFitComeWithoutAPathAndWhole)
{
    std::string name(240, 'n'), longName(20, 'l');
    touch("t/" + name + "/short");
    touch("t/" + name + "/" + longName);
    const std::string whole = "T:\\" + name + "\\" + longName; // 263 bytes: over the walk's 256
    std::vector<std::string> paths, wholes;
    NestFind_Walker w;
    NestFind_open(&w, "T:\\", 0);
    while (NestFind_next(&w)) {
        paths.push_back(NestFind_getPath(&w));
        // A buffer of exactly the path's length has no room for the terminator, so the call must
        // refuse.
        std::vector<char> short1(whole.size()); // one byte short of the long one's: never cut
        if (paths.back().empty()) {
            EXPECT_FALSE(NestFind_getWholePath(&w, short1.data(), short1.size()));
        }
        char big[600];
        if (NestFind_getWholePath(&w, big, sizeof big))
            wholes.push_back(big);
    }
    NestFind_close(&w);
    std::sort(paths.begin(), paths.end());
    std::sort(wholes.begin(), wholes.end());
    // The entry too long for the walk's own path still takes its turn, with an empty path: "short"
    // comes to 3 + 240 + 1 + 5 = 249 bytes and fits. The caller tells the other by the empty text
    // and asks for its whole path with a larger buffer.
    EXPECT_EQ(paths, (std::vector<std::string>{"", "T:\\" + name + "\\short"}));
    std::vector<std::string> both{"T:\\" + name + "\\short", whole};
    std::sort(both.begin(), both.end());
    EXPECT_EQ(wholes, both);
    EXPECT_TRUE(walk(whole.c_str(), 0).empty());
}

TEST_F(NestFindOnDisk, AFolderLeadingBackIntoItsOwnBranchRaisesNamingIt)
{
    touch("t/loop/a/x.lnk");
    // back leads to loop, which is above it. If it were followed, the walk would go round through
    // a\back\a\back until the depth limit raised 9991 instead.
    fs::create_directory_symlink(root / "t/loop", root / "t/loop/a/back");
    Errors_Msg m = walkCatching("T:\\loop");
    EXPECT_EQ(m.code, 9993);
    EXPECT_EQ(std::string(m.body), "NestFind: loop (T:\\loop\\a\\back)\n");
    // The walker was a local of the guarded block and is gone by now, so the path is kept apart
    // from it.
    EXPECT_STREQ(NestFind_stoppedAt(), "T:\\loop\\a\\back");
    EXPECT_EQ(Errors_tryStack.top, 0);
    // A link to a folder beside the branch is walked like any folder.
    fs::remove(root / "t/loop/a/back");
    touch("t/other/y.lnk");
    fs::create_directory_symlink(root / "t/other", root / "t/loop/a/side");
    int n = 0;
    EXPECT_EQ(walkCatching("T:\\loop", &n).code, 0);
    // x.lnk, and y.lnk reached through side.
    EXPECT_EQ(n, 2);
}

namespace {
// TreeWalk_files pushes each file to the first callback and each loop to the second. Nothing is
// raised for a loop, so a test that cares about them has to pass a list.
std::vector<std::string> treeWalk(const char* folder, std::vector<std::string>* loops = nullptr)
{
    std::vector<std::string> out;
    TreeWalk_files(
        folder, [&](const char* p) { out.push_back(p); },
        [&](const char* p) {
            if (loops)
                loops->push_back(p);
        });
    return out;
}
} // namespace

TEST(TreeWalk, WalksInTheNestedWalksOrder)
{
    OrderedFs ofs;
    ofs.folders = {{"T\\", {"a.lnk", "D\\", "b.lnk", "F\\"}}, {"T\\D\\", {"c.lnk", "E\\"}},
                   {"T\\D\\E\\", {"d.lnk"}}, {"T\\F\\", {}}};
    FileSys_set(&ofs);
    // The empty F adds nothing to either walk, since both hand out files only here.
    EXPECT_EQ(treeWalk("T"), walk("T", 0));
    EXPECT_EQ(treeWalk("T\\"), (std::vector<std::string>{"T\\a.lnk", "T\\D\\c.lnk", "T\\D\\E\\d.lnk", "T\\b.lnk"}));
    EXPECT_EQ(ofs.open, 0);
    FileSys_set(nullptr);
}

TEST_F(NestFindOnDisk, TheWalkWithoutLimitsTakesWhatTheNestedWalkCannot)
{
    for (int i = 0; i < 3001; ++i)
        touch("t/wide/" + std::to_string(i));
    std::string host = "t/deep";
    for (int i = 0; i < 60; ++i)
        host += "/d";
    touch(host + "/x.lnk");
    // The nested walk has to fail on both trees first; otherwise the results below would not show
    // that the other walk goes further.
    EXPECT_EQ(walkCatching("T:\\wide").code, 9992);
    EXPECT_EQ(walkCatching("T:\\deep").code, 9991);
    EXPECT_EQ(treeWalk("T:\\wide").size(), 3001u);
    std::string win = "T:\\deep";
    for (int i = 0; i < 60; ++i)
        win += "\\d";
    EXPECT_EQ(treeWalk("T:\\deep"), std::vector<std::string>{win + "\\x.lnk"});
}

TEST_F(NestFindOnDisk, TheWalkWithoutLimitsNotesALoopOnceAndWalksOn)
{
    touch("t/loop/a/x.lnk");
    touch("t/loop/z/y.lnk");
    fs::create_directory_symlink(root / "t/loop", root / "t/loop/a/back");
    std::vector<std::string> loops;
    std::vector<std::string> got = treeWalk("T:\\loop", &loops);
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<std::string>{"T:\\loop\\a\\x.lnk", "T:\\loop\\z\\y.lnk"}));
    // The link is reported by its own path and not entered, so x.lnk and y.lnk come once each, and
    // z is walked whether it is listed before or after a.
    EXPECT_EQ(loops, std::vector<std::string>{"T:\\loop\\a\\back"});
}
