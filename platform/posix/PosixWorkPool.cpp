// The worker threads. Sixteen requests in flight hide the latency of a share well beyond the
// one-at-a-time rate while asking no more of the server than a desktop's file manager does.
#include "platform/posix/PosixWorkPool.h"

#include <unistd.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace {
constexpr size_t kWorkers = 16;

class Pool {
public:
    Pool()
    {
        for (size_t i = 0; i < kWorkers; ++i)
            m_threads.emplace_back([this] { OnWork(); });
    }
    ~Pool()
    {
        {
            std::lock_guard<std::mutex> hold(m_lock);
            m_stopping = true;
        }
        m_ready.notify_all();
        for (std::thread& t : m_threads)
            t.join();
    }
    std::future<void> submit(std::function<void()> work)
    {
        std::packaged_task<void()> task(std::move(work));
        std::future<void> done = task.get_future();
        {
            std::lock_guard<std::mutex> hold(m_lock);
            m_queue.push_back(std::move(task));
        }
        m_ready.notify_one();
        return done;
    }

private:
    void OnWork()
    {
        for (;;) {
            std::packaged_task<void()> task;
            {
                std::unique_lock<std::mutex> hold(m_lock);
                m_ready.wait(hold, [this] { return m_stopping || !m_queue.empty(); });
                if (m_queue.empty())
                    return;
                task = std::move(m_queue.front());
                m_queue.pop_front();
            }
            task();
        }
    }

    std::mutex m_lock;
    std::condition_variable m_ready;
    std::deque<std::packaged_task<void()>> m_queue;
    std::vector<std::thread> m_threads;
    bool m_stopping = false;
};

// The pool of this process; one inherited through fork has no threads behind it and is left.
Pool& pool()
{
    static pid_t owner = 0;
    static Pool* current = nullptr;
    static std::mutex lock;
    std::lock_guard<std::mutex> hold(lock);
    if (!current || owner != getpid()) {
        current = new Pool; // lives as long as the process: workers may run past static destruction
        owner = getpid();
    }
    return *current;
}
} // namespace

std::future<void> PosixWorkPool_submit(std::function<void()> work) { return pool().submit(std::move(work)); }

void PosixWorkPool_forEach(size_t n, const std::function<void(size_t)>& each)
{
    if (n == 1) {
        each(0);
        return;
    }
    std::vector<std::future<void>> done;
    done.reserve(n);
    for (size_t i = 0; i < n; ++i)
        done.push_back(pool().submit([&each, i] { each(i); }));
    for (std::future<void>& d : done)
        d.get();
}
