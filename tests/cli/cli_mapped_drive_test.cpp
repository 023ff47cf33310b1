// A retarget onto a mapped drive of the drive table (m: -> unc/FILESRV/Public) records the
// share, the device and LanMan as Windows does for a mapped network drive, not a local volume;
// the LinkInfo it writes is the one the Windows host under Wine must write for the same target
// (tests/cli/MappedDriveLinkInfo.h).
#include "shell/lnk/LnkReader.h"
#include "tests/cli/CliRun.h"
#include "tests/cli/MappedDriveLinkInfo.h"

TEST_F(CliTest, RetargetOntoAMappedDriveRecordsItsShare)
{
    auto dosdevices = drive.root / "prefix/dosdevices";
    std::filesystem::create_directories(dosdevices / "unc/FILESRV/Public/Tools");
    std::ofstream(dosdevices / "unc/FILESRV/Public/Tools/app.exe") << "x";
    std::filesystem::create_directory_symlink("unc/FILESRV/Public", dosdevices / "m:");
    drive.file("old/app.exe");
    link("desk/app.lnk", "C:\\old\\app.exe");

    CliRun fix = run({"fix", "--before", "C:\\old", "--after", "M:\\Tools", "C:\\desk"}, scratch);
    ASSERT_NE(fix.out.find("1 changed, 0 missing, 0 unopenable"), std::string::npos) << fix.out << fix.err;
    std::string bytes = slurp(drive.c / "desk/app.lnk");
    std::vector<uint8_t> image(bytes.begin(), bytes.end());
    Lnk_Shortcut sc;
    ASSERT_TRUE(Lnk_read(image.data(), image.size(), &sc).ok);
    const Lnk_LinkInfo& li = sc.linkInfo;
    ASSERT_TRUE(li.present && li.hasNetwork);
    EXPECT_FALSE(li.hasVolume);
    EXPECT_EQ(li.netName.ansi, "\\\\FILESRV\\Public");
    EXPECT_EQ(li.deviceName.ansi, "M:");
    EXPECT_EQ(li.cnrlFlags, 0x3u);        // ValidDevice | ValidNetType
    EXPECT_EQ(li.providerType, 0x20000u); // LanMan
    EXPECT_EQ(li.suffix.ansi, "Tools\\app.exe");

    const std::string hex = MappedDrive_linkInfoHex(image, li);
    if (const char* w = std::getenv("PM_WRITE_CROSS_HOST"); w && *w == '1')
        std::ofstream(PM_MAPPED_DRIVE_LINKINFO) << hex << "\n";
    std::string kept = slurp(PM_MAPPED_DRIVE_LINKINFO);
    EXPECT_EQ(hex + "\n", kept) << "what the Windows suite compares with (PM_WRITE_CROSS_HOST=1 writes it)";
}
