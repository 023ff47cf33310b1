// Error records and raising: Errors_raise composes the line, keeps an error still being handled
// in the pool, spots a double error and hands the new one to the callback.
#include "errors/Errors.h"

#include <cstdarg>
#include <cstring>

#define ERRORS_UNIT "Errors"

Errors_Msg Errors_curMsg;
ArrX_Able Errors_MsgPool;
Errors_Callback Errors_callback;
int Errors_errCount;
int Errors_lastId;

namespace {
enum { MessageMax = 1024, LineMax = 1024, LineCut = 1019 };

void formatMsgV(Errors_Msg* msg, int id, int code, const char* file, int line, const char* fmt,
                va_list args)
{
    msg->id = id;
    msg->code = code;
    std::snprintf(msg->file, sizeof msg->file, "%s", file);
    msg->line = line;
    std::vsnprintf(msg->text, sizeof msg->text, fmt, args);
    // A cut never leaves half a character, which would spoil the whole text where it is shown.
    const int len = int(std::strlen(msg->text));
    msg->text[CodePage_wholeLength(msg->text, len)] = 0;
}
} // namespace

void Errors_formatMsg(Errors_Msg* msg, int id, int code, const char* file, int line, const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    formatMsgV(msg, id, code, file, line, fmt, args);
    va_end(args);
}

void Errors_saveCurrentToPool(bool escaping)
{
    if (!Errors_MsgPool.begin || Errors_curMsg.code == 0)
        return;
    // Not ArrX_Able_getFree: its "full" raise would try to save this same record again.
    auto* slot = static_cast<Errors_Msg*>(ArrX_Able_findFree(&Errors_MsgPool, sizeof(Errors_Msg)));
    const size_t slots = size_t(Errors_MsgPool.end - Errors_MsgPool.begin) / sizeof(Errors_Msg);
    if (!slot && escaping && slots > 0)
        slot = reinterpret_cast<Errors_Msg*>(Errors_MsgPool.begin) + (slots - 1);
    if (!slot)
        return;
    *slot = Errors_curMsg;
    // body points into the record it was composed in; keep it pointing into the copy.
    if (Errors_curMsg.body >= Errors_curMsg.text && Errors_curMsg.body < Errors_curMsg.text + sizeof Errors_curMsg.text)
        slot->body = slot->text + (Errors_curMsg.body - Errors_curMsg.text);
    slot->inUse = 1;
}

void Errors_clear()
{
    Errors_formatMsg(&Errors_curMsg, 0, 0, "", 0, "%s", "");
    Errors_errCount = 0;
    Errors_endCapture();
}

void Errors_raise(const char* file, int line, int code, const char* errorId, const char* fmt, ...)
{
    Errors_beginCapture();
    ++Errors_lastId;

    char message[MessageMax + 1];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(message, sizeof message, fmt, args);
    va_end(args);

    char composed[LineMax + MessageMax + 600];
    int headerLen = std::snprintf(composed, sizeof composed, "%s(%d) : id = %d, code = %d, %s, ", file,
                                  line, Errors_lastId, code, errorId);
    std::snprintf(composed + headerLen, sizeof composed - headerLen, "%s", message);
    if (std::strlen(composed) > LineMax)
        std::memcpy(composed + CodePage_wholeLength(composed, LineCut), "...", 4);

    // An error raised while another is neither caught nor cleared is a double error: both go
    // into the report.
    Errors_saveCurrentToPool(Errors_errCount > 0);
    Errors_formatMsg(&Errors_curMsg, Errors_lastId, code, file, line, "%s", composed);
    size_t textLen = std::strlen(Errors_curMsg.text);
    Errors_curMsg.body = Errors_curMsg.text + (size_t(headerLen) < textLen ? size_t(headerLen) : textLen);

    if (++Errors_errCount > 1) {
        Errors_logf("%s", CP_TEXT("二重エラーです。catch または finally の中でエラーになっている可能性があります。"));
        Errors_exit();
    }
    if (Errors_callback && Errors_callback(Errors_lastId, code, composed) == 1)
        Errors_exit();
    Errors_clear();
}
