// Shares found by themselves: the mount table's SMB/CIFS and NFS mounts and GVfs's SMB mounts,
// read from a sample table and a temporary GVfs folder, and what they do to \\SERVER\SHARE paths
// and mapped drives next to the drive table's own unc/ entries.
#include "platform/posix/PosixFileInPlace.h"
#include "platform/posix/PosixMountTable.h"
#include "platform/posix/PosixPlaceProbe.h"
#include "platform/posix/PosixShares.h"
#include "platform/posix/PosixTargetFacts.h"
#include "platform/posix/PosixVolume.h"
#include "tests/lnk/LnkTestSupport.h"
#include "tests/posix/TempDrive.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

namespace fs = std::filesystem;

namespace {
std::string join(const std::vector<std::string>& names)
{
    std::string s;
    for (const std::string& n : names)
        s += "/" + n;
    return s;
}

std::string hostOf(const std::string& winPath)
{
    char host[4096];
    return PosixFs_toHostPath(winPath.c_str(), host, sizeof host) ? host : "<unmapped>";
}

std::string windowsOf(const fs::path& hostPath)
{
    char win[260];
    return PosixFs_toWindowsPath(hostPath.c_str(), win, sizeof win) ? win : "<unmapped>";
}
} // namespace

TEST(PosixShares, MountTableGivesTheNetworkMountsWithTheirShareAndFolder)
{
    std::string text = slurp(fs::path(PM_TEST_DATA) / "mountinfo.txt");
    ASSERT_FALSE(text.empty());
    struct Want {
        const char *server, *share, *below, *folder;
        bool nfs;
    } want[] = {
        {"FileSrv", "Public", "", "/mnt/public", false},
        {"nas", "My Docs", "", "/mnt/my docs", false},            // \040 in source and mount point
        {"filesrv.corp.example", "Users", "/Desktops", "/srv/desktops", false}, // smb3, a folder of the share
        {"nas", "Projects", "/Team", "/mnt/team", false},         // bind mount of a subfolder
        {"store", "export", "/home", "/home/shared", true},       // server:/export/home
        {"fe80::1", "data", "", "/mnt/v6", true},
        {"winsrv", "back", "", "/mnt/back\\slash", false},        // \134 in the mount point
    };
    std::vector<PosixShares_Mount> got = PosixShares_parseMountInfo(text);
    ASSERT_EQ(got.size(), std::size(want)); // ext4, the root export and GVfs's own FUSE mount are not shares
    for (size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(want[i].folder);
        EXPECT_EQ(got[i].server, want[i].server);
        EXPECT_EQ(got[i].share, want[i].share);
        EXPECT_EQ(join(got[i].below), want[i].below);
        EXPECT_EQ(got[i].folder, want[i].folder);
        EXPECT_EQ(got[i].nfs, want[i].nfs);
    }
}

TEST(PosixShares, GvfsNamesGiveServerAndShare)
{
    struct Case {
        const char *name, *server, *share;
    } cases[] = {
        {"smb-share:server=filesrv,share=public", "filesrv", "public"},
        {"smb-share:domain=CORP,server=filesrv,share=users,user=taro", "filesrv", "users"},
        {"smb-share:server=nas,share=my%20docs", "nas", "my docs"},
        {"smb-share:server=nas", nullptr, nullptr},       // a server's share list, no share
        {"smb-server:server=nas", nullptr, nullptr},
        {"sftp:host=nas,user=taro", nullptr, nullptr},
        {"smb-share:server=nas,share=a%2Fb", nullptr, nullptr}, // no share is named with a slash
    };
    for (const Case& c : cases) {
        PosixShares_Mount m;
        bool ok = PosixShares_parseGvfsName(c.name, &m);
        EXPECT_EQ(ok, c.server != nullptr) << c.name;
        if (ok && c.server) {
            EXPECT_EQ(m.server, c.server) << c.name;
            EXPECT_EQ(m.share, c.share) << c.name;
        }
    }
}

struct SharesOnHost : testing::Test {
    TempDrive drive;
    fs::path dosdevices = drive.root / "prefix/dosdevices";

    fs::path folder(const std::string& rel)
    {
        fs::create_directories(drive.root / rel);
        return drive.root / rel;
    }
    void SetUp() override
    {
        // unc/FileSrv/Public in the drive table; the same share mounted elsewhere, and more shares
        // in the mount table and GVfs.
        fs::create_directories(dosdevices / "unc/FileSrv");
        fs::create_directory_symlink(folder("unc-public"), dosdevices / "unc/FileSrv/Public");
        fs::path gvfs = folder("gvfs");
        folder("gvfs/smb-share:server=filesrv,share=other,user=taro");
        folder("gvfs/smb-share:server=gsrv,share=g");
        std::string table =
            "61 28 0:51 / " + folder("mnt-public").string() + " rw - cifs //filesrv/public rw\n" +
            "62 28 0:52 / " + folder("mnt-other").string() + " rw - cifs //filesrv/other rw\n" +
            "63 28 0:53 / " + folder("mnt-dept").string() + " rw - cifs //filesrv.corp.example/dept rw\n" +
            "64 28 0:54 / " + folder("mnt-home").string() + " rw - nfs4 store:/export/home rw\n";
        folder("mnt-home/u");
        std::ofstream(drive.root / "mountinfo") << table;
        PosixShares_setSources((drive.root / "mountinfo").string(), gvfs.string());
        PosixFs_reload();
    }
    void TearDown() override { PosixShares_resetSources(); }
};

TEST_F(SharesOnHost, UncEntriesComeFirstThenTheMountTableThenGvfs)
{
    struct Case {
        const char *unc, *host;
    } cases[] = {
        {"\\\\FILESRV\\Public\\a.txt", "unc-public/a.txt"},       // drive table over the mount table
        {"\\\\FileSrv\\Other\\a.txt", "mnt-other/a.txt"},         // mount table over GVfs
        {"\\\\gsrv\\g\\a.txt", "gvfs/smb-share:server=gsrv,share=g/a.txt"},
        {"\\\\FILESRV\\dept\\a.txt", "mnt-dept/a.txt"},           // DNS name answers to its first label
        {"\\\\store\\export\\home\\u\\a.txt", "mnt-home/u/a.txt"}, // the export's folders are the mount's
        {"\\\\store\\export\\other\\a.txt", "<unmapped>"},
        {"\\\\nowhere\\share\\a.txt", "<unmapped>"},
    };
    for (const Case& c : cases) {
        std::string got = hostOf(c.unc), want = c.host;
        if (got[0] == '/') // through the drive table's symlinks, to the same folder
            got = fs::weakly_canonical(got).string(), want = fs::weakly_canonical(drive.root / c.host).string();
        EXPECT_EQ(got, want) << c.unc;
    }
}

TEST_F(SharesOnHost, HostFoldersNoDriveHoldsMapBackToTheirShare)
{
    fs::create_directories(drive.root / "mnt-home/u/Desktop");
    EXPECT_EQ(windowsOf(drive.root / "mnt-home/u/Desktop"), "\\\\store\\export\\home\\u\\Desktop");
    EXPECT_EQ(windowsOf(drive.root / "mnt-other"), "\\\\filesrv\\other\\");
    EXPECT_EQ(windowsOf(drive.c), "C:\\"); // a drive still comes first
}

// The way back through unc/ entries is read once and kept while unc/ and its server folders
// stay as they were: a share added, re-pointed or removed while the program runs (here, long
// enough after the table was made for the kept map to be trusted) is seen at the next mapping.
TEST_F(SharesOnHost, TheUncEntriesAHostPathMapsBackThroughFollowTheirChanges)
{
    fs::create_directories(drive.root / "unc-public/Sub/deep");
    std::this_thread::sleep_for(std::chrono::milliseconds(2100)); // the folders' times settled
    const fs::path deep = drive.root / "unc-public/Sub/deep";
    EXPECT_EQ(windowsOf(deep), "\\\\FileSrv\\Public\\Sub\\deep");
    EXPECT_EQ(windowsOf(deep), "\\\\FileSrv\\Public\\Sub\\deep") << "from the map kept";
    fs::create_directory_symlink(drive.root / "unc-public/Sub", dosdevices / "unc/FileSrv/Sub"); // a closer share
    EXPECT_EQ(windowsOf(deep), "\\\\FileSrv\\Sub\\deep");
    fs::create_directories(dosdevices / "unc/Other");
    fs::remove(dosdevices / "unc/FileSrv/Sub");
    fs::create_directory_symlink(drive.root / "unc-public/Sub/deep", dosdevices / "unc/Other/Deep"); // another server
    EXPECT_EQ(windowsOf(deep), "\\\\Other\\Deep\\");
}

TEST_F(SharesOnHost, MappedDrivesAreRemoteWithTheirShareAndProvider)
{
    fs::create_directory_symlink("unc/FileSrv/Public", dosdevices / "m:");
    fs::create_directory_symlink(drive.root / "mnt-home/u", dosdevices / "n:");
    fs::create_directories(drive.root / "mnt-home/u");
    std::ofstream(drive.root / "unc-public/a.txt") << "x";
    std::ofstream(drive.root / "mnt-home/u/a.txt") << "x";
    drive.file("a.txt");
    PosixFs_reload();
    struct Case {
        const char* target;
        uint32_t type;
        const char16_t* net;
        uint32_t provider;
    } cases[] = {
        {"M:\\a.txt", Lnk_DriveRemote, u"\\\\FileSrv\\Public", PosixVolume_ProviderLanMan},
        {"N:\\a.txt", Lnk_DriveRemote, u"\\\\store\\export\\home\\u", PosixVolume_ProviderNfs},
        {"\\\\FILESRV\\Public\\a.txt", Lnk_DriveRemote, u"\\\\FILESRV\\Public", PosixVolume_ProviderLanMan},
        {"\\\\store\\export\\home\\u\\a.txt", Lnk_DriveRemote, u"\\\\store\\export", PosixVolume_ProviderNfs},
        {"C:\\a.txt", Lnk_DriveFixed, u"", 0},
    };
    for (const Case& c : cases) {
        Lnk_TargetFacts f = PosixTargetFacts_gather(c.target);
        EXPECT_TRUE(f.exists) << c.target;
        EXPECT_EQ(f.driveType, c.type) << c.target;
        EXPECT_EQ(lnktest::u8(f.netName), lnktest::u8(c.net)) << c.target;
        EXPECT_EQ(f.networkProviderType, c.provider) << c.target;
    }
}

TEST(PosixMountTable, NetworkPlacesAreRemoteAndUserSpaceFileSystemsAndMountsWithoutADeviceOfTheirOwn)
{
    struct Case {
        const char* type;
        unsigned major;
        bool network;
    } cases[] = {
        {"cifs", 0, true},
        {"smb3", 0, true},
        {"nfs4", 0, true},
        {"ceph", 0, true},
        {"fuse.smbnetfs", 0, true},
        {"fuse.sshfs", 0, true},
        {"fuse.gvfsd-fuse", 0, true},
        {"fuse", 0, true},
        {"autofs", 0, true},
        {"somenetfs", 0, true}, // no device and not the kernel's own: its answers come from elsewhere
        {"fuseblk", 8, false},  // ntfs-3g on a disk of this machine
        {"ext4", 254, false},
        {"xfs", 8, false},
        {"tmpfs", 0, false},
        {"overlay", 0, false},
        {"btrfs", 0, false},
        {"proc", 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PosixMountTable_isNetwork(c.type, c.major), c.network) << c.type;
    std::vector<PosixMount_Entry> got = PosixMountTable_parse(slurp(fs::path(PM_TEST_DATA) / "mountinfo.txt"));
    ASSERT_EQ(got.size(), 10u);
    EXPECT_EQ(got[0].point, "/");
    EXPECT_FALSE(got[0].network);
    EXPECT_EQ(got[2].point, "/mnt/my docs");
    EXPECT_TRUE(got[2].network);
    EXPECT_EQ(got[8].options, "rw,user_id=1000");
}

TEST(PosixShares, FuseSmbClientsAreSharesAndSmbnetfsHoldsEveryServerAndShare)
{
    std::string table = "70 28 0:60 / /mnt/net rw - fuse.smbnetfs smbnetfs rw,user_id=0,group_id=0\n"
                        "71 28 0:61 / /mnt/media rw - fuse.fusesmb smb://nas/Media/Films rw\n"
                        "72 28 0:62 /Sub /mnt/pub rw - fuse.smb2 //FileSrv/Public rw\n"
                        "73 28 0:63 / /mnt/ssh rw - fuse.sshfs taro@nas:/srv rw\n";
    std::vector<PosixShares_Mount> got = PosixShares_parseMountInfo(table);
    ASSERT_EQ(got.size(), 3u); // sshfs names no share
    EXPECT_TRUE(got[0].serverLayout);
    EXPECT_EQ(got[0].folder, "/mnt/net");
    EXPECT_EQ(got[0].kind, "fuse.smbnetfs");
    EXPECT_EQ(got[1].server + "\\" + got[1].share + join(got[1].below), "nas\\Media/Films");
    EXPECT_FALSE(got[1].serverLayout);
    EXPECT_EQ(got[2].server + "\\" + got[2].share + join(got[2].below), "FileSrv\\Public/Sub");
    EXPECT_EQ(got[2].folder, "/mnt/pub");
}

TEST(PosixShares, GvfsFoldersAreEveryUsersWithTheCallersFirst)
{
    std::vector<PosixMount_Entry> table = PosixMountTable_parse(
        "68 28 0:58 / /run/user/1000/gvfs rw - fuse.gvfsd-fuse gvfsd-fuse rw,user_id=1000,group_id=1000\n"
        "69 28 0:59 / /run/user/0/gvfs rw - fuse.gvfsd-fuse gvfsd-fuse rw,user_id=0,group_id=0\n");
    struct Case {
        const char *runtime, *home;
        long caller;
        std::vector<std::pair<std::string, long>> want;
    } cases[] = {
        // su or sudo: no session folder, so GVfs uses ~/.cache/gvfs; root's own first
        {nullptr, "/root", 0, {{"/root/.cache/gvfs", 0}, {"/run/user/0/gvfs", 0}, {"/run/user/1000/gvfs", 1000}}},
        // sudo by user 1000: SUDO_UID's mounts first
        {nullptr, "/root", 1000, {{"/root/.cache/gvfs", 1000}, {"/run/user/1000/gvfs", 1000}, {"/run/user/0/gvfs", 0}}},
        // the user's own session: its folder once
        {"/run/user/1000", "/home/taro", 1000, {{"/run/user/1000/gvfs", 1000}, {"/run/user/0/gvfs", 0}}},
    };
    for (const Case& c : cases) {
        std::vector<std::pair<std::string, long>> got;
        for (const PosixShares_GvfsFolder& f : PosixShares_gvfsFolders(table, c.runtime, c.home, c.caller))
            got.push_back({f.folder, f.owner});
        EXPECT_EQ(got, c.want) << c.home << " " << c.caller;
    }
}

TEST(PosixPlace, LocateStopsWhereAPathEntersANetworkMountWithoutLookingIn)
{
    TempDrive drive;
    const fs::path r = drive.root;
    fs::create_directories(r / "elsewhere/a/b");
    fs::create_directory_symlink(r / "elsewhere", r / "net"); // the "mount", a link only its server would follow
    fs::create_directory_symlink(r / "net/a", r / "link");
    fs::create_directories(r / "local/x");
    std::ofstream(r / "mountinfo") << "61 28 0:51 / " + (r / "net").string() + " rw - cifs //srv/share rw\n";
    PosixShares_setSources((r / "mountinfo").string(), "");
    PosixPlace_forget();
    struct Case {
        fs::path path;
        fs::path want;
        fs::path mount; // empty: local
        int err;
    } cases[] = {
        {r / "link/b", r / "net/a/b", r / "net", 0},  // through a local link into the mount: stops there
        {r / "net/../local/x", r / "local/x", "", 0}, // ".." by name before the mount is reached
        {r / "local/missing/y", r / "local/missing/y", "", ENOENT},
    };
    for (const Case& c : cases) {
        PosixPlace_Where w = PosixPlace_locate(c.path.string());
        EXPECT_EQ(w.path, c.want.string()) << c.path;
        EXPECT_EQ(w.mount, c.mount.string()) << c.path;
        EXPECT_EQ(w.err, c.err) << c.path;
    }
    // The probe's child resolves the rest, past the mount's own link.
    std::string resolved;
    EXPECT_EQ(PosixPlace_resolve((r / "link/b").string(), &resolved), PosixPlace_Answers);
    EXPECT_EQ(resolved, fs::canonical(r / "elsewhere/a/b").string());
    PosixShares_resetSources();
    PosixPlace_forget();
}

struct GvfsOnHost : testing::Test {
    TempDrive drive;
    const long me = long(getuid()), other = long(getuid()) + 1;
    fs::path mine = drive.root / "run-me/gvfs", theirs = drive.root / "run-other/gvfs";
    const std::string share = "smb-share:server=127.0.0.1,share=public";

    void SetUp() override
    {
        fs::create_directories(mine / share / "desk");
        fs::create_directories(theirs / share / "desk");
        std::ofstream(drive.root / "mountinfo")
            << "68 28 0:58 / " + theirs.string() +
                   " rw - fuse.gvfsd-fuse gvfsd-fuse rw,user_id=" + std::to_string(other) + "\n" + "69 28 0:59 / " +
                   mine.string() + " rw - fuse.gvfsd-fuse gvfsd-fuse rw,user_id=" + std::to_string(me) + "\n";
        PosixShares_setSources((drive.root / "mountinfo").string(), "");
        PosixPlace_forget();
        PosixShares_takeChoices();
    }
    void TearDown() override
    {
        unsetenv("SUDO_UID");
        PosixShares_resetSources();
        PosixPlace_forget();
    }
};

TEST_F(GvfsOnHost, OfTwoUsersMountsOfOneShareTheCallersIsUsedAndTheChoiceIsTold)
{
    EXPECT_EQ(hostOf("\\\\127.0.0.1\\Public\\desk"), (mine / share / "desk").string());
    std::vector<std::string> told = PosixShares_takeChoices();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(
        told[0].find("the gvfs mount of user " + std::to_string(me) + " at " + (mine / share).string() + " is used"),
        std::string::npos)
        << told[0];
    EXPECT_NE(told[0].find((theirs / share).string()), std::string::npos) << told[0];
    if (geteuid() != 0)
        return; // SUDO_UID counts only for root, whom sudo made
    setenv("SUDO_UID", std::to_string(other).c_str(), 1);
    PosixShares_setSources((drive.root / "mountinfo").string(), ""); // read again for the new caller
    EXPECT_EQ(hostOf("\\\\127.0.0.1\\Public\\desk"), (theirs / share / "desk").string());
}

TEST_F(GvfsOnHost, TheShareKeepsTheSpellingTheUserTypedOverGvfsLowerCase)
{
    EXPECT_EQ(windowsOf(mine / share / "desk"), "\\\\127.0.0.1\\public\\desk");
    PosixShares_noteSpelling("127.0.0.1", "Public");
    EXPECT_EQ(windowsOf(mine / share / "desk"), "\\\\127.0.0.1\\Public\\desk");
    PosixShares_noteSpelling("127.0.0.1", "PUBLIC"); // the first spelling stays
    EXPECT_EQ(windowsOf(mine / share / "desk"), "\\\\127.0.0.1\\Public\\desk");
}

TEST(PosixShares, WithoutASessionFolderGvfsMountsAreFoundInTheHomesCache)
{
    TempDrive drive;
    fs::path home = drive.root / "home";
    fs::create_directories(home / ".cache/gvfs/smb-share:server=nas,share=docs/x");
    const char* run = std::getenv("XDG_RUNTIME_DIR");
    std::string keptRun = run ? run : "", keptHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    unsetenv("XDG_RUNTIME_DIR");
    setenv("HOME", home.c_str(), 1);
    PosixShares_resetSources();
    EXPECT_EQ(hostOf("\\\\NAS\\Docs\\x"), (home / ".cache/gvfs/smb-share:server=nas,share=docs/x").string());
    if (run)
        setenv("XDG_RUNTIME_DIR", keptRun.c_str(), 1);
    setenv("HOME", keptHome.c_str(), 1);
    PosixShares_resetSources();
}

TEST(PosixShares, SmbnetfsMapsServerAndShareBothWays)
{
    TempDrive drive;
    fs::path net = drive.root / "net";
    fs::create_directories(net / "FileSrv/Public/Tools");
    std::ofstream(drive.root / "mountinfo") << "70 28 0:60 / " + net.string() + " rw - fuse.smbnetfs smbnetfs rw\n";
    PosixShares_setSources((drive.root / "mountinfo").string(), "");
    PosixPlace_forget();
    EXPECT_EQ(hostOf("\\\\FileSrv\\Public\\Tools\\a.exe"), (net / "FileSrv/Public/Tools/a.exe").string());
    EXPECT_EQ(windowsOf(net / "FileSrv/Public/Tools"), "\\\\FileSrv\\Public\\Tools");
    PosixShares_resetSources();
    PosixPlace_forget();
}

// A fix reads the journal for shortcuts a rewrite in place left half-written only where such a
// rewrite can have been made: a network mount holds the folder, or (with subfolders) lies below it.
TEST(InPlacePlaces, OnlyANetworkMountAtOrBelowTheFolderCanHoldARewriteInPlace)
{
    TempDrive drive;
    const std::string r = drive.root.string();
    std::ofstream(drive.root / "mountinfo") << "22 1 254:1 / / rw - ext4 /dev/vda rw\n"
                                               "61 22 0:51 / " + r + "/srv/cifs rw - cifs //srv/share rw\n"
                                               "62 22 0:52 / " + r + "/home/anna/nfs rw - nfs4 srv:/x rw\n";
    PosixMountTable_setSource((drive.root / "mountinfo").string());
    struct {
        std::string folder;
        bool below, may;
    } cases[] = {
        {r + "/srv/cifs", false, true},       {r + "/srv/cifs/deep/er", false, true},
        {r + "/srv", false, false},           {r + "/srv", true, true},
        {r + "/home", true, true},            {r + "/home/anna/local", true, false},
        {r + "/srv/cifsx", true, false}, // a name that only begins like the mount point
    };
    for (const auto& c : cases)
        EXPECT_EQ(PosixFile_mayHoldInPlaceRewrites(c.folder, c.below), c.may) << c.folder << " below " << c.below;
    PosixMountTable_resetSource();
}
