// pathmend-cli's fix and undo cut by a power failure, on a FUSE file system that keeps only
// what was flushed (PowerCutDisk.h). The shortcuts and the state folder lie on that disk, the
// targets on an ordinary folder. A clean run first counts the flushes a run makes; then, for
// each chosen flush, a run is started afresh on the same set-up and the power is cut at that
// flush (the process killed, the disk back to what was durable), the disk is mounted again, and
// each shortcut must be byte for byte its old image or its new one, with its mode, owner and
// attributes. Then a plain `undo` must give every shortcut its old image back, a second one
// must find nothing more to undo, and the next fix must leave no temporary file behind.
//
// Each cut is made twice: once with only the flushed data and names kept, once with every name
// and attribute made before the cut kept as well (the bytes still only as flushed), which is
// what leaves empty temporary files for the next run to remove. Between two flushes the durable
// side never changes, so the CI run cuts at every flush but those of images beside, where it
// takes the first, middle and last of each run; PM_POWERCUT_SOAK=N cuts at every flush of 600
// shortcuts, N rounds. Where no FUSE mount can be made the suite says so in one line and skips,
// or fails when PM_REQUIRE_POWERCUT is set (.ci/run sets it).
#include "platform/posix/PosixFileTemp.h"
#include "platform/posix/PosixNewShortcut.h"
#include "tests/posix/OtherUser.h"
#include "tests/posix/TempDrive.h"
#include "tests/powercut/PowerCutMount.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {
struct PowerCut_Run {
    int status; // the exit status, or 128 + the signal that ended it
    std::string out, err;
    std::string said() const { return "exit " + std::to_string(status) + "\n" + out + err; }
};

// A shortcut of the scene: where it lies on the disk and its two images.
struct PowerCut_Link {
    std::string path; // on the disk, "links/f0/s0.lnk"
    std::string oldImage, newImage;
    PowerCut_Meta meta;
};

const char* kindName(PowerCut_CutKind kind) { return kind == PowerCut_FlushedOnly ? "flushed only" : "names kept"; }

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The scene: shortcuts in three folders of drive D: (the power-cut disk) to targets on C: that
// all moved from C:\old to C:\new. The second folder's belong to nobody, mode 0640, with an
// attribute of their own, all of which a rewrite must keep.
struct PowerCutScene {
    TempDrive drive;
    fs::path mountpoint = drive.root / "disk";
    std::string stateHome; // XDG_STATE_HOME on the disk
    CPowerCutDisk seed;
    std::vector<PowerCut_Link> links;

    PowerCutScene(int folders, int perFolder, const std::string& stateBelowMount, bool stateFolderThere)
    {
        fs::create_directories(mountpoint);
        fs::create_directory_symlink(mountpoint, drive.root / "prefix" / "dosdevices" / "d:");
        PosixFs_reload();
        stateHome = (mountpoint / stateBelowMount).string();
        if (stateFolderThere)
            seed.makePath(stateBelowMount + "/pathmend", S_IFDIR | 0700);
        for (int f = 0; f < folders; ++f)
            for (int i = 0; i < perFolder; ++i) {
                const std::string rel = "f" + std::to_string(f) + "/s" + std::to_string(i);
                drive.file("old/" + rel + ".txt", rel);
                drive.file("new/" + rel + ".txt", rel);
                PowerCut_Link link;
                link.path = "links/" + rel + ".lnk";
                std::vector<uint8_t> bytes;
                Lnk_NewStrings strings;
                Lnk_Status st = PosixNewShortcut_image("D:\\links\\f" + std::to_string(f) + "\\s" + std::to_string(i) + ".lnk",
                                                       "C:\\old\\f" + std::to_string(f) + "\\s" + std::to_string(i) + ".txt",
                                                       strings, &bytes);
                EXPECT_TRUE(st.ok) << st.message;
                link.oldImage.assign(bytes.begin(), bytes.end());
                const PowerCut_Ino ino = seed.makePath(link.path, S_IFREG | (f == 1 ? 0640 : 0644), link.oldImage);
                if (f == 1) {
                    const uid_t uid = OtherUser_uid;
                    const gid_t gid = OtherUser_gid;
                    seed.setMeta(ino, nullptr, &uid, &gid, nullptr);
                    seed.setXattr(ino, "user.origin", "kept " + rel, 0);
                }
                link.meta = seed.node(ino)->meta;
                links.push_back(link);
            }
        seed.settle();
    }

    // Runs pathmend-cli with args on disk, mounted afresh, cut at flush cutAt (0: never), and
    // leaves disk as the power failure leaves it. flushes: what each flush of the run was.
    PowerCut_Run run(CPowerCutDisk* disk, const std::vector<std::string>& args, int cutAt = 0,
                     PowerCut_CutKind kind = PowerCut_FlushedOnly, std::vector<std::string>* flushes = nullptr)
    {
        CPowerCutMount mount(disk, mountpoint.string());
        if (!mount.mounted())
            return {-1, "", mount.why()};
        mount.cutAtFlush(cutAt);
        PowerCut_Run r = start(args);
        if (flushes)
            *flushes = mount.flushes();
        mount.unmount(kind);
        return r;
    }

    PowerCut_Run start(const std::vector<std::string>& args)
    {
        const fs::path out = drive.root / "out.txt", err = drive.root / "err.txt";
        setenv("XDG_STATE_HOME", stateHome.c_str(), 1);
        pid_t pid = fork();
        if (pid == 0) {
            // A low limit of open files makes the fix commit its saves in groups of 20.
            struct rlimit files = {208, 208};
            setrlimit(RLIMIT_NOFILE, &files);
            int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (o < 0 || e < 0 || dup2(o, 1) < 0 || dup2(e, 2) < 0)
                _exit(126);
            std::vector<char*> argv = {const_cast<char*>(PATHMEND_CLI)};
            for (const auto& a : args)
                argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(PATHMEND_CLI, argv.data());
            _exit(127);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), slurp(out), slurp(err)};
    }
};

const std::vector<std::string> kFix = {"fix", "-s", "--before", "C:\\old", "--after", "C:\\new", "D:\\links"};

bool strict() { return std::getenv("PM_REQUIRE_POWERCUT") != nullptr; }
int soakRounds() { return std::getenv("PM_POWERCUT_SOAK") ? std::max(1, std::atoi(std::getenv("PM_POWERCUT_SOAK"))) : 0; }

// Whether a FUSE mount can be made here: the empty disk mounted once.
std::string mountTrouble(const fs::path& where)
{
    CPowerCutDisk disk;
    CPowerCutMount mount(&disk, where.string());
    return mount.mounted() ? "" : mount.why();
}

// The flushes to cut at, numbered from 1, of a run whose flushes were these; one past the last
// cuts after the run has ended. Between two flushes nothing changes on the durable side, so each
// is a state of its own; of a run of images beside, flushed one after another, the first, the
// middle and the last stand for the rest, unless every one is asked for.
std::vector<int> cutPoints(const std::vector<std::string>& flushes, bool every)
{
    std::vector<int> out;
    for (size_t i = 0; i < flushes.size();) {
        size_t end = i;
        while (end < flushes.size() && contains(flushes[end], "/.pathmend-"))
            ++end;
        if (end == i) {
            out.push_back(int(++i));
            continue;
        }
        for (size_t k = i; k < end; ++k)
            if (every || k == i || k == (i + end) / 2 || k == end - 1)
                out.push_back(int(k + 1));
        i = end;
    }
    out.push_back(int(flushes.size() + 1));
    return out;
}

// Why the shortcuts on disk are not each one of the images allowed ("" when they are), with its
// metadata; *changed counts the new ones. The shortcuts' folders may hold nothing else but, when
// temps, temporary files of ours, which *temps counts.
std::string checkLinks(const CPowerCutDisk& disk, const std::vector<PowerCut_Link>& links, bool oldOk, bool newOk,
                       bool temps, int* changed = nullptr, int* tempsLeft = nullptr)
{
    std::set<std::string> folders, expected;
    int n = 0;
    for (const PowerCut_Link& l : links) {
        const PowerCut_Node* node = disk.node(disk.at(l.path));
        folders.insert(l.path.substr(0, l.path.rfind('/')));
        expected.insert(l.path);
        if (!node)
            return l.path + " is gone";
        const bool isOld = node->data == l.oldImage, isNew = node->data == l.newImage;
        if (!(isOld && oldOk) && !(isNew && newOk))
            return l.path + " holds " + std::to_string(node->data.size()) + " bytes that are " +
                   (isOld ? "its old image" : isNew ? "its new image" : "neither image");
        if (!(node->meta == l.meta))
            return l.path + " lost its mode, owner or attributes";
        n += isNew;
    }
    if (changed)
        *changed = n;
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
    if (tempsLeft)
        *tempsLeft = left;
    if (left && !temps)
        return std::to_string(left) + " temporary files left";
    return "";
}

struct PowerCutTest : testing::Test {
    void SetUp() override
    {
        OtherUser_skipUnlessRoot();
        TempDrive probe;
        fs::create_directories(probe.root / "probe");
        if (std::string why = mountTrouble(probe.root / "probe"); !why.empty()) {
            if (strict())
                FAIL() << why;
            GTEST_SKIP() << why;
        }
    }
};

// The whole story of one cut: the run cut at flush n, then what must hold after each run that
// follows it. "" when all holds, else the first thing that did not, with what the program said.
struct PowerCutStory {
    PowerCutScene& scene;
    const std::vector<std::string>& cutRun;

    std::string tell(const CPowerCutDisk& start, int n, PowerCut_CutKind kind)
    {
        CPowerCutDisk disk = start;
        int changed = 0, temps = 0;
        PowerCut_Run r = scene.run(&disk, cutRun, n, kind);
        if (std::string why = checkLinks(disk, scene.links, true, true, true, &changed, &temps); !why.empty())
            return "after the cut: " + why;
        r = scene.run(&disk, {"undo"});
        const bool nothingToUndo = r.status == 1 && contains(r.err, "no fix left to undo");
        if (r.status != 0 && !(nothingToUndo && changed == 0))
            return "undo with " + std::to_string(changed) + " shortcuts new: " + r.said();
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
        return "";
    }
};

// Cuts at each chosen flush of run on start, each kind; a failure per cut that broke something.
void cutEverywhere(PowerCutScene& scene, const CPowerCutDisk& start, const std::vector<std::string>& run)
{
    CPowerCutDisk clean = start;
    std::vector<std::string> flushes;
    PowerCut_Run r = scene.run(&clean, run, 0, PowerCut_FlushedOnly, &flushes);
    ASSERT_EQ(r.status, 0) << r.said();
    PowerCutStory story{scene, run};
    int cuts = 0, failed = 0;
    for (int round = 0; round < std::max(1, soakRounds()); ++round)
        for (int n : cutPoints(flushes, soakRounds() > 0))
            for (PowerCut_CutKind kind : {PowerCut_FlushedOnly, PowerCut_NamesKept}) {
                ++cuts;
                const std::string at = n <= int(flushes.size()) ? "before flush " + std::to_string(n) + " of " +
                                                                      std::to_string(flushes.size()) + " (" +
                                                                      flushes[size_t(n - 1)] + ")"
                                                                : "after the run";
                if (std::string why = story.tell(start, n, kind); !why.empty()) {
                    ++failed;
                    ADD_FAILURE() << "cut " << at << ", " << kindName(kind) << ": " << why;
                }
            }
    std::printf("%d cuts, %d failed\n", cuts, failed);
}
} // namespace

// The scenes: where the state folder is, and whether it is there before the first fix.
struct PowerCut_StateCase {
    const char* name;
    const char* stateHome; // below the mount
    bool there;
};

class PowerCutFix : public PowerCutTest, public testing::WithParamInterface<PowerCut_StateCase> {};

TEST_P(PowerCutFix, EveryCutLeavesEachShortcutOldOrNewAndAPlainUndoRestoresThemAll)
{
    const int perFolder = soakRounds() ? 200 : 12;
    PowerCutScene scene(3, perFolder, GetParam().stateHome, GetParam().there);
    // The new images, from a clean fix.
    CPowerCutDisk fixed = scene.seed;
    PowerCut_Run r = scene.run(&fixed, kFix);
    ASSERT_EQ(r.status, 0) << r.said();
    for (PowerCut_Link& l : scene.links) {
        l.newImage = fixed.node(fixed.at(l.path))->data;
        ASSERT_NE(l.newImage, l.oldImage) << l.path;
    }
    cutEverywhere(scene, scene.seed, kFix);
}

INSTANTIATE_TEST_SUITE_P(States, PowerCutFix,
                         testing::Values(PowerCut_StateCase{"StateFolderThere", "state", true},
                                         PowerCut_StateCase{"StateFolderMadeByTheRun", "home/.local/state", false}),
                         [](const testing::TestParamInfo<PowerCut_StateCase>& p) { return std::string(p.param.name); });

// The undo of a whole fix, cut at each chosen flush: each shortcut is still its new image or
// its old one again, and a plain undo finishes what the cut one began.
TEST_F(PowerCutTest, EveryCutOfAnUndoLeavesEachShortcutOldOrNewAndAPlainUndoFinishesIt)
{
    PowerCutScene scene(3, soakRounds() ? 200 : 12, "state", true);
    CPowerCutDisk fixed = scene.seed;
    PowerCut_Run r = scene.run(&fixed, kFix);
    ASSERT_EQ(r.status, 0) << r.said();
    for (PowerCut_Link& l : scene.links)
        l.newImage = fixed.node(fixed.at(l.path))->data;
    cutEverywhere(scene, fixed, {"undo"});
}
