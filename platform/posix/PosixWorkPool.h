// A few worker threads shared by the host's file work that waits on round trips: on a share or
// a FUSE mount every stat, open, read and flush waits for the server, so requests made one after
// another cost their latencies summed, and made together about one. The work given here is
// system calls on paths already mapped (the drive table's mapping, PosixFs.h, stays on the
// caller's thread: it is not made for threads).
//
// The threads are started on first use and belong to the process that started them: a child
// forked afterwards (a kill test's, a probe's) starts its own, since fork copies no threads.
#pragma once
#include <cstddef>
#include <functional>
#include <future>

// Runs work on a worker; the future is ready once it has run.
std::future<void> PosixWorkPool_submit(std::function<void()> work);
// Runs each(0) ... each(n - 1) on the workers and returns once all have run.
void PosixWorkPool_forEach(size_t n, const std::function<void(size_t)>& each);
