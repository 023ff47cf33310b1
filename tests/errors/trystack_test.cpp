// Try frames: normal end, catch, finally, rethrow, passing outward, and the uncatchable error
// in its three situations (checked in child processes, since it ends the program).
#include "tests/errors/Recorder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Runs lambdas as body, catch part and clean-up through the TryStack guard functions and checks
// where a raised error goes and in which order the parts run. Each test first builds a Framework,
// because the try stack, the current message and the counters are globals that its constructor
// resets and sets up. Where order matters, the lambdas append to a steps vector that is compared
// whole, so a part that is skipped or run twice shows up too. The death tests build their
// Framework inside EXPECT_EXIT with echo on, so that the child's report reaches standard error for
// matching; the unit name defined here appears in that report.
#define ERRORS_UNIT "trystack_test"

TEST(TryStack, NormalEndOnlyLowersTop)
{
    Framework fw;
    Errors_curMsg.code = 0;
    bool cleaned = false;
    // The body sees top at 1 because its own frame is open while it runs; the clean-up must run
    // even though nothing was raised.
    TryStack_guard(
        &Errors_tryStack, "t", 1, [] { EXPECT_EQ(Errors_tryStack.top, 1); }, [](Errors_Msg&) { FAIL(); },
        [&] { cleaned = true; });
    EXPECT_TRUE(cleaned);
    EXPECT_EQ(Errors_tryStack.top, 0);
    EXPECT_EQ(Errors_errCount, 0);
    // Ids are given to raised errors, so 0 here means that a normal end made no record at all.
    EXPECT_EQ(Errors_lastId, 0);
}

TEST(TryStack, CaughtErrorIsReadThroughCaughtAndClearedAtEnd)
{
    Framework fw;
    std::vector<std::string> steps;
    TryStack_guard(
        &Errors_tryStack, "t", 1,
        [&] {
            steps.push_back("body");
            ERRORS_RAISE(998, WinX_Err_AccessDenied, "%s が開けません", "x.lnk");
            // A raise does not return to the body, so this step must be missing from the list
            // compared below.
            steps.push_back("after raise");
        },
        [&](Errors_Msg& m) {
            steps.push_back("catch");
            EXPECT_EQ(&m, &Errors_curMsg);
            // The handler's reference and the stack's caught pointer both lead to the one global
            // record, so its fields have to be read before the guard ends and sets the code back
            // to 0.
            EXPECT_EQ(Errors_tryStack.caught, &Errors_curMsg);
            EXPECT_EQ(m.code, 998);
            EXPECT_STREQ(m.body, "x.lnk が開けません");
            // While the catch part runs, the error no longer counts as pending, but the capture is
            // still open at depth 1; the end of the guard closes it.
            EXPECT_EQ(Errors_errCount, 0);
            EXPECT_EQ(Errors_captureDepth, 1);
        },
        [&] { steps.push_back("cleanup"); });
    EXPECT_EQ(steps, (std::vector<std::string>{"body", "catch", "cleanup"}));
    EXPECT_EQ(Errors_curMsg.code, 0);
    EXPECT_EQ(Errors_tryStack.top, 0);
    EXPECT_EQ(Errors_captureDepth, 0);
    EXPECT_EQ(Errors_captureStart, nullptr);
    // The OR is 0 only if all three flags are 0, so one check covers a flag left set by any stage.
    EXPECT_EQ(Errors_tryStack.thrown | Errors_tryStack.inCatch | Errors_tryStack.rethrownInCatch, 0);
}

TEST(TryStack, FinallyRunsThenOuterCatchGetsSameRecord)
{
    Framework fw;
    std::vector<std::string> steps;
    TryStack_guardCatch(
        &Errors_tryStack, "t", 1,
        [&] {
            TryStack_guardFinally(
                &Errors_tryStack, "t", 2, [] { ERRORS_RAISE(3182, StrX_Err_NoMoreParentDir, "p"); },
                [&] { steps.push_back("inner cleanup"); });
            // The inner guard has only a clean-up part, so the error leaves it and skips the rest
            // of this body.
            steps.push_back("not reached");
        },
        [&](Errors_Msg& m) {
            steps.push_back("outer catch " + std::to_string(m.code) + " id " + std::to_string(m.id));
        });
    // Id 1 in the outer catch shows that the error kept its number on the way out; raising it
    // afresh would have given another.
    EXPECT_EQ(steps, (std::vector<std::string>{"inner cleanup", "outer catch 3182 id 1"}));
    EXPECT_EQ(Errors_tryStack.top, 0);
}

TEST(TryStack, RethrowSkipsCatchRunsCleanupOnceAndReachesOuterCatch)
{
    Framework fw;
    std::vector<std::string> steps;
    TryStack_guardCatch(
        &Errors_tryStack, "t", 1,
        [&] {
            TryStack_guard(
                &Errors_tryStack, "t", 2, [] { ERRORS_RAISE(102, Errors_Unofficial, "error"); },
                [&](Errors_Msg& m) {
                    steps.push_back("inner catch");
                    // The code is 102, so the condition holds and the caught record is thrown on;
                    // the throw does not return, which leaves out the step after it.
                    if (m.code != 998)
                        TryStack_throw(&Errors_tryStack, &m);
                    steps.push_back("not reached");
                },
                [&] { steps.push_back("inner cleanup"); });
        },
        [&](Errors_Msg& m) { steps.push_back("outer catch " + std::to_string(m.code)); });
    EXPECT_EQ(steps, (std::vector<std::string>{"inner catch", "inner cleanup", "outer catch 102"}));
    // Once the outer catch has dealt with the error, no pool slot may stay in use, or later errors
    // would find fewer free ones.
    EXPECT_EQ(fw.usedSlots(), 0);
    EXPECT_EQ(Errors_curMsg.code, 0);
}

TEST(TryStack, FrameBeyondCapacityRaisesIntoTheEnclosingFrame)
{
    Framework fw;
    TryStack_Frame two[2];
    // Replaces the frames Framework set up with an array of two; the size is passed in bytes, not
    // in frames.
    TryStack_init(&Errors_tryStack, two, sizeof two);
    int code = 0;
    std::string body;
    TryStack_guardCatch(
        &Errors_tryStack, "t", 1,
        [] {
            TryStack_guardFinally(&Errors_tryStack, "t", 2, [] {
                // The third guard finds both frames taken and raises 5284 before its body starts,
                // hence the FAIL there. The error passes through the second frame's empty clean-up
                // to the outermost catch.
                TryStack_guardFinally(&Errors_tryStack, "t", 3, [] { FAIL(); }, [] {});
            }, [] {});
        },
        [&](Errors_Msg& m) {
            code = m.code;
            body = m.body;
        });
    EXPECT_EQ(code, 5284);
    EXPECT_EQ(body, "try 用スタック領域がいっぱいになりました。");
    EXPECT_EQ(Errors_tryStack.top, 0);
}

// Clean-up runs while its frame is still open, so an error it raises with nothing travelling is
// received there: by that frame's catch part, or passed on to the enclosing one. The clean-up
// that raised does not run again.
TEST(TryStack, ErrorRaisedInCleanUpIsReceivedByTheInnermostOpenFrame)
{
    Framework fw;
    std::vector<std::string> steps;
    TryStack_guard(
        &Errors_tryStack, "t", 1, [&] { steps.push_back("body"); },
        [&](Errors_Msg& m) { steps.push_back("catch " + std::to_string(m.code) + " " + m.body); },
        [&] {
            steps.push_back("cleanup");
            ERRORS_RAISE(998, WinX_Err_AccessDenied, "%s が開けません", "c.lnk");
        });
    // The clean-up comes before the catch here, the reverse of an error raised in the body, and it
    // is listed once although its frame then handles an error.
    EXPECT_EQ(steps, (std::vector<std::string>{"body", "cleanup", "catch 998 c.lnk が開けません"}));
    EXPECT_EQ(Errors_tryStack.top, 0);
    EXPECT_EQ(Errors_curMsg.code, 0);
    EXPECT_EQ(Errors_captureDepth, 0);

    steps.clear();
    TryStack_guardCatch(
        &Errors_tryStack, "t", 1,
        [&] {
            TryStack_guardFinally(
                &Errors_tryStack, "t", 2, [&] { steps.push_back("inner body"); },
                [&] {
                    steps.push_back("inner cleanup");
                    ERRORS_RAISE(7, X_Err, "late");
                });
            // Not reached: the inner frame has no catch part, so the clean-up's error travels on
            // to the outer one.
            steps.push_back("after inner");
        },
        [&](Errors_Msg& m) { steps.push_back("outer catch " + std::string(m.body)); });
    EXPECT_EQ(steps, (std::vector<std::string>{"inner body", "inner cleanup", "outer catch late"}));
    EXPECT_EQ(Errors_tryStack.top, 0);
    EXPECT_EQ(Errors_curMsg.code, 0);

    // After a handled catch, an error from the clean-up goes on to the enclosing frame.
    steps.clear();
    TryStack_guardCatch(
        &Errors_tryStack, "t", 1,
        [&] {
            TryStack_guard(
                &Errors_tryStack, "t", 2, [] { ERRORS_RAISE(1, First_Err, "first"); },
                [&](Errors_Msg& m) { steps.push_back("inner catch " + std::string(m.body)); },
                [&] { ERRORS_RAISE(2, Second_Err, "second"); });
        },
        [&](Errors_Msg& m) { steps.push_back("outer catch " + std::string(m.body)); });
    // The inner catch part has already run for the first error, so it does not get the second;
    // otherwise the list would hold a second inner catch step.
    EXPECT_EQ(steps, (std::vector<std::string>{"inner catch first", "outer catch second"}));
    EXPECT_EQ(Errors_tryStack.top, 0);
}

// The uncatchable error: the escaped line, then the 5283 text, exit code 14.
TEST(TryStackDeath, ErrorLeavingOutermostFrameIsReported)
{
    // The final $ pins the uncaught text as the last thing printed, so nothing may be reported
    // after it.
    EXPECT_EXIT(
        {
            Framework fw;
            fw.ui.echo = true;
            TryStack_guardFinally(&Errors_tryStack, "t", 1, [] { ERRORS_RAISE(998, WinX_Err_AccessDenied, "gone"); },
                                  [] {});
        },
        testing::ExitedWithCode(14),
        "\\[box Quillmere Open Source Module\\] エラーが発生しました。\r\n.*\n"
        "\\[detail エラーの詳細\\] trystack_test\\(.+\\) : id = 1, code = 998, WinX_Err_AccessDenied, gone\r\n"
        "キャッチできない例外が発生しました\r\n\n$");
}

TEST(TryStackDeath, RethrowFromOutermostCatchIsReported)
{
    // The rethrown error finds no enclosing frame, yet the report must still carry its own code
    // and text, not just the uncaught message.
    EXPECT_EXIT(
        {
            Framework fw;
            fw.ui.echo = true;
            TryStack_guardCatch(&Errors_tryStack, "t", 1, [] { ERRORS_RAISE(7, X_Err, "x"); },
                                [](Errors_Msg& m) { TryStack_throw(&Errors_tryStack, &m); });
        },
        testing::ExitedWithCode(14), "code = 7, X_Err, x\r\nキャッチできない例外が発生しました\r\n\n$");
}

TEST(TryStackDeath, RaiseOutsideEveryFrameIsUncatchable)
{
    EXPECT_EXIT(
        {
            Framework fw;
            fw.ui.echo = true;
            ERRORS_RAISE(998, WinX_Err_AccessDenied, "outside");
        },
        testing::ExitedWithCode(14), "code = 998, WinX_Err_AccessDenied, outside\r\nキャッチできない例外が発生しました\r\n\n$");
}

TEST(TryStackDeath, EndWithoutOpenFrameShowsOnlyTheUncaughtText)
{
    // No error was raised, so the uncaught text must follow the caption directly, with no record
    // line between them.
    EXPECT_EXIT(
        {
            Framework fw;
            fw.ui.echo = true;
            TryStack_end(&Errors_tryStack);
        },
        testing::ExitedWithCode(14), "\\[detail エラーの詳細\\] キャッチできない例外が発生しました\r\n\n$");
}

namespace {
// Frames 0 (outermost) to 5; the innermost body raises e1 and each catch part raises the next
// error, so e2 to e6 are raised while an error is being handled and e7 leaves frame 0.
void raiseInEveryCatch(int level)
{
    // At level 5 the body raises code 101 as e1 and the catch part raises 107 - 5 = 102 as e2; at
    // level 0 the catch part raises 107 as e7. The six nested frames fit in the ten of the set-up,
    // so the frame limit plays no part.
    TryStack_guardCatch(
        &Errors_tryStack, "t", level,
        [&] {
            if (level < 5)
                raiseInEveryCatch(level + 1);
            else
                ERRORS_RAISE(101, E_Err, "e1");
        },
        [&](Errors_Msg&) { ERRORS_RAISE(107 - level, E_Err, "e%d", 7 - level); });
}
} // namespace

// Six errors are saved on the way out, one more than the pool holds: the report keeps the first
// four and the error that escaped.
TEST(TryStackDeath, AFullPoolStillReportsTheEscapedError)
{
    // The pattern asks for e1 to e4 in the order they were raised and then for code 107, the error
    // that left frame 0; e5 and e6 are not named in it.
    EXPECT_EXIT(
        {
            Framework fw;
            fw.ui.echo = true;
            raiseInEveryCatch(0);
        },
        testing::ExitedWithCode(14),
        "\\[detail エラーの詳細\\] .*, e1\r\n.*, e2\r\n.*, e3\r\n.*, e4\r\n.*code = 107, E_Err, e7\r\n"
        "キャッチできない例外が発生しました\r\n\n$");
}
