/*
 * Runs decode jobs on worker threads beside a reading thread, which collects the results. post
 * stores a job and queues its index; a worker in work, or the reading thread in finish, takes an
 * index and calls run. One mutex guards the queue, the running count, the stop flag and the first
 * failure. finish empties the queue, waits for the running jobs and only then hands over.
 */
#include "stream/deferred_decoding.h"

#include <algorithm>
#include <system_error>
#include <utility>

#include <QtCore/QThread>

DeferredDecoding::DeferredDecoding(int workers) : m_maximumWorkers(std::max(workers, 0)) {}

DeferredDecoding::~DeferredDecoding()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
        m_queue.clear();
    }
    m_work.notify_all();
    for (std::thread& worker : m_workers)
        worker.join();
}

int DeferredDecoding::defaultWorkers()
{
    return std::clamp(QThread::idealThreadCount() - 1, 0, 6);
}

void DeferredDecoding::post(std::function<void()> decode, std::function<void()> hand)
{
    std::size_t queued = 0;
    {
        const std::lock_guard lock(m_mutex);
        m_jobs.push_back({std::move(decode), std::move(hand)});
        // The job is queued by index and m_jobs is a deque, so the Job reference a worker uses
        // without the mutex stays valid while more jobs are appended.
        m_queue.push_back(m_jobs.size() - 1);
        queued = m_queue.size();
    }
    // A thread is added only when more jobs wait than there are workers: with one worker, two
    // queued jobs start a second, one does not.
    if (int(m_workers.size()) < m_maximumWorkers && queued > m_workers.size()) {
        // Without another thread the reading thread runs the job at finish.
        try {
            m_workers.emplace_back([this] { work(); });
        } catch (const std::system_error&) {
            m_maximumWorkers = int(m_workers.size());
        }
    }
    m_work.notify_one();
}

void DeferredDecoding::run(Job& job, std::unique_lock<std::mutex>& lock)
{
    // The decode runs without the mutex.
    ++m_running;
    lock.unlock();
    std::exception_ptr failure;
    try {
        job.decode();
    } catch (...) {
        failure = std::current_exception();
    }
    lock.lock();
    --m_running;
    if (failure && !m_failure)
        m_failure = failure;
}

void DeferredDecoding::work()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_work.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
        // With the queue empty, the wait can only have ended because of m_stopping.
        if (m_queue.empty())
            return;
        Job& job = m_jobs[m_queue.front()];
        m_queue.pop_front();
        run(job, lock);
        m_done.notify_all();
    }
}

void DeferredDecoding::finish()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        // Once a list has failed, the read fails with it: the lists still queued are not
        // decoded for nothing.
        if (m_failure)
            m_queue.clear();
        if (!m_queue.empty()) {
            Job& job = m_jobs[m_queue.front()];
            m_queue.pop_front();
            run(job, lock);
            continue;
        }
        if (m_running == 0)
            break;
        m_done.wait(lock);
    }
    std::deque<Job> jobs;
    // No job is running here, so no worker still refers into m_jobs, and indexes start at 0 again.
    jobs.swap(m_jobs);
    const std::exception_ptr failure = std::exchange(m_failure, nullptr);
    lock.unlock();
    if (failure)
        std::rethrow_exception(failure);
    for (Job& job : jobs) {
        if (job.hand)
            job.hand();
    }
}
