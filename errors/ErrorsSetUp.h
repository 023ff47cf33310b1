// The error framework as every program sets it up: the dialog, pathmend-cli, the benchmarks and
// the suites, so that the shared rules meet the same framework wherever they run. Five saved
// records and ten try frames, given in that order and before the callback, as the dialog's
// initialisation does; the callback is the caller's (the dialog's OnErrorRaised, which throws
// every error into the innermost frame, as TryStack_throwingCallback does; none for a suite
// that watches the raise itself). The storage is the caller's and must outlive its use.
#pragma once
#include "errors/TryStack.h"

enum { Errors_PoolSlots = 5, Errors_TryFrames = 10 };

struct Errors_Storage {
    Errors_Msg pool[Errors_PoolSlots];
    TryStack_Frame frames[Errors_TryFrames];
};

void Errors_setUp(Errors_Storage* storage, Errors_Callback callback);
