// Raising: the composed line and body, the pool copy of an error still being handled, the
// double error, the line cuts, and the ArrX_Able pool operations.
#include "tests/errors/Recorder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

// Raises errors directly, through ERRORS_RAISE and inside nested guards, then checks the global
// error state that is left. Each test builds a Framework first, which resets that state, so ids
// start at 1 again. Built with false it installs no callback and a test can set Errors_callback
// itself; otherwise the callback throws, which is what carries a raise to the guards. Cases that
// end the process run in a child through EXPECT_EXIT. The unit name defined here heads the lines
// that ERRORS_RAISE composes.
#define ERRORS_UNIT "errors_test"

namespace {
struct Seen {
    int id = 0, code = 0;
    std::string line;
};
Seen g_seen;
// Returning 0 lets the raise clear its record and return to its caller; a return of 1 ends the
// process, as CallbackAskingForFatalEndExits shows.
int recordAndDiscard(int id, int code, const char* line)
{
    g_seen = {id, code, line};
    return 0;
}
} // namespace

TEST(Raise, FirstRaiseComposesLineAndBody)
{
    Framework fw(false);
    Errors_callback = recordAndDiscard;
    // Read the record from inside the callback: once it returns, the raise clears it.
    static std::string text, body;
    // Only a lambda without captures converts to a plain function pointer, so the strings it fills
    // are static.
    Errors_callback = [](int id, int code, const char* line) {
        text = Errors_curMsg.text;
        body = Errors_curMsg.body;
        return recordAndDiscard(id, code, line);
    };
    Errors_raise("a.c", 10, 998, "WinX_Err_AccessDenied", CP_TEXT("%s が開けません"), "x.lnk");
    EXPECT_EQ(text, "a.c(10) : id = 1, code = 998, WinX_Err_AccessDenied, x.lnk が開けません");
    EXPECT_EQ(body, "x.lnk が開けません");
    EXPECT_EQ(g_seen.id, 1);
    EXPECT_EQ(g_seen.code, 998);
    EXPECT_EQ(g_seen.line, text);
}

TEST(Raise, WithoutCallbackIsDiscardedAndIdsKeepCounting)
{
    Framework fw(false);
    ERRORS_RAISE(998, WinX_Err_AccessDenied, "%s が開けません", "x.lnk");
    ERRORS_RAISE(102, Errors_Unofficial, "error");
    // With no callback both raises return here with the record cleared, yet the id counter has
    // moved on to 2.
    EXPECT_EQ(Errors_curMsg.code, 0);
    EXPECT_EQ(Errors_errCount, 0);
    EXPECT_EQ(Errors_lastId, 2);
    EXPECT_EQ(fw.usedSlots(), 0);
    EXPECT_EQ(Errors_captureDepth, 0);
    EXPECT_TRUE(fw.ui.shown.empty());
}

TEST(Raise, LongLinesAreCutAndRecordKeeps511Bytes)
{
    Framework fw(false);
    static std::string line;
    Errors_callback = [](int, int, const char* l) {
        line = l;
        // The record's text is shorter than the line handed to the callback, so the two are cut
        // separately.
        EXPECT_EQ(std::strlen(Errors_curMsg.text), 511u);
        return 0;
    };
    std::string longText(2000, 'x');
    Errors_raise("u", 1, 7, "Id", "%s", longText.c_str());
    // The header and 2000 letters exceed the limit: 1019 bytes are kept and three dots added,
    // which makes 1022.
    ASSERT_EQ(line.size(), 1022u);
    EXPECT_EQ(line.substr(1019), "...");
}

// In CP932 a cut at 1019 or 511 bytes may fall between the two bytes of a character; it moves
// back to the character's start instead. The header "u(1) : id = 1, code = 7, Id, " has 29
// bytes; with "a" and then double-byte characters both limits fall inside one.
TEST(Raise, CutsNeverSplitADoubleByteCharacter)
{
    Framework fw(false);
    CodePage_select(CodePage_CP932);
    static std::string line, text;
    Errors_callback = [](int, int, const char* l) {
        line = l;
        text = Errors_curMsg.text;
        return 0;
    };
    // The single letter puts every character at an even offset from 30 on. A cut after 1019 bytes
    // would split the one at 1018, and a cut after 511 the one at 510, hence the expected 1018 and
    // 510.
    std::string kanji = "a";
    for (int i = 0; i < 1000; ++i)
        kanji += "\x95\x5C"; // 表
    Errors_raise("u", 1, 7, "Id", "%s", kanji.c_str());
    CodePage_select(CodePage_UTF8);
    EXPECT_EQ(line.size(), 1018u + 3);
    EXPECT_EQ(line.substr(1018), "...");
    EXPECT_EQ(text.size(), 510u);
}

TEST(Raise, CallbackAskingForFatalEndExits)
{
    // The report UI lives in the child process, so its echo to standard error is the only trace
    // the parent can match.
    EXPECT_EXIT(
        {
            Framework fw(false);
            fw.ui.echo = true;
            Errors_callback = [](int, int, const char*) { return 1; };
            Errors_raise("u", 3, 42, "Some_Err", "boom");
        },
        testing::ExitedWithCode(14), "\\[detail .*\\] u\\(3\\) : id = 1, code = 42, Some_Err, boom");
}

TEST(Raise, ErrorInCatchBlockSavesCaughtRecordToPool)
{
    Framework fw;
    int outerCode = 0;
    TryStack_guardCatch(
        &Errors_tryStack, "t", 1,
        [&] {
            TryStack_guardCatch(
                &Errors_tryStack, "t", 2, [] { ERRORS_RAISE(998, WinX_Err_AccessDenied, "first"); },
                [](Errors_Msg&) { ERRORS_RAISE(102, Errors_Unofficial, "second"); });
        },
        [&](Errors_Msg& m) { outerCode = m.code; });
    // The first error was already caught when the second was raised, so its record moves to the
    // pool and the second reaches the outer guard. Once that handler returns, the current record
    // is cleared.
    EXPECT_EQ(outerCode, 102);
    ASSERT_EQ(fw.usedSlots(), 1);
    EXPECT_EQ(fw.pool[0].code, 998);
    EXPECT_STREQ(fw.pool[0].body, "first");
    EXPECT_EQ(Errors_curMsg.code, 0);
}

TEST(Raise, DoubleErrorEndsWithBothErrorsInReport)
{
    EXPECT_EXIT(
        {
            Framework fw;
            fw.ui.echo = true;
            TryStack_guardCatch(
                &Errors_tryStack, "t", 1,
                [] {
                    // Unlike a catch block, the finally block runs while error 1 is still
                    // uncaught, so raising error 2 there ends the process.
                    TryStack_guardFinally(
                        &Errors_tryStack, "t", 2, [] { ERRORS_RAISE(1, First_Err, "one"); },
                        [] { ERRORS_RAISE(2, Second_Err, "two"); });
                },
                [](Errors_Msg&) {});
        },
        testing::ExitedWithCode(14),
        "\\[detail .*\\] 二重エラーです。catch または finally の中でエラーになっている可能性があります。\r\n"
        "errors_test\\(.+\\) : id = 1, code = 1, First_Err, one\r\n"
        "errors_test\\(.+\\) : id = 2, code = 2, Second_Err, two\r\n");
}

TEST(Arrx, PoolHandsOutSlotsInOrderThenRaisesFull)
{
    Framework fw(false);
    Errors_Msg storage[5];
    ArrX_Able able{};
    // Filling with 0xFF makes each inUse flag nonzero, so slot 0 is handed out only if the init
    // call clears the storage.
    std::memset(storage, 0xFF, sizeof storage);
    ArrX_Able_init(&able, storage, sizeof storage, sizeof(Errors_Msg));
    for (int i = 0; i < 5; ++i) {
        auto* slot = static_cast<Errors_Msg*>(ArrX_Able_getFree(&able, sizeof(Errors_Msg)));
        ASSERT_EQ(slot, &storage[i]);
        // Marked before the next call, so that the search moves on to the following slot.
        slot->inUse = 1;
    }
    static int fullCode;
    Errors_callback = [](int, int code, const char*) {
        fullCode = code;
        EXPECT_STREQ(Errors_curMsg.body, "ArrX_Able が満杯です");
        return 0;
    };
    EXPECT_EQ(ArrX_Able_getFree(&able, sizeof(Errors_Msg)), nullptr);
    EXPECT_EQ(fullCode, 901);
}

TEST(Arrx, FullErrorPoolDropsTheNewRecordWithoutRecursing)
{
    Framework fw;
    // With each slot taken, the caught error 5 has nowhere to be saved when error 6 is raised. The
    // code 77 shows later whether a slot was overwritten.
    for (auto& slot : fw.pool)
        slot.inUse = 1, slot.code = 77;
    int caught = 0;
    TryStack_guardCatch(
        &Errors_tryStack, "t", 1,
        [] {
            TryStack_guardCatch(
                &Errors_tryStack, "t", 2, [] { ERRORS_RAISE(5, A_Err, "a"); },
                [](Errors_Msg&) { ERRORS_RAISE(6, B_Err, "b"); });
        },
        [&](Errors_Msg& m) { caught = m.code; });
    // Getting 6 and not 901 shows that the full pool raised no error of its own on the way.
    EXPECT_EQ(caught, 6);
    for (const auto& slot : fw.pool)
        EXPECT_EQ(slot.code, 77);
}
