// The read-ahead's queue: the threads take the oldest read not begun; a load takes its own
// read out of the queue, and those named before it and never loaded with it (a walk's order is
// the load's, so these are rare) go too, since the listing has passed them.
#include "platform/win32/Win32ReadAhead.h"

#include "platform/win32/Win32FileIo.h"
#include "platform/win32/Win32Text.h"

#include <algorithm>

namespace {
// Enough to overlap each read's open and close with the others' descriptor fetches, which
// Wine makes one at a time; more threads only queue there.
constexpr int kThreads = 4;
} // namespace

void CWin32ReadAhead::start()
{
    stop();
    m_stopping = false;
    for (int i = 0; i < kThreads; ++i)
        m_threads.emplace_back([this] { work(); });
}

void CWin32ReadAhead::stop()
{
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_stopping = true;
    }
    m_wake.notify_all();
    for (std::thread& t : m_threads)
        t.join();
    m_threads.clear();
    m_reads.clear();
}

bool CWin32ReadAhead::name(const std::string& path)
{
    auto r = std::make_shared<Read>();
    if (m_threads.empty() || !Win32Text_path(path.c_str(), &r->wide))
        return false;
    r->path = path;
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_reads.push_back(std::move(r));
    }
    m_wake.notify_one();
    return true;
}

bool CWin32ReadAhead::take(const std::string& path, std::vector<uint8_t>* bytes, unsigned long* err)
{
    std::unique_lock<std::mutex> g(m_lock);
    auto at = std::find_if(m_reads.begin(), m_reads.end(), [&](const auto& r) { return r->path == path; });
    if (at == m_reads.end())
        return false;
    std::shared_ptr<Read> r = *at;
    m_reads.erase(m_reads.begin(), at + 1);
    if (!r->begun) {
        // No thread has reached it, and none will now: the load makes the same read itself.
        g.unlock();
        *err = Win32File_readWholeW(r->wide, bytes, Win32File_DefaultReadCap, nullptr);
        return true;
    }
    m_done.wait(g, [&] { return r->done; });
    *err = r->err;
    bytes->swap(r->bytes);
    return true;
}

void CWin32ReadAhead::work()
{
    std::unique_lock<std::mutex> g(m_lock);
    for (;;) {
        m_wake.wait(g, [&] {
            return m_stopping || std::any_of(m_reads.begin(), m_reads.end(), [](const auto& r) { return !r->begun; });
        });
        if (m_stopping)
            return;
        std::shared_ptr<Read> r =
            *std::find_if(m_reads.begin(), m_reads.end(), [](const auto& x) { return !x->begun; });
        r->begun = true;
        g.unlock();
        std::vector<uint8_t> bytes;
        const unsigned long err = Win32File_readWholeW(r->wide, &bytes, Win32File_DefaultReadCap, nullptr);
        g.lock();
        r->bytes.swap(bytes);
        r->err = err;
        r->done = true;
        m_done.notify_all();
    }
}
