// The in-memory message log and its capture levels.
//
// The log is one fixed block read as a terminated string from its first byte. When a line no
// longer fits (with 23 bytes to spare for the page marker), the rest of the block is zeroed and
// writing starts again at the top under a "--- Page N" header. After each line the marker of
// the previous page is written, its terminator turned into a space, so that the newest page
// reads straight on into what is left of the older one.
//
// A capture level marks where the text of a pending report begins; while any is open, lines
// are logged silently, otherwise each is first shown in the "エラーメッセージ" box.
#include "errors/Errors.h"
#include "errors/ErrorsReportUi.h"

#include <cstdarg>
#include <cstring>

char Errors_MsgLog[Errors_MsgLogSize];
char* Errors_logPos = Errors_MsgLog;
int Errors_logPage = 1;
char* Errors_captureStart;
int Errors_captureDepth;

namespace {
enum { LineMax = 1024, LineCut = 1020, Spare = 23 };
char* const kLogEnd = Errors_MsgLog + Errors_MsgLogSize;
// A page must hold the longest line with its CR LF after the header of the highest page.
static_assert(Errors_MsgLogSize > sizeof "--- Page 2147483647\r\n" + LineMax + 2 + Spare, "a page holds a whole line");

// The bytes a page marker takes, terminator included; bounded by what is left of the block.
int writeMarker(char* at, const char* fmt, int page)
{
    return std::snprintf(at, size_t(kLogEnd - at), fmt, page);
}

char* appendLine(const char* line, int n)
{
    if (Errors_logPos >= kLogEnd - n - Spare) {
        std::memset(Errors_logPos, 0, size_t(kLogEnd - Errors_logPos));
        ++Errors_logPage;
        Errors_logPos = Errors_MsgLog;
        Errors_logPos += writeMarker(Errors_logPos, "--- Page %d\r\n", Errors_logPage);
    }
    char* copy = Errors_logPos;
    std::memcpy(Errors_logPos, line, size_t(n));
    Errors_logPos += n;
    *Errors_logPos++ = '\r';
    *Errors_logPos++ = '\n';
    if (Errors_logPage == 1) {
        *Errors_logPos = 0;
    } else {
        int k = writeMarker(Errors_logPos, "\r\n--- Page %d\r\n", Errors_logPage - 1);
        if (Errors_logPos + k < kLogEnd - 1)
            Errors_logPos[k] = ' ';
    }
    return copy;
}

// The captured text: from the capture's start to the log position, or, when the log wrapped
// since the capture began, the older part up to its terminator followed by the newer part.
void buildCapture(char* out, size_t cap)
{
    size_t n = 0;
    auto put = [&](const char* from, size_t len) {
        if (len > cap - 1 - n)
            len = cap - 1 - n;
        std::memcpy(out + n, from, len);
        n += len;
    };
    if (Errors_logPos < Errors_captureStart) {
        put(Errors_captureStart, strnlen(Errors_captureStart, size_t(kLogEnd - Errors_captureStart)));
        put(Errors_MsgLog, size_t(Errors_logPos - Errors_MsgLog));
    } else {
        put(Errors_captureStart, size_t(Errors_logPos - Errors_captureStart));
    }
    out[n] = 0;
}
} // namespace

const char* Errors_logf(const char* fmt, ...)
{
    char line[LineMax + 1];
    va_list args;
    va_start(args, fmt);
    int len = std::vsnprintf(line, sizeof line, fmt, args);
    va_end(args);
    if (len < 0)
        len = 0, line[0] = 0;
    if (len > LineMax) {
        const int cut = CodePage_wholeLength(line, LineCut);
        std::memcpy(line + cut, "...", 4);
        len = cut + 3;
    }
    if (!Errors_captureStart) {
        int button = Errors_reportUi()->messageBox(line, CP_TEXT("エラーメッセージ"),
                                                   Errors_MB_OKCANCEL | Errors_MB_ICONHAND);
        if (button == Errors_IDCANCEL)
            Errors_exit();
    }
    return appendLine(line, len);
}

void Errors_beginCapture()
{
    if (!Errors_captureStart)
        Errors_captureStart = Errors_logPos;
    ++Errors_captureDepth;
}

void Errors_endCapture()
{
    if (--Errors_captureDepth == 0)
        Errors_captureStart = nullptr;
}

void Errors_showCapture()
{
    if (Errors_captureDepth <= 0)
        return;
    --Errors_captureDepth;
    if (Errors_captureDepth > 0 || !Errors_captureStart || Errors_captureStart == Errors_logPos)
        return;
    static char text[Errors_MsgLogSize + 1];
    buildCapture(text, sizeof text);
    Errors_reportUi()->showDetail(CP_TEXT("エラーの詳細"), text);
    Errors_captureStart = nullptr;
}

void Errors_flushCaptures()
{
    do
        Errors_showCapture();
    while (Errors_captureDepth > 0);
}
