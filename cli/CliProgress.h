// The progress line of a long command: on standard error, only while it is a terminal and
// --quiet was not given, and only once the work has run past a second (a quick run prints
// nothing, so its output reads as before). It shows the work's name, the count (of the total
// where known), the rate and the folder of the item at hand, rewritten in place with \r at most
// every 100 ms, and is cleared when the work ends so that the next line starts clean. Standard
// output is never touched: scripts read it.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

class CliProgress {
public:
    // total 0: not known; the line then shows the count alone.
    CliProgress(const char* what, size_t total);
    ~CliProgress();
    CliProgress(const CliProgress&) = delete;
    CliProgress& operator=(const CliProgress&) = delete;
    // One item done; path (a Windows path) names where the work is, its folder shown.
    void step(std::string_view path = {});

private:
    void show(std::string_view path, long long now);

    const char* m_what;
    size_t m_total, m_done = 0;
    bool m_enabled;
    bool m_shown = false;
    long long m_startMs, m_lastMs = 0;
};

// --quiet: no progress line in this run.
void CliProgress_setQuiet(bool quiet);
