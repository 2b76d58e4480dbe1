#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// Values whose bytes a reader has checked and stepped over, decoded on worker threads while
// the reader reads on. A job decodes into storage of its own; what it made is handed to
// the reader's value on the reading thread, in the order the jobs were posted, when the
// reader finishes, so that no other thread writes anything the reader holds. The reader of
// a whole array of objects makes one for its read and finishes it before anything looks at
// what it read; a value read without one decodes at once, as always.
//
// Why: the largest arrays of a project are mostly element lists, and much of reading them
// is the first touch of the memory they fill, which the system makes ready page by page.
// Done on a few workers beside the read, the headline project's 3 million elements no
// longer hold up the open on one thread.
class DeferredDecoding
{
public:
    // Up to `workers` threads, started as jobs come; none runs every job on the reading
    // thread when it finishes.
    explicit DeferredDecoding(int workers);
    // Stops the workers once the jobs they began are done; what was not handed over is
    // dropped (a read that failed).
    ~DeferredDecoding();
    DeferredDecoding(const DeferredDecoding&) = delete;
    DeferredDecoding& operator=(const DeferredDecoding&) = delete;

    // decode runs on a worker (or, at finish, on the reading thread) and may throw; hand runs
    // on the reading thread at finish, once every decode is done and none failed.
    void post(std::function<void()> decode, std::function<void()> hand);
    // Waits for every job, running those no worker has begun; rethrows the first failure of
    // a decode, else hands every result over in order.
    void finish();

    // The workers a reader takes: one less than the threads the process may run on, up
    // to six.
    static int defaultWorkers();

private:
    struct Job
    {
        std::function<void()> decode;
        std::function<void()> hand;
    };
    void work();
    // With the lock held; holds it again when done.
    void run(Job& job, std::unique_lock<std::mutex>& lock);

    int m_maximumWorkers;
    std::vector<std::thread> m_workers;
    // Every job posted, in order; those not begun are queued by index.
    std::deque<Job> m_jobs;
    std::deque<std::size_t> m_queue;
    std::size_t m_running = 0;
    std::exception_ptr m_failure;
    bool m_stopping = false;
    std::mutex m_mutex;
    std::condition_variable m_work;
    std::condition_variable m_done;
};
