// The workers' order: urgent work goes before work queued earlier, a folder's naming work never
// has more than its few places at once, and the naming work of different folders runs side by
// side. Tasks here hold their worker until the test lets them go (a gate of permits), so what
// a freed worker takes next is seen without relying on timing.
#include "platform/posix/PosixWorkPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {
using namespace std::chrono_literals;

// Tasks wait at the gate until given a permit each.
class Gate {
public:
    void pass()
    {
        std::unique_lock<std::mutex> hold(m_lock);
        m_open.wait(hold, [this] { return m_permits > 0; });
        --m_permits;
    }
    void allow(int n)
    {
        {
            std::lock_guard<std::mutex> hold(m_lock);
            m_permits += n;
        }
        m_open.notify_all();
    }

private:
    std::mutex m_lock;
    std::condition_variable m_open;
    int m_permits = 0;
};

// Waits until counter stops changing: every worker that can take a task has taken one.
int settled(const std::atomic<int>& counter)
{
    int last = -1;
    while (counter.load() != last) {
        last = counter.load();
        std::this_thread::sleep_for(50ms);
    }
    return last;
}

bool waitFor(const std::atomic<bool>& flag)
{
    for (int i = 0; i < 400 && !flag.load(); ++i)
        std::this_thread::sleep_for(5ms);
    return flag.load();
}
} // namespace

TEST(WorkPool, AFreedWorkerTakesUrgentWorkBeforeWorkQueuedEarlier)
{
    Gate gate;
    std::atomic<int> started{0};
    std::vector<std::future<void>> queued;
    for (int i = 0; i < 200; ++i)
        queued.push_back(PosixWorkPool_submit([&] {
            ++started;
            gate.pass();
        }));
    const int busy = settled(started); // every worker holds a queued task
    ASSERT_LT(busy, 200);

    std::atomic<bool> ran{false};
    std::atomic<int> startedBefore{-1};
    std::future<void> urgent = PosixWorkPool_submitUrgent([&] {
        startedBefore = started.load();
        ran = true;
    });
    gate.allow(1); // one worker comes free
    EXPECT_TRUE(waitFor(ran));
    EXPECT_EQ(startedBefore.load(), busy); // no queued task was taken before it
    gate.allow(1000);
    for (auto& f : queued)
        f.get();
    urgent.get();
}

TEST(WorkPool, AFolderRunsAFewOfItsNamingTasksAtOnceBesideOtherFolders)
{
    std::mutex lock;
    std::map<std::string, int> running, most;
    int foldersAtOnce = 0;
    auto task = [&](const std::string& folder) {
        return [&, folder] {
            {
                std::lock_guard<std::mutex> hold(lock);
                most[folder] = std::max(most[folder], ++running[folder]);
                int busy = 0;
                for (const auto& r : running)
                    busy += r.second > 0;
                foldersAtOnce = std::max(foldersAtOnce, busy);
            }
            std::this_thread::sleep_for(5ms);
            std::lock_guard<std::mutex> hold(lock);
            --running[folder];
        };
    };
    std::vector<std::future<void>> done;
    for (int i = 0; i < 40; ++i) // one folder's first, as a fix queues them
        done.push_back(PosixWorkPool_submitNaming("/share/a", task("/share/a")));
    for (int i = 0; i < 40; ++i)
        done.push_back(PosixWorkPool_submitNaming("/share/b", task("/share/b")));
    for (auto& f : done)
        f.get();
    EXPECT_LE(most["/share/a"], 4);
    EXPECT_LE(most["/share/b"], 4);
    EXPECT_GE(most["/share/a"], 2); // the folder is never left waiting on one task's other steps
    EXPECT_EQ(foldersAtOnce, 2);    // b did not wait for a's queue to drain

    std::atomic<int> each{0};
    PosixWorkPool_forEach(
        10, [&](size_t) { ++each; }, [](size_t i) { return std::string(i % 2 ? "/share/a" : "/share/b"); });
    EXPECT_EQ(each.load(), 10);
}
