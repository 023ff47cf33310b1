// The heap a piece of work takes, for the memory figures of the benchmarks: a program that links
// HeapCount.cpp has every malloc, calloc, realloc, the aligned forms and free counted by usable
// size, Qt's and the C++ library's alike, since the executable's own definitions come before
// the C library's when the dynamic linker binds them.
#pragma once
#include <cstddef>

// Bytes allocated now.
long long HeapCount_current();
// The most allocated at any moment since the last reset (which starts it at the current bytes).
long long HeapCount_peak();
void HeapCount_resetPeak();
