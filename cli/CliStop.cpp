// The flag is a lock-free atomic written by the handler alone: whichever thread the kernel
// chose to run it, the main thread reads it between shortcuts.
#include "cli/CliStop.h"

#include <atomic>
#include <csignal>

namespace {
std::atomic<int> g_signal{0};
struct sigaction g_oldInt, g_oldTerm;

void onSignal(int sig) { g_signal.store(sig, std::memory_order_relaxed); }
} // namespace

CliStopScope::CliStopScope()
{
    g_signal.store(0);
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sa.sa_flags = SA_RESTART;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, &g_oldInt);
    sigaction(SIGTERM, &sa, &g_oldTerm);
}

CliStopScope::~CliStopScope()
{
    sigaction(SIGINT, &g_oldInt, nullptr);
    sigaction(SIGTERM, &g_oldTerm, nullptr);
}

bool CliStop_requested() { return g_signal.load(std::memory_order_relaxed) != 0; }

const char* CliStop_signalName() { return g_signal.load() == SIGTERM ? "SIGTERM" : "SIGINT"; }
