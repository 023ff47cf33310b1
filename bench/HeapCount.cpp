// Counting wrappers around glibc's allocator entry points (__libc_malloc and its siblings, which
// glibc exports for exactly this use). Sizes come from malloc_usable_size, so a free needs no
// table of its own; atomics, because Qt may allocate on threads of its own.
#include "bench/HeapCount.h"

#include <malloc.h>

#include <atomic>
#include <cerrno>

extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void __libc_free(void*);
}

namespace {
std::atomic<long long> g_now{0}, g_peak{0};

void add(void* p)
{
    if (!p)
        return;
    const long long now = g_now.fetch_add(static_cast<long long>(malloc_usable_size(p)), std::memory_order_relaxed) +
                          static_cast<long long>(malloc_usable_size(p));
    long long peak = g_peak.load(std::memory_order_relaxed);
    while (now > peak && !g_peak.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
    }
}

void drop(void* p)
{
    if (p)
        g_now.fetch_sub(static_cast<long long>(malloc_usable_size(p)), std::memory_order_relaxed);
}
} // namespace

long long HeapCount_current() { return g_now.load(); }
long long HeapCount_peak() { return g_peak.load(); }
void HeapCount_resetPeak() { g_peak.store(g_now.load()); }

extern "C" {
void* malloc(size_t n)
{
    void* p = __libc_malloc(n);
    add(p);
    return p;
}

void* calloc(size_t count, size_t n)
{
    void* p = __libc_calloc(count, n);
    add(p);
    return p;
}

void* realloc(void* old, size_t n)
{
    const long long was = old ? static_cast<long long>(malloc_usable_size(old)) : 0;
    void* p = __libc_realloc(old, n);
    if (p || n == 0) { // n == 0 frees the old block
        g_now.fetch_sub(was, std::memory_order_relaxed);
        add(p);
    }
    return p;
}

void free(void* p)
{
    drop(p);
    __libc_free(p);
}

void* memalign(size_t align, size_t n)
{
    void* p = __libc_memalign(align, n);
    add(p);
    return p;
}

void* aligned_alloc(size_t align, size_t n) { return memalign(align, n); }

int posix_memalign(void** out, size_t align, size_t n)
{
    void* p = __libc_memalign(align, n);
    if (!p)
        return ENOMEM;
    add(p);
    *out = p;
    return 0;
}
}
