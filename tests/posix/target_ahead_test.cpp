// New targets stat'ed ahead for a fix: every shortcut that asked for a target gets its answer,
// however many lead to the same one, and once the last of them has taken it the next look goes
// to the disk again, so that an answer never outlives the shortcuts that asked for it. And the
// looks at the targets' folders that a fix on a local disk keeps for the targets after them.
#include "platform/posix/PosixTargetAhead.h"
#include "platform/posix/PosixTargetFacts.h"
#include "tests/posix/TempDrive.h"
#include "text/CodePage.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <utility>

TEST(TargetAhead, EachShortcutLeadingToOneTargetGetsItsAnswerUntilTheLastHasTakenIt)
{
    CodePage_select(CodePage_UTF8);
    TempDrive drive;
    drive.file("new/a.txt", "abcde");
    drive.file("new/b.txt", "xy");
    for (const char* t : {"C:\\new\\a.txt", "C:\\new\\b.txt", "C:\\new\\a.txt", "C:\\new\\a.txt"})
        PosixTargetAhead_want(t);

    PosixTargetAhead_Stats st;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(PosixTargetAhead_found("C:\\new\\a.txt")) << "take " << i;
        ASSERT_TRUE(PosixTargetAhead_take("C:\\new\\a.txt", &st)) << "take " << i;
        EXPECT_EQ(st.target.stx_size, 5u);
        EXPECT_EQ(st.folders.size(), 1u); // its one folder below the drive, C:\new
    }
    ASSERT_TRUE(PosixTargetAhead_take("C:\\new\\b.txt", &st));
    EXPECT_EQ(st.target.stx_size, 2u);

    // Every asker served: the answer is gone, and a file removed since is not reported there.
    std::filesystem::remove(drive.c / "new/a.txt");
    EXPECT_FALSE(PosixTargetAhead_found("C:\\new\\a.txt"));
    EXPECT_FALSE(PosixTargetAhead_take("C:\\new\\a.txt", &st));
    PosixTargetAhead_clear();
}

// Targets in one folder share its answer; each target still gets the folders above it, not
// those of another target asked just before.
TEST(TargetAhead, EachAnswerHoldsTheFoldersAboveItsOwnTarget)
{
    CodePage_select(CodePage_UTF8);
    TempDrive drive;
    drive.file("new/x/a.txt", "a");
    drive.file("new/x/b.txt", "b");
    drive.file("new/y/c.txt", "c");
    for (const char* t : {"C:\\new\\x\\a.txt", "C:\\new\\x\\b.txt", "C:\\new\\y\\c.txt"})
        PosixTargetAhead_want(t);
    const struct {
        const char* target;
        const char* folder;
    } cases[] = {{"C:\\new\\x\\a.txt", "new/x"}, {"C:\\new\\x\\b.txt", "new/x"}, {"C:\\new\\y\\c.txt", "new/y"}};
    for (const auto& c : cases) {
        PosixTargetAhead_Stats st;
        ASSERT_TRUE(PosixTargetAhead_take(c.target, &st)) << c.target;
        ASSERT_EQ(st.folders.size(), 2u) << c.target; // C:\new and its own folder
        struct stat folder, top;
        ASSERT_EQ(stat((drive.c / c.folder).c_str(), &folder), 0);
        ASSERT_EQ(stat((drive.c / "new").c_str(), &top), 0);
        EXPECT_EQ(st.folders[0].stx_ino, top.st_ino) << c.target;
        EXPECT_EQ(st.folders[1].stx_ino, folder.st_ino) << c.target;
    }
    PosixTargetAhead_clear();
}

// Without asking ahead (a local disk), the looks at the folders above the targets are kept for
// the targets after them: each target still gets the facts of its own folders, and a folder that
// changed is seen again within the few hundred targets a look is kept for.
TEST(TargetFacts, EachTargetGetsItsOwnFoldersAndAKeptLookIsRenewedWithinItsWindow)
{
    CodePage_select(CodePage_UTF8);
    TempDrive drive;
    drive.file("new/x/a.txt", "a");
    drive.file("new/y/b.txt", "b");
    auto setTime = [&](const char* folder, time_t sec) {
        const struct timespec times[2] = {{sec, 0}, {sec, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, (drive.c / folder).c_str(), times, 0), 0);
    };
    auto filetime = [](time_t sec) { return (uint64_t(sec) + 11644473600ull) * 10000000ull; };
    setTime("new/x", 1000000000);
    setTime("new/y", 1100000000);
    for (int round = 0; round < 3; ++round)
        for (const auto& [target, sec] : {std::pair{"C:\\new\\x\\a.txt", 1000000000}, {"C:\\new\\y\\b.txt", 1100000000}}) {
            const Lnk_TargetFacts f = PosixTargetFacts_gather(target);
            ASSERT_EQ(f.folders.size(), 2u) << target; // C:\new and its own folder
            EXPECT_EQ(f.folders[1].writeTime, filetime(sec)) << target;
        }
    setTime("new/x", 1200000000);
    int asked = 0;
    while (asked < 300 && PosixTargetFacts_gather("C:\\new\\x\\a.txt").folders[1].writeTime != filetime(1200000000))
        ++asked;
    EXPECT_LE(asked, 256); // the look kept serves at most 256 targets
}
