// The flag is a lock-free atomic written by the handler alone: whichever thread the kernel (or
// Windows' console) chose to run it, the main thread reads it between shortcuts. The host
// installs the handler (CliPlatform.h): sigaction on POSIX, the C run-time's on Windows.
#include "cli/CliStop.h"

#include "cli/CliPlatform.h"

#include <atomic>
#include <csignal>

namespace {
std::atomic<int> g_signal{0};

void onSignal(int sig) { g_signal.store(sig, std::memory_order_relaxed); }
} // namespace

CliStopScope::CliStopScope()
{
    g_signal.store(0);
    CliPlatform_get().catchStops(onSignal);
}

CliStopScope::~CliStopScope()
{
    CliPlatform_get().releaseStops();
}

bool CliStop_requested() { return g_signal.load(std::memory_order_relaxed) != 0; }

const char* CliStop_signalName() { return g_signal.load() == SIGTERM ? "SIGTERM" : "SIGINT"; }
