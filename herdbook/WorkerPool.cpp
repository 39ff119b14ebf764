/*
 * Runs posted jobs on a fixed set of threads, earliest due time first, and in posting order among
 * equal times. The jobs wait in a min-heap guarded by one mutex. hurry makes every held-back job
 * due at once. stop also hurries, lets each thread return once the queue is empty, and joins them.
 */
#include "WorkerPool.h"

#include <algorithm>

namespace herdbook {

WorkerPool::WorkerPool(unsigned threads)
{
    // At least one thread, so a count of 0 still runs jobs.
    for (unsigned i = 0; i < std::max(threads, 1u); ++i)
        m_threads.emplace_back([this] { work(); });
}

WorkerPool::~WorkerPool()
{
    stop();
}

void WorkerPool::post(std::function<void()> job, Clock::time_point notBefore)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_jobs.push(Entry{notBefore, m_posted++, std::move(job)});
    }
    // A job held back may now be the earliest: every sleeper looks again.
    if (notBefore == Clock::time_point())
        m_changed.notify_one();
    else
        m_changed.notify_all();
}

void WorkerPool::hurry()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_hurried = true;
    }
    m_changed.notify_all();
}

void WorkerPool::stop()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_hurried = true;
        m_stopping = true;
    }
    m_changed.notify_all();
    for (std::thread& t : m_threads)
        if (t.joinable())
            t.join();
}

void WorkerPool::work()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        if (m_jobs.empty()) {
            if (m_stopping)
                return;
            m_changed.wait(lock);
            continue;
        }
        const Clock::time_point due = m_jobs.top().due;
        if (!m_hurried && due > Clock::now()) {
            // Sleeps only until the earliest job is due; a post or hurry wakes it to look again.
            m_changed.wait_until(lock, due);
            continue;
        }
        // top() gives only const access, so the cast lets the job be moved rather than copied just
        // before pop.
        std::function<void()> job = std::move(const_cast<Entry&>(m_jobs.top()).job);
        m_jobs.pop();
        // The lock is let go while the job runs, so other threads can take jobs and post can add
        // more.
        lock.unlock();
        job();
        lock.lock();
    }
}

} // namespace herdbook
