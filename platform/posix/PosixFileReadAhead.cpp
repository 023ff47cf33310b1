// The queue of reads ahead. One lock guards the work queue and the jobs' outcomes; a read itself
// runs without it. A worker that finds the queue empty sleeps. A distant folder's read wakes a
// sleeping worker, since each awake one may be waiting out a round trip. A local folder's (where
// the reads go ahead on threads everywhere, for the tests) wakes one only where more reads wait
// than workers are awake: each worker takes the next read itself once its own is done, in
// microseconds, and a wake for every read (a futex call and a switch of threads, more than the
// read) made such a listing twice as slow as one read after the other on the main thread. A dropped job still being read is finished by its thread and then freed, so
// no thread ever writes into a job the caller has let go (the job is shared with the thread).
#include "platform/posix/PosixFileReadAhead.h"

#include <algorithm>

void PosixFile_ReadAhead::queue(const std::string& key, std::shared_ptr<const PosixHeldFolder_Handle> folder,
                                const std::string& name, PosixFile_ReadLook look)
{
    auto job = std::make_shared<Job>();
    job->key = key;
    job->name = name;
    job->look = look;
    m_order.push_back(job);
    if (!folder || folder->fd < 0) {
        job->result.status = folder ? folder->failure() : PosixFile_failure(EBADF, "stat");
        job->done = true; // no thread sees this job
        return;
    }
    job->folder = std::move(folder);
    if (m_workers.empty())
        for (int i = 0; i < m_threads; ++i)
            m_workers.emplace_back([this] { runWorker(); });
    const bool distant = job->folder->distant;
    bool wake;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_todo.push_back(std::move(job));
        const size_t awake = m_workers.size() - m_sleeping + m_wakes;
        wake = m_sleeping > m_wakes && (distant || m_todo.size() > awake);
        m_wakes += wake;
    }
    if (wake)
        m_work.notify_one();
}

bool PosixFile_ReadAhead::take(const std::string& key, PosixFile_ReadResult* out)
{
    auto it = std::find_if(m_order.begin(), m_order.end(), [&](const std::shared_ptr<Job>& j) { return j->key == key; });
    if (it == m_order.end())
        return false;
    std::shared_ptr<Job> job = *it;
    m_order.erase(m_order.begin(), it + 1);
    std::unique_lock<std::mutex> hold(m_lock);
    m_finished.wait(hold, [&] { return job->done; });
    *out = std::move(job->result);
    return true;
}

void PosixFile_ReadAhead::stop()
{
    m_order.clear();
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_todo.clear();
        m_stopping = true;
    }
    m_work.notify_all();
    for (std::thread& t : m_workers)
        t.join();
    m_workers.clear();
    std::lock_guard<std::mutex> hold(m_lock);
    m_stopping = false;
    m_wakes = 0; // sent to workers that ended instead
}

void PosixFile_ReadAhead::runWorker()
{
    std::unique_lock<std::mutex> hold(m_lock);
    for (;;) {
        if (!m_stopping && m_todo.empty()) {
            ++m_sleeping;
            m_work.wait(hold, [&] { return m_stopping || m_wakes > 0; });
            --m_sleeping;
            if (!m_stopping)
                --m_wakes;
            continue;
        }
        if (m_stopping)
            return;
        std::shared_ptr<Job> job = std::move(m_todo.front());
        m_todo.pop_front();
        hold.unlock();
        PosixFile_ReadResult result;
        result.status =
            PosixFile_readWholeAt(job->folder->fd, job->name.c_str(), &result.bytes, PosixFile_DefaultReadCap,
                                  &result.identity, job->look, job->folder->judged);
        hold.lock();
        job->result = std::move(result);
        job->done = true;
        m_finished.notify_all();
    }
}
