// The line is cut to the terminal's width (the host's, else 80 columns) by its folder, which is
// the part that grows; a line wider than the terminal would wrap, and \r would then rewrite
// only its last row.
#include "cli/CliProgress.h"

#include "cli/CliLanguage.h"
#include "cli/CliOut.h"
#include "cli/CliPlatform.h"
#include "text/CodePage.h"

#include <chrono>
#include <cstdio>

namespace {
bool g_quiet = false;

long long nowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

size_t columns()
{
    const size_t n = CliPlatform_get().columns();
    return n > 20 ? n : 80;
}

// The folder of a Windows path, cut from the left to at most room bytes at a character's start.
std::string folderOf(std::string_view path, size_t room)
{
    size_t cut = path.find_last_of("\\/");
    std::string folder(cut == std::string_view::npos ? std::string_view() : path.substr(0, cut));
    if (folder.size() <= room)
        return folder;
    size_t from = folder.size() - room + 3;
    while (from < folder.size() && CodePage_wholeLength(folder.c_str(), int(from)) != int(from))
        ++from;
    return "..." + folder.substr(from);
}
} // namespace

void CliProgress_setQuiet(bool quiet) { g_quiet = quiet; }

CliProgress::CliProgress(const char* what, size_t total)
    : m_what(what), m_total(total), m_enabled(!g_quiet && CliPlatform_current() && CliPlatform_current()->isTerminal(stderr)), m_startMs(nowMs())
{}

CliProgress::~CliProgress()
{
    if (m_shown)
        CliOut_print(stderr, "\r\033[K");
}

void CliProgress::step(std::string_view path)
{
    ++m_done;
    if (!m_enabled)
        return;
    const long long now = nowMs();
    if (now - m_startMs < 1000 || now - m_lastMs < 100)
        return;
    m_lastMs = now;
    show(path, now);
}

void CliProgress::show(std::string_view path, long long now)
{
    char counts[96];
    const double rate = double(m_done) * 1000.0 / double(now - m_startMs);
    if (m_total)
        std::snprintf(counts, sizeof counts, CliTr("%s %zu/%zu, %.0f/s"), CliTr(m_what), m_done, m_total, rate);
    else
        std::snprintf(counts, sizeof counts, CliTr("%s %zu, %.0f/s"), CliTr(m_what), m_done, rate);
    const size_t width = columns(), used = std::char_traits<char>::length(counts) + 3;
    const std::string folder = used + 8 < width ? folderOf(path, width - used - 1) : std::string();
    CliOut_print(stderr, "\r%s%s%s\033[K", counts, folder.empty() ? "" : "  ", folder);
    m_shown = true;
}
