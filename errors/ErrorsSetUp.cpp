// The framework's one set-up: the pool, the try stack, then the callback.
#include "errors/ErrorsSetUp.h"

void Errors_setUp(Errors_Storage* storage, Errors_Callback callback)
{
    ArrX_Able_init(&Errors_MsgPool, storage->pool, sizeof storage->pool, sizeof(Errors_Msg));
    TryStack_init(&Errors_tryStack, storage->frames, sizeof storage->frames);
    Errors_callback = callback;
}
