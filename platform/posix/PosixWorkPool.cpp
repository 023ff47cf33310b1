// The worker threads and their queues. The kernel lets one name operation at a time (a create,
// a rename) into a folder, and on a share that one holds the folder while the server answers
// its lookups: work that makes one (naming work) waits in a lane of its folder, of which at
// most two run at once, one at the folder and one ready behind it, so the folder never stands
// idle and no more workers sit blocked at it, away from the work of other folders and from the
// checks and reads that could run meanwhile. The workers take urgent work first (an answer the
// caller is about to wait for), then the naming work of the folders in turn, then the rest in
// the order it came.
//
// Thirty-two requests in flight hide the latency of a share well beyond the one-at-a-time rate
// while asking no more of the server than its clients are granted at once (an SMB server grants
// each client hundreds of requests in flight; an NFS client keeps dozens).
#include "platform/posix/PosixWorkPool.h"

#include <unistd.h>

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace {
constexpr size_t kWorkers = 32;

using Task = std::packaged_task<void()>;

struct Lane {
    std::deque<Task> waiting;
    size_t running = 0;
};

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
    // folder: naming work in it; else urgent or in order.
    std::future<void> submit(std::function<void()> work, const std::string* folder, bool urgent)
    {
        Task task(std::move(work));
        std::future<void> done = task.get_future();
        {
            std::lock_guard<std::mutex> hold(m_lock);
            (folder ? m_lanes[*folder].waiting : urgent ? m_urgent : m_inOrder).push_back(std::move(task));
        }
        m_ready.notify_one();
        return done;
    }

private:
    // The lane whose naming work goes next: the first after the last one taken from that has
    // work waiting and room to run it. Called with m_lock held.
    std::map<std::string, Lane>::iterator nextLane()
    {
        auto it = m_lanes.upper_bound(m_lastLane);
        for (size_t n = 0; n < m_lanes.size(); ++n, ++it) {
            if (it == m_lanes.end())
                it = m_lanes.begin();
            if (!it->second.waiting.empty() && it->second.running < PosixWorkPool_PerFolder)
                return it;
        }
        return m_lanes.end();
    }

    bool takeable() { return !m_urgent.empty() || !m_inOrder.empty() || nextLane() != m_lanes.end(); }

    static Task front(std::deque<Task>* q)
    {
        Task t = std::move(q->front());
        q->pop_front();
        return t;
    }

    // The next task, with the lane it holds a place in (empty for none). m_lock held, takeable().
    Task next(std::string* lane)
    {
        if (!m_urgent.empty())
            return front(&m_urgent);
        auto it = nextLane();
        if (it == m_lanes.end())
            return front(&m_inOrder);
        m_lastLane = *lane = it->first;
        ++it->second.running;
        return front(&it->second.waiting);
    }

    void done(const std::string& lane)
    {
        std::lock_guard<std::mutex> hold(m_lock);
        auto it = m_lanes.find(lane);
        if (--it->second.running == 0 && it->second.waiting.empty())
            m_lanes.erase(it);
    }

    void OnWork()
    {
        for (;;) {
            Task task;
            std::string lane;
            {
                std::unique_lock<std::mutex> hold(m_lock);
                m_ready.wait(hold, [this] { return m_stopping || takeable(); });
                if (!takeable())
                    return;
                task = next(&lane);
            }
            task();
            if (!lane.empty()) {
                done(lane);
                m_ready.notify_all(); // the lane has room again
            }
        }
    }

    std::mutex m_lock;
    std::condition_variable m_ready;
    std::deque<Task> m_urgent, m_inOrder;
    std::map<std::string, Lane> m_lanes; // none both idle and empty
    std::string m_lastLane;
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

std::future<void> PosixWorkPool_submit(std::function<void()> work)
{
    return pool().submit(std::move(work), nullptr, false);
}

std::future<void> PosixWorkPool_submitUrgent(std::function<void()> work)
{
    return pool().submit(std::move(work), nullptr, true);
}

std::future<void> PosixWorkPool_submitNaming(const std::string& folder, std::function<void()> work)
{
    return pool().submit(std::move(work), &folder, false);
}

void PosixWorkPool_forEach(size_t n, const std::function<void(size_t)>& each,
                           const std::function<std::string(size_t)>& folderOf)
{
    if (n == 1) {
        each(0);
        return;
    }
    std::vector<std::future<void>> done;
    done.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        auto work = [&each, i] { each(i); };
        done.push_back(folderOf ? PosixWorkPool_submitNaming(folderOf(i), work) : PosixWorkPool_submit(work));
    }
    for (std::future<void>& d : done)
        d.get();
}
