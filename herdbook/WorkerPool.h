#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <queue>
#include <thread>
#include <vector>

namespace herdbook {

// The threads that answer requests. A job may be held back until a given
// time (a slowed address), without holding a thread meanwhile. Once
// hurried, every job runs as soon as a thread is free, held back or not:
// the server is stopping and must answer whatever it has begun.
class WorkerPool final
{
public:
    using Clock = std::chrono::steady_clock;

    explicit WorkerPool(unsigned threads);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    void post(std::function<void()> job, Clock::time_point notBefore = Clock::time_point());
    void hurry();
    // Runs what is left, then ends the threads.
    void stop();

private:
    struct Entry
    {
        Clock::time_point due;
        std::uint64_t order; // first come, first served among equals
        std::function<void()> job;
        bool operator>(const Entry& other) const
        {
            return due != other.due ? due > other.due : order > other.order;
        }
    };

    void work();

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> m_jobs;
    std::uint64_t m_posted = 0;
    bool m_hurried = false;
    bool m_stopping = false;
    std::vector<std::thread> m_threads;
};

} // namespace herdbook
