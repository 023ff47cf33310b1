// Error records and raising, the message log and the fatal report.
//
// Every failure in the program is raised with Errors_raise: a source location, a numeric code,
// an error ID and a printf-style message. The composed line goes into the single current record
// Errors_curMsg; an earlier record still being handled is first saved into Errors_MsgPool, and
// the installed callback then decides (the dialog's throws the record into the innermost try
// frame, see TryStack.h). Diagnostics go to the fixed in-memory log Errors_MsgLog; the fatal end
// shows the captured part of it and exits with code 14.
//
// All state is global, fixed-size and used by one thread: the framework allocates nothing.
#pragma once
#include "errors/ArrX.h"
#include "errors/ErrorCodes.h"
#include "text/CodePage.h"

#include <cstdio>

struct Errors_Msg {
    unsigned char inUse; // pool slot used; always 0 in Errors_curMsg
    int id;              // running number of the raise; -1 for the uncatchable error
    int code;            // 0: the record holds no error
    char text[512];      // the composed line
    char* body;          // the message part of text, just after the header
    char file[256];
    int line;
};

typedef int (*Errors_Callback)(int id, int code, const char* line);

extern Errors_Msg Errors_curMsg;
extern ArrX_Able Errors_MsgPool;
extern Errors_Callback Errors_callback;
extern int Errors_errCount;
extern int Errors_lastId;

#if defined(__GNUC__)
#define ERRORS_PRINTF(f, a) __attribute__((format(printf, f, a)))
#else
#define ERRORS_PRINTF(f, a)
#endif

void Errors_raise(const char* file, int line, int code, const char* errorId, const char* fmt, ...)
    ERRORS_PRINTF(5, 6);
void Errors_clear();
void Errors_formatMsg(Errors_Msg* msg, int id, int code, const char* file, int line, const char* fmt, ...)
    ERRORS_PRINTF(6, 7);

// Saves Errors_curMsg into the first free pool slot when it holds an error and the pool is set
// up. A full pool keeps what it has, since the earliest errors explain the later ones best,
// except for a record that is part of the fatal end (escaping): that one takes the last slot,
// so the report always shows the error that ended the program after the first ones.
void Errors_saveCurrentToPool(bool escaping);

// The message log. 1911 bytes is the size the framework came with: its first version gives no
// reason, and no limit of the report asks for this number exactly, but what the report does is
// laid out on it, so it stays. It holds a whole log line cut at its longest (1024 bytes, CR LF)
// with a page header and the spare bytes of the marker (ErrorsLog.cpp holds it to that), and
// about eighteen lines of a hundred bytes to a page; the detail window's copy of a capture is
// one byte more; and the report on standard error converts a capture into 4096 bytes, room for
// it in UTF-8 from any code page of at most two UTF-8 bytes a byte (ErrorsReport.cpp).
enum { Errors_MsgLogSize = 1911 };
extern char Errors_MsgLog[Errors_MsgLogSize];
extern char* Errors_logPos;
extern int Errors_logPage;
extern char* Errors_captureStart;
extern int Errors_captureDepth;

const char* Errors_logf(const char* fmt, ...) ERRORS_PRINTF(1, 2);
void Errors_beginCapture();
void Errors_endCapture();
void Errors_showCapture();
void Errors_flushCaptures();
void Errors_printPool();
void Errors_report();
[[noreturn]] void Errors_exit();

// Returns the whole framework to its start state; for tests, which run many scenarios in one
// process.
void Errors_resetForTests();

// Raising. Each source file defines ERRORS_UNIT, its unit name, before using ERRORS_RAISE; where
// a raise has a fixed, published location, ERRORS_RAISE_AT names it. The format is a UTF-8
// literal, converted once to the active code page; the arguments are already in it.
#define ERRORS_RAISE_AT(unit, line, code, errorId, fmt, ...)                                    \
    do {                                                                                        \
        if (false)                                                                              \
            std::printf(fmt __VA_OPT__(, ) __VA_ARGS__);                                        \
        Errors_raise(unit, line, code, #errorId, CP_TEXT(fmt) __VA_OPT__(, ) __VA_ARGS__);      \
    } while (0)
#define ERRORS_RAISE(code, errorId, fmt, ...) \
    ERRORS_RAISE_AT(ERRORS_UNIT, __LINE__, code, errorId, fmt __VA_OPT__(, ) __VA_ARGS__)
