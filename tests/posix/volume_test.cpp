// The volume a new target's LinkInfo records on the POSIX host: Wine's files at the drive's root,
// else what Wine reports for a drive of its prefix, else the file system's UUID folded.
#include "platform/posix/PosixTargetFacts.h"
#include "platform/posix/PosixVolume.h"
#include "tests/lnk/LnkTestSupport.h"
#include "tests/posix/TempDrive.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>

#include <cstring>

namespace fs = std::filesystem;

TEST(PosixVolume, UuidTextGivesTheSerialWindowsShows)
{
    struct Case {
        const char* uuid;
        bool ok;
        uint32_t serial;
    } cases[] = {
        {"1234-ABCD", true, 0x1234ABCD},                               // FAT: the serial itself
        {"0123456789ABCDEF", true, 0x89ABCDEF},                        // NTFS: its low 32 bits
        {"01020304-0506-0708-090a-0b0c0d0e0f10", true, 0x04030201u ^ 0x08070605u ^ 0x0C0B0A09u ^ 0x100F0E0Du},
        {"not-a-uuid", false, 0},
        {"12345", false, 0},
    };
    for (const Case& c : cases) {
        uint32_t serial = 0;
        EXPECT_EQ(PosixVolume_serialFromUuid(c.uuid, &serial), c.ok) << c.uuid;
        if (c.ok) {
            EXPECT_EQ(serial, c.serial) << c.uuid;
        }
    }
}

struct VolumeOnHost : testing::Test {
    TempDrive drive;
    fs::path dosdevices = drive.root / "prefix/dosdevices";
    void SetUp() override
    {
        drive.file("a.txt");
        fs::create_directories(drive.root / "t");
        std::ofstream(drive.root / "t/a.txt") << "x";
        fs::create_directory_symlink(drive.root / "t", dosdevices / "t:");
        PosixFs_reload();
    }
};

TEST_F(VolumeOnHost, WineFilesAtTheDriveRootComeFirst)
{
    std::ofstream(drive.c / ".windows-serial") << "1234abcd\n";
    std::ofstream(drive.c / ".windows-label") << "DATA  \r\n";
    Lnk_TargetFacts f = PosixTargetFacts_gather("C:\\a.txt");
    EXPECT_TRUE(f.volumeKnown);
    EXPECT_EQ(f.driveType, Lnk_DriveFixed);
    EXPECT_EQ(f.serial, 0x1234ABCDu);
    EXPECT_EQ(lnktest::u8(f.label), "DATA");
}

TEST_F(VolumeOnHost, ADriveOfAWinePrefixHasTheSerialWineGivesItsLetter)
{
    std::ofstream(drive.root / "prefix/system.reg") << "WINE REGISTRY Version 2\n";
    for (auto [target, serial] : {std::pair{"C:\\a.txt", 0x43000000u}, {"T:\\a.txt", 0x54000000u}}) {
        Lnk_TargetFacts f = PosixTargetFacts_gather(target);
        EXPECT_TRUE(f.volumeKnown) << target;
        EXPECT_EQ(f.driveType, Lnk_DriveFixed) << target;
        EXPECT_EQ(f.serial, serial) << target;
        EXPECT_TRUE(f.label.empty()) << target;
    }
}

TEST_F(VolumeOnHost, OtherDrivesTakeTheSerialOfTheirFileSystem)
{
    // No Wine registry beside the table: C: and T: lie on the same file system, so one serial,
    // and not the one Wine would derive from either letter.
    Lnk_TargetFacts c = PosixTargetFacts_gather("C:\\a.txt"), t = PosixTargetFacts_gather("T:\\a.txt");
    EXPECT_TRUE(c.volumeKnown);
    EXPECT_TRUE(t.volumeKnown);
    EXPECT_EQ(c.driveType, Lnk_DriveFixed);
    EXPECT_EQ(c.serial, t.serial);
    EXPECT_NE(c.serial, 0x43000000u);
    EXPECT_NE(t.serial, 0x54000000u);
}

// The file system's own serial for a drive that is neither Wine's nor marked: the UUID of the
// block device that holds it, from a by-uuid folder of our making (the device matched by its
// number, through a symlink as udev makes them, past an entry for another device), else
// statfs's f_fsid folded.
struct FileSystemSerial : VolumeOnHost {
    fs::path uuids = drive.root / "by-uuid";
    void SetUp() override
    {
        VolumeOnHost::SetUp();
        fs::create_directories(uuids);
        PosixVolume_setUuidFolder(uuids);
    }
    void TearDown() override { PosixVolume_resetUuidFolder(); }
};

TEST_F(FileSystemSerial, TheUuidOfTheDriveDeviceGivesIt)
{
    struct stat st;
    ASSERT_EQ(stat(drive.c.c_str(), &st), 0);
    if (mknod((drive.root / "sdz1").c_str(), S_IFBLK | 0600, st.st_dev) != 0 ||
        mknod((uuids / "1234-ABCD").c_str(), S_IFBLK | 0600, makedev(7, 250)) != 0)
        GTEST_SKIP() << "no block device nodes can be made here (needs CAP_MKNOD)";
    fs::create_symlink("../sdz1", uuids / "01020304-0506-0708-090a-0b0c0d0e0f10");
    Lnk_TargetFacts f = PosixTargetFacts_gather("C:\\a.txt");
    EXPECT_TRUE(f.volumeKnown);
    EXPECT_EQ(f.serial, 0x04030201u ^ 0x08070605u ^ 0x0C0B0A09u ^ 0x100F0E0Du);
}

TEST_F(FileSystemSerial, WithoutItsUuidTheFsidOfTheFileSystemGivesIt)
{
    struct statfs sf;
    ASSERT_EQ(statfs(drive.c.c_str(), &sf), 0);
    uint32_t fsid[2];
    std::memcpy(fsid, &sf.f_fsid, sizeof fsid);
    if ((fsid[0] ^ fsid[1]) == 0)
        GTEST_SKIP() << "the temporary folder's file system has no fsid";
    Lnk_TargetFacts f = PosixTargetFacts_gather("C:\\a.txt");
    EXPECT_TRUE(f.volumeKnown);
    EXPECT_EQ(f.serial, fsid[0] ^ fsid[1]);
}
