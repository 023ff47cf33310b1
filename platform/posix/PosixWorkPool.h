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
#include <string>

// Runs work on a worker, after the work submitted before it; the future is ready once it has run.
std::future<void> PosixWorkPool_submit(std::function<void()> work);
// The same, taken before any other work: for an answer the caller will soon wait for, which
// would otherwise wait behind every queued rewrite.
std::future<void> PosixWorkPool_submitUrgent(std::function<void()> work);
// How many of one folder's naming tasks run at once.
inline constexpr size_t PosixWorkPool_PerFolder = 4;
// Work that creates, renames or removes a name in folder (a host path): the folders' naming work
// is taken in turn, at most PosixWorkPool_PerFolder of a folder's at once, before work submitted
// in order.
std::future<void> PosixWorkPool_submitNaming(const std::string& folder, std::function<void()> work);
// Runs each(0) ... each(n - 1) on the workers and returns once all have run; with folderOf, each
// is naming work in the folder it names.
void PosixWorkPool_forEach(size_t n, const std::function<void(size_t)>& each,
                           const std::function<std::string(size_t)>& folderOf = {});
