// ArrX_Able: a range of fixed-size elements over storage its user provides. The first byte of
// each element is its in-use mark (0 = free). Only the two operations the error pool needs.
#pragma once
#include <cstddef>

struct ArrX_Able {
    char* begin; // null: not set up
    char* end;   // one past the last byte
};

void ArrX_Able_init(ArrX_Able* able, void* storage, size_t size, size_t elemSize);
// The first free element in storage order; when none is free, raises 901 ArrX_Err_Full and
// returns null should that raise return.
void* ArrX_Able_getFree(ArrX_Able* able, size_t elemSize);
// As ArrX_Able_getFree, but a full range gives null without raising. For the error module's own
// use, where a raise would recurse.
void* ArrX_Able_findFree(ArrX_Able* able, size_t elemSize);
