// The try stack's operations. The flags describe the top frame only; TryStack_end tells its four
// cases apart in a fixed order, and only a handled end clears the caught error.
#include "errors/TryStack.h"

#define ERRORS_UNIT "EXCEPT3"

TryStack Errors_tryStack;

namespace {
// Aims at the top frame, so TryStack_end must lower top first to reach the enclosing one: closing
// the third frame takes top from 3 to 2, and the resume carries index 1.
[[noreturn]] void resume(TryStack* stack) { throw TryStack_Resume{stack->top - 1}; }
} // namespace

void TryStack_init(TryStack* stack, void* storage, unsigned int size)
{
    *stack = TryStack{};
    stack->frames = static_cast<TryStack_Frame*>(storage);
    stack->capacity = int(size / sizeof(TryStack_Frame));
}

void TryStack_begin(TryStack* stack, const char* file, int line)
{
    if (stack->top >= stack->capacity) {
        // No frame is opened, so the error lands in the enclosing one.
        ERRORS_RAISE(TryStack_Err_Full, TryStack_Err_Full, "try 用スタック領域がいっぱいになりました。");
        TRYSTACK_UNCAUGHT();
    }
    TryStack_Frame* frame = &stack->frames[stack->top];
    frame->resumeIndex = stack->top;
    frame->file = file;
    frame->line = line;
    ++stack->top;
    stack->thrown = stack->rethrownInCatch = stack->inCatch = 0;
}

void TryStack_throw(TryStack* stack, Errors_Msg* msg)
{
    stack->caught = msg;
    if (stack->top <= 0)
        TRYSTACK_UNCAUGHT();
    if (stack->inCatch)
        stack->rethrownInCatch = 1;
    else
        stack->thrown = 1;
    resume(stack);
}

int TryStack_isCatch(TryStack* stack)
{
    if (stack->rethrownInCatch)
        return 0;
    // From here a raise in the catch part counts as a first error; with the count still at 1,
    // Errors_raise would end the program as a double error.
    Errors_errCount = 0;
    stack->inCatch = 1;
    return 1;
}

void TryStack_end(TryStack* stack)
{
    if (!stack->thrown) {
        if (stack->top <= 0)
            TRYSTACK_UNCAUGHT();
        --stack->top;
    } else if (stack->rethrownInCatch) {
        --stack->top;
        stack->rethrownInCatch = stack->inCatch = 0;
        if (stack->top < 1)
            TRYSTACK_UNCAUGHT();
        resume(stack);
    } else if (!stack->inCatch) {
        --stack->top;
        if (stack->top < 1)
            TRYSTACK_UNCAUGHT();
        resume(stack);
    } else {
        --stack->top;
        stack->thrown = stack->inCatch = 0;
        Errors_clear();
    }
}

int TryStack_throwingCallback(int, int code, const char*)
{
    if (code == TryStack_UncatchableCode)
        return 1;
    TryStack_throw(&Errors_tryStack, &Errors_curMsg);
}

void TryStack_uncaught(int code, const char* text, const char* file, int line)
{
    // Must precede Errors_formatMsg, which overwrites the record.
    Errors_saveCurrentToPool(true);
    Errors_formatMsg(&Errors_curMsg, -1, code, file, line, "%s", text);
    if (Errors_callback) {
        // TryStack_isCatch may have zeroed the count, and Errors_report prints the records only
        // when it is above 0.
        ++Errors_errCount;
        Errors_tryStack.thrown = 0;
        Errors_callback(-1, code, Errors_curMsg.text);
    } else {
        Errors_logf("%s", Errors_curMsg.text);
    }
    Errors_exit();
}
