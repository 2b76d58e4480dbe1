#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

// A thread that the program starts itself (the playback engine, the KiNET scan).
// Created empty and owned through a unique owner, which first tells the thread
// function to finish, then joins and deletes the record.
class Thread
{
public:
    using Function = void (*)(void* userData);

    // Priorities as the callers pass them: 0-6, normal in the middle.
    static constexpr int NormalPriority = 3;

    Thread();
    // Waits for a thread still attached: the running function holds a pointer
    // to this record, so it must not go away underneath it.
    ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // Starts `function(userData)` on a new thread. Failures go to the debugger
    // output only; a record whose start failed has no thread and join() does nothing.
    void start(Function function, void* userData, const char* name, int priority = NormalPriority);

    // True until the thread function has returned (or thrown).
    bool isRunning() const;

    // Waits without a time limit for the thread to end. There is no safe way
    // to end a thread from outside on POSIX, so this only ever waits: the owner
    // must have asked the thread function to return.
    void join();

    // OS id of the thread, 0 when none is attached.
    uint32_t threadId() const { return m_threadId.load(std::memory_order_acquire); }
    const std::string& name() const { return m_name; }

private:
    struct Handle;
    static void* trampoline(void* record);
    void run();

    Function m_function = nullptr;
    void* m_userData = nullptr;
    std::string m_name;
    std::atomic<uint32_t> m_threadId{0};
    std::unique_ptr<Handle> m_handle; // null when no thread is attached
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_resumed{false};
};

namespace detail_thread {
// The calling thread's id once it has been asked for, 0 before. A plain value with no
// initialisation of its own, so that reading it is one load: every database lock asks.
extern constinit thread_local uint32_t cachedThreadId;
// Asks the system, keeps the answer and returns it.
uint32_t fetchThreadId();
} // namespace detail_thread

// OS id of the calling thread (never 0).
inline uint32_t currentThreadId()
{
    const uint32_t id = detail_thread::cachedThreadId;
    return id != 0 ? id : detail_thread::fetchThreadId();
}

// Gives up the rest of the calling thread's time slice.
void yieldThread();

void sleepMs(uint32_t milliseconds);
