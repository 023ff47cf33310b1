// Try frames: structured error handling over a program-wide stack of frames.
//
// A guarded block saves its resume point in the next free frame and opens it; a throw resumes
// the innermost open frame, whose catch part may handle the error or pass it on, and whose
// clean-up runs on both paths; TryStack_end then closes the frame, or carries a travelling error
// to the enclosing one. An error that leaves the outermost frame ends the program (code 5283).
//
// The resume is a C++ exception (TryStack_Resume) carrying the index of the frame it is meant
// for, caught only by the TryStack_guard* helper that opened that frame. A longjmp would skip
// the destructors of every local it jumps over, which C++ leaves undefined; an exception runs
// them and keeps locals valid after the resume. Nothing between a throw and its frame may
// swallow TryStack_Resume (no catch (...) without rethrow).
//
// The helpers fix the calling order: open the frame, run the body; on a resume, the catch part
// if TryStack_isCatch says so; then the clean-up on both paths; then exactly one TryStack_end.
#pragma once
#include "errors/Errors.h"

struct TryStack_Frame {
    int resumeIndex; // the index a TryStack_Resume must carry to land here
    const char* file;
    int line;
};

struct TryStack {
    Errors_Msg* caught;
    unsigned char thrown;
    unsigned char rethrownInCatch;
    unsigned char inCatch;
    int top;
    int capacity;
    TryStack_Frame* frames;
};

struct TryStack_Resume {
    int frame;
};

extern TryStack Errors_tryStack;

void TryStack_init(TryStack* stack, void* storage, unsigned int size);
void TryStack_begin(TryStack* stack, const char* file, int line);
int TryStack_isCatch(TryStack* stack);
void TryStack_end(TryStack* stack);
[[noreturn]] void TryStack_throw(TryStack* stack, Errors_Msg* msg);
[[noreturn]] void TryStack_uncaught(int code, const char* text, const char* file, int line);

// The error callback every program of ours installs: the uncatchable error (5283) asks for the
// fatal end; any other error is thrown at once into the innermost open frame.
int TryStack_throwingCallback(int id, int code, const char* line);

// The uncatchable error as the program raises it, from the operation that found the fault.
#define TRYSTACK_UNCAUGHT() \
    TryStack_uncaught(TryStack_UncatchableCode, CP_TEXT("キャッチできない例外が発生しました"), ERRORS_UNIT, __LINE__)

struct TryStack_NoCatch {
    void operator()(Errors_Msg&) const {}
};
struct TryStack_NoCleanup {
    void operator()() const {}
};

// A guarded block with catch part and clean-up. The catch part receives the caught record; it
// handles the error by returning, or passes it on with TryStack_throw(stack, &msg). It must not
// open a guarded block of its own.
template <class Body, class Catch, class Cleanup>
void TryStack_guard(TryStack* stack, const char* file, int line, Body&& body, Catch&& onCatch,
                    Cleanup&& cleanup, bool hasCatch = true)
{
    const int frame = stack->top;
    TryStack_begin(stack, file, line);
    bool resumed = false;
    try {
        body();
    } catch (const TryStack_Resume& r) {
        if (r.frame != frame)
            throw;
        resumed = true;
    }
    auto runCatch = [&] {
        if (!hasCatch || !TryStack_isCatch(stack))
            return;
        try {
            onCatch(*stack->caught);
        } catch (const TryStack_Resume& r) {
            // Rethrown in the catch block: this frame is resumed once more and its catch part
            // is skipped (TryStack_isCatch would answer 0); clean-up and end pass it outward.
            if (r.frame != frame)
                throw;
        }
    };
    if (resumed)
        runCatch();
    // This frame is still open while its clean-up runs, so an error raised there lands here as
    // any raise does. With nothing travelling it is a first error: the catch part gets it. The
    // clean-up that raised is not run again; TryStack_end then handles or passes on the error.
    bool cleanupRaised = false;
    try {
        cleanup();
    } catch (const TryStack_Resume& r) {
        if (r.frame != frame)
            throw;
        cleanupRaised = true;
    }
    if (cleanupRaised && !resumed)
        runCatch();
    TryStack_end(stack);
}

template <class Body, class Catch>
void TryStack_guardCatch(TryStack* stack, const char* file, int line, Body&& body, Catch&& onCatch)
{
    TryStack_guard(stack, file, line, body, onCatch, TryStack_NoCleanup{});
}

// try/finally: the clean-up runs on both paths and a travelling error goes on outward.
template <class Body, class Cleanup>
void TryStack_guardFinally(TryStack* stack, const char* file, int line, Body&& body, Cleanup&& cleanup)
{
    TryStack_guard(stack, file, line, body, TryStack_NoCatch{}, cleanup, false);
}
