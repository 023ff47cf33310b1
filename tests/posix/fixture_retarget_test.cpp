// Every real-world shortcut that can be rewritten, rewritten through shortcut access on the
// POSIX host: copied into a temporary drive table, retargeted to a file that exists there (on a
// drive, or on a share for every third one), then read back with its new target. What the
// codec alone refuses must be refused here too, with error 998 and the file left as it was.
#include "platform/posix/PosixShellLink.h"
#include "shell/WinXShortcut.h"
#include "shell/lnk/LnkRetarget.h"
#include "tests/errors/Recorder.h"
#include "tests/lnk/LnkTestSupport.h"
#include "tests/posix/TempDrive.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

TEST(FixtureRetarget, RewritableFixturesTakeANewTargetFromTheDriveTable)
{
    LNK_REQUIRE_FIXTURES();
    Framework fw;
    TempDrive drive;
    fs::create_directories(drive.root / "nas-share" / "Moved");
    fs::create_directories(drive.root / "prefix/dosdevices/unc/nas");
    fs::create_directory_symlink(drive.root / "nas-share", drive.root / "prefix/dosdevices/unc/nas/share");
    std::ofstream(drive.root / "nas-share/Moved/target.txt") << "x";
    drive.file("Moved/Sub/target.txt");
    fs::create_directories(drive.c / "links");
    PosixFs_reload();
    WinX_setShellLinkService(PosixShellLink_service());

    WinX_ShortcutLink link;
    WinX_openShortcutLink(&link);
    size_t rewritten = 0, i = 0;
    for (const std::string& rel : lnktest::fixtureShortcuts()) {
        std::vector<uint8_t> bytes = lnktest::readBytes(lnktest::fixtureDir() + "/" + rel), codecOut;
        std::string name = std::to_string(i) + ".lnk", winPath = "C:\\links\\" + name;
        std::string target = i++ % 3 == 2 ? "\\\\nas\\share\\Moved\\target.txt" : "C:\\Moved\\Sub\\target.txt";
        lnktest::writeBytes((drive.c / "links" / name).string(), bytes);

        Lnk_RetargetRequest rq;
        rq.shortcutPath = winPath;
        rq.newTarget = target;
        rq.facts = lnktest::fileFacts();
        bool codecCan = Lnk_retarget(bytes.data(), bytes.size(), rq, &codecOut).ok;

        int code = 0;
        char readBack[WinX_PathCapacity] = "";
        TryStack_guardCatch(
            &Errors_tryStack, "t", 1,
            [&] {
                WinX_setShortcutTarget(&link, winPath.c_str(), target.c_str());
                WinX_getShortcutTarget(&link, winPath.c_str(), readBack);
            },
            [&](Errors_Msg& m) { code = m.code; });
        if (codecCan) {
            EXPECT_EQ(code, 0) << rel;
            EXPECT_EQ(std::string(readBack), target) << rel;
            rewritten += code == 0;
        } else {
            EXPECT_EQ(code, 998) << rel;
            EXPECT_EQ(lnktest::readBytes((drive.c / "links" / name).string()), bytes) << rel;
        }
    }
    WinX_closeShortcutLink(&link);
    WinX_setShellLinkService(nullptr);
    EXPECT_GT(rewritten, 500u);
}
