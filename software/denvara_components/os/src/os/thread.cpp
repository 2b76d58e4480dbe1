#include "os/thread.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cxxabi.h>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

#include "os/debug_print.h"
#include "os/failed_check.h"

struct Thread::Handle
{
    pthread_t thread;
};

namespace detail_thread {

// One priority step away from normal moves the nice value by this much, so the
// five priorities in use span nice -10 to +10 around the starting thread's own.
constexpr int NiceStep = 5;

// Sets the priority of the (still waiting) thread `tid`. Linux applies a nice
// value given for a thread id to that thread alone.
void applyPriority(uint32_t tid, int priority)
{
    const int offset = std::clamp(priority, 0, 6) - Thread::NormalPriority;
    if (offset == 0)
        return; // a new thread already inherits the normal priority of its starter
    errno = 0;
    const int inherited = ::getpriority(PRIO_PROCESS, tid);
    if (inherited == -1 && errno != 0) {
        debugPrint("Couldn't set thread priority, error %d\n", errno);
        return;
    }
    const int nice = std::clamp(inherited - offset * NiceStep, -20, 19);
    if (::setpriority(PRIO_PROCESS, tid, nice) != 0)
        debugPrint("Couldn't set thread priority, error %d\n", errno);
}

} // namespace detail_thread

Thread::Thread() = default;

Thread::~Thread()
{
    join();
}

void Thread::start(Function function, void* userData, const char* name, int priority)
{
    if (m_handle) {
        // Starting again would lose the running thread, which still uses this record.
        reportError("Trap: 'm_handle' is TRUE", __LINE__, __FILE__);
        return;
    }
    m_function = function;
    m_userData = userData;
    m_name = name ? name : "";
    m_threadId.store(0, std::memory_order_relaxed);
    m_resumed.store(false, std::memory_order_relaxed);
    m_running.store(true, std::memory_order_release);

    pthread_t thread;
    const int error = ::pthread_create(&thread, nullptr, &Thread::trampoline, this);
    if (error != 0) {
        m_running.store(false, std::memory_order_release);
        debugPrint("Couldn't create thread, error %d\n", error);
        return;
    }
    m_handle = std::make_unique<Handle>(Handle{thread});

    // The new thread reports its id and then holds until resumed, so that the id
    // is known and the priority set before the thread function runs.
    m_threadId.wait(0, std::memory_order_acquire);
    detail_thread::applyPriority(threadId(), priority);
    m_resumed.store(true, std::memory_order_release);
    m_resumed.notify_one();
}

void* Thread::trampoline(void* record)
{
    static_cast<Thread*>(record)->run();
    return nullptr;
}

void Thread::run()
{
    m_threadId.store(currentThreadId(), std::memory_order_release);
    m_threadId.notify_one();
    m_resumed.wait(false, std::memory_order_acquire);
    try {
        m_function(m_userData);
    } catch (abi::__forced_unwind&) {
        // pthread_exit() unwinds by exception; it must go on to end the thread.
        m_running.store(false, std::memory_order_release);
        throw;
    } catch (...) {
        debugPrint("Thread %s exited due to uncaught exception\n", m_name.c_str());
    }
    m_running.store(false, std::memory_order_release);
}

bool Thread::isRunning() const
{
    return m_running.load(std::memory_order_acquire);
}

void Thread::join()
{
    if (!m_handle)
        return;
    const int error = ::pthread_join(m_handle->thread, nullptr);
    if (error != 0) {
        // Only a thread joining itself gets here; the record stays attached.
        debugPrint("Couldn't join thread, error %d\n", error);
        return;
    }
    m_handle.reset();
    m_threadId.store(0, std::memory_order_release);
}

namespace detail_thread {

constinit thread_local uint32_t cachedThreadId = 0;

uint32_t fetchThreadId()
{
    cachedThreadId = static_cast<uint32_t>(::syscall(SYS_gettid));
    return cachedThreadId;
}

} // namespace detail_thread

void yieldThread()
{
    ::sched_yield();
}

void sleepMs(uint32_t milliseconds)
{
    // sleep_for resumes after signals, so the full time always passes.
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}
