// The message log: the first line and its box, silent logging under a capture, the wrap with
// its page markers byte for byte, a capture that spans a wrap, nested capture levels and the
// report shown only once.
#include "tests/errors/Recorder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

static std::string logText() { return std::string(Errors_MsgLog, strnlen(Errors_MsgLog, Errors_MsgLogSize)); }

TEST(MsgLog, FirstLineShowsBoxAndIsLogged)
{
    Framework fw;
    const char* copy = Errors_logf("%s", "abc");
    ASSERT_EQ(fw.ui.shown.size(), 1u);
    EXPECT_EQ(fw.ui.shown[0].caption, "エラーメッセージ");
    EXPECT_EQ(fw.ui.shown[0].text, "abc");
    EXPECT_EQ(fw.ui.shown[0].style, Errors_MB_OKCANCEL | Errors_MB_ICONHAND);
    EXPECT_EQ(logText(), "abc\r\n");
    EXPECT_EQ(copy, Errors_MsgLog);
}

TEST(MsgLog, CaptureLogsSilently)
{
    Framework fw;
    Errors_beginCapture();
    Errors_logf("quiet %d", 1);
    EXPECT_TRUE(fw.ui.shown.empty());
    EXPECT_EQ(logText(), "quiet 1\r\n");
}

TEST(MsgLog, CancelInBoxExitsWithoutLogging)
{
    EXPECT_EXIT(
        {
            Framework fw;
            fw.ui.answer = Errors_IDCANCEL;
            Errors_logf("%s", "abc");
        },
        testing::ExitedWithCode(14), "");
}

TEST(MsgLog, WrapStartsPageTwoWithMarkerOfPageOne)
{
    Framework fw;
    Errors_beginCapture();
    std::string line(99, 'a'); // 101 bytes a line with its CR LF
    int lines = 0;
    while (Errors_logPage == 1) {
        line[0] = char('A' + lines % 26);
        Errors_logf("%s", line.c_str());
        ++lines;
    }
    // 18 lines of 101 bytes fill 1818 bytes; the 19th would pass E - 99 - 23.
    EXPECT_EQ(lines, 19);
    std::string expectHead = "--- Page 2\r\n" + std::string("S") + std::string(98, 'a') + "\r\n" + "\r\n--- Page 1\r\n ";
    std::string text = logText();
    ASSERT_GE(text.size(), expectHead.size());
    EXPECT_EQ(text.substr(0, expectHead.size()), expectHead);
    // The rest of page 1 follows up to the zeroed tail, which began where page 1 stopped.
    size_t headLen = expectHead.size();
    EXPECT_EQ(text.size(), size_t(18 * 101));
    EXPECT_EQ(text.substr(headLen, 5), std::string(Errors_MsgLog + headLen, 5));
    EXPECT_EQ(Errors_MsgLog[18 * 101], 0);
}

TEST(MsgLog, CaptureSpanningWrapShowsOlderThenNewerPart)
{
    Framework fw;
    std::string filler(99, 'f');
    Errors_beginCapture(); // keeps logging silent for the filler
    for (int i = 0; i < 17; ++i)
        Errors_logf("%s", filler.c_str());
    Errors_endCapture();
    Errors_beginCapture();
    Errors_beginCapture();
    Errors_logf("%s", "before wrap");
    Errors_logf("%s", std::string(200, 'n').c_str()); // does not fit: wraps
    ASSERT_EQ(Errors_logPage, 2);
    Errors_showCapture();
    EXPECT_TRUE(fw.ui.shown.empty()) << "two levels open: the first close shows nothing";
    Errors_showCapture();
    ASSERT_EQ(fw.ui.shown.size(), 1u);
    EXPECT_EQ(fw.ui.shown[0].kind, "detail");
    EXPECT_EQ(fw.ui.shown[0].caption, "エラーの詳細");
    EXPECT_EQ(fw.ui.shown[0].text, "before wrap\r\n--- Page 2\r\n" + std::string(200, 'n') + "\r\n");
    EXPECT_EQ(Errors_captureStart, nullptr);
}

TEST(MsgLog, PrintPoolLogsUsedSlotsInOrder)
{
    Framework fw;
    std::strcpy(fw.pool[1].text, "second slot");
    fw.pool[1].inUse = 1;
    std::strcpy(fw.pool[3].text, "fourth slot");
    fw.pool[3].inUse = 1;
    Errors_beginCapture();
    Errors_printPool();
    EXPECT_EQ(logText(), "second slot\r\nfourth slot\r\n");
}

TEST(MsgLog, ReportRunsOnlyOnceAndWithoutErrorShowsNoBox)
{
    Framework fw;
    Errors_report();
    EXPECT_TRUE(fw.ui.shown.empty());
    Errors_errCount = 1;
    std::strcpy(Errors_curMsg.text, "late");
    Errors_report();
    EXPECT_TRUE(fw.ui.shown.empty());
}

TEST(MsgLog, LongLogLineIsCutTo1020PlusDots)
{
    Framework fw;
    Errors_beginCapture();
    const char* copy = Errors_logf("%s", std::string(3000, 'z').c_str());
    const char* end = std::strchr(copy, '\r');
    std::string line(copy, end);
    EXPECT_EQ(line, std::string(1020, 'z') + "...");
}
