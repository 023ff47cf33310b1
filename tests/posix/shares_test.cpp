// Shares found by themselves: the mount table's SMB/CIFS and NFS mounts and GVfs's SMB mounts,
// read from a sample table and a temporary GVfs folder, and what they do to \\SERVER\SHARE paths
// and mapped drives next to the drive table's own unc/ entries.
#include "platform/posix/PosixShares.h"
#include "platform/posix/PosixTargetFacts.h"
#include "platform/posix/PosixVolume.h"
#include "tests/lnk/LnkTestSupport.h"
#include "tests/posix/TempDrive.h"

#include <gtest/gtest.h>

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
