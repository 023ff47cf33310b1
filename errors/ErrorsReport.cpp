// The fatal error report and the end of the process.
//
// Only the first report is shown: an error raised while the report is on screen ends the
// process at once. The exit goes through std::exit so that registered exit handlers still run.
#include "errors/TryStack.h"
#include "errors/ErrorsReportUi.h"

#include <cstdlib>
#include <cstring>

namespace {
// Counts calls of Errors_report; only the one that brings it to 1 shows anything.
int g_reportCount;

struct StderrReportUi final : Errors_ReportUi {
    static void put(const char* text)
    {
        char utf8[4096];
        static_assert(sizeof utf8 > 2 * Errors_MsgLogSize, "a capture in UTF-8 from a code page of one byte a letter");
        std::fputs(CodePage_toUtf8(text, utf8, sizeof utf8) ? utf8 : text, stderr);
    }
    int messageBox(const char* text, const char* caption, int) override
    {
        put(caption);
        std::fputs(": ", stderr);
        put(text);
        std::fputs("\n", stderr);
        return Errors_IDOK;
    }
    void showDetail(const char* caption, const char* text) override { messageBox(text, caption, 0); }
};

StderrReportUi g_stderrUi;
Errors_ReportUi* g_ui = &g_stderrUi;
} // namespace

// Only the pointer is kept, so the caller's object must stay alive until another is set.
void Errors_setReportUi(Errors_ReportUi* ui) { g_ui = ui ? ui : &g_stderrUi; }
Errors_ReportUi* Errors_reportUi() { return g_ui; }

void Errors_printPool()
{
    if (!Errors_MsgPool.begin)
        return;
    for (char* p = Errors_MsgPool.begin; p + sizeof(Errors_Msg) <= Errors_MsgPool.end; p += sizeof(Errors_Msg)) {
        auto* slot = reinterpret_cast<Errors_Msg*>(p);
        if (slot->inUse)
            Errors_logf("%s", slot->text);
    }
}

void Errors_report()
{
    if (++g_reportCount != 1)
        return;
    // With a capture open, Errors_logf appends without a message box per line. If raises already
    // opened levels, their earlier start stays: a double error stands at depth 2, this makes 3,
    // and Errors_flushCaptures counts down to 0 before showing the text once.
    Errors_beginCapture();
    if (Errors_errCount > 0) {
        Errors_printPool();
        // The current record follows the pooled ones, so the error that ended the program reads
        // last.
        Errors_logf("%s", Errors_curMsg.text);
        g_ui->messageBox(CP_TEXT("エラーが発生しました。\r\nプログラムに原因（バグ)があると考えられるときは、"
                                 "開発者のホームページでバグ情報を参照するか、次に表示される詳細情報を eメールで送ってください。"),
                         "Quillmere Open Source Module", Errors_MB_OK | Errors_MB_ICONHAND);
    }
    Errors_flushCaptures();
}

void Errors_exit()
{
    Errors_report();
    std::exit(Errors_ExitCode);
}

// Pool and try stack lose their storage here, so Errors_setUp must run again before the next
// guarded block: at capacity 0, TryStack_begin raises TryStack_Err_Full.
void Errors_resetForTests()
{
    std::memset(&Errors_curMsg, 0, sizeof Errors_curMsg);
    Errors_MsgPool = ArrX_Able{};
    Errors_callback = nullptr;
    Errors_errCount = 0;
    Errors_lastId = 0;
    std::memset(Errors_MsgLog, 0, sizeof Errors_MsgLog);
    Errors_logPos = Errors_MsgLog;
    Errors_logPage = 1;
    Errors_captureStart = nullptr;
    Errors_captureDepth = 0;
    g_reportCount = 0;
    Errors_tryStack = TryStack{};
    g_ui = &g_stderrUi;
}
