// New targets stat'ed ahead for a fix: every shortcut that asked for a target gets its answer,
// however many lead to the same one, and once the last of them has taken it the next look goes
// to the disk again, so that an answer never outlives the shortcuts that asked for it.
#include "platform/posix/PosixTargetAhead.h"
#include "tests/posix/TempDrive.h"
#include "text/CodePage.h"

#include <gtest/gtest.h>

#include <filesystem>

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
