// pathmend-cli's fix and undo cut by a power failure, on a FUSE disk that keeps only what was
// flushed (PowerCutDisk.h), with the shortcuts and the state folder on it (PowerCutScene.h). A
// clean run first lists the flushes a run makes; then, for each chosen flush, the run is made
// afresh from the same start and the power cut at that flush (the process killed, the disk back
// to what was durable), and, the disk mounted again, each shortcut must be byte for byte its old
// image or its new one, with its mode, owner and attributes, and nothing else in its folder but
// temporary files of ours. Then a plain `undo` must give every shortcut its old image back, a
// second one must find nothing left to undo, and the next fix must change every shortcut and
// leave no temporary file behind.
//
// Each cut is made twice: once keeping only the flushed bytes and names, once keeping too every
// name and attribute made before it (the bytes still only as flushed), which leaves empty
// temporary files for the next run to remove. Between two flushes the durable side never
// changes, so cutting before each flush reaches every state a failure can leave; of a run of
// images flushed one after another the first, middle and last stand for the rest, and of an
// undo's flushes (three per shortcut, alike) the first and last 16 and every fifth between.
// PM_POWERCUT_SOAK=N cuts 600 shortcuts in N rounds, each at those flushes (another fifth of an
// undo's each round) and at one more image of each run, chosen at random. Where no FUSE mount
// can be made the suite says so in one line and skips, or fails where PM_REQUIRE_POWERCUT is
// set (.ci/run sets it).
#include "platform/posix/PosixFileTemp.h"
#include "tests/powercut/PowerCutScene.h"

#include <algorithm>
#include <cstdlib>
#include <random>
#include <set>

namespace fs = std::filesystem;

namespace {
const std::vector<std::string> kFix = {"fix", "-s", "--before", "C:\\old", "--after", "C:\\new", "D:\\links"};

int soakRounds()
{
    return std::getenv("PM_POWERCUT_SOAK") ? std::max(1, std::atoi(std::getenv("PM_POWERCUT_SOAK"))) : 0;
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

const char* kindName(PowerCut_CutKind kind) { return kind == PowerCut_FlushedOnly ? "flushed only" : "names kept"; }

// The flushes to cut at, numbered from 1, of a run whose flushes were these, ending with one
// past the last (a cut after the run has ended). random: one more image of each run of images
// beside, chosen by it; thin: of more than 48 flushes, the first and last 16 and a fifth of the
// rest, another fifth each round (so that five rounds take all).
std::vector<int> cutPoints(const std::vector<std::string>& flushes, std::mt19937* random, bool thin, int round)
{
    const size_t n = flushes.size();
    std::vector<int> out;
    for (size_t i = 0; i < n;) {
        size_t end = i;
        while (end < n && contains(flushes[end], "/.pathmend-"))
            ++end;
        const size_t extra = random && end > i ? i + (*random)() % (end - i) : n;
        for (size_t k = i; k < std::max(end, i + 1); ++k) {
            const bool edge = end == i || k == i || k == (i + end) / 2 || k == end - 1;
            const bool thinned = thin && n > 48 && k >= 16 && k + 16 < n && (k + size_t(round)) % 5 != 0;
            if ((edge && !thinned) || k == extra)
                out.push_back(int(k + 1));
        }
        i = std::max(end, i + 1);
    }
    out.push_back(int(n + 1));
    return out;
}

// What differs between the metadata a shortcut had and has ("user.a added; ").
std::string metaChange(const PowerCut_Meta& had, const PowerCut_Meta& has)
{
    char ids[160] = "";
    if (had.mode != has.mode || had.uid != has.uid || had.gid != has.gid)
        std::snprintf(ids, sizeof ids, "mode %o owner %u:%u -> mode %o owner %u:%u; ", unsigned(had.mode & 07777),
                      unsigned(had.uid), unsigned(had.gid), unsigned(has.mode & 07777), unsigned(has.uid),
                      unsigned(has.gid));
    std::string out = ids;
    for (const auto& [name, value] : has.xattrs)
        if (!had.xattrs.count(name))
            out += name + " added; ";
        else if (had.xattrs.at(name) != value)
            out += name + " changed; ";
    for (const auto& [name, value] : had.xattrs)
        if (!has.xattrs.count(name))
            out += name + " gone; ";
    return out;
}

// Why the shortcuts on disk are not each an image allowed ("" when they are), with the metadata
// they had; *changed counts the new ones. Their folders may hold nothing else but, where temps,
// temporary files of ours, which *tempsLeft counts.
std::string checkLinks(const CPowerCutDisk& disk, const std::vector<PowerCut_Link>& links, bool oldOk, bool newOk,
                       bool temps, int* changed = nullptr, int* tempsLeft = nullptr)
{
    std::set<std::string> folders, expected;
    int n = 0;
    for (const PowerCut_Link& l : links) {
        folders.insert(l.path.substr(0, l.path.rfind('/')));
        expected.insert(l.path);
        const PowerCut_Node* node = disk.node(disk.at(l.path));
        if (!node)
            return l.path + " is gone";
        const bool isOld = node->data == l.oldImage, isNew = node->data == l.newImage;
        if (!(isOld && oldOk) && !(isNew && newOk))
            return l.path + " holds " + std::to_string(node->data.size()) + " bytes, " +
                   (isOld   ? "its old image"
                    : isNew ? "its new image"
                            : "neither image");
        if (!(node->meta == l.meta))
            return l.path + " has not the metadata it had: " + metaChange(l.meta, node->meta);
        n += isNew;
    }
    int left = 0;
    for (const std::string& f : folders) {
        std::vector<std::pair<std::string, PowerCut_Ino>> names;
        disk.entries(disk.at(f), &names);
        for (const auto& e : names)
            if (PosixFile_isTempName(e.first.c_str()))
                ++left;
            else if (!expected.count(f + "/" + e.first))
                return f + " holds " + e.first;
    }
    if (changed)
        *changed = n;
    if (tempsLeft)
        *tempsLeft = left;
    return left && !temps ? std::to_string(left) + " temporary files left" : "";
}

// Why the state folder holds more than the journal, its lock and the key of our temporary files'
// names ("" when it does not), or, where temps, temporary files of ours.
std::string checkState(const CPowerCutDisk& disk, const std::string& folder, bool temps)
{
    std::vector<std::pair<std::string, PowerCut_Ino>> names;
    disk.entries(disk.at(folder), &names);
    for (const auto& e : names)
        if (e.first != "journal" && e.first != "journal.lock" && e.first != "temp.key" &&
            !(temps && PosixFile_isTempName(e.first.c_str())))
            return folder + " holds " + e.first;
    return "";
}

// The shortcuts a run's output says it changed ("changed: f0\s1.lnk: ...") or restored
// ("restored: D:\links\f0\s1.lnk"), as paths on the disk.
std::set<std::string> said(const std::string& out, const std::string& what, const std::string& below)
{
    std::set<std::string> paths;
    for (size_t at = 0; (at = out.find(what + below, at)) != std::string::npos;) {
        at += what.size() + below.size();
        std::string rel = out.substr(at, out.find(".lnk", at) + 4 - at);
        std::replace(rel.begin(), rel.end(), '\\', '/');
        paths.insert("links/" + rel);
    }
    return paths;
}

// Why a shortcut the run said it had done before the cut is not so on the disk ("" when each is).
std::string checkSaid(const CPowerCutDisk& disk, const std::vector<PowerCut_Link>& links, const PowerCut_Run& r)
{
    const std::set<std::string> changed = said(r.out, "changed: ", ""),
                                restored = said(r.out, "restored: ", "D:\\links\\");
    for (const PowerCut_Link& l : links) {
        const PowerCut_Node* node = disk.node(disk.at(l.path));
        if (changed.count(l.path) && !(node && node->data == l.newImage))
            return l.path + " was said to be changed";
        if (restored.count(l.path) && !(node && node->data == l.oldImage))
            return l.path + " was said to be restored";
    }
    return "";
}

// What must hold after the run cut at flush n and after each run that follows it: "" when all
// holds, else the first thing that did not, with what the program said.
std::string afterCut(CPowerCutScene& scene, const CPowerCutDisk& start, const std::vector<std::string>& cutRun, int n,
                     PowerCut_CutKind kind)
{
    CPowerCutDisk disk = start;
    int changed = 0, temps = 0;
    PowerCut_Run r = scene.run(&disk, cutRun, n, kind);
    const std::string uncut = r.cut ? "" : " (not made: the run ended after " + std::to_string(r.flushes) + " flushes)";
    if (std::string why = checkLinks(disk, scene.links, true, true, true, &changed, &temps); !why.empty())
        return "after the cut" + uncut + ": " + why;
    if (std::string why = checkSaid(disk, scene.links, r); !why.empty())
        return "after the cut" + uncut + ": " + why + " before it, but is not";
    if (std::string why = checkState(disk, scene.stateFolder, true); !why.empty())
        return "after the cut: " + why;
    r = scene.run(&disk, {"undo"});
    const bool nothingToUndo = r.status == 1 && contains(r.err, "no fix left to undo");
    if (r.status != 0 && !(nothingToUndo && changed == 0))
        return "the undo, with " + std::to_string(changed) + " shortcuts new: " + r.said();
    if (std::string why = checkLinks(disk, scene.links, true, false, true); !why.empty())
        return "after the undo: " + why + "; it said " + r.said();
    r = scene.run(&disk, {"undo"});
    if (r.status != 1 || !contains(r.err, "no fix left to undo"))
        return "a second undo found more to undo: " + r.said();
    r = scene.run(&disk, kFix);
    if (r.status != 0)
        return "the next fix: " + r.said();
    if (std::string why = checkLinks(disk, scene.links, false, true, false); !why.empty())
        return "after the next fix (" + std::to_string(temps) + " temporary files after the cut): " + why;
    return checkState(disk, scene.stateFolder, false);
}

// Cuts run on start at each chosen flush (thin: see cutPoints), in each kind: one failure for each
// cut that broke something.
void cutEverywhere(CPowerCutScene& scene, const CPowerCutDisk& start, const std::vector<std::string>& run, bool thin)
{
    CPowerCutDisk clean = start;
    std::vector<std::string> flushes;
    PowerCut_Run r = scene.run(&clean, run, 0, PowerCut_FlushedOnly, &flushes);
    ASSERT_EQ(r.status, 0) << r.said();
    int cuts = 0, failed = 0;
    for (int round = 0; round < std::max(1, soakRounds()); ++round) {
        std::mt19937 random(unsigned(round + 1));
        for (int n : cutPoints(flushes, soakRounds() ? &random : nullptr, thin, round))
            for (PowerCut_CutKind kind : {PowerCut_FlushedOnly, PowerCut_NamesKept}) {
                ++cuts;
                const std::string why = afterCut(scene, start, run, n, kind);
                if (why.empty())
                    continue;
                ++failed;
                ADD_FAILURE() << "cut "
                              << (n <= int(flushes.size())
                                      ? "at flush " + std::to_string(n) + " of " + std::to_string(flushes.size()) +
                                            " (" + flushes[size_t(n - 1)] + ")"
                                      : "after the run")
                              << ", " << kindName(kind) << ": " << why;
            }
    }
    std::printf("%d cuts, %d failed\n", cuts, failed);
}

struct PowerCutTest : testing::Test {
    void SetUp() override
    {
        OtherUser_skipUnlessRoot();
        char where[] = "/tmp/pathmend-mount-XXXXXX";
        ASSERT_TRUE(mkdtemp(where));
        CPowerCutDisk disk;
        std::string why = CPowerCutMount(&disk, where).why();
        rmdir(where);
        if (!why.empty() && std::getenv("PM_REQUIRE_POWERCUT"))
            FAIL() << why;
        if (!why.empty())
            GTEST_SKIP() << why;
    }
    void TearDown() override { unsetenv("PATHMEND_JOURNAL_LIMIT"); }
    int perFolder() const { return soakRounds() ? 200 : 12; }
};

// Where the state folder is, whether it is there before the first fix, and whether the journal
// holds a fix and its undo already, under a limit that makes each batch's end prune it (a fix
// of the scene notes about 16 KB).
struct PowerCut_StateCase {
    const char* name;
    const char* stateHome; // below the mount
    bool there;
    const char* journalLimit; // null: the default, never reached here
};

void PrintTo(const PowerCut_StateCase& c, std::ostream* os) { *os << c.name; }

class PowerCutFix : public PowerCutTest, public testing::WithParamInterface<PowerCut_StateCase> {};
} // namespace

TEST_P(PowerCutFix, EveryCutLeavesEachShortcutOldOrNewAndAPlainUndoRestoresThemAll)
{
    CPowerCutScene scene(perFolder(), GetParam().stateHome, GetParam().there);
    CPowerCutDisk fixed, start = scene.seed;
    std::string said;
    ASSERT_TRUE(scene.learnNewImages(kFix, &fixed, &said)) << said;
    if (GetParam().journalLimit) {
        setenv("PATHMEND_JOURNAL_LIMIT", GetParam().journalLimit, 1);
        ASSERT_EQ(scene.run(&start, kFix).status, 0);
        PowerCut_Run undo = scene.run(&start, {"undo"});
        ASSERT_EQ(undo.status, 0) << undo.said();
        ASSERT_EQ(checkLinks(start, scene.links, true, false, false), "");
    }
    cutEverywhere(scene, start, kFix, false);
}

INSTANTIATE_TEST_SUITE_P(States, PowerCutFix,
                         testing::Values(PowerCut_StateCase{"StateFolderThere", "state", true, nullptr},
                                         PowerCut_StateCase{"StateFolderMadeByTheRun", "home/.local/state", false,
                                                            nullptr},
                                         PowerCut_StateCase{"JournalPrunedAtTheEnd", "state", true, "24K"}),
                         [](const testing::TestParamInfo<PowerCut_StateCase>& p) { return std::string(p.param.name); });

// The undo of a whole fix, cut at each chosen flush: each shortcut is its new image or its old
// one again, and a plain undo finishes what the cut one began. An undo flushes three times per
// shortcut, the same three each time, so its flushes are thinned.
TEST_F(PowerCutTest, EveryCutOfAnUndoLeavesEachShortcutOldOrNewAndAPlainUndoFinishesIt)
{
    CPowerCutScene scene(perFolder(), "state", true);
    CPowerCutDisk fixed;
    std::string said;
    ASSERT_TRUE(scene.learnNewImages(kFix, &fixed, &said)) << said;
    cutEverywhere(scene, fixed, {"undo"}, true);
}
